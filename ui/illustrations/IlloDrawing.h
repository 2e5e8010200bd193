#pragma once

#include "ui/StudioChrome.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <variant>

class QPainter;

// The parts the onboarding illustrations are drawn from, each in its own units at the
// painter's current origin. The scenes place them in view-box units on a stage.
namespace Illo {

using Colors = StudioChrome::IllustrationPalette;

// What a phone's screen shows.
struct LocalizedScreen {
    std::optional<QList<double>> lines; // widths of its text lines
    bool translated = false;
};
struct BlocksScreen {
};
struct ChartScreen {
};
struct EmptySlotScreen {
};
struct FilledSlotScreen {
};
struct BlankScreen {
};
using Screen = std::variant<LocalizedScreen, BlocksScreen, ChartScreen, EmptySlotScreen, FilledSlotScreen, BlankScreen>;

inline constexpr QSizeF phoneSize { 62, 130 };
inline constexpr QSizeF headlineSize { 32, 14 };
inline constexpr QSizeF tileSize { 44, 96 };
// Where a phone's screen area starts, in phone units.
inline constexpr QPointF phoneScreenOrigin { 9, 24 };

void drawPhone(QPainter &painter, const Colors &colors, double scale, const Screen &screen);
void drawHeadline(QPainter &painter, const Colors &colors, const QList<double> &lines, double scale);
void drawTile(QPainter &painter, double scale, const QColor &color);
void drawChartCard(QPainter &painter, const Colors &colors, QPointF origin);
void drawLineBars(QPainter &painter, const QList<double> &widths, const QColor &color, QPointF origin);
void drawWindowCard(QPainter &painter, const Colors &colors, double width, double height);

// Frames, crops and scales a scene: its view box fills the largest rectangle of the view
// box's aspect ratio inside what it is offered, top-left aligned.
struct Stage {
    QRectF viewBox;
    bool grid = false;
    bool ground = false;
    double cornerRadius = 0; // view-box units

    // The small square stage the square and icon presentations use.
    [[nodiscard]] static Stage small() { return { QRectF(0, 0, 56, 56), false, true, 10 }; }
    [[nodiscard]] static Stage banner(QRectF viewBox) { return { viewBox, true, false, 0 }; }

    [[nodiscard]] QSizeF fittedSize(QSizeF offered) const;
    // Draws the ground, the dot grid and then `content`, which draws in scene space.
    void paint(
        QPainter &painter, QSizeF offered, const Colors &colors, const std::function<void(QPainter &)> &content) const;
};

// The dot grid's dot centres inside a view box: every 14 units from 7, fixed to scene space.
[[nodiscard]] QList<QPointF> dotCentres(QRectF viewBox);

// Draws `draw` (content of `size` at the painter's origin) at `offset`, scaled about its
// centre and faded.
void drawPlaced(QPainter &painter, QPointF offset, QSizeF size, double scale, double opacity,
    const std::function<void(QPainter &)> &draw);

} // namespace Illo
