#pragma once

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/LangPayload.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXShadowStyle.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/SimdTypes.h"

#include <QString>
#include <optional>
#include <vector>

class VXArtboard;
class VXModelInstance;

// Whether every number a model value holds is finite. A NaN or infinity cannot be written
// to a document, so the model's setters refuse one (the old value stays), and the writers
// that narrow a double to a float check the float they get.
namespace FiniteValues {

[[nodiscard]] bool isFinite(float value);
[[nodiscard]] bool isFinite(double value);
[[nodiscard]] bool isFinite(Float2 value);
[[nodiscard]] bool isFinite(Float3 value);

// The first field of a record whose number is not finite, by its key ("sizePt",
// "textShadows[1].radius"); none when every one is.
[[nodiscard]] std::optional<QString> nonFiniteField(const VXTextBlock &block);
[[nodiscard]] std::optional<QString> nonFiniteField(const VXImageBlock &block);
[[nodiscard]] std::optional<QString> nonFiniteField(const VXShadowStyle &style);
[[nodiscard]] std::optional<QString> nonFiniteField(const DynamicBackgroundRecipe &recipe);
[[nodiscard]] std::optional<QString> nonFiniteField(const VXCallout &callout);
[[nodiscard]] std::optional<QString> nonFiniteField(const VXModelTransforms::OverlayPlaneConfig &config);
[[nodiscard]] std::optional<QString> nonFiniteField(const LangPayload &payload);
[[nodiscard]] std::optional<QString> nonFiniteField(const VXModelInstance &device);
// Also of the artboard's devices and blocks, named after them: "scale of the device “iPhone”".
[[nodiscard]] std::optional<QString> nonFiniteField(const VXArtboard &artboard);

template <typename T> [[nodiscard]] bool isFinite(const T &record)
{
    return !nonFiniteField(record);
}
template <typename T> [[nodiscard]] bool isFinite(const std::optional<T> &value)
{
    return !value || isFinite(*value);
}
template <typename T> [[nodiscard]] bool isFinite(const std::vector<T> &values)
{
    for (const T &value : values)
        if (!isFinite(value))
            return false;
    return true;
}

// The value when it is finite throughout, else none: the validator of an observed property.
template <typename T> [[nodiscard]] std::optional<T> finite(T value)
{
    if (!isFinite(value))
        return std::nullopt;
    return value;
}

// A double in single precision, when it stays finite there: 1e39 is finite only as a double.
[[nodiscard]] std::optional<float> singlePrecision(double value);

} // namespace FiniteValues
