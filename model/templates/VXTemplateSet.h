#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

// One member of a template set: the id of a template of the same catalog.
struct VXSetItem {
    QString presetRef;
    friend bool operator==(const VXSetItem &, const VXSetItem &) = default;
};

// A named group of templates.
struct VXTemplateSet {
    QString id;
    QString label;
    std::optional<QStringList> tags;
    std::optional<long long> weight;
    std::vector<VXSetItem> items;
    // Trimmed, without empty names, never an empty list (absent instead).
    std::optional<QStringList> categories;

    friend bool operator==(const VXTemplateSet &, const VXTemplateSet &) = default;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(VXSetItem)
// Categories are read from "categories", else "category", and written as "categories" only.
GLIMMET_STORED_RECORD(VXTemplateSet)
