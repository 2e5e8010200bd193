#pragma once

#include <QFont>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <optional>

class QRectF;
struct CanvasPaintScene;

// The tiles of boards still waiting for their pictures: a card with its shadow, "Rendering…"
// and a frame, copied from one drawing per tile size and look, and drawn ahead on other
// threads for the first frame. The board painter owns one and lends it its cache of
// shadow pictures.
class CanvasWaitingTiles
{
public:
    // Drawn in full: its shadow, card, text and frame.
    void draw(QPainter &p, const QRectF &tile, double radius, CanvasPaintScene &scene, QHash<quint64, QImage> *shadows);
    // Copied from one drawing per tile size, where the painter lands it on whole device pixels.
    void drawCopied(
        QPainter &p, const QRectF &tile, double radius, CanvasPaintScene &scene, QHash<quint64, QImage> *shadows);
    // Draws the waiting tiles of the boards on screen on other threads, for a frame that
    // `font` and `hints` will paint: each size not yet drawn, once. None while a reorder
    // places the tiles; the hidden tile is left out.
    void prepare(QSizeF size, CanvasPaintScene &scene, const QFont &font, QPainter::RenderHints hints,
        const std::optional<QUuid> &hiddenTileID, bool tilesPlaced);
    [[nodiscard]] int preparedCount() const { return int(m_preparedPlaceholders.size()); }
    // How many were drawn afresh rather than copied.
    [[nodiscard]] int drawingCount() const { return m_placeholderCount; }

private:
    // What a waiting tile's drawing depends on besides its size and corners.
    struct WaitingLook {
        double cameraScale = 1;
        double displayScale = 1;
        bool dark = false;
        QFont font;
        QPainter::RenderHints hints;
    };
    // The drawings below touch no member: a tile drawn ahead runs them on another thread,
    // where `shadows`, the cache of shadow pictures, is null.
    static void paintWaitingTile(QPainter &p, const QRectF &tile, double radius, double cameraScale,
        double displayScale, bool dark, QHash<quint64, QImage> *shadows);
    // A waiting tile with its shadow around it, at whole device pixels.
    [[nodiscard]] static QImage waitingSprite(
        QSizeF tileSize, double radius, const WaitingLook &look, QHash<quint64, QImage> *shadows);
    [[nodiscard]] static int waitingSpriteMargin(double dpr);
    [[nodiscard]] static QString waitingSpriteKey(QSizeF tileSize, double radius, const WaitingLook &look);

    QHash<QString, QFuture<QImage>> m_preparedPlaceholders;
    QHash<QString, QPixmap> m_placeholders;
    int m_placeholderCount = 0;
};
