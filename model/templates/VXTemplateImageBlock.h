/*
 * Describes one image of a template as the catalog stores it, with optional placement numbers, so
 * that an absent one stays distinct from a stored zero.
 */
#pragma once

#include "model/core/StoredRecord.h"
#include "model/templates/VXTemplateBackgroundStyle.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

struct VXTemplateImageBlock {
    std::optional<QString> role;
    std::optional<long long> index;
    // Not optional, because the coding table requires "ref".
    BackgroundImageRef ref;
    std::optional<double> xPct;
    std::optional<double> yPct;
    std::optional<double> scalePct;
    std::optional<double> opacity;
    std::optional<double> rotationDeg;

    friend bool operator==(const VXTemplateImageBlock &, const VXTemplateImageBlock &) = default;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(VXTemplateImageBlock)
