/*
 * Follows DocumentRoot, the window around one document, through appearing, offering the template
 * chooser, fitting the screen, marking unsaved edits and closing. Hooks and environment callbacks
 * append short words to one shared list, so a test checks the order of calls as well as their
 * presence. makeWindow wires that environment, including a count of open documents that decides
 * whether closing a window also idles the application. Many effects arrive a main-loop turn after
 * their cause, so steps and checks are parted by processEvents. The last tests cover exports that
 * wait for shape bakes and artboards pasted between windows.
 */
#include "TestArtboards.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/ShellHooks.h"
#include "app/welcome/OnboardingController.h"
#include "app/welcome/OnboardingWindow.h"
#include "backgrounds/VXShapeRecipe+Bake.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/export/ExportPipelinePort.h"
#include "canvas/undo/ArtboardClipboardEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/SceneUnits.h"
#include "platform/AppAnalytics.h"
#include "platform/ManualScheduler.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"
#include "render/RenderServices.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "render/export/VXLiveExportPipeline.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/ScopedServices.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The hooks replaced here belong to the whole process, so a test that left them changed would
// affect the next one.
class DocumentRootTest : public ::testing::Test
{
protected:
    QStringList events;
    // Only template_chosen is kept, joined with its choice, as in "template_chosen scratch"; other
    // events are dropped so they cannot upset the comparisons.
    ScopedServices<PlatformServices> analytics { [this](PlatformServices &services) {
        services.analyticsRecorder = [this](const QString &event, const AppAnalytics::Properties &properties) {
            if (event == QStringLiteral("template_chosen"))
                events.append(event + QLatin1Char(' ') + properties.value(QStringLiteral("choice")));
        };
    } };
    // Copied while the fixture is constructed, before SetUp overwrites the hooks; taken any later
    // it would save the recording ones.
    ShellHooks savedHooks = ShellHooks::current();
    // Hooks and environment callbacks share this list, which is what lets a test check their order
    // against each other.
    QStringList shell;
    // Counts the one window a test usually makes. A test with a second document sets it before
    // closing anything.
    int openDocuments = 1;

    void SetUp() override
    {
        // Must be a reference: the assignments below have to change the shared hooks and not a
        // copy.
        auto &hooks = ShellHooks::current();
        // Records the request and shows nothing, so tests play the chooser's part by calling
        // handleTemplateCreated or handleTemplateCancelled.
        hooks.presentTemplateChooser = [this](DocumentRoot &) { shell.append(QStringLiteral("chooser")); };
        hooks.registerDocument = [this](const auto &, QWidget *) { shell.append(QStringLiteral("register")); };
        hooks.unregisterDocument = [this](const auto &) { shell.append(QStringLiteral("unregister")); };
        hooks.stopBackgroundWork = [this] { shell.append(QStringLiteral("idle")); };
        hooks.purgeTransientCaches = [this](const QString &reason) { shell.append(QStringLiteral("purge ") + reason); };
    }
    void TearDown() override
    {
        // Work still posted by a closing window runs here, while the recording hooks are in place;
        // restored first, the earlier hooks would receive it.
        QApplication::processEvents();
        ShellHooks::current() = savedHooks;
    }

    // The window comes back hidden. Closing it deletes it in a later turn, so a test that needs to
    // watch that holds it in a QPointer.
    DocumentRoot *makeWindow(std::shared_ptr<GlimmetDocument> document, std::shared_ptr<Scheduler> scheduler = nullptr)
    {
        DocumentRoot::Environment environment;
        environment.scheduler = std::move(scheduler);
        environment.dismissWelcome = [this] { shell.append(QStringLiteral("dismiss welcome")); };
        environment.openWelcome = [this] { shell.append(QStringLiteral("open welcome")); };
        // Read after didClose has lowered the count: from 1 it falls to 0 and the application
        // idles, from 2 it falls to 1 and stays busy.
        environment.hasOpenDocuments = [this] { return openDocuments > 0; };
        environment.didClose = [this](DocumentRoot &) { --openDocuments; };
        return new DocumentRoot(std::move(document), std::move(environment));
    }
};

} // namespace

TEST_F(DocumentRootTest, ANewDocumentOffersTheTemplateChooserOnAppearing)
{
    auto *window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    // All three happen within show, without a main-loop turn, and the chooser comes last, once the
    // window is registered.
    EXPECT_EQ(shell,
        (QStringList { QStringLiteral("dismiss welcome"), QStringLiteral("register"), QStringLiteral("chooser") }));
    EXPECT_TRUE(window->isShowingTemplateChooser());
    // The design's least size, held to the screen less the window's frame and menu bar.
    const QMargins frame = window->windowHandle()->frameMargins();
    // What surrounds the studio: the part of the window's least size that is not the central
    // widget, such as the menu bar, plus the frame. The studio's least size may take only what the
    // screen has left after it.
    const QSize around = window->minimumSizeHint() - window->centralWidget()->minimumSize()
        + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    EXPECT_EQ(window->centralWidget()->minimumSize(),
        DocumentRoot::minimumStudioSize.boundedTo(window->screen()->availableGeometry().size() - around));

    // True reports a template set and false a start from scratch. Either one ends the chooser and
    // clears the document's wish for it.
    window->handleTemplateCreated(true);
    EXPECT_FALSE(window->isShowingTemplateChooser());
    EXPECT_FALSE(window->document()->needsTemplateChooser());
    window->handleTemplateCreated(false);
    EXPECT_EQ(events,
        (QStringList { QStringLiteral("template_chosen template_set"), QStringLiteral("template_chosen scratch") }));
    window->close();
}

// The design's sizes where they fit; on a smaller screen, or one at a scale factor of 2,
// the window and its studio's least size keep to the room the screen has.
TEST_F(DocumentRootTest, TheWindowAndItsLeastSizeFitTheScreen)
{
    // The chrome is taken off the available size and each side is then capped on its own. 960 ×
    // 575 less 25 leaves 960 × 550, which cuts both sizes; 1280 × 775 leaves 1280 × 750, which
    // cuts the default size but not the least one.
    const struct {
        QSize available, chrome, window, studio;
    } cases[] = {
        { { 2560, 1415 }, { 0, 25 }, DocumentRoot::defaultSize, DocumentRoot::minimumStudioSize },
        { { 960, 575 }, { 0, 25 }, { 960, 550 }, { 960, 550 } },
        { { 1280, 775 }, { 0, 25 }, { 1280, 750 }, DocumentRoot::minimumStudioSize },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DocumentRoot::fitted(DocumentRoot::defaultSize, c.available, c.chrome), c.window);
        EXPECT_EQ(DocumentRoot::fitted(DocumentRoot::minimumStudioSize, c.available, c.chrome), c.studio);
    }

    // The frame a window manager draws counts once it is known, in place of a title bar's
    // height: at a scale factor of 2 a frame of 1, 11, 1 and 3 points leaves the window
    // 958 × 586 of the 960 × 600 points, its menu bar of 22 included.
    const struct {
        QMargins frame;
        QSize chrome, studio;
    } frames[] = {
        { {}, { 0, 22 + 18 }, { 960, 560 } },
        { { 1, 11, 1, 3 }, { 2, 22 + 14 }, { 958, 564 } },
    };
    for (const auto &f : frames) {
        // An empty frame means none is known yet, so the title bar's 18 stands in: 22 + 18 = 40,
        // and 600 − 40 = 560. A known frame replaces the 18 with its own 11 + 3 = 14, and 1 + 1
        // comes off the width.
        EXPECT_EQ(DocumentRoot::chromeAround({ 0, 22 }, f.frame, 18), f.chrome);
        EXPECT_EQ(DocumentRoot::fitted(DocumentRoot::minimumStudioSize, { 960, 600 }, f.chrome), f.studio);
    }

    auto *window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    const QSize room = window->screen()->availableGeometry().size();
    EXPECT_LE(window->width(), room.width());
    EXPECT_LE(window->height(), room.height());
    // A window cannot shrink below its least size, so one larger than the room would overflow even
    // when maximised.
    EXPECT_LE(window->minimumSizeHint().width(), room.width());
    EXPECT_LE(window->minimumSizeHint().height(), room.height()) << "maximised, the window fits the screen";
    window->handleTemplateCreated(false);
    window->close();
}

// "Create New Project…" on a first run: the onboarding comes first, alone, and the
// template chooser only once the user continued; when the onboarding is not due the
// chooser comes at once.
TEST_F(DocumentRootTest, TheTemplateChooserWaitsForTheOnboarding)
{
    for (const bool due : { true, false }) {
        SCOPED_TRACE(due ? "onboarding due" : "onboarding seen");
        // Forgets the seen version in the standard defaults, which makes the onboarding due; the
        // second pass stores the current version to undo that.
        OnboardingController::reset(UserDefaults::standard());
        if (!due)
            UserDefaults::standard().setValue(
                OnboardingController::seenVersionKey, OnboardingController::currentVersion);
        // Brings in the real controller for this test alone; TearDown restores the hook. The
        // callback passed on is what leads to the chooser, after Continue or at once.
        ShellHooks::current().showOnboardingIfNeeded = [](QWidget *window, std::function<void()> afterwards) {
            OnboardingController::showIfNeeded(window, std::move(afterwards));
        };
        shell.clear();
        QPointer<DocumentRoot> window = makeWindow(GlimmetDocument::makeNew());
        window->show();
        QApplication::processEvents();
        auto *onboarding = window->findChild<OnboardingWindow *>();
        if (due) {
            ASSERT_TRUE(onboarding && onboarding->isVisible());
            // The chooser must neither have been asked for nor count as showing while the
            // onboarding is up.
            EXPECT_FALSE(shell.contains(QStringLiteral("chooser")));
            EXPECT_FALSE(window->isShowingTemplateChooser());
            onboarding->findChild<QPushButton *>(QStringLiteral("onboarding.continueButton"))->click();
            QApplication::processEvents();
        } else {
            // Holds both when no onboarding window was made and when one exists but is hidden.
            EXPECT_FALSE(onboarding && onboarding->isVisible());
        }
        // Exactly once on either path: neither skipped after Continue nor asked for twice.
        EXPECT_EQ(shell.count(QStringLiteral("chooser")), 1);
        EXPECT_TRUE(window->isShowingTemplateChooser());
        window->handleTemplateCreated(false);
        window->close();
        // Lets the closed window finish before the next pass, whose shell.clear then drops the
        // entries that closing added.
        QApplication::processEvents();
    }
}

TEST_F(DocumentRootTest, CancellingTheChooserClosesAnUntouchedDocumentAndIdlesTheApplication)
{
    QPointer<DocumentRoot> window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    // Drops the entries from appearing, so the list below holds only what closing caused.
    shell.clear();
    window->handleTemplateCancelled();
    EXPECT_EQ(events, QStringList { QStringLiteral("template_chosen cancelled") });
    ASSERT_TRUE(window) << "closed one turn later";
    QApplication::processEvents();
    // Deferred deletions are not delivered by processEvents when no event loop is running, so they
    // are sent by name here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    QApplication::processEvents();
    // The document is unregistered first, then background work stops, caches are purged, and the
    // welcome window opens last.
    EXPECT_EQ(shell,
        (QStringList { QStringLiteral("unregister"), QStringLiteral("idle"),
            QStringLiteral("purge last document window closed"), QStringLiteral("open welcome") }));
}

TEST_F(DocumentRootTest, CancellingTheChooserKeepsAnEditedDocument)
{
    auto *window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    // One artboard is enough to make the document more than untouched, so cancelling dismisses
    // only the chooser and not the window.
    addArtboards(*window->viewModel(), 1);
    window->handleTemplateCancelled();
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isShowingTemplateChooser());
    EXPECT_FALSE(window->document()->needsTemplateChooser());
    // The document holds an unsaved edit, so it is closed directly and the window deleted, without
    // going through the window's own close.
    window->document()->close();
    delete window;
}

TEST_F(DocumentRootTest, ClosingOneOfTwoWindowsLeavesTheApplicationBusy)
{
    openDocuments = 2;
    auto *window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    shell.clear();
    window->close();
    QApplication::processEvents();
    // With another document still open there is no idling, no purge and no welcome window.
    EXPECT_EQ(shell, QStringList { QStringLiteral("unregister") });
}

// The title carries the unsaved-changes mark from the first real edit until the next save.
TEST_F(DocumentRootTest, TheTitleMarksUnsavedEditsUntilTheDocumentIsSaved)
{
    QTemporaryDir folder;
    auto document = GlimmetDocument::makeNew();
    // Two, so that one is left to rename after the other has been deleted.
    addArtboards(*document->viewModel(), 2);
    document->saveAs(folder.filePath(QStringLiteral("Title.glimmet")));
    auto *window = makeWindow(document);
    window->show();
    QApplication::processEvents();
    // [*] is Qt's placeholder for the modified mark. windowTitle returns it as written, so the
    // mark itself is read from isWindowModified.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Title[*]"));
    EXPECT_FALSE(window->isWindowModified());

    // An edit as the canvas makes it: one step through the window's undo coordinator.
    const QUuid first = window->viewModel()->artboards().front()->id();
    window->undoCoordinator()->deleteArtboards({ first }, QStringLiteral("Delete Screenshot"));
    QApplication::processEvents();
    EXPECT_TRUE(window->isWindowModified());

    // Saved on the document and not through the window, which must still notice and take its mark
    // away.
    document->save();
    QApplication::processEvents();
    EXPECT_FALSE(window->isWindowModified());
    // This edit goes straight to the artboard, past the undo coordinator, and must be noticed just
    // the same.
    window->viewModel()->artboards().front()->setName(QStringLiteral("Renamed"));
    QApplication::processEvents();
    EXPECT_TRUE(window->isWindowModified());
    window->document()->close();
    delete window;
}

// While the mark shows, an edit back to what was saved takes it away once the title's
// later check comes, not at once: edits in a row check once a while. The first edit
// after a save, and a save, still show at once.
TEST_F(DocumentRootTest, WhileTheTitleMarksEditsAnEditBackToTheSavedDocumentShowsAfterTheLaterCheck)
{
    QTemporaryDir folder;
    auto document = GlimmetDocument::makeNew();
    addArtboards(*document->viewModel(), 2);
    document->saveAs(folder.filePath(QStringLiteral("Lag.glimmet")));
    // Time passes only through advance, so the lag is tested to the millisecond without real
    // waiting.
    const auto scheduler = std::make_shared<ManualScheduler>();
    auto *window = makeWindow(document, scheduler);
    window->show();
    QApplication::processEvents();
    ASSERT_FALSE(window->isWindowModified());

    const auto artboard = window->viewModel()->artboards().front();
    const QString saved = artboard->name();
    artboard->setName(QStringLiteral("Renamed"));
    QApplication::processEvents();
    EXPECT_TRUE(window->isWindowModified()) << "the first edit after a save";
    // The document equals its saved state again, but the mark stays until the pending check
    // compares the two.
    artboard->setName(saved);
    QApplication::processEvents();
    EXPECT_TRUE(window->isWindowModified()) << "checked later";
    // One millisecond short of the lag the mark must still show; the last millisecond then runs
    // the check.
    scheduler->advance(DocumentRoot::titleCheckLag - std::chrono::milliseconds(1));
    EXPECT_TRUE(window->isWindowModified());
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(window->isWindowModified()) << "back to what was saved";

    artboard->setName(QStringLiteral("Again"));
    QApplication::processEvents();
    EXPECT_TRUE(window->isWindowModified());
    // Made while the mark shows, so it leaves a later check waiting. The save must drop that
    // check, hence the pending count of zero.
    artboard->setName(QStringLiteral("And again"));
    document->save();
    QApplication::processEvents();
    EXPECT_FALSE(window->isWindowModified()) << "a save shows at once";
    EXPECT_EQ(scheduler->pendingCount(), 0u);
    window->document()->close();
    delete window;
}

namespace {

// The port, artboards and folder are taken by value so that they live in the coroutine's own frame
// across the wait. files and done are references, so the caller must keep both until done is set.
QCoro::Task<void> exportInto(
    ExportPipelinePort port, VXLiveExportPipeline::Artboards artboards, QString folder, QStringList &files, bool &done)
{
    // A failed export leaves files empty and still sets done, so the test stops at its check of
    // the file count and not by running out its wait.
    try {
        files = co_await port.exportArtboards(std::move(artboards), std::move(folder), {});
    } catch (...) {
    }
    done = true;
}

} // namespace

// The window's shape bakes are what its document's exports and previews wait for: a shape
// edited a moment before an export is exported as edited.
TEST_F(DocumentRootTest, ExportsWaitForTheShapesTheWindowBakes)
{
    // Set before the window is made, so that the window's engine is a real RenderEngine, which the
    // cast below relies on.
    ScopedServices<RenderServices> engines { [](RenderServices &services) {
        services.makeEngine = [](bool) { return std::make_shared<RenderEngine>(RenderEngineService::makeCore()); };
    } };
    auto *window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    const auto viewModel = window->viewModel();
    addArtboards(*viewModel, 1);
    const auto artboard = viewModel->artboards().front();
    // A shape layer names the picture last baked for it; this one is stale from the start.
    VXImageBlock shape;
    shape.ref = ImageRef::fromUrl(QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("shape-stale.png"))));
    shape.shape = makeShapeRecipe(VXShapeKind::rectangle, 1);
    shape.shape->bakedAssetName = QStringLiteral("shape-stale.png");
    shape.shape->fill = VXShapeColor { 1, 0, 0, 1 };
    shape.scalePct = 60;
    artboard->setImageBlocks({ shape });
    // Works out the key the current recipe should have at its pixel size and compares it with the
    // key stored at the last bake. An edit to the fill changes the first and not the second, until
    // the shape is baked again. The block is read afresh on each call, since edits and bakes
    // change it.
    const auto baked = [&] {
        const VXImageBlock &block = artboard->imageBlocks().front();
        const auto size = shapeBakePixelSize(int(pixelsFromSceneUnits(artboard->size().x)), block.scalePct, 1);
        return block.shape->bakedKey == shapeBakeKey(*block.shape, size.width, size.height);
    };
    ASSERT_TRUE(waitUntil(baked));
    const auto engine = std::dynamic_pointer_cast<RenderEngine>(window->engine());
    ASSERT_TRUE(engine);
    const auto pipeline = engine->liveExport();
    // The window sets this on its engine's pipeline; it is how an export learns that a bake is
    // pending.
    ASSERT_TRUE(pipeline->shapeBakeWait);

    // Blue now, and exported at once.
    const auto coordinator = viewModel->undoCoordinator();
    ASSERT_TRUE(coordinator);
    coordinator->editShapeBlock(artboard->id(), shape.id, QStringLiteral("Fill Color"), [](VXImageBlock &block) {
        block.shape->fill = VXShapeColor { 0, 0, 1, 1 };
    });
    // The edit returns before its bake is done. Were it already baked, the wait below would have
    // nothing to wait for and would prove nothing.
    ASSERT_FALSE(baked());
    bool waited = false;
    bool bakedWhenDone = false;
    // The state is taken inside the callback, because a bake finishing just after it would make a
    // later look pass wrongly.
    pipeline->shapeBakeWait([&] {
        waited = true;
        bakedWhenDone = baked();
    });
    ASSERT_TRUE(waitUntil([&] { return waited; }));
    EXPECT_TRUE(bakedWhenDone) << "the wait ends once the edited shape is baked";

    // The waiting is proved above without rendering; only the written picture needs OpenGL.
    if (hasOpenGL()) {
        // Green appears in neither earlier fill, so a picture from an older bake cannot pass. The
        // export starts with no wait in between.
        coordinator->editShapeBlock(artboard->id(), shape.id, QStringLiteral("Fill Color"), [](VXImageBlock &block) {
            block.shape->fill = VXShapeColor { 0, 1, 0, 1 };
        });
        QTemporaryDir folder;
        QStringList files;
        bool done = false;
        // The coroutine starts at once and is held in run while the main loop turns.
        auto run
            = exportInto(ExportPipelinePort::forEngine(window->engine()), { artboard }, folder.path(), files, done);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_EQ(files.size(), 1);
        const QImage image = QImageReader(files.front()).read();
        const VXImageBlock &block = artboard->imageBlocks().front();
        // Positions are percentages of the image: a block at 50 in an image 1000 wide is read at x
        // = 500.
        const QColor middle
            = image.pixelColor(int(image.width() * block.xPct / 100), int(image.height() * block.yPct / 100));
        EXPECT_EQ(middle.name().toStdString(), "#00ff00") << "the PNG shows the shape as edited";
    }
    window->close();
    // The engine can outlive the window, so closing must take the wait back; left in place, it
    // would belong to a window that is gone.
    EXPECT_FALSE(pipeline->shapeBakeWait) << "a pooled engine keeps no closed window's wait";
}

TEST_F(DocumentRootTest, PastedImagesBecomeTheDocumentsOwnAndAreSavedInItsPackage)
{
    QTemporaryDir folder;
    const QString logo = folder.filePath(QStringLiteral("logo.png"));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(logo));
    QFile logoFile(logo);
    ASSERT_TRUE(logoFile.open(QIODevice::ReadOnly));
    // Kept for the last check, which compares files byte by byte and so would also notice a
    // picture that had been encoded again.
    const QByteArray logoBytes = logoFile.readAll();

    const auto source = GlimmetDocument::makeNew();
    VXArtboard::Init init;
    init.name = QStringLiteral("Board");
    init.size = { 1.5075f, 3.2775f };
    VXImageBlock layer;
    layer.role = QStringLiteral("Logo");
    layer.ref = ImageRef::fromUrl(QUrl::fromLocalFile(logo));
    init.imageBlocks = { layer };
    source->viewModel()->setArtboards({ VXArtboard::make(init) });
    source->saveAs(folder.filePath(QStringLiteral("Source.glimmet")));
    // Opened from disk and not reused from memory, so its layer refers to the package's own image
    // and no longer to the loose logo.png.
    auto *from = makeWindow(GlimmetDocument::open(folder.filePath(QStringLiteral("Source.glimmet"))));
    auto *to = makeWindow(GlimmetDocument::makeNew());
    from->show();
    to->show();

    // The copy reads the layer from the opened document's images.
    const auto &copied = from->document()->viewModel()->artboards().at(0);
    EXPECT_EQ(from->undoCoordinator()->documentAssetResolver(QStringLiteral("logo.png")),
        copied->imageBlocks().at(0).ref.url());
    // A name that leads out of the document's images resolves to nothing, even though folder does
    // hold a logo.png.
    EXPECT_EQ(from->undoCoordinator()->documentAssetResolver(QStringLiteral("../logo.png")), std::nullopt);
    // Copying works on the selection, so the artboard has to be selected first.
    from->document()->viewModel()->assignSelection({ VXSelection::artboard(copied->id()) });
    // A plain object carries the copy from one window to the other, leaving the system clipboard
    // alone.
    QMimeData pasteboard;
    ArtboardClipboardEdits(*from->undoCoordinator()).copySelectedArtboards(pasteboard);
    // An empty result means the paste went through.
    ASSERT_EQ(ArtboardClipboardEdits(*to->undoCoordinator()).pasteArtboards(pasteboard), std::nullopt);

    // The untitled window keeps the pasted picture among its own images, not as a loose file.
    const auto pasted = to->document()->viewModel()->artboards().back()->imageBlocks().at(0).ref.url();
    ASSERT_TRUE(pasted);
    const QString name = QFileInfo(pasted->toLocalFile()).fileName();
    // The target has never been saved, so its images must already have a place of their own before
    // any package exists.
    EXPECT_EQ(to->document()->assetURL(name), pasted);
    to->document()->saveAs(folder.filePath(QStringLiteral("Pasted.glimmet")));
    // Saving must carry the pasted image into the new package's Assets folder under the same file
    // name.
    QFile stored(folder.filePath(QStringLiteral("Pasted.glimmet/Assets/")) + name);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), logoBytes);

    for (auto *window : { from, to }) {
        window->close();
        delete window;
    }
}
