/*
 * Provides a floating panel that is placed beside an anchor widget and closes on an outside click
 * or Escape. open measures the content, has frameFor compute a position within the screen, and
 * shows the panel. While it is shown it filters the whole application's events, and a dismissal
 * hides it before dismissedByUser is emitted. The two make functions build parts that the owner
 * adds to its own layout.
 */
#include "ui/GMPopover.h"

#include "ui/SymbolIcon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

GMPopover::GMPopover(QWidget *anchor)
    : QFrame(anchor, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_anchor(anchor)
{
    // The panel takes no focus, so the user's window stays active and key presses go there; this
    // is why Escape is caught by a filter on the application.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
}

QRect GMPopover::frameFor(const QRect &anchor, QSize size, Qt::Edge edge, const QRect &area)
{
    const int centreX = anchor.x() + anchor.width() / 2;
    const int centreY = anchor.y() + anchor.height() / 2;
    QPoint origin;
    switch (edge) {
    case Qt::TopEdge:
        // For an anchor at (100, 50) of 20 by 20 and a size of 200 by 80, the centre is 110, so x
        // is 10 and y is 50 - 6 - 80 = -36, which an area starting at 0 moves to 0.
        origin = QPoint(centreX - size.width() / 2, anchor.y() - gap - size.height());
        break;
    case Qt::BottomEdge:
        // Top plus height is used because QRect::bottom() is one pixel less.
        origin = QPoint(centreX - size.width() / 2, anchor.y() + anchor.height() + gap);
        break;
    case Qt::LeftEdge:
        origin = QPoint(anchor.x() - gap - size.width(), centreY - size.height() / 2);
        break;
    case Qt::RightEdge:
        origin = QPoint(anchor.x() + anchor.width() + gap, centreY - size.height() / 2);
        break;
    }
    if (area.isValid()) {
        // The outer max wins when the popover is larger than the area, so its left and top edges
        // stay in view.
        origin.setX(std::max(area.left(), std::min(origin.x(), area.left() + area.width() - size.width())));
        origin.setY(std::max(area.top(), std::min(origin.y(), area.top() + area.height() - size.height())));
    }
    return QRect(origin, size);
}

void GMPopover::open(Qt::Edge edge)
{
    // The anchor is held by a QPointer, which turns null once the widget is destroyed.
    if (!m_anchor)
        return;
    adjustSize();
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen *screen = m_anchor->screen();
    // With no screen the area is an invalid rectangle, and frameFor then skips the clamping.
    setGeometry(frameFor(
        anchorRect, sizeHint().expandedTo(minimumSize()), edge, screen ? screen->availableGeometry() : QRect()));
    show();
    raise();
}

void GMPopover::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    qApp->installEventFilter(this);
}

void GMPopover::hideEvent(QHideEvent *event)
{
    // Hiding ends the filtering, however it came about, so a hidden popover reports no dismissals.
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool GMPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Window objects see mouse presses too; the cast gives null for them and they are ignored.
        auto *widget = qobject_cast<QWidget *>(watched);
        // A click on the anchor belongs to the anchor's own handling.
        if (widget && widget->window() != this && widget != m_anchor.data()
            && !(m_anchor && m_anchor->isAncestorOf(widget))) {
            // The press is not consumed, so the widget under the pointer still receives it.
            hide();
            emit dismissedByUser();
        }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        hide();
        emit dismissedByUser();
        // Escape is consumed, so it does not also close a dialog underneath.
        return true;
    }
    return false;
}

QLabel *GMPopover::makeLearnMoreLink(const QString &objectName, const QString &text, const QUrl &url)
{
    auto *link = new QLabel(this);
    link->setObjectName(objectName);
    link->setTextFormat(Qt::RichText);
    // Both values go in with one arg call: a second call could take the "%2" of an encoded "%2F"
    // in the address for a placeholder. Escaping keeps quotes and angle brackets from breaking the
    // markup.
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped()));
    link->setOpenExternalLinks(true);
    return link;
}

QToolButton *GMPopover::makeCloseButton(const QString &objectName, const QString &accessibleName)
{
    auto *close = new QToolButton(this);
    close->setObjectName(objectName);
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::secondaryIcon(QStringLiteral("xmark.circle.fill")));
    if (close->icon().isNull())
        close->setText(QStringLiteral("\u2715"));
    close->setAccessibleName(accessibleName);
    return close;
}
