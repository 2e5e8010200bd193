#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

// Hands a document package's stored preview to whoever asks, without opening the document:
// the application writes "QuickLook/Preview.pdf" and "Thumbnail.png" at every save.
class PreviewProvider
{
public:
    enum class ContentType { pdf, png };

    struct Reply {
        ContentType contentType = ContentType::pdf;
        QSize contentSize { 1024, 1024 };
        QByteArray data;
    };

    // "Preview.pdf", else "Thumbnail.png", passed on unchecked; nothing when neither reads,
    // which the caller reports as "No such file".
    [[nodiscard]] static std::optional<Reply> providePreview(const QString &packagePath);

    [[nodiscard]] static const char *mimeType(ContentType type);
};
