/*
 * Checks Apple Watch screenshots against one size table and turns a per-language selection into
 * batches. A path becomes a File in fromURL, which records the size and MD5; validateSelection
 * groups Files by store locale under one common size, and readVerifiedData later compares the
 * bytes on disk with that MD5. Result's methods count and describe a run from maps and sets keyed
 * by locale. A failed check throws Failure, while a file that cannot be opened throws a plain
 * std::runtime_error.
 */
#include "appstore/ASCWatchScreenshotReplacement.h"

#include "model/core/LanguageRegistry.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <algorithm>

namespace {

using Watch = ASCWatchScreenshotReplacement;

struct WatchSizeRow {
    Watch::Size size;
    const char *rawValue;
    int width;
    int height;
};

// Each Size needs a row here, because watchRow uses its search result directly. Pixel sizes must
// differ between rows, because sizeFor returns the first match.
constexpr WatchSizeRow watchSizeTable[] = {
    { Watch::Size::ultra, "APP_WATCH_ULTRA", 410, 502 },
    { Watch::Size::series10, "APP_WATCH_SERIES_10", 416, 496 },
    { Watch::Size::series7, "APP_WATCH_SERIES_7", 396, 484 },
    { Watch::Size::series4, "APP_WATCH_SERIES_4", 368, 448 },
    { Watch::Size::series3, "APP_WATCH_SERIES_3", 312, 390 },
};

const WatchSizeRow &watchRow(Watch::Size size)
{
    return *std::find_if(std::begin(watchSizeTable), std::end(watchSizeTable),
        [size](const WatchSizeRow &row) { return row.size == size; });
}

QByteArray watchReadFile(const QString &url)
{
    QFile file(url);
    // Not a Failure, so a caller can tell an unreadable file from a rejected image.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("The file “%1” could not be read: %2").arg(url, file.errorString()).toStdString());
    return file.readAll();
}

const QString &watchPNGMessage()
{
    static const QString text
        = QStringLiteral("Apple Watch screenshots must be PNG images with supported portrait dimensions.");
    return text;
}

} // namespace

std::optional<Watch::Size> Watch::sizeFor(int width, int height)
{
    // Both sides must match exactly: 410 by 502 gives ultra, while the same image on its side, 502
    // by 410, gives nothing.
    for (const WatchSizeRow &row : watchSizeTable) {
        if (row.width == width && row.height == height)
            return row.size;
    }
    return std::nullopt;
}

std::optional<Watch::Size> Watch::sizeFromRawValue(const QString &displayType)
{
    for (const WatchSizeRow &row : watchSizeTable) {
        if (displayType == QLatin1String(row.rawValue))
            return row.size;
    }
    return std::nullopt;
}

QString Watch::rawValue(Size size)
{
    return QString::fromLatin1(watchRow(size).rawValue);
}

int Watch::pixelWidth(Size size)
{
    return watchRow(size).width;
}

int Watch::pixelHeight(Size size)
{
    return watchRow(size).height;
}

QString Watch::dimensionText(Size size)
{
    return QStringLiteral("%1 × %2").arg(pixelWidth(size)).arg(pixelHeight(size));
}

const QList<Watch::Size> &Watch::allSizes()
{
    // Kept by hand beside the enum and the table, so a new Size has to be added in all three.
    static const QList<Size> sizes { Size::ultra, Size::series10, Size::series7, Size::series4, Size::series3 };
    return sizes;
}

QString Watch::md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool Watch::isOpaque(const QImage &image)
{
    // RGBA8888 stores four bytes per pixel with alpha last, so the alpha of pixel 2 is byte 11 of
    // its row. Formats without alpha convert to 255 throughout.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    // Without this test a null image would skip both loops and count as opaque.
    if (rgba.isNull())
        return false;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar *row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            if (row[4 * x + 3] != 255)
                return false;
        }
    }
    return true;
}

Watch::File Watch::File::fromURL(const QString &url)
{
    // One read feeds the signature test, the decoder and the checksum, so all three describe the
    // same bytes.
    const QByteArray bytes = watchReadFile(url);
    // The type comes from the content, not the name.
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature))
        throw Failure(watchPNGMessage());
    QImage image;
    // Catches data that starts like a PNG but does not decode.
    if (!image.loadFromData(bytes, "PNG") || image.isNull())
        throw Failure(watchPNGMessage());
    const auto size = sizeFor(image.width(), image.height());
    if (!size)
        throw Failure(watchPNGMessage());
    // Runs after the size check, so the scan covers at most 416 × 496 = 206,336 pixels.
    if (!isOpaque(image))
        throw Failure(QStringLiteral("Apple Watch screenshots must have an opaque background."));
    return File { url, *size, md5Hex(bytes) };
}

QByteArray Watch::File::readVerifiedData() const
{
    QByteArray bytes = watchReadFile(url);
    // A matching checksum stands in for repeating the size and opacity checks.
    if (md5Hex(bytes) != checksum)
        throw Failure(QStringLiteral("A staged screenshot changed. Publish again."));
    return bytes;
}

QString Watch::sizeMismatchMessage(const std::vector<std::pair<QString, QSet<Size>>> &selection)
{
    QStringList entries;
    for (const auto &[code, sizes] : selection) {
        QStringList texts;
        for (Size size : sizes)
            texts.append(dimensionText(size));
        // QSet iterates in no fixed order; sorting keeps the message the same from run to run.
        texts.sort();
        entries.append(code + QStringLiteral(": ") + texts.join(QStringLiteral(", ")));
    }
    return QStringLiteral("Use one Apple Watch screenshot size across all selected languages. Selected sizes: ")
        + entries.join(QStringLiteral("; ")) + QLatin1Char('.');
}

std::pair<Watch::Size, std::vector<Watch::Batch>> Watch::validateSelection(
    const std::vector<std::pair<QString, std::vector<File>>> &selection)
{
    // Together with the refusal of empty file lists below, this ensures that common holds a value
    // at the final return.
    if (selection.empty())
        throw Failure(QStringLiteral("Select Apple Watch screenshots to publish."));
    std::optional<Size> common;
    QSet<QString> seen;
    std::vector<Batch> batches;
    for (const auto &[code, files] : selection) {
        const auto locale = LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(code));
        // Two codes that lead to the same locale are refused as well, since results are kept per
        // locale and would collide.
        if (!locale || seen.contains(*locale))
            throw Failure(
                QStringLiteral("Each selected language must map to a different App Store Connect localization."));
        seen.insert(*locale);
        if (files.empty())
            throw Failure(QStringLiteral("Add Apple Watch screenshots for %1 before replacing them.").arg(*locale));
        for (const File &file : files) {
            // The first file of the first language sets the size that all others must match.
            if (!common)
                common = file.size;
            if (file.size != *common) {
                // Gathers sizes from the whole selection, including languages not yet checked, so
                // the message shows everything that has to be aligned.
                std::vector<std::pair<QString, QSet<Size>>> sizes;
                for (const auto &[otherCode, otherFiles] : selection) {
                    QSet<Size> set;
                    for (const File &other : otherFiles)
                        set.insert(other.size);
                    sizes.emplace_back(otherCode, set);
                }
                throw Failure(sizeMismatchMessage(sizes));
            }
        }
        Batch batch { *locale, {} };
        // Keeps the first ten files in their order. With twelve files the last two are dropped,
        // yet their sizes were still checked above.
        for (std::size_t i = 0; i < files.size() && i < 10; ++i)
            batch.files.push_back(files[i]);
        batches.push_back(std::move(batch));
    }
    return { *common, batches };
}

int Watch::Result::verifiedScreenshotCount() const
{
    int sum = 0;
    for (const auto &[locale, count] : verified)
        sum += count;
    return sum;
}

int Watch::Result::replacedScreenshotCount() const
{
    int sum = 0;
    for (const auto &[locale, count] : verified) {
        // With 5 verified in one locale and 3 in another that is marked unchanged, the result is
        // 5, while verifiedScreenshotCount gives 8.
        if (!unchanged.count(locale))
            sum += count;
    }
    return sum;
}

QString Watch::Result::summary() const
{
    QStringList verifiedList;
    for (const auto &[locale, count] : verified)
        verifiedList.append(locale);
    QStringList incomplete;
    // A locale that was cleared but never verified may lack its new screenshots, so it is named
    // separately.
    for (const QString &locale : cleared) {
        if (!verified.count(locale))
            incomplete.append(locale);
    }
    QStringList sentences;
    if (!verifiedList.isEmpty())
        sentences.append(QStringLiteral("Verified languages: %1.").arg(verifiedList.join(QStringLiteral(", "))));
    if (!incomplete.isEmpty())
        sentences.append(QStringLiteral("Old screenshots were removed or removal was started in %1. Replacement is "
                                        "incomplete or unverified.")
                             .arg(incomplete.join(QStringLiteral(", "))));
    if (error)
        sentences.append(*error);
    return sentences.join(QLatin1Char(' '));
}
