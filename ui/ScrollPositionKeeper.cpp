#include "ui/ScrollPositionKeeper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <algorithm>

ScrollPositionKeeper::ScrollPositionKeeper(QAbstractScrollArea *area)
    : QObject(area)
    , m_area(area)
{
    QScrollBar *bar = area->verticalScrollBar();
    m_wanted = bar->value();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_restoring)
            m_wanted = value;
    });
    // A focused control that a rebuild hides would hand the focus to the next control,
    // which the area then scrolls into view: the area's viewport takes the focus instead.
    qApp->installEventFilter(this);
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int minimum, int maximum) {
        // The slider's own clamp follows this signal; the kept position goes first.
        m_restoring = true;
        bar->setValue(std::clamp(m_wanted, minimum, maximum));
        m_restoring = false;
    });
}

ScrollPositionKeeper *ScrollPositionKeeper::install(QAbstractScrollArea *area)
{
    if (!area)
        return nullptr;
    if (auto *existing = area->findChild<ScrollPositionKeeper *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ScrollPositionKeeper(area);
}

void ScrollPositionKeeper::reset()
{
    m_wanted = 0;
    m_area->verticalScrollBar()->setValue(0);
}

bool ScrollPositionKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Hide)
        return false;
    auto *hidden = qobject_cast<QWidget *>(watched);
    QWidget *focused = QApplication::focusWidget();
    QWidget *viewport = m_area->viewport();
    if (hidden && focused && viewport->isAncestorOf(hidden) && (hidden == focused || hidden->isAncestorOf(focused)))
        viewport->setFocus(Qt::OtherFocusReason);
    return false;
}
