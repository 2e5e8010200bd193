#pragma once

#include "model/catalogs/ImageImportProcessor.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where pasted image bytes go when the document cannot take them as an asset: a file
// with a new name in the imported-images folder. The folder is the application's own;
// the name is a new identifier and a checked extension, so clipboard data never chooses
// where a file lands.
class PastedImageStore
{
public:
    PastedImageStore() = delete;

    // The extension of an attachment key (the text after its last dot), lower-cased when
    // asked; "png" unless it is 1 to 10 ASCII letters and digits.
    [[nodiscard]] static QString fileExtension(const QString &attachmentKey, bool lowercase);
    // Writes the bytes atomically under a new name in `folder` (the imported-images
    // folder when empty), creating it; then fits the file in the background without
    // waiting. The written file, or processingFailed with the cause.
    [[nodiscard]] static ImageImportProcessor::Result storeImportedImage(
        const QByteArray &bytes, const QString &fileExtension, const QString &folder = {});
    // A stored PNG longer than 4096 pixels on a side is redrawn in its place at 4096; a
    // stored picture in another format gets a PNG copy of at most that size beside it.
    // The stored file stays where it is, and a smaller PNG stays as it was pasted.
    static void fitStoredImage(const QUrl &url);
};
