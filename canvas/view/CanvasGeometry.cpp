/*
 * Turns artboard positions into view rectangles and answers hit tests from them. worldRect() gives
 * the resting place in the world plane, and tileScreenRect() passes it through the camera unless a
 * reorder drag supplies a rectangle of its own. Titles, image blocks and hit tests build on that
 * tile, so they follow a drag without handling it themselves. Nothing is cached: each call reads
 * the camera and the artboards as they are then.
 */
#include "canvas/view/CanvasGeometry.h"

#include "canvas/input/CanvasArtboardReorderSession.h"
#include "canvas/view/CanvasCamera.h"
#include "canvas/view/CanvasViewState.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXImageBlock.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double systemTextWidth(const QString &text, double pointSize)
{
    QFont font;
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Medium);
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace

// Camera, list and ID set are held by reference, so they must outlive this object.
CanvasGeometry::CanvasGeometry(const CanvasCamera &camera, const ArtboardList &artboards, const QSet<QUuid> &visibleIDs)
    : m_camera(camera)
    , m_artboards(artboards)
    , m_visibleIDs(visibleIDs)
    , m_textWidth(systemTextWidth)
{
}

CanvasGeometry::CanvasGeometry(const CanvasViewState &state, const ArtboardList &artboards)
    : CanvasGeometry(state.camera, artboards, state.visibleArtboardIDs)
{
    // A pending session is ignored, so tiles stay where the camera puts them until the drag has
    // left that phase. The pointer is not owning: the session must live as long as this object
    // uses it.
    if (state.reorderSession && state.reorderSession->phase() != CanvasArtboardReorderSession::Phase::pending)
        m_reorder = state.reorderSession.get();
}

bool CanvasGeometry::followsReorder() const
{
    return m_reorder != nullptr;
}

bool CanvasGeometry::isReordering(const QUuid &id) const
{
    return m_reorder && m_reorder->rect(id);
}

// The model position is the artboard's centre. With a paired scale of 1, position (1, 0.5) and
// size (0.5, 1) give centre (400, -200) and the rectangle (300, -400, 200, 400).
QRectF CanvasGeometry::worldRect(const VXArtboard &artboard)
{
    const Float3 position = artboard.position();
    const Float2 size = artboard.size();
    const double pairedScale = AssetPurpose::pairedGroupScale(artboard.sizePresetID(), artboard.assetPurpose());
    const double cx = double(position.x) * worldScale;
    const double cy = -double(position.y) * worldScale;
    const double width = double(size.x) * worldScale * pairedScale;
    const double height = double(size.y) * worldScale * pairedScale;
    return { cx - width * 0.5, cy - height * 0.5, width, height };
}

QRectF CanvasGeometry::tileScreenRect(const VXArtboard &artboard) const
{
    if (m_reorder) {
        // The session's rectangle is already in view points, so it must not go through the camera
        // again.
        if (const auto placed = m_reorder->rect(artboard.id()))
            return *placed;
    }
    const QRectF w = worldRect(artboard);
    const double s = m_camera.scale();
    return { m_camera.screenPoint(w.topLeft()), QSizeF(w.width() * s, w.height() * s) };
}

QString CanvasGeometry::titleLabelText(const VXArtboard &artboard)
{
    QString text;
    // The index is padded to at least two digits: 3 becomes 03, while 120 stays whole.
    if (const auto index = artboard.sequenceIndex())
        text = QString::asprintf("%02lld", static_cast<long long>(*index)) + QStringLiteral("  \u00B7  ");
    return text + artboard.displayName();
}

double CanvasGeometry::titleFontSize() const
{
    // The floor of 10 takes over below a scale of about 0.77, so titles stop shrinking with the
    // tiles there.
    return std::max(13 * m_camera.scale(), 10.0);
}

QRectF CanvasGeometry::titleLabelRect(const VXArtboard &artboard) const
{
    const QRectF tile = tileScreenRect(artboard);
    const double fontSize = titleFontSize();
    const double textWidth = m_textWidth(titleLabelText(artboard), fontSize);
    const double height = fontSize + 8;
    // The text's own width, cut to what the tile leaves after the 18-point inset, but never under
    // 24. On a 200-point tile, a 90-point text keeps 90 and a 300-point text gets 182.
    const double width = std::min(std::max(tile.width() - 18, 24.0), std::max(textWidth, 24.0));
    return { tile.left() + 18, tile.top() - 6 - height, width, height };
}

std::shared_ptr<VXArtboard> CanvasGeometry::artboardAt(QPointF p) const
{
    const double scale = m_camera.scale();
    // Walks the list backwards so that the last artboard wins where tiles overlap. Tile and title
    // band are tested together, so a later artboard's band beats an earlier one's tile.
    for (auto it = m_artboards.rbegin(); it != m_artboards.rend(); ++it) {
        const auto &artboard = *it;
        if (!m_visibleIDs.contains(artboard->id()))
            continue;
        const QRectF tile = tileScreenRect(*artboard);
        if (tile.contains(p))
            return artboard;
        if (scale >= titleZoomThreshold) {
            const double h = std::max(13 * scale, 10.0);
            // The band spans the full tile width, not just the text, and at scale 1 reaches 13 +
            // 10 = 23 points above the tile.
            if (QRectF(tile.left(), tile.top() - h - 10, tile.width(), h + 10).contains(p))
                return artboard;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<VXArtboard>> CanvasGeometry::artboardsIntersecting(const QRectF &rect) const
{
    // Closed on every side: a marquee dragged along one axis is a line without area, which
    // QRectF::intersects() would let cross a row of tiles and take none of them.
    const QRectF marquee = rect.normalized();
    const auto meets = [&](const QRectF &tile) {
        const QRectF t = tile.normalized();
        return t.left() <= marquee.right() && marquee.left() <= t.right() && t.top() <= marquee.bottom()
            && marquee.top() <= t.bottom();
    };
    std::vector<std::shared_ptr<VXArtboard>> hits;
    for (const auto &artboard : m_artboards) {
        if (m_visibleIDs.contains(artboard->id()) && meets(tileScreenRect(*artboard)))
            hits.push_back(artboard);
    }
    return hits;
}

// Percentages refer to the tile, and xPct and yPct place the block's centre. A 200 × 400 tile at
// the origin with scalePct 50, xPct 50, yPct 25 and aspect 1.5 gives (50, 25, 100, 150). Rotation
// is not applied here.
QRectF CanvasGeometry::imageBlockRect(const VXImageBlock &block, const VXArtboard &artboard, double aspect) const
{
    const QRectF tile = tileScreenRect(artboard);
    if (tile.width() <= 0 || tile.height() <= 0)
        return {};
    const double width = tile.width() * block.scalePct / 100;
    const double height = aspect * width;
    return { tile.left() + tile.width() * block.xPct / 100 - width * 0.5,
        tile.top() + tile.height() * block.yPct / 100 - height * 0.5, width, height };
}

const VXImageBlock *CanvasGeometry::imageBlockHit(
    const VXArtboard &artboard, QPointF p, const std::function<double(const VXImageBlock &)> &aspectOf) const
{
    std::vector<const VXImageBlock *> blocks;
    for (const auto &block : artboard.imageBlocks())
        blocks.push_back(&block);
    // Stable, so blocks with equal index keep their list order and the backward walk below tests
    // the later one first.
    std::stable_sort(blocks.begin(), blocks.end(), [](auto *a, auto *b) { return a->index < b->index; });
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const VXImageBlock &block = **it;
        const QRectF rect = imageBlockRect(block, artboard, aspectOf(block));
        QPointF q = p;
        if (block.rotationDeg != 0) {
            // Turns the point back about the block's centre instead of rotating the rectangle. At
            // 90 degrees, a point 10 below the centre becomes one 10 to its right, which the
            // upright rectangle can test.
            const double theta = block.rotationDeg * -M_PI / 180;
            const QPointF c = rect.center();
            const double dx = p.x() - c.x();
            const double dy = p.y() - c.y();
            q = c + QPointF(std::cos(theta) * dx - std::sin(theta) * dy, std::sin(theta) * dx + std::cos(theta) * dy);
        }
        if (rect.contains(q))
            return &block;
    }
    return nullptr;
}

// Weights on AppKit's font scale, where regular is 0. A value outside the enumerators falls
// through to regular as well.
double CanvasGeometry::appKitWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::ultraLight:
        return -0.8;
    case FontWeight::thin:
        return -0.6;
    case FontWeight::light:
        return -0.4;
    case FontWeight::regular:
        return 0;
    case FontWeight::medium:
        return 0.23;
    case FontWeight::semibold:
        return 0.3;
    case FontWeight::bold:
        return 0.4;
    case FontWeight::heavy:
        return 0.56;
    case FontWeight::black:
        return 0.62;
    }
    return 0;
}
