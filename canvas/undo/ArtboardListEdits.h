#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

struct ArtboardSizePreset;
class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// Undo of the document's artboard list as a whole: reorder ("Reorder Screenshots"),
// duplicate ("Duplicate"), delete (the caller's name: "Delete Screenshot", "Delete Group"),
// add ("Add Screenshot") and rename ("Rename").
class ArtboardListEdits
{
public:
    explicit ArtboardListEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // The complete new order of one group's bases; with `originalOrder`, the group's order
    // when the drag began, and nothing happens when the group changed meanwhile.
    bool reorderArtboards(const QList<QUuid> &newOrder, const std::optional<QList<QUuid>> &originalOrder);
    void duplicateArtboards(const QList<QUuid> &artboardIDs);
    // Base artboards with their variants; a variant among them cancels the whole delete.
    void deleteArtboards(const QList<QUuid> &artboardIDs, const QString &actionName);
    // One base artboard with its variants, without the deletion toast (an agent's delete).
    void deleteArtboardQuietly(const QUuid &artboardID, const QString &actionName);
    // With `focusCamera` the canvas flies to the new artboard.
    std::shared_ptr<VXArtboard> addArtboard(const std::optional<QString> &sizePresetID,
        const std::optional<QString> &assetPurpose, const std::optional<QUuid> &anchorArtboardID,
        bool focusCamera = true);
    std::shared_ptr<VXArtboard> addCustomArtboard(
        QSize pixelSize, const std::optional<QUuid> &anchorArtboardID, bool focusCamera = true);
    // "Add Screenshot" of the artboard that `create` makes by a recipe of its own (an agent's).
    std::shared_ptr<VXArtboard> addArtboard(
        const std::function<std::shared_ptr<VXArtboard>(VXCanvasViewModel &)> &create);
    void renameArtboard(const QUuid &artboardID, const QString &name);
    // Every artboard to the trimmed name; a blank name does nothing.
    void renameArtboards(const QList<QUuid> &artboardIDs, const QString &name);

private:
    std::shared_ptr<VXArtboard> createAndRegister(const std::optional<ArtboardSizePreset> &preset,
        const std::optional<QSize> &pixelSize, const std::optional<QUuid> &anchorArtboardID, bool focusCamera);
    void deleteAndRegister(
        const QList<QUuid> &bases, const QString &actionName, const std::function<void(VXCanvasViewModel &)> &remove);
    void registerRename(const QUuid &artboardID, const QString &apply, const QString &inverse);
    void registerMultiRename(const QHash<QUuid, QString> &apply, const QHash<QUuid, QString> &inverse);

    UndoCoordinator &m_coordinator;
};
