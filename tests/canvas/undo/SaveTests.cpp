/*
 * Checks how undo and redo behave around a save of a real package on disk. The fixture points the
 * cache and temporary directories into a directory of its own, opens a new document and binds it
 * to the coordinator. One test compares the bytes of the saved file before and after undoing
 * everything, and reopens the package; the other walks the history past the saved state in both
 * directions and checks the modified flag after each move.
 */
#include "UndoTestSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/writes/ArtboardRowWrites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace {

// A file that cannot be opened reads as empty, the same as an empty file, so callers have to rule
// out an empty result before they compare contents.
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
        // The temporary directory has to exist before TMPDIR names it, so it is made here.
        QDir().mkpath(dir.filePath("tmp"));
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        qputenv("TMPDIR", dir.filePath("tmp").toUtf8());
    }
    void TearDown() override
    {
        // The coordinator goes before the document it works on is closed. The document is still
        // null when a test stops before openTwoScreenshots().
        coordinator.reset();
        if (document)
            document->close();
        qputenv("XDG_CACHE_HOME", savedCaches);
        qputenv("TMPDIR", savedTmp);
    }

    // A new document of two screenshots, Home with a German variant and List, bound to the
    // coordinator; returns Home and List. Their layers hold no pictures, which would not survive a save.
    std::pair<std::shared_ptr<VXArtboard>, std::shared_ptr<VXArtboard>> openTwoScreenshots()
    {
        document = GlimmetDocument::makeNew({ scheduler, queue });
        viewModel = document->viewModel();
        auto home = board(QStringLiteral("Home"), 1, 0);
        auto list = board(QStringLiteral("List"), 2, 2);
        home->setImageBlocks({});
        list->setImageBlocks({});
        viewModel->setArtboards({ home, variant(home, "de"), list });
        ArtboardRowWrites(*viewModel).layoutArtboardRows();
        bind();
        return { home, list };
    }

    // A member, so the directory outlives TearDown() and is still there while the document closes.
    QTemporaryDir dir;
    QByteArray savedCaches;
    QByteArray savedTmp;
    std::shared_ptr<GlimmetDocument> document;
};

// Undo changes the open document only: the package saved in between stays as it was.
TEST_F(UndoAcrossSave, LeavesTheSavedPackageUnchanged)
{
    const auto boards = openTwoScreenshots();
    const auto &home = boards.first;
    const auto &list = boards.second;
    const DocumentState original = DocumentState::of(*viewModel);

    ArtboardListEdits(*coordinator).renameArtboard(list->id(), QStringLiteral("Browse"));
    turn();
    TextEdits(*coordinator).recordTextEdit(home->id(), home->textBlocks().front().id, QStringLiteral("Saved text"));
    // A recorded text edit stays pending until it is flushed. Flushing before the deletion makes
    // the text its own step, so the history holds three: rename, text, deletion.
    coordinator->flushPendingEdits();
    turn();
    ArtboardListEdits(*coordinator).deleteArtboards({ home->id() }, QStringLiteral("Delete Screenshot"));
    turn();
    const DocumentState edited = DocumentState::of(*viewModel);
    const QString packagePath = dir.filePath("Doc.glimmet");
    document->saveAs(packagePath);
    const QByteArray saved = readFile(packagePath + "/Document.json");
    // An empty read would make the later comparison of the file with itself prove nothing.
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_FALSE(document->isModified());

    while (manager->canUndo())
        manager->undo();
    EXPECT_DOCUMENT(*viewModel, original);
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(readFile(packagePath + "/Document.json"), saved);

    auto reopened = GlimmetDocument::open(packagePath, { scheduler, queue });
    // The reopened document shares the scheduler, so its time has to advance for loading work to
    // finish before the comparison.
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_DOCUMENT(*reopened->viewModel(), edited);
    // TearDown() closes only the document held by the fixture, so this second one is closed here.
    reopened->close();

    while (manager->canRedo())
        manager->redo();
    EXPECT_DOCUMENT(*viewModel, edited);
}

// What the window's title shows: an edit makes the document modified, undoing back to
// the saved state makes it unmodified again, whichever kind of edit it was, and a save
// moves the unmodified state to where the history stands.
TEST_F(UndoAcrossSave, ModifiedStateFollowsTheHistoryAroundTheSavedState)
{
    const auto boards = openTwoScreenshots();
    const auto &home = boards.first;
    const auto &list = boards.second;
    document->saveAs(dir.filePath("Doc.glimmet"));
    ASSERT_FALSE(document->isModified());

    // The text edit after the save uses these IDs again, so it relies on the undone deletion
    // having brought Home and its text back under the same IDs.
    const QUuid homeID = home->id();
    const QUuid textID = home->textBlocks().front().id;
    const auto rename = [&] { ArtboardListEdits(*coordinator).renameArtboard(list->id(), QStringLiteral("Browse")); };
    const auto editText = [&] {
        TextEdits(*coordinator).recordTextEdit(homeID, textID, QStringLiteral("Edited text"));
        coordinator->flushPendingEdits();
    };
    const auto remove
        = [&] { ArtboardListEdits(*coordinator).deleteArtboards({ homeID }, QStringLiteral("Delete Screenshot")); };
    const auto undo = [&] { manager->undo(); };
    const auto redo = [&] { manager->redo(); };
    const auto save = [&] { document->save(); };
    struct Step {
        const char *what;
        std::function<void()> act;
        bool modified;
    };
    // The save comes after the last rename. From there a text edit leaves the saved state and one
    // undo returns to it, while a second undo takes back the saved rename: the content is then
    // that of the first save, yet the document counts as modified, because the package now holds
    // the rename. One redo makes the two agree again.
    const std::vector<Step> steps {
        { "rename", rename, true },
        { "undo the rename", undo, false },
        { "redo the rename", redo, true },
        { "undo the rename again", undo, false },
        { "edit a text", editText, true },
        { "undo the text edit", undo, false },
        { "delete an artboard with its translation", remove, true },
        { "undo the deletion", undo, false },
        { "rename once more", rename, true },
        { "save", save, false },
        { "edit a text after the save", editText, true },
        { "undo to the state saved", undo, false },
        { "undo past the state saved", undo, true },
        { "redo to the state saved", redo, false },
    };
    for (const Step &step : steps) {
        step.act();
        // The turn lets the step end before the flag is read and before the next step acts on the
        // history.
        turn();
        EXPECT_EQ(document->isModified(), step.modified) << step.what;
    }
}

} // namespace
