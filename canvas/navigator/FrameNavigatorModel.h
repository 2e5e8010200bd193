#pragma once

#include "canvas/navigator/NavNode.h"
#include "canvas/navigator/NavigatorSection.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// The navigator's derivations over one view model and the active language layer: the
// group nodes, the node of a section and the base artboard that stands for a group the
// layer lacks. Nothing is stored; every call reads the view model afresh.
class FrameNavigatorModel
{
public:
    FrameNavigatorModel(VXCanvasViewModel &viewModel, std::optional<QString> activeLanguage)
        : m_viewModel(viewModel)
        , m_activeLanguage(std::move(activeLanguage))
    {
    }

    [[nodiscard]] std::vector<NavigatorSection> sections() const;
    [[nodiscard]] std::vector<NavNode> presetNodes() const;
    [[nodiscard]] std::optional<NavNode> presetNode(const NavigatorSection &section) const;
    [[nodiscard]] std::shared_ptr<VXArtboard> sourceArtboard(const NavigatorSection &section) const;
    // Sequence index (absent last), then the trimmed name; ties keep their order.
    [[nodiscard]] static bool artboardPrecedes(const VXArtboard &a, const VXArtboard &b);
    [[nodiscard]] static QString groupKey(const VXArtboard &artboard);

private:
    VXCanvasViewModel &m_viewModel;
    std::optional<QString> m_activeLanguage;
};
