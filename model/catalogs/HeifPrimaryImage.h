#pragma once

#include <QString>
#include <memory>
#include <optional>

class QIODevice;
struct heif_context;
struct heif_image_handle;

// The primary image of a HEIF/HEIC file, opened through libheif with its size limit set
// to the largest side an import accepts, so libheif itself refuses a larger image or grid.
class HeifPrimaryImage
{
public:
    // Absent when the file cannot be read as HEIF or has no primary image.
    static std::optional<HeifPrimaryImage> open(const QString &path);
    // Reads through `device`, which must stay open while this image (or a copy) is used:
    // libheif reads the coded pixels from it only when they are decoded. `tooLarge` tells
    // whether the file was refused for the size it declares.
    static std::optional<HeifPrimaryImage> open(QIODevice &device, bool *tooLarge = nullptr);

    [[nodiscard]] heif_image_handle *handle() const { return m_handle.get(); }

private:
    HeifPrimaryImage() = default;
    static std::optional<HeifPrimaryImage> primaryOf(std::shared_ptr<heif_context> context);

    std::shared_ptr<heif_context> m_context;
    std::shared_ptr<heif_image_handle> m_handle;
};
