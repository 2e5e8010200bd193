#pragma once

#include "model/core/FontWeight.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <vector>

class CanvasArtboardReorderSession;
class CanvasCamera;
class VXArtboard;
struct CanvasViewState;
struct VXImageBlock;

// Where artboards lie on the canvas and what is under a view point. World points are
// scene units × worldScale with y downwards; the model's y grows upwards, so worldRect()
// is the one place that reads an artboard's position.y and turns it over. Every tile,
// overlay and hit test starts from tileScreenRect().
class CanvasGeometry
{
public:
    static constexpr double worldScale = 400;
    // Title labels, their hits and the title editor exist from this zoom on.
    static constexpr double titleZoomThreshold = 0.22;

    using ArtboardList = std::vector<std::shared_ptr<VXArtboard>>;
    // The width of a title in the medium system font of the given size.
    using TextWidth = std::function<double(const QString &text, double pointSize)>;

    CanvasGeometry(const CanvasCamera &camera, const ArtboardList &artboards, const QSet<QUuid> &visibleIDs);
    // The view's camera and shown artboards; a lifted reorder drag places the tiles of its row.
    CanvasGeometry(const CanvasViewState &state, const ArtboardList &artboards);

    [[nodiscard]] static QRectF worldRect(const VXArtboard &artboard);
    [[nodiscard]] QRectF tileScreenRect(const VXArtboard &artboard) const;
    // Whether a lifted reorder drag, not the camera alone, places some of the tiles.
    [[nodiscard]] bool followsReorder() const;
    // Whether the lifted reorder drag moves this artboard's tile.
    [[nodiscard]] bool isReordering(const QUuid &id) const;
    // "03  ·  Name", or the display name alone without a sequence index.
    [[nodiscard]] static QString titleLabelText(const VXArtboard &artboard);
    [[nodiscard]] double titleFontSize() const;
    [[nodiscard]] QRectF titleLabelRect(const VXArtboard &artboard) const;
    // The topmost shown artboard whose tile, or title band from the title zoom on, holds p.
    [[nodiscard]] std::shared_ptr<VXArtboard> artboardAt(QPointF p) const;
    // The shown artboards whose tiles meet the rectangle, in model order.
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> artboardsIntersecting(const QRectF &rect) const;
    // aspect is the image's height ÷ width.
    [[nodiscard]] QRectF imageBlockRect(const VXImageBlock &block, const VXArtboard &artboard, double aspect) const;
    // The topmost image block under p, rotation included; aspectOf gives each block's aspect.
    [[nodiscard]] const VXImageBlock *imageBlockHit(
        const VXArtboard &artboard, QPointF p, const std::function<double(const VXImageBlock &)> &aspectOf) const;

    [[nodiscard]] static double appKitWeight(FontWeight weight);

    // Replaces the measuring of title texts (tests measure without fonts).
    void setTextWidth(TextWidth measure) { m_textWidth = std::move(measure); }

private:
    const CanvasCamera &m_camera;
    const ArtboardList &m_artboards;
    const QSet<QUuid> &m_visibleIDs;
    const CanvasArtboardReorderSession *m_reorder = nullptr;
    TextWidth m_textWidth;
};
