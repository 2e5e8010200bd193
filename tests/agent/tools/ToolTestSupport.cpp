/*
 * Saves the fixture's document, opens the result and saves it again to compare the two
 * Document.json files, and writes solid red PNGs into the agent staging folder.
 */
#include "ToolTestSupport.h"

#include "agent/MCPAgentFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// An unreadable file gives an empty array. Two failed reads would compare equal, which is why
// savesAndReadsBack first expects the saved bytes not to be empty.
QByteArray documentJson(const QString &package)
{
    QFile file(package + QStringLiteral("/Document.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray ToolTest::savesAndReadsBack(const std::string &context)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("Agent.glimmet"));
    const QString second = folder.filePath(QStringLiteral("Again.glimmet"));
    try {
        document->saveAs(first);
        GlimmetDocument::open(first, { scheduler, nullptr })->saveAs(second);
    } catch (const std::exception &error) {
        // A throw from either save or from the open becomes a test failure with the caller's
        // context.
        ADD_FAILURE() << context << ": " << error.what();
        return {};
    }
    const QByteArray saved = documentJson(first);
    EXPECT_FALSE(saved.isEmpty()) << context;
    EXPECT_EQ(documentJson(second), saved) << context;
    return saved;
}

QString ToolTest::stagedPicture(const QString &name, QSize size)
{
    const QString path = QDir(MCPAgentFiles::stagingFolder().value_or(QString())).filePath(name);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}
