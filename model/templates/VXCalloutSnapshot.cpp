#include "model/templates/VXCalloutSnapshot.h"

#include "model/core/ImageRef.h"
#include "model/core/JsonFloat.h"
#include "model/devices/VXCallout.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

template <typename Json> void to_json(Json &j, const VXCalloutSnapshot &c)
{
    Json record = Json::object();
    record["id"] = uuidStdString(c.id);
    if (c.screenRole)
        record["screenRole"] = toString(*c.screenRole).toStdString();
    Json rect = Json::array();
    for (double v : c.sourceRect)
        rect.push_back(Json(jsonDouble(v)));
    record["sourceRect"] = std::move(rect);
    if (c.imageFilename)
        record["imageFilename"] = jsonString(*c.imageFilename);
    record["magnification"] = jsonFloat(c.magnification);
    record["cornerRadius"] = jsonFloat(c.cornerRadius);
    record["borderStyle"] = toString(c.borderStyle).toStdString();
    record["borderColorHex"] = jsonString(c.borderColorHex);
    record["borderWidth"] = jsonFloat(c.borderWidth);
    Json offset = Json::array();
    for (float v : c.positionOffset)
        offset.push_back(Json(jsonFloat(v)));
    record["positionOffset"] = std::move(offset);
    record["scale"] = jsonFloat(c.scale);
    j = std::move(record);
}

void from_json(const json &j, VXCalloutSnapshot &c)
{
    requireObject(j, "callouts");
    c.id = requireUuid(j, "id");
    c.screenRole.reset();
    if (const auto role = optionalString(j, "screenRole")) {
        c.screenRole = screenRoleFromString(*role);
        if (!c.screenRole)
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "screenRole",
                "Cannot initialize VXScreenRole from invalid String value " + role->toStdString());
    }
    const json &rect = required(j, "sourceRect");
    if (!rect.is_array())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "sourceRect", "Expected to decode Array.");
    c.sourceRect.clear();
    for (const json &v : rect)
        c.sourceRect.push_back(toDouble(v, "sourceRect"));
    c.imageFilename = optionalString(j, "imageFilename");
    c.magnification = requireFloat(j, "magnification");
    c.cornerRadius = requireFloat(j, "cornerRadius");
    const QString border = requireString(j, "borderStyle");
    const auto style = calloutBorderStyleFromString(border);
    if (!style)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "borderStyle",
            "Cannot initialize VXCalloutBorderStyle from invalid String value " + border.toStdString());
    c.borderStyle = *style;
    c.borderColorHex = requireString(j, "borderColorHex");
    c.borderWidth = requireFloat(j, "borderWidth");
    c.positionOffset = toFloatList(required(j, "positionOffset"), "positionOffset");
    c.scale = requireFloat(j, "scale");
}

VXCalloutSnapshot VXCalloutSnapshot::from(const VXCallout &callout)
{
    VXCalloutSnapshot s;
    s.id = callout.id;
    if (callout.screenRole == VXScreenRole::cover)
        s.screenRole = VXScreenRole::cover;
    const QRectF &r = callout.sourceRect;
    s.sourceRect = { r.x(), r.y(), r.width(), r.height() };
    if (callout.imageURL)
        s.imageFilename = lastPathComponent(*callout.imageURL);
    s.magnification = callout.magnification;
    s.cornerRadius = callout.cornerRadius;
    s.borderStyle = callout.borderStyle;
    s.borderColorHex = colorToHex(callout.borderColor, QStringLiteral("#FFFFFFFF"));
    s.borderWidth = callout.borderWidth;
    s.positionOffset = { callout.positionOffset.x, callout.positionOffset.y };
    s.scale = callout.scale;
    return s;
}

VXCallout VXCalloutSnapshot::callout(const SnapshotAssetMap &assets) const
{
    VXCallout c;
    c.id = id;
    c.screenRole = screenRole.value_or(VXScreenRole::primary);
    c.sourceRect
        = sourceRect.size() >= 4 ? QRectF(sourceRect[0], sourceRect[1], sourceRect[2], sourceRect[3]) : QRectF();
    c.imageURL.reset();
    if (imageFilename && assets.contains(*imageFilename))
        c.imageURL = assets.value(*imageFilename);
    c.magnification = magnification;
    c.cornerRadius = cornerRadius;
    c.borderStyle = borderStyle;
    c.borderColor = colorFromHex(borderColorHex, Color::white());
    c.borderWidth = borderWidth;
    c.positionOffset = positionOffset.size() >= 2 ? Float2 { positionOffset[0], positionOffset[1] } : Float2 {};
    c.scale = scale;
    return c;
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const VXCalloutSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXCalloutSnapshot &);
