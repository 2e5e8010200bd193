/*
 * Turns an artboard's preset name and scene size into a preview device. The artboard overload of
 * device() gathers both, using pixelSize() for the size, and the other overload decides;
 * basePixelSize() supplies the sizes and proportions it compares with. selectionKey() builds a
 * string from the same inputs, so a caller can tell when to choose again.
 */
#include "app/studio/PreviewDeviceChoice.h"

#include "model/core/VXArtboard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace PreviewDeviceChoice {

QString deviceID(Device device)
{
    switch (device) {
    case Device::iPhone:
        return QStringLiteral("iphone_appstore_67");
    case Device::iPad:
        return QStringLiteral("ipad_appstore_129");
    case Device::mac:
        return QStringLiteral("mac_appstore");
    }
    return {};
}

QSize basePixelSize(Device device)
{
    switch (device) {
    case Device::iPhone:
        return { 1290, 2796 };
    case Device::iPad:
        return { 2048, 2732 };
    case Device::mac:
        return { 2880, 1800 };
    }
    return {};
}

QSize pixelSize(float sceneWidth, float sceneHeight)
{
    // A scene width of 1.6125 gives 1.6125 × 800 = 1290 pixels.
    return { int(std::lround(double(sceneWidth) * 800)), int(std::lround(double(sceneHeight) * 800)) };
}

Device device(const std::optional<QString> &sizePresetID, QSize pixels)
{
    if (sizePresetID) {
        const QString preset = sizePresetID->toLower();
        if (preset == QLatin1String("app_store_iphone"))
            return Device::iPhone;
        if (preset == QLatin1String("app_store_ipad"))
            return Device::iPad;
        if (preset == QLatin1String("app_store_mac"))
            return Device::mac;
        // Other preset names still count when they contain a device's name; a preset that matches
        // nothing falls through to the size.
        if (preset.contains(QLatin1String("iphone")))
            return Device::iPhone;
        if (preset.contains(QLatin1String("ipad")))
            return Device::iPad;
        if (preset.contains(QLatin1String("mac")))
            return Device::mac;
    }
    // At least 1 each way keeps the ratio below free of a division by zero.
    const int w = std::max(pixels.width(), 1);
    const int h = std::max(pixels.height(), 1);
    constexpr std::array devices { Device::iPhone, Device::iPad, Device::mac };
    for (const Device candidate : devices) {
        const QSize base = basePixelSize(candidate);
        if ((w == base.width() && h == base.height()) || (w == base.height() && h == base.width()))
            return candidate;
    }
    const double ratio = double(w) / h;
    Device best = Device::iPhone;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const Device candidate : devices) {
        const QSize base = basePixelSize(candidate);
        const double aspect = double(base.width()) / base.height();
        // A portrait and a landscape artboard of the same proportions score alike.
        const double score = std::min(std::abs(1 / ratio - aspect), std::abs(ratio - aspect));
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    // 1668 × 2224 has ratio 0.75 and lies about 0.0004 from the iPad's 2048 / 2732, so it is an
    // iPad. A square is nearest to the iPad too, but at 0.25, beyond the limit, so it gets the
    // iPhone.
    return bestScore <= 0.06 ? best : Device::iPhone;
}

Device device(const VXArtboard *artboard)
{
    if (!artboard)
        return Device::iPhone;
    return device(artboard->sizePresetID(), pixelSize(artboard->size().x, artboard->size().y));
}

QString selectionKey(const VXArtboard *artboard)
{
    if (!artboard)
        return QStringLiteral("none");
    const QSize pixels = pixelSize(artboard->size().x, artboard->size().y);
    // The preset is lowercased as in device(), so a change of case alone leaves the key as it was.
    return artboard->id().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|')
        + artboard->sizePresetID().value_or(QStringLiteral("nil")).toLower() + QLatin1Char('|')
        + QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height());
}

} // namespace PreviewDeviceChoice
