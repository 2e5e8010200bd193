/*
 * Exercises adding, editing and removing devices through the tool calls, checking the reply text,
 * the model on the board and the undo stack together. An upsert without modelId adds a device and
 * one with modelId edits it in place. Arguments are checked before anything is applied, so a
 * refused call has to leave the board as it was. Numbers get special attention because they arrive
 * as doubles and are stored as floats. Undo names are read after the scheduler has run its pending
 * work.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+Devices.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <limits>

using namespace MCPDesignTools;

namespace {

class DeviceToolTest : public ToolTest
{
protected:
    std::shared_ptr<VXArtboard> board = addBoard();

    MCPToolResult upsert(nlohmann::json extra) { return designUpsertDevice(call(board, std::move(extra))); }
    // setModels replaces the whole list, so the board holds exactly this device afterwards. The
    // returned pointer is the board's own instance and shows later edits.
    std::shared_ptr<VXModelInstance> addDevice(const QString &asset)
    {
        auto device = std::make_shared<VXModelInstance>(asset);
        board->setModels({ device });
        return device;
    }
};

TEST_F(DeviceToolTest, ArgumentErrors)
{
    // Problems are collected rather than stopping at the first, one line per argument, as the row
    // with two bad values shows. The realisticFinish row names no device, so it applies to the
    // default one, for which even "original" is refused.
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
    // Neither the refused creations nor the edit of a missing device may leave a device behind.
    EXPECT_TRUE(board->models().empty());
}

// 1e39 is a finite double but infinite as a float: it used to be stored, and from then on
// every save of the document failed. Every value is either refused with its argument and
// range, or stored as a number the document can hold; the document then saves and opens.
TEST_F(DeviceToolTest, ValuesBeyondSinglePrecisionAreRefusedAndTheDocumentStillSaves)
{
    // The foldable is used because hinge angles do not apply to the other devices tested here.
    const auto duo = addDevice(QStringLiteral("iPhoneDuo"));
    const std::string id = upper(duo->id());
    // JSON has no infinity, and the library prints it as null. That is why the refusal for this
    // value reads "got null".
    const auto inf = std::numeric_limits<double>::infinity();
    const struct {
        nlohmann::json args;
        // The line of the refusal; none when the value is taken.
        std::optional<std::string> refused;
    } cases[] = {
        { { { "scale", 1e39 } }, "scale: expected a number from 1e-38 to 1e38, got 1e+39." },
        { { { "scale", 1e308 } }, "scale: expected a number from 1e-38 to 1e38, got 1e+308." },
        { { { "scale", 1e-50 } }, "scale: expected a number from 1e-38 to 1e38, got 1e-50." },
        { { { "scale", -1e39 } }, "scale: expected a number greater than 0, got -1e+39." },
        { { { "scale", "NaN" } }, "scale: expected a number, got \"NaN\"." },
        { { { "scale", "-inf" } }, "scale: expected a number, got \"-inf\"." },
        { { { "scale", inf } }, "scale: expected a number, got null." },
        { { { "scale", 1e38 } }, std::nullopt },
        { { { "rotationDeg", { 0, 1e39, 0 } } },
            "rotationDeg: expected an array of three numbers [x, y, z] between -1e38 and 1e38, got [0,1e+39,0]." },
        { { { "rotationDeg", { -1e308, 0, 0 } } },
            "rotationDeg: expected an array of three numbers [x, y, z] between -1e38 and 1e38, got [-1e+308,0,0]." },
        { { { "rotationDeg", { "nan", 0, 0 } } },
            "rotationDeg: expected an array of three numbers [x, y, z], got [\"nan\",0,0]." },
        { { { "rotationDeg", { 1e38, -1e38, 0 } } }, std::nullopt },
        { { { "positionOffset", { 0, 0, 1e39 } } },
            "positionOffset: expected an array of three numbers [x, y, z] between -1e38 and 1e38, got [0,0,1e+39]." },
        { { { "positionOffset", { "Infinity", 0, 0 } } },
            "positionOffset: expected an array of three numbers [x, y, z], got [\"Infinity\",0,0]." },
        { { { "positionOffset", { -1e38, 0, 1e38 } } }, std::nullopt },
        { { { "hingeAngleDeg", 1e308 } }, std::nullopt },
        { { { "hingeAngleDeg", "nan" } }, "hingeAngleDeg: expected a number, got \"nan\"." },
    };
    // The rows share one device, so accepted values build up from row to row. The copy taken
    // before the call is what a refused row is compared with.
    for (const auto &c : cases) {
        nlohmann::json args = c.args;
        args["modelId"] = id;
        const auto before = duo->duplicate();
        const auto result = upsert(args);
        if (c.refused) {
            EXPECT_EQ(text(result), "Invalid parameters. Nothing was changed.\n- " + *c.refused) << args.dump();
            EXPECT_TRUE(*duo == *before) << args.dump();
        } else {
            EXPECT_FALSE(failed(result)) << text(result);
            // A reply to an accepted call must still contain JSON that parses, even with values at
            // the edge of the range.
            EXPECT_NO_THROW((void)jsonAfterMessage(result)) << text(result);
        }
        const QByteArray saved = savesAndReadsBack(args.dump());
        // A null in the saved text would point to a number that JSON could not represent.
        EXPECT_EQ(saved.indexOf("null"), -1) << args.dump();
    }
    // These are the values left by the accepted rows; refused ones had no effect. The single scale
    // applies to all three axes. A hinge angle of 1e308 is limited to 180 instead of refused, so
    // it never reaches a float as infinity.
    EXPECT_EQ(duo->scale(), (Float3 { 1e38f, 1e38f, 1e38f }));
    EXPECT_EQ(duo->positionOffset(), (Float3 { -1e38f, 0, 1e38f }));
    EXPECT_EQ(duo->hingeAngleDeg(), 180.0f);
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
    // The reply is a sentence, a line break and then the device as JSON, so the sentence is cut
    // off at the first break.
    EXPECT_EQ(text(result).substr(0, text(result).find('\n')),
        "Added device " + label.toStdString() + " (" + upper(device.id()) + ").");
    // The undo step has its name once the pending work has run; reading it earlier would test the
    // wrong moment.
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
    // Values may come as text or in another case: "TRUE", "2" and "CLAY" are accepted. A hinge of
    // 270 is limited to 180.
    const auto result = upsert({ { "modelId", id }, { "rotationDeg", { 0, 90, 0 } }, { "hingeAngleDeg", 270 },
        { "showsDisplayCutout", "TRUE" }, { "scale", "2" }, { "deviceStyle", "CLAY" } });
    ASSERT_FALSE(failed(result)) << text(result);
    // The model keeps radians: 90 × 3.1415925 / 180 in float. The reply converts back with the
    // result of exactly 90.0, so a client reads the angle it sent.
    EXPECT_EQ(device->rotationEuler().y, 90.0f * 3.1415925f / 180.0f);
    EXPECT_EQ(device->hingeAngleDeg(), 180.0f);
    EXPECT_EQ(device->showsDisplayCutout(), true);
    EXPECT_EQ(device->scale(), (Float3 { 2, 2, 2 }));
    EXPECT_EQ(device->deviceStyle(), VXDeviceStyle::clay);
    EXPECT_EQ(jsonAfterMessage(result)["rotationDeg"][1], 90.0);
    scheduler->runPending();
    ASSERT_TRUE(undoManager->canUndo());
    EXPECT_EQ(undoManager->undoActionName(), "Edit Device");

    // One undo has to take back all five changes together. The device is fetched from the board
    // again and must keep its id, while scale and style return to their defaults of 0.5 and
    // realistic.
    undoManager->undo();
    const auto restored = board->models()[0];
    EXPECT_EQ(restored->id(), device->id());
    EXPECT_EQ(restored->scale(), (Float3 { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ(restored->deviceStyle(), VXDeviceStyle::realistic);

    // The undo above emptied the stack, so a step registered by this call without changes would
    // show up in canUndo.
    EXPECT_FALSE(failed(upsert({ { "modelId", id } })));
    scheduler->runPending();
    EXPECT_FALSE(undoManager->canUndo()) << "a call that changes nothing registers nothing";
}

TEST_F(DeviceToolTest, AssetChangeResetsAndIgnoresWhatDoesNotApply)
{
    const auto device = addDevice("iPhone18ProMax");
    // The finish belongs to the first asset's own list, so it would mean nothing on the asset the
    // device changes to.
    device->setRealisticFinish(VXDeviceFinishCatalog::finishes("iPhone18ProMax")->finishes.back().id);
    const std::string id = upper(device->id());
    // The hinge angle is checked against the new asset and dropped without an error, so the call
    // succeeds even though part of it has no effect.
    ASSERT_FALSE(failed(upsert({ { "modelId", id }, { "assetName", "iPhone15ProMax" }, { "hingeAngleDeg", 30 } })));
    EXPECT_EQ(device->assetName(), "iPhone15ProMax");
    EXPECT_FALSE(device->realisticFinish());
    EXPECT_FALSE(device->hingeAngleDeg()) << "only the foldable has a hinge";
}

TEST_F(DeviceToolTest, RemoveNeedsAnExistingDevice)
{
    const auto device = addDevice("iPhone15ProMax");
    // An id that is not a UUID and a well-formed id that matches nothing get different messages.
    // Both leave the device in place.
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
