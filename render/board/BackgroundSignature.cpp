/*
 * Builds the keys of the background image cache and derives their hash and pixel cost. Equality
 * compares every field, and qHash mixes in those same fields, so a field added to the signature
 * belongs in both.
 */
#include "render/board/BackgroundSignature.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <cmath>

namespace {
size_t hashDouble(double value, size_t seed)
{
    // -0.0 equals +0.0, so both must hash alike.
    return qHash(value == 0 ? 0.0 : value, seed);
}
} // namespace

BackgroundSignature::Url BackgroundSignature::Url::stamped(const QString &path)
{
    // For a file that does not exist both stamps stay empty, and the path alone tells the key
    // apart.
    Url url { path, std::nullopt, std::nullopt };
    if (const QFileInfo info(path); info.exists()) {
        if (const QDateTime modified = info.lastModified(); modified.isValid())
            url.modDate = modified.toUTC();
        url.fileSize = info.size();
    }
    return url;
}

BackgroundSignature BackgroundSignature::panoramaSlice(
    const Url &file, QSizeF pixelSize, const PanoramaMath::SlicePlan &plan)
{
    return { file, pixelSize.width(), pixelSize.height(), QStringLiteral("fill"), false, plan.cacheKey() };
}

qint64 BackgroundSignature::pixelCount() const
{
    const double pixels = baseWidth * baseHeight;
    // Written as a negation so that NaN gives 0 as well.
    if (!(pixels > 0))
        return 0;
    // The bound lies just under the qint64 maximum of about 9.22e18; casting a larger double would
    // be undefined.
    return pixels >= 9.0e18 ? std::numeric_limits<qint64>::max() : static_cast<qint64>(pixels);
}

size_t qHash(const BackgroundSignature &signature, size_t seed)
{
    seed = qHash(signature.source.index(), seed);
    if (const auto *url = std::get_if<BackgroundSignature::Url>(&signature.source)) {
        seed = qHash(url->path, seed);
        // Hashing the presence too keeps a missing date distinct from one at epoch 0.
        seed = qHash(url->modDate.has_value(), seed);
        if (url->modDate)
            seed = qHash(url->modDate->toMSecsSinceEpoch(), seed);
        seed = qHash(url->fileSize.has_value(), seed);
        if (url->fileSize)
            seed = qHash(*url->fileSize, seed);
    } else {
        seed = qHash(std::get<BackgroundSignature::Asset>(signature.source).name, seed);
    }
    seed = hashDouble(signature.baseWidth, seed);
    seed = hashDouble(signature.baseHeight, seed);
    seed = qHash(signature.fillModeRaw, seed);
    seed = qHash(signature.isExportVariant, seed);
    seed = qHash(signature.autoPanoramaKey.has_value(), seed);
    return signature.autoPanoramaKey ? qHash(*signature.autoPanoramaKey, seed) : seed;
}
