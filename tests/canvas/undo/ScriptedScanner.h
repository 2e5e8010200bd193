#pragma once

#include "canvas/ScreenImageSnapshot.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/ScreenshotFolderScanning.h"
#include "canvas/undo/ScreenImageOperations.h"

#include <functional>
#include <memory>
#include <vector>

// The linked screenshots folder of a test: a scan sets whatever the test put in `match`
// and reports `result` at once.
class ScriptedScanner final : public ScreenshotFolderScanning
{
public:
    using Match = std::function<void(VXCanvasViewModel &)>;
    ScriptedScanner(std::weak_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<Match> match,
        Result result = { QStringLiteral("Linked"), {}, {}, {} })
        : m_viewModel(std::move(viewModel))
        , m_match(std::move(match))
        , m_result(std::move(result))
    {
    }
    void refreshLinkedFolder(const ScreenshotFolderBinding &, const std::optional<QString> &,
        std::function<void(Result)> completion) override
    {
        Result result = m_result;
        if (const auto viewModel = m_viewModel.lock(); viewModel && *m_match)
            result = recordingAssignments(*viewModel, *m_match, std::move(result));
        completion(std::move(result));
    }

    // Runs the match and records the displays it changed, as the real matcher records
    // the displays it assigns.
    static Result recordingAssignments(VXCanvasViewModel &viewModel, const Match &match, Result result)
    {
        const std::vector<VXScreenRole> roles { VXScreenRole::primary, VXScreenRole::cover };
        const auto before = ScreenImageOperations(viewModel).captureScreenImageSnapshots(roles);
        match(viewModel);
        for (const ScreenImageSnapshot &display : before) {
            const auto now = ScreenImageOperations(viewModel).captureScreenImageSnapshot(
                display.artboardID, display.modelID, display.role);
            if (now && *now != display)
                result.recordAssignment(display, *now);
        }
        return result;
    }

private:
    std::weak_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<Match> m_match;
    Result m_result;
};
