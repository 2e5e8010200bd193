/*
 * Reduces what a device's overlay plane shows to one 64-bit number that is cheap to compare. The
 * geometry and the texture state are each written into a byte buffer in a fixed order and hashed;
 * combine then keeps one half of each hash. The hash uses Qt's global seed, which belongs to the
 * running process, so the numbers compare only within it.
 */
#include "render/devices/ScreenOverlaySignature.h"

#include "platform/scene3d/Scene3DTexture.h"

#include <QByteArray>
#include <QHashFunctions>
#include <bit>
#include <cstdint>

namespace {

void feed(QByteArray &bytes, const void *data, qsizetype size)
{
    bytes.append(static_cast<const char *>(data), size);
}

void feedFloat(QByteArray &bytes, float value)
{
    // +0 and -0 are one geometry.
    const quint32 bits = value == 0 ? 0 : std::bit_cast<quint32>(value);
    feed(bytes, &bits, sizeof bits);
}

void feedByte(QByteArray &bytes, quint8 value)
{
    feed(bytes, &value, 1);
}

quint64 hashed(const QByteArray &bytes)
{
    return quint64(qHashBits(bytes.constData(), size_t(bytes.size()), QHashSeed::globalSeed()));
}

} // namespace

quint64 ScreenOverlaySignature::geometryHash(const VXModelTransforms::OverlayPlaneConfig &config)
{
    QByteArray bytes;
    for (const float value : { config.size.x, config.size.y, config.overscanFactor, config.cornerRadiusFactor,
             config.positionOffset.x, config.positionOffset.y, config.positionOffset.z, config.zOffset })
        feedFloat(bytes, value);
    return hashed(bytes);
}

quint64 ScreenOverlaySignature::textureHash(const Scene3DTexture *texture, bool flipHorizontal, bool flipVertical)
{
    QByteArray bytes;
    if (texture) {
        // The leading 1 or 0 tells the two layouts apart: 11 bytes with a texture, 3 without.
        feedByte(bytes, 1);
        // The texture's process-unique identifier: unlike an address it is never reused.
        const std::uint64_t id = texture->id();
        feed(bytes, &id, sizeof id);
    } else {
        feedByte(bytes, 0);
    }
    feedByte(bytes, flipHorizontal ? 1 : 0);
    feedByte(bytes, flipVertical ? 1 : 0);
    return hashed(bytes);
}

qint64 ScreenOverlaySignature::combine(quint64 geometryHash, quint64 textureHash)
{
    // For 0x1111222233334444 and 0x5555666677778888 the result is 0x1111222277778888. The cast to
    // signed keeps the bits, so geometryHalf reads back 0x11112222.
    return qint64((geometryHash & 0xFFFFFFFF00000000ULL) | (textureHash & 0xFFFFFFFFULL));
}
