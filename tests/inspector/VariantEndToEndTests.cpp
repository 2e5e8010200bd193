/*
 * Takes one document through a whole working session: save, style the base title, type over the
 * German title, unlink the variant's images, add a shape, export both languages, save, undo
 * everything and save again. The bytes of Document.json are the measure: they must differ after
 * the edits and match the first save once all is undone. The edits go through the real inspector
 * widgets, so each passes the same undo path as a user's. Export runs on the real renderer and
 * needs an OpenGL context, without which the test is skipped.
 */
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "inspector/images/ui/VXInspectorShapes.h"
#include "inspector/text/ui/VXInspectorText.h"
#include "inspector/variant/ui/VXInspectorImagesVariant.h"
#include "inspector/variant/ui/VXInspectorVariant.h"
#include "inspector/variant/ui/VariantCard.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "render/export/VXLiveExportPipeline.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "ui/UiServices.h"

#include <QCoro/QCoroTask>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as empty. Two failed reads would compare equal, so the caller
// first asserts that its reference bytes are not empty.
QByteArray variantPackageFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs an export to its end and leaves the outcome in the caller's variables, which must outlive
// the coroutine because it holds references to them. The task is taken by value, so it lives in
// the coroutine's own frame.
QCoro::Task<void> collectExport(QCoro::Task<QStringList> task, std::optional<QStringList> &files, bool &done)
{
    try {
        files = co_await std::move(task);
    } catch (...) {
        // A failed export leaves no list, which tells it apart from one that wrote zero files.
        files.reset();
    }
    // Set last and on both paths: whoever waits on it finds the result in place, and an exception
    // cannot leave the wait hanging.
    done = true;
}

// A saved document with Home and its German variant, whose images follow Home.
class VariantEndToEndTest : public UndoTest
{
public:
    // Both boards start without images, so the test can later expect exactly one on the variant
    // and none on Home.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        document = GlimmetDocument::makeNew({ scheduler, queue });
        viewModel = document->viewModel();
        auto home = board(QStringLiteral("Home"), 1, 0);
        home->setImageBlocks({});
        auto german = variant(home, QStringLiteral("de"));
        german->setImageBlocks({});
        german->setLinkImages(true);
        viewModel->setArtboards({ home, german });
        ArtboardRowWrites(*viewModel).layoutArtboardRows();
        bind();
    }
    void TearDown() override
    {
        // The coordinator goes before the document is closed. The document may be null if SetUp
        // stopped early. Render quality is a static setting that the test lowers, so it is put
        // back for the tests that follow. Posted events are delivered both before and after the
        // parked engine state is discarded.
        coordinator.reset();
        if (document)
            document->close();
        RenderEngineCore::setHighRenderQuality(true);
        engine.reset();
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
    }

    // Holds the saved package and the baked pictures, and is deleted from disk with the fixture.
    QTemporaryDir dir;
    std::shared_ptr<GlimmetDocument> document;
    std::shared_ptr<RenderEngine> engine;
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
    // The shape's picture, as the renderer would bake it.
    ScopedServices<CanvasServices> bakes { [this](CanvasServices &s) {
        // Ignores the requested kind and recipe and answers with a rectangle of the requested
        // aspect. The result is either the bake or an error message. Each picture gets a fresh
        // UUID as its name, so a second bake cannot overwrite the first.
        s.bakeNewShape = [this](VXShapeKind, const std::optional<VXShapeRecipe> &, double aspect, int,
                             double) -> std::variant<CanvasServices::NewShapeBake, QString> {
            const QString path = dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
            QImage picture(40, 24, QImage::Format_ARGB32);
            picture.fill(QColor(255, 209, 73));
            if (!picture.save(path, "PNG"))
                return QStringLiteral("cannot write");
            VXShapeRecipe recipe;
            recipe.kindRaw = QStringLiteral("rectangle");
            recipe.aspect = aspect;
            // The same colour as the picture's fill, 255, 209, 73, written as fractions of 255.
            recipe.fill = VXShapeColor { 1, 209.0 / 255, 73.0 / 255, 1 };
            return CanvasServices::NewShapeBake { path, recipe };
        };
    } };
};

} // namespace

TEST_F(VariantEndToEndTest, StylingLocalizingExportingAndUndoingLeaveThePackageAsSaved)
{
    if (!hasOpenGL())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    const QString packagePath = dir.filePath(QStringLiteral("Doc.glimmet"));
    document->saveAs(packagePath);
    // The reference for both later comparisons, taken before the first edit.
    const QByteArray original = variantPackageFile(packagePath + QStringLiteral("/Document.json"));
    ASSERT_FALSE(original.isEmpty());
    const auto home = at(0);
    const auto german = at(1);

    // The base title in italics, from the Text tab.
    {
        // The block ends the base inspector's life before the variant's is made.
        VXInspectorText text(viewModel, coordinator, { home->id() });
        auto *italic = text.findChild<QPushButton *>(QStringLiteral("inspector.text.italic"));
        ASSERT_TRUE(italic);
        italic->click();
        turn();
    }
    ASSERT_TRUE(home->textBlocks().front().isItalic);

    // The German title typed over the translation, in the variant's Text tab.
    viewModel->setInspectorActiveSection(VXDetailSection::text);
    VXInspectorVariant inspector(viewModel, coordinator, { german->id() });
    auto *editor = inspector.findChild<QPlainTextEdit *>(QStringLiteral("variant.text.editor"));
    ASSERT_TRUE(editor);
    editor->setPlainText(QStringLiteral("Startseite"));
    // Typed text is written after a pause, and the test's scheduler moves only when told to.
    // Without this the translation would still be the old one below.
    scheduler->advance(800ms);
    turn();
    EXPECT_EQ(german->textBlocks().front().translatedString, "Startseite");

    // The variant's images unlinked, then a rectangle of its own.
    viewModel->setInspectorActiveSection(VXDetailSection::shapes);
    // The section was changed on the view model, so the inspector has to be refreshed before the
    // tab's widgets can be found.
    inspector.refresh();
    auto *shapesTab = inspector.findChild<VXInspectorImagesVariant *>();
    ASSERT_TRUE(shapesTab && shapesTab->card());
    // The fixture turned the link on, so one click turns it off.
    shapesTab->card()->linkSwitch()->click();
    turn();
    inspector.refresh();
    ASSERT_FALSE(german->langPayload().linkImages);
    auto *shapes = inspector.findChild<VXInspectorShapes *>();
    ASSERT_TRUE(shapes);
    auto *plus = shapes->findChild<QToolButton *>(QStringLiteral("inspector.addShape"));
    ASSERT_TRUE(plus && plus->menu());
    plus->menu()->actions().front()->trigger();
    // The shape arrives some time after the menu action, so the test waits for it and keeps the
    // document's work moving meanwhile.
    ASSERT_TRUE(TestSupport::spinUntil([&] {
        turn();
        return german->imageBlocks().size() == 1;
    }));
    EXPECT_TRUE(german->imageBlocks().front().isShape());
    EXPECT_TRUE(home->imageBlocks().empty()) << "the variant's shape stays its own";

    // Both languages exported on the real renderer.
    RenderEngineCore::setHighRenderQuality(false);
    engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    engine->setApplicationActivity([] { return true; });
    QTemporaryDir exported;
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    // The result variables come before the task that writes to them.
    std::optional<QStringList> files;
    bool done = false;
    auto run
        = collectExport(engine->liveExport()->exportArtboards({ home, german }, exported.path(), options), files, done);
    ASSERT_TRUE(TestSupport::spinUntil([&] { return done; }));
    ASSERT_TRUE(files);
    QStringList names;
    for (const QString &file : *files)
        names << QFileInfo(file).fileName();
    // Sorted because the order in which the files are listed is not what is tested.
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("de-1-Home.png"), QStringLiteral("en-1-Home.png") }));

    document->save();
    // Shows that the edits did reach the file; otherwise the equality at the end would prove
    // nothing.
    EXPECT_NE(variantPackageFile(packagePath + QStringLiteral("/Document.json")), original);
    int steps = 0;
    // The limit ends the loop should the history never run empty. At least four steps are
    // expected: italics, the translation, the unlinking and the shape.
    while (manager->canUndo() && steps < 50) {
        manager->undo();
        turn();
        ++steps;
    }
    EXPECT_GE(steps, 4);
    document->save();
    EXPECT_EQ(variantPackageFile(packagePath + QStringLiteral("/Document.json")), original);
}
