#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

// One outline of a template text style.
struct VXTextStrokeStyle {
    std::optional<QString> colorHex;
    std::optional<double> width;
    friend bool operator==(const VXTextStrokeStyle &, const VXTextStrokeStyle &) = default;
};

// One shadow of a template text style.
struct VXTextShadowStyle {
    std::optional<QString> colorHex;
    std::optional<double> radius;
    std::optional<double> x;
    std::optional<double> y;
    friend bool operator==(const VXTextShadowStyle &, const VXTextShadowStyle &) = default;
};

// The styling of a template text block; strings are resolved when applied.
struct VXTextStyle {
    std::optional<QString> fontFamily;
    std::optional<QString> weight;
    std::optional<double> size;
    std::optional<QString> colorHex;
    std::optional<QString> alignment;
    std::optional<double> paddingTop;
    std::optional<double> paddingSides;
    std::optional<QString> sidePaddingMode;
    std::optional<double> paddingLeft;
    std::optional<double> paddingRight;
    std::optional<bool> isItalic;
    std::optional<bool> isUnderlined;
    std::optional<QString> horizontalAlignment;
    std::optional<std::vector<VXTextStrokeStyle>> strokes;
    std::optional<std::vector<VXTextShadowStyle>> shadows;

    friend bool operator==(const VXTextStyle &, const VXTextStyle &) = default;
};

struct VXTemplateTextBlock {
    std::optional<QString> role;
    std::optional<long long> index;
    std::optional<QString> string;
    VXTextStyle style;

    friend bool operator==(const VXTemplateTextBlock &, const VXTemplateTextBlock &) = default;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(VXTextStrokeStyle)
GLIMMET_STORED_RECORD(VXTextShadowStyle)
GLIMMET_STORED_RECORD(VXTextStyle)
GLIMMET_STORED_RECORD(VXTemplateTextBlock)
