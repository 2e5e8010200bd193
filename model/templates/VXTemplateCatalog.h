#pragma once

#include "model/core/StoredRecord.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateSet.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

// Stands for any JSON value and keeps none of it; written as an empty object.
struct AnyCodable {
    friend bool operator==(const AnyCodable &, const AnyCodable &) = default;
};

// The compiled template catalog shipped as "CompiledCatalog.json".
struct VXTemplateCatalog {
    long long schemaVersion = 1;
    std::vector<VXTemplate> templates;
    std::vector<VXTemplateSet> sets;
    std::optional<std::map<QString, AnyCodable>> tagGroups;

    // The process-wide catalog, loaded once on first access and never reloaded.
    static const VXTemplateCatalog &shared();
    // The resource's catalog; the empty catalog when it is missing or does not decode.
    static VXTemplateCatalog loadBundled();
    // Decodes a catalog file's content and drops repeated ids (first wins);
    // the empty catalog when anything in it fails.
    static VXTemplateCatalog fromData(const QByteArray &data);
    static VXTemplateCatalog fromFile(const QString &path);
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(VXTemplateCatalog)
