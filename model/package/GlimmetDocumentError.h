#pragma once

#include <QString>
#include <stdexcept>

// Why a document package could not be opened or saved, with the text shown to the user.
class GlimmetDocumentError : public std::runtime_error
{
public:
    enum class Code {
        // The package is missing, or has no "Document.json".
        fileReadNoSuchFile,
        // "Document.json" is missing or not a regular file, or its format version is unknown.
        fileReadCorruptFile,
        // An image the document shows could not be read while saving.
        imageUnreadable,
        // The package could not be written; the previous one, if any, is unchanged.
        fileWriteFailed,
    };

    GlimmetDocumentError(Code code, const QString &description);

    static GlimmetDocumentError noSuchFile(const QString &packagePath);
    static GlimmetDocumentError corruptFile(const QString &packagePath);
    // `image` says where the image is used ("the screen image “a.png” of “iPhone” on the artboard “Home”").
    static GlimmetDocumentError imageUnreadable(const QString &image, const QString &reason);
    static GlimmetDocumentError writeFailed(const QString &packagePath, const QString &reason);

    [[nodiscard]] Code code() const { return m_code; }
    [[nodiscard]] QString description() const { return QString::fromUtf8(what()); }

private:
    Code m_code;
};
