// Typing into the inline text editor on a board of ten text blocks: from one key press to
// the board's composite showing the new text. A key goes into the editor's document, the
// canvas writes the text through the undo coordinator (merged typing), and the board's
// text overlay and composite are drawn again. The device render does not change while
// typing, so a finished device texture stands in for it. Reports milliseconds per key,
// at the full screenshot size and at the canvas's half-size preview.

#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/ManualScheduler.h"
#include "render/LiveCompositor.h"
#include "render/MultiOverlayKey.h"
#include "render/OverlayRenderer.h"
#include "render/OverlayTextureFactory.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<VXArtboard> tenBlockBoard()
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Typing");
    init.sizePresetID = QStringLiteral("app_store_iphone");
    init.size = { 1290.0f / 800, 2796.0f / 800 };
    init.sequenceIndex = 1;
    for (int i = 0; i < 10; ++i) {
        auto block = VXTextBlock::makeDefault(
            QStringLiteral("text %1").arg(i), i, QStringLiteral("Line %1 of the headline").arg(i + 1));
        block.paddingTop = 4 + 9.5 * i;
        block.sizePt = i == 0 ? 64 : 28;
        init.textBlocks.push_back(block);
    }
    return VXArtboard::make(std::move(init));
}

void typeIntoBoard(benchmark::State &state)
{
    const double previewScale = 1.0 / double(state.range(0));
    auto scheduler = std::make_shared<ManualScheduler>();
    auto board = tenBlockBoard();
    auto vm = VXCanvasViewModel::make(nullptr, { board }, false, { scheduler, nullptr });
    auto coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
    vm->setUndoCoordinator(coordinator);
    const QUuid blockID = board->textBlocks()[0].id;

    // The editor's document as the inline editor sets it up: every line one fixed height.
    const auto layout = InlineTextEditorLayout::make(*board, blockID, QRectF(0, 0, 645, 1398));
    QTextDocument document;
    document.setDefaultFont(layout->font);
    document.setPlainText(board->textBlocks()[0].string);
    QTextCursor cursor(&document);
    QTextBlockFormat format;
    format.setLineHeight(layout->lineHeight, QTextBlockFormat::FixedHeight);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
    cursor.movePosition(QTextCursor::End);

    const QSize texture(int(1290 * previewScale), int(2796 * previewScale));
    QImage devices(texture, QImage::Format_ARGB32_Premultiplied);
    devices.fill(Qt::transparent);
    LiveCompositor compositor;
    const LiveCompositor::CenterCrop crop { 0, texture.width(), texture.width(), true };

    int typed = 0;
    for (auto _ : state) {
        cursor.insertText(QString(QChar(u'a' + typed++ % 26)));
        TextEdits(*coordinator).recordTextEdit(board->id(), blockID, document.toPlainText());
        const MultiOverlayKey key
            = OverlayRenderer::overlayKey(board->textBlocks(), board->imageBlocks(), texture, 0, 0, board->size());
        const TextTextureResult overlay = OverlayTextureFactory::renderCompositeOverlay(
            key.textDescriptors, key.imageDescriptors, key.canvasSizePx, key.cgScale);
        const auto *drawn = overlay.asSuccess();
        const auto composite = compositor.composite(devices, board->id(), board->backgroundStyle(),
            board->shadowStyle(), drawn ? std::optional(drawn->image) : std::nullopt, {}, crop, false);
        benchmark::DoNotOptimize(composite);
        // A typing pause now and then, so that the merged step closes as it does in use.
        if (typed % 50 == 0) {
            state.PauseTiming();
            scheduler->advance(UndoCoordinator::typingDebounce);
            state.ResumeTiming();
        }
    }
    state.counters["text_blocks"] = double(board->textBlocks().size());
}

} // namespace

BENCHMARK(typeIntoBoard)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
