#include "canvas/undo/UndoViewModelBridge.h"

#include "canvas/ArtboardOperations.h"
#include "canvas/ArtboardRowOperations.h"
#include "canvas/SelectionOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VariantArtboardError.h"
#include "canvas/VariantOperations.h"
#include "model/core/UniqueInstanceLabel.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "render/RenderEngineAPI.h"

std::shared_ptr<VXArtboard> UndoViewModelBridge::addArtboard(const QString &name,
    const VXArtboardBackgroundStyle &background, Float3 position, const std::function<void(VXArtboard &)> &configure,
    const std::optional<QUuid> &id)
{
    VXArtboard::Init init;
    init.id = id;
    init.name = name;
    init.backgroundStyle = background;
    init.position = position;
    auto artboard = VXArtboard::make(std::move(init));
    if (configure)
        configure(*artboard);
    m_viewModel.appendArtboards({ artboard });
    m_viewModel.addRecentlyCreatedArtboardIDs({ artboard->id() });
    if (const auto &engine = m_viewModel.engine())
        engine->registerBoard(artboard, std::nullopt);
    VariantOperations(m_viewModel).startVariantPropagation();
    m_viewModel.artboardChangeSubject().send(artboard->id());
    return artboard;
}

void UndoViewModelBridge::ensureLanguageVariant(
    const QUuid &baseID, const QString &languageCode, const std::optional<QUuid> &id)
{
    const auto base = m_viewModel.artboard(baseID);
    if (!base || base->variation())
        return;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (artboard->parentID() == baseID && artboard->languageCode() == languageCode)
            return;
    }
    VXArtboard::Init init;
    init.id = id;
    init.name = base->name();
    init.parentID = baseID;
    init.variation = VXVariation { VXVariationKind::language, languageCode };
    init.sequenceIndex = base->sequenceIndex();
    init.sizePresetID = base->sizePresetID();
    init.assetPurpose = base->assetPurpose();
    init.position = base->position();
    init.size = base->size();
    init.backgroundStyle = base->backgroundStyle();
    init.textBlocks = base->textBlocks();
    auto variant = VXArtboard::make(std::move(init));
    m_viewModel.appendArtboards({ variant });
    if (const auto &engine = m_viewModel.engine())
        engine->registerBoard(variant, std::nullopt);
    VariantOperations(m_viewModel).startVariantPropagation();
}

void UndoViewModelBridge::deleteArtboard(const QUuid &artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    if (artboard->variation()) {
        m_viewModel.presentReadOnlyVariantAlert(
            VariantArtboardError(VariantArtboardError::Reason::cannotDeleteVariant));
        return;
    }
    const QString group = SelectionOperations::groupKey(*artboard);
    VXCanvasViewModel::ArtboardList kept;
    QList<QUuid> removed;
    for (const auto &candidate : m_viewModel.artboards()) {
        if (candidate->id() == artboardID || candidate->parentID() == artboardID)
            removed << candidate->id();
        else
            kept.push_back(candidate);
    }
    QSet<VXSelection> selection = m_viewModel.selection();
    for (const QUuid &id : removed)
        selection.remove(VXSelection::artboard(id));
    m_viewModel.assignSelection(selection);
    m_viewModel.setArtboards(std::move(kept));
    for (const QUuid &id : removed)
        ArtboardOperations(m_viewModel).forgetArtboard(id);
    renumberGroup(group);
}

void UndoViewModelBridge::removeVariants(const QString &languageCode)
{
    VXCanvasViewModel::ArtboardList kept;
    QList<QUuid> removed;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (artboard->languageCode() == languageCode)
            removed << artboard->id();
        else
            kept.push_back(artboard);
    }
    if (removed.isEmpty())
        return;
    QSet<VXSelection> selection = m_viewModel.selection();
    for (const QUuid &id : removed)
        selection.remove(VXSelection::artboard(id));
    m_viewModel.assignSelection(selection);
    m_viewModel.setArtboards(std::move(kept));
    for (const QUuid &id : removed)
        ArtboardOperations(m_viewModel).forgetArtboard(id);
    VariantOperations(m_viewModel).startVariantPropagation();
}

void UndoViewModelBridge::renameArtboard(const QUuid &artboardID, const QString &name)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    if (artboard->variation()) {
        m_viewModel.presentReadOnlyVariantAlert(
            VariantArtboardError(VariantArtboardError::Reason::cannotRenameVariant));
        return;
    }
    artboard->setName(name.trimmed());
    if (const auto &engine = m_viewModel.engine())
        engine->syncBoard(*artboard);
    m_viewModel.artboardChangeSubject().send(artboardID);
}

void UndoViewModelBridge::renumberGroup(const QString &groupKey)
{
    const QList<QUuid> ordered = ArtboardRowOperations(m_viewModel).baseArtboards(groupKey);
    qint64 n = 0;
    for (const QUuid &id : ordered) {
        ++n;
        for (const auto &artboard : m_viewModel.artboards()) {
            if (artboard->id() == id || artboard->parentID() == id)
                artboard->setSequenceIndex(n);
        }
    }
    ArtboardRowOperations(m_viewModel).layoutArtboardRows();
}

void UndoViewModelBridge::selectArtboards(const QList<QUuid> &artboardIDs)
{
    QSet<VXSelection> selection;
    for (const QUuid &id : artboardIDs)
        selection.insert(VXSelection::artboard(id));
    SelectionOperations(m_viewModel).setSelection(selection);
}

void UndoViewModelBridge::setArtboardPositions(const QHash<QUuid, Float3> &positions)
{
    if (positions.isEmpty())
        return;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto it = positions.constFind(artboard->id());
        if (it == positions.cend() || artboard->position() == *it)
            continue;
        artboard->setPosition(*it);
        if (const auto &engine = m_viewModel.engine())
            engine->syncBoard(*artboard);
    }
}

void UndoViewModelBridge::addDevice(const QString &assetName, const QUuid &artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    QStringList labels;
    for (const auto &device : artboard->models())
        labels << device->instanceLabel();
    auto device = std::make_shared<VXModelInstance>(assetName);
    device->setInstanceLabel(uniqueInstanceLabel(device->instanceLabel(), labels));
    auto models = artboard->models();
    models.push_back(std::move(device));
    artboard->setModels(std::move(models));
    if (const auto &engine = m_viewModel.engine())
        engine->syncBoard(*artboard);
    m_viewModel.artboardChangeSubject().send(artboardID);
}

void UndoViewModelBridge::removeDevice(const QUuid &modelID, const QUuid &artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    auto models = artboard->models();
    const auto it = std::ranges::find_if(models, [&](const auto &device) { return device->id() == modelID; });
    if (it == models.end())
        return;
    models.erase(it);
    artboard->setModels(std::move(models));
    if (const auto &engine = m_viewModel.engine())
        engine->syncBoard(*artboard);
    m_viewModel.artboardChangeSubject().send(artboardID);
}

bool UndoViewModelBridge::updateDevice(
    const QUuid &artboardID, const QUuid &modelID, const std::function<void(VXModelInstance &)> &change)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return false;
    for (const auto &device : artboard->models()) {
        if (device->id() != modelID)
            continue;
        change(*device);
        if (const auto &engine = m_viewModel.engine())
            engine->syncBoard(*artboard);
        m_viewModel.artboardChangeSubject().send(artboardID);
        return true;
    }
    return false;
}

void UndoViewModelBridge::selectDevice(const QUuid &artboardID, const QUuid &modelID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard || std::ranges::none_of(artboard->models(), [&](const auto &d) { return d->id() == modelID; }))
        return;
    SelectionOperations(m_viewModel).setSelection({ VXSelection::artboard(artboardID) });
    m_viewModel.setActiveDeviceSelection(DeviceSelection { artboardID, modelID });
}
