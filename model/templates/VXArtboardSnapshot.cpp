/*
 * Converts an artboard record to and from JSON and fills one from a live artboard. from() copies
 * the artboard's state, to_json() writes it and from_json() reads it back. Reading has two grades:
 * the main fields and the lists of devices and texts throw on an error, while a bad shadow,
 * generated background or image block is dropped with a note in `skippedElements`. The key names
 * appear in both directions and must stay the same, so a new field needs a line in all three
 * functions.
 */
#include "model/templates/VXArtboardSnapshot.h"

#include "model/core/JsonFloat.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

namespace {

// One bad element fails the list, and with it the artboard, unlike the image blocks in
// from_json(). The error names the key and the JSON type found.
template <typename T> std::vector<T> strictList(const json &object, const char *key)
{
    const json &value = required(object, key);
    if (!value.is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key,
            std::string("Expected to decode Array but found ") + value.type_name() + " instead.");
    std::vector<T> list;
    list.reserve(value.size());
    for (const json &element : value)
        list.push_back(element.get<T>());
    return list;
}

// Makes a note of the form "shadowStyle: reason" for `skippedElements`.
QString skipped(const char *key, const std::exception &error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(key), QString::fromUtf8(error.what()));
}

} // namespace

// A template, so that plain and ordered JSON share one list of fields. With the ordered type, the
// order of the assignments below is the order of the keys in the file.
template <typename Json> void to_json(Json &j, const VXArtboardSnapshot &s)
{
    // Filled separately and moved into `j` at the end, so an exception on the way leaves `j` as it
    // was.
    Json record = Json::object();
    record["id"] = uuidStdString(s.id);
    record["name"] = jsonString(s.name);
    // An optional without a value writes no key at all, not a null.
    if (s.sequenceIndex)
        record["sequenceIndex"] = *s.sequenceIndex;
    record["position"] = jsonFloat3(s.position);
    record["size"] = jsonFloat2(s.size);
    record["background"] = s.background;
    if (s.shadowStyle)
        record["shadowStyle"] = *s.shadowStyle;
    if (s.dynamicBackground)
        record["dynamicBackground"] = *s.dynamicBackground;
    // The three lists are written even when empty; from_json() insists on "models" and
    // "textBlocks".
    record["models"] = s.models;
    record["textBlocks"] = s.textBlocks;
    record["imageBlocks"] = s.imageBlocks;
    if (s.parentID)
        record["parentID"] = uuidStdString(*s.parentID);
    if (s.variation)
        record["variation"] = *s.variation;
    if (s.sizePresetID)
        record["sizePresetID"] = jsonString(*s.sizePresetID);
    if (s.assetPurpose)
        record["assetPurpose"] = jsonString(*s.assetPurpose);
    if (s.cameraProjection)
        record["cameraProjection"] = toString(*s.cameraProjection).toStdString();
    if (s.perspectiveFOVDeg)
        record["perspectiveFOVDeg"] = jsonFloat(*s.perspectiveFOVDeg);
    if (s.orthoHeight)
        record["orthoHeight"] = jsonFloat(*s.orthoHeight);
    if (s.spanDevicesEnabled)
        record["spanDevicesEnabled"] = *s.spanDevicesEnabled;
    if (s.linkTextStyles)
        record["linkTextStyles"] = *s.linkTextStyles;
    if (s.linkBackground)
        record["linkBackground"] = *s.linkBackground;
    if (s.linkImages)
        record["linkImages"] = *s.linkImages;
    if (s.linkCallouts)
        record["linkCallouts"] = *s.linkCallouts;
    j = std::move(record);
}

void from_json(const json &j, VXArtboardSnapshot &s)
{
    requireObject(j, "artboards");
    // `s` may have been used before, so old notes are cleared here, and the optionals below are
    // reset before they are read.
    s.skippedElements.clear();
    s.id = requireUuid(j, "id");
    s.name = requireString(j, "name");
    s.position = toFloat3(required(j, "position"), "position");
    s.size = toFloat2(required(j, "size"), "size");
    s.background = required(j, "background").get<VXBackgroundStyleSnapshot>();
    s.models = strictList<VXModelInstanceSnapshot>(j, "models");
    s.textBlocks = strictList<VXTextBlockSnapshot>(j, "textBlocks");

    s.sequenceIndex = optionalInt64(j, "sequenceIndex");
    s.parentID = optionalUuid(j, "parentID");
    // An absent variation is fine, but one that is there and cannot be decoded throws.
    s.variation.reset();
    if (const json *variation = present(j, "variation"))
        s.variation = variation->get<VXVariation>();
    s.sizePresetID = optionalString(j, "sizePresetID");
    // An unknown name throws, while an absent one leaves the optional empty, which restore() later
    // opens as orthographic.
    s.cameraProjection.reset();
    if (const auto name = optionalString(j, "cameraProjection")) {
        s.cameraProjection = cameraProjectionFromString(*name);
        if (!s.cameraProjection)
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "cameraProjection",
                "Cannot initialize VXCameraProjection from invalid String value " + name->toStdString());
    }
    s.perspectiveFOVDeg = optionalFloat(j, "perspectiveFOVDeg");
    s.orthoHeight = optionalFloat(j, "orthoHeight");
    s.spanDevicesEnabled = optionalBool(j, "spanDevicesEnabled");
    s.linkTextStyles = optionalBool(j, "linkTextStyles");
    s.linkBackground = optionalBool(j, "linkBackground");
    s.linkImages = optionalBool(j, "linkImages");
    s.linkCallouts = optionalBool(j, "linkCallouts");

    // Lenient: an unreadable shadow or generated background reads as none.
    s.shadowStyle.reset();
    // If decoding throws, the assignment has not happened, so the value stays empty from the reset
    // above and the note is the only trace.
    try {
        if (const json *shadow = present(j, "shadowStyle"))
            s.shadowStyle = shadow->get<VXShadowStyleSnapshot>();
    } catch (const std::exception &error) {
        s.skippedElements.append(skipped("shadowStyle", error));
    }
    s.dynamicBackground.reset();
    try {
        if (const json *background = present(j, "dynamicBackground"))
            s.dynamicBackground = background->get<VXDynamicBackgroundSnapshot>();
    } catch (const std::exception &error) {
        s.skippedElements.append(skipped("dynamicBackground", error));
    }

    // One unreadable image block drops only itself, not its siblings.
    s.imageBlocks.clear();
    // An absent list is simply empty, with no note. A value that is not an array is noted and
    // gives no blocks.
    if (const json *blocks = present(j, "imageBlocks")) {
        if (!blocks->is_array()) {
            s.skippedElements.append(QStringLiteral("imageBlocks: not an array"));
        } else {
            // The index in a note is the place in the file, not in the result: of three blocks
            // with a bad second one, two remain and the note says "imageBlocks[1]".
            for (std::size_t i = 0; i < blocks->size(); ++i) {
                try {
                    s.imageBlocks.push_back((*blocks)[i].get<VXImageBlockSnapshot>());
                } catch (const std::exception &error) {
                    s.skippedElements.append(
                        QStringLiteral("imageBlocks[%1]: %2").arg(i).arg(QString::fromUtf8(error.what())));
                }
            }
        }
    }

    // Null counts as absent. Any other value that is not a string, such as the number 3, becomes a
    // marker text, so the record still shows that a purpose was there; to_json() would write that
    // text back.
    const auto purposeIt = j.find("assetPurpose");
    if (purposeIt == j.end() || purposeIt->is_null())
        s.assetPurpose.reset();
    else if (purposeIt->is_string())
        s.assetPurpose = toString(*purposeIt, "assetPurpose");
    else
        s.assetPurpose = QStringLiteral("unknown-malformed-purpose");

    // Passes the devices' own notes up to the artboard, prefixed with their place, as in
    // "models[0].". Nothing is dropped here: a device that could not be read has already thrown in
    // strictList().
    for (std::size_t i = 0; i < s.models.size(); ++i)
        for (const QString &element : s.models[i].skippedElements)
            s.skippedElements.append(QStringLiteral("models[%1].%2").arg(i).arg(element));
}

// Copies a live artboard into a record and changes nothing in it. The device pointers are
// dereferenced without a check, so the artboard must not hold a null one.
VXArtboardSnapshot VXArtboardSnapshot::from(const VXArtboard &artboard)
{
    VXArtboardSnapshot s;
    s.id = artboard.id();
    s.name = artboard.name();
    s.sequenceIndex = artboard.sequenceIndex();
    s.position = artboard.position();
    s.size = artboard.size();
    s.parentID = artboard.parentID();
    s.variation = artboard.variation();
    s.sizePresetID = artboard.sizePresetID();
    s.assetPurpose = artboard.assetPurpose();
    s.background = VXBackgroundStyleSnapshot::from(artboard.backgroundStyle());
    if (const auto &shadow = artboard.shadowStyle())
        s.shadowStyle = VXShadowStyleSnapshot::from(*shadow);
    // Takes the recipe the artboard reports as active; when there is none, the record has no
    // generated background.
    if (const auto recipe = artboard.activeDynamicBackground())
        s.dynamicBackground = VXDynamicBackgroundSnapshot::from(*recipe);
    for (const auto &device : artboard.models())
        s.models.push_back(VXModelInstanceSnapshot::from(*device));
    for (const VXTextBlock &block : artboard.textBlocks())
        s.textBlocks.push_back(VXTextBlockSnapshot::from(block));
    for (const VXImageBlock &block : artboard.imageBlocks())
        s.imageBlocks.push_back(VXImageBlockSnapshot::from(block));
    // The camera values and the span setting are optional in a record but set every time here, so
    // restore() needs its fallbacks for them only with records that came about in another way.
    s.cameraProjection = artboard.cameraProjection();
    s.perspectiveFOVDeg = artboard.perspectiveFOVDeg();
    s.orthoHeight = artboard.orthoHeight();
    s.spanDevicesEnabled = artboard.spanDevicesEnabled();
    // Stored only for an artboard with a variation, the same condition under which restore()
    // applies them.
    if (s.variation) {
        const LangPayload &payload = artboard.langPayload();
        s.linkTextStyles = payload.linkTextStyles;
        s.linkBackground = payload.linkBackground;
        s.linkImages = payload.linkImages;
        s.linkCallouts = payload.linkCallouts;
    }
    return s;
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const VXArtboardSnapshot &);
// The template's body is in this file, so other files link against these two instances. A further
// JSON type would need its own line here.
template void to_json(nlohmann::ordered_json &, const VXArtboardSnapshot &);
