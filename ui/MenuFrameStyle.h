#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

// The application style with menus drawn as the desktop draws its own: a surface that
// stands apart from the window behind it, a one-pixel frame and a shadow line along the
// lower and trailing edges, in both themes. Everything else is the base style's.
class MenuFrameStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Wraps the application's current style; the application owns the result.
    static void install();

    struct Colors {
        QColor surface;
        QColor frame;
        QColor shadow;
    };
    // The menu colours for a palette, so that a theme change reaches every menu.
    [[nodiscard]] static Colors colors(const QPalette &palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    [[nodiscard]] int pixelMetric(
        PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    [[nodiscard]] QIcon standardIcon(
        StandardPixmap icon, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;

private:
    explicit MenuFrameStyle(QStyle *base);
};
