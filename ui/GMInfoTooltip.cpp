/*
 * Puts an info glyph beside a control and explains the control from there, in one of two forms
 * chosen once in the constructor. The plain form hands the content and tip to RichTip and creates
 * no button. The popover form makes a glyph button whose clicks and pointer entry lead to
 * setPresented, which builds the popover on first use and afterwards shows and hides the same one.
 * Dismissals by the user come back through setPresented too, so that its flag matches what is on
 * screen.
 */
#include "ui/GMInfoTooltip.h"

#include "ui/GMPopover.h"
#include "ui/GMTooltip.h"
#include "ui/RichTip.h"
#include "ui/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

GMInfoTooltip::GMInfoTooltip(QWidget *content, const Config &config, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!usesPopover()) {
        layout->setSpacing(0);
        layout->addWidget(RichTip::withInfoGlyph(content, config.tip));
        return;
    }
    layout->setSpacing(6);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    // A suppressed tip clears the description, so assistive tools are not told what the tip would
    // hide.
    content->setAccessibleDescription(config.tip.suppressed ? QString() : config.tip.accessibleText());
    m_infoButton = new QToolButton(this);
    m_infoButton->setObjectName(QStringLiteral("infoTooltip.button"));
    m_infoButton->setAutoRaise(true);
    m_infoButton->setIcon(SymbolIcon::secondaryIcon(QStringLiteral("info.circle")));
    // Without the symbol the button would be blank, so a circled letter stands in.
    if (m_infoButton->icon().isNull())
        m_infoButton->setText(QStringLiteral("\u24D8"));
    m_infoButton->setAccessibleName(config.tip.title);
    // The filter is what lets pointer entry open the popover without a click.
    m_infoButton->installEventFilter(this);
    // Pressing only ever opens it; closing is the popover's own business.
    connect(m_infoButton, &QToolButton::clicked, this, [this] { setPresented(true); });
    layout->addWidget(m_infoButton, 0, Qt::AlignVCenter);
    layout->addStretch(1);
}

bool GMInfoTooltip::usesPopover() const
{
    return GMTooltip::usesPopover(m_config.sticky, m_config.learnMoreURL);
}

void GMInfoTooltip::setMessage(const QString &message)
{
    if (m_config.tip.message == message)
        return;
    const bool hadMessage = m_config.tip.message.has_value();
    m_config.tip.message = message;
    // A popover not built yet needs nothing more, since buildPopover reads the stored message.
    if (!m_popover)
        return;
    // Changing the label in place lets an open popover stay open.
    if (auto *label = m_popover->findChild<QLabel *>(QStringLiteral("infoTooltip.message")); label && hadMessage)
        label->setText(message);
}

void GMInfoTooltip::buildPopover()
{
    // The button is both the popover's parent and its anchor, so the popover is destroyed with it.
    m_popover = new GMPopover(m_infoButton);
    m_popover->setObjectName(QStringLiteral("infoTooltip.popover"));
    m_popover->setFixedWidth(popoverWidth);
    // The popover has already hidden itself here. Without this call m_isPresented would stay true
    // and the next request to open would be ignored.
    connect(m_popover, &GMPopover::dismissedByUser, this, [this] { setPresented(false); });
    auto *column = new QVBoxLayout(m_popover);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(m_config.tip.title, m_popover);
    title->setObjectName(QStringLiteral("infoTooltip.title"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    title->setWordWrap(true);
    header->addWidget(title, 1);
    QToolButton *close = m_popover->makeCloseButton(QStringLiteral("infoTooltip.closeButton"), tr("Close help"));
    connect(close, &QToolButton::clicked, this, [this] { setPresented(false); });
    header->addWidget(close);
    column->addLayout(header);

    if (m_config.tip.message) {
        auto *message = new QLabel(*m_config.tip.message, m_popover);
        message->setObjectName(QStringLiteral("infoTooltip.message"));
        message->setWordWrap(true);
        message->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(message);
    }
    // Text and address are both needed for a link; an address alone still selects the popover form
    // but adds no link.
    if (m_config.learnMoreText && m_config.learnMoreURL) {
        column->addWidget(m_popover->makeLearnMoreLink(
            QStringLiteral("infoTooltip.learnMore"), *m_config.learnMoreText, *m_config.learnMoreURL));
    }
}

void GMInfoTooltip::setPresented(bool presented)
{
    // The plain form has no button to anchor a popover to, so there the call does nothing.
    if (presented == m_isPresented || !m_infoButton)
        return;
    // Hiding from here does not emit dismissedByUser, so the call does not come back round.
    m_isPresented = presented;
    if (presented) {
        if (!m_popover)
            buildPopover();
        m_popover->open(m_config.preferredEdge);
    } else if (m_popover) {
        m_popover->hide();
    }
}

bool GMInfoTooltip::eventFilter(QObject *watched, QEvent *event)
{
    // Reaching the glyph opens the popover at once; leaving it does nothing.
    if (watched == m_infoButton && event->type() == QEvent::Enter)
        setPresented(true);
    // The event is passed on, so the button keeps its own hover look.
    return false;
}
