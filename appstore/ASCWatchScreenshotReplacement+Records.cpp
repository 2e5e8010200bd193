/*
 * Turns App Store Connect JSON into the records the replacement run works on, and defines when two
 * of them count as equal. The fromJson functions keep fields that may be missing as optionals, so
 * later code can tell absent from present. Equality nests: a localization compares its sets, and a
 * set compares its shots. The run uses this to compare fresh reads with the planned inventory and
 * notice a changed destination.
 */
#include "appstore/ASCJson.h"
#include "appstore/ASCWatchScreenshotReplacement.h"

namespace {

using Watch = ASCWatchScreenshotReplacement;
using Json = nlohmann::json;

// Canonically equivalent texts are the same text; no case folding.
bool watchSameText(const QString &a, const QString &b)
{
    // Normalizing runs only when the plain comparison fails. For example, U+00E9 equals "e"
    // followed by U+0301, while "A" and "a" differ.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool watchSameOptionalText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two missing values are equal, but a missing value and an empty string are not.
    if (!a || !b)
        return !a && !b;
    return watchSameText(*a, *b);
}

} // namespace

Watch::Shot Watch::Shot::fromJson(const Json &json)
{
    (void)ASCJson::object(json, "appScreenshot");
    Shot shot;
    shot.id = ASCJson::requiredString(json, "id");
    const Json &attributes = ASCJson::object(ASCJson::required(json, "attributes"), "attributes");
    shot.attributes.fileName = ASCJson::optionalString(attributes, "fileName");
    shot.attributes.sourceFileChecksum = ASCJson::optionalString(attributes, "sourceFileChecksum");
    if (const Json *delivery = ASCJson::optional(attributes, "assetDeliveryState")) {
        (void)ASCJson::object(*delivery, "assetDeliveryState");
        shot.attributes.assetDeliveryState = Attributes::Delivery { ASCJson::optionalString(*delivery, "state") };
    }
    if (const Json *image = ASCJson::optional(attributes, "imageAsset")) {
        (void)ASCJson::object(*image, "imageAsset");
        shot.attributes.imageAsset = Attributes::Image { ASCJson::integer(ASCJson::required(*image, "width"), "width"),
            ASCJson::integer(ASCJson::required(*image, "height"), "height") };
    }
    if (const Json *operations = ASCJson::optional(attributes, "uploadOperations")) {
        std::vector<ASCAPIClient::UploadOperation> list;
        for (const Json &operation : ASCJson::array(*operations, "uploadOperations"))
            list.push_back(ASCAPIClient::UploadOperation::fromJson(operation));
        // A missing list stays nullopt, while an empty array becomes an empty vector;
        // uploadScreenshot rejects both.
        shot.attributes.uploadOperations = std::move(list);
    }
    return shot;
}

std::optional<QString> Watch::Shot::deliveryState() const
{
    // Nullopt covers both a missing delivery block and a block without a state. Comparing it with
    // "COMPLETE" or "FAILED" is then simply false.
    if (!attributes.assetDeliveryState)
        return std::nullopt;
    return attributes.assetDeliveryState->state;
}

bool operator==(const Watch::Shot &a, const Watch::Shot &b)
{
    // Delivery state, image size and upload operations are left out on purpose of identity: a shot
    // that moves to "COMPLETE" between two reads still equals its earlier copy, but a new checksum
    // or file name makes it differ.
    return watchSameText(a.id, b.id) && watchSameOptionalText(a.attributes.fileName, b.attributes.fileName)
        && watchSameOptionalText(a.attributes.sourceFileChecksum, b.attributes.sourceFileChecksum);
}

bool operator==(const Watch::ScreenshotSet &a, const Watch::ScreenshotSet &b)
{
    // Shots are compared in order, so [A, B] and [B, A] are different sets and a mere reordering
    // counts as a change.
    return watchSameText(a.id, b.id) && watchSameText(a.displayType, b.displayType) && a.shots == b.shots;
}

bool operator==(const Watch::Localization &a, const Watch::Localization &b)
{
    return watchSameText(a.id, b.id) && watchSameText(a.locale, b.locale) && a.sets == b.sets;
}

Watch::Version Watch::Version::fromJson(const Json &json)
{
    (void)ASCJson::object(json, "appStoreVersion");
    Version version;
    const Json &attributes = ASCJson::object(ASCJson::required(json, "attributes"), "attributes");
    version.platform = ASCJson::requiredString(attributes, "platform");
    version.appStoreState = ASCJson::optionalString(attributes, "appStoreState");
    version.appVersionState = ASCJson::optionalString(attributes, "appVersionState");
    const Json &relationships = ASCJson::object(ASCJson::required(json, "relationships"), "relationships");
    const Json &app = ASCJson::object(ASCJson::required(relationships, "app"), "app");
    const Json &data = ASCJson::object(ASCJson::required(app, "data"), "data");
    // The owning app is taken from relationships.app.data.id. Planning and publishing both compare
    // it, so the version response has to carry that relationship.
    version.appID = ASCJson::requiredString(data, "id");
    return version;
}

Watch::LocaleResource Watch::LocaleResource::fromJson(const Json &json)
{
    (void)ASCJson::object(json, "appStoreVersionLocalization");
    const QString id = ASCJson::requiredString(json, "id");
    const Json &attributes = ASCJson::object(ASCJson::required(json, "attributes"), "attributes");
    return { id, ASCJson::requiredString(attributes, "locale") };
}

Watch::SetResource Watch::SetResource::fromJson(const Json &json)
{
    (void)ASCJson::object(json, "appScreenshotSet");
    const QString id = ASCJson::requiredString(json, "id");
    const Json &attributes = ASCJson::object(ASCJson::required(json, "attributes"), "attributes");
    return { id, ASCJson::requiredString(attributes, "screenshotDisplayType") };
}
