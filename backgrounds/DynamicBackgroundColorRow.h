#pragma once

#include <QString>
#include <optional>

// One editable colour of a generated-background design's artwork: what the design lists
// and what its parsed document keeps beside the nodes that take the colour.
struct DynamicBackgroundColorRow {
    // Group name, "#", index: "Design#1".
    QString key;
    QString group;
    int index = 0;
    // "#RRGGBB", upper case.
    QString hex;
    double opacity = 1;
    QString label;
    friend bool operator==(const DynamicBackgroundColorRow &, const DynamicBackgroundColorRow &) = default;

    // "#RRGGBB" from "#rgb" or "#rrggbb" (either case, white space around); else nothing.
    static std::optional<QString> normalizedHex(const std::optional<QString> &value);
};
