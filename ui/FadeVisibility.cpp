/*
 * Fades a widget in or out by animating the opacity of a graphics effect placed on it. The state
 * it is heading for is kept as a dynamic property on the widget, read both to skip repeated
 * requests and to decide at the end of a fade whether to hide. The effect and the animation are
 * made on the first real fade and reused afterwards.
 */
#include "ui/FadeVisibility.h"

#include "ui/UiServices.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr const char *fadeTargetProperty = "fadeVisibilityTarget";

QVariantAnimation *fadeOf(QWidget *widget)
{
    if (auto *fade
        = widget->findChild<QVariantAnimation *>(QStringLiteral("fadeVisibility"), Qt::FindDirectChildrenOnly))
        return fade;
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(1);
    // setGraphicsEffect deletes an effect the widget already has.
    widget->setGraphicsEffect(effect);
    auto *fade = new QVariantAnimation(widget);
    fade->setObjectName(QStringLiteral("fadeVisibility"));
    fade->setDuration(200);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(fade, &QVariantAnimation::valueChanged, effect,
        [effect](const QVariant &value) { effect->setOpacity(value.toDouble()); });
    QObject::connect(fade, &QVariantAnimation::finished, widget, [widget] {
        if (!widget->property(fadeTargetProperty).toBool())
            widget->setVisible(false);
    });
    return fade;
}

} // namespace

void setVisibleFading(QWidget *widget, bool visible, int durationMs)
{
    const QVariant target = widget->property(fadeTargetProperty);
    // Before the first call there is no target, so the widget's own visibility counts; isVisibleTo
    // gives it even while the parent is hidden.
    if (target.isValid() ? target.toBool() == visible : widget->isVisibleTo(widget->parentWidget()) == visible)
        return;
    widget->setProperty(fadeTargetProperty, visible);
    // A widget not on screen yet has nothing to fade from.
    if (UiServices::isMotionReduced() || !widget->window()->isVisible()) {
        if (auto *fade
            = widget->findChild<QVariantAnimation *>(QStringLiteral("fadeVisibility"), Qt::FindDirectChildrenOnly)) {
            // A fade cut short may have left the opacity at, say, 0.4, and the widget would stay
            // that faint.
            fade->stop();
            if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()))
                effect->setOpacity(1);
        }
        widget->setVisible(visible);
        return;
    }
    QVariantAnimation *fade = fadeOf(widget);
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    // Reversing a fade-out at opacity 0.4 fades in from 0.4 instead of jumping to 0.
    const double from = fade->state() == QAbstractAnimation::Running && effect ? effect->opacity() : (visible ? 0 : 1);
    fade->stop();
    fade->setDuration(durationMs);
    fade->setStartValue(from);
    fade->setEndValue(visible ? 1.0 : 0.0);
    if (visible)
        widget->setVisible(true);
    fade->start();
}
