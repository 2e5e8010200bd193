/*
 * Adds, edits and removes devices on an artboard for agents. Both tools look up the target, check
 * the arguments, make the change inside a separate undo step and publish the artboard edit.
 * designUpsertDevice checks everything before it touches a device, so a refused call leaves the
 * artboard as it was. Its reply describes the device as it stands after the change.
 */
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Devices.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/DeviceEdits.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXDeviceFinishCatalog.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <algorithm>

namespace MCPDesignTools {

namespace {

// Agents send and read degrees; this divisor is the one their numbers were made with.
constexpr float radiansDivisor = 3.1415925f;
// The asset of a new device when the call names none.
const QString defaultAsset = QStringLiteral("iPhone15ProMax");

// Maps two accepted aliases to the names in the known list. It serves the check alone: the device
// is given the name as the agent sent it.
QString canonicalAssetName(const QString &name)
{
    if (name == QLatin1String("iPhone16"))
        return QStringLiteral("iPhone15ProMax");
    if (name == QLatin1String("AppleWatchSeries7"))
        return QStringLiteral("AppleWatch7");
    return name;
}

// The inverse of degrees() in MCPDesignTools+Descriptions.cpp: 180 becomes 3.1415925. The divisors
// must stay equal for angles to read back as they were sent.
float radians(double degrees)
{
    return float(degrees) * radiansDivisor / 180.0f;
}

Float3 singlePrecision(const MCPArguments::Vector3 &v)
{
    return { float(v.x), float(v.y), float(v.z) };
}

} // namespace

// With a modelId it edits that device and leaves properties the call does not name alone; without
// one it adds a new device, so repeating such a call adds another.
MCPToolResult designUpsertDevice(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        return *target.failure;
    VXArtboard &artboard = *target.artboard;

    // Problems with the arguments are gathered here while reading goes on, and failureResult()
    // below turns them into the reply. Nothing may be changed before that check.
    MCPToolArguments args(call.arguments);
    const auto modelID = args.uuid("modelId");
    const auto assetName = args.string("assetName");
    const auto finish = args.string("realisticFinish");
    // Limiting the text to these three choices is what lets the style conversion further down be
    // dereferenced without a test.
    const auto style
        = args.choice("deviceStyle", { QStringLiteral("realistic"), QStringLiteral("clay"), QStringLiteral("uiOnly") });
    const auto clayText = args.string("clayColorHex");
    std::optional<Color> clay;
    if (clayText) {
        clay = agentHexColor(*clayText);
        if (!clay)
            args.reject("clayColorHex", QStringLiteral("a hex color such as '#FF5733'"));
    }
    const auto hinge = args.number("hingeAngleDeg");
    const auto cutout = args.boolean("showsDisplayCutout");
    const auto rotation = args.singlePrecisionVector3("rotationDeg");
    const auto scale = args.number("scale");
    const auto offset = args.singlePrecisionVector3("positionOffset");
    // Zero and negative numbers are caught here, with a message of their own. A value such as
    // 1e-40 passes this test and is refused by the next one.
    if (scale && *scale <= 0)
        args.reject("scale", QStringLiteral("a number greater than 0"));
    // Stored in single precision, where a smaller one is 0 and a larger one too large.
    else if (scale && (*scale < 1e-38 || *scale > MCPArguments::singlePrecisionLimit))
        args.reject("scale", QStringLiteral("a number from 1e-38 to 1e38"));
    if (auto failed = args.failureResult())
        return *failed;

    const QStringList known = VXModelTransforms::knownAssetNames();
    // "iPhone16" passes because its canonical name, iPhone15ProMax, is what gets looked up.
    if (assetName && !known.contains(canonicalAssetName(*assetName)))
        return failure(QStringLiteral("Unknown device assetName: '") + *assetName + QStringLiteral("'. Valid values: ")
            + known.join(QStringLiteral(", "))
            + QStringLiteral(". Use design_list_device_assets to list available devices."));

    // For an edit this is the artboard's own instance, so each setter below acts on the live
    // device. A new one stays outside the artboard until the add step at the end.
    std::shared_ptr<VXModelInstance> device;
    if (modelID) {
        const auto &models = artboard.models();
        const auto found = std::ranges::find_if(models, [&](const auto &d) { return d->id() == *modelID; });
        if (found == models.end())
            return failure(QStringLiteral("Device not found: ") + uuidText(*modelID)
                + QStringLiteral(". Omit modelId to add a new device, or use design_get_artboard to list devices."));
        device = *found;
    } else {
        const QString asset = assetName.value_or(defaultAsset);
        device = std::make_shared<VXModelInstance>(asset, VXModelTransforms::displayName(asset));
    }

    // The finish is checked against the asset the device will have after this call, not its
    // present one. "original" counts as listed, but is still refused for an asset without any
    // finishes.
    if (finish) {
        const QString asset = assetName.value_or(device->assetName());
        const auto set = VXDeviceFinishCatalog::finishes(asset);
        const bool listed = *finish == QLatin1String("original") || VXDeviceFinishCatalog::finish(*finish, asset);
        if (!set || set->finishes.empty() || !listed)
            return failure(QStringLiteral(
                "Invalid realisticFinish for this device. Use a listed finish identifier or 'original'."));
    }

    // The copy for undo must be taken before the first setter, since the setters change the shared
    // instance in place. A new device has no earlier state.
    const auto before = modelID ? device->duplicate() : nullptr;
    // The asset goes first because the hinge and cutout tests below ask about the device's asset
    // as it is by then: a call that switches to iPhoneDuo can set the hinge angle at once.
    if (assetName)
        device->setAssetName(*assetName);
    if (finish)
        device->setRealisticFinish(
            *finish == QLatin1String("original") ? std::nullopt : std::optional<QString>(*finish));
    // A hinge angle for another asset is ignored without an error, and one out of range is
    // limited: 200 is stored as 180. The reply shows the outcome.
    if (hinge && device->assetName() == QLatin1String("iPhoneDuo"))
        device->setHingeAngleDeg(float(std::clamp(*hinge, 0.0, 180.0)));
    if (cutout && device->supportsDisplayCutout())
        device->setShowsDisplayCutout(*cutout);
    if (style)
        device->setDeviceStyle(*deviceStyleFromString(*style));
    if (clay)
        device->setClayColor(*clay);
    if (rotation) {
        const Float3 degrees = singlePrecision(*rotation);
        device->setRotationEuler({ radians(degrees.x), radians(degrees.y), radians(degrees.z) });
    }
    // One number scales all three axes, so the device keeps its proportions.
    if (scale)
        device->setScale({ float(*scale), float(*scale), float(*scale) });
    if (offset)
        device->setPositionOffset(singlePrecision(*offset));

    QString word;
    UndoCoordinator &coordinator = *target.document->viewModel()->undoCoordinator();
    // The device has already been changed at this point, so the step records the earlier copy and
    // a fresh duplicate. Passing the live instance instead would let later edits alter the
    // recorded state.
    if (modelID) {
        const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Edit Device"));
        publishArtboardEdit(artboard, *target.document);
        DevicePoseEdits(coordinator).editDevice(artboard.id(), before, device->duplicate());
        word = QStringLiteral("Updated");
    } else {
        // The device lists' own step: it keeps the artboard's devices, nothing else.
        const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Add Device"));
        // The list must change inside this callback, as captureAround records what differs around
        // it. The device arrives with its properties already set, so adding and configuring it are
        // one undo step.
        DeviceEdits(coordinator)
            .captureAround(QStringLiteral("Add Device"), { artboard.id() }, [&](VXCanvasViewModel &) {
                auto models = artboard.models();
                models.push_back(device);
                artboard.setModels(std::move(models));
                publishArtboardEdit(artboard, *target.document);
            });
        word = QStringLiteral("Added");
    }
    // Gives the id, which an agent needs as modelId to edit or remove this device later.
    return messageWithJSONResult(word + QStringLiteral(" device ") + device->instanceLabel() + QStringLiteral(" (")
            + uuidText(device->id()) + QStringLiteral(")."),
        deviceDescription(*device));
}

// Needs an explicit modelId; there is no default device to remove.
MCPToolResult designRemoveDevice(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        return *target.failure;
    const auto modelID = rawUuid(call.arguments, "modelId");
    if (!modelID)
        return failure(QStringLiteral("Missing or invalid modelId"));
    VXArtboard &artboard = *target.artboard;
    // Removing what is not there is an error, and no edit.
    if (std::ranges::none_of(artboard.models(), [&](const auto &d) { return d->id() == *modelID; }))
        return failure(QStringLiteral("Device not found: ") + uuidText(*modelID));
    UndoCoordinator &coordinator = *target.document->viewModel()->undoCoordinator();
    {
        // The step opens after the checks, so a refused call leaves no empty entry in the undo
        // history, and it closes before the edit is published.
        const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Delete Device"));
        DeviceEdits(coordinator).deleteDevice(*modelID, artboard.id());
    }
    publishArtboardEdit(artboard, *target.document);
    return textResult(QStringLiteral("Device removed."));
}

} // namespace MCPDesignTools
