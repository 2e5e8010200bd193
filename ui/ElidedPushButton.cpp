/*
 * Shows a button title cut with an ellipsis when the button is too narrow for it. The full title
 * stays in m_title, which sizeHint() measures and elide() cuts afresh after each resize, so the
 * text returns whole when there is room again.
 */
#include "ui/ElidedPushButton.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

ElidedPushButton::ElidedPushButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
    , m_title(title)
{
    setToolTip(title);
    // A push button's default horizontal policy, Minimum, would treat the size hint as the
    // smallest width and keep a layout from shrinking it.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QSize ElidedPushButton::sizeHint() const
{
    // Measured with the whole title, so the shown (cut) text never feeds back into the layout.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = m_title;
    const QFontMetrics metrics = fontMetrics();
    QSize content(metrics.horizontalAdvance(m_title), metrics.height());
    if (!icon().isNull()) {
        content.rwidth() += iconSize().width() + 4;
        content.setHeight(std::max(content.height(), iconSize().height()));
    }
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QSize ElidedPushButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + 4;
    // If "W…" is 20 pixels wide and there is no icon, a hint of 120 gives a minimum of 36.
    return { std::min(hint.width(), iconWidth + fontMetrics().horizontalAdvance(QStringLiteral("W…")) + 16),
        hint.height() };
}

void ElidedPushButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    elide();
}

void ElidedPushButton::elide()
{
    QStyleOptionButton option;
    initStyleOption(&option);
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    if (!icon().isNull())
        room -= iconSize().width() + 4;
    const QString shown = fontMetrics().elidedText(m_title, Qt::ElideRight, std::max(room, 0));
    // Skipping an equal text avoids a needless relayout and repaint.
    if (shown != text())
        setText(shown);
}
