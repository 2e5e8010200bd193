/*
 * Tests the model behind the export sheet without opening a window, from choosing artboards to a
 * finished, cancelled or failed run. A test sets up artboards and a selection, gives the fake
 * panel an answer, calls the primary action and steps the scheduler. It then reads the sheet's
 * texts and flags, the recorded analytics events and the files in a real temporary folder. A run
 * first pauses for 0.2 s, then waits up to 1.5 s for artboards without a size, and only then
 * writes. The millisecond values in the tests are chosen around those two limits.
 */
#include "ExportTestSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/export/ExportSheetModel.h"
#include "model/core/VXTextBlock.h"
#include "platform/AppAnalytics.h"
#include "platform/PlatformServices.h"
#include "render/RenderServices.h"
#include "tests/support/ScopedServices.h"

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

using Mode = ExportSheetModel::ExportMode;

class ExportSheetTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<VXCanvasViewModel> vm = GlimmetDocument::startViewModel(nullptr, { scheduler, nullptr });
    FakePipeline pipeline { scheduler };
    std::shared_ptr<FakePanels> panels = std::make_shared<FakePanels>();
    std::shared_ptr<FakeFileManager> files = std::make_shared<FakeFileManager>();
    // make() reads the scheduler, view model, pipeline, panels and files, so this member has to
    // stay below all of them.
    std::shared_ptr<ExportSheetModel> sheet = make();
    QTemporaryDir folder;
    QList<std::pair<QString, AppAnalytics::Properties>> events;
    // The recorder writes into events, which is declared earlier and therefore destroyed later, so
    // the list is there for as long as the recorder is installed.
    ScopedServices<PlatformServices> analytics { [this](PlatformServices &services) {
        services.analyticsRecorder = [this](const QString &event, const AppAnalytics::Properties &properties) {
            events.push_back({ event, properties });
        };
    } };

    // Builds another sheet on the same document and the same fakes, which lets a test compare a
    // fresh sheet with one that was already changed.
    std::shared_ptr<ExportSheetModel> make()
    {
        return std::make_shared<ExportSheetModel>(vm, ExportSheetModel::Destination::images,
            ExportSheetModel::Environment { scheduler, pipeline.port(), panels, files, {} });
    }

    // Replaces the document's artboards with "Screen 1" to "Screen n", numbered from 1. The
    // zero-sized ones come last: boards(3, 1) gives two of 100×200 and a third of 0×0.
    void boards(int count, int zeroSized = 0)
    {
        VXCanvasViewModel::ArtboardList list;
        for (int i = 0; i < count; ++i)
            list.push_back(makeBoard(QStringLiteral("Screen %1").arg(i + 1),
                i < count - zeroSized ? QSize(100, 200) : QSize(0, 0), std::nullopt, i + 1));
        vm->setArtboards(list);
    }
    // Indexes are positions in the document, counted from 0, so boards() must have run first. They
    // end up in a set, which forgets the order they were given in.
    void select(std::initializer_list<int> indexes)
    {
        QSet<VXSelection> selection;
        for (int i : indexes)
            selection.insert(VXSelection::artboard(vm->artboards().at(i)->id()));
        vm->assignSelection(selection);
    }
    // Moves time in 10 ms steps instead of one jump, so 450 ms means 45 turns of the scheduler.
    void runFor(std::chrono::milliseconds total)
    {
        for (auto t = 0ms; t < total; t += 10ms)
            scheduler->advance(10ms);
    }
    // Lists the files below the folder by relative path. The directory iterator promises no order,
    // hence the sort, and hidden files are left out.
    QStringList writtenTree() const
    {
        QStringList tree;
        QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            tree << QDir(folder.path()).relativeFilePath(it.next());
        tree.sort();
        return tree;
    }
};

// One row of the button table. The selected values are document positions, and the first text
// names the row when a check fails.
struct ButtonCase {
    const char *what;
    int artboards;
    std::vector<int> selected;
    Mode mode;
    bool enabled;
    const char *text;
    const char *tip;
};

TEST_F(ExportSheetTest, TheButtonFollowsTheModeTheCountsAndTheSelection)
{
    // Only an empty selection changes the tip. An empty document in the "all" mode also disables
    // the button but keeps the usual tip.
    const ButtonCase cases[] = {
        { "three artboards", 3, {}, Mode::all, true, "Export 3 Artboards", "Export screenshots" },
        { "one artboard", 1, {}, Mode::all, true, "Export 1 Artboard", "Export screenshots" },
        { "none at all", 0, {}, Mode::all, false, "Export 0 Artboards", "Export screenshots" },
        { "selected, nothing chosen", 3, {}, Mode::single, false, "Export 0 Artboards",
            "Select one or more artboards to export" },
        { "selected, two chosen", 3, { 0, 2 }, Mode::single, true, "Export 2 Artboards", "Export screenshots" },
    };
    for (const auto &c : cases) {
        // The artboards are replaced before the selection is made because the positions are turned
        // into the ids of the new artboards. One sheet serves all rows, so it has to follow each
        // change.
        boards(c.artboards);
        QSet<VXSelection> selection;
        for (int i : c.selected)
            selection.insert(VXSelection::artboard(vm->artboards().at(i)->id()));
        vm->assignSelection(selection);
        sheet->setExportMode(c.mode);
        EXPECT_EQ(sheet->isExportEnabled(), c.enabled) << c.what;
        EXPECT_EQ(sheet->buttonText(), QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(sheet->buttonTip(), QString::fromUtf8(c.tip)) << c.what;
    }
}

TEST_F(ExportSheetTest, ANewSheetStartsOnAllWithBothOptionsOnAndCountsVariants)
{
    boards(2);
    // Language variants count as artboards of their own: two base ones and two German ones make
    // "All (4)".
    vm->appendArtboards({ makeBoard("Home", { 100, 200 }, std::nullopt, 1, "de"),
        makeBoard("Feed", { 100, 200 }, std::nullopt, 2, "de") });
    // Changed on the old sheet only; the fresh one must still start with the option on.
    sheet->setIncludeBackground(false);
    const auto fresh = make();
    EXPECT_EQ(fresh->exportMode(), Mode::all);
    EXPECT_TRUE(fresh->includeBackground());
    EXPECT_TRUE(fresh->includeTextAndImages());
    EXPECT_EQ(fresh->allItemTitle(), "All (4)");
    EXPECT_EQ(fresh->selectedItemTitle(), "Selected (0)");
    EXPECT_EQ(fresh->displayState(), ExportSheetModel::DisplayState::choosing);
}

TEST_F(ExportSheetTest, TheSelectionKeepsDocumentOrder)
{
    boards(4);
    // Picked as 3, 0, 2, the artboards must come back as 0, 2, 3, since the selection itself has
    // no order.
    select({ 3, 0, 2 });
    const auto selected = sheet->selectedArtboards();
    ASSERT_EQ(selected.size(), 3);
    EXPECT_EQ(selected[0]->name(), "Screen 1");
    EXPECT_EQ(selected[1]->name(), "Screen 3");
    EXPECT_EQ(selected[2]->name(), "Screen 4");
}

TEST_F(ExportSheetTest, SuggestedFileNamesReplaceReservedCharacters)
{
    const std::pair<const char *, const char *> cases[] = {
        { "Home/Settings: Dark", "Home_Settings_ Dark.png" },
        { "a??b", "a__b.png" },
        { "   ", "Artboard.png" },
        { "", "Artboard.png" },
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(ExportSheetModel::suggestedFileName(*makeBoard(name, { 10, 10 })), expected) << name;
}

TEST_F(ExportSheetTest, TheProgressGroupReadsTheLatestReport)
{
    struct Case {
        ExportProgress progress;
        const char *headline;
        const char *counts;
        double value;
        std::optional<QString> current;
    };
    // The headline depends on the finished count: 0 reads as preparing, anything above as
    // exporting. The value is finished over total, 2/5 = 0.4, and a total of 0 gives 0 instead of
    // a division by zero. An empty name and the closing "Done" produce no line for the current
    // artboard.
    const Case cases[] = {
        { { 0, 5, "Preparing…" }, "Preparing…", "0/5", 0.0, QString("Current: Preparing…") },
        { { 2, 5, "Home" }, "Exporting...", "2/5", 0.4, QString("Current: Home") },
        { { 0, 0, "" }, "Preparing…", "0/0", 0.0, std::nullopt },
        { { 3, 5, "Done" }, "Exporting...", "3/5", 0.6, std::nullopt },
    };
    for (const auto &c : cases) {
        sheet->applyProgress(c.progress);
        EXPECT_EQ(sheet->progressHeadline(), QString::fromUtf8(c.headline));
        EXPECT_EQ(sheet->progressCounts(), QString::fromUtf8(c.counts));
        EXPECT_DOUBLE_EQ(sheet->progressValue(), c.value);
        EXPECT_EQ(sheet->currentLine(), c.current);
        EXPECT_DOUBLE_EQ(sheet->applicationProgress(), c.value);
    }
}

TEST_F(ExportSheetTest, EachModeAsksForItsOwnPanelAndACancelledPanelChangesNothing)
{
    boards(3);
    // No answer has been given to the fake panels, so each of the three requests ends as a
    // cancelled panel.
    sheet->primaryAction();
    select({ 1 });
    sheet->setExportMode(Mode::single);
    sheet->primaryAction();
    select({ 0, 1 });
    sheet->primaryAction();
    // The kind depends on how many files will be written, not on the mode alone: a single selected
    // artboard asks for a file, two ask for a folder.
    ASSERT_EQ(panels->kinds, QStringList({ "folder", "file", "folder" }));
    EXPECT_EQ(panels->requests[0].title, "Export All Screenshots");
    EXPECT_EQ(panels->requests[0].prompt, "Choose Folder");
    // The words say how the files are laid out: a folder per display size (see the folder
    // export below), the language in the file name.
    EXPECT_EQ(panels->requests[0].message,
        "Choose a folder to save all exported screenshots: one folder per display size, the language in each file "
        "name");
    EXPECT_EQ(panels->requests[1].title, "Export Screenshot");
    // Position 1 holds "Screen 2", and the proposed name is built from the artboard's name.
    EXPECT_EQ(panels->requests[1].proposedFileName, "Screen 2.png");
    EXPECT_EQ(panels->requests[2].title, "Export Selected Screenshots");
    EXPECT_FALSE(sheet->isExporting());
    EXPECT_FALSE(sheet->exportProgress());
    // A cancelled panel must not reach the pipeline, and it leaves no progress behind for the
    // sheet to show.
    EXPECT_EQ(pipeline.exportCalls, 0);
}

TEST_F(ExportSheetTest, AFolderExportWritesRevealsTheFolderAndCompletes)
{
    boards(3);
    // The base language code becomes the prefix of the file names checked below. Without one the
    // prefix is "base", as in the cancel test.
    vm->setBaseLanguageCode(QStringLiteral("en"));
    panels->answer = folder.path();
    sheet->primaryAction();
    // No time has passed yet: the fake panel answers within the call, so the sheet is already
    // exporting when the primary action returns.
    EXPECT_TRUE(sheet->isExporting());
    EXPECT_EQ(sheet->exportProgress()->currentArtboardName, "Preparing…");
    EXPECT_EQ(sheet->exportProgress()->totalArtboards, 3);
    // Stops the test here if nothing was recorded, because first() on an empty list is not
    // allowed.
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().first, "export_started");
    EXPECT_EQ(events.first().second.value("mode"), "all");
    EXPECT_EQ(events.first().second.value("artboard_count"), "3");
    runFor(200ms);
    EXPECT_EQ(sheet->exportProgress()->currentArtboardName, "Screen 1") << "nothing to wait for: queued at once";
    runFor(400ms);
    EXPECT_TRUE(sheet->isCompleted());
    EXPECT_FALSE(sheet->isExporting());
    EXPECT_EQ(sheet->exportProgress(), (ExportProgress { 3, 3, "Done" }));
    EXPECT_EQ(sheet->buttonText(), "Done");
    EXPECT_EQ(sheet->buttonTip(), "Close");
    EXPECT_FALSE(sheet->errorMessage());
    EXPECT_EQ(pipeline.lastOptions.languageCode, QString("en"));
    EXPECT_TRUE(pipeline.lastOptions.notifyOnCompletion);
    // The fake pipeline writes flat names made of language, number and artboard name. The folders
    // per display size come from the real engine and are not seen here.
    EXPECT_EQ(writtenTree(), QStringList({ "en-1-Screen 1.png", "en-2-Screen 2.png", "en-3-Screen 3.png" }));
    EXPECT_EQ(files->openedFolders, QStringList({ folder.path() }));
    // Once completed, the same primary action closes the sheet through this callback and starts no
    // second export.
    bool dismissed = false;
    sheet->dismiss = [&] { dismissed = true; };
    sheet->primaryAction();
    EXPECT_TRUE(dismissed);
}

TEST_F(ExportSheetTest, ZeroSizedArtboardsAreAwaitedThenLeftOutWithAWarning)
{
    boards(3, 1);
    panels->answer = folder.path();
    sheet->primaryAction();
    // Long enough for the 0.2 s pause, the full 1.5 s wait for the empty artboard and the writing
    // of the other two.
    runFor(3000ms);
    EXPECT_TRUE(sheet->isCompleted());
    // One artboard without a size does not fail the run: the two that have a size are written and
    // the third is only mentioned in the message.
    EXPECT_EQ(writtenTree().size(), 2);
    EXPECT_EQ(sheet->errorMessage(),
        QString("Skipped 1 artboard(s) that were still initializing (zero size). Try again in a moment if you expected "
                "more."));
}

// A variant drawn while its translation is out of date shows other words than its
// language's: the finished export says which, beside what it skipped.
TEST_F(ExportSheetTest, AnExportSaysWhichTranslationsWereNotCurrent)
{
    // The message spells out a language name, which depends on the default locale, so US English
    // is fixed here. The guard puts the old locale back even when an ASSERT leaves the test early.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    boards(2, 1);
    const auto progress = vm->artboards().front();
    progress->setName("Progress");
    progress->setTextBlocks(
        { VXTextBlock::makeDefault("title", 0, "Track it"), VXTextBlock::makeDefault("brand", 1, "Glimmet") });
    // The brand block has a translation equal to its source and the title block has none. This
    // state is handed to both variants, and only the missing title translation is to be reported.
    auto blocks = progress->textBlocks();
    blocks[1].translatedString = "Glimmet";
    const auto variant = [&](const QString &code) {
        auto made = makeBoard("Progress", { 100, 200 }, std::nullopt, 1, code);
        // The parent id is what ties a variant to its base artboard, and so to the texts it
        // translates.
        made->setParentID(progress->id());
        made->setTextBlocks(blocks);
        return made;
    };
    const auto german = variant("de");
    const auto french = variant("fr");
    // French gets its title translated and counts as current. German keeps the untranslated title
    // and is the only one named in the message.
    auto translated = blocks;
    translated[0].translatedString = "Suivez-le";
    french->setTextBlocks(translated);
    vm->appendArtboards({ german, french });
    panels->answer = folder.path();
    sheet->primaryAction();
    runFor(3000ms);
    ASSERT_TRUE(sheet->isCompleted());
    // The base artboard and both variants are written, the outdated German one included; only the
    // zero-sized artboard is missing.
    EXPECT_EQ(writtenTree().size(), 3);
    // Both remarks share one message, the translations first and the skipped artboards on a new
    // line.
    EXPECT_EQ(sheet->errorMessage(),
        QString("Exported before these translations were current: German (Progress). Their images may show source "
                "text; export them again once translation has finished.\n"
                "Skipped 1 artboard(s) that were still initializing (zero size). Try again in a moment if you expected "
                "more."));
}

TEST_F(ExportSheetTest, AnArtboardThatGetsItsSizeDuringTheWaitIsExported)
{
    boards(3, 1);
    panels->answer = folder.path();
    sheet->primaryAction();
    // 700 ms lies inside the wait, which runs from 200 to 1700 ms, so nothing may have been handed
    // to the pipeline yet.
    runFor(700ms);
    EXPECT_EQ(pipeline.exportCalls, 0);
    // With this the last empty artboard has a size, so the export takes all three and has nothing
    // to warn about.
    vm->artboards().back()->setPixelSize(100, 200);
    runFor(2000ms);
    EXPECT_TRUE(sheet->isCompleted());
    EXPECT_EQ(writtenTree().size(), 3);
    EXPECT_FALSE(sheet->errorMessage());
}

TEST_F(ExportSheetTest, OnlyZeroSizedArtboardsFailAfterTheWaitWithoutRendering)
{
    boards(2, 2);
    panels->answer = folder.path();
    sheet->primaryAction();
    // 1600 ms is just short of the end of the wait at 1700 ms, and the next 400 ms go past it.
    runFor(1600ms);
    EXPECT_TRUE(sheet->isExporting()) << "the wait lasts 1.5 s after the 0.2 s pause";
    runFor(400ms);
    EXPECT_FALSE(sheet->isExporting());
    EXPECT_FALSE(sheet->isCompleted());
    EXPECT_EQ(sheet->errorMessage(), QString("Export failed: No exportable artboards (all had zero size)"));
    EXPECT_EQ(pipeline.exportCalls, 0);
    // A failed run neither opens a folder nor reveals a file.
    EXPECT_TRUE(files->openedFolders.isEmpty() && files->revealedFiles.isEmpty());
}

TEST_F(ExportSheetTest, UnwritableDestinationsFailBeforeAnythingRenders)
{
    boards(2);
    // An ordinary file stands where a folder is expected. Neither the file itself nor a path below
    // it can become the destination.
    const QString plain = QDir(folder.path()).filePath("plain");
    QFile(plain).open(QIODevice::WriteOnly);
    QStringList destinations { plain, QDir(plain).filePath("below") };
    // Mode 0500 lets the owner list and enter this folder but not write to it, so both the folder
    // and a new one inside it have to be refused.
    const QString locked = QDir(folder.path()).filePath("locked");
    QDir().mkpath(locked);
    ::chmod(QFile::encodeName(locked).constData(), 0500);
    // Permissions do not bind root.
    if (::geteuid() != 0)
        destinations << locked << QDir(locked).filePath("new");
    for (const QString &destination : destinations) {
        panels->answer = destination;
        sheet->primaryAction();
        // No time passes between the action and this check: the destination is tested within the
        // call, before the pause and the wait begin.
        EXPECT_FALSE(sheet->isExporting()) << destination.toStdString();
        ASSERT_TRUE(sheet->errorMessage());
        EXPECT_TRUE(sheet->errorMessage()->startsWith("Export failed: The folder “")) << destination.toStdString();
    }
    // Nothing may start late either: even after three seconds the pipeline has not been called.
    runFor(3000ms);
    EXPECT_EQ(pipeline.exportCalls, 0);
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

TEST_F(ExportSheetTest, CancelKeepsTheWrittenFilesAndSaysHowMany)
{
    boards(4);
    // This file was there before the export. It has to survive the cancel and must not be counted,
    // so the message says 2 although the folder then holds three files.
    const QString older = QDir(folder.path()).filePath("older.png");
    QImage(2, 2, QImage::Format_ARGB32).save(older);
    panels->answer = folder.path();
    sheet->primaryAction();
    // After the 200 ms pause the remaining 250 ms are enough for two of the four files.
    runFor(450ms);
    EXPECT_TRUE(sheet->canCancel());
    sheet->cancel();
    // The run ends on later turns of the scheduler, not inside cancel(), so time has to pass
    // before the result is checked.
    runFor(100ms);
    EXPECT_FALSE(sheet->isExporting());
    EXPECT_FALSE(sheet->isCompleted());
    EXPECT_EQ(sheet->errorMessage(), QString("Export cancelled: 2 file(s) written."));
    EXPECT_EQ(writtenTree(), QStringList({ "base-1-Screen 1.png", "base-2-Screen 2.png", "older.png" }));
    // The progress reported for the application falls back to 0, so a cancelled run does not leave
    // it standing half way.
    EXPECT_DOUBLE_EQ(sheet->applicationProgress(), 0);
}

TEST_F(ExportSheetTest, APipelineFailureKeepsTheFilesAndTheLastProgress)
{
    boards(3);
    // The fake writes one file and then fails with this text, which puts the failure on "Screen
    // 2".
    pipeline.failAfter = { 1, QStringLiteral("Failed to write PNG") };
    panels->answer = folder.path();
    sheet->primaryAction();
    runFor(1000ms);
    // The message names the artboard being written, the cause and what was written.
    EXPECT_EQ(sheet->errorMessage(),
        QString("Export failed while writing \u201cScreen 2\u201d: Failed to write PNG. 1 of 3 file(s) written."));
    // The sheet goes back to choosing but keeps the last progress report, so it still knows which
    // artboard was being written.
    EXPECT_EQ(sheet->displayState(), ExportSheetModel::DisplayState::choosing);
    EXPECT_EQ(sheet->exportProgress()->currentArtboardName, "Screen 2");
    EXPECT_EQ(writtenTree().size(), 1);
}

// The save panel asked before replacing: the one PNG lands at exactly the chosen name.
TEST_F(ExportSheetTest, TheSavePanelFileReplacesTheFileAtTheChosenName)
{
    boards(2);
    select({ 1 });
    sheet->setExportMode(Mode::single);
    int notified = 0;
    // Swaps the completion notification for a counter while this object lives. It adds up the file
    // counts, so the 1 below means one notice for one file.
    ScopedServices<RenderServices> notes { [&](RenderServices &services) {
        services.postExportComplete = [&](int count, const QString &) { notified += count; };
    } };
    const QString chosen = QDir(folder.path()).filePath("Mine.png");
    // The old image is 2×2 and the fake pipeline's output is 4×4, so the size tells whether the
    // file was really replaced.
    QImage(2, 2, QImage::Format_ARGB32).save(chosen);
    panels->answer = chosen;
    sheet->primaryAction();
    runFor(600ms);
    EXPECT_TRUE(sheet->isCompleted()) << sheet->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(QImage(chosen).size(), QSize(4, 4));
    // Hidden files are listed too, which would show a temporary file left beside the result.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "Mine.png" }));
    // A single file is revealed at its own path, whereas a folder export opens the folder.
    EXPECT_EQ(files->revealedFiles, QStringList({ chosen }));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(events.first().second.value("mode"), "selected");
}

// A link at the chosen name is replaced by the file, never written through.
TEST_F(ExportSheetTest, TheSavePanelFileReplacesALinkRatherThanWritingThroughIt)
{
    boards(2);
    select({ 1 });
    sheet->setExportMode(Mode::single);
    QTemporaryDir elsewhere;
    // The link's target lives in a second temporary folder and is not an image, so a write that
    // followed the link would show in its contents.
    const QString planted = elsewhere.filePath("planted.png");
    QFile plantedFile(planted);
    ASSERT_TRUE(plantedFile.open(QIODevice::WriteOnly));
    plantedFile.write("theirs");
    plantedFile.close();
    const QString chosen = QDir(folder.path()).filePath("Mine.png");
    ASSERT_TRUE(QFile::link(planted, chosen));
    panels->answer = chosen;
    sheet->primaryAction();
    runFor(600ms);
    EXPECT_TRUE(sheet->isCompleted()) << sheet->errorMessage().value_or(QString()).toStdString();
    // The link itself must be gone and a regular file must stand in its place, with the new 4×4
    // image in it.
    EXPECT_FALSE(QFileInfo(chosen).isSymLink());
    EXPECT_EQ(QImage(chosen).size(), QSize(4, 4));
    // The target is read again from disk and must still hold the same bytes.
    ASSERT_TRUE(plantedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(plantedFile.readAll(), QByteArray("theirs"));
    plantedFile.close();
}

TEST_F(ExportSheetTest, TheSavePanelFileLeavesAFolderAtTheChosenName)
{
    boards(2);
    select({ 1 });
    sheet->setExportMode(Mode::single);
    // A folder already has the chosen name, and a file cannot replace it. The export has to fail
    // and leave the folder standing.
    const QString taken = QDir(folder.path()).filePath("Folder.png");
    ASSERT_TRUE(QDir().mkpath(taken));
    panels->answer = taken;
    sheet->primaryAction();
    runFor(600ms);
    EXPECT_FALSE(sheet->isCompleted());
    EXPECT_TRUE(sheet->errorMessage().value_or(QString()).startsWith("Export failed"))
        << sheet->errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(QFileInfo(taken).isDir());
    // Looks for hidden files as well, so a half-finished file left beside the folder would be
    // noticed.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportSheetTest, ASelectionOfEveryArtboardCountsAsAll)
{
    boards(2);
    // Both of the two artboards are selected, so the event says "all" although the sheet is in the
    // selection mode.
    select({ 0, 1 });
    sheet->setExportMode(Mode::single);
    panels->answer = folder.path();
    sheet->primaryAction();
    EXPECT_EQ(events.first().second.value("mode"), "all");
    // Lets the run finish while the folder and the fakes it uses still exist.
    runFor(3000ms);
}

} // namespace
