/*
 * Draws block feedback in screen coordinates from one read-only scene, in static passes that keep
 * nothing between calls. The outline passes walk the scene's boards and skip blocks that are drawn
 * elsewhere, while the two resize passes follow the running session's box. Padding rails come with
 * the active text outline, and the size label serves both the resize handles and the shape-drawing
 * preview. The scene refers to the geometry, the artboards and the resize session without owning
 * them, so all three must outlive the pass.
 */
#include "canvas/ui/blocks/CanvasBlockOverlayPainter.h"

#include "canvas/input/CanvasPaddingRails.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/view/CanvasGeometry.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXShapeRecipe.h"
#include "model/core/VXTextBlock.h"
#include "ui/StudioChrome.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

using G = CanvasBlockOverlayGeometry;

// Composes onto the painter's current transform and does not undo it, so callers save before and
// restore after. The last call acts first on a point: the centre moves to the origin, the turn
// happens there, then it moves back, which leaves the centre where it was.
void rotateAbout(QPainter &p, QPointF centre, double degrees)
{
    if (degrees == 0)
        return;
    p.translate(centre);
    p.rotate(degrees);
    p.translate(-centre);
}

QPen accentPen(double width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPen pen(CanvasBlockOverlayPainter::accent, width, Qt::SolidLine, cap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QColor shapeColor(const VXShapeColor &c)
{
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

// Null when no artboard has the id, which callers must check: the preview then draws nothing and
// the handles lose their size label. The list itself must hold no null pointers.
std::shared_ptr<VXArtboard> findArtboard(const std::vector<std::shared_ptr<VXArtboard>> &artboards, const QUuid &id)
{
    const auto it = std::find_if(artboards.begin(), artboards.end(), [&](const auto &a) { return a->id() == id; });
    return it == artboards.end() ? nullptr : *it;
}

} // namespace

// Active blocks get a tinted frame and perhaps rails; blocks that are merely hovered get an
// underline. When a block is both, the active look wins.
void CanvasBlockOverlayPainter::drawTextBlockOutlines(QPainter &p, QSizeF size, const CanvasBlockOverlayScene &scene)
{
    for (const auto &[artboard, selected] : scene.boards) {
        const QRectF tile = scene.geometry.tileScreenRect(*artboard);
        if (!G::isOnCanvas(tile, size))
            continue;
        for (const VXTextBlock &block : artboard->textBlocks()) {
            if (scene.editedTextBlockID == block.id)
                continue;
            // Being active also takes a selected board, while hovering does not. An empty optional
            // equals no id, so a scene without an active or hovered block matches nothing here.
            const bool active = selected && scene.activeTextBlockID == block.id;
            const bool hovered = scene.hoveredTextBlockID == block.id;
            if (!active && !hovered)
                continue;
            const auto layout = InlineTextEditorLayout::make(*artboard, block.id, tile);
            // Written as !(x > 0) instead of x <= 0 so that a NaN size is skipped as well as zero
            // and negative ones.
            if (!layout || !(layout->blockFrame.width() > 0) || !(layout->blockFrame.height() > 0))
                continue;
            const QRectF frame = layout->blockFrame;
            p.save();
            if (active) {
                QPainterPath path;
                path.addRoundedRect(G::outlineRect(frame), G::outlineCornerRadius, G::outlineCornerRadius);
                QColor fill = accent;
                fill.setAlphaF(0.04f);
                p.fillPath(path, fill);
                p.strokePath(path, accentPen(2));
                if (!G::isTextLinkedToSource(*artboard))
                    drawPaddingRails(p, block, tile, frame, scene.dark);
            } else {
                // Round caps carry the line one unit past each end, half of its width of 2.
                p.setPen(accentPen(2, Qt::RoundCap));
                p.drawLine(G::textUnderline(frame, layout->textWidth, block.horizontalAlignment));
            }
            p.restore();
        }
    }
}

void CanvasBlockOverlayPainter::drawImageBlockOutlines(QPainter &p, QSizeF size, const CanvasBlockOverlayScene &scene)
{
    for (const auto &[artboard, selected] : scene.boards) {
        const QRectF tile = scene.geometry.tileScreenRect(*artboard);
        if (!G::isOnCanvas(tile, size) || !(tile.width() > 0) || !(tile.height() > 0))
            continue;
        for (const VXImageBlock &block : artboard->imageBlocks()) {
            // The block under resize gets its frame from drawResizeHandles at the session's box;
            // an outline here would be a second one.
            if (scene.resize && scene.resize->blockID == block.id)
                continue;
            if (scene.draggedImageBlockID == block.id)
                continue;
            const bool active = selected && scene.activeImageBlockID == block.id;
            const bool hovered = scene.hoveredImageBlockID == block.id;
            if (!active && !hovered)
                continue;
            // aspectOf must hold a callable, since calling an empty std::function throws. It is
            // reached only for blocks that are active or hovered.
            const QRectF rect = scene.geometry.imageBlockRect(block, *artboard, scene.aspectOf(block));
            if (!(rect.width() > 0) || !(rect.height() > 0))
                continue;
            p.save();
            // The rectangle itself is upright; the painter is turned about its centre so the
            // outline follows the block's rotation.
            rotateAbout(p, rect.center(), block.rotationDeg);
            QPainterPath path;
            path.addRoundedRect(G::outlineRect(rect), G::outlineCornerRadius, G::outlineCornerRadius);
            p.strokePath(path, accentPen(active ? 2 : 1));
            p.restore();
        }
    }
}

void CanvasBlockOverlayPainter::drawShape(QPainter &p, const VXShapeRecipe &recipe, const QRectF &box, double opacity,
    double rotationDeg, double tileWidth, double pixelWidth)
{
    p.save();
    // Block opacity is a percentage: 45 becomes 0.45 and anything above 100 counts as 1. It
    // multiplies the painter's own opacity, so a caller's fade still applies.
    p.setOpacity(p.opacity() * std::clamp(opacity / 100, 0.0, 1.0));
    rotateAbout(p, box.center(), rotationDeg);
    const auto stroke = G::shapeStroke(recipe, box, tileWidth, pixelWidth);
    // A kind this build does not know draws as a plain rounded rectangle.
    const auto kind = shapeKindFromString(recipe.kindRaw).value_or(VXShapeKind::rectangle);
    // Shared by fill and stroke so both follow the same kind. The radius matters to rectangles
    // alone.
    const auto outline = [&](const QRectF &rect, double radius) {
        QPainterPath path;
        switch (kind) {
        case VXShapeKind::rectangle:
            path.addRoundedRect(rect, radius, radius);
            break;
        case VXShapeKind::ellipse:
            path.addEllipse(rect);
            break;
        }
        return path;
    };
    if (recipe.fill)
        p.fillPath(outline(box, stroke.cornerRadius), shapeColor(*recipe.fill));
    if (stroke.strokeWidth > 0) {
        // QPainter centres a stroke on its path, so the path moves in by half the width to keep
        // the stroke inside the box. With a 100 by 60 box, stroke 8 and radius 12, the path is 92
        // by 52 with radius 8, and the stroke's outer edge meets the box with radius 12 again. A
        // radius below half the stroke becomes 0.
        const double half = stroke.strokeWidth / 2;
        QPen pen(shapeColor(recipe.strokeColor), stroke.strokeWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.strokePath(outline(box.adjusted(half, half, -half, -half), std::max(stroke.cornerRadius - half, 0.0)), pen);
    }
    p.restore();
}

// Shapes are redrawn from their recipe at the session's box, while other images show the session's
// snapshot fitted to a new rectangle. The artboard and block are looked up by id in each call, so
// if either has gone nothing is drawn.
void CanvasBlockOverlayPainter::drawResizePreview(QPainter &p, const CanvasBlockOverlayScene &scene)
{
    if (!scene.resize)
        return;
    const CanvasBlockResizeSession &session = *scene.resize;
    const auto artboard = findArtboard(scene.artboards, session.artboardID);
    if (!artboard)
        return;
    const auto &blocks = artboard->imageBlocks();
    const auto block
        = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == session.blockID; });
    const QRectF tile = scene.geometry.tileScreenRect(*artboard);
    if (block == blocks.end() || !(tile.width() > 0))
        return;
    // A shape is finished here even when it has no recipe; it never falls through to the snapshot.
    if (session.isShape) {
        if (block->shape)
            drawShape(p, *block->shape, session.box, block->opacity, session.rotationDeg, tile.width(),
                G::pixelWidth(*artboard));
        return;
    }
    if (!session.snapshot)
        return;
    if (const auto target = G::snapshotRect(tile, session.startBox, session.box)) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(*target, *session.snapshot);
        p.restore();
    }
}

// A running resize takes precedence over the resting block. Only the resize branch draws a frame
// and sets `labelled`, so resting handles appear without a size label.
void CanvasBlockOverlayPainter::drawResizeHandles(QPainter &p, const CanvasBlockOverlayScene &scene)
{
    QRectF box;
    double angle = 0;
    bool isShape = false;
    std::shared_ptr<VXArtboard> labelled;
    if (scene.resize) {
        box = scene.resize->box;
        angle = scene.resize->rotationDeg;
        isShape = scene.resize->isShape;
        labelled = findArtboard(scene.artboards, scene.resize->artboardID);
        p.save();
        rotateAbout(p, box.center(), angle);
        p.setPen(accentPen(1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        // The rotation ends before the handles: their positions already take the angle into
        // account, and their squares stay upright.
        p.restore();
    } else if (scene.resizable) {
        box = scene.resizable->rect;
        angle = scene.resizable->block.rotationDeg;
        isShape = scene.resizable->block.isShape();
    } else {
        return;
    }
    p.save();
    for (const CanvasResizeHandle handle : CanvasResizeHandles::shown(isShape, box)) {
        const QPointF centre = CanvasResizeHandles::position(handle, box, angle);
        QPainterPath path;
        path.addRoundedRect(
            QRectF(centre.x() - handleSize / 2, centre.y() - handleSize / 2, handleSize, handleSize), 2, 2);
        p.fillPath(path, accent);
        p.strokePath(path, QPen(Qt::white, 1.5));
    }
    p.restore();
    // Null for a resting block, and also when the resized block's artboard is no longer in the
    // list.
    if (!labelled)
        return;
    const QRectF tile = scene.geometry.tileScreenRect(*labelled);
    if (!(tile.width() > 0))
        return;
    // The last argument is artboard pixels per screen unit. A 1080-pixel board shown 270 wide
    // gives 4, so a 100 by 50 box stands for 400 by 200 pixels. The label hangs 8 below the
    // rotated box's bottom, not the upright one's.
    drawSizeLabel(p, box, G::rotatedBottom(box, angle), 8, G::pixelWidth(*labelled) / tile.width());
}

void CanvasBlockOverlayPainter::drawSizeLabel(
    QPainter &p, const QRectF &box, double bottom, double gap, double pixelsPerPoint)
{
    const QString text = G::sizeLabelText(box.size(), pixelsPerPoint);
    p.save();
    QFont font = p.font();
    font.setPointSizeF(10);
    font.setStyleHint(QFont::Monospace);
    p.setFont(font);
    // Measured with the very font set on the painter, so the capsule fits the text drawn below.
    const QSizeF textSize = QFontMetricsF(font).boundingRect(QRectF(0, 0, 200, 40), Qt::AlignLeft, text).size();
    const QRectF capsule = G::sizeLabelCapsule(box, bottom, gap, textSize);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    p.fillPath(path, accent);
    p.setPen(Qt::white);
    p.drawText(capsule.adjusted(6, 2, -6, -2), Qt::AlignCenter, text);
    p.restore();
}

void CanvasBlockOverlayPainter::drawShapeDrawPreview(
    QPainter &p, const QRectF &rect, VXShapeKind kind, double tileWidth, double pixelWidth)
{
    // Skipped only when both sides are under 1: a flat drag of 40 by 0 still shows.
    if (std::max(rect.width(), rect.height()) < 1)
        return;
    p.save();
    QPainterPath path;
    switch (kind) {
    case VXShapeKind::rectangle:
        path.addRect(rect);
        break;
    case VXShapeKind::ellipse:
        path.addEllipse(rect);
        break;
    }
    p.fillPath(path, QColor::fromRgbF(1.0f, 209 / 255.0f, 73 / 255.0f, 0.6f));
    p.strokePath(path, accentPen(1.5));
    p.restore();
    // The guard keeps the division valid; with no tile width the shape appears without its label.
    if (tileWidth > 0)
        drawSizeLabel(p, rect, rect.bottom(), 6, pixelWidth / tileWidth);
}

void CanvasBlockOverlayPainter::drawTextGhost(QPainter &p, const CanvasTextGhost &ghost)
{
    const auto &overlay = ghost.overlay();
    if (!overlay)
        return;
    p.save();
    p.setOpacity(p.opacity() * ghost.opacity());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each side is widened to at least 1 about the centre, so a thin ghost stays visible. A width
    // of 0 centred on x = 50 is drawn from 49.5 to 50.5.
    const QRectF &r = overlay->rect;
    p.drawImage(QRectF(r.center().x() - std::max(r.width(), 1.0) / 2, r.center().y() - std::max(r.height(), 1.0) / 2,
                    std::max(r.width(), 1.0), std::max(r.height(), 1.0)),
        overlay->image);
    p.restore();
}

void CanvasBlockOverlayPainter::drawPaddingRails(
    QPainter &p, const VXTextBlock &block, const QRectF &tile, const QRectF &textFrame, bool dark)
{
    const auto [lx, rx] = CanvasPaddingRails::positions(block, tile);
    QColor colour = accent;
    colour.setAlphaF(0.92f);
    const auto handle = StudioChrome::handleColors(
        dark ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light, false, false);
    p.save();
    for (const double x : { lx, rx }) {
        const double top = tile.top() + 6;
        // On a tile shorter than 12 the bottom inset would lie above the top one. A tile from 0 to
        // 10 gives top 6 and bottom 4, so bottom is raised to 6 and the rail shrinks to a point.
        const double bottom = std::max(top, tile.bottom() - 6);
        QPen dashed(colour, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dashed.setMiterLimit(10);
        // Qt counts dashes in line widths.
        dashed.setDashPattern({ 8.0 / 2, 6.0 / 2 });
        p.setPen(dashed);
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
        // The end bars need their own solid pen, since the dashes would break up a bar of 12.
        QPen solid(colour, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setPen(solid);
        p.drawLine(QPointF(x - 6, top), QPointF(x + 6, top));
        p.drawLine(QPointF(x - 6, bottom), QPointF(x + 6, bottom));
        // The knob follows the text frame's vertical centre, not the tile's, so it sits beside the
        // text it adjusts.
        const QRectF knob = CanvasPaddingRails::handleRect(x, tile, textFrame.center().y());
        QPainterPath path;
        path.addRoundedRect(knob, knob.width() / 2, knob.width() / 2);
        p.fillPath(path, handle.fill);
        p.strokePath(path, QPen(handle.border, 1));
    }
    p.restore();
}
