/*
 * Ties a tip to a widget through a child object that filters the widget's events and is recorded
 * in a dynamic property. Changes to the tip, the flag or the widget's enabled state go through
 * refresh(), which rewrites the widget's texts and copies the state into a shared anchor. Calls to
 * the controller pass that anchor: entering starts a hover with it, while leaving, hiding and
 * destruction withdraw it.
 */
#include "ui/RichTipModifier.h"

#include "ui/RichTipController.h"

#include <QEvent>
#include <QWidget>

namespace {
const char *const modifierProperty = "glimmet.richTipModifier";
}

RichTipModifier::RichTipModifier(QWidget *target, const RichTipContent &tip, bool isEnabled)
    : QObject(target)
    , m_target(target)
    , m_tip(tip)
    , m_isEnabled(isEnabled)
{
    // Stored as a plain QObject pointer because find() asks the variant for that type before
    // casting back.
    target->setProperty(modifierProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    target->installEventFilter(this);
    refresh();
}

RichTipModifier::~RichTipModifier()
{
    // The controller can hold its own reference to the anchor, so a pending or visible tip has to
    // be withdrawn here.
    RichTipController::hideTips(m_anchor.get());
}

RichTipModifier *RichTipModifier::attach(QWidget *target, const RichTipContent &tip, bool isEnabled)
{
    if (RichTipModifier *existing = find(target)) {
        // Updating in place keeps the same anchor, so a tip already on show still belongs to this
        // widget.
        existing->m_tip = tip;
        existing->m_isEnabled = isEnabled;
        existing->refresh();
        return existing;
    }
    return new RichTipModifier(target, tip, isEnabled);
}

RichTipModifier *RichTipModifier::find(const QWidget *target)
{
    return target ? qobject_cast<RichTipModifier *>(target->property(modifierProperty).value<QObject *>()) : nullptr;
}

void RichTipModifier::setTip(const RichTipContent &tip)
{
    m_tip = tip;
    refresh();
}

void RichTipModifier::setEnabled(bool isEnabled)
{
    m_isEnabled = isEnabled;
    refresh();
}

bool RichTipModifier::isActive() const
{
    return m_isEnabled && m_target && m_target->isEnabled() && !m_tip.suppressed;
}

QString RichTipModifier::plainToolTip(const RichTipContent &tip, bool active)
{
    if (tip.suppressed || active)
        return {};
    // A message that is set wins even when it is an empty string; the title serves only when there
    // is none.
    return tip.message.value_or(tip.title);
}

QString RichTipModifier::accessibilityHint(const RichTipContent &tip, bool active)
{
    if (tip.suppressed)
        return {};
    if (active)
        return tip.accessibleText();
    return tip.message.value_or(tip.title);
}

void RichTipModifier::refresh()
{
    if (!m_target)
        return;
    const bool active = isActive();
    m_target->setToolTip(plainToolTip(m_tip, active));
    m_target->setAccessibleDescription(accessibilityHint(m_tip, active));
    m_anchor->view = m_target;
    // The texts and the view are written on every call, but the controllers hear only of a real
    // change.
    if (m_anchor->tip == m_tip && m_anchor->isEnabled == active)
        return;
    m_anchor->tip = m_tip;
    m_anchor->isEnabled = active;
    RichTipController::anchorDidChange(m_anchor);
}

bool RichTipModifier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target.data())
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        if (isActive())
            RichTipController::hoverBegan(m_anchor);
        else
            RichTipController::hideTips(m_anchor.get());
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        RichTipController::hideTips(m_anchor.get());
        break;
    case QEvent::EnabledChange:
        // isActive() reads the widget's own enabled state, so disabling it brings the plain
        // tooltip back and deactivates the anchor.
        refresh();
        break;
    default:
        break;
    }
    // Events are only observed; the widget still handles them itself.
    return false;
}
