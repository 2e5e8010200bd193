#pragma once

#include "canvas/writes/LocalizedScreenTarget.h"
#include "model/devices/VXScreenRole.h"

#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;

// Pushes a base device's screenshot onto its counterpart in every language variant of
// the artboard, for screens that do not differ between languages.
class LocalizedScreenWrites
{
public:
    // One changed device and the image it showed before.
    using Replaced = std::pair<LocalizedScreenTarget, std::optional<QUrl>>;
    struct Applied {
        // Every device whose image changed, in target order, so that undo restores each.
        std::vector<Replaced> replaced;
        // How many of them now show the base image: one whose base file has gone missing
        // is cleared instead and not counted as updated.
        int updatedCount = 0;
    };

    explicit LocalizedScreenWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The artboard's device with that identifier, or none.
    [[nodiscard]] static std::shared_ptr<VXModelInstance> findLocalizedDevice(
        const VXArtboard &artboard, const QUuid &modelID);
    // Sets the base image on the targets of the base's own variants.
    Applied applyScreenToLocalizations(const QUuid &artboardID, const QUuid &modelID, VXScreenRole role,
        const std::vector<LocalizedScreenTarget> &targets);

private:
    VXCanvasViewModel &m_viewModel;
};
