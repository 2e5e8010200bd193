/*
 * Converts a payload of artboards and attachment bytes to JSON text for the clipboard and back.
 * Payload::encode descends from artboards to their models, texts and images through the writer
 * functions, and Payload::decode descends the same way through the matching readers, so a key
 * added or renamed on one side has to change on the other. Unset optionals are left out when
 * writing and come back as none. Bad input ends in an exception, so a caller of decode gets a
 * whole payload or none at all.
 */
#include "canvas/clipboard/ArtboardClipboard.h"

#include "model/core/JsonDecodingError.h"
#include "model/core/JsonFloat.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;
using namespace SnapshotCoding;

namespace {

using AC = ArtboardClipboard;

// For content that cannot be accepted, such as an unknown kind name. Being noreturn, it may end a
// branch or a catch block in a function that has to return a value.
[[noreturn]] void corrupted(const char *key, const char *what)
{
    throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, key, what);
}

// An unset optional writes no key at all rather than a null. A set but empty string still writes
// its key.
void putString(json &o, const char *key, const std::optional<QString> &value)
{
    if (value)
        o[key] = jsonString(*value);
}

// For values the JSON library stores directly, here booleans and integers. Strings and
// floating-point numbers go through their own conversion helpers instead.
template <typename T> void putValue(json &o, const char *key, const std::optional<T> &value)
{
    if (value)
        o[key] = *value;
}

void putDouble(json &o, const char *key, const std::optional<double> &value)
{
    if (value)
        o[key] = jsonDouble(*value);
}

std::optional<QUuid> optionalUuidKey(const json &o, const char *key)
{
    return optionalUuid(o, key);
}

// Arrays of records: each element read with `read`; absent or null gives none.
template <typename T, typename Read>
std::optional<std::vector<T>> optionalList(const json &o, const char *key, Read read)
{
    const json *value = present(o, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected an array.");
    // A present but empty array gives a set optional with an empty list, so it stays distinct from
    // an absent key.
    std::vector<T> list;
    list.reserve(value->size());
    // Each element is checked to be an object before it reaches the reader, which is why the
    // element readers start taking keys without a check of their own. One bad element fails the
    // whole list.
    for (const json &element : *value)
        list.push_back(read(requireObject(element, key)));
    return list;
}

template <typename T, typename Read> std::vector<T> requiredList(const json &o, const char *key, Read read)
{
    // optionalList gives none for an absent or null key, and dereferencing that would be
    // undefined. The call to required is there to throw first, with the error for a missing key.
    if (!present(o, key))
        required(o, key);
    return *optionalList<T>(o, key, read);
}

json rgbaJson(const AC::RGBA &c)
{
    return json { { "r", jsonDouble(c.r) }, { "g", jsonDouble(c.g) }, { "b", jsonDouble(c.b) },
        { "a", jsonDouble(c.a) } };
}

// All four channels are required, so a colour without alpha is refused rather than taken as
// opaque. Values are not clamped to a range here.
AC::RGBA readRGBA(const json &value, const char *key)
{
    const json &o = requireObject(value, key);
    AC::RGBA c;
    c.r = requireDouble(o, "r");
    c.g = requireDouble(o, "g");
    c.b = requireDouble(o, "b");
    c.a = requireDouble(o, "a");
    return c;
}

std::optional<AC::RGBA> optionalRGBA(const json &o, const char *key)
{
    const json *value = present(o, key);
    return value ? std::optional(readRGBA(*value, key)) : std::nullopt;
}

AC::RGBA requireRGBA(const json &o, const char *key)
{
    return readRGBA(required(o, key), key);
}

// These names are the stored form and must match the ones compared in readImagePayload. There is
// no default case, so a compiler that checks switches can point out a new enumerator; left
// unhandled, it would be written as "url".
const char *refTypeName(AC::ImageRefType type)
{
    switch (type) {
    case AC::ImageRefType::document:
        return "document";
    case AC::ImageRefType::bundle:
        return "bundle";
    case AC::ImageRefType::url:
        break;
    }
    return "url";
}

json imagePayloadJson(const AC::ImagePayload &p)
{
    json o { { "refType", refTypeName(p.refType) } };
    putString(o, "name", p.name);
    putString(o, "attachmentKey", p.attachmentKey);
    return o;
}

AC::ImagePayload readImagePayload(const json &value, const char *key)
{
    const json &o = requireObject(value, key);
    AC::ImagePayload p;
    // The comparison is exact, including case. An unknown name stops the decode instead of falling
    // back to one of the known types.
    const QString type = requireString(o, "refType");
    if (type == u"url")
        p.refType = AC::ImageRefType::url;
    else if (type == u"document")
        p.refType = AC::ImageRefType::document;
    else if (type == u"bundle")
        p.refType = AC::ImageRefType::bundle;
    else
        corrupted("refType", "Unknown image reference type.");
    p.name = optionalString(o, "name");
    p.attachmentKey = optionalString(o, "attachmentKey");
    return p;
}

std::optional<AC::ImagePayload> optionalImagePayload(const json &o, const char *key)
{
    const json *value = present(o, key);
    return value ? std::optional(readImagePayload(*value, key)) : std::nullopt;
}

const char *backgroundKindName(AC::BackgroundKind kind)
{
    switch (kind) {
    case AC::BackgroundKind::color:
        return "color";
    case AC::BackgroundKind::gradient:
        return "gradient";
    case AC::BackgroundKind::image:
        return "image";
    case AC::BackgroundKind::unknown:
        break;
    }
    return "unknown";
}

// Writes whatever parts are set without looking at the kind, and readBackground reads them the
// same way. A plain colour background that still carries an image payload therefore keeps it
// through a copy.
json backgroundJson(const AC::Background &b)
{
    json o { { "kind", backgroundKindName(b.kind) } };
    if (b.colorTop)
        o["colorTop"] = rgbaJson(*b.colorTop);
    if (b.colorBottom)
        o["colorBottom"] = rgbaJson(*b.colorBottom);
    if (b.imagePayload)
        o["imagePayload"] = imagePayloadJson(*b.imagePayload);
    putString(o, "fillModeRaw", b.fillModeRaw);
    return o;
}

AC::Background readBackground(const json &value)
{
    const json &o = requireObject(value, "background");
    AC::Background b;
    const QString kind = requireString(o, "kind");
    // The name "unknown" is legal and passes without an assignment, so the kind keeps the value a
    // new Background starts with. A name outside the four throws.
    if (kind == u"color")
        b.kind = AC::BackgroundKind::color;
    else if (kind == u"gradient")
        b.kind = AC::BackgroundKind::gradient;
    else if (kind == u"image")
        b.kind = AC::BackgroundKind::image;
    else if (kind != u"unknown")
        corrupted("kind", "Unknown background kind.");
    b.colorTop = optionalRGBA(o, "colorTop");
    b.colorBottom = optionalRGBA(o, "colorBottom");
    b.imagePayload = optionalImagePayload(o, "imagePayload");
    b.fillModeRaw = optionalString(o, "fillModeRaw");
    return b;
}

json imageBlockJson(const AC::ImageBlock &b)
{
    json o { { "index", b.index }, { "xPct", jsonDouble(b.xPct) }, { "yPct", jsonDouble(b.yPct) },
        { "scalePct", jsonDouble(b.scalePct) }, { "opacity", jsonDouble(b.opacity) } };
    putString(o, "role", b.role);
    putDouble(o, "rotationDeg", b.rotationDeg);
    if (b.imagePayload)
        o["imagePayload"] = imagePayloadJson(*b.imagePayload);
    // Goes through the recipe type's own JSON conversion, so the layout under this key is not
    // decided here. readImageBlock reverses it with get.
    if (b.shape)
        o["shape"] = *b.shape;
    return o;
}

AC::ImageBlock readImageBlock(const json &o)
{
    AC::ImageBlock b;
    b.role = optionalString(o, "role");
    b.index = requireInt64(o, "index");
    b.xPct = requireDouble(o, "xPct");
    b.yPct = requireDouble(o, "yPct");
    b.scalePct = requireDouble(o, "scalePct");
    b.opacity = requireDouble(o, "opacity");
    b.rotationDeg = optionalDouble(o, "rotationDeg");
    b.imagePayload = optionalImagePayload(o, "imagePayload");
    // A recipe of the wrong shape can make the library throw a json::exception here; decode
    // catches it and reports corrupted data.
    if (const json *shape = present(o, "shape"))
        b.shape = shape->get<VXShapeRecipeSnapshot>();
    return b;
}

// The fields in the initializer list are written for every block, because readTextBlock requires
// them. A field added to that list, and required there, makes data written without it unreadable;
// an optional one does not.
json textBlockJson(const AC::TextBlock &t)
{
    json o { { "role", jsonString(t.role) }, { "index", t.index }, { "string", jsonString(t.string) },
        { "fontFamily", jsonString(t.fontFamily) }, { "weight", jsonString(t.weight) }, { "isItalic", t.isItalic },
        { "isUnderlined", t.isUnderlined }, { "sizePt", jsonDouble(t.sizePt) }, { "color", rgbaJson(t.color) },
        { "alignmentRaw", jsonString(t.alignmentRaw) }, { "paddingTop", jsonDouble(t.paddingTop) },
        { "paddingSides", jsonDouble(t.paddingSides) },
        { "horizontalAlignmentRaw", jsonString(t.horizontalAlignmentRaw) } };
    putString(o, "translatedString", t.translatedString);
    putString(o, "translationPhrase", t.translationPhrase);
    putDouble(o, "lineSpacingMultiple", t.lineSpacingMultiple);
    putValue(o, "usesTopAnchoredLineHeight", t.usesTopAnchoredLineHeight);
    // Tests whether the list is set, not whether it has entries: a set but empty list is written
    // as [] and comes back set and empty. The same holds for the shadows below.
    if (t.textStrokes) {
        json list = json::array();
        for (const auto &s : *t.textStrokes)
            list.push_back(json { { "color", rgbaJson(s.color) }, { "width", jsonDouble(s.width) } });
        o["textStrokes"] = std::move(list);
    }
    if (t.textShadows) {
        json list = json::array();
        for (const auto &s : *t.textShadows)
            list.push_back(json { { "color", rgbaJson(s.color) }, { "radius", jsonDouble(s.radius) },
                { "x", jsonDouble(s.x) }, { "y", jsonDouble(s.y) } });
        o["textShadows"] = std::move(list);
    }
    if (t.textBackground)
        o["textBackground"] = json { { "color", rgbaJson(t.textBackground->color) },
            { "hPadding", jsonDouble(t.textBackground->hPadding) },
            { "vPadding", jsonDouble(t.textBackground->vPadding) },
            { "cornerRadius", jsonDouble(t.textBackground->cornerRadius) } };
    putValue(o, "doNotTranslate", t.doNotTranslate);
    if (t.originalID)
        o["originalID"] = uuidStdString(*t.originalID);
    putValue(o, "areLigaturesEnabled", t.areLigaturesEnabled);
    putString(o, "sidePaddingMode", t.sidePaddingMode);
    putDouble(o, "paddingLeft", t.paddingLeft);
    putDouble(o, "paddingRight", t.paddingRight);
    putValue(o, "scaleToSingleLine", t.scaleToSingleLine);
    putString(o, "handWrittenFor", t.handWrittenFor);
    putString(o, "declinedFor", t.declinedFor);
    return o;
}

AC::TextBlock readTextBlock(const json &o)
{
    AC::TextBlock t;
    t.role = requireString(o, "role");
    t.index = requireInt64(o, "index");
    t.string = requireString(o, "string");
    t.translatedString = optionalString(o, "translatedString");
    t.translationPhrase = optionalString(o, "translationPhrase");
    t.fontFamily = requireString(o, "fontFamily");
    t.weight = requireString(o, "weight");
    t.isItalic = requireBool(o, "isItalic");
    t.isUnderlined = requireBool(o, "isUnderlined");
    t.sizePt = requireDouble(o, "sizePt");
    t.color = requireRGBA(o, "color");
    t.alignmentRaw = requireString(o, "alignmentRaw");
    t.paddingTop = requireDouble(o, "paddingTop");
    t.paddingSides = requireDouble(o, "paddingSides");
    t.horizontalAlignmentRaw = requireString(o, "horizontalAlignmentRaw");
    t.lineSpacingMultiple = optionalDouble(o, "lineSpacingMultiple");
    t.usesTopAnchoredLineHeight = optionalBool(o, "usesTopAnchoredLineHeight");
    // The reader passes values by position, so their order must follow the order in which
    // TextStroke takes them, not the order of keys in the JSON.
    t.textStrokes = optionalList<AC::TextStroke>(o, "textStrokes", [](const json &s) {
        return AC::TextStroke { requireRGBA(s, "color"), requireDouble(s, "width") };
    });
    // Radius, x and y are all doubles, so swapping two of them here would still compile and would
    // silently move or blur the shadow differently.
    t.textShadows = optionalList<AC::TextShadow>(o, "textShadows", [](const json &s) {
        return AC::TextShadow { requireRGBA(s, "color"), requireDouble(s, "radius"), requireDouble(s, "x"),
            requireDouble(s, "y") };
    });
    // The background as a whole may be missing, but once it is present its colour, both paddings
    // and corner radius are all required.
    if (const json *b = present(o, "textBackground")) {
        const json &bo = requireObject(*b, "textBackground");
        t.textBackground = AC::TextBackground { requireRGBA(bo, "color"), requireDouble(bo, "hPadding"),
            requireDouble(bo, "vPadding"), requireDouble(bo, "cornerRadius") };
    }
    t.doNotTranslate = optionalBool(o, "doNotTranslate");
    t.originalID = optionalUuidKey(o, "originalID");
    t.areLigaturesEnabled = optionalBool(o, "areLigaturesEnabled");
    t.sidePaddingMode = optionalString(o, "sidePaddingMode");
    t.paddingLeft = optionalDouble(o, "paddingLeft");
    t.paddingRight = optionalDouble(o, "paddingRight");
    t.scaleToSingleLine = optionalBool(o, "scaleToSingleLine");
    t.handWrittenFor = optionalString(o, "handWrittenFor");
    t.declinedFor = optionalString(o, "declinedFor");
    return t;
}

// The scalar measures go through jsonFloat, not jsonDouble, and readOverlay takes them back with
// the float readers. Keep the two sides paired when a field changes its type.
json overlayJson(const AC::Overlay &v)
{
    return json { { "size", jsonFloat2(v.size) }, { "positionOffset", jsonFloat3(v.positionOffset) },
        { "normalAxis", jsonFloat3(v.normalAxis) }, { "zOffset", jsonFloat(v.zOffset) },
        { "cornerRadiusFactor", jsonFloat(v.cornerRadiusFactor) }, { "overscanFactor", jsonFloat(v.overscanFactor) },
        { "flipHorizontal", v.flipHorizontal }, { "flipVertical", v.flipVertical },
        { "bezelSize", jsonFloat(v.bezelSize) } };
}

// No key is optional inside an overlay, so a model ends up with a complete overlay or with none. A
// record that lacks one of them fails the decode.
AC::Overlay readOverlay(const json &value)
{
    const json &o = requireObject(value, "overlay");
    AC::Overlay v;
    v.size = toFloat2(required(o, "size"), "size");
    v.positionOffset = toFloat3(required(o, "positionOffset"), "positionOffset");
    v.normalAxis = toFloat3(required(o, "normalAxis"), "normalAxis");
    v.zOffset = requireFloat(o, "zOffset");
    v.cornerRadiusFactor = requireFloat(o, "cornerRadiusFactor");
    v.overscanFactor = requireFloat(o, "overscanFactor");
    v.flipHorizontal = requireBool(o, "flipHorizontal");
    v.flipVertical = requireBool(o, "flipVertical");
    v.bezelSize = requireFloat(o, "bezelSize");
    return v;
}

// [[x, y], [width, height]].
json rectJson(const QRectF &r)
{
    // The second pair is the size, not the opposite corner: x 10, y 20, width 300, height 150
    // becomes [[10, 20], [300, 150]].
    return json::array({ json::array({ jsonDouble(r.x()), jsonDouble(r.y()) }),
        json::array({ jsonDouble(r.width()), jsonDouble(r.height()) }) });
}

QRectF readRect(const json &value)
{
    // The length is tested before indexing because reading past the end of a const JSON array is
    // undefined. Exactly two entries are wanted, so [1, 2, 3] is refused as well as [1]. Width and
    // height may be zero or negative as far as this check goes.
    const auto pair = [](const json &v) {
        if (!v.is_array() || v.size() != 2)
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "sourceRect", "Expected two numbers.");
        return std::pair { toDouble(v[0], "sourceRect"), toDouble(v[1], "sourceRect") };
    };
    if (!value.is_array() || value.size() != 2)
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "sourceRect", "Expected a rectangle.");
    const auto [x, y] = pair(value[0]);
    const auto [width, height] = pair(value[1]);
    return { x, y, width, height };
}

// The identifier is written with the callout and is required on reading, so a copied callout keeps
// the identity it had; no new one is made here.
json calloutJson(const AC::Callout &c)
{
    json o { { "id", uuidStdString(c.id) }, { "sourceRect", rectJson(c.sourceRect) },
        { "magnification", jsonFloat(c.magnification) }, { "cornerRadius", jsonFloat(c.cornerRadius) },
        { "borderStyleRaw", jsonString(c.borderStyleRaw) }, { "borderColor", rgbaJson(c.borderColor) },
        { "borderWidth", jsonFloat(c.borderWidth) }, { "positionOffset", jsonFloat2(c.positionOffset) },
        { "scale", jsonFloat(c.scale) } };
    putString(o, "imageKey", c.imageKey);
    putString(o, "screenRole", c.screenRole);
    return o;
}

AC::Callout readCallout(const json &o)
{
    AC::Callout c;
    c.id = requireUuid(o, "id");
    c.sourceRect = readRect(required(o, "sourceRect"));
    c.imageKey = optionalString(o, "imageKey");
    c.screenRole = optionalString(o, "screenRole");
    c.magnification = requireFloat(o, "magnification");
    c.cornerRadius = requireFloat(o, "cornerRadius");
    // Kept as the text that came in and not compared with known style names, so an unfamiliar
    // style gets through the decode and is left for the user of the record to handle.
    c.borderStyleRaw = requireString(o, "borderStyleRaw");
    c.borderColor = requireRGBA(o, "borderColor");
    c.borderWidth = requireFloat(o, "borderWidth");
    c.positionOffset = toFloat2(required(o, "positionOffset"), "positionOffset");
    c.scale = requireFloat(o, "scale");
    return c;
}

// Vectors such as the rotation and scale are written whole for every model, while style, overlay,
// callouts and hinge angle appear just when set. The identifiers are written as the model holds
// them.
json modelJson(const AC::Model &m)
{
    json o { { "originalID", uuidStdString(m.originalID) }, { "assetName", jsonString(m.assetName) },
        { "rotationEuler", jsonFloat3(m.rotationEuler) }, { "scale", jsonFloat3(m.scale) },
        { "positionOffset", jsonFloat3(m.positionOffset) }, { "instanceLabel", jsonString(m.instanceLabel) } };
    putString(o, "deviceStyleRaw", m.deviceStyleRaw);
    if (m.clayColor)
        o["clayColor"] = rgbaJson(*m.clayColor);
    putString(o, "screenImageKey", m.screenImageKey);
    if (m.overlay)
        o["overlay"] = overlayJson(*m.overlay);
    if (m.sourceModelOriginalID)
        o["sourceModelOriginalID"] = uuidStdString(*m.sourceModelOriginalID);
    if (m.uiOnlyOverlayCornerRadiusFactor)
        o["uiOnlyOverlayCornerRadiusFactor"] = jsonFloat(*m.uiOnlyOverlayCornerRadiusFactor);
    putString(o, "placeholderImageAssetName", m.placeholderImageAssetName);
    // As with a text's strokes, an empty but set callout list is written as [] rather than
    // dropped.
    if (m.callouts) {
        json list = json::array();
        for (const auto &c : *m.callouts)
            list.push_back(calloutJson(c));
        o["callouts"] = std::move(list);
    }
    if (m.hingeAngleDeg)
        o["hingeAngleDeg"] = jsonFloat(*m.hingeAngleDeg);
    putString(o, "coverScreenImageKey", m.coverScreenImageKey);
    putValue(o, "showsDisplayCutout", m.showsDisplayCutout);
    putString(o, "realisticFinish", m.realisticFinish);
    return o;
}

AC::Model readModel(const json &o)
{
    AC::Model m;
    m.originalID = requireUuid(o, "originalID");
    m.assetName = requireString(o, "assetName");
    m.deviceStyleRaw = optionalString(o, "deviceStyleRaw");
    m.clayColor = optionalRGBA(o, "clayColor");
    m.rotationEuler = toFloat3(required(o, "rotationEuler"), "rotationEuler");
    m.scale = toFloat3(required(o, "scale"), "scale");
    m.positionOffset = toFloat3(required(o, "positionOffset"), "positionOffset");
    m.screenImageKey = optionalString(o, "screenImageKey");
    if (const json *overlay = present(o, "overlay"))
        m.overlay = readOverlay(*overlay);
    // Not looked up: nothing in the decode checks that a model with this identifier is among those
    // in the payload. Code that follows the link has to cope with finding no match.
    m.sourceModelOriginalID = optionalUuidKey(o, "sourceModelOriginalID");
    m.instanceLabel = requireString(o, "instanceLabel");
    m.uiOnlyOverlayCornerRadiusFactor = optionalFloat(o, "uiOnlyOverlayCornerRadiusFactor");
    m.placeholderImageAssetName = optionalString(o, "placeholderImageAssetName");
    m.callouts = optionalList<AC::Callout>(o, "callouts", readCallout);
    m.hingeAngleDeg = optionalFloat(o, "hingeAngleDeg");
    m.coverScreenImageKey = optionalString(o, "coverScreenImageKey");
    m.showsDisplayCutout = optionalBool(o, "showsDisplayCutout");
    m.realisticFinish = optionalString(o, "realisticFinish");
    return m;
}

json artboardJson(const AC::ClipboardArtboard &a)
{
    json o { { "originalID", uuidStdString(a.originalID) }, { "name", jsonString(a.name) },
        { "position", jsonFloat3(a.position) }, { "size", jsonFloat2(a.size) },
        { "background", backgroundJson(a.background) }, { "cameraProjectionRaw", jsonString(a.cameraProjectionRaw) },
        { "perspectiveFOVDeg", jsonFloat(a.perspectiveFOVDeg) }, { "orthoHeight", jsonFloat(a.orthoHeight) } };
    if (a.parentOriginalID)
        o["parentOriginalID"] = uuidStdString(*a.parentOriginalID);
    putString(o, "languageCode", a.languageCode);
    putValue(o, "sequenceIndex", a.sequenceIndex);
    // Starts as an array so that an artboard without models writes [] and not null, which is what
    // a default json value would give. readArtboard reads models, texts and images with
    // requiredList, which does not accept null, so the same applies to the next two lists.
    json models = json::array();
    for (const auto &m : a.models)
        models.push_back(modelJson(m));
    o["models"] = std::move(models);
    json texts = json::array();
    for (const auto &t : a.textBlocks)
        texts.push_back(textBlockJson(t));
    o["textBlocks"] = std::move(texts);
    json images = json::array();
    for (const auto &b : a.imageBlocks)
        images.push_back(imageBlockJson(b));
    o["imageBlocks"] = std::move(images);
    putString(o, "sizePresetID", a.sizePresetID);
    putString(o, "assetPurpose", a.assetPurpose);
    // Written as a plain two-element array of integers, first then second, and read back by
    // position.
    if (a.sizePixels)
        o["sizePixels"] = json::array({ a.sizePixels->first, a.sizePixels->second });
    if (a.shadowStyle)
        o["shadowStyle"] = json { { "enabled", a.shadowStyle->enabled },
            { "angleDeg", jsonFloat(a.shadowStyle->angleDeg) }, { "distance", jsonFloat(a.shadowStyle->distance) },
            { "softness", jsonFloat(a.shadowStyle->softness) }, { "opacity", jsonFloat(a.shadowStyle->opacity) },
            { "color", rgbaJson(a.shadowStyle->color) } };
    putValue(o, "spanDevicesEnabled", a.spanDevicesEnabled);
    putValue(o, "linkTextStyles", a.linkTextStyles);
    putValue(o, "linkBackground", a.linkBackground);
    putValue(o, "linkImages", a.linkImages);
    putValue(o, "linkCallouts", a.linkCallouts);
    // As with an image block's shape, the recipe type supplies its own conversion and decides the
    // layout under this key.
    if (a.dynamicBackground)
        o["dynamicBackground"] = *a.dynamicBackground;
    return o;
}

AC::ClipboardArtboard readArtboard(const json &o)
{
    AC::ClipboardArtboard a;
    a.originalID = requireUuid(o, "originalID");
    a.parentOriginalID = optionalUuidKey(o, "parentOriginalID");
    a.languageCode = optionalString(o, "languageCode");
    a.name = requireString(o, "name");
    a.sequenceIndex = optionalInt64(o, "sequenceIndex");
    a.position = toFloat3(required(o, "position"), "position");
    a.size = toFloat2(required(o, "size"), "size");
    a.background = readBackground(required(o, "background"));
    // Loading runs depth first: every model with its overlay and callouts is read before the first
    // text block. The order of entries in each list is kept, and the first failure anywhere
    // abandons the whole artboard.
    a.models = requiredList<AC::Model>(o, "models", readModel);
    a.textBlocks = requiredList<AC::TextBlock>(o, "textBlocks", readTextBlock);
    a.imageBlocks = requiredList<AC::ImageBlock>(o, "imageBlocks", readImageBlock);
    a.sizePresetID = optionalString(o, "sizePresetID");
    a.assetPurpose = optionalString(o, "assetPurpose");
    if (const json *pixels = present(o, "sizePixels")) {
        // At least two entries are needed before the two are indexed. Further ones are ignored,
        // unlike in readRect: [1200, 800, 5] gives the pair 1200 and 800.
        if (!pixels->is_array() || pixels->size() < 2)
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "sizePixels", "Expected two integers.");
        a.sizePixels
            = std::pair { qint64(toInt64((*pixels)[0], "sizePixels")), qint64(toInt64((*pixels)[1], "sizePixels")) };
    }
    a.cameraProjectionRaw = requireString(o, "cameraProjectionRaw");
    a.perspectiveFOVDeg = requireFloat(o, "perspectiveFOVDeg");
    a.orthoHeight = requireFloat(o, "orthoHeight");
    if (const json *shadow = present(o, "shadowStyle")) {
        const json &so = requireObject(*shadow, "shadowStyle");
        // Filled by position as well. Angle, distance, softness and opacity are all floats, so a
        // changed order would compile and mix them up.
        a.shadowStyle
            = AC::ShadowStyle { requireBool(so, "enabled"), requireFloat(so, "angleDeg"), requireFloat(so, "distance"),
                  requireFloat(so, "softness"), requireFloat(so, "opacity"), requireRGBA(so, "color") };
    }
    a.spanDevicesEnabled = optionalBool(o, "spanDevicesEnabled");
    a.linkTextStyles = optionalBool(o, "linkTextStyles");
    a.linkBackground = optionalBool(o, "linkBackground");
    a.linkImages = optionalBool(o, "linkImages");
    a.linkCallouts = optionalBool(o, "linkCallouts");
    if (const json *recipe = present(o, "dynamicBackground"))
        a.dynamicBackground = recipe->get<DynamicBackgroundRecipe>();
    return a;
}

} // namespace

const QString &ArtboardClipboard::pasteboardType()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls allocate nothing. C++ makes this first initialisation safe across
    // threads.
    static const QString type = QStringLiteral("app.glimmet.artboards.v2");
    return type;
}

// A separate name from pasteboardType, so data under one is not found under the other. encode and
// decode look at neither; choosing the type is up to the caller.
const QString &ArtboardClipboard::devicePasteboardType()
{
    static const QString type = QStringLiteral("app.glimmet.device.v1");
    return type;
}

// Takes the four channels over one by one, with no scaling, clamping or change of colour space.
ArtboardClipboard::RGBA::RGBA(const Color &color)
    : r(color.r)
    , g(color.g)
    , b(color.b)
    , a(color.a)
{
}

// Writes the version this payload holds, not a fixed current one, so a payload that was decoded
// and encoded again keeps its number. The artboards keep their order.
QByteArray ArtboardClipboard::Payload::encode() const
{
    json o { { "schemaVersion", schemaVersion } };
    json list = json::array();
    for (const auto &a : artboards)
        list.push_back(artboardJson(a));
    o["artboards"] = std::move(list);
    // An explicit object, so a payload with no attachments writes {}. A null here would be turned
    // down by decode, which requires an object.
    json files = json::object();
    // JSON strings cannot hold raw bytes, so each attachment is stored as Base64 under its key:
    // the two bytes of "Hi" become "SGk=". The text takes about a third more room than the data.
    for (auto it = attachments.cbegin(); it != attachments.cend(); ++it)
        files[it.key().toStdString()] = it.value().toBase64().toStdString();
    o["attachments"] = std::move(files);
    // dump without an indent gives compact text, with object keys in sorted order, since the
    // library's default object is a sorted map. The QByteArray below copies the characters, as the
    // string ends with this function.
    const std::string text = o.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Works in two stages with separate messages: first the text must parse as JSON, then the document
// must have the shape of a payload. Keys that no reader asks for are ignored.
ArtboardClipboard::Payload ArtboardClipboard::Payload::decode(const QByteArray &data)
{
    // Declared outside both try blocks because the records below are read through references into
    // it, so it has to live until the payload is built.
    json document;
    try {
        // Parsing by pointer range needs no terminating zero. Empty data is not valid JSON, so it
        // ends in the catch below too.
        document = json::parse(data.constData(), data.constData() + data.size());
    } catch (const json::exception &) {
        corrupted("", "The clipboard data is not JSON.");
    }
    try {
        const json &o = requireObject(document, "");
        Payload payload;
        const long long version = requireInt64(o, "schemaVersion");
        // Checked before the narrowing to int, where 4294967298 could otherwise turn into 2. This
        // is the one limit on the version here: the number is stored in the payload, and whether
        // it is supported is for the caller to decide.
        if (version < INT_MIN || version > INT_MAX)
            corrupted("schemaVersion", "Schema version out of range.");
        payload.schemaVersion = int(version);
        payload.artboards = requiredList<ClipboardArtboard>(o, "artboards", readArtboard);
        const json &files = requireObject(required(o, "attachments"), "attachments");
        for (auto it = files.begin(); it != files.end(); ++it) {
            // Must come before get_ref, which throws the library's own exception for a value that
            // is not a string; the message would then be the general one and not name the
            // attachments.
            if (!it.value().is_string())
                throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "attachments", "Expected Base64 text.");
            const auto &text = it.value().get_ref<const std::string &>();
            // The abort option makes any stray character an error. By default Qt skips invalid
            // characters, and a damaged attachment would then decode to different bytes without
            // notice.
            auto bytes = QByteArray::fromBase64Encoding(
                QByteArray(text.data(), qsizetype(text.size())), QByteArray::AbortOnBase64DecodingErrors);
            if (!bytes)
                corrupted("attachments", "Attachment is not Base64.");
            // The result is tested above before it is dereferenced. An empty string is valid
            // Base64 and gives an attachment of zero bytes.
            payload.attachments.insert(QString::fromStdString(it.key()), *bytes);
        }
        return payload;
    } catch (const json::exception &) {
        // A record the library itself refused (for example a recipe of the wrong shape).
        corrupted("", "The clipboard data is not a payload.");
    }
}

// Builds on the enum's own toString, so a change to the names there changes these as well. QString
// lowercases independently of the user's locale, which keeps the result the same on every system.
QString fontWeightName(FontWeight weight)
{
    return toString(weight).toLower();
}
