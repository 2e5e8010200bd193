#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
struct ScreenImageSnapshot;

// The window's undo front end, as the canvas view model records its edits through it:
// each call is one named undo step. The undo area implements it.
class UndoCoordinating
{
public:
    virtual ~UndoCoordinating() = default;

    // One step under the action name; the handler undoes it and registers its own inverse.
    virtual void registerUndoStep(const QString &actionName, std::function<void()> undo) = 0;
    // "Add Screenshot"; the new artboard, or none when nothing was added.
    virtual std::shared_ptr<VXArtboard> addArtboard(const std::optional<QString> &sizePresetID,
        const std::optional<QString> &assetPurpose, const std::optional<QUuid> &anchorArtboardID)
        = 0;
    // "Add Device".
    virtual void addDevice(const QString &assetName, const QUuid &artboardID) = 0;
    // "Duplicate": the artboards with their language variants.
    virtual void duplicateArtboards(const QList<QUuid> &artboardIDs) = 0;
    // Each base artboard with its variants; a localization variant is refused with a toast.
    virtual void deleteArtboards(const QList<QUuid> &artboardIDs, const QString &actionName) = 0;
    // Sets every listed screen; "Link Screenshots" is registered only when the lists differ.
    virtual void linkScreenshots(
        const std::vector<ScreenImageSnapshot> &apply, const std::vector<ScreenImageSnapshot> &restore)
        = 0;
};
