/*
 * Picks one window out of a window list and works out where a panel goes next to it. candidates()
 * narrows the list, choose() picks from the result, and screenRect() and panelOrigin() do the
 * coordinate work for placing things on screen. What carries over between passes is the caller's
 * State: choose() updates its retarget fields but merely reads lastChosenWindowNumber, so the
 * caller has to store the chosen number for the continuity bonus to work.
 */
#include "capture/SimulatorWindowLocator.h"

#include "platform/CaptureHost.h"

std::vector<SimulatorWindowLocator::Candidate> SimulatorWindowLocator::candidates(
    const std::vector<HostApplications::Window> &windows, const HostApplications &hosts)
{
    std::vector<Candidate> found;
    for (size_t i = 0; i < windows.size(); ++i) {
        const auto &w = windows[i];
        if (w.layer != 0)
            continue;
        std::optional<QString> bundleID;
        if (w.ownerProcessID) {
            if (const auto owner = hosts.application(*w.ownerProcessID))
                bundleID = owner->bundleID;
        }
        // The index is the position in the full list, so windows skipped here still lower the
        // order score of those behind them.
        if (CaptureHost::kind(bundleID, w.ownerName))
            found.push_back({ int(i), w });
    }
    return found;
}

std::optional<qint64> SimulatorWindowLocator::frontmostCandidateWindowNumber(const std::vector<Candidate> &candidates)
{
    for (const Candidate &c : candidates) {
        const QRectF &f = c.window.frame;
        // The limit is strict: a 300 × 200 window gives 60,000 and is passed over.
        if (f.isValid() && f.width() * f.height() > 60000 && c.window.windowNumber > 0)
            return c.window.windowNumber;
    }
    if (candidates.empty() || candidates.front().window.windowNumber <= 0)
        return std::nullopt;
    return candidates.front().window.windowNumber;
}

double SimulatorWindowLocator::score(const Candidate &c, const QString &simulatorName, const State &state)
{
    const QRectF &f = c.window.frame;
    const double area = std::min(300.0, f.width() * f.height() / 1000.0);
    const double order = std::max(0, 300 - 10 * c.index);
    const QString name = simulatorName.toLower();
    // An empty name is ruled out first, because every string contains the empty one and would earn
    // the bonus.
    const double title = !name.isEmpty() && c.window.title.value_or(QString()).toLower().contains(name) ? 1000.0 : 0.0;
    const double continuity = state.lastChosenWindowNumber && c.window.windowNumber > 0
            && *state.lastChosenWindowNumber == c.window.windowNumber
        ? 500.0
        : 0.0;
    return area + order + title + continuity;
}

std::optional<SimulatorWindowLocator::Candidate> SimulatorWindowLocator::choose(
    const std::vector<Candidate> &candidates, const QString &simulatorName, bool hostFrontmost, State &state)
{
    if (candidates.empty())
        return std::nullopt;
    if (hostFrontmost || state.shouldForceRetargetOnNextPass) {
        if (const auto w = frontmostCandidateWindowNumber(candidates)) {
            bool retarget = state.shouldForceRetargetOnNextPass;
            if (state.pendingFrontmostWindowNumber != w) {
                state.pendingFrontmostWindowNumber = w;
                state.frontmostStableCount = 1;
            } else {
                // The same frontmost window counts 1, 2, 3 over such passes and is taken at 3; a
                // different window starts again at 1.
                ++state.frontmostStableCount;
                retarget = retarget || state.frontmostStableCount > 2;
            }
            if (retarget) {
                state.shouldForceRetargetOnNextPass = false;
                for (const Candidate &c : candidates) {
                    if (c.window.windowNumber == *w)
                        return c;
                }
            }
        }
    }
    std::optional<Candidate> best;
    double bestScore = 0;
    for (const Candidate &c : candidates) {
        if (!c.window.frame.isValid())
            continue;
        const double s = score(c, simulatorName, state);
        if (!best || s > bestScore) {
            best = c;
            bestScore = s;
        }
    }
    // When no candidate has a valid frame the first one is returned, so a non-empty list always
    // gives a result.
    return best ? best : std::optional(candidates.front());
}

QRectF SimulatorWindowLocator::screenRect(const QRectF &b, double primaryScreenHeight)
{
    return { b.x(), primaryScreenHeight - b.y() - b.height(), b.width(), b.height() };
}

QPointF SimulatorWindowLocator::panelOrigin(const QRectF &sim, const QSizeF &panel, const QRectF &vis)
{
    double x = sim.x() - panel.width() - 20;
    double y = sim.y() + (sim.height() - panel.height()) * 0.5;
    if (x < vis.left())
        x = sim.x() + sim.width() + 20;
    // The outer max wins, so a panel wider than the visible frame lines up with its left edge.
    x = std::max(vis.left(), std::min(x, vis.right() - panel.width()));
    y = std::max(vis.top(), std::min(y, vis.bottom() - panel.height()));
    return { x, y };
}
