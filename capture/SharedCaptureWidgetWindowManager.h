#pragma once

#include "capture/CaptureWidgetAttachment.h"
#include "platform/Cancellable.h"
#include "platform/HostApplications.h"
#include "platform/Subject.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Scheduler;
class SimulatorWindowAttachment;

// Owns the one floating capture panel of the application and its attachments, one per
// simulator. Attachments outlive the windows that registered them. Main thread only.
class SharedCaptureWidgetWindowManager
{
public:
    static inline const QString preferredSimulatorKey = QStringLiteral("captureWidget.preferredSimulatorUDID");

    [[nodiscard]] static SharedCaptureWidgetWindowManager &shared();

    // The floating window itself; the views library makes it.
    class PanelWindow
    {
    public:
        virtual ~PanelWindow() = default;
        // Shown in front without activating the application, 280 wide and at least 160 high.
        virtual void present() = 0;
        virtual void hide() = 0;
        [[nodiscard]] virtual bool isVisible() const = 0;
        // Where it is, and the visible part of the screen a rectangle is on (desktop
        // coordinates, origin top left); a window that cannot be placed shows where it is.
        [[nodiscard]] virtual QRectF frame() const { return {}; }
        [[nodiscard]] virtual QRectF visibleScreenFrame(const QRectF &near) const { return near; }
        virtual void moveTo(QPointF origin, double seconds, bool linear)
        {
            Q_UNUSED(origin);
            Q_UNUSED(seconds);
            Q_UNUSED(linear);
        }
    };
    struct Environment {
        std::shared_ptr<Scheduler> scheduler;
        // None: the shared provider.
        std::shared_ptr<HostApplications> hosts = {};
        // None: the panel is only counted (no views are linked).
        std::function<std::unique_ptr<PanelWindow>()> makePanel = {};
    };
    // Starts following which application is active; replaces any earlier set-up.
    void configure(Environment environment);
    ~SharedCaptureWidgetWindowManager();
    static constexpr double hideDelaySeconds = 0.3;

    // Keeps the first attachment of a UDID; switches the panel to a new attachment when
    // none is current or it is the preferred simulator's.
    void registerAttachment(const CaptureWidgetAttachment &attachment);
    [[nodiscard]] bool hasAttachment(const QString &simulatorUDID) const;
    [[nodiscard]] const std::vector<CaptureWidgetAttachment> &attachments() const { return m_attachments; }
    // Sorted by simulator name (localized), equal names by UDID.
    [[nodiscard]] std::vector<CaptureWidgetAttachment> sortedAttachments() const;
    [[nodiscard]] const std::optional<CaptureWidgetAttachment> &currentAttachment() const { return m_current; }
    // Remembers the choice and switches the panel; a UDID without attachment does nothing.
    void selectSimulator(const QString &udid);
    // The attachment's window search reports its state.
    void updateAttachment(const QString &udid, bool isAttached, const QString &statusMessage);
    // Drops the attachments of simulators that are no longer booted.
    void pruneAttachments(const QSet<QString> &keeping);
    // Drops those attachments; a removed current one hands the panel to the preferred or
    // first remaining simulator, or hides it when none is left.
    void removeAttachments(const QStringList &udids);
    // One line per registered attachment on the diagnostic output; changes nothing.
    void logDebugInfo() const;
    // Which application became active; the panel shows only beside the Simulator or
    // Device Hub, and hides 0.3 s after they lose the focus.
    void handleAppActivation(const HostApplications::Application &application);
    void updateWindowVisibility();

    // The panel was made (on the first registration), and whether it shows now.
    [[nodiscard]] bool hasPanel() const { return m_hasPanel; }
    [[nodiscard]] bool isPanelVisible() const;
    [[nodiscard]] PanelWindow *panel() const { return m_panel.get(); }
    // Sent after the current attachment or its state changed.
    [[nodiscard]] Subject<bool> &currentAttachmentChanged() { return m_currentChanged; }

    // The capture-target order: the preferred UDID first, then by name, then by UDID.
    [[nodiscard]] static bool ordersBefore(
        const CaptureWidgetAttachment &a, const CaptureWidgetAttachment &b, const QString &preferredUDID);

    // Forgets every attachment and closes the panel; the next registration makes a new one.
    void closeAllWidgets();
    // The same, as a fresh process starts.
    void reset() { closeAllWidgets(); }

private:
    void setCurrent(std::optional<CaptureWidgetAttachment> attachment);
    // Makes the attachment current and, beside a focused Simulator, shows the panel.
    void switchTo(const CaptureWidgetAttachment &attachment);
    void createPanel();
    void scheduleHide();

    void follow(const CaptureWidgetAttachment &attachment);

    Environment m_env;
    std::unique_ptr<PanelWindow> m_panel;
    // Keeps the panel beside the current simulator's window.
    std::unique_ptr<SimulatorWindowAttachment> m_follower;
    bool m_simulatorFocused = false;
    Cancellable m_hideTask;
    Cancellable m_activation;

    std::vector<CaptureWidgetAttachment> m_attachments;
    std::optional<CaptureWidgetAttachment> m_current;
    bool m_hasPanel = false;
    Subject<bool> m_currentChanged;
};
