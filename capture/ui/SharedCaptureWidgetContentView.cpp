/*
 * Keeps one capture panel in step with the window manager's current simulator and carries out
 * showing, hiding, placing and moving it. Each attachment change runs follow(), which updates the
 * panel, replaces it or retires it. While there is no panel, present() shows a placeholder
 * instead, made on first use. The widgets have no parent, so this class deletes them itself.
 */
#include "capture/ui/SharedCaptureWidgetContentView.h"

#include "capture/ModifiedCaptureWidgetContentView.h"
#include "capture/ui/CaptureWidgetPanel.h"
#include "capture/ui/CaptureWidgetPlaceholder.h"
#include "platform/Scheduler.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The default factory, used when the constructor gets no other. The content already observes
// capture requests and has its settings resolved before a panel is built on it.
std::shared_ptr<ModifiedCaptureWidgetContentView> sharedCaptureContent(const CaptureWidgetAttachment &attachment)
{
    auto content = ModifiedCaptureWidgetContentView::make(
        attachment, { Scheduler::mainThread(), std::make_shared<SimulatorCommands>() });
    content->observeCaptureRequests();
    content->resolveSettings();
    return content;
}

} // namespace

SharedCaptureWidgetContentView::SharedCaptureWidgetContentView(
    SharedCaptureWidgetWindowManager &windows, MakeContent make)
    : m_windows(windows)
    , m_make(make ? std::move(make) : MakeContent(sharedCaptureContent))
{
    m_observation = m_windows.currentAttachmentChanged().subscribe([this](bool) { follow(); });
    // Picks up a simulator that was already current before the subscription.
    follow();
}

SharedCaptureWidgetContentView::~SharedCaptureWidgetContentView()
{
    // Cancelled first, so that no attachment change can run follow() while the widgets are being
    // deleted.
    m_observation.cancel();
    delete m_panel.data();
    delete m_retired.data();
    delete m_placeholder.data();
}

// The simulator's UDID decides: the same one keeps the panel and updates its content, another one
// gets a new panel with new content.
void SharedCaptureWidgetContentView::follow()
{
    const auto &current = m_windows.currentAttachment();
    if (!current) {
        // The manager hides the window while no simulator is current; a panel for a
        // simulator that is gone is not kept.
        if (m_panel) {
            retire();
            m_udid.clear();
        }
        return;
    }
    if (m_placeholder)
        m_placeholder->hide();
    if (m_panel && current->simulatorUDID == m_udid) {
        // The same simulator: its window search moved on.
        m_panel->content()->setAttachment(*current);
        return;
    }
    // Both values are read before retire(), which clears m_panel. The new panel thus takes over
    // the old one's position and visibility; with no old panel it stays hidden until present().
    const bool wasVisible = m_panel && m_panel->isVisible();
    const QPoint place = m_panel ? m_panel->pos() : QPoint();
    if (m_panel)
        retire();
    m_udid = current->simulatorUDID;
    m_panel = new CaptureWidgetPanel(m_make(*current));
    m_panel->setObjectName(QStringLiteral("CaptureWidgetPanel"));
    if (!place.isNull())
        m_panel->move(place);
    if (wasVisible)
        present();
}

// Needs a panel, which both callers check. At most one retired panel exists: going from A to B to
// C deletes A when B is retired.
void SharedCaptureWidgetContentView::retire()
{
    // Kept until the next switch: the manager may still be telling the old panel of this
    // very one. It hears nothing more meanwhile.
    delete m_retired.data();
    m_retired = m_panel;
    m_panel = nullptr;
    m_retired->retire();
}

CaptureWidgetPlaceholder *SharedCaptureWidgetContentView::placeholder()
{
    if (!m_placeholder) {
        m_placeholder = new CaptureWidgetPlaceholder(m_windows);
        m_placeholder->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_placeholder->setAttribute(Qt::WA_ShowWithoutActivating);
        m_placeholder->setAttribute(Qt::WA_TranslucentBackground);
        m_placeholder->setFixedWidth(ModifiedCaptureWidgetContentView::panelContentWidth);
    }
    return m_placeholder;
}

void SharedCaptureWidgetContentView::present()
{
    if (!m_panel) {
        placeholder()->show();
        return;
    }
    m_panel->show();
    m_panel->raise();
}

void SharedCaptureWidgetContentView::hide()
{
    if (m_panel)
        m_panel->hide();
    if (m_placeholder)
        m_placeholder->hide();
}

bool SharedCaptureWidgetContentView::isVisible() const
{
    return (m_panel && m_panel->isVisible()) || (m_placeholder && m_placeholder->isVisible());
}

// Covers the panel alone: with only the placeholder showing, the result is an empty rectangle
// although isVisible() is true.
QRectF SharedCaptureWidgetContentView::frame() const
{
    return m_panel ? QRectF(m_panel->geometry()) : QRectF();
}

// Matches against the full screen area but returns the part left free by docks and menu bars. A
// rectangle across two screens gets the first in Qt's list; one that touches none, or is empty,
// gets the primary screen.
QRectF SharedCaptureWidgetContentView::visibleScreenFrame(const QRectF &near) const
{
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (QRectF(screen->geometry()).intersects(near))
            return screen->availableGeometry();
    }
    if (QScreen *primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry();
    return near;
}

void SharedCaptureWidgetContentView::moveTo(QPointF origin, double seconds, bool linear)
{
    if (!m_panel)
        return;
    // Stopped first, so that two animations never write the position at once. The new one starts
    // from wherever the panel has got to.
    if (m_move)
        m_move->stop();
    // The panel is also the animation's parent, so deleting the panel in mid-move ends the
    // animation too.
    auto *move = new QPropertyAnimation(m_panel.data(), "pos", m_panel.data());
    move->setStartValue(m_panel->pos());
    move->setEndValue(origin.toPoint());
    // Qt counts in milliseconds: 0.25 seconds becomes 250, and fractions of a millisecond are
    // dropped.
    move->setDuration(int(seconds * 1000));
    move->setEasingCurve(linear ? QEasingCurve::Linear : QEasingCurve::OutCubic);
    m_move = move;
    move->start(QAbstractAnimation::DeleteWhenStopped);
}
