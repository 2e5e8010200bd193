#pragma once

#include "capture/SimulatorInfo.h"

#include <QString>
#include <functional>
#include <vector>

// The process-wide simulator scanner: while started it looks for booted simulators and
// announces each one without a capture attachment ("openCaptureWidgetWindow"). It does
// nothing while the user setting "captureWidget.enableAutoAttachment" is off (absent
// counts as on). Finding simulators belongs to the simulator control, which plugs in
// through `bootedSimulators`; until it does, a scan finds none. Main thread only.
class AutoStartupManager
{
public:
    static inline const QString enableAutoAttachmentKey = QStringLiteral("captureWidget.enableAutoAttachment");

    [[nodiscard]] static AutoStartupManager &shared();

    // Keeps scanning until stopped, unless automatic attachment is off.
    void start();
    // Stops the scanning for the whole application.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }
    // One scan now; announces the booted simulators that have no attachment yet.
    void performScan();
    [[nodiscard]] int scanCount() const { return m_scanCount; }

    // The booted simulators; none until the simulator control supplies them.
    std::function<std::vector<SimulatorInfo>()> bootedSimulators;

    [[nodiscard]] static bool isAutoAttachmentEnabled();

private:
    bool m_running = false;
    int m_scanCount = 0;
};
