#pragma once

#include "model/core/FontWeight.h"
#include "render/overlay/TextMeshDescriptor.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <vector>

class QPainter;

// Lays out and draws one text layer. Stateless; safe on any thread.
//
// Ligatures off: Qt 6.4 cannot switch OpenType features per font, so the text is given
// to the shaper with a zero-width non-joiner between neighbouring characters of scripts
// whose ligatures are optional (Latin, Greek, Cyrillic and neutral characters). The
// non-joiner stops substitutions (ligatures, contextual alternates) but is skipped by
// positioning, so advances and kerning, and therefore the layout, stay as they are.
class TextTextureFactory
{
public:
    // A stretch of text with or without strong emphasis.
    struct Run {
        QString text;
        bool strong = false;
        friend bool operator==(const Run &, const Run &) = default;
    };

    // One ring of an outline stroke: samples evenly around a circle of this radius.
    struct StrokeRing {
        double radius = 0;
        int samples = 0;
        friend bool operator==(const StrokeRing &, const StrokeRing &) = default;
    };

    // Draws `descriptor` with its top-left corner at (x, y) and the given available
    // width, all in the painter's current coordinates (points). Shadow and stroke sizes
    // are device pixels. Returns the rectangle the text takes, outset for strokes, or a
    // null rectangle when nothing was laid out.
    static QRectF drawText(const TextMeshDescriptor &descriptor, QPainter &painter, double x, double y, double width);
    // The rectangle drawText() would return, from the layout alone: nothing is drawn.
    [[nodiscard]] static QRectF measureText(const TextMeshDescriptor &descriptor, double x, double y, double width);

    // The width of the text on one line at its size, its line breaks taken out (points).
    [[nodiscard]] static double oneLineWidth(const TextMeshDescriptor &descriptor);
    // The text of each line drawText() lays out in that width, as typed but for the
    // emphasis markers, each without the break that ends it.
    [[nodiscard]] static QStringList lineTexts(const TextMeshDescriptor &descriptor, double width);

    // What drawText() puts onto its painter: `image` at `topLeft` in device pixels (none
    // when nothing is drawn), and the rectangle it returns.
    struct Layer {
        QImage image;
        QPoint topLeft;
        QRectF bounds;
    };
    // The same drawing for a painter whose world transform is `toDevice`.
    [[nodiscard]] static Layer drawTextLayer(
        const TextMeshDescriptor &descriptor, const QTransform &toDevice, double x, double y, double width);
    // drawTextLayer() through a small process-wide cache, so that an overlay drawn again
    // after one block changed redraws only that block. Safe on any thread.
    [[nodiscard]] static Layer cachedTextLayer(
        const TextMeshDescriptor &descriptor, const QTransform &toDevice, double x, double y, double width);
    // The cache keeps at most this many layers and bytes, the newest first.
    static constexpr int maxCachedLayers = 32;
    static constexpr qint64 maxCachedLayerBytes = 16LL * 1024 * 1024;
    [[nodiscard]] static int cachedLayerCount();
    static void clearCachedLayers();

    // The family, else a face with that PostScript or full name, else the system font.
    [[nodiscard]] static QFont resolveFont(const QString &family, FontWeight weight, bool italic, double size);
    // "System Default" becomes the system font's family.
    [[nodiscard]] static QString effectiveFamily(const QString &fontFamily);
    [[nodiscard]] static QString systemFamily();
    // Inline Markdown emphasis: markers removed; text between double markers is strong.
    // A text without "*" and "_" is taken as it stands.
    [[nodiscard]] static std::vector<Run> makeAttributedText(const QString &string);
    // The text as the shaper gets it when ligatures are off.
    [[nodiscard]] static QString applyLigatureSetting(const QString &text, bool enabled);
    // The sampling of an outline of the given width (empty for 0 or less).
    [[nodiscard]] static std::vector<StrokeRing> strokeRings(double width);
};
