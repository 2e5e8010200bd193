/*
 * Hashes plate styles for use in hashed keys, each field by its exact value, and turns a model
 * colour into a plate colour by copying its four components.
 */
#include "render/overlay/TextBackgroundStyle.h"

#include <QHashFunctions>

size_t qHash(const RGBA &color, size_t seed)
{
    return qHashMulti(seed, color.r, color.g, color.b, color.a);
}

TextBackgroundStyle TextBackgroundStyle::roundedRect(const Color &color, double hPad, double vPad, double cornerRadius)
{
    return roundedRect(RGBA { color.r, color.g, color.b, color.a }, hPad, vPad, cornerRadius);
}

size_t qHash(const TextBackgroundStyle &style, size_t seed)
{
    // The 0 or 1 hashed first keeps a pill apart from a rounded rectangle.
    if (const auto *pill = std::get_if<TextBackgroundStyle::Pill>(&style.value))
        return qHashMulti(
            seed, 0, pill->color.r, pill->color.g, pill->color.b, pill->color.a, pill->hPad, pill->vPad, pill->shadow);
    const auto &rect = std::get<TextBackgroundStyle::RoundedRect>(style.value);
    return qHashMulti(
        seed, 1, rect.color.r, rect.color.g, rect.color.b, rect.color.a, rect.hPad, rect.vPad, rect.cornerRadius);
}
