/*
 * Tests the artwork artboards, such as the header and the search results, of which a document
 * keeps a single base artboard each. Going through the coordinator, adding one makes an undo step
 * and may bring a starter layout; asking for it again selects the one already there. The tests on
 * the write classes work on the view model directly and check how that existing artboard is found
 * and when a change would make a second one. Artboards that should count, or should not, are built
 * apart and appended one at a time.
 */
#include "UndoTestSupport.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/undo/CreativeAssetEdits.h"
#include "canvas/writes/CreativeAssetWrites.h"
#include "canvas/writes/ScreenshotCreationWrites.h"
#include "canvas/writes/SizePresetWrites.h"
#include "model/templates/IPhoneScreenshotResize.h"

namespace {

class CreativeAssets : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        focused.clear();
        // Notes the ids in the order they are focused, so a test can check that a new artboard was
        // focused exactly once.
        viewModel->setFocusCallback([this](const QUuid &id) { focused << id; });
        turn();
    }

    // Keyed by id rather than by index, so places can still be compared after artboards were added
    // or removed.
    QHash<QUuid, Float3> positions() const
    {
        QHash<QUuid, Float3> all;
        for (const auto &artboard : viewModel->artboards())
            all.insert(artboard->id(), artboard->position());
        return all;
    }
    // Builds the artboard without adding it to the document, which lets a test choose when it
    // begins to count. With an id that is not in the preset table it would keep the size that
    // board() gave it.
    std::shared_ptr<VXArtboard> creative(const QString &preset, const QString &name)
    {
        auto artboard = board(name, 1, 9);
        for (const auto &candidate : ArtboardSizePreset::all()) {
            if (candidate.id == preset)
                artboard->setPixelSize(candidate.width, candidate.height);
        }
        artboard->setSizePresetID(preset);
        return artboard;
    }

    QList<QUuid> focused;
};

} // namespace

TEST_F(CreativeAssets, CreateBlankForAHeaderAddsTheStarterLayoutAsOneStep)
{
    const auto before = positions();
    const DocumentState document = DocumentState::of(*viewModel);
    const auto header = CreativeAssetEdits(*coordinator).addCreativeAsset(AssetPurpose::header);
    ASSERT_TRUE(header);
    turn();
    // Outlasts the pause of merged edits, so a late second step from the starter layout would be
    // noticed when the one undo below is checked.
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(header->name(), "Header");
    EXPECT_EQ(header->sizePresetID(), "app_store_header");
    EXPECT_EQ(header->assetPurpose(), "header");
    EXPECT_EQ(header->sequenceIndex(), 1);
    EXPECT_EQ(IPhoneScreenshotResize::pixelSize(header->size()), std::pair(4320LL, 1080LL));
    EXPECT_EQ(header->backgroundStyle(), VXArtboardBackgroundStyle::color(*Color::fromHex(u"#FAFAFAFF")));
    EXPECT_EQ(header->cameraProjection(), VXCameraProjection::orthographic);
    EXPECT_EQ(header->orthoHeight(), 0.43f);
    ASSERT_EQ(header->models().size(), 1u);
    const auto &device = header->models().front();
    EXPECT_EQ(device->assetName(), "iPhone18ProMax");
    EXPECT_EQ(device->deviceStyle(), VXDeviceStyle::clay);
    EXPECT_EQ(device->clayColor(), *Color::fromHex(u"#3C3C3CFF"));
    EXPECT_EQ(device->rotationEuler(), (Float3 { -0.06f, 0.12f, -0.055f }));
    EXPECT_EQ(device->sourceModelID(), device->id());
    ASSERT_EQ(header->textBlocks().size(), 2u);
    EXPECT_EQ(header->textBlocks()[0].role, "Title");
    EXPECT_EQ(header->textBlocks()[0].string, "Build your\nnext habit.");
    EXPECT_EQ(header->textBlocks()[0].sizePt, 58);
    EXPECT_EQ(header->textBlocks()[0].weight, FontWeight::black);
    EXPECT_EQ(header->textBlocks()[0].fontFamily, "Avenir Next");
    EXPECT_EQ(header->textBlocks()[1].role, "Subtitle");
    EXPECT_EQ(header->textBlocks()[1].sizePt, 18);
    EXPECT_EQ(header->textBlocks()[1].weight, FontWeight::medium);
    EXPECT_TRUE(header->textBlocks()[1].scaleToSingleLine);
    EXPECT_EQ(viewModel->selection(), QSet { VXSelection::artboard(header->id()) });
    EXPECT_EQ(focused, QList { header->id() });
    EXPECT_EQ(manager->undoActionName(), "Add Header");
    // Only the new artboard takes a place of its own.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(viewModel->artboard(it.key())->position(), it.value());

    // A second press only selects the header.
    viewModel->assignSelection({});
    // Returns the same artboard and makes no step of its own: the single undo below goes straight
    // back to the document without a header and leaves nothing more to undo.
    EXPECT_EQ(CreativeAssetEdits(*coordinator).addCreativeAsset(AssetPurpose::header), header);
    turn();
    EXPECT_EQ(viewModel->selection(), QSet { VXSelection::artboard(header->id()) });
    EXPECT_EQ(manager->undoActionName(), "Add Header");
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, document);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(CreativeAssets, SearchResultsAndSharedArtworkGoByTheirNames)
{
    const auto search = CreativeAssetEdits(*coordinator).addCreativeAsset(AssetPurpose::searchResults);
    ASSERT_TRUE(search);
    turn();
    EXPECT_EQ(search->name(), "Search Results");
    EXPECT_EQ(search->orthoHeight(), 0.46f);
    // The 70-point headline wraps one word a line in the faces at hand: it is set smaller,
    // down to 60 %, until it keeps its own two lines.
    EXPECT_LT(search->textBlocks()[0].sizePt, 70);
    EXPECT_GE(search->textBlocks()[0].sizePt, 42);
    EXPECT_EQ(manager->undoActionName(), "Add Search Results");
    // Read while Search Results is in the document. The undo takes that artboard away and must
    // leave the others at these same places.
    const auto before = positions();
    manager->undo();
    EXPECT_FALSE(viewModel->artboard(search->id()));
    for (const auto &artboard : viewModel->artboards())
        EXPECT_EQ(artboard->position(), before.value(artboard->id()));
    manager->redo();
    // Looked up again by purpose, so the check does not depend on redo putting back the same
    // object as search.
    const auto back = CreativeAssetWrites(*viewModel).firstBaseArtboard(AssetPurpose::searchResults);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->textBlocks().size(), 2u);

    const auto shared = CreativeAssetEdits(*coordinator).addCreativeAsset(AssetPurpose::universal);
    ASSERT_TRUE(shared);
    turn();
    EXPECT_EQ(shared->name(), "Shared Header & Search Results");
    EXPECT_EQ(shared->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::white()));
    EXPECT_TRUE(shared->models().empty());
    EXPECT_TRUE(shared->textBlocks().empty());
    EXPECT_EQ(manager->undoActionName(), "Add Shared Header & Search Results");
    // A screenshot is not artwork of this kind, so the call adds nothing and returns an empty
    // result.
    EXPECT_FALSE(CreativeAssetEdits(*coordinator).addCreativeAsset(AssetPurpose::screenshot));
}

TEST_F(CreativeAssets, OnlyBaseArtboardsWithTheEffectivePurposeCount)
{
    CreativeAssetWrites operations(*viewModel);
    auto header = creative("app_store_header", "Header");
    auto german = variant(header, "de");
    // Names header as its purpose but has an unknown preset id, and the stated purpose alone does
    // not make it count.
    auto stray = board("Stray", 1, 12);
    stray->setSizePresetID(QStringLiteral("not_a_preset"));
    stray->setAssetPurpose(QStringLiteral("header"));
    viewModel->appendArtboards({ stray });
    EXPECT_FALSE(operations.firstBaseArtboard(AssetPurpose::header));
    // Appended ahead of its base, so the lookup has just the stray and the variant to consider and
    // must pass over both.
    viewModel->appendArtboards({ german });
    EXPECT_FALSE(operations.firstBaseArtboard(AssetPurpose::header)); // a variant does not count
    viewModel->appendArtboards({ header });
    EXPECT_EQ(operations.firstBaseArtboard(AssetPurpose::header), header);
    EXPECT_FALSE(operations.firstBaseArtboard(AssetPurpose::header, { header->id() }));

    const QString preset = QStringLiteral("app_store_header");
    // With a header present, giving the preset to at(0) would make a second one. Giving it to the
    // header or to its variant concerns the artboard that already has it, and the iPhone preset is
    // not limited to one.
    EXPECT_TRUE(operations.wouldDuplicateCreativeAsset(preset, { at(0)->id() }));
    EXPECT_FALSE(operations.wouldDuplicateCreativeAsset(preset, { header->id() }));
    EXPECT_FALSE(operations.wouldDuplicateCreativeAsset(preset, { german->id() }));
    EXPECT_FALSE(operations.wouldDuplicateCreativeAsset(QStringLiteral("app_store_iphone"), { at(0)->id() }));
}

TEST_F(CreativeAssets, WouldDuplicateWithoutAHeaderOnlyForSeveralArtboards)
{
    CreativeAssetWrites operations(*viewModel);
    const QString preset = QStringLiteral("app_store_header");
    // No header exists here, so one artboard may become it, but two bases would both turn into
    // headers at once.
    EXPECT_TRUE(operations.wouldDuplicateCreativeAsset(preset, { at(0)->id(), at(2)->id() }));
    EXPECT_FALSE(operations.wouldDuplicateCreativeAsset(preset, { at(0)->id() }));
    // A base and its variant are one artboard.
    EXPECT_FALSE(operations.wouldDuplicateCreativeAsset(preset, { at(0)->id(), at(1)->id() }));
}

TEST_F(CreativeAssets, ASizePresetChangeThatWouldMakeASecondHeaderIsRefused)
{
    auto header = creative("app_store_header", "Header");
    viewModel->appendArtboards({ header });
    turn();
    const DocumentState before = DocumentState::of(*viewModel);
    const auto &presets = ArtboardSizePreset::all();
    const auto headerPreset = *std::find_if(
        presets.begin(), presets.end(), [](const ArtboardSizePreset &p) { return p.id == "app_store_header"; });
    // at(0) is not the header, so the request is refused as a whole: neither the document nor the
    // undo history changes.
    ArtboardSizeEdits(*coordinator).applyPreset(headerPreset, { at(0)->id() });
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(CreativeAssets, CreatingAnArtworkSizedArtboardReusesTheDocumentsOne)
{
    const auto &presets = ArtboardSizePreset::all();
    const auto searchPreset = *std::find_if(
        presets.begin(), presets.end(), [](const ArtboardSizePreset &p) { return p.id == "app_store_search_results"; });
    ScreenshotCreationWrites creation(*viewModel);
    const auto made = creation.createArtboard(searchPreset, std::nullopt, std::nullopt, false, false);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "Search Results");
    EXPECT_TRUE(made->models().empty()); // no starter layout through this door
    const auto count = viewModel->artboards().size();
    // The second call gives back the first call's artboard, and the unchanged count shows that no
    // spare one was made along the way.
    EXPECT_EQ(creation.createArtboard(searchPreset, std::nullopt, std::nullopt, false, false), made);
    EXPECT_EQ(viewModel->artboards().size(), count);
}
