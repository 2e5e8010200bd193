#pragma once

#include "model/core/ImageRef.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXShadowStyle.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "render/board/SpanSeamEdge.h"
#include "render/overlay/OverlayImageCache.h"
#include "render/overlay/OverlayPicture.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QTransform>
#include <QUuid>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// Lays a board's rendered devices, its neighbours' overhanging strips, their drop
// shadows, the background and the text-and-image overlay into the picture the user
// sees. Works on the CPU in premultiplied ARGB32; blending happens on sRGB-encoded
// values. Safe to call from several threads at once.
class LiveCompositor
{
public:
    // Where a strip is cut from a neighbour's render and how it lands on this board.
    struct StripCut {
        int cropX = 0;
        int cropWidth = 0;
        std::optional<VXShadowStyle> shadow;
        // When both are set, this region casts the shadow instead of the strip's own.
        std::optional<int> shadowCropX;
        std::optional<int> shadowCropWidth;
        SpanSeamEdge seamEdge = SpanSeamEdge::leading;
        // The source x that lands on the seam; default the region's seam-side edge.
        std::optional<double> seamSourceX;
        // Source pixels to board pixels; scaleY defaults to the board height over the
        // strip height, scaleX to scaleY.
        std::optional<double> scaleX;
        std::optional<double> scaleY;
        friend bool operator==(const StripCut &, const StripCut &) = default;
    };
    // A strip of a neighbour's render that shows on this board because a device of the
    // neighbour overhangs the shared edge.
    struct SpanStrip : StripCut {
        // The neighbour's render, top row first.
        QImage texture;
    };

    // The board's own columns inside a render widened by overhanging devices.
    struct CenterCrop {
        int originX = 0;
        int sourceWidth = 0;
        int outputWidth = 0;
        bool fullFrame = true;
        friend bool operator==(const CenterCrop &, const CenterCrop &) = default;
    };

    LiveCompositor() = default;
    // Keeps decoded background pictures up to this many bytes.
    explicit LiveCompositor(qint64 backgroundCacheBytes)
        : m_backgroundImageCache(maxCachedBackgrounds, backgroundCacheBytes)
    {
    }
    LiveCompositor(const LiveCompositor &) = delete;
    LiveCompositor &operator=(const LiveCompositor &) = delete;

    // `texture` is the board's render (devices on transparency, top row first). Nothing
    // when it has no area; the caller then keeps its previous image. With `reducedWidth`
    // narrower than the picture, a picture that needs no layer at full size (a frame with
    // nothing in it over a flat colour) is made at that width, as `reducedPicture` would
    // reduce it; any other comes at full size.
    [[nodiscard]] std::optional<QImage> composite(const QImage &texture, const QUuid &artboardID,
        const std::optional<VXArtboardBackgroundStyle> &backgroundStyle,
        const std::optional<VXShadowStyle> &shadowStyle, const std::optional<OverlayPicture> &overlayImage,
        const std::vector<SpanStrip> &inboundStrips, CenterCrop centerCrop, bool applyBackgroundOverride,
        int reducedWidth = 0) const;

    // The lock of the background image cache and the background overrides. The export
    // pipeline installs overrides while holding it.
    [[nodiscard]] std::mutex &cacheLock() const { return m_cacheLock; }
    // Call with cacheLock() held.
    [[nodiscard]] QHash<QUuid, QImage> &backgroundOverrides() { return m_backgroundOverrides; }
    // Convenience forms that take the lock themselves.
    void setBackgroundOverride(const QUuid &artboardID, const QImage &image);
    // The decoded background pictures kept for the next composite, within these bounds.
    static constexpr int maxCachedBackgrounds = 32;
    static constexpr qint64 maxCachedBackgroundBytes = 128LL * 1024 * 1024;
    [[nodiscard]] int cachedBackgroundCount() const;
    [[nodiscard]] qint64 cachedBackgroundBytes() const;
    void clearCachedBackgrounds();

    // Drop shadows kept for the next composites of the same pictures: a board's readback
    // is composited again for each edit of its texts or background, and its shadow
    // depends only on the readback, the style and the size. A shadow is kept once its
    // picture is composited a second time, so an export, which composites each readback
    // once, holds no full-size shadows it never uses. The newest few are kept.
    static constexpr int maxCachedShadows = 2;
    [[nodiscard]] int cachedShadowCount() const;
    // How many shadows have been blurred and coloured since this compositor was made.
    [[nodiscard]] int shadowsMade() const;
    void clearCachedShadows();

    // What lies under the overlay, kept for the next composites of the same layers: an
    // edit of a board's texts changes only the overlay, so its frame, shadows and
    // background need not be drawn again. Kept, like the shadows, once the same layers are
    // composited a second time, and only for the canvas (a composite given the width the
    // canvas shows): an export composites each board once. One is kept, the edited board's, as
    // the engine keeps that board's frame alone once the document is at rest.
    static constexpr int maxCachedUnderlays = 1;
    [[nodiscard]] int cachedUnderlayCount() const;
    void clearCachedUnderlays();

    // Overlays reduced to the width the canvas shows a board over a flat colour at, by the
    // overlay's cache key: a board is composited for the canvas again after its settle
    // passes with the same overlay, and the smooth reduction of a full-size overlay was
    // most of what a text board cost an export through the window. The newest few are kept.
    static constexpr int maxReducedOverlays = 4;
    // Unused memory of the canvas's pictures of boards over a flat colour, kept for the
    // next pictures of their size: a board edited as a person types is composited again
    // at every key, and a fresh picture costs a page fault per 4 KiB. A few phone boards'
    // worth, so that an export that replaces every board's picture gives the rest back to
    // the system at once.
    static constexpr qsizetype keptCanvasPictureBytes = qsizetype(4) << 20;

    // The width of the picture composite() makes from a render this wide.
    [[nodiscard]] static int outputWidth(int textureWidth, CenterCrop centerCrop);
    // Gradient and image backgrounds drawn once for every board that has the same one
    // at the same size; the newest few are kept. Plain colours are filled in place.
    static constexpr int maxSharedBackgrounds = 2;
    [[nodiscard]] int sharedBackgroundCount() const;

    // The background alone at the given size; nothing when it cannot be drawn.
    [[nodiscard]] std::optional<QImage> renderBackground(
        const VXArtboardBackgroundStyle &style, int width, int height) const;
    // The rectangle an image of `imageSize` takes inside `bounds` under a fill mode.
    [[nodiscard]] static QRectF fillRect(QSizeF imageSize, const QRectF &bounds, FillMode fill);
    // A background picture: a local file, or an application resource by name.
    [[nodiscard]] static std::optional<QImage> decodeBackgroundImage(const ImageRef &ref);

private:
    // What a shadow is cast from: a picture (by its cache key, which changes with its
    // pixels), the part of it that casts, and where that lands in the output.
    struct ShadowCaster {
        qint64 pictureKey = 0;
        QRect part;
        QTransform toOutput;
        friend bool operator==(const ShadowCaster &, const ShadowCaster &) = default;
    };
    struct ShadowKey {
        ShadowCaster caster;
        VXShadowStyle style;
        QSize outputSize;
        [[nodiscard]] bool operator==(const ShadowKey &other) const
        {
            return caster == other.caster && style == other.style && outputSize == other.outputSize;
        }
    };
    struct CachedShadow {
        ShadowKey key;
        QImage image;
        QTransform toOutput;
    };

    // A strip as its layers are drawn from it: its picture by cache key, and its cut.
    struct StripKey {
        qint64 texture = 0;
        StripCut cut;
        [[nodiscard]] bool operator==(const StripKey &other) const = default;
    };
    // The layers under the overlay, by the inputs they are drawn from.
    struct UnderlayKey {
        qint64 texture = 0;
        CenterCrop crop;
        QSize outputSize;
        std::optional<VXArtboardBackgroundStyle> background;
        qint64 backgroundOverride = 0;
        std::optional<VXShadowStyle> shadow;
        std::vector<StripKey> strips;
        [[nodiscard]] bool operator==(const UnderlayKey &other) const = default;
    };
    struct CachedUnderlay {
        UnderlayKey key;
        QImage image;
    };
    // The kept underlay of `key`, or nothing, with `keep` set when these layers were seen
    // once before and are to be kept this time; notes a key seen for the first time.
    [[nodiscard]] std::optional<QImage> cachedUnderlay(const UnderlayKey &key, bool &keep) const;
    void keepUnderlay(CachedUnderlay underlay) const;

    [[nodiscard]] std::optional<QImage> backgroundImage(const ImageRef &ref) const;
    struct SharedBackground {
        VXArtboardBackgroundStyle style;
        QSize size;
        QImage image;
    };
    // The background of this style and size, drawn or taken from the shared ones.
    [[nodiscard]] std::optional<QImage> sharedBackground(const VXArtboardBackgroundStyle &style, QSize size) const;
    // The cached shadow of this caster, style and output size, if there is one.
    [[nodiscard]] std::optional<CachedShadow> cachedShadow(
        const ShadowCaster &caster, const VXShadowStyle &style, QSize outputSize) const;
    void keepShadow(CachedShadow shadow) const;

    mutable std::mutex m_cacheLock;
    mutable OverlayImageCache m_backgroundImageCache { maxCachedBackgrounds, maxCachedBackgroundBytes };
    QHash<QUuid, QImage> m_backgroundOverrides;
    mutable std::mutex m_sharedBackgroundLock;
    // Newest first.
    mutable std::deque<SharedBackground> m_sharedBackgrounds;
    // `overlay` reduced to `size`, drawn or taken from the kept ones.
    [[nodiscard]] OverlayPicture reducedOverlay(const OverlayPicture &overlay, QSize size) const;
    struct ReducedOverlay {
        qint64 overlayKey = 0;
        QSize size;
        OverlayPicture image;
    };
    mutable Scene3DPictureBuffers m_canvasPictures { keptCanvasPictureBytes };
    mutable std::mutex m_reducedOverlayLock;
    // Newest first.
    mutable std::deque<ReducedOverlay> m_reducedOverlays;
    mutable std::mutex m_shadowLock;
    // Newest first.
    mutable std::deque<CachedShadow> m_shadows;
    static constexpr int maxShadowsSeenOnce = 16;
    // Shadows made once and not kept, newest first: only their keys.
    mutable std::deque<ShadowKey> m_shadowsSeenOnce;
    mutable int m_shadowsMade = 0;
    mutable std::mutex m_underlayLock;
    // Newest first.
    mutable std::deque<CachedUnderlay> m_underlays;
    static constexpr int maxUnderlaysSeenOnce = 16;
    mutable std::deque<UnderlayKey> m_underlaysSeenOnce;
};
