#include "ui/InkButtonStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {

const char *const controlSizeProperty = "glimmet.controlSize";

QColor grey(float white)
{
    return QColor::fromRgbF(white, white, white, 1.0f);
}

} // namespace

InkButtonStyle::InkButtonStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(qApp);
}

InkButtonStyle *InkButtonStyle::shared()
{
    static QPointer<InkButtonStyle> style;
    if (!style)
        style = new InkButtonStyle;
    return style;
}

bool InkButtonStyle::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor InkButtonStyle::inkColor(bool dark)
{
    return grey(dark ? 0.92f : 0.16f);
}

QColor InkButtonStyle::fillColor(State state)
{
    if (state.pressed)
        return grey(state.dark ? 0.8f : 0.1f);
    if (state.hovered && state.enabled)
        return grey(state.dark ? 1.0f : 0.24f);
    return inkColor(state.dark);
}

QColor InkButtonStyle::labelColor(bool dark)
{
    return grey(dark ? 0.08f : 0.97f);
}

InkButtonStyle::Metrics InkButtonStyle::metrics(ControlSize size)
{
    switch (size) {
    case ControlSize::Large:
    case ControlSize::ExtraLarge:
        return { FontRole::Headline, 20, 6 };
    case ControlSize::Small:
    case ControlSize::Mini:
        return { FontRole::SubheadlineSemibold, 10, 3 };
    case ControlSize::Regular:
        break;
    }
    return { FontRole::CalloutSemibold, 18, 8 };
}

QFont InkButtonStyle::font(FontRole role, const QFont &base)
{
    QFont font = base;
    switch (role) {
    case FontRole::Headline:
        font.setWeight(QFont::Bold);
        break;
    case FontRole::CalloutSemibold:
        font.setWeight(QFont::DemiBold);
        break;
    case FontRole::SubheadlineSemibold:
        font.setWeight(QFont::DemiBold);
        font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() - 1 : font.pointSizeF());
        break;
    }
    return font;
}

void InkButtonStyle::apply(QAbstractButton *button, ControlSize size)
{
    button->setProperty(controlSizeProperty, int(size));
    button->setStyle(shared());
    button->setFont(font(metrics(size).font, QApplication::font(button)));
    button->updateGeometry();
}

InkButtonStyle::ControlSize InkButtonStyle::controlSize(const QWidget *button)
{
    const QVariant value = button ? button->property(controlSizeProperty) : QVariant();
    return value.isValid() ? ControlSize(value.toInt()) : ControlSize::Regular;
}

void InkButtonStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    widget->setAttribute(Qt::WA_Hover);
}

QSize InkButtonStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    if (type != CT_PushButton)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const Metrics m = metrics(controlSize(widget));
    return QSize(size.width() + 2 * m.horizontalPadding, size.height() + 2 * m.verticalPadding);
}

void InkButtonStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool dark = isDark(option->palette);
    const State state { .pressed = bool(option->state & State_Sunken),
        .hovered = bool(option->state & State_MouseOver),
        .enabled = bool(option->state & State_Enabled),
        .dark = dark };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!state.enabled)
        painter->setOpacity(disabledOpacity);
    const QRectF bounds = QRectF(option->rect);
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter->fillPath(capsule, fillColor(state));
    painter->setPen(labelColor(dark));
    painter->setFont(widget ? widget->font() : painter->font());
    painter->drawText(option->rect, Qt::AlignCenter | Qt::TextShowMnemonic, button->text);
    painter->restore();
}
