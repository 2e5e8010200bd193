/*
 * Draws a small square tool button whose symbol can cross-fade into the next one, and builds a
 * copy button with a timed confirmation on top of it. State comes in through configure(), which
 * stores it, decides whether to fade and asks for a repaint; painting reads the stored state. The
 * copy button tracks a running confirmation by an id. Starting and ending one both go through
 * setConfirmation(), which resets the timer and then calls refresh() to turn the state back into a
 * configure() call.
 */
#include "appstore/ui/VXMetadataActionButton.h"

#include "platform/Scheduler.h"
#include "ui/RichTipModifier.h"
#include "ui/SmallSpinner.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <chrono>

VXMetadataActionButton::VXMetadataActionButton(QWidget *parent)
    : QToolButton(parent)
{
    setFixedSize(28, 28);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    setAttribute(Qt::WA_Hover);
    m_spinner = new SmallSpinner(12, this);
    // (28 - 12) / 2 = 8 pixels on each side centres the spinner; a change of the button's size has
    // to be repeated here and in the fixed size above.
    m_spinner->move((28 - 12) / 2, (28 - 12) / 2);
    m_spinner->hide();
    m_swapAnimation.setStartValue(0.0);
    m_swapAnimation.setEndValue(1.0);
    // The replace effect at speed 1.5 over an ease-in-out of 0.2 s.
    m_swapAnimation.setDuration(symbolSwapMilliseconds);
    m_swapAnimation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_swapAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_swap = value.toDouble();
        QToolButton::update();
    });
}

void VXMetadataActionButton::configure(
    const QString &title, const QString &systemImage, bool isBusy, const std::optional<QString> &tooltip)
{
    m_title = title;
    m_tooltip = tooltip;
    m_busy = isBusy;
    // A repeated call with the same symbol must not restart a fade, and refresh() calls this on
    // every text update.
    if (m_systemImage != systemImage) {
        const bool swapping = !m_systemImage.isEmpty() && isVisible() && !UiServices::isMotionReduced();
        // The outgoing icon has to be taken before setIcon() replaces it.
        m_previousIcon = swapping ? icon() : QIcon();
        m_systemImage = systemImage;
        setIcon(SymbolIcon::secondaryIcon(systemImage));
        // Stopped before m_swap is set, so a fade still running cannot overwrite the new start
        // value.
        m_swapAnimation.stop();
        m_swap = swapping ? 0 : 1;
        if (swapping)
            m_swapAnimation.start();
    }
    m_spinner->setVisible(isBusy);
    setText(title);
    setAccessibleName(title);
    refreshTip();
    QToolButton::update();
}

double VXMetadataActionButton::contentOpacity() const
{
    return isEnabled() || m_busy ? 1.0 : 0.4;
}

void VXMetadataActionButton::refreshTip()
{
    // Without a tooltip the title serves as the tip, so the copy button's tip follows its state.
    RichTipModifier::attach(this, RichTipContent { m_tooltip.value_or(m_title) }, true);
}

void VXMetadataActionButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // Opacity, hover fill and icon mode depend on the enabled state.
    if (event->type() == QEvent::EnabledChange)
        QToolButton::update();
}

void VXMetadataActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(contentOpacity());
    if (underMouse() && isEnabled()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 7, 7);
        QColor hover = palette().color(QPalette::WindowText);
        hover.setAlphaF(0.07);
        painter.fillPath(shape, hover);
    }
    // While busy the spinner stands in the symbol's place.
    if (m_busy)
        return;
    const QRect iconRect(QPoint((width() - 16) / 2, (height() - 16) / 2), QSize(16, 16));
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    // The fade multiplies into the opacity already set: disabled at m_swap 0.25, the old symbol
    // gets 0.4 * 0.75 = 0.3 and the new one 0.1.
    const double opacity = painter.opacity();
    if (m_swap < 1 && !m_previousIcon.isNull()) {
        painter.setOpacity(opacity * (1 - m_swap));
        m_previousIcon.paint(&painter, iconRect, Qt::AlignCenter, mode);
    }
    painter.setOpacity(opacity * m_swap);
    icon().paint(&painter, iconRect, Qt::AlignCenter, mode);
}

VXMetadataCopyButton::VXMetadataCopyButton(
    std::function<bool()> copy, std::shared_ptr<Scheduler> scheduler, QWidget *parent)
    : VXMetadataActionButton(parent)
    , m_copy(std::move(copy))
    , m_scheduler(scheduler ? std::move(scheduler) : Scheduler::mainThread())
{
    connect(this, &QToolButton::clicked, this, &VXMetadataCopyButton::copyClicked);
    refresh();
}

// Hides QWidget::update(), so a repaint of a copy button has to be requested as
// QToolButton::update().
void VXMetadataCopyButton::update(const QString &fieldLabel, const QString &text, const QString &languageKey)
{
    // A new text or language ends a pending confirmation.
    if (m_updated && (text != m_text || languageKey != m_languageKey))
        setConfirmation(std::nullopt);
    // Set after the check, so the first call never counts as a change.
    m_updated = true;
    m_fieldLabel = fieldLabel;
    m_text = text;
    m_languageKey = languageKey;
    refresh();
}

void VXMetadataCopyButton::copyClicked()
{
    // A failed copy also clears a confirmation still showing from an earlier click.
    setConfirmation(m_copy && m_copy() ? std::optional(QUuid::createUuid()) : std::nullopt);
}

void VXMetadataCopyButton::setConfirmation(std::optional<QUuid> id)
{
    m_confirmationID = id;
    // A second click after 1 s thus confirms until 2.5 s, not 1.5 s.
    m_confirmationTask.cancel();
    if (id) {
        const auto delay
            = std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(confirmationSeconds));
        // The remembered id keeps a late task from ending a newer confirmation.
        m_confirmationTask = m_scheduler->schedule(delay, [this, remembered = *id] {
            if (m_confirmationID == remembered)
                setConfirmation(std::nullopt);
        });
    }
    refresh();
}

void VXMetadataCopyButton::refresh()
{
    configure(isCopied() ? tr("Copied") : tr("Copy"),
        isCopied() ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), false);
    // Must follow configure(), which sets the accessible name to the bare title.
    setAccessibleName((isCopied() ? tr("Copied ") : tr("Copy ")) + m_fieldLabel);
    setEnabled(!m_text.isEmpty());
}

void VXMetadataCopyButton::hideEvent(QHideEvent *event)
{
    VXMetadataActionButton::hideEvent(event);
    if (m_confirmationID)
        setConfirmation(std::nullopt);
}
