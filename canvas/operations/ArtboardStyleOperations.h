#pragma once

#include "canvas/context/CanvasContextAction.h"
#include "canvas/writes/ArtboardStyleWrites.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// Copying one base artboard's style onto others: the "Copy Style to" submenu with its
// rows and the copy as one undo step. The copy's writes and the restore that undo and
// redo use sit below the undo layer (ArtboardStyleWrites).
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
    using CopyRequest = ArtboardStyleWrites::CopyRequest;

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
    // "Style copied to n artboard(s)".
    static void postStyleCopiedToast(int count);

private:
    VXCanvasViewModel &m_viewModel;
};
