// A new document started from every shipped template set, as a user starts one: the
// chooser over a new window, Create, the real engine rendering the artboards, the preview
// service's settle time, then a save whose package carries both Quick Look files.
#include "RealTemplateChooser.h"
#include "WaitUntil.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/ShellHooks.h"
#include "app/welcome/TemplateChooserPresenter.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "platform/ManualScheduler.h"
#include "render/RenderServices.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/engine/RenderEngineService.h"
#include "templates/DocumentPreviewService.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/ScopedServices.h"
#include "tests/templates/PreviewSupport.h"

#include <QApplication>
#include <QImageReader>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Sets up a document window with real rendering and a preview service whose time is moved by hand.
// The services are replaced through members, so they are in place before SetUp offers the chooser.
class TemplateEndToEnd : public ::testing::Test
{
protected:
    // Shared with each preview service that the factory below makes, so one advance() reaches the
    // service of the current document.
    std::shared_ptr<ManualScheduler> previewClock = std::make_shared<ManualScheduler>();
    ScopedServices<RenderServices> engines { [](RenderServices &services) {
        services.makeEngine = [](bool) { return std::make_shared<RenderEngine>(RenderEngineService::makeCore()); };
    } };
    ScopedServices<CanvasServices> previews { [this](CanvasServices &services) {
        services.makeDocumentPreviews = [this](ArtboardImageStore *store) {
            // Takes the standard services and replaces the scheduler alone, so the previews
            // themselves are made as usual.
            auto made = DocumentPreviewService::Services::standard();
            made.scheduler = previewClock;
            return std::make_shared<DocumentPreviewService>(store, std::move(made));
        };
    } };
    ShellHooks savedHooks = ShellHooks::current();
    QPointer<TemplateChooserSheet> sheet;

    void SetUp() override { offerTheRealTemplateChooser(sheet); }
    void TearDown() override
    {
        QApplication::processEvents();
        ShellHooks::current() = savedHooks;
        RenderEngineService::discardParked();
    }
};

// Tells whether the engine has an image for each artboard that is not a variation; variations are
// passed over. Without an engine the answer is false, so it can be polled from the start. A
// document with no artboards gives true, which is why the test first asserts that there are some.
bool everyArtboardComposited(const GlimmetDocument &document)
{
    if (!document.engine())
        return false;
    for (const auto &artboard : document.viewModel()->artboards()) {
        if (!artboard->variation() && document.engine()->artboardImageStore().image(artboard->id()).isNull())
            return false;
    }
    return true;
}

} // namespace

TEST_F(TemplateEndToEnd, EveryShippedSetStartsADocumentWhoseSaveCarriesCurrentPreviews)
{
    if (!hasOpenGL())
        GTEST_SKIP() << "no OpenGL 3.3 context (run under xvfb-run)";
    auto &loader = GlimmetTemplateLoader::shared();
    loader.load(true);
    // The test's home has no templates of the user's: every set is a shipped one.
    const std::vector<VXTemplateSet> shipped = loader.sets();
    ASSERT_GE(shipped.size(), 5U) << "three iPhone sets, an iPad set and an Apple Watch template";

    QTemporaryDir folder;
    for (const auto &set : shipped) {
        SCOPED_TRACE(set.id.toStdString());
        DocumentRoot::Environment environment;
        environment.hasOpenDocuments = [] { return true; };
        auto *window = new DocumentRoot(GlimmetDocument::makeNew(), std::move(environment));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(sheet);
        sheet->finishLoading();
        // The templates are read on the thread pool.
        ASSERT_TRUE(waitUntil([&] { return !sheet->model().isLoading(); }));
        sheet->selectAndCreate(set.id);
        ASSERT_FALSE(window->isShowingTemplateChooser()) << "the set created nothing";
        const auto &document = *window->document();
        // Also a copy: the page count at the end is compared with the artboards the set created.
        const auto artboards = document.viewModel()->artboards();
        ASSERT_FALSE(artboards.empty());
        for (const auto &artboard : artboards)
            EXPECT_FALSE(artboard->textBlocks().empty()) << artboard->name().toStdString();

        // The order matters: first the artboards get their images, then the debounce time is let
        // pass, then the test waits for the results. The manual clock does not move by itself, so
        // without the advance the wait would have nothing to wait for.
        ASSERT_TRUE(waitUntil([&] { return everyArtboardComposited(document); }));
        previewClock->advance(DocumentPreviewService::debounce);
        // Both files must be cached before the save, which is expected to write them into the
        // package. The wait polls because they do not appear at once.
        ASSERT_TRUE(waitUntil(
            [&] {
                return document.previewService()->cachedThumbnailPNG() && document.previewService()->cachedPreviewPDF();
            },
            60000));

        const QString package = folder.filePath(set.id + QStringLiteral(".glimmet"));
        window->document()->saveAs(package);
        // The saved package is a folder, so its files are read by path. If the picture cannot be
        // read, the image is null and the size check fails.
        const QImage thumbnail = QImageReader(package + QStringLiteral("/QuickLook/Thumbnail.png")).read();
        EXPECT_EQ(thumbnail.size(), QSize(1024, 1024));
        EXPECT_TRUE(thumbnail.hasAlphaChannel());
        EXPECT_EQ(thumbnail.pixelColor(0, 0).alpha(), 0) << "the fan leaves the corners transparent";
        QFile pdf(package + QStringLiteral("/QuickLook/Preview.pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const auto pages = readPdf(pdf.readAll());
        // Three artboards give 1 + 3 = 4 pages; twelve give 1 + 10 = 11.
        ASSERT_TRUE(pages);
        // The fan, then one page per artboard up to ten.
        EXPECT_EQ(pages->count, 1 + std::min<int>(10, int(artboards.size())));

        window->close();
        delete window;
    }
}
