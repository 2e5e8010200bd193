/*
 * Creates, renames, duplicates and deletes artboards, and brings what depends on them into line:
 * variants, render boards, selection, row numbering and change notices. New artboards are
 * configured first, then join the view model's list, then reach the engine. Deletion runs the
 * other way: state held per id is dropped, the list is replaced, the selection is trimmed, and the
 * group is renumbered from what remains. Variants follow their base, so renaming or deleting one
 * directly is refused.
 */
#include "canvas/writes/ArtboardWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/CanvasToasts.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardSync.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "canvas/writes/InitialRenderWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/VariantArtboardError.h"
#include "canvas/writes/VariantWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/DefaultArtboardSize.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngineAPI.h"

#include <QRandomGenerator>
#include <algorithm>

namespace {
const QString copySuffix = QStringLiteral(" Copy");
constexpr float provisionalGap = 0.08f;

QString placeholderText()
{
    static const QStringList texts { QStringLiteral("Simple. Effective."), QStringLiteral("Take big swings."),
        QStringLiteral("Ship it.") };
    // The upper bound is exclusive, so the index stays within the list.
    return texts[int(QRandomGenerator::global()->bounded(quint32(texts.size())))];
}

// A new id keeps the copy's block distinct from the source's. Values outside the ranges are cut
// off, not wrapped: a rotation of -10 becomes 0, not 350.
VXImageBlock copiedImageBlock(const VXImageBlock &source)
{
    VXImageBlock block = source;
    block.id = QUuid::createUuid();
    block.xPct = std::clamp(source.xPct, -100.0, 200.0);
    block.yPct = std::clamp(source.yPct, -100.0, 200.0);
    block.scalePct = std::clamp(source.scalePct, 0.1, 200.0);
    block.opacity = std::clamp(source.opacity, 0.0, 100.0);
    block.rotationDeg = std::clamp(source.rotationDeg, 0.0, 360.0);
    return block;
}

// Right of every base artboard; the row layout moves it where it belongs.
Float3 provisionalPosition(const VXCanvasViewModel::ArtboardList &artboards)
{
    // Starts empty rather than at 0, so artboards that all lie at negative x still yield the true
    // maximum. Bases at 0 and 1.2 give 1.28; with no base the position is the origin.
    std::optional<float> right;
    for (const auto &artboard : artboards) {
        if (!artboard->variation())
            right = std::max(right.value_or(artboard->position().x), artboard->position().x);
    }
    return right ? Float3 { *right + provisionalGap, 0, 0 } : Float3 {};
}
} // namespace

// Only builds the artboard, with the default size, devices and one text block; insertArtboard is
// what adds it to the view model.
std::shared_ptr<VXArtboard> ArtboardWrites::makeNewArtboard(
    const QString &name, const VXArtboardBackgroundStyle &background, Float3 position, const std::optional<QUuid> &id)
{
    VXArtboard::Init init;
    init.id = id;
    init.name = name;
    init.position = position;
    init.size = defaultArtboardSceneSize();
    init.backgroundStyle = background;
    init.models = VXModelInstance::defaultDeviceList();
    init.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("Text1"), 0, placeholderText()) };
    auto artboard = VXArtboard::make(std::move(init));
    artboard->setImageBlocks({});
    return artboard;
}

std::shared_ptr<VXArtboard> ArtboardWrites::insertArtboard(const QString &name,
    const VXArtboardBackgroundStyle &background, Float3 position, const std::function<void(VXArtboard &)> &configure,
    const std::optional<QUuid> &id)
{
    auto artboard = makeNewArtboard(name, background, position, id);
    // Runs before the artboard joins the list, so the engine and the change stream first meet it
    // in its configured form. The variant check below also sees what the callback set.
    if (configure)
        configure(*artboard);

    m_viewModel.appendArtboards({ artboard });
    m_viewModel.addRecentlyCreatedArtboardIDs({ artboard->id() });
    // A base gets its propagation to variants set up here; a variant has none to feed.
    if (!artboard->variation()) {
        VariantWrites variants(m_viewModel);
        variants.subscribeVariantPropagation(artboard);
        variants.syncVariantPositions(artboard->id());
    }
    // Talks to the engine directly because a new board is also marked dirty, which ArtboardSync
    // does not do.
    if (const auto &engine = m_viewModel.engine()) {
        engine->syncBoard(*artboard);
        engine->markDirty(artboard->id());
    }
    m_viewModel.artboardChangeSubject().send(artboard->id());
    return artboard;
}

void ArtboardWrites::configureAgentArtboard(VXArtboard &artboard, const std::optional<QString> &sizePresetID,
    std::optional<qint64> widthPx, std::optional<qint64> heightPx)
{
    // Clears the default text and devices, so the artboard starts out blank.
    artboard.setTextBlocks({}, std::nullopt);
    artboard.setModels({});
    if (sizePresetID) {
        for (const auto &preset : ArtboardSizePreset::all()) {
            if (preset.id != *sizePresetID)
                continue;
            artboard.setSizePresetID(preset.id);
            // The pixel size is set along with the preset id, and the purpose follows from the
            // same id, or is cleared when none can be inferred.
            artboard.setPixelSize(preset.width, preset.height);
            const auto purpose = AssetPurpose::inferred(preset.id);
            artboard.setAssetPurpose(purpose ? std::optional(purpose->rawValue()) : std::nullopt);
            // The agent tools' default screenshot style comes with the agent tools.
            return;
        }
        // An unknown preset leaves the size alone, even when a width and height were passed: those
        // count only without a preset id.
        return;
    }
    if (widthPx && heightPx)
        artboard.setPixelSize(*widthPx, *heightPx);
}

void ArtboardWrites::renameArtboard(const QUuid &artboardID, const QString &name)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    // A variant takes its name from its base through propagateName, so the rename is refused with
    // an alert.
    if (artboard->variation()) {
        m_viewModel.presentReadOnlyVariantAlert(
            VariantArtboardError(VariantArtboardError::Reason::cannotRenameVariant));
        return;
    }
    // Surrounding spaces are dropped, and a name of nothing but spaces leaves the old one in
    // place.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    artboard->setName(trimmed);
    propagateName(trimmed, artboardID);
    publishName(*artboard);
}

void ArtboardWrites::deleteArtboard(const QUuid &artboardID, bool showToast)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    if (artboard->variation()) {
        m_viewModel.presentReadOnlyVariantAlert(
            VariantArtboardError(VariantArtboardError::Reason::cannotDeleteVariant));
        return;
    }
    removeArtboard(artboardID);
    // Counts the one artboard asked for; variants removed along with it are not added.
    if (showToast)
        CanvasToasts::postDeletedArtboardsToast(1);
}

void ArtboardWrites::deleteArtboards(const QList<QUuid> &artboardIDs)
{
    if (artboardIDs.isEmpty())
        return;
    // Checked for the whole list before anything is touched: a single variant among the ids
    // refuses the entire request, so no deletion is left half done.
    for (const QUuid &id : artboardIDs) {
        if (const auto artboard = m_viewModel.artboard(id); artboard && artboard->variation()) {
            StudioToastRequest toast;
            toast.title = QStringLiteral("Can't Delete Localization Variant");
            toast.showsUndoHint = false;
            toast.symbol = QStringLiteral("exclamationmark.triangle");
            toast.message = QStringLiteral("Delete the language from the Languages panel instead, or switch to the "
                                           "source language and delete the base artboard.");
            toast.post();
            return;
        }
    }

    QStringList groups;
    int count = 0;
    QList<QUuid> doomed;
    const VariantReads variants(m_viewModel);
    for (const QUuid &id : artboardIDs) {
        const auto artboard = m_viewModel.artboard(id);
        if (!artboard)
            continue;
        // Listed twice, counted twice: the toast reports the request as made.
        ++count;
        // The key has to be read now, while the artboard can still be looked up; each group is
        // noted once for the renumbering at the end.
        const QString key = SelectionReads::groupKey(*artboard);
        if (!groups.contains(key))
            groups << key;
        if (!doomed.contains(id))
            doomed << id;
        // Variants go with their base. The checks keep ids unique: a base with two variants listed
        // twice gives a count of 2 but three ids in `doomed`.
        for (const auto &variant : variants.variants(id)) {
            if (!doomed.contains(variant->id()))
                doomed << variant->id();
        }
    }
    for (const QUuid &id : std::as_const(doomed))
        forgetArtboard(id);

    const QSet<QUuid> removed(doomed.begin(), doomed.end());
    VXCanvasViewModel::ArtboardList kept;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (!removed.contains(artboard->id()))
            kept.push_back(artboard);
    }
    m_viewModel.setArtboards(std::move(kept));

    // Only the deleted artboards leave the selection; anything else selected stays so.
    QSet<VXSelection> selection = m_viewModel.selection();
    for (const QUuid &id : std::as_const(doomed))
        selection.remove(VXSelection::artboard(id));
    SelectionWrites(m_viewModel).setSelection(selection);

    for (const QUuid &id : std::as_const(doomed))
        m_viewModel.artboardChangeSubject().send(id);
    // Runs after the list was replaced, so the numbers close up over what is left: with 2 and 3
    // deleted out of four, the fourth becomes number 2.
    ArtboardRowWrites rows(m_viewModel);
    for (const QString &key : std::as_const(groups))
        rows.renumberGroup(key);
    // If none of the ids was found there is nothing to report.
    if (count > 0)
        CanvasToasts::postDeletedArtboardsToast(count);
}

void ArtboardWrites::duplicateArtboard(const QUuid &artboardID)
{
    const auto source = m_viewModel.artboard(artboardID);
    if (!source)
        return;
    // The position is only a placeholder until the rows are laid out. copyDesign runs as the
    // configure step, so the copy enters the list complete.
    const auto copy = insertArtboard(source->name() + copySuffix, source->backgroundStyle(),
        provisionalPosition(m_viewModel.artboards()), [&](VXArtboard &artboard) { copyDesign(*source, artboard); });
    // The copy's variants are added before the renumbering, so they are there to follow their
    // base's number.
    VariantWrites(m_viewModel).addMissingVariantsWithTranslation(copy);
    ArtboardRowWrites rows(m_viewModel);
    rows.renumberGroup(SelectionReads::groupKey(*copy));
    SelectionWrites(m_viewModel).setSelection({ VXSelection::artboard(copy->id()) });
    // The delayed call captures the id alone and receives the view model as an argument, so it
    // does not rely on this object or the artboard still existing by then.
    const QUuid copyID = copy->id();
    m_viewModel.runLater(duplicateFocusDelay, [copyID](VXCanvasViewModel &viewModel) {
        if (const auto &focus = viewModel.focusCallback())
            focus(copyID);
    });
    rows.layoutArtboardRows();
}

// Unlike the public deletions this does not refuse a variant: a variant goes alone, a base takes
// its variants along.
void ArtboardWrites::removeArtboard(const QUuid &artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    // Group key and variant state are read before the removal, because the renumbering below needs
    // them afterwards.
    const QString groupKey = SelectionReads::groupKey(*artboard);
    const bool isVariant = artboard->variation().has_value();
    forgetArtboard(artboardID);

    QSet<QUuid> removed { artboardID };
    if (!isVariant) {
        for (const auto &variant : VariantReads(m_viewModel).variants(artboardID)) {
            removed.insert(variant->id());
            forgetArtboard(variant->id());
        }
    }
    VXCanvasViewModel::ArtboardList kept;
    for (const auto &candidate : m_viewModel.artboards()) {
        if (!removed.contains(candidate->id()))
            kept.push_back(candidate);
    }
    m_viewModel.setArtboards(std::move(kept));
    QSet<VXSelection> selection = m_viewModel.selection();
    for (const QUuid &id : std::as_const(removed))
        selection.remove(VXSelection::artboard(id));
    SelectionWrites(m_viewModel).setSelection(selection);
    // Removing a variant leaves the bases as they were, so their numbering stands.
    if (!isVariant)
        ArtboardRowWrites(m_viewModel).renumberGroup(groupKey);
    m_viewModel.artboardChangeSubject().send(artboardID);
}

// Drops what is held under this id outside the artboard list: the pending first render, the render
// board with its image, and the propagation. The list itself is left to the caller, which must
// take the artboard out.
void ArtboardWrites::forgetArtboard(const QUuid &artboardID)
{
    InitialRenderWrites(m_viewModel).dropPendingInitialRender(artboardID);
    if (const auto &engine = m_viewModel.engine()) {
        engine->unregisterBoard(artboardID);
        engine->artboardImageStore().removeImage(artboardID);
    }
    VariantWrites(m_viewModel).cancelPropagation(artboardID);
}

// A base returns itself. The result is null for an unknown id, and for a variant that names no
// parent or whose parent is not among the bases.
std::shared_ptr<VXArtboard> ArtboardWrites::baseArtboard(const QUuid &artboardID) const
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard || !artboard->variation())
        return artboard;
    const auto &parent = artboard->parentID();
    if (!parent)
        return nullptr;
    for (const auto &candidate : m_viewModel.artboards()) {
        if (!candidate->variation() && candidate->id() == *parent)
            return candidate;
    }
    return nullptr;
}

void ArtboardWrites::copyDesign(const VXArtboard &source, VXArtboard &copy) const
{
    std::vector<VXTextBlock> texts = source.textBlocks();
    // Indexes are closed up to 0, 1, 2 and so on in their present order: 2, 5, 5 become 0, 1, 2,
    // and the stable sort keeps the two equal ones in list order.
    std::stable_sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
    qint64 index = 0;
    for (auto &block : texts) {
        block.id = QUuid::createUuid();
        block.index = index++;
    }
    copy.setTextBlocks(std::move(texts), std::nullopt);

    std::vector<VXImageBlock> images;
    for (const auto &block : source.imageBlocks())
        images.push_back(copiedImageBlock(block));
    copy.setImageBlocks(std::move(images));

    std::vector<std::shared_ptr<VXModelInstance>> devices;
    for (const auto &device : source.models())
        devices.push_back(copyDevice(*device));
    copy.setModels(std::move(devices));

    copy.setCameraProjection(source.cameraProjection());
    copy.setPerspectiveFOVDeg(source.perspectiveFOVDeg());
    copy.setOrthoHeight(source.orthoHeight());
    copy.setShadowStyle(source.shadowStyle());
    copy.setDynamicBackground(source.dynamicBackground());
    copy.setSpanDevicesEnabled(source.spanDevicesEnabled());
    copy.setSizePresetID(source.sizePresetID());
    copy.setAssetPurpose(source.assetPurpose());
    // Uses the source's actual size, converted from scene units, rather than looking the preset up
    // again.
    copy.setPixelSize(pixelsFromSceneUnits(source.size().x), pixelsFromSceneUnits(source.size().y));

    // Artwork sizes have no screenshot group to join: the copy is a custom size.
    const auto purpose = AssetPurpose::effective(source.sizePresetID(), source.assetPurpose());
    // Clears the preset and purpose only after the size was set, so the copy keeps its dimensions.
    // A source with no effective purpose keeps both values.
    if (purpose && *purpose != AssetPurpose::screenshot) {
        copy.setSizePresetID(std::nullopt);
        copy.setAssetPurpose(std::nullopt);
    }
}

std::shared_ptr<VXModelInstance> ArtboardWrites::copyDevice(const VXModelInstance &source) const
{
    // Every callout owns its crop, so the copy's callouts get files of their own.
    auto copy = source.duplicate(QUuid::createUuid());
    std::vector<VXCallout> callouts;
    for (const VXCallout &callout : source.callouts())
        callouts.push_back(CalloutImageFiles::copyCalloutImages(callout, source.screenImageURL(callout.screenRole)));
    // Replaces the callouts that came with the duplicate, whose images are still the source's.
    copy->setCallouts(callouts);
    return copy;
}

// Variants are renamed and published one by one, so each gets its own change notice.
void ArtboardWrites::propagateName(const QString &name, const QUuid &baseID)
{
    // The index, not a scan: a rename of one board reads its own variants alone.
    for (const auto &variant : m_viewModel.artboardsWithParent(baseID)) {
        variant->setName(name);
        publishName(*variant);
    }
}

void ArtboardWrites::publishName(const VXArtboard &artboard)
{
    // No render shows the name: the board keeps its picture instead of being drawn again.
    if (const auto &engine = m_viewModel.engine())
        engine->syncBoardBlocks(artboard);
    m_viewModel.artboardChangeSubject().send(artboard.id());
}

void ArtboardWrites::clearSizePreset(const QUuid &artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard || !artboard->sizePresetID())
        return;
    // Taken before the preset is cleared, since the key is worked out from the artboard and may
    // differ afterwards.
    const QString oldGroup = SelectionReads::groupKey(*artboard);
    artboard->setSizePresetID(std::nullopt);
    syncAndPublish(*artboard);
    ArtboardRowWrites rows(m_viewModel);
    // Both groups need new numbers: the old one closes the gap and the new one takes the artboard
    // in. Only the preset id was cleared, so the artboard keeps its size.
    rows.renumberGroup(oldGroup);
    rows.renumberGroup(SelectionReads::groupKey(*artboard));
    rows.layoutArtboardRows();
}

void ArtboardWrites::syncAndPublish(const VXArtboard &artboard)
{
    // Announces variants too, where the default would name bases alone.
    ArtboardSync(m_viewModel).syncAndAnnounce(artboard, ArtboardSync::Announce::every);
}
