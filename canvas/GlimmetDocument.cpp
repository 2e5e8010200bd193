#include "canvas/GlimmetDocument.h"

#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/DocumentPreviewServicing.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/undo/LoadingOperations.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/FiniteValues.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "model/package/GlimmetDocumentError.h"
#include "model/templates/IPhoneScreenshotResize.h"
#include "model/templates/VXArtboardSnapshotCoding.h"
#include "platform/AppAnalytics.h"
#include "platform/FileLocations.h"
#include "platform/Observation.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/engine/RenderEngineService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

std::map<QString, QString> toMap(const QHash<QString, QString> &hash)
{
    return { hash.constKeyValueBegin(), hash.constKeyValueEnd() };
}

QHash<QString, QString> toHash(const std::optional<std::map<QString, QString>> &map)
{
    QHash<QString, QString> hash;
    if (map)
        for (const auto &[key, value] : *map)
            hash.insert(key, value);
    return hash;
}

GlimmetDocument::ReadWarning makeReadWarning(const QString &name, const QStringList &skipped)
{
    GlimmetDocument::ReadWarning warning;
    warning.title = QStringLiteral("Some content couldn\u2019t be read");
    warning.message = QStringLiteral("%1 of \u201C%2\u201D couldn\u2019t be read and %3 left out. The rest of the "
                                     "document opened normally; saving it saves it without %4.")
                          .arg(skipped.size() == 1 ? QStringLiteral("One element")
                                                   : QStringLiteral("%1 elements").arg(skipped.size()),
                              name, skipped.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                              skipped.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
    warning.details = skipped;
    return warning;
}

// The bytes a record is saved as; empty when JSON cannot hold one of its values.
QByteArray encodedOrEmpty(const GlimmetFilePayload &payload)
{
    try {
        return payload.encoded();
    } catch (const std::exception &) {
        return {};
    }
}

QByteArray digestOf(const QByteArray &record)
{
    return record.isEmpty() ? QByteArray() : QCryptographicHash::hash(record, QCryptographicHash::Sha256);
}

} // namespace

GlimmetDocument::GlimmetDocument() = default;

std::shared_ptr<VXCanvasViewModel> GlimmetDocument::startViewModel(
    std::shared_ptr<RenderEngineAPI> engine, VXCanvasViewModel::Services services)
{
    auto viewModel = std::make_shared<VXCanvasViewModel>(std::move(engine), std::move(services));
    VariantWrites(*viewModel).startVariantPropagation();
    return viewModel;
}

std::shared_ptr<VXCanvasViewModel> GlimmetDocument::startViewModel(std::shared_ptr<RenderEngineAPI> engine,
    VXCanvasViewModel::ArtboardList artboards, bool layoutOnOpen, VXCanvasViewModel::Services services)
{
    auto viewModel = std::make_shared<VXCanvasViewModel>(
        std::move(engine), std::move(services), VXCanvasViewModel::Opening { layoutOnOpen });
    LoadingOperations(*viewModel).installOpenedArtboards(std::move(artboards));
    return viewModel;
}

GlimmetDocument::~GlimmetDocument() = default;

std::shared_ptr<GlimmetDocument> GlimmetDocument::makeNew(VXCanvasViewModel::Services services)
{
    std::shared_ptr<GlimmetDocument> document(new GlimmetDocument);
    document->m_appStoreMetadata = AppStoreMetadataStoring::make();
    // A new document never adopts the parked engine.
    document->m_engine = RenderEngineService::makeEngine();
    document->m_viewModel = startViewModel(document->m_engine, std::move(services));
    document->m_previewService
        = DocumentPreviewServicing::make(document->m_engine ? &document->m_engine->artboardImageStore() : nullptr);
    document->m_needsTemplateChooser = true;
    // A document always has a source language, the one the publish form and the languages
    // panel assume.
    document->m_viewModel->setBaseLanguageCode(LanguageRegistry::sourceLanguageCode(std::nullopt));
    AppAnalytics::capture(QStringLiteral("document_created"));
    document->observeMetadataChanges();
    document->attachPreviewService();
    document->markClean();
    return document;
}

std::shared_ptr<GlimmetDocument> GlimmetDocument::open(const QString &packagePath, VXCanvasViewModel::Services services)
{
    const QString path = QDir::cleanPath(QFileInfo(packagePath).absoluteFilePath());
    // Everything that can fail happens before anything is created.
    GlimmetPackage::Opened opened = GlimmetPackage::read(path);
    std::shared_ptr<GlimmetDocument> document(new GlimmetDocument);
    document->m_appStoreMetadata = AppStoreMetadataStoring::make();
    document->adopt(std::move(opened), path, std::move(services));
    document->observeMetadataChanges();
    document->attachPreviewService();
    return document;
}

void GlimmetDocument::adopt(
    GlimmetPackage::Opened opened, const QString &packagePath, VXCanvasViewModel::Services services)
{
    const GlimmetFilePayload &payload = opened.payload;

    VXCanvasViewModel::ArtboardList artboards;
    artboards.reserve(payload.artboards.size());
    for (const VXArtboardSnapshot &record : payload.artboards)
        artboards.push_back(makeArtboard(record, opened.assets));

    const std::vector<QUuid> repaired = IPhoneScreenshotResize::repairScale(artboards, payload.pixelsPerMeter);
    if (!repaired.empty())
        AppAnalytics::capture(QStringLiteral("Document.ScaleRepaired"),
            { { QStringLiteral("artboards"), QString::number(repaired.size()) } });
    IPhoneScreenshotResize::repairRowSpacing(artboards);

    if (!m_engine)
        m_engine = RenderEngineService::takeParkedCore();
    if (m_viewModel)
        m_viewModel->tearDown();
    m_changeWatch.cancel();
    // Encodings of the boards read before belong to the states about to go.
    m_pendingReads.reset();
    m_artboardStates.clear();
    m_loadingArtboards = artboards;
    m_viewModel = startViewModel(m_engine, artboards, !repaired.empty(), std::move(services));
    if (!m_previewService)
        m_previewService = DocumentPreviewServicing::make(m_engine ? &m_engine->artboardImageStore() : nullptr);

    m_viewModel->setBaseLanguageCode(LanguageRegistry::sourceLanguageCode(payload.baseLanguageCode));
    m_viewModel->setCustomTranslationInstructions(payload.customTranslationInstructions);

    QSet<QString> languages;
    for (const VXArtboardSnapshot &record : payload.artboards)
        if (record.variation && record.variation->kind == VXVariationKind::language)
            languages.insert(record.variation->code.toLower());
    const auto optionalHash = [](const std::optional<std::map<QString, QString>> &map) {
        return map ? std::optional(toHash(map)) : std::nullopt;
    };
    TranslationSettingsWrites(*m_viewModel)
        .loadTranslationSettings(optionalHash(payload.translationEngineByLanguage),
            optionalHash(payload.translationCloudConfigIDByLanguage), languages);

    m_appStoreMetadata->replaceAll(payload.metadata.value_or(AppStoreMetadataStoring::Entries {}));
    for (const KeptTranslationRecord &record : payload.keptTranslations.value_or(std::vector<KeptTranslationRecord> {}))
        m_viewModel->setKeptTranslation(record.artboardID, record.textBlockID, { record.translation, record.source });
    for (const DeclinedTranslationRecord &record :
        payload.declinedTranslations.value_or(std::vector<DeclinedTranslationRecord> {}))
        m_viewModel->setDeclinedTranslation(record.artboardID, record.textBlockID, record.source);

    if (payload.linkedScreenshots) {
        m_viewModel->setScreenshotFolderBinding(ScreenshotFolderBinding { payload.linkedScreenshots->bookmarkData,
            payload.linkedScreenshots->rootDisplayPath, std::nullopt, std::nullopt });
        // Rescans in the background without telling the user the result.
        ScreenImageOperations(*m_viewModel).applyLinkedScreenshotsFolder(std::nullopt, false);
    }

    QByteArray openedContent;
    try {
        if (m_previewService->readsAdoptedPayload())
            openedContent = currentPayload().encoded();
    } catch (const std::exception &) {
        // Previews of a state that cannot be encoded are never saved again.
    }
    m_previewService->adoptStoredPreviews(opened.storedPreviews, openedContent);

    m_filePath = packagePath;
    m_packageState = std::move(opened.diskState);
    // The previous working copy goes only now that nothing refers to it any more.
    m_assetsFolder = std::move(opened.assetsFolder);

    m_readWarning.reset();
    const QStringList skipped = payload.skippedElements();
    if (!skipped.isEmpty()) {
        m_readWarning = makeReadWarning(displayName(), skipped);
        m_viewModel->setCriticalAlert(AnyUserAlert::make(m_readWarning->title, m_readWarning->message));
    }

    // Clean is what this state saves as, so repairs made while opening count as unchanged.
    markClean();
}

void GlimmetDocument::attachPreviewService()
{
    m_previewService->setDocument(weak_from_this());
    if (!m_previewService->isStopped())
        m_previewService->startObserving();
}

void GlimmetDocument::setNeedsTemplateChooser(bool needed)
{
    if (m_needsTemplateChooser == needed)
        return;
    m_objectWillChange.send(true);
    m_needsTemplateChooser = needed;
}

QString GlimmetDocument::displayName() const
{
    if (!m_filePath)
        return QStringLiteral("Untitled");
    const QFileInfo info(*m_filePath);
    return info.suffix() == GlimmetPackage::packageExtension ? info.completeBaseName() : info.fileName();
}

VXCanvasViewModel::ArtboardList GlimmetDocument::artboardsToSave() const
{
    const VXCanvasViewModel::ArtboardList &shown = m_viewModel->artboards();
    if (!m_viewModel->isLoading()) {
        m_loadingArtboards.clear();
        return shown;
    }
    // Those the load has not installed yet are still to come; installed ones missing from
    // the list were removed meanwhile and stay removed.
    const auto installed
        = std::clamp<qsizetype>(m_viewModel->installedLoadCount(), 0, qsizetype(m_loadingArtboards.size()));
    VXCanvasViewModel::ArtboardList all = shown;
    all.insert(all.end(), m_loadingArtboards.begin() + installed, m_loadingArtboards.end());
    return all;
}

GlimmetFilePayload GlimmetDocument::currentPayload() const
{
    GlimmetFilePayload payload = payloadWithoutArtboards();
    const auto artboards = artboardsToSave();
    for (const auto &artboard : artboards)
        payload.artboards.push_back(VXArtboardSnapshot::from(*artboard));
    return payload;
}

GlimmetFilePayload GlimmetDocument::payloadWithoutArtboards() const
{
    GlimmetFilePayload payload;
    payload.schemaVersion = GlimmetFilePayload::currentSchemaVersion;
    payload.baseLanguageCode = m_viewModel->baseLanguageCode();
    payload.customTranslationInstructions = m_viewModel->customTranslationInstructions();
    payload.translationEngineByLanguage = toMap(m_viewModel->translationEngineByLanguage());
    payload.translationCloudConfigIDByLanguage = toMap(m_viewModel->translationCloudConfigIDByLanguage());
    payload.metadata = m_appStoreMetadata->entries();
    if (const auto &binding = m_viewModel->screenshotFolderBinding())
        payload.linkedScreenshots = LinkedScreenshotsBookmark { binding->bookmarkData, binding->rootDisplayPath };
    payload.pixelsPerMeter = GlimmetFilePayload::currentPixelsPerMeter;
    if (const auto &kept = m_viewModel->keptTranslations(); !kept.isEmpty()) {
        // A mark goes with the document while its variant's block still holds the kept
        // translation; read here, with the rest, so that a mark left behind by an undo does
        // not make a document that would save the same bytes read as modified.
        QHash<QUuid, const VXArtboard *> variants;
        for (const auto &artboard : artboardsToSave()) {
            if (artboard->languageCode())
                variants.insert(artboard->id(), artboard.get());
        }
        std::vector<KeptTranslationRecord> records;
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            const VXArtboard *variant = variants.value(it.key().first);
            if (!variant)
                continue;
            const auto &blocks = variant->textBlocks();
            const auto block = std::ranges::find(blocks, it.key().second, &VXTextBlock::id);
            if (block != blocks.end() && block->translatedString == it->translation)
                records.push_back({ it.key().first, it.key().second, it->translation, it->source });
        }
        // In one order whatever the table's, so an unchanged document saves the same bytes.
        std::ranges::sort(records, {}, [](const KeptTranslationRecord &record) {
            return std::pair(record.artboardID.toString(), record.textBlockID.toString());
        });
        if (!records.empty())
            payload.keptTranslations = std::move(records);
    }
    payload.declinedTranslations = declinedTranslationsToSave();
    return payload;
}

std::optional<std::vector<DeclinedTranslationRecord>> GlimmetDocument::declinedTranslationsToSave() const
{
    const auto &declined = m_viewModel->declinedTranslations();
    if (declined.isEmpty())
        return std::nullopt;
    // A mark goes with the document while it still holds: its variant is there, untranslated
    // for the source it was made for, and no work for it is waiting, which the opened
    // document is to send again. A mark an undo left behind saves nothing.
    const auto &queue = m_viewModel->translationQueue();
    QHash<QString, std::vector<TranslationEnqueuing::QueuedArtboardWork>> waiting;
    const StaleTranslations stale(*m_viewModel);
    std::vector<DeclinedTranslationRecord> records;
    for (const auto &variant : artboardsToSave()) {
        const auto code = variant->languageCode();
        const auto base = code && variant->parentID() ? m_viewModel->artboard(*variant->parentID()) : nullptr;
        if (!base)
            continue;
        QSet<QUuid> blocks = stale.declinedBlockIDs(*base, *variant);
        if (blocks.isEmpty())
            continue;
        if (queue && !waiting.contains(*code))
            waiting.insert(*code, queue->artboardWork(*code));
        for (const auto &work : waiting.value(*code)) {
            if (work.baseArtboardID != base->id())
                continue;
            if (!work.textBlockIDs)
                blocks.clear();
            else
                blocks.subtract(*work.textBlockIDs);
        }
        for (const QUuid &block : std::as_const(blocks))
            records.push_back({ variant->id(), block, *declined.constFind({ variant->id(), block }) });
    }
    // In one order whatever the table's, so an unchanged document saves the same bytes.
    std::ranges::sort(records, {}, [](const DeclinedTranslationRecord &record) {
        return std::pair(record.artboardID.toString(), record.textBlockID.toString());
    });
    return records.empty() ? std::nullopt : std::optional(std::move(records));
}

void GlimmetDocument::noteChange() const
{
    ++m_changeGeneration;
    // Whoever shows the modified state (the window's title) looks again.
    m_objectWillChange.send(true);
}

GlimmetFilePayload GlimmetDocument::watchedRest(VXCanvasViewModel::ArtboardList &artboards) const
{
    GlimmetFilePayload payload;
    std::weak_ptr<const GlimmetDocument> weak = weak_from_this();
    // Every value of the payload but the artboards' own is read here, the list of
    // artboards included, so the first change of any of them (one watch fires once)
    // moves the generation on.
    m_changeWatch = ObservationTracking::track(
        [&] {
            (void)m_viewModel->isLoading();
            artboards = artboardsToSave();
            payload = payloadWithoutArtboards();
        },
        [weak] {
            if (const auto document = weak.lock()) {
                document->m_restChanged = true;
                document->noteChange();
            }
        });
    return payload;
}

GlimmetDocument::ArtboardRead GlimmetDocument::encodedArtboard(const VXArtboardSnapshot &record)
{
    try {
        // Keys in the order the record declares them, as the package writes them, but for
        // the name, which goes last: written once, the rest is what a picture can show.
        nlohmann::ordered_json j;
        to_json(j, record);
        std::string name;
        if (const auto found = j.find("name"); found != j.end()) {
            name = found->dump();
            j.erase(found);
        }
        const QByteArray rest = QByteArray::fromStdString(j.dump());
        ArtboardRead encoded;
        // A whole object ends where it ends: two records are equal only when both parts are.
        encoded.record = rest + QByteArray::fromStdString(name);
        encoded.digest = digestOf(encoded.record);
        // No picture shows the name, but it orders a panorama's row among screenshots
        // without a sequence index.
        encoded.pictureDigest = record.sizePresetID && !record.sequenceIndex ? encoded.digest : digestOf(rest);
        return encoded;
    } catch (const std::exception &) {
        return {};
    }
}

VXArtboardSnapshot GlimmetDocument::watchedRecord(const std::shared_ptr<VXArtboard> &artboard, Cancellable &watch) const
{
    VXArtboardSnapshot record;
    std::weak_ptr<const GlimmetDocument> weak = weak_from_this();
    const VXArtboard *key = artboard.get();
    watch = ObservationTracking::track([&] { record = VXArtboardSnapshot::from(*artboard); },
        [weak, key] {
            if (const auto document = weak.lock()) {
                document->m_changedArtboards.insert(key);
                document->noteChange();
            }
        });
    return record;
}

GlimmetDocument::ArtboardRead GlimmetDocument::watchedArtboard(
    const std::shared_ptr<VXArtboard> &artboard, Cancellable &watch) const
{
    return encodedArtboard(watchedRecord(artboard, watch));
}

void GlimmetDocument::notePictureChange(ArtboardState &state, const QByteArray &pictureDigest) const
{
    if (pictureDigest.isEmpty() || pictureDigest != state.pictureDigest)
        ++m_pictureGeneration;
    state.pictureDigest = pictureDigest;
}

quint64 GlimmetDocument::pictureGeneration() const
{
    // A load's every batch changes the list: read once it ends, which moves the count on.
    if (!m_viewModel->isLoading())
        readChangedParts();
    return m_pictureGeneration;
}

void GlimmetDocument::settleCleanReads() const
{
    if (!m_pendingReads)
        return;
    PendingReads pending = std::move(*m_pendingReads);
    m_pendingReads.reset();
    const std::vector<ArtboardRead> reads = pending.reads ? pending.reads->take() : std::vector<ArtboardRead> {};
    // In the list's order, as a save writes them: of two boards with one identifier the later counts.
    for (const PendingReads::Board &board : pending.boards) {
        const QByteArray &digest = board.read ? reads[*board.read].digest : board.keptDigest;
        // Kept for a board removed since: undoing the removal brings the same record back.
        m_cleanArtboards.insert(board.id, digest);
        m_cleanEncodable = m_cleanEncodable && !digest.isEmpty();
        if (!board.read)
            continue;
        const auto found = m_artboardStates.find(board.key);
        if (found == m_artboardStates.end())
            continue;
        ArtboardState &state = found->second;
        state.digest = digest;
        state.equalsClean = !digest.isEmpty();
        if (board.known)
            notePictureChange(state, reads[*board.read].pictureDigest);
        else
            state.pictureDigest = reads[*board.read].pictureDigest;
    }
}

void GlimmetDocument::markClean()
{
    settleCleanReads();
    VXCanvasViewModel::ArtboardList artboards;
    const GlimmetFilePayload rest = watchedRest(artboards);
    m_cleanRest = encodedOrEmpty(rest);
    m_cleanEncodable = !m_cleanRest.isEmpty();
    m_rest = m_cleanRest;
    m_cleanOrder.clear();
    m_cleanArtboards.clear();
    // A board read since its last change, as a save reads every board it writes, keeps its
    // digest and its watch: a large document was encoded once more after every save. One
    // not read yet is read anew without comparing, so its change counts for the pictures.
    auto before = std::exchange(m_artboardStates, {});
    if (m_restChanged || before.size() != artboards.size())
        ++m_pictureGeneration;
    const auto changed = std::exchange(m_changedArtboards, {});
    m_order.clear();
    m_fingerprint.reset();
    PendingReads pending;
    pending.boards.reserve(artboards.size());
    std::vector<VXArtboardSnapshot> records;
    for (const auto &artboard : artboards) {
        ArtboardState state { artboard, {}, false, {}, {} };
        const auto found = before.find(artboard.get());
        const bool known = found != before.end() && found->second.artboard.lock() == artboard;
        PendingReads::Board board { artboard.get(), artboard->id(), std::nullopt, {}, known };
        if (known && !found->second.digest.isEmpty() && found->second.watch.isActive()
            && !changed.contains(artboard.get())) {
            state = std::move(found->second);
            state.equalsClean = true;
            board.keptDigest = state.digest;
        } else {
            // Its digest, and whether its pictures changed, once the record is encoded.
            if (known)
                state.pictureDigest = found->second.pictureDigest;
            else
                ++m_pictureGeneration;
            board.read = records.size();
            records.push_back(watchedRecord(artboard, state.watch));
        }
        pending.boards.push_back(std::move(board));
        m_order.push_back(artboard.get());
        m_cleanOrder << artboard->id();
        m_artboardStates.insert_or_assign(artboard.get(), std::move(state));
    }
    if (!records.empty()) {
        const auto count = records.size();
        pending.reads = std::make_unique<IdleParts<ArtboardRead>>(
            count, [records = std::move(records)](std::size_t i) { return encodedArtboard(records[i]); });
    }
    m_pendingReads = std::move(pending);
    if (!m_pendingReads->reads)
        settleCleanReads();
    m_artboardsDiffering = 0;
    m_restChanged = false;
    m_restEqualsClean = true;
    m_cleanGeneration = m_changeGeneration;
    m_modifiedAtGeneration.reset();
}

void GlimmetDocument::readChangedParts() const
{
    settleCleanReads();
    // The watches are armed again as each part is read, so a change made after this
    // moves the generation on.
    if (std::exchange(m_restChanged, false)) {
        m_fingerprint.reset();
        // The list's order places spans and panorama slices: counted whatever changed.
        ++m_pictureGeneration;
        VXCanvasViewModel::ArtboardList artboards;
        m_rest = encodedOrEmpty(watchedRest(artboards));
        QList<QUuid> order;
        order.reserve(qsizetype(artboards.size()));
        m_order.clear();
        m_order.reserve(artboards.size());
        std::unordered_map<const VXArtboard *, ArtboardState> states;
        states.reserve(artboards.size());
        for (const auto &artboard : artboards) {
            order << artboard->id();
            m_order.push_back(artboard.get());
            auto found = m_artboardStates.find(artboard.get());
            if (found != m_artboardStates.end() && found->second.artboard.lock() == artboard) {
                states.insert_or_assign(artboard.get(), std::move(found->second));
            } else {
                // Joined since (or another artboard where a removed one was): read it anew.
                states.insert_or_assign(artboard.get(), ArtboardState { artboard, {}, false, {}, {} });
                m_changedArtboards.insert(artboard.get());
            }
        }
        m_artboardStates = std::move(states);
        m_artboardsDiffering = int(std::count_if(m_artboardStates.cbegin(), m_artboardStates.cend(),
            [](const auto &entry) { return !entry.second.equalsClean; }));
        m_restEqualsClean = !m_rest.isEmpty() && m_rest == m_cleanRest && order == m_cleanOrder;
    }
    if (!m_changedArtboards.empty())
        m_fingerprint.reset();
    for (const VXArtboard *key : std::exchange(m_changedArtboards, {})) {
        const auto found = m_artboardStates.find(key);
        if (found == m_artboardStates.end())
            continue;
        const std::shared_ptr<VXArtboard> artboard = found->second.artboard.lock();
        if (!artboard)
            continue;
        const ArtboardRead read = watchedArtboard(artboard, found->second.watch);
        found->second.digest = read.digest;
        notePictureChange(found->second, read.pictureDigest);
        const auto clean = m_cleanArtboards.constFind(artboard->id());
        const bool equal = !read.digest.isEmpty() && clean != m_cleanArtboards.constEnd() && *clean == read.digest;
        if (equal != found->second.equalsClean) {
            found->second.equalsClean = equal;
            m_artboardsDiffering += equal ? -1 : 1;
        }
    }
}

bool GlimmetDocument::differsFromClean() const
{
    readChangedParts();
    return !m_restEqualsClean || m_artboardsDiffering > 0;
}

std::optional<QString> GlimmetDocument::contentFingerprint() const
{
    readChangedParts();
    if (m_fingerprint)
        return *m_fingerprint;
    // The rest as it stands, then each artboard's record by its digest, in the list's order.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(m_rest.size()) + ':' + m_rest);
    bool encodable = !m_rest.isEmpty();
    for (const VXArtboard *key : m_order) {
        const auto found = m_artboardStates.find(key);
        encodable = encodable && found != m_artboardStates.end() && !found->second.digest.isEmpty();
        if (!encodable)
            break;
        hash.addData(found->second.digest);
    }
    m_fingerprint = encodable ? std::optional(QString::fromLatin1(hash.result().left(8).toHex())) : std::nullopt;
    return *m_fingerprint;
}

bool GlimmetDocument::isModified() const
{
    // An artboard still loading in batches is not yet part of what would be saved.
    if (m_viewModel->isLoading())
        return false;
    settleCleanReads();
    // A state that cannot be encoded cannot have been saved.
    if (!m_cleanEncodable)
        return true;
    if (m_changeGeneration == m_cleanGeneration)
        return false;
    if (m_modifiedAtGeneration && m_modifiedAtGeneration->first == m_changeGeneration)
        return m_modifiedAtGeneration->second;
    // Something changed since the last answer: compare the parts it touched with what was
    // last opened or saved.
    const bool modified = differsFromClean();
    m_modifiedAtGeneration = std::pair(m_changeGeneration, modified);
    return modified;
}

GlimmetDocument::SaveSnapshot GlimmetDocument::snapshot() const
{
    SaveSnapshot snapshot;
    const VXCanvasViewModel::ArtboardList artboards = artboardsToSave();
    snapshot.payload = currentPayload();
    snapshot.imageAttachments = GlimmetPackage::collectImageAttachments(
        artboards, snapshot.payload.artboards, [this](const QString &name) { return assetURL(name); },
        &snapshot.imageSources);
    // The previews at hand go with it only when they show this content; the preview service
    // makes those of this content after the write, from what the write holds.
    try {
        GlimmetPackage::StoredPreviews previews = m_previewService->previewsToSave(snapshot.payload.encoded());
        snapshot.thumbnailPNG = std::move(previews.thumbnailPNG);
        snapshot.previewPDF = std::move(previews.previewPDF);
    } catch (const std::exception &) {
        // The write itself reports a payload that cannot be encoded.
    }
    return snapshot;
}

GlimmetPackage::Contents GlimmetDocument::fileWrapper(const SaveSnapshot &snapshot) const
{
    return GlimmetPackage::contents(
        snapshot, DocumentPreviewServicing::quickLookWrapper(snapshot.thumbnailPNG, snapshot.previewPDF));
}

QString GlimmetDocument::unencodableReason(const SnapshotEncodingError &error) const
{
    // The writer knows only that a number failed; the model says where it is.
    for (const auto &artboard : artboardsToSave()) {
        if (const auto field = artboard ? FiniteValues::nonFiniteField(*artboard) : std::nullopt)
            return QStringLiteral("the artboard \u201C%1\u201D holds a number that is not finite: %2")
                .arg(artboard->name(), *field);
    }
    return QString::fromUtf8(error.what());
}

void GlimmetDocument::writePackage(const QString &packagePath)
{
    // An edit made just before reaches the variants only after a pause: the save writes
    // what the pause would have, so that the file holds every variant in step with its base.
    if (m_viewModel)
        VariantWrites(*m_viewModel).runPendingPropagation();
    const SaveSnapshot saved = snapshot();
    GlimmetPackage::Contents contents;
    try {
        contents = fileWrapper(saved);
    } catch (const GlimmetDocumentError &) {
        throw;
    } catch (const SnapshotEncodingError &error) {
        throw GlimmetDocumentError::writeFailed(packagePath, unencodableReason(error));
    } catch (const std::exception &error) {
        throw GlimmetDocumentError::writeFailed(packagePath, QString::fromUtf8(error.what()));
    }
    GlimmetPackage::write(contents, packagePath);
    m_objectWillChange.send(true);
    m_filePath = packagePath;
    // What is on disk now is the program's own; only a later change is another program's.
    m_packageState = GlimmetPackage::diskState(packagePath);
    markClean();
    m_previewService->documentSaved(packagePath, contentFingerprint(), saved);
}

void GlimmetDocument::save()
{
    if (!m_filePath)
        throw GlimmetDocumentError::writeFailed(displayName(), QStringLiteral("the document has no file yet"));
    writePackage(*m_filePath);
}

void GlimmetDocument::saveAs(QString packagePath)
{
    packagePath = QDir::cleanPath(QFileInfo(packagePath).absoluteFilePath());
    if (QFileInfo(packagePath).suffix() != GlimmetPackage::packageExtension)
        packagePath += QLatin1Char('.') + GlimmetPackage::packageExtension;
    writePackage(packagePath);
}

void GlimmetDocument::revert()
{
    if (!m_filePath)
        return;
    GlimmetPackage::Opened opened = GlimmetPackage::read(*m_filePath);
    m_objectWillChange.send(true);
    adopt(std::move(opened), *m_filePath, m_viewModel->services());
}

std::optional<QUrl> GlimmetDocument::assetURL(const QString &name) const
{
    if (!m_assetsFolder || !FileLocations::isPlainFileName(name))
        return std::nullopt;
    const QFileInfo file(QDir(m_assetsFolder->path()).filePath(name));
    if (file.isSymLink() || !file.isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

std::optional<QString> GlimmetDocument::importAsset(const QString &proposedName, const QByteArray &bytes)
{
    if (!FileLocations::isPlainFileName(proposedName))
        return std::nullopt;
    if (!m_assetsFolder)
        m_assetsFolder = GlimmetAssetsFolder::create();
    if (!m_assetsFolder)
        return std::nullopt;
    const QDir folder(m_assetsFolder->path());
    const QFileInfo parts(proposedName);
    const QString suffix = parts.suffix().isEmpty() ? QString() : QLatin1Char('.') + parts.suffix();
    QString name = proposedName;
    for (int n = 2; QFileInfo(folder.filePath(name)).exists() || QFileInfo(folder.filePath(name)).isSymLink(); ++n) {
        QFile existing(folder.filePath(name));
        if (!QFileInfo(existing).isSymLink() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return name;
        name = QStringLiteral("%1-%2%3").arg(parts.completeBaseName()).arg(n).arg(suffix);
    }
    QSaveFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    return name;
}

void GlimmetDocument::close()
{
    if (m_previewService)
        m_previewService->stop();
    if (m_viewModel)
        m_viewModel->tearDown();
    m_metadataObservation.cancel();
    m_changeWatch.cancel();
    m_pendingReads.reset();
    m_artboardStates.clear();
    m_order.clear();
    m_rest.clear();
    m_fingerprint.reset();
    m_loadingArtboards.clear();
    m_assetsFolder.reset();
}

void GlimmetDocument::observeMetadataChanges()
{
    std::weak_ptr<GlimmetDocument> weak = weak_from_this();
    m_metadataObservation = m_appStoreMetadata->objectWillChange().subscribe([weak](bool) {
        if (auto document = weak.lock()) {
            document->m_restChanged = true;
            document->noteChange();
        }
    });
}

bool GlimmetDocument::isSheetProtectedAction(const QString &action)
{
    static const QSet<QString> protectedActions { QStringLiteral("saveDocument:"), QStringLiteral("saveDocumentAs:"),
        QStringLiteral("renameDocument:"), QStringLiteral("moveDocument:") };
    return protectedActions.contains(action);
}

bool GlimmetDocument::sheetAwareValidateAction(
    const QString &action, bool windowHasAttachedSheet, bool defaultValidation)
{
    if (!action.isEmpty() && windowHasAttachedSheet && isSheetProtectedAction(action))
        return false;
    return defaultValidation;
}
