#pragma once

#include "canvas/writes/LocalizedScreenTarget.h"
#include "model/devices/VXScreenRole.h"

#include <QUrl>
#include <QUuid>
#include <optional>
#include <vector>

class VXCanvasViewModel;

// Which counterparts in the language variants of an artboard a base device's screenshot
// can go to, for screens that do not differ between languages; pushing it there is a
// write below the undo layer (LocalizedScreenWrites).
class LocalizedScreenOperations
{
public:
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
    // "Updated 1 localization" / "Updated %n localizations".
    static void postLocalizationsUpdatedToast(int count);

private:
    VXCanvasViewModel &m_viewModel;
};
