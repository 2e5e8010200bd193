#include "model/templates/VXTextBlockSnapshot.h"

#include "model/core/JsonFloat.h"
#include "model/core/VXTextBlock.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

namespace {

// Exact names only; anything else is the regular weight.
FontWeight weightFromRecord(const QString &name)
{
    for (FontWeight weight : allFontWeights)
        if (toString(weight) == name)
            return weight;
    return FontWeight::regular;
}

const char *snapshotAlignmentName(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::leading:
        return "leading";
    case TextAlignment::trailing:
        return "trailing";
    case TextAlignment::center:
        break;
    }
    return "center";
}

TextAlignment alignmentFromRecord(const QString &name)
{
    if (name == QLatin1String("leading"))
        return TextAlignment::leading;
    if (name == QLatin1String("trailing"))
        return TextAlignment::trailing;
    return TextAlignment::center;
}

// A record without the uniform inset takes the larger side inset, within 0...40.
double derivedPaddingSides(std::optional<double> left, std::optional<double> right)
{
    double larger = 0;
    if (left && right)
        larger = std::max(*left, *right);
    else if (left || right)
        larger = left ? *left : *right;
    return std::clamp(larger, 0.0, 40.0);
}

template <typename T> std::optional<std::vector<T>> optionalRecords(const json &object, const char *key)
{
    const json *v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected to decode Array.");
    std::vector<T> list;
    for (const json &element : *v)
        list.push_back(element.get<T>());
    return list;
}

} // namespace

template <typename Json> void to_json(Json &j, const VXTextStrokeSnapshot &s)
{
    Json record = Json::object();
    record["colorHex"] = jsonString(s.colorHex);
    record["width"] = jsonDouble(s.width);
    j = std::move(record);
}

void from_json(const json &j, VXTextStrokeSnapshot &s)
{
    requireObject(j, "textStrokes");
    s.colorHex = requireString(j, "colorHex");
    s.width = requireDouble(j, "width");
}

template <typename Json> void to_json(Json &j, const VXTextShadowSnapshot &s)
{
    Json record = Json::object();
    record["colorHex"] = jsonString(s.colorHex);
    record["radius"] = jsonDouble(s.radius);
    record["x"] = jsonDouble(s.x);
    record["y"] = jsonDouble(s.y);
    j = std::move(record);
}

void from_json(const json &j, VXTextShadowSnapshot &s)
{
    requireObject(j, "textShadows");
    s.colorHex = requireString(j, "colorHex");
    s.radius = requireDouble(j, "radius");
    s.x = requireDouble(j, "x");
    s.y = requireDouble(j, "y");
}

template <typename Json> void to_json(Json &j, const VXTextBackgroundSnapshot &b)
{
    Json record = Json::object();
    record["colorHex"] = jsonString(b.colorHex);
    record["hPadding"] = jsonDouble(b.hPadding);
    record["vPadding"] = jsonDouble(b.vPadding);
    record["cornerRadius"] = jsonDouble(b.cornerRadius);
    j = std::move(record);
}

void from_json(const json &j, VXTextBackgroundSnapshot &b)
{
    requireObject(j, "textBackground");
    b.colorHex = requireString(j, "colorHex");
    b.hPadding = requireDouble(j, "hPadding");
    b.vPadding = requireDouble(j, "vPadding");
    b.cornerRadius = requireDouble(j, "cornerRadius");
}

template <typename Json> void to_json(Json &j, const VXTextBlockSnapshot &b)
{
    Json record = Json::object();
    record["id"] = uuidStdString(b.id);
    record["role"] = jsonString(b.role);
    record["index"] = b.index;
    record["string"] = jsonString(b.string);
    if (b.translatedString)
        record["translatedString"] = jsonString(*b.translatedString);
    if (b.translationPhrase)
        record["translationPhrase"] = jsonString(*b.translationPhrase);
    record["fontFamily"] = jsonString(b.fontFamily);
    record["weight"] = toString(b.weight).toStdString();
    record["isItalic"] = b.isItalic;
    record["isUnderlined"] = b.isUnderlined;
    if (b.areLigaturesEnabled)
        record["areLigaturesEnabled"] = *b.areLigaturesEnabled;
    record["sizePt"] = jsonDouble(b.sizePt);
    record["colorHex"] = jsonString(b.colorHex);
    record["alignment"] = snapshotAlignmentName(b.alignment);
    record["paddingTop"] = jsonDouble(b.paddingTop);
    if (b.paddingSides)
        record["paddingSides"] = jsonDouble(*b.paddingSides);
    record["horizontalAlignment"] = toString(b.horizontalAlignment).toStdString();
    if (b.lineSpacingMultiple)
        record["lineSpacingMultiple"] = jsonDouble(*b.lineSpacingMultiple);
    if (b.usesTopAnchoredLineHeight)
        record["usesTopAnchoredLineHeight"] = *b.usesTopAnchoredLineHeight;
    if (b.textStrokes)
        record["textStrokes"] = *b.textStrokes;
    if (b.textShadows)
        record["textShadows"] = *b.textShadows;
    if (b.textBackground)
        record["textBackground"] = *b.textBackground;
    if (b.paddingLeft)
        record["paddingLeft"] = jsonDouble(*b.paddingLeft);
    if (b.paddingRight)
        record["paddingRight"] = jsonDouble(*b.paddingRight);
    if (b.sidePaddingMode)
        record["sidePaddingMode"] = jsonString(*b.sidePaddingMode);
    if (b.scaleToSingleLine)
        record["scaleToSingleLine"] = *b.scaleToSingleLine;
    if (b.doNotTranslate)
        record["doNotTranslate"] = *b.doNotTranslate;
    j = std::move(record);
}

void from_json(const json &j, VXTextBlockSnapshot &b)
{
    requireObject(j, "textBlocks");
    b.id = requireUuid(j, "id");
    b.role = requireString(j, "role");
    b.index = requireInt64(j, "index");
    b.string = requireString(j, "string");
    b.translatedString = optionalString(j, "translatedString");
    b.translationPhrase = optionalString(j, "translationPhrase");
    b.fontFamily = requireString(j, "fontFamily");
    b.weight = weightFromRecord(requireString(j, "weight"));
    b.isItalic = requireBool(j, "isItalic");
    b.isUnderlined = requireBool(j, "isUnderlined");
    b.areLigaturesEnabled = optionalBool(j, "areLigaturesEnabled");
    b.sizePt = requireDouble(j, "sizePt");
    b.colorHex = requireString(j, "colorHex");
    b.alignment = alignmentFromRecord(requireString(j, "alignment"));
    b.paddingTop = requireDouble(j, "paddingTop");
    b.paddingSides = optionalDouble(j, "paddingSides");
    const QString horizontal = requireString(j, "horizontalAlignment");
    const auto h = horizontalAlignmentFromString(horizontal);
    if (!h)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "horizontalAlignment",
            "Cannot initialize VXHorizontalAlignment from invalid String value " + horizontal.toStdString());
    b.horizontalAlignment = *h;
    b.lineSpacingMultiple = optionalDouble(j, "lineSpacingMultiple");
    b.usesTopAnchoredLineHeight = optionalBool(j, "usesTopAnchoredLineHeight");
    b.textStrokes = optionalRecords<VXTextStrokeSnapshot>(j, "textStrokes");
    b.textShadows = optionalRecords<VXTextShadowSnapshot>(j, "textShadows");
    b.textBackground.reset();
    if (const json *background = present(j, "textBackground"))
        b.textBackground = background->get<VXTextBackgroundSnapshot>();
    b.paddingLeft = optionalDouble(j, "paddingLeft");
    b.paddingRight = optionalDouble(j, "paddingRight");
    // Without the uniform inset there must be side insets to derive it from.
    if (!b.paddingSides && !b.paddingLeft && !b.paddingRight)
        (void)required(j, "paddingSides");
    b.sidePaddingMode = optionalString(j, "sidePaddingMode");
    b.scaleToSingleLine = optionalBool(j, "scaleToSingleLine");
    b.doNotTranslate = optionalBool(j, "doNotTranslate");
}

VXTextBlockSnapshot VXTextBlockSnapshot::from(const VXTextBlock &block)
{
    VXTextBlockSnapshot s;
    s.id = block.id;
    s.role = block.role;
    s.index = block.index;
    s.string = block.string;
    s.translatedString = block.translatedString;
    s.translationPhrase = block.translationPhrase;
    s.fontFamily = block.fontFamily;
    s.weight = block.weight;
    s.isItalic = block.isItalic;
    s.isUnderlined = block.isUnderlined;
    s.areLigaturesEnabled = block.areLigaturesEnabled;
    s.sizePt = block.sizePt;
    s.colorHex = colorToHex(block.color, QStringLiteral("#FFFFFFFF"));
    s.alignment = block.alignment;
    s.paddingTop = block.paddingTop;
    // The block's own uniform inset: deriving it from the side insets would change
    // a uniform layout on every save.
    s.paddingSides = block.paddingSides;
    s.horizontalAlignment = block.horizontalAlignment;
    s.lineSpacingMultiple = block.lineSpacingMultiple;
    s.usesTopAnchoredLineHeight = block.usesTopAnchoredLineHeight;
    if (!block.textStrokes.empty()) {
        s.textStrokes.emplace();
        for (const VXTextStroke &stroke : block.textStrokes)
            s.textStrokes->push_back({ colorToHex(stroke.color, QStringLiteral("#000000FF")), stroke.width });
    }
    if (!block.textShadows.empty()) {
        s.textShadows.emplace();
        for (const VXTextShadow &shadow : block.textShadows)
            s.textShadows->push_back(
                { colorToHex(shadow.color, QStringLiteral("#00000080")), shadow.radius, shadow.x, shadow.y });
    }
    if (const auto &bg = block.textBackground)
        s.textBackground = VXTextBackgroundSnapshot { colorToHex(bg->color, QStringLiteral("#000000FF")), bg->hPadding,
            bg->vPadding, bg->cornerRadius };
    s.paddingLeft = block.paddingLeft;
    s.paddingRight = block.paddingRight;
    s.sidePaddingMode = block.sidePaddingMode == VXSidePaddingMode::individual ? QStringLiteral("individual")
                                                                               : QStringLiteral("uniform");
    s.scaleToSingleLine = block.scaleToSingleLine;
    s.doNotTranslate = block.doNotTranslate;
    return s;
}

VXTextBlock VXTextBlockSnapshot::textBlock() const
{
    VXTextBlock b;
    b.id = id;
    b.role = role;
    b.index = index;
    b.string = string;
    b.translatedString = translatedString;
    b.translationPhrase = translationPhrase;
    b.fontFamily = fontFamily;
    b.weight = weight;
    b.isItalic = isItalic;
    b.isUnderlined = isUnderlined;
    b.areLigaturesEnabled = areLigaturesEnabled.value_or(true);
    b.sizePt = sizePt;
    b.color = colorFromHex(colorHex, Color::white());
    b.alignment = alignment;
    b.paddingTop = paddingTop;
    b.paddingSides = paddingSides.value_or(derivedPaddingSides(paddingLeft, paddingRight));
    b.horizontalAlignment = horizontalAlignment;
    b.paddingLeft = paddingLeft.value_or(b.paddingSides);
    b.paddingRight = paddingRight.value_or(b.paddingSides);
    if (sidePaddingMode == QLatin1String("uniform"))
        b.sidePaddingMode = VXSidePaddingMode::uniform;
    else if (sidePaddingMode == QLatin1String("individual"))
        b.sidePaddingMode = VXSidePaddingMode::individual;
    else
        b.sidePaddingMode
            = b.paddingLeft != b.paddingRight ? VXSidePaddingMode::individual : VXSidePaddingMode::uniform;
    b.lineSpacingMultiple = lineSpacingMultiple.value_or(1);
    b.usesTopAnchoredLineHeight = usesTopAnchoredLineHeight.value_or(false);
    b.scaleToSingleLine = scaleToSingleLine.value_or(false);
    b.doNotTranslate = doNotTranslate.value_or(false);
    b.textStrokes.clear();
    for (const auto &s : textStrokes.value_or(std::vector<VXTextStrokeSnapshot> {}))
        b.textStrokes.push_back({ colorFromHex(s.colorHex, Color::black()), s.width });
    b.textShadows.clear();
    for (const auto &s : textShadows.value_or(std::vector<VXTextShadowSnapshot> {}))
        b.textShadows.push_back({ colorFromHex(s.colorHex, Color::rgba(0, 0, 0, 0.5)), s.radius, s.x, s.y });
    b.textBackground.reset();
    if (textBackground)
        b.textBackground = VXTextBackground { colorFromHex(textBackground->colorHex, Color::black()),
            textBackground->hPadding, textBackground->vPadding, textBackground->cornerRadius };
    return b;
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const VXTextStrokeSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXTextStrokeSnapshot &);
template void to_json(nlohmann::json &, const VXTextShadowSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXTextShadowSnapshot &);
template void to_json(nlohmann::json &, const VXTextBackgroundSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXTextBackgroundSnapshot &);
template void to_json(nlohmann::json &, const VXTextBlockSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXTextBlockSnapshot &);
