/*
 * Converts image and shape layers to stored records and back. `from` copies the numbers as they
 * are, and the limits are applied on the way back, in `recipe` and `imageBlock`, so a record can
 * hold values that a rebuilt layer will not. A shape recipe is nested in its block's record, and
 * one that fails to decode costs the block its shape but not its picture or position.
 */
#include "model/templates/VXImageBlockSnapshot.h"

#include "model/core/FieldTable.h"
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
    // Tested before the clamp because NaN compares false with both bounds and would come through
    // it unchanged. Infinity takes the fallback too: an aspect of 250 becomes 100, but an infinite
    // one becomes 1.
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
    // An absent stroke colour gets a value here, whereas an absent fill is passed on as absent.
    r.strokeColor = strokeColor.value_or(VXShapeColor { 1, 1, 1, 1 });
    r.bakedAssetName = bakedAssetName;
    r.bakedKey = bakedKey;
    return r;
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
    // Asks `shapeRecipe()` instead of copying the block's `shape` member, since the method can
    // return nothing while the member is still set.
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
    // Clamping brings a position of 250 to 200 and one of -130 to -100. The lower limit of 0.1 on
    // the scale keeps it above zero.
    b.xPct = std::clamp(xPct, -100.0, 200.0);
    b.yPct = std::clamp(yPct, -100.0, 200.0);
    b.scalePct = std::clamp(scalePct, 0.1, 200.0);
    b.opacity = std::clamp(opacity, 0.0, 100.0);
    // Angles are cut off, not wrapped: 370 becomes 360 rather than 10, and -90 becomes 0.
    b.rotationDeg = std::clamp(rotationDeg.value_or(0), 0.0, 360.0);
    b.shape = shape ? shape->recipe() : std::nullopt;
    return b;
}

namespace {

// A shape that does not decode leaves a plain image layer.
struct TolerantShape : FieldTable::Stored<VXShapeRecipeSnapshot> {
    static void readInto(const json &object, const char *key, VXImageBlockSnapshot &block)
    {
        // Cleared first so that a missing or null key leaves no shape from an earlier read. The
        // catch takes every std::exception, so errors of the JSON library are absorbed along with
        // JsonDecodingError.
        block.shape.reset();
        try {
            if (const json *shape = present(object, key))
                block.shape = shape->get<VXShapeRecipeSnapshot>();
        } catch (const std::exception &) {
            block.shape.reset();
        }
    }
};

} // namespace

template <> struct StoredFields<VXShapeRecipeSnapshot> {
    using T = VXShapeRecipeSnapshot;
    static constexpr const char *recordKey = "shape";
    static constexpr auto fields = std::tuple {
        FieldTable::optional("version", &T::version),
        FieldTable::optional("kind", &T::kind),
        FieldTable::optional("aspect", &T::aspect),
        FieldTable::optional("fill", &T::fill),
        FieldTable::optional("strokeColor", &T::strokeColor),
        FieldTable::optional("strokeWidthPx", &T::strokeWidthPx),
        FieldTable::optional("cornerRadiusPx", &T::cornerRadiusPx),
        FieldTable::optional("bakedAssetName", &T::bakedAssetName),
        FieldTable::optional("bakedKey", &T::bakedKey),
    };
};

// The keys for rotation and shape are the optional ones. Member defaults in the struct, such as a
// scale of 30, do not make a key optional.
template <> struct StoredFields<VXImageBlockSnapshot> {
    using T = VXImageBlockSnapshot;
    static constexpr const char *recordKey = "imageBlocks";
    static constexpr auto fields = std::tuple {
        FieldTable::required("id", &T::id),
        FieldTable::required("role", &T::role),
        FieldTable::required("index", &T::index),
        FieldTable::required("ref", &T::ref),
        FieldTable::required("xPct", &T::xPct),
        FieldTable::required("yPct", &T::yPct),
        FieldTable::required("scalePct", &T::scalePct),
        FieldTable::required("opacity", &T::opacity),
        FieldTable::optional("rotationDeg", &T::rotationDeg),
        FieldTable::optional<TolerantShape>("shape", &T::shape),
    };
};

// Kept below the tables because C++ wants an explicit specialization declared before the first use
// that would instantiate it.
GLIMMET_STORED_RECORD_CODERS(VXShapeRecipeSnapshot)
GLIMMET_STORED_RECORD_CODERS(VXImageBlockSnapshot)
