#pragma once

#include "canvas/VXSelection.h"
#include "canvas/ui/boards/CanvasBoardChrome.h"
#include "canvas/ui/boards/CanvasWaitingTiles.h"
#include "canvas/view/CanvasGeometry.h"

#include <QColor>
#include <QFont>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QSet>
#include <QSizeF>
#include <QUuid>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class ArtboardImageStore;
class QPainter;
struct CanvasViewState;

// What one frame of the canvas draws from: the view's state, the artboards, the
// selection and the engine's images (none without an engine).
struct CanvasPaintScene {
    CanvasViewState &state;
    const CanvasGeometry::ArtboardList &artboards;
    const QSet<VXSelection> &selection;
    const ArtboardImageStore *images = nullptr;
    bool dark = false;
    double displayScale = 1;
    bool roundCorners = true;
    // The artboard whose block is being edited: its outline fades out with the zoom.
    std::optional<QUuid> editedArtboardID;
    // Where known, the places in `artboards` of the shown boards whose tiles meet the
    // region nearbyRegion() gives; a pass leaves the others, which it would not draw.
    const std::vector<size_t> *nearby = nullptr;
};

// Each board a pass looks at, in model order: the nearby ones where known, else every one.
template <typename Visit>
void forEachBoard(const CanvasGeometry::ArtboardList &artboards, const std::vector<size_t> *nearby, Visit &&visit)
{
    if (!nearby) {
        for (const auto &artboard : artboards)
            visit(artboard);
        return;
    }
    for (const size_t i : *nearby) {
        if (i < artboards.size())
            visit(artboards[i]);
    }
}

// The entrance decisions one tile pass takes; the view applies them after the pass.
struct EntranceFrame {
    QSet<QUuid> drawn;
    QList<QUuid> arrived;
    QList<QUuid> started;
    QList<QUuid> finished;
    QList<QUuid> commit;
};

// The drawing passes of the canvas, with the caches that keep a frame cheap: board
// images scaled once per zoom step, the blurred tile shadow per tile size, and the dot
// grid as one pixmap per spacing and canvas size. A board drawn twice at the same size
// also keeps a copy at its exact device pixels, so a still frame only copies pixels.
// Drawing keeps no other state.
class CanvasBoardPainter
{
public:
    static constexpr double entranceDuration = 0.3;
    // The largest the entrance card grows, halfway through.
    static constexpr double entranceLargestScale = 1.045;

    // Inside the framed workspace the surface takes the card's elevated colour.
    void setWorkspaceFramed(bool framed)
    {
        if (framed == m_framed)
            return;
        m_framed = framed;
        m_grid = {};
        m_preparedGrid.reset();
        m_fade = {};
    }
    [[nodiscard]] bool isWorkspaceFramed() const { return m_framed; }

    void drawGrid(QPainter &p, QSizeF size, CanvasPaintScene &scene);
    // Starts drawing the grid a frame of this size and zoom would draw on another thread,
    // so that the window's first frame finds it ready. Nothing once a grid is drawn.
    void prepareGrid(QSizeF size, double cameraScale, double displayScale, bool dark);
    [[nodiscard]] bool hasPreparedGrid() const { return m_preparedGrid.has_value(); }
    // Tiles in model order, and the entrance step of the artboards in their entrance.
    void drawArtboardTiles(QPainter &p, QSizeF size, CanvasPaintScene &scene, double now, EntranceFrame &entrance);
    // The outlines, titles, header and marquee around and over the tiles; the passes below
    // hand their work to it.
    [[nodiscard]] CanvasBoardChrome &chrome() { return m_chrome; }
    void drawArtboardOutlines(QPainter &p, QSizeF size, CanvasPaintScene &scene)
    {
        m_chrome.drawArtboardOutlines(p, size, scene);
    }
    void drawArtboardTitles(QPainter &p, QSizeF size, CanvasPaintScene &scene)
    {
        m_chrome.drawArtboardTitles(p, size, scene);
    }
    // The dragged tile of a reorder, raised above the row by `lift` (0 at rest to 1): its
    // snapshot clipped to the tile's shape, or a light grey stand-in when there is none.
    void drawLiftedTile(QPainter &p, const QRectF &tile, const std::optional<QImage> &snapshot, double cornerRadius,
        double lift, double displayScale);
    // The dashed slot where a reorder's dragged tile lands.
    static void drawReorderSlot(QPainter &p, const QRectF &slot, double cornerRadius, bool dark);

    // A reorder drag places the tiles of its row; its dragged tile is left to the drag.
    void setTilePlacement(std::function<std::optional<QRectF>(const QUuid &)> placement, std::optional<QUuid> hidden)
    {
        m_tilePlacement = std::move(placement);
        m_hiddenTileID = std::move(hidden);
    }

    // A tile still waiting for its picture, drawn in full: its shadow, card, text and frame.
    void drawWaitingTile(QPainter &p, const QRectF &tile, double radius, CanvasPaintScene &scene)
    {
        m_waitingTiles.draw(p, tile, radius, scene, &m_shadows);
    }
    // Draws the waiting tiles of the boards on screen on other threads, for a frame that
    // `font` and `hints` will paint: each size not yet drawn, once.
    void prepareWaitingTiles(QSizeF size, CanvasPaintScene &scene, const QFont &font, QPainter::RenderHints hints)
    {
        m_waitingTiles.prepare(size, scene, font, hints, m_hiddenTileID, bool(m_tilePlacement));
    }
    [[nodiscard]] int preparedWaitingTileCount() const { return m_waitingTiles.preparedCount(); }

    void drawOutline(QPainter &p, const QRectF &rect, double radius, const QPen &pen, double displayScale)
    {
        m_chrome.drawOutline(p, rect, radius, pen, displayScale);
    }

    // Elevated in the framed workspace, as the card it lies on.
    [[nodiscard]] static QColor surfaceColor(bool dark, bool framed);
    [[nodiscard]] static double tileCornerRadius(const QRectF &tile, bool roundCorners);
    [[nodiscard]] static bool isOnCanvas(const QRectF &tile, QSizeF size);
    // Beyond it a board is neither drawn nor drawn ahead, and its picture is let go; a
    // tile counts as nearby where its extent, either way round, opens onto it.
    [[nodiscard]] static QRectF nearbyRegion(QSizeF size) { return keptAroundView(size); }
    [[nodiscard]] static bool isNearby(const QRectF &tile, QSizeF size);
    // The tile moved onto whole device pixels, where its cached image is copied; the
    // outlines hug that place.
    [[nodiscard]] static QRectF pixelAligned(const QRectF &tile, double displayScale);
    // 1 at 22 % and above, 0 at 18 % and below.
    [[nodiscard]] static double labelFade(double scale);
    // Grows past full size and settles: 0 at the start, 1.045 halfway, 1 at the end.
    [[nodiscard]] static double entranceScale(double progress);
    // The width of the image drawn for a tile: the next quarter-octave step.
    [[nodiscard]] static int zoomStepWidth(double pixelWidth);

    // Builds the pictures of boards up to a view away that are not yet drawn at their zoom
    // step, between frames, until `budget` has passed; true when some are left. A frame
    // that scrolls them in then only copies them.
    bool prepareSpritesAhead(QSizeF size, CanvasPaintScene &scene, std::chrono::nanoseconds budget);

    // What the store's pictures changed since the last tile pass, of the boards it drew
    // or told ahead; those others draw nothing from them.
    struct PictureChanges {
        // Where the changed tiles, with their shadows, were drawn.
        QRegion damage;
        std::vector<QUuid> changed;
        // A changed board lies ahead of the view: its picture is drawn ahead again.
        bool ahead = false;
    };
    // Takes them: asked again, the same change is not told twice.
    [[nodiscard]] PictureChanges takePictureChanges(const ArtboardImageStore &images);

    // How many board images were scaled, for the checks of the caches.
    [[nodiscard]] int scaledImageCount() const { return m_scaledImageCount; }
    // How many of them redrew only the rows whose lines changed.
    [[nodiscard]] int bandsRedrawnCount() const { return m_bandsRedrawnCount; }
    // How many waiting tiles were drawn afresh rather than copied.
    [[nodiscard]] int placeholderDrawingCount() const { return m_waitingTiles.drawingCount(); }

private:
    // A reorder places tiles elsewhere than the boards lie: every board is looked at then.
    [[nodiscard]] const std::vector<size_t> *nearby(const CanvasPaintScene &scene) const
    {
        return m_tilePlacement || m_hiddenTileID ? nullptr : scene.nearby;
    }
    std::function<std::optional<QRectF>(const QUuid &)> m_tilePlacement;
    std::optional<QUuid> m_hiddenTileID;
    void drawTile(
        QPainter &p, const QUuid &id, const QRectF &tile, double radius, const QImage *image, CanvasPaintScene &scene);
    void drawEntranceTile(
        QPainter &p, const VXArtboard &artboard, const QRectF &tile, double progress, CanvasPaintScene &scene);
    struct BoardSprite {
        qint64 imageKey = 0;
        // Of the picture drawn: a board drawn again unchanged, as in its settle passes,
        // hands over the same pixels under a new key.
        QSize imageSize;
        // A hash of each line's pixels: an edit that changes a few lines of the picture
        // redraws only the rows of the sprite they land on.
        std::vector<size_t> imageLines;
        // Those of the picture the canvas was told of, before it draws it.
        qint64 toldImageKey = 0;
        std::vector<size_t> toldImageLines;
        int width = 0;
        bool round = true;
        bool dark = false;
        // View points of shadow around the tile.
        double padding = 0;
        QPixmap pixmap;
        // The pixmap resampled to the device pixels the tile last covered twice in a row.
        QPixmap exact;
        QSize lastPixels;
    };
    void drawSprite(QPainter &p, BoardSprite &sprite, const QRectF &target, double displayScale);
    [[nodiscard]] static bool spriteIsCurrent(
        const BoardSprite &sprite, const QImage &image, const QRectF &tile, const CanvasPaintScene &scene);
    // Where boards are about to scroll in, and beyond which their pictures are let go.
    [[nodiscard]] static QRectF aheadOfView(QSizeF size);
    [[nodiscard]] static QRectF keptAroundView(QSizeF size);
    BoardSprite &boardSprite(const QUuid &id, const QImage &image, const QRectF &tile, CanvasPaintScene &scene);

    // Drops the pictures of boards that left the document; a board scrolled away keeps its own.
    void pruneSprites(const CanvasGeometry::ArtboardList &artboards);
    // The whole device pixels the tile pass is about to cover with opaque board pictures;
    // empty where the painter's transform would not meet them exactly.
    [[nodiscard]] QRegion opaqueTileCover(const QPainter &p, QSizeF size, CanvasPaintScene &scene) const;
    void drawTopFade(QPainter &p, QSizeF size, bool dark, double dpr);
    // A board the last tile pass told ahead or drew: the picture it found (0 for none),
    // and where it drew the tile with its shadow, or, off the canvas, the width it told.
    struct PictureSeen {
        QUuid id;
        qint64 imageKey = 0;
        QRect area;
        int aheadWidth = 0;
        // Where the tile was drawn, when it was.
        QRectF tile;
    };
    // The rows of the canvas a board's new picture changes where its sprite redraws only
    // the lines that changed: those lines and a margin, across the tile and its shadow.
    // None where the sprite is drawn again in full, or the picture is the same.
    [[nodiscard]] std::optional<QRect> changedRows(const PictureSeen &seen, const QImage &image);
    std::vector<PictureSeen> m_picturesSeen;
    QHash<QUuid, BoardSprite> m_boards;
    // The shadow pictures, shared by the boards' pictures and the waiting tiles.
    QHash<quint64, QImage> m_shadows;
    // The lifted tile's shadow, drawn anew only while its lift changes it.
    QHash<quint64, QImage> m_liftedShadows;
    CanvasWaitingTiles m_waitingTiles;
    CanvasBoardChrome m_chrome;
    // What the grid picture depends on.
    struct GridKey {
        double spacing = -1;
        QSizeF size;
        double dpr = 1;
        bool dark = false;
        bool framed = false;
        bool operator==(const GridKey &) const = default;
    };
    [[nodiscard]] GridKey gridKey(QSizeF size, double cameraScale, double displayScale, bool dark) const;
    // Opaque, with the surface under the dots.
    [[nodiscard]] static QImage renderGrid(const GridKey &key, const QList<QRectF> &dots);
    QImage m_grid;
    GridKey m_gridKey;
    struct PreparedGrid {
        GridKey key;
        QFuture<QImage> picture;
    };
    std::optional<PreparedGrid> m_preparedGrid;
    QPixmap m_fade;
    bool m_fadeDark = false;
    bool m_framed = false;
    int m_scaledImageCount = 0;
    int m_bandsRedrawnCount = 0;
};
