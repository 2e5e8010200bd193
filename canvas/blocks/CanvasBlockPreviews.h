#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <optional>

class RenderEngineAPI;
class VXArtboard;
class VXCanvasViewModel;
struct VXImageBlock;
struct VXTextBlock;

// While the canvas draws a block itself (a drag, an inline edit, a resize) the engine shows
// the artboard without it; these are the pictures of one block alone and the engine steps
// that hide and restore it. Without an engine the engine steps are skipped and the model
// still ends as it began. Main thread only.
class CanvasBlockPreviews
{
public:
    CanvasBlockPreviews(VXCanvasViewModel &viewModel, RenderEngineAPI *engine)
        : m_viewModel(viewModel)
        , m_engine(engine)
    {
    }

    // Pixels per scene unit of a ghost: the preview quality's density.
    [[nodiscard]] static double ghostPixelsPerUnit();
    // The artboard's size at that density, each side at least 1 pixel, unrounded.
    [[nodiscard]] static QSizeF ghostCanvasSize(const VXArtboard &artboard);

    // The block alone in an artboard-sized transparent picture; none when drawing fails.
    [[nodiscard]] static std::optional<QImage> makeTextGhost(
        const VXTextBlock &block, const VXArtboard &artboard, const QString &text);
    [[nodiscard]] static std::optional<QImage> makeImageGhost(const VXImageBlock &block, const VXArtboard &artboard);
    // The text ghost cropped to what the text covers: the same pixels in a picture no larger
    // than the text, and where it lies as fractions of the artboard's width and height.
    struct GhostCut {
        QImage image;
        QRectF unitRect;
    };
    [[nodiscard]] static std::optional<GhostCut> makeTextGhostCut(
        const VXTextBlock &block, const VXArtboard &artboard, const QString &text);

    // The engine shows the artboard without the text block as soon as it has composited it,
    // and after every sync until showHiddenTextBlock().
    void renderHidingTextBlock(VXArtboard &artboard, const QUuid &blockID);
    // Ends the hiding; the next sync of the artboard shows the block.
    void showHiddenTextBlock(const QUuid &artboardID);
    // The engine renders and shows the artboard without the image block, at once.
    void renderHidingImageBlock(VXArtboard &artboard, const QUuid &blockID);
    // The engine's board lacks the block from its next render on; nothing is shown sooner.
    void syncHidingImageBlock(VXArtboard &artboard, const QUuid &blockID);
    // The engine takes the artboard as it is and shows it at once; ends a hidden-block render.
    void resyncArtboard(const QUuid &artboardID);
    // The engine takes the artboard's text blocks as they are, and shows them once composited.
    void refreshTextRender(const QUuid &artboardID);

private:
    void sync(const VXArtboard &artboard);

    VXCanvasViewModel &m_viewModel;
    RenderEngineAPI *m_engine;
};
