#include "canvas/undo/ArtboardSizeEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/SizePresetWrites.h"
#include "canvas/writes/TemplateWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/ArtboardUndoSnapshot.h"
#include "model/templates/IPhoneScreenshotResize.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

using PixelSize = std::pair<qint64, qint64>;

struct CameraState {
    VXCameraProjection projection = VXCameraProjection::perspective;
    float orthoHeight = 0;
    friend bool operator==(const CameraState &, const CameraState &) = default;
};

std::vector<std::shared_ptr<VXModelInstance>> modelCopies(const std::vector<std::shared_ptr<VXModelInstance>> &models)
{
    std::vector<std::shared_ptr<VXModelInstance>> result;
    result.reserve(models.size());
    for (const auto &model : models)
        result.push_back(model->duplicate());
    return result;
}

// Registers a step that writes one map and swaps to the other on every turn; an undo
// whose artboards are all gone still registers its counterpart.
template <typename V>
void registerMapStep(UndoCoordinator &coordinator, const QString &actionName, QHash<QUuid, V> apply,
    QHash<QUuid, V> inverse, void (*write)(UndoCoordinator &, VXCanvasViewModel &, const QHash<QUuid, V> &))
{
    coordinator.registerSwapStep<QHash<QUuid, V>>(actionName, std::move(apply), std::move(inverse),
        [write](UndoCoordinator &c, VXCanvasViewModel &vm, const QHash<QUuid, V> &map) {
            write(c, vm, map);
            return true;
        });
}

// Moves each listed artboard from its current value to the target the rule gives; the
// artboards that change are written and make one step.
template <typename V, typename Current, typename Target>
void editEach(UndoCoordinator &coordinator, VXCanvasViewModel &viewModel, const QList<QUuid> &artboardIDs,
    const QString &actionName, Current current, Target target,
    void (*write)(UndoCoordinator &, VXCanvasViewModel &, const QHash<QUuid, V> &))
{
    QHash<QUuid, V> before;
    QHash<QUuid, V> after;
    for (const QUuid &id : artboardIDs) {
        const auto artboard = viewModel.artboard(id);
        if (!artboard)
            continue;
        const V now = current(*artboard);
        const V next = target(*artboard, now);
        if (next == now)
            continue;
        before.insert(id, now);
        after.insert(id, next);
    }
    if (after.isEmpty())
        return;
    write(coordinator, viewModel, after);
    registerMapStep<V>(coordinator, actionName, std::move(before), std::move(after), write);
}

void applyCameraStates(UndoCoordinator &coordinator, VXCanvasViewModel &, const QHash<QUuid, CameraState> &states)
{
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (const auto artboard = coordinator.findArtboard(it.key())) {
            artboard->setOrthoHeight(it.value().orthoHeight);
            artboard->setCameraProjection(it.value().projection);
            coordinator.syncAndPublishAlways(*artboard);
        }
    }
}

void applyDeviceOverflow(UndoCoordinator &coordinator, VXCanvasViewModel &, const QHash<QUuid, bool> &flags)
{
    for (auto it = flags.cbegin(); it != flags.cend(); ++it) {
        if (const auto artboard = coordinator.findArtboard(it.key())) {
            artboard->setSpanDevicesEnabled(it.value());
            coordinator.syncAndPublishAlways(*artboard);
        }
    }
}

// The orthographic height that matches the perspective view, in single precision as the
// renderer computes it.
float matchingOrthoHeight(float fovDeg)
{
    constexpr float pi = 3.1415925f;
    return 0.6f * std::tan(fovDeg * pi / 180.0f * 0.5f);
}

bool sameModels(const ArtboardSizeEdits::BasicState &a, const ArtboardSizeEdits::BasicState &b)
{
    return std::ranges::equal(a.models, b.models, [](const auto &m, const auto &n) { return *m == *n; });
}

// The blocks kept in both captures whose translation differs between them.
QSet<QUuid> changedTranslations(const std::vector<VXTextBlock> &before, const std::vector<VXTextBlock> &after)
{
    QSet<QUuid> ids;
    for (const VXTextBlock &block : after) {
        const auto old = std::ranges::find(before, block.id, &VXTextBlock::id);
        if (old != before.end() && old->translatedString != block.translatedString)
            ids.insert(block.id);
    }
    return ids;
}

} // namespace

bool operator==(const ArtboardSizeEdits::BasicState &a, const ArtboardSizeEdits::BasicState &b)
{
    return a.name == b.name && a.sequenceIndex == b.sequenceIndex && a.sizePresetID == b.sizePresetID
        && a.assetPurpose == b.assetPurpose && a.spanDevicesEnabled == b.spanDevicesEnabled && a.position == b.position
        && a.size == b.size && a.backgroundStyle == b.backgroundStyle && a.shadowStyle == b.shadowStyle
        && a.dynamicBackground == b.dynamicBackground && a.textBlocks == b.textBlocks && a.imageBlocks == b.imageBlocks
        && a.cameraProjection == b.cameraProjection && a.perspectiveFOVDeg == b.perspectiveFOVDeg
        && a.orthoHeight == b.orthoHeight && sameModels(a, b) && a.linkTextStyles == b.linkTextStyles
        && a.linkBackground == b.linkBackground && a.linkImages == b.linkImages && a.linkCallouts == b.linkCallouts;
}

void ArtboardSizeEdits::resizeArtboards(
    const QList<QUuid> &artboardIDs, std::optional<qint64> width, std::optional<qint64> height)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || (!width && !height))
        return;
    QHash<QUuid, PixelSize> sizes;
    for (const QUuid &id : artboardIDs) {
        const auto artboard = viewModel->artboard(id);
        if (!artboard)
            continue;
        const PixelSize now = IPhoneScreenshotResize::pixelSize(artboard->size());
        const PixelSize next { width.value_or(now.first), height.value_or(now.second) };
        if (next != now)
            sizes.insert(id, next);
    }
    if (sizes.isEmpty())
        return;
    // An artboard that leaves its preset leaves its group too: both groups are numbered
    // again, as "Custom Size" does, and undo puts every artboard back.
    registerBasicStateEdit(QStringLiteral("Resize Artboard"), [this, &sizes](VXCanvasViewModel &vm) {
        QSet<QString> groups;
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
            const auto artboard = vm.artboard(it.key());
            if (!artboard)
                continue;
            const QString group = SelectionWrites::groupKey(*artboard);
            // Keeps the size preset only while it has exactly these pixels.
            artboard->setPixelSize(it.value().first, it.value().second);
            m_coordinator.syncAndPublishAlways(*artboard);
            if (SelectionWrites::groupKey(*artboard) != group)
                groups << group << SelectionWrites::groupKey(*artboard);
        }
        ArtboardRowWrites rows(vm);
        for (const QString &group : std::as_const(groups))
            rows.renumberGroup(group);
        rows.layoutArtboardRows();
    });
}

void ArtboardSizeEdits::changeCamera(const QList<QUuid> &artboardIDs, VXCameraProjection projection)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    editEach<CameraState>(
        m_coordinator, *viewModel, artboardIDs, QStringLiteral("Change Camera"),
        [](const VXArtboard &artboard) {
            return CameraState { artboard.cameraProjection(), artboard.orthoHeight() };
        },
        [&](const VXArtboard &artboard, const CameraState &current) {
            return CameraState { projection,
                projection == VXCameraProjection::orthographic ? matchingOrthoHeight(artboard.perspectiveFOVDeg())
                                                               : current.orthoHeight };
        },
        &applyCameraStates);
}

void ArtboardSizeEdits::setDeviceOverflow(const QList<QUuid> &artboardIDs, bool enabled)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    editEach<bool>(
        m_coordinator, *viewModel, artboardIDs, QStringLiteral("Device Overflow"),
        [](const VXArtboard &artboard) { return artboard.spanDevicesEnabled(); },
        [&](const VXArtboard &, bool) { return enabled; }, &applyDeviceOverflow);
}

ArtboardSizeEdits::BasicStates ArtboardSizeEdits::captureBasicStates(const std::optional<QSet<QUuid>> &only) const
{
    BasicStates states;
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return states;
    for (const auto &artboard : viewModel->artboards()) {
        if (only && !only->contains(artboard->id()))
            continue;
        BasicState s;
        s.name = artboard->name();
        s.sequenceIndex = artboard->sequenceIndex();
        s.sizePresetID = artboard->sizePresetID();
        s.assetPurpose = artboard->assetPurpose();
        s.spanDevicesEnabled = artboard->spanDevicesEnabled();
        s.position = artboard->position();
        s.size = artboard->size();
        s.backgroundStyle = artboard->backgroundStyle();
        s.shadowStyle = artboard->shadowStyle();
        s.dynamicBackground = artboard->dynamicBackground();
        s.textBlocks = artboard->textBlocks();
        s.imageBlocks = artboard->imageBlocks();
        s.cameraProjection = artboard->cameraProjection();
        s.perspectiveFOVDeg = artboard->perspectiveFOVDeg();
        s.orthoHeight = artboard->orthoHeight();
        s.models = modelCopies(artboard->models());
        if (artboard->variation()) {
            s.linkTextStyles = artboard->langPayload().linkTextStyles;
            s.linkBackground = artboard->langPayload().linkBackground;
            s.linkImages = artboard->langPayload().linkImages;
            s.linkCallouts = artboard->langPayload().linkCallouts;
        }
        states.insert(artboard->id(), std::move(s));
    }
    return states;
}

std::vector<VXTextBlock> ArtboardSizeEdits::keepingTranslations(
    std::vector<VXTextBlock> stored, const std::vector<VXTextBlock> &current, const QSet<QUuid> &written)
{
    for (VXTextBlock &block : stored) {
        if (written.contains(block.id))
            continue;
        // A translation of the same source may have landed since; one of another source
        // belongs to the text the edit brought.
        const auto now = std::ranges::find(current, block.id, &VXTextBlock::id);
        if (now != current.end() && now->translationSource() == block.translationSource())
            block.translatedString = now->translatedString;
    }
    return stored;
}

qsizetype ArtboardSizeEdits::approximateBytes(const BasicStates &states)
{
    qsizetype bytes = 0;
    for (const BasicState &s : states) {
        bytes += qsizetype(sizeof(BasicState))
            + (s.name.capacity() + s.sizePresetID.value_or(QString()).capacity()) * qsizetype(sizeof(QChar))
            + s.translationsWritten.size() * qsizetype(sizeof(QUuid));
        for (const VXTextBlock &block : s.textBlocks)
            bytes += ::approximateBytes(block);
        for (const VXImageBlock &block : s.imageBlocks)
            bytes += ::approximateBytes(block);
        for (const auto &device : s.models)
            bytes += ::approximateBytes(*device);
    }
    return bytes;
}

void ArtboardSizeEdits::restoreBasicStates(const BasicStates &states)
{
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const auto artboard = m_coordinator.findArtboard(it.key());
        if (!artboard)
            continue; // artboards made since the capture are left alone
        const BasicState &s = it.value();
        artboard->setName(s.name);
        artboard->setSequenceIndex(s.sequenceIndex);
        artboard->setSizePresetID(s.sizePresetID);
        artboard->setAssetPurpose(s.assetPurpose);
        artboard->setSpanDevicesEnabled(s.spanDevicesEnabled);
        artboard->setPosition(s.position);
        artboard->setSize(s.size);
        artboard->setBackgroundStyle(s.backgroundStyle);
        artboard->setShadowStyle(s.shadowStyle);
        artboard->setDynamicBackground(s.dynamicBackground);
        artboard->setTextBlocks(keepingTranslations(s.textBlocks, artboard->textBlocks(), s.translationsWritten));
        artboard->setImageBlocks(s.imageBlocks);
        artboard->setCameraProjection(s.cameraProjection);
        artboard->setPerspectiveFOVDeg(s.perspectiveFOVDeg);
        artboard->setOrthoHeight(s.orthoHeight);
        artboard->setModels(modelCopies(s.models));
        if (artboard->variation()) {
            artboard->setLinkTextStyles(s.linkTextStyles);
            artboard->setLinkBackground(s.linkBackground);
            artboard->setLinkImages(s.linkImages);
            artboard->setLinkCallouts(s.linkCallouts);
        }
        m_coordinator.syncAndPublishAlways(*artboard);
    }
}

void ArtboardSizeEdits::registerBasicStateEdit(
    const QString &actionName, const std::function<void(VXCanvasViewModel &)> &edit)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    BasicStates before = captureBasicStates();
    edit(*viewModel);
    registerChanges(actionName, std::move(before), captureBasicStates());
}

void ArtboardSizeEdits::registerArtboardEdit(
    const QString &actionName, const QList<QUuid> &artboardIDs, const std::function<void(VXCanvasViewModel &)> &edit)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    QSet<QUuid> only(artboardIDs.begin(), artboardIDs.end());
    for (const auto &artboard : viewModel->artboards()) {
        if (artboard->parentID() && only.contains(*artboard->parentID()))
            only.insert(artboard->id());
    }
    BasicStates before = captureBasicStates(only);
    edit(*viewModel);
    registerChanges(actionName, std::move(before), captureBasicStates(only));
}

void ArtboardSizeEdits::registerChanges(const QString &actionName, BasicStates before, BasicStates after)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    // The step keeps only the artboards the edit changed, with the variants of the bases
    // among them (the edit reaches those through propagation, later), so that its undo
    // leaves alone what other writers changed since on the others.
    QSet<QUuid> changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old != before.cend() && !(old.value() == it.value()))
            changed.insert(it.key());
    }
    for (const auto &artboard : viewModel->artboards()) {
        if (artboard->parentID() && changed.contains(*artboard->parentID()))
            changed.insert(artboard->id());
    }
    BasicStates undo;
    BasicStates redo;
    for (const QUuid &id : std::as_const(changed)) {
        const auto old = before.find(id);
        const auto now = after.find(id);
        if (old == before.end() || now == after.end())
            continue;
        const QSet<QUuid> written = changedTranslations(old->textBlocks, now->textBlocks);
        old->translationsWritten = written;
        now->translationsWritten = written;
        undo.insert(id, std::move(old.value()));
        redo.insert(id, std::move(now.value()));
    }
    if (redo.isEmpty())
        return;
    const qsizetype bytes = approximateBytes(undo) + approximateBytes(redo);
    m_coordinator.registerSwapStep<BasicStates>(
        actionName, std::move(undo), std::move(redo),
        [](UndoCoordinator &c, VXCanvasViewModel &, const BasicStates &states) {
            ArtboardSizeEdits(c).restoreBasicStates(states);
            return true;
        },
        bytes);
}

void ArtboardSizeEdits::applyCustomSize(const QUuid &artboardID)
{
    if (!m_coordinator.findArtboard(artboardID))
        return;
    registerBasicStateEdit(QStringLiteral("Custom Size"),
        [&artboardID](VXCanvasViewModel &vm) { ArtboardWrites(vm).clearSizePreset(artboardID); });
}

void ArtboardSizeEdits::applyPreset(const ArtboardSizePreset &preset, const QList<QUuid> &artboardIDs)
{
    if (artboardIDs.isEmpty())
        return;
    registerBasicStateEdit(QStringLiteral("Apply Preset"),
        [&](VXCanvasViewModel &vm) { SizePresetWrites(vm).applySizePreset(preset, artboardIDs); });
}

void ArtboardSizeEdits::applyTemplate(const VXTemplate &templ)
{
    registerBasicStateEdit(
        QStringLiteral("Apply Template"), [&templ](VXCanvasViewModel &vm) { TemplateWrites(vm).applyTemplate(templ); });
}

void ArtboardSizeEdits::applyDeviceTransforms(const VXTemplate &templ)
{
    registerBasicStateEdit(QStringLiteral("Apply Device Transforms"),
        [&templ](VXCanvasViewModel &vm) { SizePresetWrites(vm).applyDeviceTransforms(templ); });
}
