/*
 * Ties the fields of a background recipe and its colour overrides to their JSON keys and generates
 * the coders from those tables. The recipe's "colors" map reads and writes its values through the
 * override's own coder.
 */
#include "model/core/DynamicBackgroundRecipe.h"

#include "model/core/FieldTable.h"

namespace {

using nlohmann::json;

// The baked size as the pair [width, height].
struct GiantPair {
    template <typename Json> static Json write(const DynamicBackgroundRecipe::Size &size)
    {
        return Json::array({ size.width, size.height });
    }
    static DynamicBackgroundRecipe::Size read(const json &value, const char *key)
    {
        // Exactly two numbers pass: [1920] and [1920, "1080"] both fail under the field's key. The
        // range is not checked, so zero and negative sizes are read as they stand.
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
            JsonRead::failMismatch(key, "[width, height]");
        return { value[0].get<double>(), value[1].get<double>() };
    }
};

} // namespace

template <> struct StoredFields<DynamicBackgroundRecipe::ColorOverride> {
    using Family = FieldTable::KeyedReading;
    using T = DynamicBackgroundRecipe::ColorOverride;
    static constexpr const char *recordKey = "colors";
    static constexpr auto fields = std::tuple {
        FieldTable::required("hex", &T::hex),
        FieldTable::required("opacity", &T::opacity),
    };
};

template <> struct StoredFields<DynamicBackgroundRecipe> {
    using Family = FieldTable::KeyedReading;
    using T = DynamicBackgroundRecipe;
    static constexpr const char *recordKey = "";
    // The order here is the key order in ordered JSON and the order of reading, so with both
    // "designID" and "seed" missing the error names "designID".
    static constexpr auto fields = std::tuple {
        FieldTable::required("designID", &T::designID),
        FieldTable::required("designVersion", &T::designVersion),
        FieldTable::required("colors", &T::colors),
        FieldTable::required("props", &T::props),
        FieldTable::required("seed", &T::seed),
        FieldTable::optional("bakedAssetName", &T::bakedAssetName),
        FieldTable::optional<GiantPair>("bakedGiant", &T::bakedGiant),
    };
};

// The coders are instantiated after both tables because their templates walk
// StoredFields<T>::fields, which must be complete by then.
GLIMMET_STORED_RECORD_CODERS(DynamicBackgroundRecipe::ColorOverride)
GLIMMET_STORED_RECORD_CODERS(DynamicBackgroundRecipe)
