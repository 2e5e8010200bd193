/*
 * Checks the rules that need no server: how JSON answers become records, when records count as
 * equal, when a set matches the staged files, and when languages outside the selection block a
 * publish. The tests build records from JSON text or through watchShot and pass them straight to
 * static functions of the class. Most checks are tables in which a row names its case. Where a
 * function reports by throwing, failureText turns the exception into text, and empty text stands
 * for success.
 */
#include "AppStoreTestSupport.h"
#include "appstore/ASCJson.h"
#include "appstore/ASCWatchScreenshotReplacement.h"

#include <gtest/gtest.h>

namespace {

using Watch = ASCWatchScreenshotReplacement;
using Json = nlohmann::json;

// Strict means that a required member must be there with the right name and type, while unknown
// members are ignored. The tolerance for absent or null applies to optional members alone.
TEST(WatchSetRecords, AnswersDecodeStrictlyAndOptionalMembersMayBeAbsentOrNull)
{
    struct Case {
        const char *name;
        const char *json;
        bool decodes;
    };
    // The attributes object is required although it may be empty. Within it, a present imageAsset
    // needs both dimensions as numbers, so a width of 410 without a height is refused, and so is
    // "410" as text. Member names are case-sensitive: "ID" does not stand in for "id". An upload
    // operation needs more than its method, but its length may be null.
    const Case shots[] = {
        { "empty attributes", R"({"id":"s","attributes":{}})", true },
        { "no attributes", R"({"id":"s"})", false },
        { "delivery empty", R"({"id":"s","attributes":{"assetDeliveryState":{}}})", true },
        { "delivery null", R"({"id":"s","attributes":{"assetDeliveryState":null}})", true },
        { "width only", R"({"id":"s","attributes":{"imageAsset":{"width":410}}})", false },
        { "width as text", R"({"id":"s","attributes":{"imageAsset":{"width":"410","height":502}}})", false },
        { "id in other case", R"({"ID":"s","attributes":{}})", false },
        { "id null", R"({"id":null,"attributes":{}})", false },
        { "unknown keys", R"({"id":"s","type":"appScreenshots","attributes":{"x":1}})", true },
        { "bad operation", R"({"id":"s","attributes":{"uploadOperations":[{"method":"PUT"}]}})", false },
        { "good operation",
            R"({"id":"s","attributes":{"uploadOperations":[{"method":"PUT","url":"https://h/u","length":null}]}})",
            true },
    };
    for (const Case &c : shots)
        EXPECT_EQ(failureText([&] { (void)Watch::Shot::fromJson(Json::parse(c.json)); }).isEmpty(), c.decodes)
            << c.name;

    // Absent members must stay unset, so that later code can tell "not reported" from an empty
    // value.
    const Watch::Shot empty = Watch::Shot::fromJson(Json::parse(R"({"id":"s","attributes":{}})"));
    EXPECT_FALSE(empty.attributes.fileName || empty.attributes.sourceFileChecksum || empty.attributes.assetDeliveryState
        || empty.attributes.imageAsset || empty.attributes.uploadOperations);
    const Watch::Shot emptyDelivery
        = Watch::Shot::fromJson(Json::parse(R"({"id":"s","attributes":{"assetDeliveryState":{}}})"));
    // The delivery object and the state inside it are optional separately: an empty object is
    // kept, yet deliveryState() still has nothing to give.
    EXPECT_TRUE(emptyDelivery.attributes.assetDeliveryState);
    EXPECT_FALSE(emptyDelivery.deliveryState());

    // The app's ID is read through relationships, app and data, and a gap in the two steps tried
    // here fails the decoding.
    const Case versions[] = {
        { "whole", R"({"attributes":{"platform":"IOS"},"relationships":{"app":{"data":{"id":"a"}}}})", true },
        { "no relationships", R"({"attributes":{"platform":"IOS"}})", false },
        { "app without data", R"({"attributes":{"platform":"IOS"},"relationships":{"app":{}}})", false },
    };
    for (const Case &c : versions)
        EXPECT_EQ(failureText([&] { (void)Watch::Version::fromJson(Json::parse(c.json)); }).isEmpty(), c.decodes)
            << c.name;
    // A null appVersionState is read as absent, which leaves appStoreState available to decide
    // whether the version is editable.
    const Watch::Version version = Watch::Version::fromJson(Json::parse(
        R"({"attributes":{"platform":"IOS","appVersionState":null,"appStoreState":"REJECTED"},"relationships":{"app":{"data":{"id":"a"}}}})"));
    EXPECT_FALSE(version.appVersionState);
    EXPECT_EQ(version.appStoreState, QString("REJECTED"));
    EXPECT_EQ(version.appID, "a");
}

// Inventories read at different times are compared to notice changes. If the delivery state or the
// dimensions took part, a screenshot that merely finished processing between two reads would look
// like a changed destination.
TEST(WatchSetRecords, ScreenshotsCompareByIdentityNotByProcessing)
{
    const auto shot = [](const char *json) { return Watch::Shot::fromJson(Json::parse(json)); };
    const Watch::Shot a = shot(
        R"({"id":"1","attributes":{"fileName":"f","sourceFileChecksum":"c","assetDeliveryState":{"state":"COMPLETE"},"imageAsset":{"width":410,"height":502}}})");
    const Watch::Shot aProcessing
        = shot(R"({"id":"1","attributes":{"fileName":"f","sourceFileChecksum":"c","assetDeliveryState":{}}})");
    // A missing file name is a difference of its own; it does not act as a wildcard for "f".
    const Watch::Shot unnamed = shot(R"({"id":"1","attributes":{"sourceFileChecksum":"c"}})");
    const Watch::Shot b = shot(R"({"id":"2","attributes":{"fileName":"f","sourceFileChecksum":"c"}})");
    // "é" composed and decomposed are one name.
    const Watch::Shot composed = shot("{\"id\":\"1\",\"attributes\":{\"fileName\":\"\xC3\xA9\"}}");
    // The first name is the single code point U+00E9, the second is "e" followed by the combining
    // accent U+0301. A plain QString comparison would see one unit against two, so equality here
    // depends on normalising the names.
    const Watch::Shot decomposed = shot("{\"id\":\"1\",\"attributes\":{\"fileName\":\"e\xCC\x81\"}}");
    EXPECT_EQ(a, aProcessing);
    EXPECT_NE(a, unnamed);
    EXPECT_NE(a, b);
    EXPECT_EQ(composed, decomposed);
    // The same two screenshots in another order make a different set, and the next checks show
    // that the difference carries up to the localization holding it.
    const Watch::ScreenshotSet ab { "set", "APP_WATCH_ULTRA", { a, b } };
    const Watch::ScreenshotSet ba { "set", "APP_WATCH_ULTRA", { b, a } };
    EXPECT_NE(ab, ba);
    EXPECT_NE((Watch::Localization { "l", "de-DE", { ab } }), (Watch::Localization { "l", "de-DE", { ba } }));
    EXPECT_EQ((Watch::Localization { "l", "de-DE", { ab } }), (Watch::Localization { "l", "de-DE", { ab } }));
}

// Builds a screenshot with just the parts a case needs. A missing state leaves out the whole
// delivery object, and a missing size leaves out the image asset, as in an answer given before
// processing ends.
Watch::Shot watchShot(const QString &id, std::optional<QString> checksum, std::optional<QString> state,
    std::optional<std::pair<int, int>> size = std::nullopt)
{
    Watch::Shot shot { id, {} };
    shot.attributes.sourceFileChecksum = std::move(checksum);
    if (state)
        shot.attributes.assetDeliveryState = Watch::Shot::Attributes::Delivery { state };
    if (size)
        shot.attributes.imageAsset = Watch::Shot::Attributes::Image { size->first, size->second };
    return shot;
}

TEST(WatchSetRecords, ASetMatchesOnlyTheStagedFilesInOrderFullyProcessed)
{
    // The checksums are short made-up texts, which is enough because setsMatch compares them as
    // text and does not open the files.
    const Watch::File one { "a.png", Watch::Size::ultra, "aaaa" };
    const Watch::File two { "b.png", Watch::Size::ultra, "bbbb" };
    const auto set = [](std::vector<Watch::Shot> shots, const char *type = "APP_WATCH_ULTRA") {
        return Watch::ScreenshotSet { "set", type, std::move(shots) };
    };
    // Upper case here against "aaaa" in the staged file, so the matching rows also prove that
    // letter case is ignored.
    const Watch::Shot a = watchShot("1", "AAAA", "COMPLETE");
    const Watch::Shot b = watchShot("2", "bbbb", "COMPLETE");
    struct Case {
        const char *name;
        std::vector<Watch::ScreenshotSet> sets;
        std::vector<Watch::File> files;
        Watch::Size size;
        // Without a value the screenshot IDs are not looked at; with one, they must be the same
        // IDs in the same order.
        std::optional<QStringList> expected;
        bool matches;
    };
    // A match needs exactly one set of the right display type, with as many screenshots as files,
    // and in each position an equal checksum and the COMPLETE state. A second set spoils the match
    // even when it is empty. No files against one empty set is a match, since there is nothing
    // left to compare.
    const Case cases[] = {
        { "same files, checksum case ignored", { set({ a, b }) }, { one, two }, Watch::Size::ultra, std::nullopt,
            true },
        { "two sets", { set({ a, b }), set({}) }, { one, two }, Watch::Size::ultra, std::nullopt, false },
        { "other display type", { set({ a, b }, "APP_WATCH_SERIES_7") }, { one, two }, Watch::Size::series4,
            std::nullopt, false },
        { "other order", { set({ b, a }) }, { one, two }, Watch::Size::ultra, std::nullopt, false },
        { "no checksum", { set({ watchShot("1", std::nullopt, "COMPLETE"), b }) }, { one, two }, Watch::Size::ultra,
            std::nullopt, false },
        { "still processing", { set({ watchShot("1", "aaaa", "UPLOAD_COMPLETE"), b }) }, { one, two },
            Watch::Size::ultra, std::nullopt, false },
        { "empty set, no files", { set({}) }, {}, Watch::Size::ultra, std::nullopt, true },
        { "expected IDs", { set({ a, b }) }, { one, two }, Watch::Size::ultra, QStringList { "1", "2" }, true },
        { "other IDs", { set({ a, b }) }, { one, two }, Watch::Size::ultra, QStringList { "7", "8" }, false },
        { "fewer screenshots", { set({ a }) }, { one, two }, Watch::Size::ultra, std::nullopt, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Watch::setsMatch(c.sets, c.files, c.size, c.expected), c.matches) << c.name;
}

// The list of languages given to the check names those being replaced. Screenshots in other
// languages stay, so they have to agree with the target size, which is series7 throughout this
// table.
TEST(WatchSetRecords, LanguagesLeftAloneMustShowTheTargetSize)
{
    const auto localization = [](const char *id, const char *locale, std::vector<Watch::ScreenshotSet> sets) {
        return Watch::Localization { id, locale, std::move(sets) };
    };
    const Watch::Shot series7Sized = watchShot("1", "c", "COMPLETE", std::make_pair(396, 484));
    const Watch::Shot ultraSized = watchShot("2", "c", "COMPLETE", std::make_pair(410, 502));
    // The inventory below has fr-FR before es-ES, so this text also fixes that languages are
    // listed in sorted order.
    const QString otherSize = "Apple Watch screenshots in es-ES, fr-FR use another size. Include those languages "
                              "with matching new artboards, or use their existing size.";
    struct Case {
        const char *name;
        std::vector<Watch::Localization> inventory;
        QString text;
    };
    // The set's type and the pixel size must both fit. 410 by 502 pixels in a SERIES_7 set is
    // refused, and so is 396 by 484 in an ULTRA set. A completed screenshot without dimensions is
    // judged by its set's type, but one not known to be complete cannot be confirmed and gives a
    // separate message. Empty sets are ignored whatever their type.
    const Case cases[] = {
        { "empty set of any type", { localization("1", "fr-FR", { { "s", "APP_WATCH_SERIES_3", {} } }) }, "" },
        { "complete without size",
            { localization("1", "fr-FR", { { "s", "APP_WATCH_SERIES_7", { watchShot("3", "c", "COMPLETE") } } }) },
            "" },
        { "unprocessed without size",
            { localization("1", "fr-FR", { { "s", "APP_WATCH_SERIES_7", { watchShot("3", "c", std::nullopt) } } }) },
            "Cannot confirm the Apple Watch screenshot size in fr-FR. Review those screenshots in App Store Connect "
            "and retry." },
        { "other pixel size in the target type",
            { localization("1", "fr-FR", { { "s", "APP_WATCH_SERIES_7", { ultraSized } } }),
                localization("2", "es-ES", { { "t", "APP_WATCH_ULTRA", { series7Sized } } }) },
            otherSize },
        { "covered language never examined",
            { localization("1", "de-DE", { { "s", "APP_WATCH_ULTRA", { watchShot("3", "c", std::nullopt) } } }) }, "" },
    };
    // Only de-DE is being replaced, which is why its unconfirmed screenshot in the last row raises
    // no error.
    for (const Case &c : cases)
        EXPECT_EQ(
            failureText([&] { Watch::checkOtherLocalesSize(c.inventory, { "de-DE" }, Watch::Size::series7); }), c.text)
            << c.name;
}

} // namespace
