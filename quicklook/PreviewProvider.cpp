#include "PreviewProvider.h"

#include "StoredFile.h"

#include <QDir>

std::optional<PreviewProvider::Reply> PreviewProvider::providePreview(const QString &packagePath)
{
    const QDir folder(QDir(packagePath).filePath(QStringLiteral("QuickLook")));
    if (auto pdf = QuickLook::readStoredFile(folder.filePath(QStringLiteral("Preview.pdf"))))
        return Reply { ContentType::pdf, { 1024, 1024 }, std::move(*pdf) };
    if (auto png = QuickLook::readStoredFile(folder.filePath(QStringLiteral("Thumbnail.png"))))
        return Reply { ContentType::png, { 1024, 1024 }, std::move(*png) };
    return std::nullopt;
}

const char *PreviewProvider::mimeType(ContentType type)
{
    return type == ContentType::pdf ? "application/pdf" : "image/png";
}
