/*
 * Pins the gradient preset's colour parsing and JSON form, and the exact contents of the shipped
 * palettes. Presets keep their colours as texts and parse them when end colours are asked for, so
 * unreadable texts survive storage but are skipped for drawing. The expected strings cover key
 * order, error kinds and messages, so a change in any of these shows up as a failure.
 */
#include "backgrounds/BackgroundColorPalette.h"
#include "backgrounds/GradientPreset.h"
#include "model/core/JsonDecodingError.h"

#include <QSet>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
// The text must be a readable colour, because the optional is dereferenced without a check.
Color hex(const char *text)
{
    return *Color::fromHex(QString(text));
}
} // namespace

TEST(GradientPreset, TakesEndColoursFromTheTextsThatParse)
{
    // An empty preset reveals the two fallback colours, which the cases below reuse. They must
    // differ, or a swapped pair would go unnoticed.
    const Color blue = GradientPreset {}.endColors().first;
    const Color purple = GradientPreset {}.endColors().second;
    EXPECT_NE(blue, purple);
    // Unreadable texts are dropped before the ends are chosen: with "nope" in second place,
    // #778899 moves up to be the second end and #000000 is ignored. One readable colour fills both
    // ends, and none at all gives the fallback pair.
    const struct {
        QStringList colors;
        std::pair<Color, Color> ends;
    } cases[] = {
        { { "#112233", "#445566" }, { hex("#112233"), hex("#445566") } },
        { { "#112233", "nope", "#778899", "#000000" }, { hex("#112233"), hex("#778899") } },
        { { "#abc" }, { hex("#abc"), hex("#abc") } },
        { {}, { blue, purple } },
        { { "x", "y" }, { blue, purple } },
    };
    for (const auto &c : cases)
        EXPECT_EQ((GradientPreset { {}, 0, "g", c.colors }.endColors()), c.ends) << c.colors.join(',').toStdString();
    // Two of the three texts parse.
    EXPECT_EQ((GradientPreset { {}, 0, "g", { "#112233", "nope", "#778899" } }.parsedColors().size()), 2u);
}

TEST(GradientPreset, RoundTripsThroughItsCodedFormWithAFreshId)
{
    const GradientPreset preset { {}, 7, "Dusk", { "#FFFFFF", "#000000" } };
    // An ordered_json keeps the order in which keys were inserted. The plain json type would sort
    // them and put colors first.
    nlohmann::ordered_json json = preset;
    EXPECT_EQ(json.dump(), R"({"index":7,"name":"Dusk","colors":["#FFFFFF","#000000"]})");
    const auto decoded = nlohmann::json::parse(json.dump()).get<GradientPreset>();
    // Equality leaves the id out: the coded form does not carry it, so the decoded preset has a
    // different one and still compares equal.
    EXPECT_EQ(decoded, preset);
    EXPECT_NE(decoded.id, preset.id);

    // In turn: a missing key, a number given as a string, and a list entry that is not a string.
    for (const char *bad : { R"({"index":1,"name":"x"})", R"({"index":"1","name":"x","colors":[]})",
             R"({"index":1,"name":"x","colors":[1]})" })
        EXPECT_THROW(nlohmann::json::parse(bad).get<GradientPreset>(), JsonDecodingError) << bad;
}

TEST(BackgroundColorPalette, ShipsTheFivePalettesWithTheirExactValues)
{
    const auto &palettes = BackgroundColorPalette::all();
    ASSERT_EQ(palettes.size(), 5u);
    // Codes are listed with single spaces between them: twelve presets per palette, and six
    // gradients written as twelve codes, two in a row for one gradient.
    const struct {
        const char *name;
        const char *headline;
        const char *presets;
        const char *gradients;
    } expected[] = {
        { "Light", "#1D1D1F",
            "#FFFFFF #F5F5F7 #EDEBE6 #F7F1E8 #FDF3E1 #FCEEF0 #F3EEFA #EEF4FB #E8F4F4 #EAF5EE #F1F1EC #E9EDF2",
            "#FFFFFF #EEF0F4 #FBF8F3 #EFE7DA #F4F8FD #DDE8F6 #F6FBF7 #DDEFE3 #FBF7FE #E9DFF7 #FFF8F5 #FBE3DA" },
        { "Soft", "#1D1D1F",
            "#FFD9C7 #FFE7A8 #D9EFC2 #BFE6D8 #BEE3F8 #C9D6FF #DCCBFA #F6CCE3 #FFC9C9 #E6DCCB #CFE0E8 #D8DDE6",
            "#FFE3D3 #FFC6B0 #FFF0C2 #FFD98A #E3F4D0 #BFE3A6 #D3F0FA #A9D8F2 #E1E6FF #B9C5FA #F9DCEB #EDB5D3" },
        { "Bright", "#1D1D1F",
            "#FFD60A #FFB020 #FF9F6E #FF7A7A #FF8FC8 #B69CFF #7CB8FF #4FD1E8 #5EE0B0 #A8E05F #C8F560 #FFE45C",
            "#FFE45C #FFB020 #C8F27A #5EE0B0 #7EE8FA #7CA4FF #FFB6E1 #B69CFF #FFB38A #FF7A9A #9CF0D0 #4FC3F7" },
        { "Bold", "#FFFFFF",
            "#CF4146 #D6336C #C2378E #8E4EC6 #5E5CE6 #3A5BEF #0A6CDB #1F7A8C #0D827A #218549 #C2410C #B4531A",
            "#C05145 #D6336C #AF5F2A #CF4146 #228452 #0E7F77 #2179B6 #3A5BEF #6E61E6 #8E4EC6 #C5457B #8E4EC6" },
        { "Dark", "#FFFFFF",
            "#000000 #1C1C1E #2C2C2E #16130F #0B1F3A #1E1B4B #2D1B4E #3B0D2E #4A1515 #3B2410 #133A2A #0F3B3A",
            "#2C2C2E #000000 #1E3A66 #0B1F3A #3A2E7A #1E1B4B #5A1E4A #2D1B4E #1E5A48 #0F2A22 #4A3420 #16130F" },
    };
    // Gradient indexes run on across the palettes instead of restarting. Light has 0 to 5, Soft 6
    // to 11, and the third one of Bold has 3 * 6 + 2 = 20.
    qint64 index = 0;
    QSet<QString> hexes;
    QSet<QString> pairs;
    for (size_t p = 0; p < 5; ++p) {
        const auto &palette = palettes[p];
        EXPECT_EQ(palette.name, expected[p].name);
        EXPECT_EQ(palette.headlineHex, expected[p].headline);
        const QStringList presetHexes = QString(expected[p].presets).split(' ');
        // Fatal, so that a short list stops the test before it is indexed. The same holds for the
        // gradients below.
        ASSERT_EQ(palette.presets.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(palette.presets[i].name, palette.name + ' ' + QString::number(i + 1));
            EXPECT_EQ(palette.presets[i].hex, presetHexes[i]);
            // The id is the code in lower case, so two presets with the same code would also share
            // an id.
            EXPECT_EQ(palette.presets[i].id(), presetHexes[i].toLower());
            hexes.insert(presetHexes[i]);
        }
        const QStringList gradientHexes = QString(expected[p].gradients).split(' ');
        ASSERT_EQ(palette.gradients.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            const auto &g = palette.gradients[i];
            EXPECT_EQ(g.index, index++);
            EXPECT_EQ(g.name, palette.name + ' ' + QString::number(i + 1));
            // Gradient i takes codes 2i and 2i + 1. For Soft and i = 1 these are #FFF0C2 and
            // #FFD98A.
            EXPECT_EQ(g.colors, (QStringList { gradientHexes[2 * i], gradientHexes[2 * i + 1] }));
            pairs.insert(g.colors.join('|'));
        }
    }
    // Sets drop duplicates, so 5 * 12 = 60 shows that no preset colour repeats in any palette. For
    // gradients the pair must be unique, 5 * 6 = 30, while a single code may recur, as #8E4EC6
    // does within Bold.
    EXPECT_EQ(hexes.size(), 60);
    EXPECT_EQ(pairs.size(), 30);
    EXPECT_EQ(BackgroundColorPalette::defaultColor(), hex("#F0CCA0"));
    // The default pair equals the first gradient of Light.
    EXPECT_EQ(BackgroundColorPalette::defaultGradientColors(), std::make_pair(hex("#FFFFFF"), hex("#EEF0F4")));
}

namespace {

// Folds an outcome into one comparable text: key, numeric kind and message on a decoding error, or
// "read" on success. Other exceptions pass through and fail the test, so the input must be
// well-formed JSON.
std::string failureOf(const char *input)
{
    try {
        (void)nlohmann::json::parse(input).get<GradientPreset>();
    } catch (const JsonDecodingError &error) {
        return error.key() + "|" + std::to_string(int(error.kind())) + "|" + error.what();
    }
    return "read";
}

} // namespace

TEST(GradientPreset, KeepsItsStoredBytesAndReadingErrors)
{
    nlohmann::ordered_json bare = GradientPreset {};
    EXPECT_EQ(bare.dump(), R"~({"index":0,"name":"","colors":[]})~");
    // One above the smallest 64-bit value, whose own digits do not fit a signed literal before the
    // minus is applied. The colour texts are written as given, even the empty one.
    nlohmann::ordered_json full = GradientPreset { {}, -9223372036854775807LL, "Dé \"x\"", { "#1", "" } };
    EXPECT_EQ(full.dump(), R"~({"index":-9223372036854775807,"name":"Dé \"x\"","colors":["#1",""]})~");
    // Kind 0 is a missing value and kind 1 a value of the wrong type, which includes null. Keys
    // are read in the order index, name, colors, and the first failure is the one reported. The
    // index 9223372036854775808 is one past the signed 64-bit maximum and is refused rather than
    // wrapped.
    const struct {
        const char *input;
        std::string expected;
    } cases[] = {
        { "[]", R"~(index|1|Expected an object holding key "index")~" },
        { "{}", R"~(index|0|No value for key "index")~" },
        { R"({"index":1.5})", R"~(index|1|Expected an integer at key "index")~" },
        { R"({"index":9223372036854775808})", R"~(index|1|Expected a signed 64-bit integer at key "index")~" },
        { R"({"index":1})", R"~(name|0|No value for key "name")~" },
        { R"({"index":1,"name":null})", R"~(name|1|Expected a string at key "name")~" },
        { R"({"index":1,"name":"n"})", R"~(colors|0|No value for key "colors")~" },
        { R"({"index":1,"name":"n","colors":{}})", R"~(colors|1|Expected an array at key "colors")~" },
        { R"({"index":1,"name":"n","colors":["#1",null]})", R"~(colors|1|Expected strings at key "colors")~" },
        { R"({"index":1,"name":"n","colors":null})", R"~(colors|1|Expected an array at key "colors")~" },
        { R"({"index":1,"name":"n","colors":[]})", R"~(read)~" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.input), c.expected) << "GOLDEN|" << c.input << "|" << failureOf(c.input);
}
