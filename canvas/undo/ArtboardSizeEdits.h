#pragma once

#include "model/core/VXCameraProjection.h"

#include <QList>
#include <QUuid>
#include <optional>

class UndoCoordinator;
struct ArtboardSizePreset;
struct VXTemplate;

// Undo of an artboard's size, camera and device overflow ("Resize Artboard", "Change
// Camera", "Device Overflow"), and of edits that may renumber and move any artboard
// (presets, templates), which go by whole artboard snapshots.
class ArtboardSizeEdits
{
public:
    explicit ArtboardSizeEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // An absent side keeps each artboard's own.
    void resizeArtboards(const QList<QUuid> &artboardIDs, std::optional<qint64> width, std::optional<qint64> height);
    void changeCamera(const QList<QUuid> &artboardIDs, VXCameraProjection projection);
    void setDeviceOverflow(const QList<QUuid> &artboardIDs, bool enabled);

    // "Custom Size": the artboard leaves its size preset (its group is renumbered).
    void applyCustomSize(const QUuid &artboardID);
    // "Apply Preset": the preset on the artboards; an empty list does nothing.
    void applyPreset(const ArtboardSizePreset &preset, const QList<QUuid> &artboardIDs);
    // "Apply Template": the template on the selected artboards.
    void applyTemplate(const VXTemplate &templ);
    // "Apply Device Transforms": only the template's device placement, on the selection.
    void applyDeviceTransforms(const VXTemplate &templ);

private:
    UndoCoordinator &m_coordinator;
};
