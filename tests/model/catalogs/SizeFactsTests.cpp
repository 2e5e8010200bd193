/*
 * Compares the shipped preset catalog with a second, handwritten copy of its facts, and checks how
 * catalog JSON is decoded. The first test reads the raw file, because a decoded preset cannot show
 * whether a fact was null or left out. The table tests then look presets up by id and compare
 * facts row by row, along with the lookup functions built on them. Each table is also compared
 * with a count over the whole catalog, so a preset that gains a fact without a matching row fails
 * as well. Changing a fact in the catalog therefore means changing its row here.
 */
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "platform/FileLocations.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using P = ArtboardSizePreset;

// A size left out of a fact is the fault this catalog exists to stop: every entry of the
// shipped file states every fact, a null where none applies.
TEST(SizeFacts, EveryShippedPresetStatesEveryFact)
{
    QFile file(FileLocations::resourcePath(QStringLiteral("ArtboardSizePresets.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const auto entries = nlohmann::json::parse(data.constData(), data.constData() + data.size());
    // Ties the raw file to the decoded catalog. A malformed entry empties the catalog, so such a
    // file fails here at once instead of letting the loop over the presets pass with nothing to
    // check.
    ASSERT_EQ(entries.size(), std::size_t(P::all().size()));
    for (const auto &entry : entries) {
        const std::string id = entry.value("id", std::string());
        // `contains` is true for a key whose value is null, so a stated null passes and a missing
        // key fails.
        for (const char *key : P::factKeys())
            EXPECT_TRUE(entry.contains(key)) << id << " states no " << key;
    }
    for (const auto &preset : P::all()) {
        // A move names a preset of the catalog, with a former size to move from.
        if (preset.formerSizeMovesTo) {
            // For example, app_store_iphone has the former size 1290 x 2796 and moves to
            // app_store_iphone_medium. The rule runs one way: app_store_iphone_medium has a former
            // size too, yet names no move.
            EXPECT_TRUE(P::withID(preset.formerSizeMovesTo).has_value()) << preset.id.toStdString();
            EXPECT_TRUE(preset.formerSize.has_value()) << preset.id.toStdString();
        }
        // An App Store iPhone display type has its own name and display class.
        if (preset.ascIPhoneDisplayType) {
            // This also runs one way: the app_store_iphone_duo presets have a name and a display
            // class but no iPhone display type.
            EXPECT_TRUE(preset.ascDisplayTypeName && preset.ascDisplayClass) << preset.id.toStdString();
        }
    }
}

// The facts as the hand tables held them before they moved into the catalog, for every
// shipped preset: what a table did not list is the table's own fallback.
TEST(SizeFacts, EveryPresetKeepsTheFactsItHadBeforeTheyMovedIntoTheCatalog)
{
    const QString large = QStringLiteral("iPhone 6.9\u2033 for App Store");
    const QString faceID = QStringLiteral("iPhone 6.5\u2033 for App Store");
    const QString medium = QStringLiteral("iPhone Medium for App Store");
    const QString landscape = QStringLiteral(" (Landscape)");
    const QString duo = QStringLiteral("iPhone Duo");
    using IPhone = P::IPhoneDisplayType;
    using Style = P::AgentStyle;
    // An empty optional, written as {} or std::nullopt, means that the preset must state no such
    // fact. The name is the exception: left empty, it stands for the preset's own label.
    const struct Row {
        const char *id;
        std::optional<QString> name;
        std::optional<QString> displayClass;
        std::optional<IPhone> iPhone;
        std::optional<Style> style;
        bool upgrades;
        // Width, then height, so a landscape preset holds the portrait pair swapped: 2796 x 1290
        // beside 1290 x 2796.
        std::optional<std::pair<qint64, qint64>> former;
        std::optional<QString> movesTo;
    } rows[] = {
        { "app_store_iphone_medium", medium, "IPHONE_DYNAMIC_ISLAND_MEDIUM_DISPLAY", IPhone::requiredMedium,
            Style::portraitIPhone, true, std::pair { 1290, 2796 }, std::nullopt },
        { "app_store_iphone_medium_landscape", medium + landscape, "IPHONE_DYNAMIC_ISLAND_MEDIUM_DISPLAY",
            IPhone::requiredMedium, Style::device, true, std::pair { 2796, 1290 }, std::nullopt },
        { "app_store_iphone", large, "IPHONE_DYNAMIC_ISLAND_LARGE_DISPLAY", IPhone::larger, Style::portraitIPhone, true,
            std::pair { 1290, 2796 }, "app_store_iphone_medium" },
        { "app_store_iphone_landscape", large + landscape, "IPHONE_DYNAMIC_ISLAND_LARGE_DISPLAY", IPhone::larger,
            Style::device, true, std::pair { 2796, 1290 }, "app_store_iphone_medium_landscape" },
        { "app_store_iphone_6_5", faceID, "IPHONE_FACE_ID_LARGE_DISPLAY", IPhone::larger, Style::portraitIPhone, false,
            {}, {} },
        { "app_store_iphone_6_5_landscape", faceID + landscape, "IPHONE_FACE_ID_LARGE_DISPLAY", IPhone::larger,
            Style::device, false, {}, {} },
        { "app_store_iphone_6_7", {}, {}, {}, Style::portraitIPhone, false, {}, {} },
        { "app_store_iphone_6_1", {}, {}, {}, Style::portraitIPhone, false, {}, {} },
        { "app_store_iphone_5_5", {}, {}, {}, Style::portraitIPhone, false, {}, {} },
        { "app_store_iphone_duo", duo, "IPHONE_DUO", {}, Style::foldable, false, {}, {} },
        { "app_store_iphone_duo_landscape", duo, "IPHONE_DUO", {}, Style::foldable, false, {}, {} },
        { "app_store_iphone_duo_closed", duo, "IPHONE_DUO", {}, Style::foldable, false, {}, {} },
        { "app_store_iphone_duo_closed_landscape", duo, "IPHONE_DUO", {}, Style::foldable, false, {}, {} },
        { "app_store_ipad", {}, "IPAD_13_DISPLAY", {}, Style::device, false, {}, {} },
        { "app_store_ipad_landscape", {}, "IPAD_13_DISPLAY", {}, Style::device, false, {}, {} },
        { "app_store_ipad_12_9", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_ipad_11", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_ipad_11_2388", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_mac", {}, "DEFAULT", {}, Style::device, false, {}, {} },
        { "app_store_mac_2560", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_mac_1440", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_mac_1280", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_apple_watch", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_apple_watch_ultra_3", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_apple_watch_series_11", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_apple_watch_series_9", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_apple_watch_series_6", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_apple_watch_series_3", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_apple_tv", {}, "DEFAULT", {}, Style::device, false, {}, {} },
        { "app_store_visionos", {}, "DEFAULT", {}, {}, false, {}, {} },
        { "google_play_store", {}, {}, {}, Style::device, false, {}, {} },
        { "app_store_header", {}, {}, {}, {}, false, {}, {} },
        { "app_store_search_results", {}, {}, {}, {}, false, {}, {} },
        { "app_store_creative_universal", {}, {}, {}, {}, false, {}, {} },
    };
    // Equal counts, together with the lookup of every row's id below, mean that no preset goes
    // unchecked as long as the ids in the table differ. A new preset needs a row here.
    ASSERT_EQ(std::size(rows), std::size_t(P::all().size()));
    for (const Row &row : rows) {
        const auto preset = P::withID(QString::fromLatin1(row.id));
        ASSERT_TRUE(preset) << row.id;
        // With no name in the row, the function has to fall back to the label, as for
        // app_store_iphone_6_7.
        EXPECT_EQ(ascScreenshotDisplayTypeName(*preset), row.name.value_or(preset->label)) << row.id;
        EXPECT_EQ(ascDisplayClassID(preset->id), row.displayClass) << row.id;
        EXPECT_EQ(preset->ascIPhoneDisplayType, row.iPhone) << row.id;
        // The first set holds the presets with either iPhone type, the second just those marked
        // requiredMedium. So app_store_iphone_6_5, marked larger, belongs to the first and not to
        // the second. An empty `row.iPhone` equals no type, so such a preset must be in neither.
        EXPECT_EQ(ascIPhoneDisplayTypes().contains(preset->id), row.iPhone.has_value()) << row.id;
        EXPECT_EQ(ascRequiredMediumIPhoneTypes().contains(preset->id), row.iPhone == IPhone::requiredMedium) << row.id;
        EXPECT_EQ(preset->agentStyle, row.style) << row.id;
        EXPECT_EQ(preset->upgradesLegacyDevice, row.upgrades) << row.id;
        EXPECT_EQ(preset->formerSize, row.former) << row.id;
        EXPECT_EQ(preset->formerSizeMovesTo, row.movesTo) << row.id;
    }

    // The starter texts, size and top of the title and the subtitle.
    const struct {
        const char *id;
        P::StarterText text;
    } starters[] = {
        { "app_store_iphone_medium", { { 50, 5.89 }, P::StarterLine { 26, 12.1 } } },
        { "app_store_iphone", { { 53, 5.92 }, P::StarterLine { 28, 12.14 } } },
        { "app_store_iphone_6_5", { { 51, 6.2 }, P::StarterLine { 27, 12.42 } } },
        { "app_store_iphone_medium_landscape", { { 50, 6.64 }, P::StarterLine { 26, 20.15 } } },
        { "app_store_iphone_landscape", { { 53, 6.6 }, P::StarterLine { 28, 20.08 } } },
        { "app_store_iphone_6_5_landscape", { { 51, 6.77 }, P::StarterLine { 27, 20.24 } } },
        { "app_store_iphone_duo", { { 67, 6.17 }, P::StarterLine { 35, 13.85 } } },
        { "app_store_iphone_duo_landscape", { { 67, 4.21 }, P::StarterLine { 35, 15.13 } } },
        { "app_store_iphone_duo_closed", { { 47, 7.53 }, P::StarterLine { 25, 15.12 } } },
        { "app_store_iphone_duo_closed_landscape", { { 47, 8.26 }, P::StarterLine { 25, 19.31 } } },
        { "app_store_ipad", { { 67, 4.92 }, P::StarterLine { 35, 12.85 } } },
        { "app_store_ipad_landscape", { { 67, 4.6 }, P::StarterLine { 35, 15.18 } } },
        { "app_store_mac", { { 64, 3.14 }, P::StarterLine { 33, 14.72 } } },
        { "app_store_apple_tv", { { 81, 6.64 }, P::StarterLine { 42, 18.86 } } },
        { "app_store_visionos", { { 81, 6.64 }, P::StarterLine { 42, 18.86 } } },
        { "app_store_apple_watch", { { 17, 10.46 }, std::nullopt } },
        { "google_play_store", { { 40, 5.4 }, P::StarterLine { 21, 12.26 } } },
    };
    // The rows alone would not notice a starter text on a preset they do not list; the count does.
    // Each preset adds 0 or 1.
    int withStarter = 0;
    for (const auto &preset : P::all())
        withStarter += preset.starterText.has_value();
    EXPECT_EQ(withStarter, int(std::size(starters)));
    for (const auto &s : starters)
        EXPECT_EQ(P::withID(QString::fromLatin1(s.id))->starterText, s.text) << s.id;
}

// The display facts the size chooser held per size, now on each of the size's presets;
// no other preset states one.
TEST(SizeFacts, TheChoosersDisplayFactsSitOnEachPresetOfTheSize)
{
    const QString inch = QStringLiteral("\u2033");
    // A diagonal is text with its unit, such as 49mm for the watch, and the scale is a whole
    // number. The two are independent: the Apple TV and Mac rows state a scale and no diagonal.
    const struct {
        const char *id;
        std::optional<QString> diagonal;
        std::optional<qint64> scale;
    } rows[] = {
        { "app_store_iphone_medium", QStringLiteral("6.3") + inch, 3 },
        { "app_store_iphone_medium_landscape", QStringLiteral("6.3") + inch, 3 },
        { "app_store_iphone", QStringLiteral("6.7") + inch, 3 },
        { "app_store_iphone_landscape", QStringLiteral("6.7") + inch, 3 },
        { "app_store_iphone_6_5", QStringLiteral("6.5") + inch, 3 },
        { "app_store_iphone_6_5_landscape", QStringLiteral("6.5") + inch, 3 },
        { "app_store_apple_watch", QStringLiteral("49mm"), 2 },
        { "app_store_ipad", QStringLiteral("13") + inch, 2 },
        { "app_store_ipad_landscape", QStringLiteral("13") + inch, 2 },
        { "app_store_apple_tv", std::nullopt, 2 },
        { "app_store_mac", std::nullopt, 2 },
    };
    // A preset that states either fact counts once, so app_store_apple_tv, with its scale alone,
    // is included. If the count equals the number of rows and the rows match, no other preset
    // states a display fact.
    int stating = 0;
    for (const auto &preset : P::all())
        stating += preset.displayDiagonal || preset.displayScale;
    EXPECT_EQ(stating, int(std::size(rows)));
    for (const auto &row : rows) {
        const auto preset = P::withID(QString::fromLatin1(row.id));
        ASSERT_TRUE(preset) << row.id;
        EXPECT_EQ(preset->displayDiagonal, row.diagonal) << row.id;
        EXPECT_EQ(preset->displayScale, row.scale) << row.id;
    }
}

// A fact of the wrong kind is a malformed entry: the catalog is empty, as for any other.
TEST(SizeFacts, AMalformedFactEmptiesTheCatalogAndTheFactsReadBack)
{
    // Placed in front of each bad entry, so the test tells refusing the whole catalog from merely
    // dropping the entry at fault.
    const char *good = R"({"id": "ok", "label": "OK", "width": 1, "height": 2})";
    // Each entry goes wrong in one fact: an unknown word for a style or type, a pair with one
    // number, a fraction where a whole number belongs, text for a flag, a starter text without a
    // title, a title without its top, a number for text, and a number in quotes.
    for (const char *bad : {
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "agentStyle": "glossy"})",
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "ascIPhoneDisplayType": "small"})",
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "formerSize": [1290]})",
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "formerSize": [1290.5, 2796]})",
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "upgradesLegacyDevice": "yes"})",
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "starterText": {"subtitle": null}})",
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "starterText": {"title": {"size": 5}}})",
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "displayDiagonal": 6.3})",
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "displayScale": 2.5})",
             R"({"id": "x", "label": "X", "width": 1, "height": 2, "displayScale": "3"})",
         }) {
        // Starting from a QByteArray makes each + append to it; two plain char pointers could not
        // be added. The result has the form [good,bad].
        const QByteArray data = QByteArray("[") + good + "," + bad + "]";
        EXPECT_FALSE(P::decodeCatalog(data).has_value()) << bad;
    }

    const auto decoded = P::decodeCatalog(R"([{"id": "x", "label": "X", "width": 1, "height": 2,
        "ascDisplayTypeName": "Name", "ascDisplayClass": "DEFAULT", "ascIPhoneDisplayType": "larger",
        "starterText": {"title": {"size": 40, "top": 5.4}, "subtitle": null}, "agentStyle": "foldable",
        "upgradesLegacyDevice": true, "formerSize": [3, 4], "formerSizeMovesTo": "y",
        "displayDiagonal": "6.3\u2033", "displayScale": 3}])");
    ASSERT_TRUE(decoded && decoded->size() == 1);
    const P &x = decoded->front();
    // A null subtitle reads back as an empty optional, whereas a missing title, as in the bad
    // entries above, is refused.
    EXPECT_EQ(x.starterText, (P::StarterText { { 40, 5.4 }, std::nullopt }));
    EXPECT_EQ(x.agentStyle, P::AgentStyle::foldable);
    EXPECT_EQ(x.formerSize, (std::pair<qint64, qint64> { 3, 4 }));
    EXPECT_EQ(x.displayDiagonal, QStringLiteral("6.3\u2033"));
    EXPECT_EQ(x.displayScale, 3);
    // Writing a preset and reading it back must give an equal one, so a fact added to the reader
    // has to be added to the writer too.
    nlohmann::json written = x;
    EXPECT_EQ(written.get<P>(), x);
    // Differs from x in a single flag and must compare unequal. If equality passed over that flag,
    // the round trip above could lose it unnoticed.
    P bare = x;
    bare.upgradesLegacyDevice = false;
    EXPECT_NE(bare, x);
}
