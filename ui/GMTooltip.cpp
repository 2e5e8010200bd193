/*
 * Shows an explanation for a target widget, as a plain rich tip or as a popover. The plain form
 * passes its content to RichTipModifier and installs no event filter here. In the popover form the
 * filter turns pointer, click and hide events on the target into scheduled or immediate calls of
 * setPresented. One task handle serves both the delayed opening and the delayed closing, so each
 * new pointer event cancels what was pending. The popover is built on first opening and kept for
 * later ones.
 */
#include "ui/GMTooltip.h"

#include "ui/GMPopover.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

// The tooltip becomes a child of the target, so the caller need not keep or delete the pointer.
GMTooltip *GMTooltip::attach(QWidget *target, const Config &config)
{
    return new GMTooltip(target, config);
}

GMTooltip::GMTooltip(QWidget *target, const Config &config)
    : QObject(target)
    , m_target(target)
    , m_config(config)
    , m_scheduler(UiServices::currentScheduler())
{
    if (!usesPopover(config.sticky, config.learnMoreURL)) {
        // Delays and placement are the rich tip's; edge, delay and width play no part.
        RichTipModifier::attach(
            target, RichTipContent { .title = config.title, .message = config.message, .icon = config.icon });
        return;
    }
    target->installEventFilter(this);
}

void GMTooltip::setMessage(const QString &message)
{
    if (message == m_config.message)
        return;
    m_config.message = message;
    if (!usesPopover(m_config.sticky, m_config.learnMoreURL)) {
        // The rich tip's content is handed over whole, so title and icon go along with the new
        // message.
        if (m_target)
            RichTipModifier::attach(
                m_target, RichTipContent { .title = m_config.title, .message = message, .icon = m_config.icon });
        return;
    }
    // The popover is built again with the new text the next time it opens.
    if (m_popover && !m_isPresented) {
        m_popover->deleteLater();
        // setPresented builds a popover just when this pointer is null, so clearing it is what
        // brings in the new text.
        m_popover = nullptr;
    }
}

void GMTooltip::buildPopover()
{
    m_popover = new GMPopover(m_target);
    m_popover->setObjectName(QStringLiteral("tooltip.popover"));
    m_popover->setFixedWidth(m_config.maxWidth);
    // Keeps m_isPresented in step when the popover closes itself; otherwise the next hover would
    // find it true and open nothing.
    connect(m_popover, &GMPopover::dismissedByUser, this, [this] { setPresented(false); });

    auto *column = new QVBoxLayout(m_popover);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // Leaving the target does not close a sticky popover, so it gets a close button.
    if (m_config.sticky) {
        auto *closeRow = new QHBoxLayout;
        closeRow->setContentsMargins(16, 12, 16, 0);
        closeRow->addStretch(1);
        QToolButton *close = m_popover->makeCloseButton(QStringLiteral("tooltip.closeButton"), tr("Close"));
        connect(close, &QToolButton::clicked, this, [this] { setPresented(false); });
        closeRow->addWidget(close);
        column->addLayout(closeRow);
    }
    auto *mainRow = new QHBoxLayout;
    mainRow->setSpacing(16);
    // The close row above already brings a top margin of 12, so a sticky popover needs less space
    // here.
    mainRow->setContentsMargins(20, m_config.sticky ? 8 : 20, 20, 20);
    if (m_config.icon) {
        auto *icon = new QLabel(m_popover);
        icon->setFixedSize(28, 28);
        icon->setPixmap(SymbolIcon::secondaryIcon(*m_config.icon).pixmap(28, 28));
        mainRow->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto *text = new QVBoxLayout;
    text->setSpacing(8);
    auto *title = new QLabel(m_config.title, m_popover);
    title->setObjectName(QStringLiteral("tooltip.title"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    title->setWordWrap(true);
    text->addWidget(title);
    auto *message = new QLabel(m_config.message, m_popover);
    message->setObjectName(QStringLiteral("tooltip.message"));
    message->setWordWrap(true);
    message->setForegroundRole(QPalette::PlaceholderText);
    text->addWidget(message);
    // An address without text makes this a popover but adds no link.
    if (m_config.learnMoreText && m_config.learnMoreURL) {
        QLabel *link = m_popover->makeLearnMoreLink(
            QStringLiteral("tooltip.learnMore"), *m_config.learnMoreText, *m_config.learnMoreURL);
        link->setContentsMargins(0, 8, 0, 0);
        text->addWidget(link);
    }
    mainRow->addLayout(text, 1);
    column->addLayout(mainRow);
}

void GMTooltip::setPresented(bool presented)
{
    // Repeated requests end here, so entering the target again does not reopen or move an open
    // popover.
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    if (presented) {
        if (!m_popover)
            buildPopover();
        m_popover->open(m_config.preferredEdge);
    } else if (m_popover) {
        m_popover->hide();
    }
}

void GMTooltip::pointerEntered()
{
    // This drops a delayed closing as well: a pointer that returns during the grace period keeps
    // the popover open.
    m_hoverTask.cancel();
    // With a delay of 0.1 s, a pointer that crosses the target in 0.05 s opens nothing, because
    // pointerLeft cancels the task.
    m_hoverTask = m_scheduler->schedule(Clock::fromSeconds(m_config.hoverDelay), [this] { setPresented(true); });
}

void GMTooltip::pointerLeft()
{
    m_hoverTask.cancel();
    // The pending opening is cancelled even for a sticky tip; one that is already open stays.
    if (m_config.sticky)
        return;
    const auto now = m_scheduler->now();
    // A click at 10.0 s sets the limit to 10.9 s. Leaving at 10.3 s then closes at 10.9 s, while
    // leaving at 11.0 s closes at once.
    if (m_suppressAutoCloseUntil && now < *m_suppressAutoCloseUntil) {
        m_hoverTask = m_scheduler->scheduleAt(*m_suppressAutoCloseUntil, [this] { setPresented(false); });
        return;
    }
    setPresented(false);
}

bool GMTooltip::eventFilter(QObject *watched, QEvent *event)
{
    // Once the target is gone m_target is null, and no watched object matches it.
    if (watched != m_target.data())
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        pointerEntered();
        break;
    case QEvent::Leave:
        pointerLeft();
        break;
    case QEvent::MouseButtonRelease:
        // A click must not make the popover vanish as the pointer moves off to use it.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_suppressAutoCloseUntil = m_scheduler->now() + Clock::fromSeconds(clickGrace);
        break;
    case QEvent::Hide:
        // A hidden target leaves nothing to explain, so this closes sticky popovers too, and the
        // cancel keeps a pending task from opening one beside an invisible widget.
        m_hoverTask.cancel();
        setPresented(false);
        break;
    default:
        break;
    }
    // The filter just observes; the target still handles its own events.
    return false;
}
