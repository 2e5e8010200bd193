#pragma once

#include "platform/Cancellable.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "ui/RichTipAnchor.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class PassivePanel;
class QPropertyAnimation;

// Shows the hover tips of one window in one reused passive panel: runs the show delay,
// places the bubble and hides it on every interruption (a click, a key, a scroll, the
// window moving or losing focus, a sheet or a menu opening). One per window, created by
// the first hover and gone when the window closes.
class RichTipController : public QObject
{
    Q_OBJECT
public:
    static constexpr double showDelay = 0.5;
    static constexpr double eagerShowDelay = 0.15;
    static constexpr double warmShowDelay = 0.05;
    static constexpr double warmWindow = 0.4;
    static constexpr int fadeMilliseconds = 120;

    ~RichTipController() override;

    // The pointer entered an active tipped widget.
    static void hoverBegan(const std::shared_ptr<RichTipAnchor> &anchor);
    // Hides whatever tip of this anchor is pending or visible, in every window.
    static void hideTips(const RichTipAnchor *anchor);
    // The anchor's tip or enabled flag changed.
    static void anchorDidChange(const std::shared_ptr<RichTipAnchor> &anchor);
    // The controller of a window, when one has been created.
    [[nodiscard]] static RichTipController *forWindow(const QWidget *window);

    void scheduleShow(const std::shared_ptr<RichTipAnchor> &anchor);
    void show(const std::shared_ptr<RichTipAnchor> &anchor, bool animated);
    void hide();
    void tearDown();

    [[nodiscard]] RichTipAnchor *visibleAnchor() const { return m_visible.get(); }
    [[nodiscard]] PassivePanel *panel() const;
    [[nodiscard]] qint64 generation() const { return m_generation; }
    [[nodiscard]] bool isMonitoringEvents() const { return m_monitoring; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit RichTipController(QWidget *window);

    [[nodiscard]] bool canShow(const RichTipAnchor &anchor) const;
    [[nodiscard]] bool hasAttachedSheet() const;
    void setMonitoring(bool on);

    QPointer<QWidget> m_window;
    const QWidget *m_windowKey;
    std::shared_ptr<Scheduler> m_scheduler;
    QPointer<PassivePanel> m_panel;
    QPropertyAnimation *m_fade;
    std::shared_ptr<RichTipAnchor> m_pending;
    std::shared_ptr<RichTipAnchor> m_visible;
    Cancellable m_showTask;
    qint64 m_generation = 0;
    std::optional<Clock::TimePoint> m_lastHide;
    bool m_monitoring = false;
    QMetaObject::Connection m_applicationState;
};
