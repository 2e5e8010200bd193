/*
 * Turns each way of failing to open or save a document into a code and a sentence for the user.
 * The factories pair the two, and the constructor keeps the sentence as UTF-8 in the base class,
 * where description() reads it back through what().
 */
#include "model/package/GlimmetDocumentError.h"

#include <QFileInfo>

namespace {

QString displayName(const QString &path)
{
    // "/docs/Home" gives "Home", but "/docs/Home/" has an empty file name, so the whole path is
    // shown instead.
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

} // namespace

GlimmetDocumentError::GlimmetDocumentError(Code code, const QString &description)
    : std::runtime_error(description.toStdString())
    , m_code(code)
{
}

GlimmetDocumentError GlimmetDocumentError::noSuchFile(const QString &packagePath)
{
    return { Code::fileReadNoSuchFile,
        QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because there is no such file.")
            .arg(displayName(packagePath)) };
}

GlimmetDocumentError GlimmetDocumentError::corruptFile(const QString &packagePath)
{
    return { Code::fileReadCorruptFile,
        QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it isn\u2019t in the correct format.")
            .arg(displayName(packagePath)) };
}

GlimmetDocumentError GlimmetDocumentError::imageUnreadable(const QString &image, const QString &reason)
{
    // Both values go into one arg() call: chained calls would replace a "%2" that happens to stand
    // in an image's name.
    return { Code::imageUnreadable,
        QStringLiteral("The document couldn\u2019t be saved because %1 couldn\u2019t be read (%2). Replace or "
                       "remove the image, then save again.")
            .arg(image, reason) };
}

// The sentence promises an intact earlier version, so throw this only while that holds.
GlimmetDocumentError GlimmetDocumentError::writeFailed(const QString &packagePath, const QString &reason)
{
    return { Code::fileWriteFailed,
        QStringLiteral("The file \u201C%1\u201D couldn\u2019t be saved (%2). The previously saved version is "
                       "unchanged.")
            .arg(displayName(packagePath), reason) };
}
