/*
 * Builds tips for controls, either on the control itself or on a glyph placed beside it.
 */
#include "ui/RichTip.h"

#include "ui/RichTipInfoGlyph.h"
#include "ui/RichTipModifier.h"

#include <QHBoxLayout>
#include <QWidget>

RichTipModifier *RichTip::attach(QWidget *target, const QString &title, const std::optional<QString> &message,
    const std::optional<QString> &icon, const std::optional<QKeyCombination> &shortcut, bool isEnabled)
{
    return RichTipModifier::attach(
        target, RichTipContent { .title = title, .message = message, .icon = icon, .shortcut = shortcut }, isEnabled);
}

QWidget *RichTip::withInfoGlyph(QWidget *content, const RichTipContent &tip)
{
    // Has no parent yet: the caller's layout must adopt it. Adding `content` to the inner layout
    // makes the container its parent.
    auto *container = new QWidget;
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    auto *glyph = new RichTipInfoGlyph(tip, container);
    layout->addWidget(glyph, 0, Qt::AlignVCenter);
    // Takes the spare width, so the glyph stays next to the content.
    layout->addStretch(1);
    // A suppressed tip clears any description the content had before.
    const QString hint = tip.suppressed ? QString() : tip.accessibleText();
    content->setAccessibleDescription(hint);
    container->setAccessibleDescription(hint);
    return container;
}
