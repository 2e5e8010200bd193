/*
 * Finds an image's height ÷ width ratio and keeps it in one hash shared by the whole process. A
 * lookup builds a key from the reference, answers from the hash if it can, and otherwise measures
 * the image and stores the outcome. Measuring goes by the kind of reference: a URL is read
 * directly, a document name falls back to the bundled images, and a bundle name is looked up there
 * at once.
 */
#include "canvas/input/ImageRatioCache.h"

#include "model/catalogs/BundledImages.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/core/ImageRef.h"
#include "platform/FileLocations.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

// Shortest round-trip decimal, with ".0" for whole numbers.
QString secondsText(double seconds)
{
    QString text = QString::number(seconds, 'g', 17);
    // 17 digits survive a round trip but can show noise: 0.1 becomes 0.10000000000000001. The
    // shorter form replaces them only if it parses back to the same value.
    const QString shortest = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    if (shortest.toDouble() == seconds)
        text = shortest;
    // A text with an exponent is left alone, since ".0" after an exponent would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QHash<QString, double> &ImageRatioCache::cache()
{
    static QHash<QString, double> entries;
    return entries;
}

QString ImageRatioCache::cacheKey(const ImageRef &ref)
{
    if (const auto url = ref.url())
        return QStringLiteral("url:") + url->path();
    if (const auto name = ref.documentName())
        return QStringLiteral("doc:") + *name;
    return QStringLiteral("bundle:") + ref.bundleName().value_or(QString());
}

QString ImageRatioCache::aspectCacheKey(const ImageRef &ref)
{
    // The document name is asked for first here and the URL last, unlike in cacheKey().
    if (const auto name = ref.documentName())
        return QStringLiteral("document|") + *name;
    if (const auto name = ref.bundleName())
        return QStringLiteral("bundle|") + *name;
    const QUrl url = ref.url().value_or(QUrl());
    QString time = QStringLiteral("0.0");
    QString size = QStringLiteral("0");
    const QFileInfo info(url.toLocalFile());
    if (url.isLocalFile() && info.exists()) {
        const QDateTime modified = info.lastModified();
        if (modified.isValid()) {
            // Time and size are filled in together. 1500 ms gives "1.5" and 2000 ms gives "2.0".
            time = secondsText(double(modified.toMSecsSinceEpoch()) / 1000.0);
            size = QString::number(info.size());
        }
    }
    return QStringLiteral("url|") + url.path() + QLatin1Char('|') + time + QLatin1Char('|') + size;
}

std::optional<double> ImageRatioCache::imageAspectRatio(const QUrl &url)
{
    const auto pixels = imagePixelSize(url);
    // Keeps the division below from a zero width. An image 400 wide and 300 tall gives 0.75.
    if (!pixels || !(pixels->width > 0))
        return std::nullopt;
    return double(pixels->height) / double(pixels->width);
}

std::optional<double> ImageRatioCache::resourceImageAspectRatio(const QString &name)
{
    const QFileInfo info(name);
    // Cuts the suffix and its dot: "a.b.png" leaves "a.b".
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    const QStringList extensions = info.suffix().isEmpty()
        ? QStringList { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("pdf"),
              QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp") }
        : QStringList { info.suffix() };
    for (const QString &extension : extensions) {
        const auto path = BundledImages::file(base + QLatin1Char('.') + extension);
        if (!path)
            continue;
        // A file that is found but can't be measured doesn't end the search; the next extension is
        // tried.
        if (const auto ratio = imageAspectRatio(QUrl::fromLocalFile(*path)))
            return ratio;
    }
    return std::nullopt;
}

std::optional<double> ImageRatioCache::loadAspectRatio(const ImageRef &ref)
{
    if (const auto url = ref.url())
        return imageAspectRatio(*url);
    if (const auto name = ref.documentName()) {
        // Names come from documents: only a plain file name may reach the folder.
        if (FileLocations::isPlainFileName(*name)) {
            const QString path = QDir(FileLocations::importedImages()).filePath(*name);
            if (const auto ratio = imageAspectRatio(QUrl::fromLocalFile(path)))
                return ratio;
        }
        return resourceImageAspectRatio(*name);
    }
    return resourceImageAspectRatio(ref.bundleName().value_or(QString()));
}

double ImageRatioCache::cachedImageAspectRatio(const ImageRef &ref)
{
    // Built on every call, hits included, so a local file's attributes are checked each time.
    const QString key = aspectCacheKey(ref);
    auto &entries = cache();
    if (const auto found = entries.constFind(key); found != entries.cend())
        return found.value();
    // The fallback is stored too, so a failed read isn't repeated under the same key.
    const double ratio = loadAspectRatio(ref).value_or(1.0);
    entries.insert(key, ratio);
    return ratio;
}
