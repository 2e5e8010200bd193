/*
 * Copies artboards into a QMimeData, pastes them through ArtboardClipboardEdits and compares the
 * document before and after. The fixture's helpers form the usual path: copy selects and
 * serialises, payloadOf decodes the result for inspection, and added finds what a paste created by
 * comparing identifiers with an earlier DocumentState. That state therefore has to be taken after
 * the copy's preparation and before the paste. Several tests edit the payload as JSON in between,
 * to stand for older, newer or damaged clipboard data.
 */
#include "ClipboardTestSupport.h"
#include "canvas/clipboard/ArtboardClipboard.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/ArtboardClipboardEdits.h"
#include "canvas/undo/TranslationEdits.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/DefaultArtboardSize.h"
#include "model/core/SceneUnits.h"

#include <nlohmann/json.hpp>

namespace {

class ArtboardClipboardTest : public ClipboardTest
{
public:
    // Replaces the whole selection. The set has no order, so the order of the identifiers passed
    // in is lost.
    void select(const QList<QUuid> &ids)
    {
        QSet<VXSelection> selection;
        for (const QUuid &id : ids)
            selection.insert(VXSelection::artboard(id));
        viewModel->assignSelection(selection);
    }
    // Leaves the copied artboards selected in the document. The data goes into a QMimeData of its
    // own, so the system clipboard is not involved.
    std::unique_ptr<QMimeData> copy(const QList<QUuid> &ids)
    {
        select(ids);
        auto pasteboard = std::make_unique<QMimeData>();
        ArtboardClipboardEdits(*coordinator).copySelectedArtboards(*pasteboard);
        return pasteboard;
    }
    ArtboardClipboard::Payload payloadOf(const QMimeData &pasteboard)
    {
        return ArtboardClipboard::Payload::decode(pasteboard.data(ArtboardClipboard::pasteboardType()));
    }
    // Returns the new artboards in the view model's order. Callers tell base and variant apart by
    // variation() and do not rely on which of them comes first.
    std::vector<std::shared_ptr<VXArtboard>> added(const DocumentState &before)
    {
        std::vector<std::shared_ptr<VXArtboard>> found;
        for (const auto &artboard : viewModel->artboards()) {
            if (std::ranges::none_of(before.artboards, [&](const auto &a) { return a.id == artboard->id(); }))
                found.push_back(artboard);
        }
        return found;
    }
};

// A base artboard copied with its German variant comes back as a new pair: the same
// texts, translations, devices, blocks and look under new identifiers, the variant's
// blocks and devices following the new base's. Undo removes both; redo pastes again.
TEST_F(ArtboardClipboardTest, ABaseWithItsVariantRoundTrips)
{
    const auto home = at(0);
    const auto german = at(1);
    // The background refers to a file by URL while the image blocks use document asset names, so
    // both kinds of reference go through one round trip.
    home->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::fromUrl(screenURL), FillMode::fill));
    const auto pasteboard = copy({ home->id(), german->id() });
    ASSERT_EQ(payloadOf(*pasteboard).artboards.size(), 2u);

    const DocumentState before = DocumentState::of(*viewModel);
    // An empty result means success; otherwise it holds the reason for the failure.
    ASSERT_EQ(ArtboardClipboardEdits(*coordinator).pasteArtboards(*pasteboard), std::nullopt);
    turn();
    EXPECT_EQ(manager->undoActionName(), "Paste");
    const auto fresh = added(before);
    ASSERT_EQ(fresh.size(), 2u);
    const auto base = fresh[0]->variation() ? fresh[1] : fresh[0];
    const auto variant = fresh[0]->variation() ? fresh[0] : fresh[1];
    EXPECT_EQ(variant->parentID(), base->id());
    EXPECT_EQ(variant->languageCode(), QStringLiteral("de"));

    for (const auto &[copied, pasted] : { std::pair { home, base }, std::pair { german, variant } }) {
        // Snapshots give both artboards as plain values that can be compared field by field.
        const ArtboardUndoSnapshot a = makeSnapshot(*copied);
        const ArtboardUndoSnapshot b = makeSnapshot(*pasted);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.size, a.size);
        EXPECT_EQ(b.shadowStyle, a.shadowStyle);
        EXPECT_EQ(b.linkTextStyles, a.linkTextStyles);
        EXPECT_EQ(b.linkCallouts, a.linkCallouts);
        ASSERT_EQ(b.textBlocks.size(), a.textBlocks.size());
        for (size_t i = 0; i < a.textBlocks.size(); ++i) {
            VXTextBlock expected = a.textBlocks[i];
            // Taking over the new identifier first lets one comparison cover all the other fields
            // of the block, including any added later. The identifiers are then required to
            // differ.
            expected.id = b.textBlocks[i].id;
            EXPECT_EQ(b.textBlocks[i], expected) << i;
            EXPECT_NE(b.textBlocks[i].id, a.textBlocks[i].id);
        }
        ASSERT_EQ(b.imageBlocks.size(), a.imageBlocks.size());
        for (size_t i = 0; i < a.imageBlocks.size(); ++i) {
            EXPECT_EQ(b.imageBlocks[i].xPct, a.imageBlocks[i].xPct);
            EXPECT_EQ(b.imageBlocks[i].scalePct, a.imageBlocks[i].scalePct);
            // Imported as a new document asset with the same picture, shown from its file
            // among the document's images (the renderer reads files, not asset names).
            const auto url = b.imageBlocks[i].ref.url();
            ASSERT_TRUE(url);
            const QString name = lastPathComponent(*url);
            EXPECT_TRUE(name.startsWith(QStringLiteral("pasted-")));
            EXPECT_EQ(coordinator->documentAssetResolver(name), url);
            // The copied block names its picture by document name, so the original has to be
            // resolved to a file before the bytes can be compared.
            EXPECT_EQ(bytes(*url), bytes(*coordinator->documentAssetResolver(*a.imageBlocks[i].ref.documentName())));
        }
        ASSERT_EQ(b.models.size(), a.models.size());
        EXPECT_NE(b.models.front()->id(), a.models.front()->id());
        EXPECT_EQ(b.models.front()->callouts(), a.models.front()->callouts());
    }
    // The variant's blocks and devices name the new base's.
    EXPECT_EQ(variant->textBlocks().front().id, base->textBlocks().front().id);
    EXPECT_EQ(variant->models().front()->sourceModelID(), base->models().front()->id());
    EXPECT_EQ(variant->textBlocks().front().translatedString, german->textBlocks().front().translatedString);
    const auto *background = base->backgroundStyle().asImage();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->fill, FillMode::fill);
    // A file reference comes back as a file reference, to the imported copy.
    const auto url = background->ref.url();
    ASSERT_TRUE(url);
    // The bytes agree but the address does not: the pasted background no longer depends on the
    // file the original shows.
    EXPECT_NE(*url, screenURL);
    EXPECT_EQ(bytes(*url), bytes(screenURL));
    // Placed right of every artboard, then laid out with its group.
    EXPECT_EQ(SelectionReads(*viewModel).selectedArtboardIDs(), QList<QUuid> { base->id() });

    const DocumentState after = DocumentState::of(*viewModel);
    // The second undo runs on artboards that redo created, and must reach the same starting
    // document as the first.
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    manager->redo();
    EXPECT_EQ(viewModel->artboards().size(), after.artboards.size());
    EXPECT_EQ(added(before).size(), 2u);
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
}

// A translation the user wrote by hand is theirs in the pasted copy too, so the runs that
// leave such texts out leave the copy's out; a mark its block no longer holds stays behind.
TEST_F(ArtboardClipboardTest, APastedVariantKeepsTheMarksOfItsHandWrittenTranslations)
{
    const auto home = at(0);
    const auto german = at(1);
    const QUuid blockID = german->textBlocks().front().id;
    const auto held = german->textBlocks().front().translatedString;
    // The text is needed for the first case, so the test stops if the fixture's variant has no
    // translation.
    ASSERT_TRUE(held);
    // A mark remembers the text it was set for and counts only while the block still holds that
    // text. The first case marks the current translation, the second a text the block does not
    // hold, so the second mark must vanish from the copy and is not reported for the original
    // either.
    const struct {
        const char *what;
        QString marked;
        bool kept;
    } cases[] = {
        { "a translation written by hand", *held, true },
        { "a mark of a translation replaced since", QStringLiteral("Replaced since"), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TranslationEdits(*viewModel).markHandWritten(german->id(), blockID, c.marked);
        const auto pasteboard = copy({ home->id(), german->id() });
        const DocumentState before = DocumentState::of(*viewModel);
        ASSERT_EQ(ArtboardClipboardEdits(*coordinator).pasteArtboards(*pasteboard), std::nullopt);
        const auto fresh = added(before);
        ASSERT_EQ(fresh.size(), 2u);
        const auto base = fresh[0]->variation() ? fresh[1] : fresh[0];
        const auto variant = fresh[0]->variation() ? fresh[0] : fresh[1];
        // The answer is given in the base's block identifiers, which the variant's blocks share. A
        // result naming the old blockID would mean the mark was copied without being mapped to the
        // new pair.
        const QSet<QUuid> marked = TranslationEdits(*viewModel).handWrittenBlockIDs(*base, *variant);
        EXPECT_EQ(marked, c.kept ? QSet<QUuid> { base->textBlocks().front().id } : QSet<QUuid> {});
        EXPECT_EQ(TranslationEdits(*viewModel).handWrittenBlockIDs(*home, *german),
            c.kept ? QSet<QUuid> { blockID } : QSet<QUuid> {})
            << "the original as it was";
        // Takes the pasted pair away again, so the next case copies from the document with the two
        // originals only.
        manager->undo();
    }
}

TEST_F(ArtboardClipboardTest, AFileShownTwiceIsAttachedOnce)
{
    for (int i : { 2, 3 }) {
        auto blocks = at(i)->imageBlocks();
        // Every image block of both artboards now shows one and the same file.
        for (VXImageBlock &block : blocks)
            block.ref = ImageRef::fromUrl(screenURL);
        at(i)->setImageBlocks(blocks);
    }
    // The selection is passed in reverse, 3 before 2, so the order checked below can only come
    // from the document.
    const auto payload = payloadOf(*copy({ at(3)->id(), at(2)->id() }));
    ASSERT_EQ(payload.attachments.size(), 1);
    const QString key = payload.attachments.firstKey();
    EXPECT_TRUE(key.endsWith(QStringLiteral(".png")));
    // In the document's order, not the selection's.
    ASSERT_EQ(payload.artboards.size(), 2u);
    EXPECT_EQ(payload.artboards[0].originalID, at(2)->id());
    for (const auto &record : payload.artboards) {
        // All blocks point at the single attachment by its key, so sharing survives in the records
        // as well.
        for (const auto &block : record.imageBlocks)
            EXPECT_EQ(block.imagePayload->attachmentKey, key);
    }
}

TEST_F(ArtboardClipboardTest, CopyWithoutSelectionKeepsTheClipboard)
{
    select({});
    QMimeData pasteboard;
    // Other content is put there first; a copy that cleared or added a format would change the
    // list of formats.
    pasteboard.setText(QStringLiteral("kept"));
    ArtboardClipboardEdits(*coordinator).copySelectedArtboards(pasteboard);
    EXPECT_EQ(pasteboard.formats(), QStringList { QStringLiteral("text/plain") });
}

// Schema versions: 2 pastes with a step, 1 pastes every record as a base artboard
// without one, anything else and anything that does not decode pastes nothing.
TEST_F(ArtboardClipboardTest, VersionsAndForeignData)
{
    const auto good = copy({ at(0)->id(), at(1)->id() });
    nlohmann::json json = nlohmann::json::parse(good->data(ArtboardClipboard::pasteboardType()).toStdString());
    // Each call overwrites the version in the shared json and returns the serialised bytes, so the
    // cases do not influence one another.
    const auto with = [&](int version) {
        json["schemaVersion"] = version;
        const std::string text = json.dump();
        return QByteArray(text.data(), qsizetype(text.size()));
    };
    struct Case {
        const char *name;
        QByteArray data;
        size_t added;
        bool undoable;
    };
    // The last entry is valid JSON with the right version, and fails only because its artboard
    // record is empty.
    const Case cases[] = {
        { "version 2", with(2), 2, true },
        { "version 1", with(1), 2, false },
        { "version 3", with(3), 0, false },
        { "not JSON", "garbage", 0, false },
        { "records of the wrong shape", "{\"schemaVersion\":2,\"artboards\":[{}],\"attachments\":{}}", 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts on a newly opened document. Otherwise the undo step left by the first
        // case would make canUndo true in the later ones, which expect false. The asset functions
        // are installed again after opening, in the same order as in SetUp.
        openFixture();
        installAssets();
        const DocumentState before = DocumentState::of(*viewModel);
        QMimeData pasteboard;
        pasteboard.setData(ArtboardClipboard::pasteboardType(), c.data);
        const auto failure = ArtboardClipboardEdits(*coordinator).pasteArtboards(pasteboard);
        turn();
        // A failure is reported exactly when nothing was added; there is no partial paste.
        EXPECT_EQ(failure.has_value(), c.added == 0);
        const auto fresh = added(before);
        EXPECT_EQ(fresh.size(), c.added);
        EXPECT_EQ(manager->canUndo(), c.undoable);
        // The name is a plain character pointer, so the string_view makes this a comparison of
        // text and not of addresses.
        if (c.name == std::string_view("version 1")) {
            EXPECT_TRUE(std::ranges::none_of(fresh, [](const auto &a) { return a->variation().has_value(); }));
        }
    }
}

// Header artwork exists once: a pasted header artboard that would be the second
// becomes a plain artboard, and so do its variants.
TEST_F(ArtboardClipboardTest, ASecondHeaderIsDemoted)
{
    // The preset is looked up by the purpose its identifier implies, so the test does not depend
    // on one particular preset.
    const auto preset = std::ranges::find_if(ArtboardSizePreset::all(),
        [](const ArtboardSizePreset &p) { return AssetPurpose::inferred(p.id) == AssetPurpose::header; });
    ASSERT_NE(preset, ArtboardSizePreset::all().end());
    // The original becomes the document's header before it is copied, which makes the pasted one
    // the second.
    at(0)->setSizePresetID(preset->id);
    at(0)->setPixelSize(preset->width, preset->height);
    const auto pasteboard = copy({ at(0)->id(), at(1)->id() });
    const DocumentState before = DocumentState::of(*viewModel);
    ArtboardClipboardEdits(*coordinator).pasteArtboards(*pasteboard);
    const auto fresh = added(before);
    ASSERT_EQ(fresh.size(), 2u);
    for (const auto &artboard : fresh) {
        EXPECT_EQ(artboard->sizePresetID(), std::nullopt);
        EXPECT_EQ(artboard->assetPurpose(), std::nullopt);
    }
    // Only the pasted artboards give way; the header already in the document keeps its preset.
    EXPECT_EQ(at(0)->sizePresetID(), preset->id);
}

// A pasted size is bounded as a typed one is: a side beyond 16384 pixels, or below one,
// counts as no size, so the pasted artboard and its variant keep a size the engine can draw.
TEST_F(ArtboardClipboardTest, PastedSizesBeyondTheSideLimitCountAsNoSize)
{
    const auto pasteboard = copy({ at(0)->id(), at(1)->id() });
    const nlohmann::json copied
        = nlohmann::json::parse(pasteboard->data(ArtboardClipboard::pasteboardType()).toStdString());
    const Float2 fallback = defaultArtboardSceneSize();
    // Computed from the default size and not written as numbers, so the cases below follow if the
    // default changes.
    const QSize defaultPixels(int(pixelsFromSceneUnits(fallback.x)), int(pixelsFromSceneUnits(fallback.y)));
    struct Case {
        const char *name;
        Float2 size;
        std::optional<std::pair<qint64, qint64>> pixels;
        QSize pasted;
    };
    // Valid pixels decide first, then a valid size, then the default. One scene unit is 800
    // pixels, so 20.48 gives the limit 16384, and when 16385 is refused the size { 1.5, 3 } gives
    // 1200 x 2400. One bad side discards its whole pair: 2796 is not kept beside 16385. The value
    // 1LL << 40 does not fit into 32 bits and must be refused before any narrowing.
    const Case cases[] = {
        { "both within", { 1.5f, 3 }, std::pair<qint64, qint64> { 1290, 2796 }, { 1290, 2796 } },
        { "the limit itself", { 20.48f, 20.48f }, std::pair<qint64, qint64> { 16384, 16384 }, { 16384, 16384 } },
        { "pixels too wide", { 1.5f, 3 }, std::pair<qint64, qint64> { 16385, 2796 }, { 1200, 2400 } },
        { "size too large", { 1.0e6f, 1.0e6f }, std::pair<qint64, qint64> { 1290, 2796 }, { 1290, 2796 } },
        { "both too large", { 1.0e6f, 3 }, std::pair<qint64, qint64> { 1LL << 40, 2796 }, defaultPixels },
        { "no pixels, size too large", { 3, 1.0e30f }, std::nullopt, defaultPixels },
        { "nothing left", { 0, 0 }, std::pair<qint64, qint64> { 0, -5 }, defaultPixels },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json json = copied;
        // Base and variant records get the same values, as both are checked below.
        for (auto &record : json["artboards"]) {
            record["size"] = { c.size.x, c.size.y };
            if (c.pixels)
                record["sizePixels"] = { c.pixels->first, c.pixels->second };
            else
                record.erase("sizePixels");
            // Without the preset, only the size fields under test are left to choose the result.
            record.erase("sizePresetID");
        }
        const std::string text = json.dump();
        QMimeData data;
        data.setData(ArtboardClipboard::pasteboardType(), QByteArray(text.data(), qsizetype(text.size())));
        // Artboards pasted by earlier cases stay in the document. Taking the state anew each time
        // keeps them out of what added returns.
        const DocumentState before = DocumentState::of(*viewModel);
        ArtboardClipboardEdits(*coordinator).pasteArtboards(data);
        turn();
        const auto fresh = added(before);
        ASSERT_EQ(fresh.size(), 2u);
        for (const auto &artboard : fresh) {
            const QSize pixels(
                int(pixelsFromSceneUnits(artboard->size().x)), int(pixelsFromSceneUnits(artboard->size().y)));
            EXPECT_EQ(pixels, c.pasted) << (artboard->variation() ? "variant" : "base");
        }
    }
}

} // namespace
