#include "UndoTestSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/TextEdits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UndoAcrossSave : public UndoTest
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCaches = qgetenv("XDG_CACHE_HOME");
        savedTmp = qgetenv("TMPDIR");
        QDir().mkpath(dir.filePath("tmp"));
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        qputenv("TMPDIR", dir.filePath("tmp").toUtf8());
    }
    void TearDown() override
    {
        coordinator.reset();
        if (document)
            document->close();
        qputenv("XDG_CACHE_HOME", savedCaches);
        qputenv("TMPDIR", savedTmp);
    }

    QTemporaryDir dir;
    QByteArray savedCaches;
    QByteArray savedTmp;
    std::shared_ptr<GlimmetDocument> document;
};

// Undo changes the open document only: the package saved in between stays as it was.
TEST_F(UndoAcrossSave, LeavesTheSavedPackageUnchanged)
{
    document = GlimmetDocument::makeNew({ scheduler, queue });
    viewModel = document->viewModel();
    auto home = board(QStringLiteral("Home"), 1, 0);
    auto list = board(QStringLiteral("List"), 2, 2);
    // Layers whose pictures exist nowhere would not survive the save.
    home->setImageBlocks({});
    list->setImageBlocks({});
    viewModel->setArtboards({ home, variant(home, "de"), list });
    ArtboardRowOperations(*viewModel).layoutArtboardRows();
    bind();
    const DocumentState original = DocumentState::of(*viewModel);

    ArtboardListEdits(*coordinator).renameArtboard(list->id(), QStringLiteral("Browse"));
    turn();
    TextEdits(*coordinator).recordTextEdit(home->id(), home->textBlocks().front().id, QStringLiteral("Saved text"));
    coordinator->flushPendingEdits();
    turn();
    ArtboardListEdits(*coordinator).deleteArtboards({ home->id() }, QStringLiteral("Delete Screenshot"));
    turn();
    const DocumentState edited = DocumentState::of(*viewModel);
    const QString packagePath = dir.filePath("Doc.glimmet");
    document->saveAs(packagePath);
    const QByteArray saved = readFile(packagePath + "/Document.json");
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_FALSE(document->isModified());

    while (manager->canUndo())
        manager->undo();
    EXPECT_DOCUMENT(*viewModel, original);
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(readFile(packagePath + "/Document.json"), saved);

    auto reopened = GlimmetDocument::open(packagePath, { scheduler, queue });
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_DOCUMENT(*reopened->viewModel(), edited);
    reopened->close();

    while (manager->canRedo())
        manager->redo();
    EXPECT_DOCUMENT(*viewModel, edited);
}

} // namespace
