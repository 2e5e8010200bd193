#pragma once

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXCameraProjection.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXShadowStyle.h"
#include "model/core/VXTextBlock.h"
#include "platform/SimdTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UndoCoordinator;
struct ArtboardSizePreset;
struct VXTemplate;
class VXCanvasViewModel;
class VXModelInstance;

// Undo of an artboard's size, camera and device overflow ("Resize Artboard", "Change
// Camera", "Device Overflow"), and of edits that may renumber and move any artboard
// (presets, templates), which keep the basic state before and after of the artboards
// they change.
class ArtboardSizeEdits
{
public:
    // Every field a preset or template edit may change of one artboard.
    struct BasicState {
        QString name;
        std::optional<qint64> sequenceIndex;
        std::optional<QString> sizePresetID;
        std::optional<QString> assetPurpose;
        bool spanDevicesEnabled = false;
        Float3 position {};
        Float2 size {};
        VXArtboardBackgroundStyle backgroundStyle;
        std::optional<VXShadowStyle> shadowStyle;
        std::optional<DynamicBackgroundRecipe> dynamicBackground;
        std::vector<VXTextBlock> textBlocks;
        std::vector<VXImageBlock> imageBlocks;
        VXCameraProjection cameraProjection = VXCameraProjection::perspective;
        float perspectiveFOVDeg = 0;
        float orthoHeight = 0;
        // Private copies that keep the devices' identifiers.
        std::vector<std::shared_ptr<VXModelInstance>> models;
        bool linkTextStyles = true;
        bool linkBackground = true;
        bool linkImages = true;
        bool linkCallouts = true;
        // The blocks whose translation the edit itself wrote; a restore keeps the others'
        // translations as they are then. Not compared.
        QSet<QUuid> translationsWritten;

        friend bool operator==(const BasicState &a, const BasicState &b);
    };
    using BasicStates = QHash<QUuid, BasicState>;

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

    // Every artboard's state, or with `only` just those artboards'.
    [[nodiscard]] BasicStates captureBasicStates(const std::optional<QSet<QUuid>> &only = std::nullopt) const;
    // Text blocks keep the translation they have now of the same source (it lands with no
    // step of its own), but for those the edit wrote.
    void restoreBasicStates(const BasicStates &states);
    // `stored` with each block's translation taken from the block of `current` with its
    // identifier and source, where there is one, but for the blocks in `written`.
    [[nodiscard]] static std::vector<VXTextBlock> keepingTranslations(
        std::vector<VXTextBlock> stored, const std::vector<VXTextBlock> &current, const QSet<QUuid> &written = {});
    // Runs the edit between two captures and registers it under the name when they differ.
    void registerBasicStateEdit(const QString &actionName, const std::function<void(VXCanvasViewModel &)> &edit);
    // The same for an edit that changes only the listed artboards (and, through the
    // propagation, the variants of the bases among them): only those are captured.
    void registerArtboardEdit(const QString &actionName, const QList<QUuid> &artboardIDs,
        const std::function<void(VXCanvasViewModel &)> &edit);

private:
    void registerChanges(const QString &actionName, BasicStates before, BasicStates after);
    // What a step holding the states keeps alive, for the undo history's byte bound.
    [[nodiscard]] static qsizetype approximateBytes(const BasicStates &states);

    UndoCoordinator &m_coordinator;
};
