/*
 * Reads the format catalog from JSON and picks from it the one placement group and image spec that
 * fit a given picture. fromRefData copies everything into plain lists, linked only by identifier
 * strings. resolveTarget then joins those lists: placement types and limits are narrowed first,
 * each group is matched against them, and Spec::accepts judges the picture's size. A malformed
 * member fails the whole read with ASCDecodingError, while an empty catalog or an ambiguous choice
 * throws ASCLibraryFailure.
 */
#include "appstore/ASCLibraryCatalog.h"

#include "appstore/ASCJson.h"
#include "appstore/ASCLibraryFailure.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

using Json = nlohmann::json;

bool catalogBool(const Json &object, const char *key)
{
    const Json &value = ASCJson::required(object, key);
    if (!value.is_boolean())
        throw ASCDecodingError(std::string("type mismatch: ") + key);
    return value.get<bool>();
}

// Absent and null give nullopt, so a caller can tell "not stated" from false; a string or number
// throws.
std::optional<bool> catalogOptionalBool(const Json &object, const char *key)
{
    const Json *value = ASCJson::optional(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw ASCDecodingError(std::string("type mismatch: ") + key);
    return value->get<bool>();
}

// The list itself must be present but may be empty; an entry that is not a string throws under the
// list's key.
QStringList catalogStrings(const Json &object, const char *key)
{
    QStringList list;
    for (const Json &entry : ASCJson::requiredArray(object, key))
        list.append(ASCJson::string(entry, key));
    return list;
}

ASCLibraryCatalog::Spec catalogSpec(const Json &json)
{
    (void)ASCJson::object(json, "imageSpec");
    ASCLibraryCatalog::Spec assetSpec;
    assetSpec.specId = ASCJson::requiredString(json, "specId");
    const Json &dimensions = ASCJson::requiredObject(json, "dimensions");
    // The values fill the struct by position, so their order must match its fields.
    assetSpec.dimensions = { ASCJson::integer(ASCJson::required(dimensions, "minWidth"), "minWidth"),
        ASCJson::integer(ASCJson::required(dimensions, "maxWidth"), "maxWidth"),
        ASCJson::integer(ASCJson::required(dimensions, "minHeight"), "minHeight"),
        ASCJson::integer(ASCJson::required(dimensions, "maxHeight"), "maxHeight") };
    assetSpec.aspectRatio = ASCJson::optionalString(json, "aspectRatio");
    assetSpec.compatiblePlacementTypes = catalogStrings(json, "compatiblePlacementTypes");
    assetSpec.alphaAllowed = catalogBool(json, "alphaAllowed");
    assetSpec.fileExtensions = catalogStrings(json, "fileExtensions");
    assetSpec.maxFileSize = ASCJson::integer(ASCJson::required(json, "maxFileSize"), "maxFileSize");
    assetSpec.universalAsset = catalogOptionalBool(json, "universalAsset");
    return assetSpec;
}

} // namespace

// Tests cheap limits first, then the shape. Width and height bounds are inclusive, and the file is
// taken to be a PNG, so a spec that does not list that extension is refused.
bool ASCLibraryCatalog::Spec::accepts(qint64 width, qint64 height, qint64 byteCount) const
{
    if (width < dimensions.minWidth || width > dimensions.maxWidth || height < dimensions.minHeight
        || height > dimensions.maxHeight)
        return false;
    if (byteCount <= 0 || byteCount > maxFileSize)
        return false;
    const bool png = std::any_of(fileExtensions.begin(), fileExtensions.end(), [](QString extension) {
        extension = extension.toLower();
        // Case and surrounding dots are ignored: ".PNG" becomes "png".
        while (extension.startsWith(QLatin1Char('.')))
            extension.remove(0, 1);
        while (extension.endsWith(QLatin1Char('.')))
            extension.chop(1);
        return extension == QLatin1String("png");
    });
    if (!png)
        return false;
    // When both dimensions are fixed, the range check above has already matched the exact size, so
    // no ratio is needed.
    if (dimensions.minWidth == dimensions.maxWidth && dimensions.minHeight == dimensions.maxHeight)
        return true;
    // A range of sizes without a ratio gives nothing to judge the shape by, so it is refused.
    if (!aspectRatio)
        return false;
    std::vector<double> terms;
    for (const QString &chunk : aspectRatio->split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = chunk.toDouble(&ok);
        if (ok && std::isfinite(value))
            terms.push_back(value);
    }
    // Exactly two positive numbers are needed: "16:9" passes, "16:9:1" does not, and the second
    // term must not be zero because it is a divisor.
    if (terms.size() != 2 || terms[0] <= 0 || terms[1] <= 0)
        return false;
    // The ratio may be off by one part in the longer side. For "16:9", 1921 × 1080 differs by
    // about 0.00093, over the allowed 0.00052, and is refused; for "9:16", 1080 × 1921 differs by
    // about 0.00029 and passes.
    const double difference = std::abs(double(width) / double(height) - terms[0] / terms[1]);
    return difference <= 1.0 / double(std::max(width, height));
}

ASCLibraryCatalog ASCLibraryCatalog::fromRefData(const QByteArray &refData)
{
    const Json envelope = ASCJson::parse(refData);
    (void)ASCJson::object(envelope, "envelope");
    // This and the references below point into envelope, which lives until the return; the catalog
    // keeps copies only.
    const Json &data = ASCJson::requiredArray(envelope, "data");
    if (data.empty())
        throw ASCLibraryFailure(QStringLiteral("App Store Connect returned an empty format catalog."));
    ASCLibraryCatalog catalog;
    // The entries of all resources are appended to the same lists, so identifiers from one
    // resource can match those of another.
    for (const Json &resource : data) {
        (void)ASCJson::object(resource, "resource");
        const Json &attributes = ASCJson::requiredObject(resource, "attributes");
        for (const Json &assetSpec : ASCJson::requiredArray(attributes, "imageSpecs"))
            catalog.imageSpecs.push_back(catalogSpec(assetSpec));
        for (const Json &group : ASCJson::requiredArray(attributes, "placementProfileGroups")) {
            (void)ASCJson::object(group, "group");
            catalog.placementProfileGroups.push_back({ ASCJson::requiredString(group, "placementProfileGroupId"),
                ASCJson::requiredString(group, "platform"), ASCJson::optionalString(group, "displayClassId") });
        }
        for (const Json &type : ASCJson::requiredArray(attributes, "placementTypes")) {
            (void)ASCJson::object(type, "placementType");
            Placement placement { ASCJson::requiredString(type, "placementTypeId"),
                catalogStrings(type, "acceptsAssetCategories"), {} };
            for (const Json &mapping : ASCJson::requiredArray(type, "specMappings")) {
                (void)ASCJson::object(mapping, "specMapping");
                placement.specMappings.push_back(
                    { ASCJson::requiredString(mapping, "placementGroupId"), catalogStrings(mapping, "specs") });
            }
            catalog.placementTypes.push_back(std::move(placement));
        }
        for (const Json &featureJson : ASCJson::requiredArray(attributes, "features")) {
            (void)ASCJson::object(featureJson, "feature");
            Feature feature { ASCJson::requiredString(featureJson, "featureId"), {} };
            for (const Json &policyJson : ASCJson::requiredArray(featureJson, "placementPolicies")) {
                (void)ASCJson::object(policyJson, "policy");
                Feature::Policy policy { ASCJson::requiredString(policyJson, "placementType"), {} };
                for (const Json &limit : ASCJson::requiredArray(policyJson, "groupLimits")) {
                    (void)ASCJson::object(limit, "limit");
                    policy.groupLimits.push_back({ catalogStrings(limit, "groupIds"),
                        ASCJson::integer(ASCJson::required(limit, "maxCount"), "maxCount") });
                }
                feature.placementPolicies.push_back(std::move(policy));
            }
            catalog.features.push_back(std::move(feature));
        }
    }
    return catalog;
}

// Finds the group and spec for one picture, or throws when no group or more than one fits. The
// returned target holds copies and does not depend on the catalog's lifetime.
ASCLibraryCatalog::Target ASCLibraryCatalog::resolveTarget(const QString &placementType,
    const std::optional<QString> &displayClass, const QString &platform, qint64 width, qint64 height,
    qint64 byteCount) const
{
    // The category follows from the placement type: screenshots have their own, everything else
    // counts as a creative asset.
    const QString category = placementType == QLatin1String("APP_SCREENSHOT")
        ? QStringLiteral("APP_SCREENSHOTS_AND_PREVIEWS")
        : QStringLiteral("CREATIVE_ASSETS");
    // These pointers, like those in limits, refer to the catalog's own lists, which this const
    // method leaves unchanged.
    std::vector<const Placement *> types;
    for (const Placement &type : placementTypes) {
        if (type.placementTypeId == placementType && type.acceptsAssetCategories.contains(category))
            types.push_back(&type);
    }
    std::vector<const Feature::Policy::Limit *> limits;
    for (const Feature &feature : features) {
        if (feature.featureId != QLatin1String("APP_STORE_VERSIONS"))
            continue;
        for (const Feature::Policy &policy : feature.placementPolicies) {
            if (policy.placementType != placementType)
                continue;
            for (const auto &limit : policy.groupLimits)
                limits.push_back(&limit);
        }
    }
    std::vector<Target> candidates;
    for (const Group &group : placementProfileGroups) {
        if (group.platform != platform && group.platform != QLatin1String("ANY"))
            continue;
        // With a display class given, a group that has none is skipped too; without one, groups of
        // every class stay in play.
        if (displayClass && group.displayClassId != displayClass)
            continue;
        // The first limit naming the group decides, even if a later one has another count. A group
        // without a limit, or with a count of zero or less, takes no pictures.
        const auto limit = std::find_if(limits.begin(), limits.end(),
            [&](const auto *entry) { return entry->groupIds.contains(group.placementProfileGroupId); });
        if (limit == limits.end() || (*limit)->maxCount <= 0)
            continue;
        // Gathers the specs mapped to this group from every matching placement type; the set drops
        // repeats.
        QSet<QString> specs;
        for (const Placement *type : types) {
            for (const auto &mapping : type->specMappings) {
                if (mapping.placementGroupId == group.placementProfileGroupId)
                    specs.unite(QSet<QString>(mapping.specs.begin(), mapping.specs.end()));
            }
        }
        if (specs.isEmpty())
            continue;
        for (const Spec &assetSpec : imageSpecs) {
            // Being mapped to the group is not enough: the spec must itself list the placement
            // type and accept the picture.
            if (specs.contains(assetSpec.specId) && assetSpec.compatiblePlacementTypes.contains(placementType)
                && assetSpec.accepts(width, height, byteCount))
                candidates.push_back(
                    { placementType, group.placementProfileGroupId, category, assetSpec, (*limit)->maxCount });
        }
    }
    // Ambiguity is counted in groups, not candidates: two specs in one group are fine, one spec
    // fitting two groups is not.
    QSet<QString> groups;
    for (const Target &candidate : candidates)
        groups.insert(candidate.groupID);
    if (groups.size() != 1)
        throw ASCLibraryFailure(QStringLiteral("App Store Connect has no unambiguous supported format for %1 × %2 in "
                                               "this destination. Refresh the catalog or check the selected format.")
                                    .arg(width)
                                    .arg(height));
    // Among several specs of the one group, the lowest specId wins, whatever order the catalog
    // lists them in. The comparison is by text, so "10" comes before "9"; equal identifiers keep
    // their catalog order.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Target &a, const Target &b) { return a.assetSpec.specId < b.assetSpec.specId; });
    // One group means at least one candidate, so front() has an element to return.
    return candidates.front();
}
