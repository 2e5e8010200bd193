/*
 * Gives the clipboard tests real image files in a temporary folder and connects the coordinator's
 * asset functions to it, so that pasted pictures can be compared byte by byte. SetUp writes the
 * files first, then opens the document and installs the functions; a test that opens the fixture
 * again must call installAssets again as well.
 */
#pragma once

#include "tests/canvas/undo/UndoTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

// The undo fixture with image files on disk: a screen picture, and document assets
// that the coordinator resolves and imports in a folder of their own.
class ClipboardTest : public UndoTest
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        QDir(files.path()).mkpath(QStringLiteral("assets"));
        screenURL = writeImage(QStringLiteral("screen.png"), Qt::darkCyan);
        for (const char *name : { "photo.png", "plain.png" })
            writeImage(QStringLiteral("assets/") + QLatin1String(name), Qt::red);
        openFixture();
        installAssets();
    }
    void installAssets()
    {
        const QString folder = files.filePath(QStringLiteral("assets"));
        // The folder is captured by value, so the function does not refer back to this fixture. A
        // missing file gives no URL.
        coordinator->documentAssetResolver = [folder](const QString &name) -> std::optional<QUrl> {
            const QString path = QDir(folder).filePath(name);
            return QFile::exists(path) ? std::optional(QUrl::fromLocalFile(path)) : std::nullopt;
        };
        coordinator->documentAssetImporter
            = [folder](const QString &name, const QByteArray &bytes) -> std::optional<QString> {
            QFile file(QDir(folder).filePath(name));
            // An incomplete write counts as a failed import.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return std::nullopt;
            return name;
        };
    }
    QUrl writeImage(const QString &name, Qt::GlobalColor color)
    {
        QImage image(40, 80, QImage::Format_RGB32);
        image.fill(color);
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return QUrl::fromLocalFile(path);
    }
    static bool readable(const std::optional<QUrl> &url) { return url && !QImage(url->toLocalFile()).isNull(); }
    static QByteArray bytes(const QUrl &url)
    {
        QFile file(url.toLocalFile());
        // A file that cannot be opened reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Deletes the folder with its files when the fixture is destroyed.
    QTemporaryDir files;
    QUrl screenURL;
};
