/*
 * Converts a live callout to its stored record and back, and names the JSON keys under which each
 * value is kept. On the way out, `from` reduces the picture to a file name and the border colour
 * to hex text. On the way back, `callout` looks that name up in the assets map, parses the colour
 * again and falls back to defaults where a list is too short.
 */
#include "model/templates/VXCalloutSnapshot.h"

#include "model/core/FieldTable.h"
#include "model/core/ImageRef.h"
#include "model/core/JsonFloat.h"
#include "model/devices/VXCallout.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

namespace {

// The source rectangle's numbers, as many as are stored.
struct RectNumbers {
    template <typename Json> static Json write(const std::vector<double> &numbers)
    {
        Json array = Json::array();
        for (double v : numbers)
            array.push_back(Json(jsonDouble(v)));
        return array;
    }
    // Accepts a list of whatever length, even an empty one; `callout` decides later whether it
    // holds enough numbers. An element that is not a number fails the whole list, reported under
    // the list's key without its index.
    static std::vector<double> read(const json &value, const char *key)
    {
        if (!value.is_array())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected to decode Array.");
        std::vector<double> numbers;
        for (const json &v : value)
            numbers.push_back(toDouble(v, key));
        return numbers;
    }
};

} // namespace

template <> struct StoredFields<VXCalloutSnapshot> {
    using T = VXCalloutSnapshot;
    static constexpr const char *recordKey = "callouts";
    static constexpr auto fields = std::tuple {
        FieldTable::required("id", &T::id),
        FieldTable::optional<FieldTable::Named<VXScreenRole>>("screenRole", &T::screenRole),
        FieldTable::required<RectNumbers>("sourceRect", &T::sourceRect),
        FieldTable::optional("imageFilename", &T::imageFilename),
        FieldTable::required("magnification", &T::magnification),
        FieldTable::required("cornerRadius", &T::cornerRadius),
        FieldTable::required<FieldTable::Named<VXCalloutBorderStyle>>("borderStyle", &T::borderStyle),
        FieldTable::required("borderColorHex", &T::borderColorHex),
        FieldTable::required("borderWidth", &T::borderWidth),
        FieldTable::required("positionOffset", &T::positionOffset),
        FieldTable::required("scale", &T::scale),
    };
};

GLIMMET_STORED_RECORD_CODERS(VXCalloutSnapshot)

VXCalloutSnapshot VXCalloutSnapshot::from(const VXCallout &callout)
{
    VXCalloutSnapshot s;
    s.id = callout.id;
    // A primary callout leaves the role empty, and `callout` reads an empty role as primary, so
    // the two sides must keep the same default.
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
    // The size test keeps the indexing in bounds: three numbers give an empty rectangle, while a
    // fifth number is ignored.
    c.sourceRect
        = sourceRect.size() >= 4 ? QRectF(sourceRect[0], sourceRect[1], sourceRect[2], sourceRect[3]) : QRectF();
    c.imageURL.reset();
    // A name the map does not hold leaves the callout without a picture; the stored name is not
    // turned into a path here.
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
