#include "app/studio/StudioToastView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StudioToastView::StudioToastView(QWidget *parent)
    : QFrame(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_secondLine(new QLabel(this))
{
    setObjectName(QStringLiteral("studio.toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#studio\\.toast { background: palette(window); border: 1px solid rgba(0,0,0,40);"
                                 " border-radius: 18px; }"));
    m_title->setObjectName(QStringLiteral("studio.toast.title"));
    m_secondLine->setObjectName(QStringLiteral("studio.toast.secondLine"));
    m_title->setTextFormat(Qt::PlainText);
    m_secondLine->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    QFont captionFont = m_secondLine->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    m_secondLine->setFont(captionFont);
    m_secondLine->setForegroundRole(QPalette::PlaceholderText);
    m_icon->setFixedWidth(22);
    m_icon->setVisible(false);

    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    text->addWidget(m_title);
    text->addWidget(m_secondLine);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(m_icon);
    row->addLayout(text);
}

void StudioToastView::setPayload(const StudioToastPayload &payload)
{
    m_title->setText(payload.title);
    const auto line = payload.secondLine();
    // One line: a long message is cut rather than wrapped.
    const QString shown = line ? m_secondLine->fontMetrics().elidedText(*line, Qt::ElideRight, 360) : QString();
    m_secondLine->setText(shown);
    m_secondLine->setVisible(line.has_value());
    // The success icon is drawn from the pair of symbols only.
    const bool hasIcon = payload.symbol && payload.completionSymbol;
    m_icon->setVisible(hasIcon);
    m_icon->setText(hasIcon ? QStringLiteral("\u2713") : QString());
    adjustSize();
}

QString StudioToastView::titleText() const
{
    return m_title->text();
}
