#pragma once

#include "model/core/FillMode.h"
#include "model/core/ImageRef.h"
#include "platform/Color.h"

#include <variant>
#include <vector>

// What an artboard's background is: one colour, a vertical gradient or an image.
struct VXArtboardBackgroundStyle {
    struct SolidColor {
        Color color;
        friend bool operator==(const SolidColor &, const SolidColor &) = default;
    };
    struct LinearGradient {
        Color topColor;
        Color bottomColor;
        friend bool operator==(const LinearGradient &, const LinearGradient &) = default;
    };
    struct Image {
        ImageRef ref;
        FillMode fill = FillMode::fit;
        friend bool operator==(const Image &, const Image &) = default;
    };

    std::variant<SolidColor, LinearGradient, Image> value = SolidColor { Color::white() };

    static VXArtboardBackgroundStyle color(Color color) { return { SolidColor { color } }; }
    static VXArtboardBackgroundStyle linearGradient(Color top, Color bottom)
    {
        return { LinearGradient { top, bottom } };
    }
    static VXArtboardBackgroundStyle image(ImageRef ref, FillMode fill) { return { Image { std::move(ref), fill } }; }

    // White: the background of a temporary artboard that only carries a copied device.
    static VXArtboardBackgroundStyle defaultStyle() { return color(Color::white()); }
    // One sample of each kind, in the order colour, gradient, image.
    static const std::vector<VXArtboardBackgroundStyle> &allKinds();

    [[nodiscard]] const SolidColor *asColor() const { return std::get_if<SolidColor>(&value); }
    [[nodiscard]] const LinearGradient *asLinearGradient() const { return std::get_if<LinearGradient>(&value); }
    [[nodiscard]] const Image *asImage() const { return std::get_if<Image>(&value); }

    friend bool operator==(const VXArtboardBackgroundStyle &, const VXArtboardBackgroundStyle &) = default;
};
