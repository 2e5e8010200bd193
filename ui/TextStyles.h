#pragma once

#include <QFont>

class QWidget;

// The design's text styles as fonts derived from the widget's own body font. The design
// sets its body at 13 points; every other style keeps its size relative to that, so a
// desktop with a larger or smaller body font scales them all alike. The caption keeps
// the size the rest of the application gives it.
namespace TextStyles {

enum class Style { title2, title3, headline, body, callout, subheadline, caption, caption2 };

// Size relative to the body font.
[[nodiscard]] double scale(Style style);
[[nodiscard]] QFont font(Style style, const QFont &body);
// Sets `widget`'s font to `style` derived from its current font.
void apply(QWidget *widget, Style style);
// The system's fixed-width font in `style`, sized from `body`.
[[nodiscard]] QFont monospaced(Style style, const QFont &body);

} // namespace TextStyles
