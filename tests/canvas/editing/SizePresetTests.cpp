/*
 * Exercises SizePresetWrites: applying a size preset to given artboards, moving a device from one
 * preset's placement to another's, copying device transforms from a template, and turning a
 * template set into artboards. Applying a preset takes explicit ids and must leave the selection
 * as it was, whereas the transforms go to the selected artboards. The tests read the changed
 * artboards and devices through the shared pointers they installed, and use the fake engine's list
 * of calls to check batching and the order of board syncs.
 */
#include "EditingSupport.h"
#include "canvas/writes/SizePresetWrites.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateSet.h"

namespace {

const QString sizePresetIphone = QStringLiteral("app_store_iphone");
const QString sizePresetIpad = QStringLiteral("app_store_ipad");
const QString sizePresetHeader = QStringLiteral("app_store_header");

// ADD_FAILURE() is used because the fatal ASSERT macros cannot stand in a function that returns a
// value. An unknown id therefore marks the test as failed, and the test runs on with a default
// preset.
ArtboardSizePreset catalogPreset(const QString &id)
{
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (preset.id == id)
            return preset;
    }
    ADD_FAILURE() << "no preset " << id.toStdString();
    return {};
}

using SizePresetTest = EditingTest;

TEST_F(SizePresetTest, ScreenshotsGetThePreferredDeviceAndTheSelectionSurvives)
{
    const auto target = catalogPreset(sizePresetIpad);
    // The three targets cover the device cases: no device gets the preferred one, a single device
    // is swapped for it, and a pair is left as it is. The header is not among the ids passed on,
    // and the fourth screenshot stays behind to show how its group is renumbered.
    auto empty = shot(sizePresetIphone, 1);
    empty->setModels({});
    auto single = shot(sizePresetIphone, 2);
    single->setModels({ device("iPhone15ProMax") });
    auto pair = shot(sizePresetIphone, 3);
    pair->setModels({ device(), device() });
    auto art = shot(sizePresetHeader, 1);
    art->setModels({ device() });
    auto stays = shot(sizePresetIphone, 4);
    install({ empty, single, pair, art, stays });
    vm->assignSelection(selecting({ stays->id() }));

    SizePresetWrites(*vm).applySizePreset(target, { empty->id(), single->id(), pair->id() });
    for (const auto &artboard : { empty, single, pair }) {
        EXPECT_EQ(artboard->sizePresetID(), sizePresetIpad);
        EXPECT_EQ(artboard->assetPurpose(), "screenshot");
        EXPECT_EQ(pixelsFromSceneUnits(artboard->size().x), target.width);
    }
    ASSERT_EQ(empty->models().size(), 1u);
    EXPECT_EQ(empty->models()[0]->assetName(), *target.preferred3DModel);
    ASSERT_EQ(single->models().size(), 1u);
    EXPECT_EQ(single->models()[0]->assetName(), *target.preferred3DModel);
    EXPECT_EQ(pair->models().size(), 2u);
    EXPECT_EQ(pair->models()[0]->assetName(), "iPhone15ProMax");
    EXPECT_EQ(vm->selection(), selecting({ stays->id() }));
    // Both groups were renumbered.
    EXPECT_EQ(stays->sequenceIndex(), 1);
    // The three moved artboards are numbered 1 to 3 in their new group, while the one left behind
    // goes from 4 to 1.
    EXPECT_EQ(empty->sequenceIndex(), 1);
    EXPECT_EQ(pair->sequenceIndex(), 3);
    // The whole list is handled inside one batch, not one batch per artboard.
    EXPECT_EQ(engine->calls.count("beginPresetBatch"), 1);
    EXPECT_EQ(engine->calls.count("endPresetBatch"), 1);
}

TEST_F(SizePresetTest, ArtworkKeepsItsDevicesAndAnEmptyListStillClosesTheBatch)
{
    auto art = shot(sizePresetHeader, 1);
    art->setModels({ device() });
    install({ art });
    // Unlike a single device on a screenshot, the one on this artwork size is not swapped for a
    // preferred device.
    SizePresetWrites(*vm).applySizePreset(catalogPreset(sizePresetHeader), { art->id() });
    EXPECT_EQ(art->models().size(), 1u);
    EXPECT_EQ(art->models()[0]->assetName(), "iPhone15ProMax");
    // Cleared so that the exact list below holds the calls of the empty run alone. The begin call
    // must be paired with an end even when there is nothing to change.
    engine->calls.clear();
    SizePresetWrites(*vm).applySizePreset(catalogPreset("app_store_iphone_medium"), {});
    EXPECT_EQ(engine->calls, (QStringList { "beginPresetBatch", "endPresetBatch" }));
}

TEST_F(SizePresetTest, TheFoldableFollowsOnlyFromTheOldPlacement)
{
    const auto open = catalogPreset("app_store_iphone_duo");
    const auto landscape = catalogPreset("app_store_iphone_duo_landscape");
    const auto placement = ArtboardSizePreset::preferredModelPlacement(open);
    // The device first stands exactly where the old preset puts it, then with its rotation
    // altered. In the first round the call returns true and the device takes the landscape
    // rotation; in the second it returns false and the device stays put, as a placement changed by
    // hand must not be overwritten.
    for (const bool moved : { false, true }) {
        SCOPED_TRACE(moved);
        auto board = shot(open.id, 1);
        auto duo = device("iPhoneDuo");
        duo->setRotationEuler(placement.rotation);
        duo->setScale(placement.scale);
        duo->setPositionOffset(placement.offset);
        duo->setHingeAngleDeg(std::nullopt);
        if (moved)
            duo->setRotationEuler({ 0.1f, 0, placement.rotation.z });
        board->setModels({ duo });
        install({ board });
        EXPECT_EQ(SizePresetWrites(*vm).replacePresetDevicePlacement(*duo, *board, open, landscape), !moved);
        // Compares two truth values: the rotation has to equal the landscape one when the device
        // was not moved, and differ from it when it was.
        EXPECT_EQ(duo->rotationEuler() == ArtboardSizePreset::preferredModelPlacement(landscape).rotation, !moved);
    }
}

TEST_F(SizePresetTest, DeviceTransformsReachTheFirstDevicesOfTheSelection)
{
    VXTemplate templ;
    VXModelSpec turned;
    turned.rotationEulerDeg = std::vector<float> { 0, 90, 0 };
    turned.scale = 0.5f;
    VXModelSpec partial;
    // Two angles do not make a rotation, so this one is ignored, while the offset of the same
    // spec, with its three values, is still applied.
    partial.rotationEulerDeg = std::vector<float> { 0, 90 };
    partial.positionOffset = std::vector<float> { 0.1f, 0.2f, 0.3f };
    templ.models = { turned, partial };
    templ.spanDevicesEnabled = true;
    auto three = shot(sizePresetIphone, 1);
    three->setModels({ device(), device(), device() });
    auto one = shot(sizePresetIphone, 2);
    one->setModels({ device() });
    install({ three, one });

    // Without a selection there is no target, and the engine must not hear of the call.
    SizePresetWrites(*vm).applyDeviceTransforms(templ);
    EXPECT_TRUE(engine->calls.isEmpty());

    vm->assignSelection(selecting({ three->id(), one->id() }));
    SizePresetWrites(*vm).applyDeviceTransforms(templ);
    // Specs and devices are paired by index: the first spec turns device 0, the second shifts
    // device 1, and device 2 has no spec and keeps its scale of 1. Angles are given in degrees and
    // stored in radians, so 90 becomes about 1.5708. The artboard with one device takes the first
    // spec and drops the second.
    EXPECT_EQ(three->models()[0]->rotationEuler(), (Float3 { 0, 90 * 3.1415925f / 180, 0 }));
    EXPECT_EQ(three->models()[0]->scale(), (Float3 { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ(three->models()[1]->rotationEuler(), (Float3 {}));
    EXPECT_EQ(three->models()[1]->positionOffset(), (Float3 { 0.1f, 0.2f, 0.3f }));
    EXPECT_EQ(three->models()[2]->scale(), (Float3 { 1, 1, 1 }));
    EXPECT_EQ(one->models()[0]->scale(), (Float3 { 0.5f, 0.5f, 0.5f }));
    EXPECT_TRUE(three->spanDevicesEnabled());
}

TEST_F(SizePresetTest, ATemplateSetBecomesNumberedArtboardsBesideTheRows)
{
    auto existing = base({ std::nullopt, 1, { 1, 2 }, {}, { 2, 0, 0 } });
    install({ existing });
    // Where the engine's calls stood when the earlier artboard last moved.
    qsizetype lastMove = -1;
    const Cancellable moves
        = existing->registrar().observe({ "position" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
              // Overwritten at each move, so the value left at the end belongs to the last one.
              // DidSet is reported once the new position is in place.
              if (phase == ObservationRegistrar::Phase::DidSet)
                  lastMove = engine->calls.size();
          });
    std::vector<VXTemplate> templates(2);
    templates[0].id = "a";
    templates[0].label = "First";
    // The first id is not in the catalogue, so the artboard must take its size from the next one
    // that is.
    templates[0].sizePresetIDs = QStringList { "no_such_preset", sizePresetIphone };
    templates[1].id = "b";
    templates[1].label = "Second";
    VXTemplateSet set;
    // The middle entry matches no template and is skipped without leaving a gap: one earlier
    // artboard and two new ones make three, and the new ones are numbered 1 and 2.
    set.items = { { "a" }, { "missing" }, { "b" } };
    SizePresetWrites(*vm).arrangeTemplateArtboards(set, templates);
    ASSERT_EQ(vm->artboards().size(), 3u);
    const auto first = vm->artboards()[1];
    const auto second = vm->artboards()[2];
    EXPECT_EQ(first->name(), "First");
    EXPECT_EQ(first->sizePresetID(), sizePresetIphone);
    EXPECT_EQ(first->sequenceIndex(), 1);
    EXPECT_EQ(second->sequenceIndex(), 2);
    EXPECT_EQ(existing->position(), (Float3 { 2, 0, 0 }));
    // The row layout moved the earlier artboard away and back: its board was told so.
    ASSERT_GE(lastMove, 0);
    // Only calls recorded after the last move count: if five stood in the list at that time, the
    // search starts at index 5. A sync sent before it would have told the engine an outdated
    // position.
    EXPECT_TRUE(
        engine->calls.mid(lastMove).contains(QStringLiteral("syncBoard ") + FakeRenderEngine::key(existing->id())));
}

} // namespace
