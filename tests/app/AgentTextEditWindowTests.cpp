// An agent's text edit of one board of many in a document window of the running program:
// the real engine draws the board again, and the window shows what a whole paint of the
// canvas draws, with the new text where the board is on the canvas and nothing changed
// where it is not; undo brings the old text and picture back.
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "agent/MCPToolDispatch.h"
#include "app/shell/DocumentRoot.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "render/RenderServices.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/engine/RenderEngineService.h"
#include "tests/app/TestArtboards.h"
#include "tests/app/WaitUntil.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/ScopedServices.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QScreen>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr int boardCount = 30;
constexpr int frameInset = 16;
constexpr int noticeHeight = 150;

// Pictures equal but for the rounding of a redraw.
bool nearlyEqual(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            if (std::abs(qRed(p[column]) - qRed(q[column])) > 2 || std::abs(qGreen(p[column]) - qGreen(q[column])) > 2
                || std::abs(qBlue(p[column]) - qBlue(q[column])) > 2)
                return false;
        }
    }
    return true;
}

class AgentTextEditWindowTest : public ::testing::Test
{
protected:
    // The real engine, as the program makes one for each document.
    ScopedServices<RenderServices> engines { [](RenderServices &services) {
        services.makeEngine = [](bool) { return std::make_shared<RenderEngine>(RenderEngineService::makeCore()); };
    } };
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew();
    MCPDocumentRegistry registry;
    QPointer<DocumentRoot> window;
    VXCanvasExperimental *canvas = nullptr;

    void SetUp() override
    {
        if (!hasOpenGL())
            GTEST_SKIP() << "no OpenGL 3.3 context (run under xvfb-run)";
        // A row of screens, each with its title, more than the canvas shows at once.
        document->setNeedsTemplateChooser(false);
        auto &viewModel = *document->viewModel();
        for (int i = 0; i < boardCount; ++i) {
            VXArtboard::Init init = iphoneScreenInRow(i);
            init.textBlocks
                = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Title %1").arg(i)) };
            viewModel.appendArtboards({ VXArtboard::make(std::move(init)) });
        }
        window = new DocumentRoot(document, {});
        window->resize(1400, 900);
        window->show();
        registry.registerDocument(document);
        canvas = window->findChild<VXCanvasExperimental *>();
        ASSERT_TRUE(canvas);
        ASSERT_TRUE(waitUntil([&] { return everyBoardDrawn(); }));
        settle();
    }
    void TearDown() override
    {
        if (window)
            window->close();
        QApplication::processEvents();
        RenderEngineService::discardParked();
    }

    ArtboardImageStore &pictures() const { return document->engine()->artboardImageStore(); }
    bool everyBoardDrawn() const
    {
        for (const auto &artboard : document->viewModel()->artboards()) {
            if (pictures().image(artboard->id()).isNull())
                return false;
        }
        return true;
    }
    // The event loop's work done, the canvas's frames and repaints among it.
    static void settle()
    {
        for (int turn = 0; turn < 50; ++turn)
            QApplication::processEvents();
    }
    bool onCanvas(const VXArtboard &artboard) const
    {
        return canvas->rect().contains(canvas->tileScreenRect(artboard).toAlignedRect());
    }
    bool offCanvas(const VXArtboard &artboard) const
    {
        return !canvas->rect().intersects(canvas->tileScreenRect(artboard).toAlignedRect());
    }
    // The canvas inside the workspace's rounded frame, which the window draws over its edge,
    // and above the notices the window shows over its foot (the pan hint, undo's toast).
    QRect inside() const { return canvas->rect().adjusted(frameInset, frameInset, -frameInset, -noticeHeight); }
    // The canvas as the window's paints since it was exposed left it on the screen.
    QImage canvasShown() const
    {
        const double dpr = canvas->devicePixelRatioF();
        const QRect area((canvas->mapTo(window.data(), inside().topLeft())) * dpr, inside().size() * dpr);
        return window->screen()->grabWindow(window->winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
    }
    // The canvas on the screen against a whole paint of it now; what it shows.
    QImage expectShownAsPainted(const std::string &when) const
    {
        const QImage shown = canvasShown();
        const double dpr = canvas->devicePixelRatioF();
        const QImage painted = canvas->grab().toImage().copy(QRect(inside().topLeft() * dpr, inside().size() * dpr));
        EXPECT_FALSE(shown.isNull()) << when;
        EXPECT_EQ(shown, painted.convertToFormat(QImage::Format_RGB32)) << when;
        return shown;
    }
    // The board's tile in what canvasShown() gives.
    QImage tileShown(const QImage &shown, const VXArtboard &artboard) const
    {
        const QRectF tile = canvas->tileScreenRect(artboard).translated(-inside().topLeft());
        const double dpr = canvas->devicePixelRatioF();
        return shown.copy(QRectF(tile.topLeft() * dpr, tile.size() * dpr).toAlignedRect());
    }

    MCPToolResult tool(const std::string &name, nlohmann::json arguments)
    {
        arguments["documentId"] = MCPDocumentRegistry::documentID(*document, nullptr).toStdString();
        auto task = MCPToolDispatch::dispatch(MCPToolCall { name, std::move(arguments), {}, &registry });
        EXPECT_TRUE(TestSupport::spinUntil([&] { return task.isReady(); }));
        return QCoro::waitFor(std::move(task));
    }
    static std::string id(const QUuid &uuid) { return uuid.toString(QUuid::WithoutBraces).toStdString(); }
};

TEST_F(AgentTextEditWindowTest, TheCanvasShowsTheEditedBoardAsAWholePaintAndUndoBringsTheOldTextBack)
{
    const auto &artboards = document->viewModel()->artboards();
    struct Case {
        const char *name;
        std::shared_ptr<VXArtboard> board;
    };
    const Case cases[] = { { "first board", artboards.front() }, { "last board", artboards.back() } };
    ASSERT_TRUE(onCanvas(*artboards.front()));
    ASSERT_TRUE(offCanvas(*artboards.back()));
    for (const Case &c : cases) {
        const VXArtboard &board = *c.board;
        const VXTextBlock block = board.textBlocks().front();
        const QImage before = expectShownAsPainted(c.name);
        const QImage oldPicture = pictures().image(board.id());

        const auto result = tool("design_upsert_text_block",
            { { "artboardId", id(board.id()) }, { "textBlockId", id(block.id) }, { "string", "Edited by the agent" } });
        ASSERT_FALSE(result.isError.value_or(false)) << c.name;
        ASSERT_EQ(board.textBlocks().front().string, QStringLiteral("Edited by the agent")) << c.name;
        ASSERT_TRUE(waitUntil([&] { return !nearlyEqual(pictures().image(board.id()), oldPicture); })) << c.name;
        settle();
        const QImage edited = expectShownAsPainted(c.name);
        if (onCanvas(board)) {
            EXPECT_FALSE(nearlyEqual(tileShown(edited, board), tileShown(before, board))) << c.name;
        } else
            EXPECT_EQ(edited, before) << c.name;

        window->undoCoordinator()->undo();
        EXPECT_EQ(board.textBlocks().front().string, block.string) << c.name;
        ASSERT_TRUE(waitUntil([&] { return nearlyEqual(pictures().image(board.id()), oldPicture); })) << c.name;
        settle();
        const QImage undone = expectShownAsPainted(c.name);
        EXPECT_TRUE(nearlyEqual(undone, before)) << c.name;
    }
}

} // namespace
