/*
 * Turns JSON into the contents of a FakeAppStoreConnect and back again. A seed, from defaults or a
 * file, goes through apply, which fills the fake list by list and builds the screenshot catalog;
 * state writes out what the fake holds, and restore reads that back, leaving the lists of the same
 * shape to apply. The order inside apply matters: screenshots are resolved through the
 * localizations, versions and libraries added before them. Problems come back as text and nullopt
 * means success, but entries added before a problem stay in the fake.
 */
#include "tests/support/FakeAscSeed.h"

#include "tests/support/FakeAppStoreConnect.h"

#include <QCryptographicHash>
#include <algorithm>
#include <map>

namespace FakeAscSeed {

namespace {

using Json = nlohmann::json;

// Gives nullopt for a missing key, a null, a value of another type, and an object that is not a
// JSON object at all, since find then returns end. An empty string still counts as text.
std::optional<QString> seedText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// Writes an absent value as null, which seedText reads back as nullopt, so absent and empty texts
// stay apart across state and restore.
Json seedOptional(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json();
}

// Builds the ID that ties a placed screenshot to its catalog format. apply calls it for both, so
// the two agree only while group and size are the same: IPHONE_69 with 1320 and 2868 gives
// "iphone_69-1320x2868".
QString seedFormatID(const QString &groupID, int width, int height)
{
    return QStringLiteral("%1-%2x%3").arg(groupID.toLower()).arg(width).arg(height);
}

Json seedGroup(const char *groupID, const char *platform, const char *displayClass,
    std::initializer_list<std::pair<int, int>> sizes)
{
    Json list = Json::array();
    // Each size is listed upright and turned: { 410, 502 } becomes [410, 502] and [502, 410]. A
    // square would be the same both ways and is listed once.
    for (const auto &[width, height] : sizes) {
        list.push_back(Json::array({ width, height }));
        if (width != height)
            list.push_back(Json::array({ height, width }));
    }
    Json group { { "groupID", groupID }, { "platform", platform }, { "limit", 10 }, { "sizes", list } };
    if (displayClass)
        group["displayClass"] = displayClass;
    return group;
}

// The name App Store Connect gives a text field in its refusals.
QString seedFieldTitle(const QString &field)
{
    if (field == u"description")
        return QStringLiteral("Description");
    if (field == u"promotionalText")
        return QStringLiteral("Promotional Text");
    if (field == u"whatsNew")
        return QStringLiteral("What's New");
    // An empty title marks a field that cannot have a character rule; seedFault reports such a
    // rule as a problem.
    return {};
}

// One rule of the seed's "faults": the next answers of a route, or a refusal of characters.
std::optional<QString> seedFault(const Json &rule, int index, FakeAppStoreConnect &fake)
{
    const auto method = seedText(rule, "method");
    const auto path = seedText(rule, "path");
    const auto status = rule.find("status");
    // A rule with all three is a route fault, and any "field" or "rejectCharacters" beside them is
    // ignored. Anything less falls through to the character rule below.
    if (method && path && status != rule.end() && status->is_number_integer()) {
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Up to 12 significant digits, so whole and fractional seconds both pass through: 2 is
        // sent as "2" and 0.5 as "0.5".
        if (const auto after = rule.find("retryAfter"); after != rule.end() && after->is_number())
            headers.append({ "Retry-After", QByteArray::number(after->get<double>(), 'g', 12) });
        // Missing counts as 1, and the number is held between 1 and 1000: 0 becomes 1, 5000
        // becomes 1000. The route gets that many equal replies.
        const int times = std::clamp(rule.value("times", 1), 1, 1000);
        std::vector<FakeAppStoreConnect::Reply> replies(std::size_t(times),
            FakeAppStoreConnect::error(status->get<int>(), QStringLiteral("SEED_FAULT"),
                QStringLiteral("A fault from the seed."), {}, headers));
        fake.fault(method->toUtf8(), *path, std::move(replies));
        return std::nullopt;
    }
    const auto field = seedText(rule, "field");
    QStringList refused;
    for (const Json &character : rule.value("rejectCharacters", Json::array())) {
        // An empty string must be left out: QString::contains finds it in every text, so the rule
        // would refuse every update that sends the field.
        if (character.is_string() && !character.get_ref<const std::string &>().empty())
            refused.append(QString::fromStdString(character.get<std::string>()));
    }
    if (!field || seedFieldTitle(*field).isEmpty() || refused.isEmpty())
        return QStringLiteral("Fault %1 needs a method, a path and a status, or a field and the characters it refuses.")
            .arg(index);
    // A text update whose field holds one of the characters is refused as App Store Connect does.
    fake.intercept = [earlier = fake.intercept, key = field->toStdString(), title = seedFieldTitle(*field), refused](
                         const FakeAppStoreConnect::Request &request) -> std::optional<FakeAppStoreConnect::Reply> {
        // The capture took the previous hook before this one replaced it. Rules therefore chain,
        // with the earliest asked first: with two rules that both match, the reply comes from the
        // one listed first in the seed.
        if (earlier) {
            if (auto reply = earlier(request))
                return reply;
        }
        if (request.method != "PATCH" || !request.path.startsWith(QLatin1String("/v1/appStoreVersionLocalizations/")))
            return std::nullopt;
        const Json text
            = request.json().value("data", Json::object()).value("attributes", Json::object()).value(key, Json());
        // A field that is not sent, or is sent as null, passes, so clearing a text or changing
        // another one is not refused by this rule.
        if (!text.is_string())
            return std::nullopt;
        const QString sent = QString::fromStdString(text.get<std::string>());
        QStringList found;
        // Collects in the order of the rule, not of the text, and names each listed character once
        // however often it occurs.
        for (const QString &character : refused) {
            if (sent.contains(character))
                found.append(character);
        }
        if (found.isEmpty())
            return std::nullopt;
        // Refusing "<" and ">" in whatsNew, a text with both gives "What's New can't contain the
        // following characters: <, >." The three texts are filled in by one arg call, so a refused
        // "%1" is not taken for a placeholder.
        const QString detail
            = QStringLiteral("%1 can't contain the following %2: %3.")
                  .arg(title, found.size() == 1 ? QStringLiteral("character") : QStringLiteral("characters"),
                      found.join(QStringLiteral(", ")));
        return FakeAppStoreConnect::error(409, QStringLiteral("ENTITY_ERROR.ATTRIBUTE.INVALID"),
            QStringLiteral("An attribute value is invalid."), detail);
    };
    return std::nullopt;
}

} // namespace

Json defaults()
{
    // The entries hang together by ID: loc-en belongs to ver-1, ver-1 to app-1, and app-1 has
    // lib-1. apply follows this chain for the two screenshots, so renaming one ID means renaming
    // it wherever it is used. Their group and size must also stay among the screenshot groups, or
    // their format ID names nothing in the catalog. loc-de has no description, which leaves that
    // text absent.
    return Json {
        { "apps",
            Json::array(
                { { { "id", "app-1" }, { "bundleId", "com.example.glimmet" }, { "name", "Glimmet Example" } } }) },
        { "versions",
            Json::array({ { { "id", "ver-1" }, { "appID", "app-1" }, { "versionString", "1.0" }, { "platform", "IOS" },
                { "appStoreState", "PREPARE_FOR_SUBMISSION" } } }) },
        { "appInfos",
            Json::array(
                { { { "id", "info-1" }, { "appID", "app-1" }, { "locales", Json::array({ "en-US", "de-DE" }) } } }) },
        { "localizations",
            Json::array({ { { "id", "loc-en" }, { "versionID", "ver-1" }, { "locale", "en-US" },
                              { "description", "An example app." } },
                { { "id", "loc-de" }, { "versionID", "ver-1" }, { "locale", "de-DE" } } }) },
        { "assetLibraries", { { "app-1", "lib-1" } } },
        { "screenshotGroups",
            Json::array({ seedGroup("IPHONE_69", "IPHONE_APP_STORE", "IPHONE_DYNAMIC_ISLAND_LARGE_DISPLAY",
                              { { 1320, 2868 }, { 1290, 2796 } }),
                seedGroup("IPHONE_65", "IPHONE_APP_STORE", "IPHONE_FACE_ID_LARGE_DISPLAY",
                    { { 1284, 2778 }, { 1242, 2688 } }),
                seedGroup("IPHONE_DYNAMIC_ISLAND_MEDIUM_PROFILE", "IPHONE_APP_STORE",
                    "IPHONE_DYNAMIC_ISLAND_MEDIUM_DISPLAY", { { 1206, 2622 }, { 1179, 2556 } }),
                seedGroup("IPAD_13", "IPAD_APP_STORE", "IPAD_13_DISPLAY", { { 2064, 2752 }, { 2048, 2732 } }),
                seedGroup("WATCH_ULTRA", "WATCH_APP_STORE", nullptr, { { 410, 502 } }) }) },
        { "screenshots",
            Json::array({ { { "localizationID", "loc-en" }, { "group", "IPHONE_69" }, { "fileName", "Earlier 1.png" },
                              { "size", Json::array({ 1320, 2868 }) } },
                { { "localizationID", "loc-en" }, { "group", "IPHONE_69" }, { "fileName", "Earlier 2.png" },
                    { "size", Json::array({ 1320, 2868 }) } } }) },
    };
}

// Adds to what the fake already holds: the lists grow, equal keys in the library and format maps
// are overwritten, and the catalog is replaced as a whole if the seed brings sizes. It stops at
// the first problem. IDs are taken as given, without a look for duplicates.
std::optional<QString> apply(const Json &seed, FakeAppStoreConnect &fake)
{
    if (!seed.is_object())
        return QStringLiteral("The seed is not a JSON object.");
    // A missing key or one that is not an array reads as an empty list, so a seed may leave out
    // whatever it does not need. restore relies on this when it passes only some of the lists.
    const auto list = [&](const char *key) {
        const auto found = seed.find(key);
        return found != seed.end() && found->is_array() ? *found : Json::array();
    };
    // The index counts from zero within its list: a second app without a bundle ID gives: Entry 1
    // of "apps" lacks a required text.
    const auto problem = [](const char *what, int index) {
        return QStringLiteral("Entry %1 of \"%2\" lacks a required text.").arg(index).arg(QString::fromLatin1(what));
    };
    int index = 0;
    for (const Json &entry : list("apps")) {
        const auto id = seedText(entry, "id");
        const auto bundle = seedText(entry, "bundleId");
        if (!id || !bundle)
            return problem("apps", index);
        fake.apps.push_back({ *id, *bundle, seedText(entry, "name").value_or(*bundle) });
        ++index;
    }
    index = 0;
    for (const Json &entry : list("versions")) {
        const auto id = seedText(entry, "id");
        const auto app = seedText(entry, "appID");
        if (!id || !app)
            return problem("versions", index);
        // Version string and platform have fallbacks, but the two states stay absent when the seed
        // does not give them, so a version can carry either, both or neither.
        fake.versions.push_back({ *id, *app, seedText(entry, "versionString").value_or(QStringLiteral("1.0")),
            seedText(entry, "platform").value_or(QStringLiteral("IOS")), seedText(entry, "appStoreState"),
            seedText(entry, "appVersionState") });
        ++index;
    }
    index = 0;
    for (const Json &entry : list("appInfos")) {
        const auto id = seedText(entry, "id");
        const auto app = seedText(entry, "appID");
        if (!id || !app)
            return problem("appInfos", index);
        QStringList locales;
        // Locales that are not text are passed over instead of failing the entry.
        for (const Json &locale : entry.value("locales", Json::array())) {
            if (locale.is_string())
                locales.append(QString::fromStdString(locale.get<std::string>()));
        }
        fake.appInfos.push_back({ *id, *app, locales });
        ++index;
    }
    index = 0;
    for (const Json &entry : list("localizations")) {
        const auto id = seedText(entry, "id");
        const auto version = seedText(entry, "versionID");
        const auto locale = seedText(entry, "locale");
        if (!id || !version || !locale)
            return problem("localizations", index);
        fake.localizations.push_back({ *id, *version, *locale, seedText(entry, "description"),
            seedText(entry, "promotionalText"), seedText(entry, "whatsNew") });
        ++index;
    }
    // An object from app ID to library ID, not a list. It has to be read before the screenshots,
    // which are refused if their app has no library here. Values that are not text are passed
    // over.
    if (const auto libraries = seed.find("assetLibraries"); libraries != seed.end() && libraries->is_object()) {
        for (const auto &[app, library] : libraries->items()) {
            if (library.is_string())
                fake.assetLibraries[QString::fromStdString(app)] = QString::fromStdString(library.get<std::string>());
        }
    }

    // The catalog: one format per size, each group taking its sizes.
    Json formats = Json::array();
    Json profiles = Json::array();
    Json mappings = Json::array();
    Json limits = Json::array();
    index = 0;
    for (const Json &entry : list("screenshotGroups")) {
        const auto group = seedText(entry, "groupID");
        const auto platform = seedText(entry, "platform");
        if (!group || !platform)
            return problem("screenshotGroups", index);
        // Holds the format IDs of this group alone, for its mapping, while formats gathers those
        // of all groups.
        Json formatIDs = Json::array();
        for (const Json &size : entry.value("sizes", Json::array())) {
            if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() || !size[1].is_number_integer())
                return QStringLiteral("A size of group %1 is not [width, height].").arg(*group);
            const int width = size[0].get<int>();
            const int height = size[1].get<int>();
            // Each side must be from 1 to 10000; one bad size ends the whole seed, not just its
            // group.
            if (width <= 0 || height <= 0 || width > 10000 || height > 10000)
                return QStringLiteral("A size of group %1 is out of range.").arg(*group);
            // The group is part of the ID, so the same size in two groups makes two catalog
            // formats.
            const QString formatID = seedFormatID(*group, width, height);
            formats.push_back({ { "specId", formatID.toStdString() },
                { "dimensions",
                    { { "minWidth", width }, { "maxWidth", width }, { "minHeight", height },
                        { "maxHeight", height } } },
                { "compatiblePlacementTypes", Json::array({ "APP_SCREENSHOT" }) }, { "alphaAllowed", false },
                { "fileExtensions", Json::array({ "png" }) }, { "maxFileSize", 1 << 24 } });
            formatIDs.push_back(formatID.toStdString());
            // Keyed by size alone: when two groups share a size, the later group's format is the
            // one found here.
            fake.formatIDsBySize[{ width, height }] = formatID;
        }
        Json profile { { "placementProfileGroupId", group->toStdString() }, { "platform", platform->toStdString() } };
        if (const auto displayClass = seedText(entry, "displayClass"))
            profile["displayClassId"] = displayClass->toStdString();
        profiles.push_back(std::move(profile));
        mappings.push_back({ { "placementGroupId", group->toStdString() }, { "specs", formatIDs } });
        // The type is looked at first because value("limit", 10) throws on a text. A missing,
        // null, textual or fractional limit gives 10; an integer is taken as it is.
        const int limit = entry.value("limit", Json(10)).is_number_integer() ? entry.value("limit", 10) : 10;
        limits.push_back({ { "groupIds", Json::array({ group->toStdString() }) }, { "maxCount", limit } });
        ++index;
    }
    // Without any size the catalog in the fake is left alone. restore depends on that, as it
    // passes no groups and fills in the saved catalog itself.
    if (!formats.empty()) {
        fake.refData = { Json { { "attributes",
            { { "imageSpecs", formats }, { "placementProfileGroups", profiles },
                { "placementTypes",
                    Json::array({ { { "placementTypeId", "APP_SCREENSHOT" },
                        { "acceptsAssetCategories", Json::array({ "APP_SCREENSHOTS_AND_PREVIEWS" }) },
                        { "specMappings", mappings } } }) },
                { "features",
                    Json::array({ { { "featureId", "APP_STORE_VERSIONS" },
                        { "placementPolicies",
                            Json::array({ { { "placementType", "APP_SCREENSHOT" },
                                { "groupLimits", limits } } }) } } }) } } } } };
    }

    // Screenshots already placed: a processed library image each, in the order listed.
    index = 0;
    for (const Json &entry : list("screenshots")) {
        const auto localization = seedText(entry, "localizationID");
        const auto group = seedText(entry, "group");
        const Json size = entry.value("size", Json::array());
        if (!localization || !group || !size.is_array() || size.size() != 2 || !size[0].is_number_integer()
            || !size[1].is_number_integer())
            return problem("screenshots", index);
        // Follows localization, version, app and library, as in loc-en, ver-1, app-1, lib-1. A
        // break at any point leaves library at the end of the map, so the one test below covers an
        // unknown localization, an unknown version and an app without a library.
        const FakeAppStoreConnect::Localization *owner = fake.localization(*localization);
        const auto version = owner ? std::find_if(fake.versions.begin(), fake.versions.end(),
                                 [&](const auto &v) { return v.id == owner->versionID; })
                                   : fake.versions.end();
        const auto library
            = version != fake.versions.end() ? fake.assetLibraries.find(version->appID) : fake.assetLibraries.end();
        if (library == fake.assetLibraries.end())
            return QStringLiteral("Screenshot %1 names a localization without an asset library.").arg(index);
        // The image starts out as COMPLETE with its format already set, as if uploaded and
        // processed. The format ID is only computed, not looked up in the catalog.
        FakeAppStoreConnect::LibraryImage image { fake.nextID(QStringLiteral("image")), library->second,
            seedText(entry, "fileName").value_or(QStringLiteral("Screenshot.png")), 1, "APP_SCREENSHOTS_AND_PREVIEWS",
            QStringLiteral("Seed-%1").arg(index), QStringLiteral("COMPLETE"),
            seedFormatID(*group, size[0].get<int>(), size[1].get<int>()) };
        fake.libraryImages.push_back(image);
        // Uses the ID of the local image, which is still intact because the list received a copy.
        fake.libraryPlacements.push_back({ fake.nextID(QStringLiteral("placement")), *localization, image.id,
            QStringLiteral("APP_SCREENSHOT"), *group });
        ++index;
    }
    index = 0;
    for (const Json &rule : list("faults")) {
        if (const auto problem = seedFault(rule, index, fake))
            return problem;
        ++index;
    }
    return std::nullopt;
}

// Writes the apps, versions, App Information, texts and libraries in the shape apply reads, with
// the rest in forms that only restore reads. Faults are not included, so a fake taken up from a
// state no longer has the seed's scripted answers.
Json state(const FakeAppStoreConnect &fake)
{
    Json apps = Json::array();
    for (const auto &app : fake.apps)
        apps.push_back({ { "id", app.id.toStdString() }, { "bundleId", app.bundleId.toStdString() },
            { "name", app.name.toStdString() } });
    Json versions = Json::array();
    for (const auto &version : fake.versions) {
        versions.push_back({ { "id", version.id.toStdString() }, { "appID", version.appID.toStdString() },
            { "versionString", version.versionString.toStdString() }, { "platform", version.platform.toStdString() },
            { "appStoreState", seedOptional(version.appStoreState) },
            { "appVersionState", seedOptional(version.appVersionState) } });
    }
    Json appInfos = Json::array();
    for (const auto &info : fake.appInfos) {
        Json locales = Json::array();
        for (const QString &locale : info.locales)
            locales.push_back(locale.toStdString());
        appInfos.push_back(
            { { "id", info.id.toStdString() }, { "appID", info.appID.toStdString() }, { "locales", locales } });
    }
    Json localizations = Json::array();
    for (const auto &entry : fake.localizations) {
        Json placements = Json::object();
        for (const auto &placement : fake.placementsOf(entry.id)) {
            // A placement without an image, or with one that is no longer in the library, finds
            // nothing and is written without a file name.
            const auto image = std::find_if(fake.libraryImages.begin(), fake.libraryImages.end(),
                [&](const auto &i) { return placement.imageID && i.id == *placement.imageID; });
            // The file name added below is for whoever reads the file; restore takes names from
            // the library images.
            Json shown { { "id", placement.id.toStdString() }, { "state", placement.state.toStdString() },
                { "type", placement.type.toStdString() }, { "imageID", seedOptional(placement.imageID) } };
            if (image != fake.libraryImages.end())
                shown["fileName"] = image->fileName.toStdString();
            // The first placement of a group finds a null here, which push_back turns into an
            // array. Order within a group is kept, while the groups themselves come out sorted by
            // name.
            placements[placement.group.toStdString()].push_back(shown);
        }
        localizations.push_back({ { "id", entry.id.toStdString() }, { "versionID", entry.versionID.toStdString() },
            { "locale", entry.locale.toStdString() }, { "description", seedOptional(entry.description) },
            { "promotionalText", seedOptional(entry.promotionalText) }, { "whatsNew", seedOptional(entry.whatsNew) },
            { "placements", placements } });
    }
    Json libraries = Json::object();
    for (const auto &[app, library] : fake.assetLibraries)
        libraries[app.toStdString()] = library.toStdString();
    // JSON object keys must be text, so the map from size to format is written as a list of
    // entries such as size [1320, 2868] with its ID.
    Json formats = Json::array();
    for (const auto &[size, id] : fake.formatIDsBySize)
        formats.push_back({ { "size", Json::array({ size.first, size.second }) }, { "id", id.toStdString() } });
    Json images = Json::array();
    for (const auto &image : fake.libraryImages) {
        // Once all bytes are there, the MD5 is computed from them. Otherwise the stored checksum
        // is passed on, which is what keeps it for restored images: their bytes are not in the
        // state, so it could not be computed again at the next save.
        std::optional<QString> checksum = image.receivedChecksum;
        if (image.fileSize > 0 && image.received.size() == image.fileSize)
            checksum = QString::fromLatin1(QCryptographicHash::hash(image.received, QCryptographicHash::Md5).toHex());
        images.push_back({ { "id", image.id.toStdString() }, { "libraryID", image.libraryID.toStdString() },
            { "fileName", image.fileName.toStdString() }, { "fileSize", image.fileSize },
            { "category", image.category.toStdString() }, { "referenceName", image.referenceName.toStdString() },
            { "bytesReceived", image.received.size() }, { "checksum", seedOptional(checksum) },
            { "state", image.state.toStdString() }, { "specId", seedOptional(image.specId) },
            { "processedSpecId", seedOptional(image.processedSpecId) } });
    }
    Json sets = Json::array();
    for (const auto &set : fake.screenshotSets) {
        Json shots = Json::array();
        // Screenshots are nested in their set, so the set ID is not repeated in each one. A
        // screenshot whose set is not in the list is not written.
        for (const auto &shot : fake.screenshots) {
            if (shot.setID == set.id)
                shots.push_back({ { "id", shot.id.toStdString() }, { "fileName", shot.fileName.toStdString() },
                    { "fileSize", shot.fileSize }, { "committed", shot.committed } });
        }
        sets.push_back({ { "id", set.id.toStdString() }, { "localizationID", set.localizationID.toStdString() },
            { "displayType", set.displayType.toStdString() }, { "screenshots", shots } });
    }
    // The catalog is written as it stands, not as screenshot groups. The request count is
    // informative only, and restore does not read it.
    return Json { { "apps", apps }, { "versions", versions }, { "appInfos", appInfos },
        { "localizations", localizations }, { "assetLibraries", libraries }, { "catalog", fake.refData },
        { "formats", formats }, { "libraryImages", images }, { "screenshotSets", sets },
        { "nextID", fake.nextIDNumber() }, { "requests", fake.log().size() } };
}

std::optional<QString> restore(const Json &state, FakeAppStoreConnect &fake)
{
    // This key tells a state from a seed: defaults and apply do not know it, so a seed passed as a
    // state is refused here before anything is added.
    if (!state.is_object() || !state.contains("libraryImages"))
        return QStringLiteral("The state is not one that the fake wrote.");
    // Apps, versions, App Information, texts and libraries read as a seed's do.
    Json seed = Json::object();
    // Only these keys may pass. A "screenshots" list would make apply create images and placements
    // under new IDs, beside the saved ones added below. The contains test is needed because
    // operator[] on a const object must not be given a missing key.
    for (const char *key : { "apps", "versions", "appInfos", "localizations", "assetLibraries" }) {
        if (state.contains(key))
            seed[key] = state[key];
    }
    if (const auto problem = FakeAscSeed::apply(seed, fake))
        return problem;
    const auto list = [&](const char *key) {
        const auto found = state.find(key);
        return found != state.end() && found->is_array() ? *found : Json::array();
    };
    // Appends, since apply left the catalog untouched, so the fake should have none of its own at
    // this point.
    for (const Json &resource : list("catalog"))
        fake.refData.push_back(resource);
    for (const Json &format : list("formats")) {
        const Json size = format.value("size", Json::array());
        const auto id = seedText(format, "id");
        // An incomplete format is passed over, while an image without its ID or library, further
        // down, ends the restore.
        if (id && size.is_array() && size.size() == 2 && size[0].is_number_integer() && size[1].is_number_integer())
            fake.formatIDsBySize[{ size[0].get<int>(), size[1].get<int>() }] = *id;
    }
    int index = 0;
    for (const Json &entry : list("libraryImages")) {
        const auto id = seedText(entry, "id");
        const auto library = seedText(entry, "libraryID");
        if (!id || !library)
            return QStringLiteral("Library image %1 lacks its ID or library.").arg(index);
        // The 0 is the file size, replaced below when the entry has an integer one. No bytes are
        // restored, only their checksum.
        FakeAppStoreConnect::LibraryImage image { *id, *library, seedText(entry, "fileName").value_or(QString()), 0,
            seedText(entry, "category").value_or(QString()), seedText(entry, "referenceName").value_or(QString()),
            seedText(entry, "state").value_or(QStringLiteral("COMPLETE")), seedText(entry, "specId") };
        if (const auto size = entry.find("fileSize"); size != entry.end() && size->is_number_integer())
            image.fileSize = size->get<qint64>();
        image.processedSpecId = seedText(entry, "processedSpecId");
        image.receivedChecksum = seedText(entry, "checksum");
        fake.libraryImages.push_back(std::move(image));
        ++index;
    }
    // Each localization's placements, group by group, in their order.
    for (const Json &localization : list("localizations")) {
        const auto localizationID = seedText(localization, "id");
        // apply has already refused localizations without an ID, so in practice the skip is for
        // placements that are not an object.
        const Json groups = localization.value("placements", Json::object());
        if (!localizationID || !groups.is_object())
            continue;
        for (const auto &[group, placements] : groups.items()) {
            if (!placements.is_array())
                continue;
            for (const Json &placement : placements) {
                const auto id = seedText(placement, "id");
                if (!id)
                    return QStringLiteral("A placement of %1 lacks its ID.").arg(*localizationID);
                // A missing image ID is kept as absent, and one that is given is not compared with
                // the images restored above. Type and state fall back to APP_SCREENSHOT and
                // ACTIVE.
                fake.libraryPlacements.push_back({ *id, *localizationID, seedText(placement, "imageID"),
                    seedText(placement, "type").value_or(QStringLiteral("APP_SCREENSHOT")),
                    QString::fromStdString(group), seedText(placement, "state").value_or(QStringLiteral("ACTIVE")) });
            }
        }
    }
    for (const Json &set : list("screenshotSets")) {
        const auto id = seedText(set, "id");
        const auto localizationID = seedText(set, "localizationID");
        const auto displayType = seedText(set, "displayType");
        // Skipping a set also skips the screenshots nested in it, which would otherwise point to a
        // set that does not exist.
        if (!id || !localizationID || !displayType)
            continue;
        fake.screenshotSets.push_back({ *id, *localizationID, *displayType });
        for (const Json &shot : set.value("screenshots", Json::array())) {
            if (const auto shotID = seedText(shot, "id")) {
                FakeAppStoreConnect::Screenshot screenshot;
                screenshot.id = *shotID;
                screenshot.setID = *id;
                screenshot.fileName = seedText(shot, "fileName").value_or(QString());
                if (const auto size = shot.find("fileSize"); size != shot.end() && size->is_number_integer())
                    screenshot.fileSize = size->get<qint64>();
                screenshot.committed = shot.value("committed", false);
                // The state carries no such count, so restored screenshots start at zero.
                screenshot.processingReads = 0;
                fake.screenshots.push_back(std::move(screenshot));
            }
        }
    }
    // Carries the numbering on from the saved number, so that new IDs do not repeat those of
    // restored resources. Nothing before this draws an ID: apply does so only for screenshots,
    // which the seed above leaves out.
    if (const auto next = state.find("nextID"); next != state.end() && next->is_number_integer())
        fake.continueIDsFrom(next->get<int>());
    return std::nullopt;
}

} // namespace FakeAscSeed
