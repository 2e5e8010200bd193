/*
 * Creates, removes and updates the variants of base artboards. makeVariant() builds one, its
 * callers insert it after the base, and wireNewVariant() makes sure the bases are subscribed and
 * announces the new board. Later edits of a base arrive in propagateToVariants(), which copies
 * fields as the link flags allow and leaves texts and devices to VariantContentMerge. If texts
 * then need translating, a delayed task, registered per base, sends the stale blocks to the
 * translation queue. Propagating marks in the view model keep these writes from setting off
 * another round.
 */
#include "canvas/writes/VariantWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/view/CanvasVisibleArtboards.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "canvas/writes/VariantContentMerge.h"
#include "canvas/writes/VariantPropagationSubscription.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"
#include "platform/SteppedTask.h"
#include "render/engine/RenderEngineAPI.h"

namespace {

// Parent, kind and code must all match: the same code under another base, or as another kind of
// variation, does not count.
bool isLanguageVariant(const VXArtboard &artboard, const QUuid &baseID, const QString &code)
{
    const auto &variation = artboard.variation();
    return artboard.parentID() == baseID && variation && variation->kind == VXVariationKind::language
        && variation->code == code;
}

} // namespace

// --- Bookkeeping ---

bool VariantWrites::belongsToLanguageLayer(const VXArtboard &artboard, const std::optional<QString> &languageCode) const
{
    return CanvasVisibleArtboards(m_viewModel).belongsToLanguageLayer(artboard, languageCode);
}

// Inserts the variant and asks for its translation. An unknown id, an artboard that is itself a
// variant, or a language the base already has changes nothing and queues nothing.
void VariantWrites::variant(const QUuid &baseID, const QString &languageCode)
{
    const auto base = m_viewModel.artboard(baseID);
    if (!base || base->variation())
        return;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (isLanguageVariant(*artboard, baseID, languageCode))
            return;
    }
    findOrInsertVariant(base, languageCode);
    if (const auto &queue = m_viewModel.translationQueue())
        queue->enqueueArtboard(baseID, languageCode, std::nullopt);
}

// Returns the variant already there, if any, and then ignores `id`; otherwise the new artboard is
// made with it. Does not ask for a translation, which is left to the caller.
std::shared_ptr<VXArtboard> VariantWrites::findOrInsertVariant(
    const std::shared_ptr<VXArtboard> &base, const QString &languageCode, const std::optional<QUuid> &id)
{
    for (const auto &artboard : m_viewModel.artboards()) {
        if (isLanguageVariant(*artboard, base->id(), languageCode))
            return artboard;
    }
    auto made = makeVariant(*base, VXVariationKind::language, languageCode, base->name(), id);
    made->setPosition(base->position());

    VXCanvasViewModel::ArtboardList artboards = m_viewModel.artboards();
    const auto at = std::find(artboards.begin(), artboards.end(), base);
    // If the base is not in the list, the variant goes to the end; stepping past end() would be
    // invalid.
    artboards.insert(at == artboards.end() ? at : at + 1, made);
    m_viewModel.setArtboards(std::move(artboards));
    m_viewModel.addRecentlyCreatedArtboardIDs({ made->id() });
    wireNewVariant(*made);
    return made;
}

// Builds the artboard without adding it to the list or wiring it; the caller does both. What Init
// does not take is set right after construction, before anyone else sees the object.
std::shared_ptr<VXArtboard> VariantWrites::makeVariant(const VXArtboard &base, VXVariationKind kind,
    const QString &code, const QString &name, const std::optional<QUuid> &id)
{
    VXArtboard::Init init;
    init.id = id;
    init.name = name;
    init.parentID = base.id();
    init.variation = VXVariation { kind, code };
    init.sequenceIndex = base.sequenceIndex();
    init.sizePresetID = base.sizePresetID();
    init.assetPurpose = base.assetPurpose();
    init.position = base.position();
    init.size = base.size();
    init.backgroundStyle = base.backgroundStyle();
    init.imageBlocks = base.imageBlocks();
    for (const auto &device : base.models())
        init.models.push_back(copyDeviceForVariant(*device));
    // The initializer numbers the blocks by position; translations start empty.
    for (VXTextBlock block : base.textBlocks()) {
        block.translatedString.reset();
        init.textBlocks.push_back(std::move(block));
    }
    auto made = VXArtboard::make(std::move(init));
    made->setShadowStyle(base.shadowStyle());
    made->setDynamicBackground(base.dynamicBackground());
    made->setCameraProjection(base.cameraProjection());
    made->setPerspectiveFOVDeg(base.perspectiveFOVDeg());
    made->setOrthoHeight(base.orthoHeight());
    made->setSpanDevicesEnabled(base.spanDevicesEnabled());
    return made;
}

// Records the base device in sourceModelID, by which later merges pair the two; without it a merge
// would make a second copy and drop this one. The screen image URLs are not cleared here, unlike
// those of a device a merge adds.
std::shared_ptr<VXModelInstance> VariantWrites::copyDeviceForVariant(const VXModelInstance &device)
{
    auto copy = device.duplicate(QUuid::createUuid());
    copy->setSourceModelID(device.id());
    // An angle of 200 degrees becomes 180, and one that is not finite becomes absent.
    copy->setHingeAngleDeg(VariantContentMerge::variantHingeAngle(device.hingeAngleDeg()));
    // The callouts are read from the base device, but their crops are resolved against the screens
    // of the copy.
    std::vector<VXCallout> callouts;
    for (const VXCallout &callout : device.callouts())
        callouts.push_back(copyCalloutForVariant(callout, *copy));
    copy->setCallouts(callouts);
    return copy;
}

// With no screen for the callout's role there is nothing to crop, so the image is dropped rather
// than left naming the base's crop.
VXCallout VariantWrites::copyCalloutForVariant(const VXCallout &callout, const VXModelInstance &device)
{
    const auto screen = device.screenImageURL(callout.screenRole);
    if (!screen) {
        VXCallout copy = callout;
        copy.imageURL.reset();
        return copy;
    }
    return CalloutImageFiles::copyCalloutImages(callout, screen);
}

// Gives the base a variant in each language found among the artboards that it still lacks.
// `configure`, when set, runs before the variant enters the list, so its changes are in place when
// the board is synced and announced.
void VariantWrites::addMissingVariants(
    const std::shared_ptr<VXArtboard> &base, const std::function<void(VXArtboard &)> &configure)
{
    if (base->variation())
        return;
    const QStringList codes = LanguageLayerManager::languageCodes(m_viewModel.artboards());
    if (codes.isEmpty())
        return;
    const auto &current = m_viewModel.artboards();
    const auto place = std::find(current.begin(), current.end(), base);
    if (place == current.end())
        return;
    // An index rather than an iterator, as setArtboards() replaces the list inside the loop. With
    // the base at index 2 and two languages missing, the variants land at 3 and 4, in the order of
    // the codes.
    qsizetype insertAt = std::distance(current.begin(), place) + 1;
    // New variants are marked as recently created only when their base is.
    const bool frame = m_viewModel.recentlyCreatedArtboardIDs().contains(base->id());
    for (const QString &code : codes) {
        const bool exists
            = std::any_of(current.begin(), current.end(), [&](const std::shared_ptr<VXArtboard> &artboard) {
                  return isLanguageVariant(*artboard, base->id(), code);
              });
        if (exists)
            continue;
        auto made = makeVariant(*base, VXVariationKind::language, code, base->name());
        made->setPosition(base->position());
        if (configure)
            configure(*made);
        VXCanvasViewModel::ArtboardList artboards = m_viewModel.artboards();
        artboards.insert(artboards.begin() + insertAt++, made);
        m_viewModel.setArtboards(std::move(artboards));
        if (frame)
            m_viewModel.addRecentlyCreatedArtboardIDs({ made->id() });
        wireNewVariant(*made);
    }
}

void VariantWrites::addMissingVariantsWithTranslation(const std::shared_ptr<VXArtboard> &base)
{
    const VariantReads reads(m_viewModel);
    // Taken before the insertion, to tell the new variants from those already there, which must
    // not be queued by this call.
    QSet<QUuid> existing;
    for (const auto &variant : reads.languageVariants(base->id()))
        existing.insert(variant->id());
    addMissingVariants(base);
    const auto &queue = m_viewModel.translationQueue();
    if (!queue)
        return;
    for (const auto &variant : reads.languageVariants(base->id())) {
        // Being new is not enough: a variant without out-of-date blocks is not sent.
        if (!existing.contains(variant->id()) && !StaleTranslations::outOfDateBlockIDs(*base, *variant).isEmpty())
            queue->enqueueArtboard(base->id(), *variant->languageCode(), std::nullopt);
    }
}

void VariantWrites::removeVariants(const QString &languageCode)
{
    // The ids are gathered first, because removing an artboard changes the list being walked. The
    // parent is not looked at, so the language goes from the whole document at once.
    QList<QUuid> doomed;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto &variation = artboard->variation();
        if (variation && variation->kind == VXVariationKind::language && variation->code == languageCode)
            doomed << artboard->id();
    }
    if (doomed.isEmpty())
        return;
    ArtboardWrites artboards(m_viewModel);
    for (const QUuid &id : std::as_const(doomed))
        artboards.removeArtboard(id);
    startVariantPropagation();
}

// Call it once the variant is in the list, since startVariantPropagation() works from that list.
// The engine, if there is one, gets the board before the change is announced, so a listener does
// not find it unsynced.
void VariantWrites::wireNewVariant(const VXArtboard &variant)
{
    startVariantPropagation();
    if (const auto &engine = m_viewModel.engine()) {
        engine->syncBoard(variant);
        engine->markDirty(variant.id());
    }
    m_viewModel.artboardChangeSubject().send(variant.id());
}

// --- Propagation ---

void VariantWrites::startVariantPropagation()
{
    // Brings the subscriptions in line with the artboard list and can be repeated freely: a base
    // without one gets it, a base with one keeps it along with its running timers, and an id that
    // is no longer a base loses it.
    QSet<QUuid> bases;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (artboard->variation())
            continue;
        bases.insert(artboard->id());
        if (!m_viewModel.hasPropagationSubscriptions(artboard->id()))
            subscribeVariantPropagation(artboard);
    }
    for (const QUuid &id : m_viewModel.propagationSubscriptionIDs()) {
        if (!bases.contains(id))
            cancelPropagation(id);
    }
}

void VariantWrites::subscribeVariantPropagation(const std::shared_ptr<VXArtboard> &base)
{
    if (base->variation())
        return;
    // Old handles go before new ones are made, so the base is not listened to twice.
    m_viewModel.cancelPropagationSubscriptions(base->id());
    // The callbacks capture nothing and build a VariantWrites for each call, since this object may
    // be gone when a timer fires.
    auto handles = VariantPropagationSubscription::subscribe(
        m_viewModel, base,
        [](VXCanvasViewModel &viewModel, const QUuid &baseID, const std::optional<QSet<QUuid>> &changed) {
            // Guards against re-entry: while one propagation of the base runs, another is refused.
            // The mark also makes the change path ignore changes of the base announced meanwhile.
            if (viewModel.isPropagating(baseID))
                return;
            viewModel.insertPropagating(baseID);
            VariantWrites(viewModel).propagateToVariants(baseID, changed);
            viewModel.removePropagating(baseID);
        },
        [](VXCanvasViewModel &viewModel, const QUuid &baseID, const QSet<QUuid> &changed) {
            VariantWrites(viewModel).scheduleVariantTranslationRefresh(baseID, changed);
        });
    m_viewModel.setPropagationSubscriptions(base->id(), std::move(handles));
}

void VariantWrites::runPendingPropagation()
{
    VariantPropagationSubscription::runPending(m_viewModel);
}

// The mark goes too; left behind, it would make a base subscribed again ignore its changes.
void VariantWrites::cancelPropagation(const QUuid &artboardID)
{
    m_viewModel.cancelPropagationSubscriptions(artboardID);
    m_viewModel.removePropagating(artboardID);
}

// Writes the base's current state into its variants. The set of block ids does not limit what is
// copied; it is passed on to the translation refresh, where it narrows what is queued.
void VariantWrites::propagateToVariants(const QUuid &baseID, const std::optional<QSet<QUuid>> &changedTextBlockIDs)
{
    const auto base = m_viewModel.artboard(baseID);
    if (!base || base->variation())
        return;
    const auto targets = VariantReads(m_viewModel).variants(baseID);
    if (targets.empty())
        return;
    // Every target is marked before the first write, so that changes announced from the loop
    // already find the marks set.
    for (const auto &target : targets)
        m_viewModel.insertPropagating(target->id());

    const VariantContentMerge merge(m_viewModel);
    // One flag for the whole loop: however many variants need translating, the base gets a single
    // refresh.
    bool retranslate = false;
    for (const auto &target : targets) {
        // A variant without a variation has no flags and follows as if linked.
        const auto &payload = target->langPayload();
        const bool plain = !target->variation();
        // Size follows the base whatever the link flags say, as do the preset, the purpose, the
        // sequence index and the camera settings further down.
        target->setSize(base->size());
        // One flag covers background, shadow and dynamic background together; when it is off, a
        // language variant keeps its own three.
        if (plain || payload.linkBackground) {
            target->setBackgroundStyle(base->backgroundStyle());
            target->setShadowStyle(base->shadowStyle());
            target->setDynamicBackground(base->dynamicBackground());
        }
        target->setSizePresetID(base->sizePresetID());
        target->setAssetPurpose(base->assetPurpose());
        target->setSequenceIndex(base->sequenceIndex());
        target->setCameraProjection(base->cameraProjection());
        target->setPerspectiveFOVDeg(base->perspectiveFOVDeg());
        target->setOrthoHeight(base->orthoHeight());
        target->setSpanDevicesEnabled(base->spanDevicesEnabled());
        if (merge.syncVariantTextBlocks(*base, *target))
            retranslate = true;
        merge.syncVariantDevices(*base, *target);
        if (plain || payload.linkImages)
            target->setImageBlocks(base->imageBlocks());
        if (const auto &engine = m_viewModel.engine()) {
            engine->syncBoard(*target);
            engine->markDirty(target->id());
        }
        m_viewModel.artboardChangeSubject().send(target->id());
    }
    if (retranslate)
        scheduleVariantTranslationRefresh(baseID, changedTextBlockIDs);
    // The marks are handed over for clearing in one go after the loop, so no target loses its mark
    // while another is still being written.
    QList<QUuid> written;
    for (const auto &target : targets)
        written << target->id();
    ArtboardRowWrites(m_viewModel).clearPropagating(written);
}

void VariantWrites::scheduleVariantTranslationRefresh(
    const QUuid &baseID, const std::optional<QSet<QUuid>> &changedTextBlockIDs)
{
    // Empty and absent differ: an empty set means no text changed and schedules nothing, while an
    // absent one puts no limit on the blocks.
    if (changedTextBlockIDs && changedTextBlockIDs->isEmpty())
        return;
    // Whatever layer is shown: every language variant of the base is out of date now.
    auto task = SteppedTask::make(m_viewModel.services().scheduler);
    // Replacing the entry cancels the older refresh, whose pause then ends on a later
    // turn and queues at once.
    m_viewModel.addTranslationEnqueueTask(baseID, task);
    std::weak_ptr<VXCanvasViewModel> weak = m_viewModel.weak_from_this();
    // The view model is held weakly, so a waiting refresh does not keep a closed document alive.
    // The task is held strongly and so lasts until finish().
    task->sleep(translationRefreshDelay, [weak, task, baseID, changedTextBlockIDs] {
        if (const auto viewModel = weak.lock()) {
            const auto &queue = viewModel->translationQueue();
            // Closing the document drops every entry: a refresh it cut short queues nothing.
            // One cut short by a newer refresh finds that one in its place and queues now.
            const auto current = viewModel->translationEnqueueTask(baseID);
            if (current && queue)
                VariantWrites(*viewModel).enqueueOutOfDateTranslations(baseID, changedTextBlockIDs);
            // Only the task still registered removes the entry. If B has replaced A, A queues its
            // own blocks but leaves B's entry alone; removing it would make B find nothing and
            // queue nothing.
            if (current == task)
                viewModel->removeTranslationEnqueueTask(baseID);
        }
        task->finish();
    });
}

namespace {

// Only what is out of date goes: a translation the user typed for another block of the
// artboard stays, and a text the variant was made without asking for stays unasked.
void enqueueStaleBlocks(VXCanvasViewModel &viewModel, TranslationEnqueuing &queue, const VXArtboard &base,
    const VXArtboard &variant, const std::optional<QSet<QUuid>> &textBlockIDs)
{
    // With blocks 1 and 2 stale and a change set of 2 and 3, only block 2 is queued.
    QSet<QUuid> stale = StaleTranslations(viewModel).blockIDsToSendAgain(base, variant);
    if (textBlockIDs)
        stale.intersect(*textBlockIDs);
    // The variant must have a variation, as its code is read here without a check.
    if (!stale.isEmpty())
        queue.enqueueArtboard(base.id(), variant.variation()->code, stale);
}

} // namespace

void VariantWrites::enqueueOutOfDateTranslations(const QUuid &baseID, const std::optional<QSet<QUuid>> &textBlockIDs)
{
    const auto base = m_viewModel.artboard(baseID);
    const auto &queue = m_viewModel.translationQueue();
    if (!base || !queue)
        return;
    for (const auto &variant : VariantReads(m_viewModel).languageVariants(baseID))
        enqueueStaleBlocks(m_viewModel, *queue, *base, *variant, textBlockIDs);
}

void VariantWrites::enqueueEveryOutOfDateTranslation()
{
    const auto &queue = m_viewModel.translationQueue();
    if (!queue)
        return;
    // The language variants of every base in one walk of the list, in its order: asking
    // each base for its own walked the list once a base, at the end of every load.
    QHash<QUuid, std::vector<std::shared_ptr<VXArtboard>>> variantsOf;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto &variation = artboard->variation();
        // A variant without a parent id cannot be tied to a base and is left out.
        if (artboard->parentID() && variation && variation->kind == VXVariationKind::language)
            variantsOf[*artboard->parentID()].push_back(artboard);
    }
    if (variantsOf.isEmpty())
        return;
    // A second walk of the list, rather than of the hash, keeps the queue in the order of the
    // artboards; a QHash has no order to rely on.
    for (const auto &artboard : m_viewModel.artboards()) {
        if (artboard->variation())
            continue;
        const auto found = variantsOf.constFind(artboard->id());
        // The first board of an id is the base its variants are compared with.
        const auto base = found == variantsOf.cend() ? nullptr : m_viewModel.artboard(artboard->id());
        if (!base)
            continue;
        // What the variant was made without asking for was not waiting when the file was saved.
        for (const auto &variant : *found)
            enqueueStaleBlocks(m_viewModel, *queue, *base, *variant, std::nullopt);
    }
}

// Passes on the position the base has now, so call it after the base has moved. An unknown id does
// nothing.
void VariantWrites::syncVariantPositions(const QUuid &baseID)
{
    if (const auto base = m_viewModel.artboard(baseID))
        ArtboardRowWrites(m_viewModel).syncLinkedPositions(baseID, base->position());
}
