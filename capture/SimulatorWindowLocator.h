#pragma once

#include "platform/HostApplications.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

// Which on-screen window is the simulator's, and where the capture panel docks beside it.
// Pure rules over the host provider's window list; the attachment keeps the state.
class SimulatorWindowLocator
{
public:
    struct State {
        std::optional<qint64> lastChosenWindowNumber;
        std::optional<qint64> pendingFrontmostWindowNumber;
        int frontmostStableCount = 0;
        bool shouldForceRetargetOnNextPass = false;
    };
    struct Candidate {
        int index = 0;
        HostApplications::Window window;
    };

    // Ordinary windows (layer 0) whose owner is a Simulator or Device Hub.
    [[nodiscard]] static std::vector<Candidate> candidates(
        const std::vector<HostApplications::Window> &windows, const HostApplications &hosts);
    // The first candidate larger than 60,000 square points with a number, else the first's.
    [[nodiscard]] static std::optional<qint64> frontmostCandidateWindowNumber(const std::vector<Candidate> &candidates);
    // Area (at most 300) + list order (300 − 10 i) + title naming the simulator (1000) +
    // the window chosen last time (500); ties keep the earlier window.
    [[nodiscard]] static double score(const Candidate &candidate, const QString &simulatorName, const State &state);
    // One pass's choice; updates the frontmost-retarget state. None without candidates.
    [[nodiscard]] static std::optional<Candidate> choose(
        const std::vector<Candidate> &candidates, const QString &simulatorName, bool hostFrontmost, State &state);
    // Window-list bounds (top-left origin, y down) to screen coordinates (y up).
    [[nodiscard]] static QRectF screenRect(const QRectF &windowListBounds, double primaryScreenHeight);
    // Left of the simulator with a 20-point gap, vertically centred; to its right when
    // the left side leaves the screen; kept inside the visible frame.
    [[nodiscard]] static QPointF panelOrigin(const QRectF &simulator, const QSizeF &panel, const QRectF &visible);
};
