// Saving as a user and as an agent does it: document windows of the document controller,
// the real engine drawing the artboards, the real preview service writing the package's
// Quick Look files after a save, and the agent server's document_save over the registry.
#include "FakeDocumentDialogs.h"
#include "TestArtboards.h"
#include "agent/MCPService.h"
#include "app/services/AgentDocumentController.h"
#include "app/shell/DocumentController.h"
#include "app/shell/DocumentRoot.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/ScreenImageEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/package/GlimmetPackage.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "render/RenderServices.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/ArtboardDidRender.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "templates/DocumentPreviewService.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "tests/templates/PreviewSupport.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

const QColor red(220, 40, 40);
const QColor green(40, 200, 60);
const QColor blue(40, 70, 220);
const QColor yellow(230, 210, 30);

Color modelColor(const QColor &color)
{
    return Color::rgba(color.redF(), color.greenF(), color.blueF());
}

QString describe(const std::optional<QColor> &color)
{
    return color ? color->name() : QStringLiteral("none");
}

bool near(const std::optional<QColor> &seen, const QColor &expected)
{
    return seen && std::abs(seen->red() - expected.red()) <= 14 && std::abs(seen->green() - expected.green()) <= 14
        && std::abs(seen->blue() - expected.blue()) <= 14;
}

// The colour in the middle of the package's thumbnail: the one card of a one-artboard fan.
std::optional<QColor> thumbnailColour(const QString &package)
{
    const QImage thumbnail = QImageReader(package + QStringLiteral("/QuickLook/Thumbnail.png")).read();
    if (thumbnail.isNull())
        return std::nullopt;
    return thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
}

// The colour in the middle of the preview's artboard page (the page after the cover).
std::optional<QColor> previewPageColour(const QString &package)
{
    QTemporaryDir folder;
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), QStringLiteral("-r"),
            QStringLiteral("18"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            package + QStringLiteral("/QuickLook/Preview.pdf"), folder.filePath(QStringLiteral("page")) });
    if (!pdftoppm.waitForFinished(int(TestSupport::hangBound.count())) || pdftoppm.exitCode() != 0)
        return std::nullopt;
    const QImage page(folder.filePath(QStringLiteral("page.png")));
    if (page.isNull())
        return std::nullopt;
    return page.pixelColor(page.width() / 2, page.height() / 2);
}

// Nothing left for the document's engine to draw or composite, and no board drawing on
// because it is new.
bool engineAtRest(const GlimmetDocument &document)
{
    const auto *engine = dynamic_cast<const RenderEngine *>(document.engine().get());
    const std::shared_ptr<RenderEngineCore> core = engine ? engine->core() : nullptr;
    if (!core)
        return false;
    const double now = core->mediaTime();
    return core->withState([&](RenderEngineState &state) {
        return state.dirtyQueue.isEmpty()
            && std::all_of(
                state.registered.cbegin(), state.registered.cend(), [&](const std::shared_ptr<RegisteredBoard> &board) {
                    return board->settlePassesRemaining == 0 && !board->renderPassInFlight && board->framesInFlight == 0
                        && !board->isPresetAnimating && now >= board->animatingUntil
                        && board->compositeIssueSeq == board->compositeAppliedSeq;
                });
    });
}

QByteArray read(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SavedPackageEndToEnd : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    // The previews' own debounced renders wait for the test; what a save writes does not.
    std::shared_ptr<ManualScheduler> previewClock = std::make_shared<ManualScheduler>();
    ScopedServices<RenderServices> engines { [](RenderServices &services) {
        services.makeEngine = [](bool) { return std::make_shared<RenderEngine>(RenderEngineService::makeCore()); };
    } };
    ScopedServices<CanvasServices> previews { [this](CanvasServices &services) {
        services.makeDocumentPreviews = [this](ArtboardImageStore *store) {
            auto made = DocumentPreviewService::Services::standard();
            made.scheduler = previewClock;
            return std::make_shared<DocumentPreviewService>(store, std::move(made));
        };
    } };
    UserDefaults defaults { QStringLiteral("saved-package-end-to-end-test") };
    std::shared_ptr<FakeDocumentDialogs> dialogs = std::make_shared<FakeDocumentDialogs>();
    std::unique_ptr<DocumentController> controller;

    void SetUp() override
    {
        if (!hasOpenGL())
            GTEST_SKIP() << "no OpenGL 3.3 context (run under xvfb-run)";
        RecentDocuments(defaults).clear();
        dialogs->closeAnswer = DocumentDialogs::CloseChoice::discard;
        controller = std::make_unique<DocumentController>(dialogs, RecentDocuments(defaults));
    }
    void TearDown() override
    {
        if (controller) {
            for (DocumentRoot *window : controller->windows())
                window->close();
        }
        QApplication::processEvents();
        controller.reset();
        QApplication::processEvents();
        RenderEngineService::discardParked();
    }

    // A package another tool made: one red artboard and no Quick Look folder.
    QString packageFromElsewhere(const QString &name)
    {
        VXArtboard::Init init;
        init.name = QStringLiteral("Home");
        init.size = { 1290 / 800.0f, 2796 / 800.0f };
        init.backgroundStyle = VXArtboardBackgroundStyle::color(modelColor(red));
        GlimmetPackage::SaveSnapshot snapshot;
        snapshot.payload.schemaVersion = GlimmetFilePayload::currentSchemaVersion;
        snapshot.payload.pixelsPerMeter = GlimmetFilePayload::currentPixelsPerMeter;
        snapshot.payload.artboards = { VXArtboardSnapshot::from(*VXArtboard::make(std::move(init))) };
        const QString package = folder.filePath(name);
        GlimmetPackage::write(GlimmetPackage::contents(snapshot), package);
        return package;
    }

    DocumentRoot *open(const QString &package)
    {
        QString error;
        DocumentRoot *window = controller->openDocumentQuietly(package, &error);
        EXPECT_TRUE(window) << error.toStdString();
        if (!window)
            return nullptr;
        window->show();
        waitUntilLoaded(*window->viewModel());
        EXPECT_TRUE(waitUntil([&] { return everyArtboardComposited(*window->document()); }));
        return window;
    }

    static bool everyArtboardComposited(const GlimmetDocument &document)
    {
        for (const auto &artboard : document.viewModel()->artboards()) {
            if (document.engine()->artboardImageStore().image(artboard->id()).isNull())
                return false;
        }
        return true;
    }

    // The user picks a background colour in the inspector: one undo step.
    // The engine has drawn `shown`; then two steps are undone and one redone before it draws
    // any of them. False when the engine never showed it.
    bool undoTwiceAndRedoOnceOnceTheEngineShows(DocumentRoot &window, const QColor &shown)
    {
        const auto artboard = window.viewModel()->artboards().front();
        if (!waitUntil([&] {
                const QImage image = window.document()->engine()->artboardImageStore().image(artboard->id());
                return near(image.pixelColor(image.width() / 2, image.height() / 2), shown);
            }))
            return false;
        window.undoManager()->undo();
        window.undoManager()->undo();
        window.undoManager()->redo();
        return true;
    }

    static void pickBackground(DocumentRoot &window, const QColor &color)
    {
        const auto artboard = window.viewModel()->artboards().front();
        BackgroundEdits edits(*window.undoCoordinator());
        edits.recordBackgroundEdit({ artboard->id() }, QStringLiteral("Background Color"));
        artboard->setBackgroundStyle(VXArtboardBackgroundStyle::color(modelColor(color)));
        window.undoCoordinator()->syncAndPublish(*artboard);
        edits.recordBackgroundEdit({ artboard->id() }, QStringLiteral("Background Color"));
        window.undoCoordinator()->flushPendingEdits();
        // Steps are grouped by turns of the event loop, as the user's clicks are.
        QApplication::processEvents();
    }

    // Once the previews of the saves made so far are in their package (or given up).
    static bool waitForSavedPreviews(const GlimmetDocument &document)
    {
        const auto written = std::make_shared<bool>(false);
        document.previewService()->whenSavedPreviewsWritten([written] { *written = true; });
        return waitUntil([&] { return *written; });
    }

    // Right after a save: the package shows the saved state or the one saved before it until
    // the saved one's previews are drawn; never none, and never a state nobody saved.
    static void expectASavedState(const QString &package, const QColor &saved, const QColor &savedBefore)
    {
        const auto thumbnail = thumbnailColour(package);
        EXPECT_TRUE(near(thumbnail, saved) || near(thumbnail, savedBefore))
            << "right after the save the thumbnail shows " << describe(thumbnail).toStdString() << ", saved "
            << saved.name().toStdString() << " and before " << savedBefore.name().toStdString();
        const auto page = previewPageColour(package);
        EXPECT_TRUE(near(page, saved) || near(page, savedBefore))
            << "right after the save the preview shows " << describe(page).toStdString() << ", saved "
            << saved.name().toStdString() << " and before " << savedBefore.name().toStdString();
    }

    // The engine holds boards of the document's artboards alone: copies drawn for a save are gone.
    static void expectOnlyTheDocumentsBoards(const GlimmetDocument &document)
    {
        const auto *engine = dynamic_cast<const RenderEngine *>(document.engine().get());
        ASSERT_TRUE(engine && engine->core());
        QSet<QUuid> artboards;
        for (const auto &artboard : document.viewModel()->artboards())
            artboards.insert(artboard->id());
        const QList<QUuid> registered
            = engine->core()->withState([](RenderEngineState &state) { return state.registered.keys(); });
        EXPECT_EQ(QSet<QUuid>(registered.cbegin(), registered.cend()), artboards);
    }

    // Once the save's previews are written: its thumbnail and preview page show `saved`.
    static void expectSavedColour(const QString &package, const QColor &saved)
    {
        EXPECT_TRUE(near(thumbnailColour(package), saved))
            << "thumbnail shows " << describe(thumbnailColour(package)).toStdString() << ", saved "
            << saved.name().toStdString();
        EXPECT_TRUE(near(previewPageColour(package), saved))
            << "preview shows " << describe(previewPageColour(package)).toStdString() << ", saved "
            << saved.name().toStdString();
    }

    // Waits for the Quick Look files a save has still to write.
    static void expectQuickLookShows(const QString &package, const QColor &expected)
    {
        waitUntil(
            [&] { return near(thumbnailColour(package), expected) && near(previewPageColour(package), expected); });
        expectSavedColour(package, expected);
    }
};

// After edits, undo and redo the saved thumbnail and preview show what was saved, made
// while the engine still drew the earlier states, and so do they after a second save by
// another document window on the same package, as in a new run of the program.
TEST_F(SavedPackageEndToEnd, TheQuickLookFilesShowTheSavedStateAfterUndoRedoAndInALaterRun)
{
    const QString package = packageFromElsewhere(QStringLiteral("Undo.glimmet"));
    DocumentRoot *window = open(package);
    ASSERT_TRUE(window);
    const auto artboard = window->viewModel()->artboards().front();
    pickBackground(*window, green);
    ArtboardListEdits(*window->undoCoordinator()).renameArtboard(artboard->id(), QStringLiteral("Start"));
    QApplication::processEvents();
    pickBackground(*window, blue);
    // The engine shows blue; the next three steps are made and saved before it draws any.
    ASSERT_TRUE(undoTwiceAndRedoOnceOnceTheEngineShows(*window, blue));
    ASSERT_EQ(artboard->name(), QStringLiteral("Start"));
    ASSERT_EQ(window->viewModel()->artboards().front()->backgroundStyle(),
        VXArtboardBackgroundStyle::color(modelColor(green)));
    ASSERT_TRUE(controller->save(*window));
    const QByteArray saved = read(package + QStringLiteral("/Document.json"));
    expectQuickLookShows(package, green);
    window->close();
    QApplication::processEvents();

    // Another run of the program opens the package and saves it changed.
    window = open(package);
    ASSERT_TRUE(window);
    EXPECT_EQ(read(package + QStringLiteral("/Document.json")), saved);
    pickBackground(*window, yellow);
    window->undoManager()->undo();
    window->undoManager()->redo();
    ASSERT_EQ(window->viewModel()->artboards().front()->backgroundStyle(),
        VXArtboardBackgroundStyle::color(modelColor(yellow)));
    ASSERT_TRUE(controller->save(*window));
    EXPECT_NE(read(package + QStringLiteral("/Document.json")), saved);
    expectQuickLookShows(package, yellow);
}

// The previews come due 2 s after the engine's last picture, while it has yet to draw the
// undo and redo made since: the save still writes pictures of what it saved, not of the state
// the engine last drew.
TEST_F(SavedPackageEndToEnd, PreviewsDueBeforeTheEngineDrewUndoAndRedoShowTheSavedState)
{
    const QString package = packageFromElsewhere(QStringLiteral("Lagging.glimmet"));
    DocumentRoot *window = open(package);
    ASSERT_TRUE(window);
    const auto artboard = window->viewModel()->artboards().front();
    pickBackground(*window, green);
    pickBackground(*window, blue);
    ASSERT_TRUE(undoTwiceAndRedoOnceOnceTheEngineShows(*window, blue));
    ASSERT_EQ(artboard->backgroundStyle(), VXArtboardBackgroundStyle::color(modelColor(green)));
    previewClock->advance(DocumentPreviewService::debounce);
    // The engine and the previews catch up before the user saves.
    ASSERT_TRUE(waitUntil([&] {
        const QImage shown = window->document()->engine()->artboardImageStore().image(artboard->id());
        return near(shown.pixelColor(shown.width() / 2, shown.height() / 2), green)
            && window->document()->previewService()->cachedThumbnailPNG();
    }));
    previewClock->advance(DocumentPreviewService::debounce);
    ASSERT_TRUE(controller->save(*window));
    expectQuickLookShows(package, green);
}

// Each save is followed at once by another change of the artboard, before the engine has
// drawn the save's previews: the package's thumbnail and preview show the saved colour, never
// the change made after the save, and right after the save that or the colour saved before.
TEST_F(SavedPackageEndToEnd, EditsRightAfterEachSaveStayOutOfItsQuickLookFiles)
{
    const QString package = packageFromElsewhere(QStringLiteral("Racing.glimmet"));
    DocumentRoot *window = open(package);
    ASSERT_TRUE(window);
    const GlimmetDocument &document = *window->document();
    // The previews of the opened red are at hand before the first edit.
    previewClock->advance(DocumentPreviewService::debounce);
    ASSERT_TRUE(waitUntil([&] { return document.previewService()->cachedThumbnailPNG().has_value(); }));

    const std::pair<QColor, QColor> rounds[] = { { green, blue }, { yellow, red }, { blue, green } };
    QColor savedBefore = red;
    for (const auto &[saved, after] : rounds) {
        SCOPED_TRACE(saved.name().toStdString());
        pickBackground(*window, saved);
        ASSERT_TRUE(controller->save(*window));
        expectASavedState(package, saved, std::exchange(savedBefore, saved));
        pickBackground(*window, after);
        ASSERT_TRUE(waitForSavedPreviews(document));
        expectSavedColour(package, saved);
        expectOnlyTheDocumentsBoards(document);
    }
}

// A save's previews are drawn from copies of what it wrote: a board with a device showing a
// screen comes out of the engine as the document's own board does.
TEST_F(SavedPackageEndToEnd, ASavesCopiesAreDrawnAsTheDocumentsOwnBoards)
{
    DocumentRoot *window = open(packageFromElsewhere(QStringLiteral("Copies.glimmet")));
    ASSERT_TRUE(window);
    const GlimmetDocument &document = *window->document();
    AutomationScript::addDeviceArtboards(*window->viewModel(), 1);
    const auto board = window->viewModel()->artboards().back();
    ASSERT_FALSE(board->models().empty());
    QImage screen(660, 1434, QImage::Format_RGB32);
    {
        QPainter painter(&screen);
        painter.fillRect(screen.rect(), yellow);
        painter.fillRect(QRect(0, 0, 660, 500), blue);
        painter.fillRect(QRect(100, 800, 300, 300), red);
    }
    const QString screenFile = folder.filePath(QStringLiteral("screen.png"));
    ASSERT_TRUE(screen.save(screenFile));
    ScreenImageEdits(*window->undoCoordinator())
        .setScreenImage(
            board->id(), board->models().front()->id(), QUrl::fromLocalFile(screenFile), VXScreenRole::primary);
    ASSERT_TRUE(board->models().front()->screenImageURL().has_value());
    ASSERT_TRUE(waitUntil([&] { return everyArtboardComposited(document) && engineAtRest(document); }));

    const auto draw = [&](DocumentPreviewService::PictureRequest request) {
        const auto drawn = std::make_shared<std::optional<QHash<QUuid, QImage>>>();
        DocumentPreviewService::Services::standard().settledImages(
            document, std::move(request), [drawn](QHash<QUuid, QImage> images) { *drawn = std::move(images); });
        EXPECT_TRUE(waitUntil([&] { return drawn->has_value(); }));
        return drawn->value_or(QHash<QUuid, QImage> {});
    };
    const auto &artboards = window->viewModel()->artboards();
    const DocumentPreviewService::Artboards live(artboards.begin(), artboards.end());
    const QImage own = draw({ { board }, live, false, QStringLiteral("test/own") }).value(board->id());
    const DocumentPreviewService::Artboards copies = DocumentPreviewService::savedArtboards(document.snapshot());
    ASSERT_EQ(copies.size(), live.size());
    const auto copy = copies.back();
    ASSERT_NE(copy->id(), board->id());
    const QImage copied = draw({ { copy }, copies, true, QStringLiteral("test/copy") }).value(copy->id());
    ASSERT_FALSE(own.isNull());
    ASSERT_EQ(copied.size(), own.size());
    const QImage a = own.convertToFormat(QImage::Format_ARGB32);
    const QImage b = copied.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int most = std::max({ std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x])) });
            differing += most > 3;
        }
    }
    EXPECT_LE(double(differing) / double(a.width() * a.height()), 0.001)
        << differing << " of " << a.width() * a.height() << " pixels differ";
    expectOnlyTheDocumentsBoards(document);
}

class AgentSaveEndToEnd : public SavedPackageEndToEnd
{
protected:
    void SetUp() override
    {
        SavedPackageEndToEnd::SetUp();
        if (IsSkipped())
            return;
        MCPService::Environment environment;
        environment.socketPath = home.filePath(QStringLiteral("mcp.sock"));
        environment.scheduler = std::make_shared<ManualScheduler>();
        agentServer = std::make_unique<MCPService>(std::move(environment));
        agentDocuments = std::make_shared<AgentDocumentController>(*controller, agentServer->documentRegistry());
        agentServer->documentRegistry().setDocumentController(agentDocuments);
    }
    void TearDown() override
    {
        SavedPackageEndToEnd::TearDown();
        agentDocuments.reset();
        agentServer.reset();
    }

    json call(const std::string &tool, json arguments)
    {
        auto task = agentServer->runToolCall(tool, std::move(arguments));
        return QCoro::waitFor(task).toJson();
    }
    // The agent renames the artboard and saves: the text of the answer, or of its error.
    json renameAndSave(const QString &documentID, const QString &name)
    {
        const DocumentRoot *window = controller->windows().front();
        const QString artboard = window->viewModel()->artboards().front()->id().toString(QUuid::WithoutBraces);
        const json renamed = call("design_rename_artboard",
            { { "documentId", documentID.toStdString() }, { "artboardId", artboard.toStdString() },
                { "name", name.toStdString() } });
        EXPECT_FALSE(renamed.value("isError", false)) << renamed.dump();
        return call("document_save", { { "documentId", documentID.toStdString() } });
    }
    // Waits until the preview that follows a save is in the package.
    static void waitForQuickLook(const QString &package)
    {
        EXPECT_TRUE(waitUntil(
            [&] {
                const QFileInfo thumbnail(package + QStringLiteral("/QuickLook/Thumbnail.png"));
                return thumbnail.exists()
                    && thumbnail.lastModified() >= QFileInfo(package + QStringLiteral("/Document.json")).lastModified();
            },
            60000));
    }

    QTemporaryDir home { QStringLiteral("/tmp/gm-XXXXXX") };
    std::unique_ptr<MCPService> agentServer;
    std::shared_ptr<AgentDocumentController> agentDocuments;
};

// The program's own writes (the save, the Quick Look files after it, the user's saves)
// never make the agent's next save look like another app's change; a real one still does.
TEST_F(AgentSaveEndToEnd, EveryAgentSaveSucceedsWhileNothingElseTouchesThePackage)
{
    const QString package = packageFromElsewhere(QStringLiteral("Agent.glimmet"));
    DocumentRoot *window = open(package);
    ASSERT_TRUE(window);
    const auto documents = agentServer->documentRegistry().openDocuments();
    ASSERT_EQ(documents.size(), 1u);
    const QString id = documents.front().identifier;
    const auto saved = [](const json &answer) {
        return !answer.value("isError", false)
            && answer.value("content", json::array()).dump().find("Document saved successfully.") != std::string::npos;
    };

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const json answer = renameAndSave(id, QStringLiteral("Round %1").arg(round));
        EXPECT_TRUE(saved(answer)) << answer.dump();
        waitForQuickLook(package);
    }
    // The user's own save with Ctrl+S between the agent's.
    window->viewModel()->artboards().front()->setName(QStringLiteral("By hand"));
    ASSERT_TRUE(controller->save(*window));
    waitForQuickLook(package);
    const json afterUser = renameAndSave(id, QStringLiteral("After the user"));
    EXPECT_TRUE(saved(afterUser)) << afterUser.dump();
    waitForQuickLook(package);

    // Another program writes the document's text: the agent's save leaves it alone.
    const QByteArray elsewhere = read(package + QStringLiteral("/Document.json")) + QByteArray(" ");
    {
        QFile text(package + QStringLiteral("/Document.json"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(elsewhere);
    }
    const json refused = renameAndSave(id, QStringLiteral("Over another app"));
    EXPECT_TRUE(refused.value("isError", false)) << refused.dump();
    EXPECT_NE(refused.dump().find("was changed by another app"), std::string::npos) << refused.dump();
    EXPECT_EQ(read(package + QStringLiteral("/Document.json")), elsewhere);

    // The user chooses to keep this version by saving it; the agent saves again after that.
    ASSERT_TRUE(controller->save(*window));
    const json onceMore = renameAndSave(id, QStringLiteral("Once more"));
    EXPECT_TRUE(saved(onceMore)) << onceMore.dump();
}

// The agent renames a board with a device while the previews are still to be made of the
// document as the engine drew it: the board keeps its picture, and the previews come from the
// engine's pictures without a board drawn again, as nothing a picture shows has changed. A new
// background draws the board again.
TEST_F(AgentSaveEndToEnd, AnAgentsRenameOfADeviceBoardDrawsNothingAndKeepsItsPicture)
{
    DocumentRoot *window = open(packageFromElsewhere(QStringLiteral("Devices.glimmet")));
    ASSERT_TRUE(window);
    const GlimmetDocument &document = *window->document();
    AutomationScript::addDeviceArtboards(*window->viewModel(), 1);
    const auto board = window->viewModel()->artboards().back();
    ASSERT_FALSE(board->models().empty());
    // The canvas asks for the new board once more when its entrance ends, which a loaded
    // machine may leave until after the engine has drawn it.
    const auto *canvas = window->findChild<VXCanvasExperimental *>();
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(waitUntil([&] {
        return everyArtboardComposited(document) && canvas->state().entrance.isEmpty() && engineAtRest(document);
    }));
    ArtboardImageStore &store = document.engine()->artboardImageStore();
    const QImage before = store.image(board->id());
    const auto *engine = dynamic_cast<const RenderEngine *>(document.engine().get());
    ASSERT_TRUE(engine);
    int passes = 0;
    const Cancellable counting
        = ArtboardDidRender::observe(engine->core().get(), [&](const ArtboardDidRender &) { ++passes; });
    const QString id = agentServer->documentRegistry().openDocuments().front().identifier;
    const std::string boardID = board->id().toString(QUuid::WithoutBraces).toStdString();

    const json renamed = call("design_rename_artboard",
        { { "documentId", id.toStdString() }, { "artboardId", boardID }, { "name", "Renamed" } });
    ASSERT_FALSE(renamed.value("isError", false)) << renamed.dump();
    // The engine settles as it would within the debounce's real time: a composite that the
    // rename's repaint asked for may still be under way, and previews asked meanwhile are
    // drawn anew (once, on a loaded machine, this test's did).
    ASSERT_TRUE(waitUntil([&] { return engineAtRest(document); }));
    previewClock->advance(DocumentPreviewService::debounce);
    ASSERT_TRUE(waitUntil([&] { return document.previewService()->cachedThumbnailPNG() && engineAtRest(document); }));
    EXPECT_EQ(board->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(passes, 0) << "a board was drawn again for a rename";
    EXPECT_EQ(store.image(board->id()).cacheKey(), before.cacheKey()) << "the board's picture was replaced";

    const json painted = call("design_set_background",
        { { "documentId", id.toStdString() }, { "artboardId", boardID }, { "type", "color" },
            { "colorHex", "#28C83C" } });
    ASSERT_FALSE(painted.value("isError", false)) << painted.dump();
    EXPECT_TRUE(waitUntil([&] { return store.image(board->id()).cacheKey() != before.cacheKey(); }))
        << "a new background never reached the board's picture";
    EXPECT_GT(passes, 0) << "a new background drew nothing";
}

// The agent edits a base artboard and saves at once, before the edit has reached its
// German variant: the file holds the variant in step with its base, the window shows the
// document as saved, and a second save writes the same bytes.
TEST_F(AgentSaveEndToEnd, ASaveRightAfterAnEditHoldsThePropagatedVariants)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Home");
    init.size = { 1290 / 800.0f, 2796 / 800.0f };
    init.backgroundStyle = VXArtboardBackgroundStyle::color(modelColor(red));
    const auto home = VXArtboard::make(init);
    VXArtboard::Init german = init;
    german.id = QUuid::createUuid();
    german.parentID = home->id();
    german.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
    GlimmetPackage::SaveSnapshot snapshot;
    snapshot.payload.schemaVersion = GlimmetFilePayload::currentSchemaVersion;
    snapshot.payload.pixelsPerMeter = GlimmetFilePayload::currentPixelsPerMeter;
    snapshot.payload.artboards
        = { VXArtboardSnapshot::from(*home), VXArtboardSnapshot::from(*VXArtboard::make(std::move(german))) };
    const QString package = folder.filePath(QStringLiteral("Variants.glimmet"));
    GlimmetPackage::write(GlimmetPackage::contents(snapshot), package);
    QString error;
    DocumentRoot *window = controller->openDocumentQuietly(package, &error);
    ASSERT_TRUE(window) << error.toStdString();
    window->show();
    waitUntilLoaded(*window->viewModel());
    const QString id = agentServer->documentRegistry().openDocuments().front().identifier;

    const json edited = call("design_set_background",
        { { "documentId", id.toStdString() }, { "artboardId", home->id().toString(QUuid::WithoutBraces).toStdString() },
            { "type", "color" }, { "colorHex", "#28C83C" } });
    ASSERT_FALSE(edited.value("isError", false)) << edited.dump();
    const json saved = call("document_save", { { "documentId", id.toStdString() } });
    ASSERT_FALSE(saved.value("isError", false)) << saved.dump();
    EXPECT_FALSE(window->document()->isModified());

    const json written = json::parse(read(package + QStringLiteral("/Document.json")).toStdString());
    const json &artboards = written.at("artboards");
    ASSERT_EQ(artboards.size(), 2u);
    EXPECT_EQ(artboards[0].at("background"), artboards[1].at("background"))
        << "the variant follows its base in the file";
    const QByteArray bytes = read(package + QStringLiteral("/Document.json"));
    QApplication::processEvents();
    EXPECT_FALSE(window->document()->isModified());
    const json again = call("document_save", { { "documentId", id.toStdString() } });
    ASSERT_FALSE(again.value("isError", false)) << again.dump();
    EXPECT_EQ(read(package + QStringLiteral("/Document.json")), bytes);
}

// The agent paints the artboard, saves, and paints it again at once: the package's Quick
// Look files show the saved colour, the first ones written as well as those after.
TEST_F(AgentSaveEndToEnd, AnAgentsPaintRightAfterItsSaveStaysOutOfTheQuickLookFiles)
{
    const QString package = packageFromElsewhere(QStringLiteral("AgentRacing.glimmet"));
    DocumentRoot *window = open(package);
    ASSERT_TRUE(window);
    const GlimmetDocument &document = *window->document();
    const QString id = agentServer->documentRegistry().openDocuments().front().identifier;
    const std::string artboardID
        = window->viewModel()->artboards().front()->id().toString(QUuid::WithoutBraces).toStdString();
    const auto paint = [&](const QColor &color) {
        const json painted = call("design_set_background",
            { { "documentId", id.toStdString() }, { "artboardId", artboardID }, { "type", "color" },
                { "colorHex", color.name().toUpper().toStdString() } });
        EXPECT_FALSE(painted.value("isError", false)) << painted.dump();
    };
    previewClock->advance(DocumentPreviewService::debounce);
    ASSERT_TRUE(waitUntil([&] { return document.previewService()->cachedThumbnailPNG().has_value(); }));

    const std::pair<QColor, QColor> rounds[] = { { green, blue }, { yellow, green } };
    QColor savedBefore = red;
    for (const auto &[saved, after] : rounds) {
        SCOPED_TRACE(saved.name().toStdString());
        paint(saved);
        const json answer = call("document_save", { { "documentId", id.toStdString() } });
        ASSERT_FALSE(answer.value("isError", false)) << answer.dump();
        expectASavedState(package, saved, std::exchange(savedBefore, saved));
        paint(after);
        ASSERT_TRUE(waitForSavedPreviews(document));
        expectSavedColour(package, saved);
    }
}

} // namespace
