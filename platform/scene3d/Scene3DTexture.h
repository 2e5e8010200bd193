#pragma once

#include <QImage>
#include <cstdint>
#include <memory>

// An image used by materials. Immutable and shared: the renderer uploads each one
// once and keys its GPU copy on `id()`.
class Scene3DTexture
{
public:
    explicit Scene3DTexture(QImage image);
    static std::shared_ptr<const Scene3DTexture> make(QImage image);

    [[nodiscard]] const QImage &image() const { return m_image; }
    [[nodiscard]] std::uint64_t id() const { return m_id; }

private:
    QImage m_image;
    std::uint64_t m_id;
};
