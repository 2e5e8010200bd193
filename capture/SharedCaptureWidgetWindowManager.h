#pragma once

#include "capture/CaptureWidgetAttachment.h"
#include "platform/Subject.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

// Owns the one floating capture panel of the application and its attachments, one per
// simulator. Attachments outlive the windows that registered them. Main thread only.
class SharedCaptureWidgetWindowManager
{
public:
    static inline const QString preferredSimulatorKey = QStringLiteral("captureWidget.preferredSimulatorUDID");

    [[nodiscard]] static SharedCaptureWidgetWindowManager &shared();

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
    // Drops the attachments that never found their window.
    void removeDetachedAttachments();

    // The panel was made (on the first registration), and whether it shows now.
    [[nodiscard]] bool hasPanel() const { return m_hasPanel; }
    [[nodiscard]] bool isPanelVisible() const { return m_hasPanel && m_panelVisible; }
    void setPanelVisible(bool visible) { m_panelVisible = visible; }
    // Sent after the current attachment or its state changed.
    [[nodiscard]] Subject<bool> &currentAttachmentChanged() { return m_currentChanged; }

    // The capture-target order: the preferred UDID first, then by name, then by UDID.
    [[nodiscard]] static bool ordersBefore(
        const CaptureWidgetAttachment &a, const CaptureWidgetAttachment &b, const QString &preferredUDID);

    // Forgets every attachment and the panel, as a fresh process starts.
    void reset();

private:
    void setCurrent(std::optional<CaptureWidgetAttachment> attachment);

    std::vector<CaptureWidgetAttachment> m_attachments;
    std::optional<CaptureWidgetAttachment> m_current;
    bool m_hasPanel = false;
    bool m_panelVisible = false;
    Subject<bool> m_currentChanged;
};
