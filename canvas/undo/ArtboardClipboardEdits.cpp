/*
 * Puts the selected artboards on the clipboard as one encoded payload and rebuilds them from it as
 * new artboards to the right of the existing ones. A paste is decoded and checked by version, then
 * takes either the legacy path, where each record becomes an artboard of its own, or the current
 * one, which makes each base and then fills its language variants. Both paths work out one offset
 * for the whole paste, import the images before the first artboard is made, and end by selecting
 * what they created.
 */
#include "canvas/undo/ArtboardClipboardEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/clipboard/PastedImageStore.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/DeletionPackages.h"
#include "canvas/undo/TranslationEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/JsonDecodingError.h"
#include "model/core/VXArtboard.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <QMimeData>
#include <QSet>
#include <algorithm>
#include <limits>

using AC = ArtboardClipboard;

namespace {

// The gap between the rightmost artboard and the first pasted one, in scene units.
constexpr float pasteGap = 0.08f;

} // namespace

// The conversion and its image keys are shared by the whole payload, and the attachments of all
// the artboards collect in one map. For a language variant each block with an original also
// carries its translation marks, looked up by the variant's id and the original block's id, so
// that keepHandWrittenTranslations() can restore them on paste.
ArtboardClipboard::Payload ArtboardClipboardEdits::makeClipboardPayload(
    const std::vector<std::shared_ptr<VXArtboard>> &artboards) const
{
    ClipboardConversion conversion(m_coordinator.documentAssetResolver);
    ClipboardConversion::ImageKeys imageKeys;
    AC::Payload payload;
    const auto viewModel = m_coordinator.viewModel();
    for (const auto &artboard : artboards) {
        AC::ClipboardArtboard record = conversion.makeClipboardArtboard(*artboard, imageKeys, payload.attachments);
        if (viewModel && artboard->languageCode()) {
            const auto &declined = viewModel->declinedTranslations();
            for (AC::TextBlock &block : record.textBlocks) {
                if (!block.originalID)
                    continue;
                block.handWrittenFor = TranslationEdits(*viewModel).handWrittenFor(artboard->id(), *block.originalID);
                // The declined mark travels only while the block has no translation.
                if (const auto mark = declined.constFind({ artboard->id(), *block.originalID });
                    mark != declined.cend() && !block.translatedString)
                    block.declinedFor = *mark;
            }
        }
        payload.artboards.push_back(std::move(record));
    }
    return payload;
}

void ArtboardClipboardEdits::copySelectedArtboards(QMimeData &pasteboard)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    const QList<QUuid> selected = SelectionReads(*viewModel).selectedArtboardIDs();
    if (selected.isEmpty())
        return;
    std::vector<std::shared_ptr<VXArtboard>> copied;
    // Walking the view model's list gives the copies its order, not the order of the selection.
    for (const auto &artboard : viewModel->artboards()) {
        if (selected.contains(artboard->id()))
            copied.push_back(artboard);
    }
    QByteArray data;
    try {
        data = makeClipboardPayload(copied).encode();
    } catch (const SnapshotEncodingError &) {
        // A value JSON cannot hold: nothing is written and the clipboard keeps its contents.
        return;
    }
    // Cleared only after encoding succeeded; formats left from earlier contents would otherwise
    // sit beside the new data.
    pasteboard.clear();
    pasteboard.setData(AC::pasteboardType(), data);
}

// Returns nothing on success and a message for the caller otherwise. The checks come before the
// first change to the document.
std::optional<QString> ArtboardClipboardEdits::pasteArtboards(const QMimeData &pasteboard)
{
    if (!m_coordinator.viewModel())
        return QStringLiteral("The window is closing.");
    if (!pasteboard.hasFormat(AC::pasteboardType()))
        return QStringLiteral("The clipboard holds no artboards.");
    AC::Payload payload;
    try {
        payload = AC::Payload::decode(pasteboard.data(AC::pasteboardType()));
    } catch (const JsonDecodingError &error) {
        qWarning("Artboard paste: the clipboard data is not an artboard copy (%s).", error.what());
        return QStringLiteral("The clipboard data is not an artboard copy.");
    }
    if (payload.schemaVersion == 1) {
        pasteLegacyArtboards(payload.artboards, payload.attachments);
        return std::nullopt;
    }
    if (payload.schemaVersion != AC::currentSchemaVersion)
        return QStringLiteral("The artboard copy comes from a different version.");
    // all_of is true for an empty list too, so a copy without artboards is also refused here, but
    // without the toast.
    if (std::ranges::all_of(
            payload.artboards, [](const AC::ClipboardArtboard &r) { return r.parentOriginalID.has_value(); })) {
        // What a copy on a language layer holds: variants, which paste only with their base.
        if (!payload.artboards.empty()) {
            StudioToastRequest toast;
            toast.title = QStringLiteral("Can't Paste Localization Variant");
            toast.symbol = QStringLiteral("exclamationmark.triangle");
            toast.message = QStringLiteral(
                "Switch to the source language and copy the base artboard instead: its copy gets every language.");
            toast.post();
        }
        return QStringLiteral("The artboard copy holds no base artboard.");
    }
    insertPastedArtboards(payload.artboards, payload.attachments);
    return std::nullopt;
}

// Each attachment is first offered to the document's importer. When there is no importer, or it
// gives no name, or the name resolves to no URL, the bytes go to PastedImageStore instead. If that
// fails as well, the error is presented, the key gets no URL and the loop goes on with the next
// file. Both maps are keyed by the attachment's key in the copy.
ArtboardClipboardEdits::ImportedAttachments ArtboardClipboardEdits::importPastedAttachments(
    const ClipboardConversion::Attachments &files, bool lowercaseExtensions)
{
    ImportedAttachments imported;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString extension = PastedImageStore::fileExtension(it.key(), lowercaseExtensions);
        if (const auto &importer = m_coordinator.documentAssetImporter) {
            const QString proposed = QStringLiteral("pasted-")
                + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' + extension;
            if (const auto assetName = importer(proposed, it.value())) {
                imported.assetNames.insert(it.key(), *assetName);
                const auto &resolver = m_coordinator.documentAssetResolver;
                if (const auto url = resolver ? resolver(*assetName) : std::nullopt) {
                    imported.fileURLs.insert(it.key(), *url);
                    continue;
                }
            }
        }
        const auto stored = PastedImageStore::storeImportedImage(it.value(), extension);
        if (const auto *url = std::get_if<QUrl>(&stored)) {
            imported.fileURLs.insert(it.key(), *url);
        } else if (const auto viewModel = m_coordinator.viewModel()) {
            viewModel->presentImageProcessingError(std::get<ImageProcessingError>(stored));
        }
    }
    return imported;
}

float ArtboardClipboardEdits::placementOffset(const std::vector<const AC::ClipboardArtboard *> &bases) const
{
    const auto viewModel = m_coordinator.viewModel();
    std::optional<float> maxX;
    for (const auto &artboard : viewModel->artboards()) {
        if (!artboard->variation())
            maxX = std::max(maxX.value_or(-std::numeric_limits<float>::infinity()), artboard->position().x);
    }
    std::optional<float> minX;
    for (const AC::ClipboardArtboard *record : bases)
        minX = std::min(minX.value_or(std::numeric_limits<float>::infinity()), record->position.x);
    return maxX.value_or(0) + pasteGap - minX.value_or(0);
}

// Carries a copied variant's marks over to the pasted one. Blocks are matched through the id map,
// since the copy names them by their original ids; an id missing from the map becomes a null
// QUuid, and a block that is not found gets no mark.
void ArtboardClipboardEdits::keepHandWrittenTranslations(
    const AC::ClipboardArtboard &record, const VXArtboard &variant, const ClipboardConversion::IdMaps &idMaps)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto &blocks = variant.textBlocks();
    for (const AC::TextBlock &copied : record.textBlocks) {
        if (!copied.originalID)
            continue;
        const QUuid blockID = idMaps.textBlockIDs.value(*copied.originalID);
        const auto block = std::ranges::find(blocks, blockID, &VXTextBlock::id);
        // Left unasked in the copied variant, and still without a translation here.
        if (copied.declinedFor && block != blocks.end() && !block->translatedString)
            viewModel->setDeclinedTranslation(variant.id(), blockID, *copied.declinedFor);
        if (!copied.handWrittenFor)
            continue;
        // Only a mark that holds on the pasted block: the text it was written for may differ.
        if (block == blocks.end() || !block->translatedString || block->translatedString != copied.translatedString)
            continue;
        viewModel->setKeptTranslation(variant.id(), blockID,
            VXCanvasViewModel::KeptTranslation { *block->translatedString, *copied.handWrittenFor });
    }
}

// Each record is taken as a base artboard of its own: no variants are looked for, no purposes
// compared and no groups renumbered here.
void ArtboardClipboardEdits::pasteLegacyArtboards(
    const std::vector<AC::ClipboardArtboard> &records, const ClipboardConversion::Attachments &files)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    std::vector<const AC::ClipboardArtboard *> bases;
    for (const auto &record : records)
        bases.push_back(&record);
    const float offset = placementOffset(bases);
    const ImportedAttachments imported = importPastedAttachments(files, true);
    UndoViewModelBridge bridge(*viewModel);
    QSet<VXSelection> selection;
    for (const AC::ClipboardArtboard &record : records) {
        ClipboardConversion::IdMaps idMaps;
        const Float3 position { record.position.x + offset, record.position.y, record.position.z };
        const auto artboard = bridge.addArtboard(record.name,
            ClipboardConversion::makeBackgroundStyle(record.background, imported.assetNames, imported.fileURLs),
            position, [&](VXArtboard &target) {
                ClipboardConversion::applyClipboardArtboard(
                    record, target, idMaps, imported.assetNames, imported.fileURLs);
            });
        // A record that yields no artboard is left out of the selection and the rest go on.
        if (artboard)
            selection.insert(VXSelection::artboard(artboard->id()));
    }
    SelectionWrites(*viewModel).setSelection(selection);
}

// Works in a fixed order: places and images first, then each base with its variants, then the
// numbering, the selection and the undo step. A base's variants reuse the id map passed along when
// the base was applied, which is how their blocks find their originals.
void ArtboardClipboardEdits::insertPastedArtboards(
    const std::vector<AC::ClipboardArtboard> &records, const ClipboardConversion::Attachments &files)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    std::vector<const AC::ClipboardArtboard *> bases;
    for (const auto &record : records) {
        if (!record.parentOriginalID)
            bases.push_back(&record);
    }
    const float offset = placementOffset(bases);
    // Taken before the first artboard is added, so the undo step gets the places as they stood
    // without the paste.
    const DeletionPackages::Places without = DeletionPackages(m_coordinator).places();
    const ImportedAttachments imported = importPastedAttachments(files, true);

    // Header, search-results and universal artwork exists once per document: a pasted
    // one that would be the second becomes a plain artboard.
    QSet<AssetPurpose::Value> present;
    // Variants are skipped, so only bases can mark a purpose as taken.
    for (const AssetPurpose purpose : { AssetPurpose::header, AssetPurpose::searchResults, AssetPurpose::universal }) {
        const bool found = std::ranges::any_of(viewModel->artboards(), [purpose](const auto &artboard) {
            return !artboard->variation()
                && AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose()) == purpose;
        });
        if (found)
            present.insert(purpose.value());
    }

    UndoViewModelBridge bridge(*viewModel);
    QList<QUuid> created;
    QSet<QString> touchedGroups;
    for (const AC::ClipboardArtboard *base : bases) {
        ClipboardConversion::IdMaps idMaps;
        bool demoted = false;
        if (const auto purpose = AssetPurpose::effective(base->sizePresetID, base->assetPurpose);
            purpose && *purpose != AssetPurpose::screenshot) {
            // Tested before inserting, so the first of a kind keeps its purpose and the next one
            // loses it. With no header in the document and two in the copy, the first stays a
            // header and the second is demoted; with one already there, both are.
            demoted = present.contains(purpose->value());
            present.insert(purpose->value());
        }
        const Float3 position { base->position.x + offset, base->position.y, base->position.z };
        const auto artboard = bridge.addArtboard(base->name,
            ClipboardConversion::makeBackgroundStyle(base->background, imported.assetNames, imported.fileURLs),
            position, [&](VXArtboard &target) {
                ClipboardConversion::applyClipboardArtboard(
                    *base, target, idMaps, imported.assetNames, imported.fileURLs);
                // After the record is applied, so that nothing it carries can bring the values
                // back.
                if (demoted) {
                    target.setSizePresetID(std::nullopt);
                    target.setAssetPurpose(std::nullopt);
                }
            });
        if (!artboard)
            continue;
        created << artboard->id();
        for (const AC::ClipboardArtboard &record : records) {
            // A base record has no parent id, so it falls out here along with the variants of
            // other bases.
            if (record.parentOriginalID != base->originalID || !record.languageCode)
                continue;
            bridge.ensureLanguageVariant(artboard->id(), *record.languageCode);
            std::shared_ptr<VXArtboard> variant;
            for (const auto &candidate : viewModel->artboards()) {
                const auto &variation = candidate->variation();
                if (candidate->parentID() == artboard->id() && variation && variation->kind == VXVariationKind::language
                    && variation->code == *record.languageCode) {
                    variant = candidate;
                    break;
                }
            }
            if (!variant)
                continue;
            ClipboardConversion::applyClipboardArtboard(
                record, *variant, idMaps, imported.assetNames, imported.fileURLs);
            keepHandWrittenTranslations(record, *variant, idMaps);
            // Base and variants are demoted together, so that a variant does not keep a purpose
            // its base has lost.
            if (demoted) {
                variant->setSizePresetID(std::nullopt);
                variant->setAssetPurpose(std::nullopt);
            }
            m_coordinator.syncAndPublishAlways(*variant);
        }
        // The languages the copy did not bring, as a new artboard gets them.
        VariantWrites(*viewModel).addMissingVariantsWithTranslation(artboard);
        // Read after a demotion, so a demoted artboard counts in the group it ended up in. The set
        // has each group renumbered once, after all the bases are in.
        touchedGroups.insert(AssetPurpose::groupKey(artboard->sizePresetID(), artboard->assetPurpose()));
    }
    for (const QString &group : touchedGroups)
        bridge.renumberGroup(group);
    QSet<VXSelection> selection;
    // Only the bases are selected, not their variants.
    for (const QUuid &id : created)
        selection.insert(VXSelection::artboard(id));
    SelectionWrites(*viewModel).setSelection(selection);

    // Undone like a deletion: redo brings the same artboards back from their packages,
    // under their identifiers and with the images imported now, so no step keeps the
    // clipboard's bytes.
    m_coordinator.registerStep(
        QStringLiteral("Paste"), [created, without](UndoCoordinator &coordinator, VXCanvasViewModel &) {
            // Ids and places are captured by value, since this runs after the locals are gone.
            DeletionPackages(coordinator)
                .removeArtboardsForUndo(created, QStringLiteral("Paste"), false, false, without);
        });
}
