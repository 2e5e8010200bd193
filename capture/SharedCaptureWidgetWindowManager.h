#pragma once

#include "capture/CaptureWidgetAttachment.h"

#include <QString>
#include <optional>
#include <vector>

// Owns the one floating capture panel of the application and its attachments, one per
// simulator. Attachments outlive the windows that registered them. The panel itself is
// still a labelled placeholder of the capture widget to come. Main thread only.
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
    [[nodiscard]] const std::optional<CaptureWidgetAttachment> &currentAttachment() const { return m_current; }
    // The panel was made (on the first registration).
    [[nodiscard]] bool hasPanel() const { return m_hasPanel; }
    // Forgets every attachment and the panel, as a fresh process starts.
    void reset();

private:
    std::vector<CaptureWidgetAttachment> m_attachments;
    std::optional<CaptureWidgetAttachment> m_current;
    bool m_hasPanel = false;
};
