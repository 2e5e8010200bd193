#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+Devices.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

using namespace MCPDesignTools;

namespace {

class DeviceToolTest : public ToolTest
{
protected:
    std::shared_ptr<VXArtboard> board = addBoard();

    MCPToolResult upsert(nlohmann::json extra) { return designUpsertDevice(call(board, std::move(extra))); }
    std::shared_ptr<VXModelInstance> addDevice(const QString &asset)
    {
        auto device = std::make_shared<VXModelInstance>(asset);
        board->setModels({ device });
        return device;
    }
};

TEST_F(DeviceToolTest, ArgumentErrors)
{
    const struct {
        nlohmann::json args;
        std::string text;
    } cases[] = {
        { { { "scale", 0 } },
            "Invalid parameters. Nothing was changed.\n- scale: expected a number greater than 0, got 0." },
        { { { "positionOffset", { 1, 2 } } },
            "Invalid parameters. Nothing was changed.\n- positionOffset: expected an array of three numbers [x, y, z], "
            "got [1,2]." },
        { { { "deviceStyle", "glass" } },
            "Invalid parameters. Nothing was changed.\n- deviceStyle: expected one of 'realistic', 'clay', 'uiOnly', "
            "got \"glass\"." },
        { { { "clayColorHex", "red" }, { "showsDisplayCutout", 1 } },
            "Invalid parameters. Nothing was changed.\n- clayColorHex: expected a hex color such as '#FF5733', got "
            "\"red\".\n- showsDisplayCutout: expected true or false, got 1." },
        { { { "realisticFinish", "original" } },
            "Invalid realisticFinish for this device. Use a listed finish identifier or 'original'." },
    };
    for (const auto &c : cases) {
        const auto result = upsert(c.args);
        EXPECT_TRUE(failed(result)) << c.args.dump();
        EXPECT_EQ(text(result), c.text);
    }
    const auto unknown = upsert({ { "assetName", "Toaster" } });
    EXPECT_EQ(text(unknown),
        "Unknown device assetName: 'Toaster'. Valid values: "
            + VXModelTransforms::knownAssetNames().join(", ").toStdString()
            + ". Use design_list_device_assets to list available devices.");
    const QUuid missing = QUuid::createUuid();
    EXPECT_EQ(text(upsert({ { "modelId", upper(missing) } })),
        "Device not found: " + upper(missing)
            + ". Omit modelId to add a new device, or use design_get_artboard to list devices.");
    EXPECT_TRUE(board->models().empty());
}

TEST_F(DeviceToolTest, AddsTheDefaultDeviceAsOneUndoStep)
{
    bindUndo();
    const auto result = upsert({});
    ASSERT_FALSE(failed(result)) << text(result);
    ASSERT_EQ(board->models().size(), 1u);
    const auto &device = *board->models()[0];
    EXPECT_EQ(device.assetName(), "iPhone15ProMax");
    const QString label = VXModelTransforms::displayName("iPhone15ProMax");
    EXPECT_EQ(device.instanceLabel(), label);
    EXPECT_EQ(text(result).substr(0, text(result).find('\n')),
        "Added device " + label.toStdString() + " (" + upper(device.id()) + ").");
    scheduler->runPending();
    EXPECT_EQ(undoManager->undoActionName(), "Add Device");

    EXPECT_FALSE(failed(upsert({ { "assetName", "iPhone16" } })));
    EXPECT_EQ(board->models().back()->assetName(), "iPhone16") << "an alias is stored as given";
}

TEST_F(DeviceToolTest, EditsAreOneUndoStepEach)
{
    const auto device = addDevice("iPhoneDuo");
    bindUndo();
    const std::string id = upper(device->id());
    const auto result = upsert({ { "modelId", id }, { "rotationDeg", { 0, 90, 0 } }, { "hingeAngleDeg", 270 },
        { "showsDisplayCutout", "TRUE" }, { "scale", "2" }, { "deviceStyle", "CLAY" } });
    ASSERT_FALSE(failed(result)) << text(result);
    EXPECT_EQ(device->rotationEuler().y, 90.0f * 3.1415925f / 180.0f);
    EXPECT_EQ(device->hingeAngleDeg(), 180.0f);
    EXPECT_EQ(device->showsDisplayCutout(), true);
    EXPECT_EQ(device->scale(), (Float3 { 2, 2, 2 }));
    EXPECT_EQ(device->deviceStyle(), VXDeviceStyle::clay);
    EXPECT_EQ(jsonAfterMessage(result)["rotationDeg"][1], 90.0);
    scheduler->runPending();
    ASSERT_TRUE(undoManager->canUndo());
    EXPECT_EQ(undoManager->undoActionName(), "Edit Device");

    undoManager->undo();
    const auto restored = board->models()[0];
    EXPECT_EQ(restored->id(), device->id());
    EXPECT_EQ(restored->scale(), (Float3 { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ(restored->deviceStyle(), VXDeviceStyle::realistic);

    EXPECT_FALSE(failed(upsert({ { "modelId", id } })));
    scheduler->runPending();
    EXPECT_FALSE(undoManager->canUndo()) << "a call that changes nothing registers nothing";
}

TEST_F(DeviceToolTest, AssetChangeResetsAndIgnoresWhatDoesNotApply)
{
    const auto device = addDevice("iPhone18ProMax");
    device->setRealisticFinish(VXDeviceFinishCatalog::finishes("iPhone18ProMax")->finishes.back().id);
    const std::string id = upper(device->id());
    ASSERT_FALSE(failed(upsert({ { "modelId", id }, { "assetName", "iPhone15ProMax" }, { "hingeAngleDeg", 30 } })));
    EXPECT_EQ(device->assetName(), "iPhone15ProMax");
    EXPECT_FALSE(device->realisticFinish());
    EXPECT_FALSE(device->hingeAngleDeg()) << "only the foldable has a hinge";
}

TEST_F(DeviceToolTest, RemoveNeedsAnExistingDevice)
{
    const auto device = addDevice("iPhone15ProMax");
    EXPECT_EQ(text(designRemoveDevice(call(board, { { "modelId", "x" } }))), "Missing or invalid modelId");
    const QUuid unknown = QUuid::createUuid();
    const auto missing = designRemoveDevice(call(board, { { "modelId", upper(unknown) } }));
    EXPECT_TRUE(failed(missing));
    EXPECT_EQ(text(missing), "Device not found: " + upper(unknown));
    EXPECT_EQ(board->models().size(), 1u);
    const auto removed = designRemoveDevice(call(board, { { "modelId", upper(device->id()) } }));
    EXPECT_EQ(text(removed), "Device removed.");
    EXPECT_TRUE(board->models().empty());
}

} // namespace
