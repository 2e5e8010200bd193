#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QStaticText>
#include <QString>

class QPainter;
class QPen;
class QRectF;
struct ArtboardGroup;
struct CanvasPaintScene;

// What the canvas draws around and over the boards' pictures: the hover and selection
// outlines, the drop target, the titles with their grips, the group's header and the
// marquee, with the laid-out texts and copied corners that keep a still frame cheap.
// The board painter owns one and hands it these passes.
class CanvasBoardChrome
{
public:
    void drawArtboardOutlines(QPainter &p, QSizeF size, CanvasPaintScene &scene);
    void drawDropTargetHighlight(QPainter &p, QSizeF size, CanvasPaintScene &scene);
    void drawArtboardTitles(QPainter &p, QSizeF size, CanvasPaintScene &scene);
    void drawGroupHeader(QPainter &p, const ArtboardGroup &group, bool dark);
    void drawMarquee(QPainter &p, CanvasPaintScene &scene);
    // Strokes a rounded rectangle as QPainter::strokePath does, from a small cached drawing
    // of its corners with the straight edges stretched from one column and one row of it.
    void drawOutline(QPainter &p, const QRectF &rect, double radius, const QPen &pen, double displayScale);

private:
    QHash<QString, QPixmap> m_outlines;
    struct TitleText {
        QStaticText text;
        double advance = 0;
    };
    const TitleText &titleText(const QString &label, const QFont &font);
    QHash<QString, TitleText> m_titleTexts;
    // The six grip dots of a title with their top-left corner at `topLeft`.
    void drawGrip(QPainter &p, QPointF topLeft, const QColor &color, bool unscaled);
    // Where the dots fall inside their first pixel, and their colour.
    struct GripKey {
        double x = 0;
        double y = 0;
        quint64 color = 0;
        bool operator==(const GripKey &) const = default;
        friend size_t qHash(const GripKey &key, size_t seed = 0) { return qHashMulti(seed, key.x, key.y, key.color); }
    };
    QHash<GripKey, QPixmap> m_grips;
    const TitleText &headerText(const QString &text, const QFont &font);
    QHash<QString, TitleText> m_headerTexts;
    QFont m_titleFont;
};
