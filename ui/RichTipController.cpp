/*
 * Runs the hover tips of each window through one controller, made on the first hover and found
 * again through a registry. A hover becomes a pending anchor with a delayed task, then the visible
 * anchor once the task has passed its checks. At most one of the two is set at a time, and hiding
 * clears both. Event filters end the tip on input or window changes, and closing or hiding the
 * window retires its controller.
 */
#include "ui/RichTipController.h"

#include "ui/PassivePanel.h"
#include "ui/RichTipBubble.h"
#include "ui/RichTipPlacement.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPropertyAnimation>
#include <QScreen>

namespace {

// Keys are bare addresses and do not keep a window alive, so an entry must be removed before its
// address can be reused.
QHash<const QWidget *, RichTipController *> &registry()
{
    static QHash<const QWidget *, RichTipController *> controllers;
    return controllers;
}

// The part of the widget that is not clipped away by its scroll areas and parents.
QRect visibleRect(const QWidget &view)
{
    return view.visibleRegion().boundingRect().intersected(view.rect());
}

} // namespace

RichTipController::RichTipController(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_windowKey(window)
    , m_scheduler(UiServices::currentScheduler())
    , m_panel(new PassivePanel(window))
    , m_fade(new QPropertyAnimation(m_panel, "windowOpacity", this))
{
    m_fade->setDuration(fadeMilliseconds);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    window->installEventFilter(this);
    // The connection is kept so that tearing down can cut it before the deferred deletion happens.
    m_applicationState
        = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
              if (state != Qt::ApplicationActive)
                  hide();
          });
}

RichTipController::~RichTipController()
{
    setMonitoring(false);
    // The panel is a child of the window, not of the controller, so it would otherwise stay
    // behind.
    delete m_panel.data();
    auto &controllers = registry();
    // After a teardown a new hover may have registered another controller for this window before
    // this one is deleted; that entry must stay.
    if (controllers.value(m_windowKey) == this)
        controllers.remove(m_windowKey);
}

PassivePanel *RichTipController::panel() const
{
    return m_panel.data();
}

// Gives null for a window that has had no hover yet; it never creates a controller.
RichTipController *RichTipController::forWindow(const QWidget *window)
{
    return registry().value(window);
}

void RichTipController::hoverBegan(const std::shared_ptr<RichTipAnchor> &anchor)
{
    if (!anchor || !anchor->view)
        return;
    QWidget *window = anchor->view->window();
    if (!window)
        return;
    RichTipController *controller = registry().value(window);
    if (!controller) {
        controller = new RichTipController(window);
        registry().insert(window, controller);
    }
    controller->scheduleShow(anchor);
}

// A null anchor matches the empty one of the two slots in every controller, and so hides all tips.
void RichTipController::hideTips(const RichTipAnchor *anchor)
{
    const auto controllers = registry().values();
    for (RichTipController *controller : controllers) {
        if (controller->m_pending.get() == anchor || controller->m_visible.get() == anchor)
            controller->hide();
    }
}

// A visible tip is shown again at once without a fade. A pending one needs no step here, as its
// task reads the tip when it runs, though it keeps the delay chosen earlier.
void RichTipController::anchorDidChange(const std::shared_ptr<RichTipAnchor> &anchor)
{
    const auto controllers = registry().values();
    for (RichTipController *controller : controllers) {
        const bool isVisible = controller->m_visible == anchor;
        if (!isVisible && controller->m_pending != anchor)
            continue;
        if (!anchor->isEnabled || anchor->tip.suppressed)
            controller->hide();
        else if (isVisible)
            controller->show(anchor, false);
    }
}

void RichTipController::scheduleShow(const std::shared_ptr<RichTipAnchor> &anchor)
{
    if (!anchor->isEnabled || anchor->tip.suppressed)
        return;
    const QWidget *viewWindow = anchor->view ? anchor->view->window() : nullptr;
    if (viewWindow != m_window.data())
        return;
    // Hovering the widget whose tip is already up neither hides it nor restarts the delay.
    if (m_visible == anchor)
        return;

    // Must be read before `hide()`, which clears the visible anchor and sets the time of the last
    // hide.
    const bool recentlyHidden = m_lastHide && Clock::seconds(m_scheduler->now() - *m_lastHide) < warmWindow;
    const bool warm = m_visible != nullptr || recentlyHidden;
    hide();
    m_pending = anchor;
    setMonitoring(true);

    // Warmth wins over eagerness: moving on from a visible or just hidden tip uses the warm delay
    // even for an eager one.
    const double delay = warm ? warmShowDelay : anchor->tip.eager ? eagerShowDelay : showDelay;
    // Taken after `hide()` has raised it. If the task holds 5 and another hide makes it 6, the
    // task returns without showing anything.
    const qint64 generation = m_generation;
    QPointer<RichTipController> self(this);
    // Held weakly, so a waiting task does not prolong the anchor's life.
    std::weak_ptr<RichTipAnchor> weakAnchor = anchor;
    m_showTask = m_scheduler->schedule(Clock::fromSeconds(delay), [self, weakAnchor, generation] {
        const auto anchor = weakAnchor.lock();
        if (!self || !anchor || self->m_generation != generation || self->m_pending != anchor)
            return;
        self->show(anchor, true);
    });
}

bool RichTipController::hasAttachedSheet() const
{
    const auto children = m_window->findChildren<QWidget *>();
    for (const QWidget *child : children) {
        // The tip's own panel is also a window below this one and is left out.
        if (child != m_panel.data() && child->isWindow() && child->isVisible()
            && child->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

// Asked when the tip is about to appear, since the window, the widget or the application may have
// changed during the delay. A widget scrolled wholly out of sight counts as not showable.
bool RichTipController::canShow(const RichTipAnchor &anchor) const
{
    if (!anchor.isEnabled || anchor.tip.suppressed || !anchor.view || !m_window)
        return false;
    const QWidget &view = *anchor.view;
    return view.window() == m_window && m_window->isVisible() && !m_window->isMinimized()
        && UiServices::isApplicationActive() && !hasAttachedSheet() && view.isVisible() && !visibleRect(view).isEmpty();
}

void RichTipController::show(const std::shared_ptr<RichTipAnchor> &anchor, bool animated)
{
    if (!anchor || !m_panel || !canShow(*anchor)) {
        hide();
        return;
    }
    m_pending.reset();
    // The work item has run; dropping its handle must not look like a cancel.
    (void)std::exchange(m_showTask, Cancellable());
    // Comes before the size query, which measures the bubble's current tip.
    m_panel->bubble()->setTip(anchor->tip);

    const QWidget &view = *anchor->view;
    const QRect local = visibleRect(view);
    const QRect anchorRect(view.mapToGlobal(local.topLeft()), local.size());
    QRect area;
    // The centre may lie on no screen, for instance when a window hangs over an edge. Then the
    // window's own screen is used, and failing that an area grown around the anchor.
    if (const QScreen *screen = QGuiApplication::screenAt(anchorRect.center()))
        area = screen->availableGeometry();
    else if (const QScreen *screen = m_window->screen())
        area = screen->availableGeometry();
    else
        area = anchorRect.adjusted(-RichTipPlacement::fallbackGrowth, -RichTipPlacement::fallbackGrowth,
            RichTipPlacement::fallbackGrowth, RichTipPlacement::fallbackGrowth);

    const QSize size = m_panel->bubble()->fittingSize(RichTipPlacement::sizeLimit(area));
    const QRect frame = RichTipPlacement::frame(anchorRect, area, size, UiServices::currentPointerPosition().x());
    // A top-level window does not inherit its parent's palette by default, so it is copied on each
    // show.
    m_panel->setPalette(m_window->palette());
    m_panel->setGeometry(frame);
    // Stopping a fade leaves the opacity where it was, so it is set to full for a tip updated
    // halfway through.
    m_fade->stop();
    m_panel->setWindowOpacity(1.0);
    m_panel->show();
    m_panel->raise();
    m_panel->update();
    m_visible = anchor;
    if (animated && !UiServices::isMotionReduced())
        m_fade->start();
}

// May be called at any time, also with nothing shown. Raising the generation makes a task that
// still runs after the cancel do nothing.
void RichTipController::hide()
{
    ++m_generation;
    m_showTask.cancel();
    m_pending.reset();
    // Only a tip that was really visible warms the next one; dropping a pending one does not.
    if (m_visible)
        m_lastHide = m_scheduler->now();
    m_visible.reset();
    m_fade->stop();
    if (m_panel)
        m_panel->hide();
    setMonitoring(false);
}

void RichTipController::tearDown()
{
    hide();
    if (m_window)
        m_window->removeEventFilter(this);
    disconnect(m_applicationState);
    auto &controllers = registry();
    // Removed at once rather than on deletion, so the next hover gets a fresh controller.
    if (controllers.value(m_windowKey) == this)
        controllers.remove(m_windowKey);
    // Deferred because this runs inside the controller's own event filter, which still has to
    // return.
    deleteLater();
}

// The application-wide filter sees every event of the GUI thread, so it is in place only while a
// tip is pending or visible.
void RichTipController::setMonitoring(bool on)
{
    if (on == m_monitoring)
        return;
    m_monitoring = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool RichTipController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The window's own filter stays on between tips. While monitoring, a window event can arrive
    // through both filters; a second hide then only raises the generation.
    if (watched == m_window.data()) {
        switch (type) {
        case QEvent::Close:
        case QEvent::Hide:
            tearDown();
            return false;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowDeactivate:
        case QEvent::WindowBlocked:
            hide();
            return false;
        case QEvent::WindowStateChange:
            if (m_window->isMinimized())
                hide();
            return false;
        default:
            break;
        }
    }
    if (!m_monitoring)
        return false;
    // Any click, key, scroll or pinch ends the tip; the event still reaches its target.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::NativeGesture:
        hide();
        break;
    case QEvent::Show:
        // The panel's own show event passes here too and must not end the tip, so only menus
        // count.
        if (qobject_cast<QMenu *>(watched))
            hide();
        break;
    default:
        break;
    }
    return false;
}
