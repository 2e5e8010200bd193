#pragma once

#include <QColor>
#include <QPalette>
#include <optional>

// The studio palette: a few fixed colours and the colours that depend on the colour
// scheme and a control's state. sRGB; materials are flat colours here.
namespace StudioChrome {

enum class ColorScheme { light, dark };

struct HandleColors {
    QColor fill;
    QColor foreground;
    QColor border;
    friend bool operator==(const HandleColors &, const HandleColors &) = default;
};

// `from` moved toward `to` by `amount` (0 to 1), opaque.
[[nodiscard]] QColor mixedColor(const QColor &from, const QColor &to, double amount);

[[nodiscard]] QColor brandColor();
[[nodiscard]] QColor brandTextColor();
[[nodiscard]] QColor warmInkColor();
// The platform's standard yellow, one fixed sRGB value: a new text background's box.
[[nodiscard]] QColor standardYellow();
[[nodiscard]] QColor lightChromeColor();
[[nodiscard]] QColor accentBlueColor();

[[nodiscard]] QColor primaryInkColor(ColorScheme scheme);
// The primary ink of the scheme a palette shows (InkButtonStyle::isDark).
[[nodiscard]] QColor primaryInkColor(const QPalette &palette);
[[nodiscard]] QColor secondaryInkColor(ColorScheme scheme);
// The canvas surface; `elevated` inside the framed workspace.
[[nodiscard]] QColor surfaceColor(ColorScheme scheme, bool elevated);
// A round canvas handle: `active` (its tool is the current one) wins over `hovered`.
[[nodiscard]] HandleColors handleColors(ColorScheme scheme, bool active, bool hovered);
// The chrome behind the side columns; none in the light scheme with transparency
// allowed, where the translucent material shows.
[[nodiscard]] std::optional<QColor> chromeBackgroundFill(ColorScheme scheme, bool reduceTransparency);
// The framed workspace card's one-pixel border.
[[nodiscard]] QColor workspaceBorderColor(ColorScheme scheme, bool increasedContrast);
// The one-pixel line between columns of the classic workspace.
[[nodiscard]] QColor columnEdgeHairlineColor(ColorScheme scheme);

// The colours shared by the drawn illustrations: the artboard chooser's device hero and the
// onboarding pictures.
struct IllustrationPalette {
    QColor stage; // device bodies
    QColor fill; // screens, and the ground under captions
    QColor stroke; // outlines and small hardware details
    QColor accent;
    QColor onAccent; // marks drawn on the accent
    QColor card; // the linked folder's screenshot cards
    QColor folderBack;
    QColor folderFront;
};
[[nodiscard]] IllustrationPalette illustrationPalette(ColorScheme scheme);

} // namespace StudioChrome
