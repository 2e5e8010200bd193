#pragma once

#include "canvas/LocalizedScreenTarget.h"
#include "model/devices/VXScreenRole.h"

#include <QUrl>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

class VXCanvasViewModel;

// Pushes a base device's screenshot onto its counterpart in every language variant of
// the artboard, for screens that do not differ between languages.
class LocalizedScreenOperations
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

    explicit LocalizedScreenOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The first device of each language variant that follows the base device; the cover
    // screen only on the foldable.
    [[nodiscard]] std::vector<LocalizedScreenTarget> localizedScreenTargets(
        const QUuid &artboardID, const QUuid &modelID, VXScreenRole role) const;
    // Those whose image differs from the base device's.
    [[nodiscard]] std::vector<LocalizedScreenTarget> outdatedLocalizedScreenTargets(
        const QUuid &artboardID, const QUuid &modelID, VXScreenRole role) const;
    // Sets the base image on the targets of the base's own variants.
    Applied applyScreenToLocalizations(const QUuid &artboardID, const QUuid &modelID, VXScreenRole role,
        const std::vector<LocalizedScreenTarget> &targets);
    // "Updated 1 localization" / "Updated %n localizations".
    static void postLocalizationsUpdatedToast(int count);

private:
    VXCanvasViewModel &m_viewModel;
};
