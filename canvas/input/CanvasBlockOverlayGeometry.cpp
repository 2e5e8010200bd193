/*
 * Turns tile and block rectangles into the numbers for outlines, hit tests, strokes and size
 * labels, keeping no state between calls. Values in artboard pixels are brought to view points by
 * the ratio of tile width to pixel width. rotatedBottom() yields the kind of lowest point
 * sizeLabelCapsule() takes, which keeps a label below a turned block.
 */
#include "canvas/input/CanvasBlockOverlayGeometry.h"

#include "canvas/input/InlineTextEditorLayout.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXShapeKind.h"
#include "model/core/VXShapeRecipe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::vector<CanvasBlockOverlayGeometry::Board> CanvasBlockOverlayGeometry::outlineBoards(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards, const std::optional<QUuid> &singleSelectedID,
    const std::optional<QUuid> &hoveredID, const QSet<QUuid> &visibleIDs)
{
    const auto find = [&](const QUuid &id) {
        const auto it = std::find_if(artboards.begin(), artboards.end(), [&](const auto &a) { return a->id() == id; });
        return it == artboards.end() ? nullptr : *it;
    };
    std::vector<Board> boards;
    if (singleSelectedID) {
        if (auto selected = find(*singleSelectedID))
            boards.push_back({ std::move(selected), true });
    }
    // Visibility is asked of the hovered board only. If the selected id matches no artboard, the
    // hovered board comes first, so tell the two apart by `selected`, not by position.
    if (hoveredID && (boards.empty() || *hoveredID != boards.front().artboard->id())
        && visibleIDs.contains(*hoveredID)) {
        if (auto hovered = find(*hoveredID))
            boards.push_back({ std::move(hovered), false });
    }
    return boards;
}

const VXTextBlock *CanvasBlockOverlayGeometry::textBlockHit(const VXArtboard &artboard, const QRectF &tile, QPointF at)
{
    std::vector<const VXTextBlock *> blocks;
    for (const VXTextBlock &block : artboard.textBlocks())
        blocks.push_back(&block);
    // A stable sort keeps list order among equal indexes, and the walk below runs backwards:
    // blocks with indexes 1, 2, 2 are tested third, second, first. A block without a layout is
    // passed over.
    std::stable_sort(blocks.begin(), blocks.end(), [](const auto *a, const auto *b) { return a->index < b->index; });
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const auto layout = InlineTextEditorLayout::make(artboard, (*it)->id, tile);
        if (layout && layout->blockFrame.contains(at))
            return *it;
    }
    return nullptr;
}

bool CanvasBlockOverlayGeometry::isOnCanvas(const QRectF &tile, QSizeF canvasSize)
{
    // Strict comparisons: a tile that merely touches an edge of the canvas is off it.
    return tile.right() > 0 && tile.bottom() > 0 && tile.left() < canvasSize.width()
        && tile.top() < canvasSize.height();
}

bool CanvasBlockOverlayGeometry::isTextLinkedToSource(const VXArtboard &artboard)
{
    // The link flag counts only on a variation; any other artboard gives false whatever its
    // payload holds.
    return artboard.variation() && artboard.langPayload().linkTextStyles;
}

bool CanvasBlockOverlayGeometry::isImageLinkedToSource(const VXArtboard &artboard)
{
    return artboard.variation() && artboard.langPayload().linkImages;
}

QRectF CanvasBlockOverlayGeometry::outlineRect(const QRectF &block)
{
    return block.adjusted(-outlineOutset, -outlineOutset, outlineOutset, outlineOutset);
}

QLineF CanvasBlockOverlayGeometry::textUnderline(const QRectF &frame, double textWidth, VXHorizontalAlignment alignment)
{
    // A text 5 wide, centred on x = 100, gets a line from 94 to 106.
    const double length = std::max(textWidth, 12.0);
    double x0 = frame.left();
    if (alignment == VXHorizontalAlignment::center)
        x0 = frame.center().x() - length / 2;
    else if (alignment == VXHorizontalAlignment::trailing)
        x0 = frame.right() - length;
    const double y = frame.bottom() + 2;
    return { x0, y, x0 + length, y };
}

double CanvasBlockOverlayGeometry::pixelWidth(const VXArtboard &artboard)
{
    return double(pixelsFromSceneUnits(artboard.size().x));
}

std::optional<QRectF> CanvasBlockOverlayGeometry::snapshotRect(
    const QRectF &tile, const QRectF &startBox, const QRectF &box)
{
    // Written as a negation so that a NaN width is turned away too.
    if (!(startBox.width() > 0))
        return std::nullopt;
    // One factor from the widths scales both axes about the block's centre. A tile 400×800 at the
    // origin, with its block centred on (100, 200) and doubled in place, goes to (-100, -200) at
    // 800×1600.
    const double k = box.width() / startBox.width();
    return QRectF((tile.left() - startBox.center().x()) * k + box.center().x(),
        (tile.top() - startBox.center().y()) * k + box.center().y(), tile.width() * k, tile.height() * k);
}

CanvasBlockOverlayGeometry::ShapeStroke CanvasBlockOverlayGeometry::shapeStroke(
    const VXShapeRecipe &recipe, const QRectF &box, double tileWidth, double pixelWidth)
{
    // A tile 300 points wide for 1200 pixels gives 0.25, so an 8-pixel stroke is drawn 2 points
    // wide. The floor of 1 prevents division by zero.
    const double scale = tileWidth / std::max(pixelWidth, 1.0);
    const double half = std::min(box.width(), box.height()) / 2;
    ShapeStroke stroke;
    // An unrecognised kind, or one without corners to round, keeps radius 0.
    if (const auto kind = shapeKindFromString(recipe.kindRaw); kind && hasCornerRadius(*kind))
        stroke.cornerRadius = std::min(half, recipe.cornerRadiusPx * scale);
    if (recipe.strokeWidthPx > 0)
        stroke.strokeWidth = std::min(half, recipe.strokeWidthPx * scale);
    return stroke;
}

QString CanvasBlockOverlayGeometry::sizeLabelText(QSizeF size, double pixelsPerPoint)
{
    return QStringLiteral("%1 × %2")
        .arg(std::llround(size.width() * pixelsPerPoint))
        .arg(std::llround(size.height() * pixelsPerPoint));
}

double CanvasBlockOverlayGeometry::rotatedBottom(const QRectF &box, double rotationDeg)
{
    if (rotationDeg == 0)
        return box.bottom();
    // A 200×100 box turned by 90 degrees reaches 100 below its centre instead of 50.
    const double theta = rotationDeg * std::numbers::pi / 180;
    const double dx = box.width() / 2;
    const double dy = box.height() / 2;
    // The lowest of the four corners: |dx·sinθ| + |dy·cosθ| below the centre.
    return box.center().y() + std::abs(dx * std::sin(theta)) + std::abs(dy * std::cos(theta));
}

QRectF CanvasBlockOverlayGeometry::sizeLabelCapsule(const QRectF &box, double bottom, double gap, QSizeF textSize)
{
    // Adds 6 points on either side and 4 to the height: a 50×14 text gets a 62×18 capsule.
    return { box.center().x() - textSize.width() / 2 - 6, bottom + gap, textSize.width() + 12, textSize.height() + 4 };
}
