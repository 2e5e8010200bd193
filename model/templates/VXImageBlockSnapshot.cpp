#include "model/templates/VXImageBlockSnapshot.h"

#include "model/core/JsonFloat.h"
#include "model/core/VXImageBlock.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace SnapshotCoding;

namespace {

double limitedOr(std::optional<double> value, double fallback, double low, double high)
{
    if (!value)
        return fallback;
    if (!std::isfinite(*value))
        return fallback;
    return std::clamp(*value, low, high);
}

} // namespace

VXShapeRecipeSnapshot VXShapeRecipeSnapshot::from(const VXShapeRecipe &r)
{
    VXShapeRecipeSnapshot s;
    s.version = r.version;
    s.kind = r.kindRaw;
    s.aspect = r.aspect;
    s.fill = r.fill;
    s.strokeColor = r.strokeColor;
    s.strokeWidthPx = r.strokeWidthPx;
    s.cornerRadiusPx = r.cornerRadiusPx;
    s.bakedAssetName = r.bakedAssetName;
    s.bakedKey = r.bakedKey;
    return s;
}

std::optional<VXShapeRecipe> VXShapeRecipeSnapshot::recipe() const
{
    if (!kind || kind->isEmpty())
        return std::nullopt;
    VXShapeRecipe r;
    r.kindRaw = *kind;
    r.version = version.value_or(1);
    r.aspect = limitedOr(aspect, 1, 0.01, 100);
    r.strokeWidthPx = limitedOr(strokeWidthPx, 0, 0, 400);
    r.cornerRadiusPx = limitedOr(cornerRadiusPx, 0, 0, 4096);
    r.fill = fill;
    r.strokeColor = strokeColor.value_or(VXShapeColor { 1, 1, 1, 1 });
    r.bakedAssetName = bakedAssetName;
    r.bakedKey = bakedKey;
    return r;
}

template <typename Json> void to_json(Json &j, const VXShapeRecipeSnapshot &s)
{
    Json record = Json::object();
    if (s.version)
        record["version"] = *s.version;
    if (s.kind)
        record["kind"] = jsonString(*s.kind);
    if (s.aspect)
        record["aspect"] = jsonDouble(*s.aspect);
    if (s.fill)
        record["fill"] = *s.fill;
    if (s.strokeColor)
        record["strokeColor"] = *s.strokeColor;
    if (s.strokeWidthPx)
        record["strokeWidthPx"] = jsonDouble(*s.strokeWidthPx);
    if (s.cornerRadiusPx)
        record["cornerRadiusPx"] = jsonDouble(*s.cornerRadiusPx);
    if (s.bakedAssetName)
        record["bakedAssetName"] = jsonString(*s.bakedAssetName);
    if (s.bakedKey)
        record["bakedKey"] = jsonString(*s.bakedKey);
    j = std::move(record);
}

void from_json(const json &j, VXShapeRecipeSnapshot &s)
{
    requireObject(j, "shape");
    s.version = optionalInt64(j, "version");
    s.kind = optionalString(j, "kind");
    s.aspect = optionalDouble(j, "aspect");
    s.fill.reset();
    if (const json *fill = present(j, "fill"))
        s.fill = fill->get<VXShapeColor>();
    s.strokeColor.reset();
    if (const json *stroke = present(j, "strokeColor"))
        s.strokeColor = stroke->get<VXShapeColor>();
    s.strokeWidthPx = optionalDouble(j, "strokeWidthPx");
    s.cornerRadiusPx = optionalDouble(j, "cornerRadiusPx");
    s.bakedAssetName = optionalString(j, "bakedAssetName");
    s.bakedKey = optionalString(j, "bakedKey");
}

VXImageBlockSnapshot VXImageBlockSnapshot::from(const VXImageBlock &block)
{
    VXImageBlockSnapshot s;
    s.id = block.id;
    s.role = block.role;
    s.index = block.index;
    s.ref = ImageRefSnapshot::from(block.ref);
    s.xPct = block.xPct;
    s.yPct = block.yPct;
    s.scalePct = block.scalePct;
    s.opacity = block.opacity;
    s.rotationDeg = block.rotationDeg;
    if (const auto recipe = block.shapeRecipe())
        s.shape = VXShapeRecipeSnapshot::from(*recipe);
    return s;
}

VXImageBlock VXImageBlockSnapshot::imageBlock(const SnapshotAssetMap &assets) const
{
    VXImageBlock b;
    b.id = id;
    b.role = role;
    b.index = index;
    b.ref = ref.imageRef(assets);
    b.xPct = std::clamp(xPct, -100.0, 200.0);
    b.yPct = std::clamp(yPct, -100.0, 200.0);
    b.scalePct = std::clamp(scalePct, 0.1, 200.0);
    b.opacity = std::clamp(opacity, 0.0, 100.0);
    b.rotationDeg = std::clamp(rotationDeg.value_or(0), 0.0, 360.0);
    b.shape = shape ? shape->recipe() : std::nullopt;
    return b;
}

template <typename Json> void to_json(Json &j, const VXImageBlockSnapshot &b)
{
    Json record = Json::object();
    record["id"] = uuidStdString(b.id);
    record["role"] = jsonString(b.role);
    record["index"] = b.index;
    record["ref"] = b.ref;
    record["xPct"] = jsonDouble(b.xPct);
    record["yPct"] = jsonDouble(b.yPct);
    record["scalePct"] = jsonDouble(b.scalePct);
    record["opacity"] = jsonDouble(b.opacity);
    if (b.rotationDeg)
        record["rotationDeg"] = jsonDouble(*b.rotationDeg);
    if (b.shape)
        record["shape"] = *b.shape;
    j = std::move(record);
}

void from_json(const json &j, VXImageBlockSnapshot &b)
{
    requireObject(j, "imageBlocks");
    b.id = requireUuid(j, "id");
    b.role = requireString(j, "role");
    b.index = requireInt64(j, "index");
    b.ref = required(j, "ref").get<ImageRefSnapshot>();
    b.xPct = requireDouble(j, "xPct");
    b.yPct = requireDouble(j, "yPct");
    b.scalePct = requireDouble(j, "scalePct");
    b.opacity = requireDouble(j, "opacity");
    b.rotationDeg = optionalDouble(j, "rotationDeg");
    // A shape that does not decode leaves a plain image layer.
    b.shape.reset();
    try {
        if (const json *shape = present(j, "shape"))
            b.shape = shape->get<VXShapeRecipeSnapshot>();
    } catch (const std::exception &) {
        b.shape.reset();
    }
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const VXShapeRecipeSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXShapeRecipeSnapshot &);
template void to_json(nlohmann::json &, const VXImageBlockSnapshot &);
template void to_json(nlohmann::ordered_json &, const VXImageBlockSnapshot &);
