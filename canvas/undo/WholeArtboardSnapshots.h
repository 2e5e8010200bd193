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
class VXCanvasViewModel;
class VXModelInstance;

// Undo by whole artboard snapshots, for the edits no typed step describes (a size preset
// or a template, which may renumber and move any artboard and rewrite all of one): every
// field of the artboards is taken before and after the edit, and the step puts back the
// artboards that changed, with the variants of the bases among them.
class WholeArtboardSnapshots
{
public:
    // Every field such an edit may change of one artboard.
    struct State {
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

        friend bool operator==(const State &a, const State &b);
    };
    using States = QHash<QUuid, State>;

    explicit WholeArtboardSnapshots(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Every artboard's state, or with `only` just those artboards'.
    [[nodiscard]] States capture(const std::optional<QSet<QUuid>> &only = std::nullopt) const;
    // Text blocks keep the translation they have now of the same source (it lands with no
    // step of its own), but for those the edit wrote.
    void restore(const States &states);
    // `stored` with each block's translation taken from the block of `current` with its
    // identifier and source, where there is one, but for the blocks in `written`.
    [[nodiscard]] static std::vector<VXTextBlock> keepingTranslations(
        std::vector<VXTextBlock> stored, const std::vector<VXTextBlock> &current, const QSet<QUuid> &written = {});

    // Runs the edit between two captures of every artboard and registers it under the
    // name when they differ.
    void registerDocumentEdit(const QString &actionName, const std::function<void(VXCanvasViewModel &)> &edit);
    // The same for an edit that changes only the listed artboards (and, through the
    // propagation, the variants of the bases among them): only those are captured.
    void registerArtboardEdit(const QString &actionName, const QList<QUuid> &artboardIDs,
        const std::function<void(VXCanvasViewModel &)> &edit);

private:
    void registerChanges(const QString &actionName, States before, States after);
    // What a step holding the states keeps alive, for the undo history's byte bound.
    [[nodiscard]] static qsizetype approximateBytes(const States &states);

    UndoCoordinator &m_coordinator;
};
