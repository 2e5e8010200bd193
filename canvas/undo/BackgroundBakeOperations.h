#pragma once

#include "canvas/DynamicBackgroundState.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class DynamicBackgroundBaking;
class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// Generated backgrounds: one image baked per distinct row size, installed on every
// artboard of those rows, as one undo step.
class BackgroundBakeOperations
{
public:
    explicit BackgroundBakeOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The baked file of every artboard that received one, or the baker's error.
    using BakeResult = std::variant<QHash<QUuid, QUrl>, QString>;

    // Bakes one group at a time in the order of their size keys. A failing group ends the
    // bake: the groups installed before it stay, and their earlier states still become one
    // undo step under the action name before the error is reported.
    void bakeDynamicBackground(const std::shared_ptr<DynamicBackgroundBaking> &baker, const QString &designID,
        const DynamicBackgroundRecipe &recipe, const QList<QUuid> &artboardIDs,
        const std::shared_ptr<UndoCoordinator> &undoCoordinator, const QString &actionName, bool expandToRows,
        const std::optional<QString> &destinationFolder, std::function<void(BakeResult)> done);
    // Every listed artboard, a base artboard in a panorama row standing for the whole row.
    [[nodiscard]] QList<QUuid> expandedToPanoramaRows(const QList<QUuid> &artboardIDs) const;
    // The pixel size of the artboard's panorama row, else of the artboard.
    [[nodiscard]] QSizeF backgroundRenderSize(const VXArtboard &artboard) const;
    [[nodiscard]] bool dynamicBackgroundNeedsRebake(const VXArtboard &artboard) const;
    [[nodiscard]] std::vector<DynamicBackgroundState> dynamicBackgroundStates(const QList<QUuid> &artboardIDs) const;
    // Puts the states back, each artboard re-synchronised and announced.
    void restoreDynamicBackgroundStates(const std::vector<DynamicBackgroundState> &states);

private:
    VXCanvasViewModel &m_viewModel;
};
