/*
 * Wraps images as textures, numbering each from one atomic counter so that textures made on
 * different threads get different ids.
 */
#include "platform/scene3d/Scene3DTexture.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> nextTextureID { 1 };
}

Scene3DTexture::Scene3DTexture(QImage image)
    : m_image(std::move(image))
    , m_id(nextTextureID++)
{
}

std::shared_ptr<const Scene3DTexture> Scene3DTexture::make(QImage image)
{
    return std::make_shared<const Scene3DTexture>(std::move(image));
}
