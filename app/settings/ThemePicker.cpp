#include "app/settings/ThemePicker.h"

#include "app/settings/AppearanceCoordinator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double previewAspect = 1.875;
constexpr int spacing = 12;
constexpr int labelGap = 6;

const char *labelOf(UserPreferences::Theme theme)
{
    switch (theme) {
    case UserPreferences::Theme::system:
        return "System";
    case UserPreferences::Theme::light:
        return "Light";
    case UserPreferences::Theme::dark:
        return "Dark";
    }
    return "";
}

// A border drawn inside the preview's rounded shape.
QPainterPath roundedInside(QRectF rect, double inset)
{
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), 10 - inset, 10 - inset);
    return path;
}

// A small window in one palette: title bar, sidebar and content blocks.
void drawWindow(QPainter &painter, QRectF area, const QPalette &palette)
{
    painter.fillRect(area, palette.color(QPalette::Window));
    const QColor ink = palette.color(QPalette::WindowText);
    const auto faint = [&ink](double alpha) {
        QColor color = ink;
        color.setAlphaF(alpha);
        return color;
    };
    const QRectF card = area.adjusted(area.width() * 0.12, area.height() * 0.16, -area.width() * 0.12, 0);
    QPainterPath window;
    window.addRoundedRect(card, 6, 6);
    painter.fillPath(window, palette.color(QPalette::Base));
    painter.strokePath(window, QPen(faint(0.2), 1));
    painter.save();
    painter.setClipPath(window);
    painter.fillRect(QRectF(card.left(), card.top(), card.width() * 0.28, card.height()), faint(0.06));
    for (int i = 0; i < 3; ++i)
        painter.fillRect(QRectF(card.left() + 6, card.top() + 14 + i * 9, card.width() * 0.28 - 12, 4), faint(0.18));
    painter.fillRect(QRectF(card.left() + card.width() * 0.36, card.top() + 14, card.width() * 0.5, 6),
        palette.color(QPalette::Highlight));
    painter.fillRect(QRectF(card.left() + card.width() * 0.36, card.top() + 26, card.width() * 0.4, 4), faint(0.25));
    painter.restore();
}

} // namespace

ThemePicker::ThemePicker(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("general.themePicker"));
    setMinimumHeight(110);
    setCursor(Qt::PointingHandCursor);
}

void ThemePicker::setSelection(UserPreferences::Theme theme)
{
    if (theme == m_selection)
        return;
    m_selection = theme;
    update();
}

QImage ThemePicker::preview(UserPreferences::Theme theme, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (theme == UserPreferences::Theme::system) {
        // Half light, half dark, split on the diagonal.
        drawWindow(painter, area, AppearanceCoordinator::lightPalette());
        QPainterPath darkHalf;
        darkHalf.moveTo(area.topRight());
        darkHalf.lineTo(area.bottomRight());
        darkHalf.lineTo(area.bottomLeft());
        darkHalf.closeSubpath();
        painter.setClipPath(darkHalf);
        drawWindow(painter, area, AppearanceCoordinator::darkPalette());
    } else {
        drawWindow(painter, area,
            theme == UserPreferences::Theme::dark ? AppearanceCoordinator::darkPalette()
                                                  : AppearanceCoordinator::lightPalette());
    }
    return image;
}

QRect ThemePicker::optionRect(int index) const
{
    const int width = (this->width() - 2 * spacing) / 3;
    return { index * (width + spacing), 0, width, height() };
}

std::optional<UserPreferences::Theme> ThemePicker::themeAt(QPoint point) const
{
    for (int i = 0; i < 3; ++i) {
        if (optionRect(i).contains(point))
            return UserPreferences::allThemes().value(i);
    }
    return std::nullopt;
}

void ThemePicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto theme = themeAt(event->position().toPoint()))
        emit picked(*theme);
}

void ThemePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int labelHeight = fontMetrics().height();
    for (int i = 0; i < 3; ++i) {
        const UserPreferences::Theme theme = UserPreferences::allThemes().value(i);
        const QRect option = optionRect(i);
        const double previewHeight
            = std::min(option.width() / previewAspect, double(option.height() - labelGap - labelHeight));
        const QRectF image(option.left() + (option.width() - previewHeight * previewAspect) / 2, option.top(),
            previewHeight * previewAspect, previewHeight);
        QPainterPath rounded;
        rounded.addRoundedRect(image, 10, 10);
        painter.save();
        painter.setClipPath(rounded);
        painter.drawImage(image, preview(theme, image.size().toSize() * devicePixelRatioF()));
        painter.restore();
        const bool chosen = theme == m_selection;
        if (chosen) {
            painter.strokePath(roundedInside(image, 2), QPen(palette().color(QPalette::Highlight), 4));
            QColor white(Qt::white);
            white.setAlphaF(0.55);
            QPainterPath inner;
            inner.addRoundedRect(image.adjusted(4, 4, -4, -4), 6.5, 6.5);
            painter.strokePath(inner, QPen(white, 1));
        } else {
            QColor grey(Qt::gray);
            grey.setAlphaF(0.25);
            painter.strokePath(roundedInside(image, 0.5), QPen(grey, 1));
        }
        QPalette::ColorRole role = chosen ? QPalette::WindowText : QPalette::PlaceholderText;
        painter.setPen(palette().color(role));
        QFont caption = font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        painter.setFont(caption);
        painter.drawText(QRectF(option.left(), image.bottom() + labelGap, option.width(), labelHeight),
            Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(labelOf(theme)));
    }
}
