/*
 * Holds the geometry of choosing a callout's crop, with no widget state of its own. Regions exist
 * in two forms: fractions of the unrotated source image, which a callout stores, and a selection
 * in the coordinates of the image rectangle on display. seededSelection turns the stored form into
 * a selection, hitTest and resized handle dragging it, and confirm converts it back, writes the
 * cropped image and returns the callout. The quarter turns must be the same on the way in and out,
 * or the region lands elsewhere in the image.
 */
#include "inspector/callouts/CalloutCropModel.h"

#include "canvas/blocks/CalloutCropTracker.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps a turn count to 0 to 3, negative ones included: 5 gives 1 and -1 gives 3. With % instead,
// -1 would stay negative and the loops below would not run.
int reducedQuarterTurns(int turns)
{
    return turns & 3;
}

} // namespace

// Turns a region in fractions a quarter counterclockwise per step, swapping width and height. One
// turn takes x 0.1, y 0.2, width 0.3, height 0.4 to x 0.2, y 0.6, width 0.4, height 0.3.
QRectF CalloutCropModel::sourceToDisplay(const QRectF &source, int quarterTurns)
{
    QRectF r = source;
    for (int i = 0; i < reducedQuarterTurns(quarterTurns); ++i)
        r = QRectF(r.y(), 1 - (r.x() + r.width()), r.height(), r.width());
    return r;
}

// Undoes sourceToDisplay for the same turn count. The rectangle 0.2, 0.6, 0.4, 0.3 comes back as
// 0.1, 0.2, 0.3, 0.4, so a change to one formula needs its counterpart in the other.
QRectF CalloutCropModel::displayToSource(const QRectF &display, int quarterTurns)
{
    QRectF r = display;
    for (int i = 0; i < reducedQuarterTurns(quarterTurns); ++i)
        r = QRectF(1 - (r.y() + r.height()), r.x(), r.height(), r.width());
    return r;
}

QRectF CalloutCropModel::seededSelection(
    const std::optional<VXCallout> &existing, int quarterTurns, const QRectF &imageDisplayRect)
{
    // The default region is in source fractions like a stored one, so both pass through the same
    // rotation. Unrotated, 0.1, 0.2, 0.3, 0.4 in an image at 10, 20 sized 200 by 400 becomes 30,
    // 100, 60, 160.
    const QRectF display = sourceToDisplay(existing ? existing->sourceRect : newCalloutRegion, quarterTurns);
    return QRectF(display.x() * imageDisplayRect.width() + imageDisplayRect.x(),
        display.y() * imageDisplayRect.height() + imageDisplayRect.y(), display.width() * imageDisplayRect.width(),
        display.height() * imageDisplayRect.height());
}

// Divides by the image size, so the caller must rule out a zero width or height first, as confirm
// does.
QRectF CalloutCropModel::sourceRegion(const QRectF &selection, const QRectF &imageDisplayRect, int quarterTurns)
{
    const double x = std::clamp((selection.x() - imageDisplayRect.x()) / imageDisplayRect.width(), 0.0, 1.0);
    const double y = std::clamp((selection.y() - imageDisplayRect.y()) / imageDisplayRect.height(), 0.0, 1.0);
    // The extent is cut at the far border: with x at 0.9, a width of 0.3 becomes 0.1. The floor of
    // 0.01 keeps the region from having no extent. This happens before rotating back, while the
    // axes still match the display.
    const double w = std::max(std::min(selection.width() / imageDisplayRect.width(), 1 - x), 0.01);
    const double h = std::max(std::min(selection.height() / imageDisplayRect.height(), 1 - y), 0.01);
    return displayToSource(QRectF(x, y, w, h), quarterTurns);
}

std::optional<VXCallout> CalloutCropModel::confirm(const QUrl &screenImage, const QRectF &selection,
    const QRectF &imageDisplayRect, int quarterTurns, const std::optional<VXCallout> &existing)
{
    if (imageDisplayRect.width() <= 0 || imageDisplayRect.height() <= 0 || selection.isEmpty())
        return std::nullopt;
    const QRectF source = sourceRegion(selection, imageDisplayRect, quarterTurns);
    // The image is written before a callout is put together, so a failed write leaves nothing
    // half-changed to return.
    const auto file = CalloutCropTracker::writeCalloutImage(screenImage, source);
    // A crop that was not written gives no callout: the sheet stays open.
    if (!file)
        return std::nullopt;
    // Editing starts from the existing callout, so its id and its other fields carry over; a new
    // callout gets a fresh id. Region and image URL are replaced together because they describe
    // the same crop.
    VXCallout callout = existing.value_or(VXCallout {});
    if (!existing)
        callout.id = QUuid::createUuid();
    callout.sourceRect = source;
    callout.imageURL = *file;
    return callout;
}

std::optional<CalloutCropModel::ResizeEdge> CalloutCropModel::hitTest(QPointF point, const QRectF &selection)
{
    const double r = handleReach;
    const double minX = selection.left(), maxX = selection.right();
    const double minY = selection.top(), maxY = selection.bottom();
    const struct {
        ResizeEdge edge;
        double x;
        double y;
    } corners[] = { { ResizeEdge::topLeft, minX, minY }, { ResizeEdge::topRight, maxX, minY },
        { ResizeEdge::bottomLeft, minX, maxY }, { ResizeEdge::bottomRight, maxX, maxY } };
    // Corners are tested before sides. When a small selection makes their reaches overlap, the
    // first match in the array wins, starting with the top left.
    for (const auto &corner : corners) {
        if (std::abs(point.x() - corner.x) <= r && std::abs(point.y() - corner.y) <= r)
            return corner.edge;
    }
    // Sides answer between the corner zones. A selection no wider than twice the reach has no such
    // stretch, so its top and bottom cannot be grabbed.
    const bool acrossX = minX + r < point.x() && point.x() < maxX - r;
    const bool acrossY = minY + r < point.y() && point.y() < maxY - r;
    if (std::abs(point.y() - minY) <= r && acrossX)
        return ResizeEdge::top;
    if (std::abs(point.y() - maxY) <= r && acrossX)
        return ResizeEdge::bottom;
    if (std::abs(point.x() - minX) <= r && acrossY)
        return ResizeEdge::leading;
    if (std::abs(point.x() - maxX) <= r && acrossY)
        return ResizeEdge::trailing;
    return std::nullopt;
}

// Moves the sides named by the edge to the point and takes the others from the anchor rectangle.
// The point is first limited to the image, so dragging outside it stops at the border.
QRectF CalloutCropModel::resized(const QRectF &anchor, ResizeEdge edge, QPointF point, const QRectF &image)
{
    const double px = std::clamp(point.x(), image.left(), image.right());
    const double py = std::clamp(point.y(), image.top(), image.bottom());
    double minX = anchor.left(), maxX = anchor.right(), minY = anchor.top(), maxY = anchor.bottom();
    switch (edge) {
    case ResizeEdge::topLeft:
        minX = px, minY = py;
        break;
    case ResizeEdge::topRight:
        maxX = px, minY = py;
        break;
    case ResizeEdge::bottomLeft:
        minX = px, maxY = py;
        break;
    case ResizeEdge::bottomRight:
        maxX = px, maxY = py;
        break;
    case ResizeEdge::top:
        minY = py;
        break;
    case ResizeEdge::bottom:
        maxY = py;
        break;
    case ResizeEdge::leading:
        minX = px;
        break;
    case ResizeEdge::trailing:
        maxX = px;
        break;
    }
    // Also catches a side dragged past its opposite, where the difference is negative. The dragged
    // side gives way: for 100 to 200 with the leading side pulled to 250, the right stays at 200
    // and the left becomes 200 less the minimum.
    if (maxX - minX < minimumSelection) {
        if (edge == ResizeEdge::topLeft || edge == ResizeEdge::bottomLeft || edge == ResizeEdge::leading)
            minX = maxX - minimumSelection;
        else
            maxX = minX + minimumSelection;
    }
    if (maxY - minY < minimumSelection) {
        if (edge == ResizeEdge::topLeft || edge == ResizeEdge::topRight || edge == ResizeEdge::top)
            minY = maxY - minimumSelection;
        else
            maxY = minY + minimumSelection;
    }
    // Enforcing the minimum can push a side beyond the image, so the limits are applied again.
    // Coming last, they take precedence over the minimum size.
    const QPointF origin(std::max(minX, image.left()), std::max(minY, image.top()));
    const QPointF far(std::min(maxX, image.right()), std::min(maxY, image.bottom()));
    return QRectF(origin, far);
}

Qt::CursorShape CalloutCropModel::cursorShape(QPointF point, const std::optional<QRectF> &selection)
{
    if (!selection)
        return Qt::CrossCursor;
    // Handles are checked before the interior, since their reach extends into the selection and
    // would otherwise show the open hand.
    if (const auto edge = hitTest(point, *selection)) {
        switch (*edge) {
        case ResizeEdge::topLeft:
        case ResizeEdge::bottomRight:
            return Qt::SizeFDiagCursor;
        case ResizeEdge::topRight:
        case ResizeEdge::bottomLeft:
            return Qt::SizeBDiagCursor;
        case ResizeEdge::top:
        case ResizeEdge::bottom:
            return Qt::SizeVerCursor;
        case ResizeEdge::leading:
        case ResizeEdge::trailing:
            return Qt::SizeHorCursor;
        }
    }
    return selection->contains(point) ? Qt::OpenHandCursor : Qt::CrossCursor;
}
