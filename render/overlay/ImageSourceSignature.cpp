/*
 * Reduces an image block's reference to a value standing for its picture, and derives the cache
 * key, loader name and hash from it. A URL is preferred, then a document name, then a bundle name.
 */
#include "render/overlay/ImageSourceSignature.h"

#include "model/core/VXImageBlock.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <charconv>

namespace {

// Shortest round-trip form, never in exponent notation, with at least one fractional digit.
QString shortestFraction(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // A fixed form longer than the buffer makes to_chars fail, and QString::number takes over.
    QString text = error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString::number(value, 'f', 1);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

ImageSourceSignature ImageSourceSignature::fromImageBlock(const VXImageBlock &block)
{
    if (const auto url = block.ref.url()) {
        const QString path = url->isLocalFile() ? url->toLocalFile() : url->path();
        const QFileInfo info(path);
        // Whatever lies at the placeholder's path is not the picture's.
        if (block.ref.isPlaceholder() || !info.exists())
            return ImageSourceSignature::url(path);
        return ImageSourceSignature::url(path, info.lastModified(), info.size());
    }
    // Having neither date nor size, this signature gets no cache key.
    if (const auto name = block.ref.documentName())
        return ImageSourceSignature::url(*name);
    return bundle(block.ref.bundleName().value_or(QString()));
}

std::optional<QString> ImageSourceSignature::cacheKey() const
{
    if (const auto *bundle = std::get_if<Bundle>(&value))
        return QStringLiteral("bundle:") + bundle->name;
    const auto &file = std::get<Url>(value);
    if (!file.modDate && !file.fileSize)
        return std::nullopt;
    // With only one of the two missing, -1 takes its place. A date of 1700000000250 ms gives
    // "1700000000.25", and 1700000000000 ms gives "1700000000.0".
    const QString date
        = file.modDate ? shortestFraction(double(file.modDate->toMSecsSinceEpoch()) / 1000.0) : QStringLiteral("-1.0");
    const QString size = file.fileSize ? QString::number(*file.fileSize) : QStringLiteral("-1");
    // The three-argument form substitutes in one pass, so a "%2" inside the path stays as it is.
    return QStringLiteral("url:%1|%2|%3").arg(file.path, date, size);
}

QString ImageSourceSignature::loaderName() const
{
    if (const auto *bundle = std::get_if<Bundle>(&value))
        return bundle->name;
    return std::get<Url>(value).path;
}

size_t qHash(const ImageSourceSignature &signature, size_t seed)
{
    if (const auto *bundle = std::get_if<ImageSourceSignature::Bundle>(&signature.value))
        return qHashMulti(seed, 1, bundle->name);
    const auto &file = std::get<ImageSourceSignature::Url>(signature.value);
    seed = qHashMulti(seed, 0, file.path);
    // The leading 1 or 0 tells a present value from an absent one. Milliseconds since the epoch
    // make equal instants in different time zones hash alike, as QDateTime's equality requires.
    seed = file.modDate ? qHashMulti(seed, 1, file.modDate->toMSecsSinceEpoch()) : qHashMulti(seed, 0);
    return file.fileSize ? qHashMulti(seed, 1, *file.fileSize) : qHashMulti(seed, 0);
}
