#pragma once

#include "canvas/ScreenshotFolderScanning.h"
#include "canvas/VXCanvasViewModel.h"

#include <functional>
#include <memory>

// The linked screenshots folder of a test: a scan sets whatever the test put in `match`
// and reports `result` at once.
class ScriptedScanner final : public ScreenshotFolderScanning
{
public:
    using Match = std::function<void(VXCanvasViewModel &)>;
    ScriptedScanner(std::weak_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<Match> match,
        Result result = { QStringLiteral("Linked"), {} })
        : m_viewModel(std::move(viewModel))
        , m_match(std::move(match))
        , m_result(std::move(result))
    {
    }
    void refreshLinkedFolder(const ScreenshotFolderBinding &, const std::optional<QString> &,
        std::function<void(Result)> completion) override
    {
        if (const auto viewModel = m_viewModel.lock(); viewModel && *m_match)
            (*m_match)(*viewModel);
        completion(m_result);
    }

private:
    std::weak_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<Match> m_match;
    Result m_result;
};
