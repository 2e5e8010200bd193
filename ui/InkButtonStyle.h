#pragma once

#include <QColor>
#include <QFont>
#include <QProxyStyle>

class QAbstractButton;

// The look of primary actions: a capsule of near-black ink (near-white in a dark
// appearance) with semibold text, lighter under the pointer and darker when pressed.
// Set on a button with apply(); the control size is a property of the button.
class InkButtonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    enum class ControlSize { Mini, Small, Regular, Large, ExtraLarge };
    enum class FontRole { Headline, CalloutSemibold, SubheadlineSemibold };
    struct Metrics {
        FontRole font;
        int horizontalPadding;
        int verticalPadding;
        bool operator==(const Metrics &) const = default;
    };
    struct State {
        bool pressed = false;
        bool hovered = false;
        bool enabled = true;
        bool dark = false;
    };

    static constexpr qreal disabledOpacity = 0.45;

    // The shared ink: grey 0.92 in a dark appearance, 0.16 in a light one.
    [[nodiscard]] static QColor inkColor(bool dark);
    [[nodiscard]] static QColor inkColor(const QPalette &palette) { return inkColor(isDark(palette)); }
    [[nodiscard]] static bool isDark(const QPalette &palette);
    // Pressed first, then hovered (enabled only), then the ink.
    [[nodiscard]] static QColor fillColor(State state);
    // Dark text on the light ink, light text on the dark ink.
    [[nodiscard]] static QColor labelColor(bool dark);
    [[nodiscard]] static Metrics metrics(ControlSize size);
    [[nodiscard]] static QFont font(FontRole role, const QFont &base);

    static void apply(QAbstractButton *button, ControlSize size = ControlSize::Regular);
    [[nodiscard]] static ControlSize controlSize(const QWidget *button);
    // The style every ink button shares.
    [[nodiscard]] static InkButtonStyle *shared();

    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;
    QSize sizeFromContents(
        ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

private:
    InkButtonStyle();
};
