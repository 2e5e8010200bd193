#pragma once

#include "canvas/ScreenshotFolderScanning.h"
#include "canvas/VXCanvasViewModel.h"

#include <functional>
#include <memory>

// The linked screenshots folder of a test: a scan sets whatever the test put in `match`
// and reports at once.
class ScriptedScanner final : public ScreenshotFolderScanning
{
public:
    using Match = std::function<void(VXCanvasViewModel &)>;
    ScriptedScanner(std::weak_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<Match> match)
        : m_viewModel(std::move(viewModel))
        , m_match(std::move(match))
    {
    }
    void refreshLinkedFolder(const ScreenshotFolderBinding &, const std::optional<QString> &,
        std::function<void(Result)> completion) override
    {
        if (const auto viewModel = m_viewModel.lock(); viewModel && *m_match)
            (*m_match)(*viewModel);
        completion({ QStringLiteral("Linked"), {} });
    }

private:
    std::weak_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<Match> m_match;
};
