/*
 * Hides splitter handles between columns by giving them a fully transparent graphics effect.
 * install() records the window, handles the splitters it already has and, on first use, puts one
 * event filter on the application. That filter calls hideDividers() again when a splitter in a
 * recorded window is resized or asked to lay out, which also covers splitters added later.
 * hideDividers() acts only on horizontal splitters with a column marked through setItemBehavior().
 */
#include "ui/ColumnDividerFix.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QList>
#include <QPointer>
#include <QSplitter>
#include <algorithm>

namespace {

const char *const behaviorProperty = "glimmet.splitViewItemBehavior";

// Every window the fix was installed in, held weakly: a closed window drops out.
QList<QPointer<QWidget>> &windows()
{
    static QList<QPointer<QWidget>> installed;
    return installed;
}

bool isTracked(const QWidget *window)
{
    return std::any_of(windows().cbegin(), windows().cend(),
        [window](const QPointer<QWidget> &tracked) { return tracked.data() == window; });
}

// The one observer of splitter resizes, shared by every window, kept for the process.
class ResizeObserver : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the application and sees the events of other objects too, so the
        // cheap type test comes before the cast and the window lookup.
        if (event->type() != QEvent::Resize && event->type() != QEvent::LayoutRequest)
            return false;
        auto *splitter = qobject_cast<QSplitter *>(watched);
        if (splitter && splitter->window() && isTracked(splitter->window()))
            ColumnDividerFix::hideDividers(splitter);
        // False lets the splitter still handle the event itself.
        return false;
    }
};

ResizeObserver *observer = nullptr;

} // namespace

void ColumnDividerFix::setItemBehavior(QWidget *column, ItemBehavior behavior)
{
    column->setProperty(behaviorProperty, int(behavior));
}

ColumnDividerFix::ItemBehavior ColumnDividerFix::itemBehavior(const QWidget *column)
{
    // An unmarked column has no such property; the invalid QVariant converts to 0, which is
    // Default.
    return ItemBehavior(column->property(behaviorProperty).toInt());
}

bool ColumnDividerFix::isInstalled(const QWidget *window)
{
    return isTracked(window);
}

void ColumnDividerFix::install(QWidget *window, bool framedWorkspaceEnabled)
{
    if (!framedWorkspaceEnabled || !window)
        return;
    auto &tracked = windows();
    // Drops windows destroyed since the last call, whose QPointer has become null.
    tracked.removeAll(QPointer<QWidget>());
    if (!isTracked(window))
        tracked.append(window);
    if (!observer) {
        observer = new ResizeObserver(qApp);
        qApp->installEventFilter(observer);
    }
    const auto splitters = window->findChildren<QSplitter *>();
    for (QSplitter *splitter : splitters)
        hideDividers(splitter);
}

bool ColumnDividerFix::isDividerHidden(const QSplitterHandle *handle)
{
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(handle->graphicsEffect());
    return effect && effect->opacity() == 0;
}

void ColumnDividerFix::hideDividers(QSplitter *splitter)
{
    if (splitter->orientation() != Qt::Horizontal)
        return;
    bool hasSideColumn = false;
    for (int i = 0; i < splitter->count() && !hasSideColumn; ++i)
        hasSideColumn = itemBehavior(splitter->widget(i)) != ItemBehavior::Default;
    if (!hasSideColumn)
        return;
    // The first handle is never shown by QSplitter; the others sit between the columns.
    for (int i = 1; i < splitter->count(); ++i) {
        QSplitterHandle *handle = splitter->handle(i);
        // This runs again on each resize, so handles already done are skipped rather than given a
        // new effect every time.
        if (!handle || isDividerHidden(handle))
            continue;
        auto *effect = new QGraphicsOpacityEffect(handle);
        effect->setOpacity(0);
        // The handle takes ownership of the effect.
        handle->setGraphicsEffect(effect);
    }
}
