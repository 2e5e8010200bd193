/*
 * Tries the stored PDF first and the PNG only when the PDF does not read; neither is decoded here,
 * so both replies state 1024 by 1024 whatever the bytes hold.
 */
#include "PreviewProvider.h"

#include "StoredFile.h"

std::optional<PreviewProvider::Reply> PreviewProvider::providePreview(const QString &packagePath)
{
    if (auto pdf = QuickLook::readStoredFile(packagePath, "Preview.pdf"))
        return Reply { ContentType::pdf, { 1024, 1024 }, std::move(*pdf) };
    if (auto png = QuickLook::readStoredFile(packagePath, "Thumbnail.png"))
        return Reply { ContentType::png, { 1024, 1024 }, std::move(*png) };
    return std::nullopt;
}

const char *PreviewProvider::mimeType(ContentType type)
{
    return type == ContentType::pdf ? "application/pdf" : "image/png";
}
