#include "appstore/ui/VXMetadataActionButton.h"

#include "platform/Scheduler.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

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
}

void VXMetadataActionButton::configure(
    const QString &title, const QString &systemImage, bool isBusy, const std::optional<QString> &tooltip)
{
    m_title = title;
    m_tooltip = tooltip;
    m_busy = isBusy;
    if (m_systemImage != systemImage) {
        m_systemImage = systemImage;
        setIcon(SymbolIcon::icon(systemImage));
    }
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
    RichTipModifier::attach(this, RichTipContent { m_tooltip.value_or(m_title) }, true);
}

void VXMetadataActionButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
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
    const QRect iconRect(QPoint((width() - 16) / 2, (height() - 16) / 2), QSize(16, 16));
    if (m_busy) {
        // A small spinner in the symbol's place.
        QPen pen(palette().color(QPalette::PlaceholderText), 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawArc(iconRect.adjusted(3, 3, -3, -3), 90 * 16, -270 * 16);
        return;
    }
    icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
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

void VXMetadataCopyButton::update(const QString &fieldLabel, const QString &text, const QString &languageKey)
{
    // A new text or language ends a pending confirmation.
    if (m_updated && (text != m_text || languageKey != m_languageKey))
        setConfirmation(std::nullopt);
    m_updated = true;
    m_fieldLabel = fieldLabel;
    m_text = text;
    m_languageKey = languageKey;
    refresh();
}

void VXMetadataCopyButton::copyClicked()
{
    setConfirmation(m_copy && m_copy() ? std::optional(QUuid::createUuid()) : std::nullopt);
}

void VXMetadataCopyButton::setConfirmation(std::optional<QUuid> id)
{
    m_confirmationID = id;
    m_confirmationTask.cancel();
    if (id) {
        const auto delay
            = std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(confirmationSeconds));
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
    setAccessibleName((isCopied() ? tr("Copied ") : tr("Copy ")) + m_fieldLabel);
    setEnabled(!m_text.isEmpty());
}

void VXMetadataCopyButton::hideEvent(QHideEvent *event)
{
    VXMetadataActionButton::hideEvent(event);
    if (m_confirmationID)
        setConfirmation(std::nullopt);
}
