/*
 * Sets up a frameless, input-transparent tool-tip window and keeps the bubble inside it stretched
 * over its whole area.
 */
#include "ui/PassivePanel.h"

#include "ui/RichTipBubble.h"

PassivePanel::PassivePanel(QWidget *window)
    : QWidget(window,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput
            | Qt::NoDropShadowWindowHint)
    , m_bubble(new RichTipBubble(this))
{
    setObjectName(QStringLiteral("richTip.panel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lets the window beneath show through wherever the bubble paints nothing, as outside its
    // rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PassivePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bubble->setGeometry(rect());
}
