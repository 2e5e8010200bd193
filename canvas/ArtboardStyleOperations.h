#pragma once

#include "canvas/ArtboardStyleState.h"
#include "canvas/CanvasContextAction.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// Copying one base artboard's style onto others: the "Copy Style to" submenu with its
// rows, the copy with its record of changes, and the restore that undo and redo use.
class ArtboardStyleOperations
{
public:
    // One row of artboards the submenu offers.
    struct ArtboardStyleRow {
        // The screenshot-group key; "custom" for artboards without an App Store size.
        QString id;
        QString displayName;
        std::vector<std::shared_ptr<VXArtboard>> artboards;
    };
    // What one copy did to one target.
    struct ArtboardStyleChange {
        QUuid artboardID;
        ArtboardStyleState before;
        ArtboardStyleState after;
    };
    // (source, target) pairs.
    using CopyRequest = std::vector<std::pair<QUuid, QUuid>>;
    // (artboard, state) pairs to write back.
    using RestoreList = std::vector<std::pair<QUuid, ArtboardStyleState>>;

    explicit ArtboardStyleOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Absent when the artboard is a variant or there is nothing to offer.
    [[nodiscard]] std::optional<CanvasContextAction> copyStyleMenu(const QUuid &artboardID) const;
    [[nodiscard]] std::vector<ArtboardStyleRow> artboardStyleRows() const;
    void copyStyle(const QUuid &sourceID, const QList<QUuid> &targetIDs);
    // Through the view model's coordinator; a toast when anything changed.
    void runStyleCopy(const CopyRequest &request);
    // Changes the targets; one entry per target that changed, in request order. An
    // artboard that gives its style in the request never receives one.
    std::vector<ArtboardStyleChange> copyStyle(const CopyRequest &request);
    void applyStyleChanges(const RestoreList &states);
    // "Style copied to n artboard(s)".
    static void postStyleCopiedToast(int count);

private:
    VXCanvasViewModel &m_viewModel;
};
