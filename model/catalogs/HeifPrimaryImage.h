#pragma once

#include <QString>
#include <memory>
#include <optional>

struct heif_context;
struct heif_image_handle;

// The primary image of a HEIF/HEIC file, opened through libheif.
class HeifPrimaryImage
{
public:
    // Absent when the file cannot be read as HEIF or has no primary image.
    static std::optional<HeifPrimaryImage> open(const QString &path);

    [[nodiscard]] heif_image_handle *handle() const { return m_handle.get(); }

private:
    HeifPrimaryImage() = default;
    std::shared_ptr<heif_context> m_context;
    std::shared_ptr<heif_image_handle> m_handle;
};
