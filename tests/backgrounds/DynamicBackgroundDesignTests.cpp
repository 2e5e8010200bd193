/*
 * Checks how SVG text becomes a design: which documents are refused and with what message, and how
 * colour rows, generator slots, properties and metadata are read. Most tests feed inline SVG to
 * make() through the helpers below; one writes files to a temporary folder to check which of them
 * loadAll() picks up. The last test compares recipes with the defaults derived from a design,
 * which decides whether a recipe counts as customised.
 */
#include "backgrounds/DynamicBackgroundDesign.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A refused document is recorded as a failure with its message, and an empty design is returned.
// The calling test carries on, so it has to check list sizes before indexing.
DynamicBackgroundDesign load(const QString &source, const QString &id = "test")
{
    auto result = DynamicBackgroundDesign::make(source, id);
    if (auto *error = std::get_if<DynamicBackgroundLoadError>(&result)) {
        ADD_FAILURE() << error->description().toStdString();
        return {};
    }
    return std::get<DynamicBackgroundDesign>(result);
}

// An empty result means the document was accepted.
std::optional<QString> errorOf(const QString &source)
{
    auto result = DynamicBackgroundDesign::make(source, "test");
    if (auto *error = std::get_if<DynamicBackgroundLoadError>(&result))
        return error->description();
    return std::nullopt;
}

// The attributes are pasted straight after the namespace declarations, so a non-empty value has to
// begin with a space.
QString svg(const QString &body, const QString &rootAttributes = {})
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"" + rootAttributes
        + ">" + body + "</svg>";
}

} // namespace

TEST(DynamicBackgroundDesign, RefusesUnsafeOrMalformedDocumentsWithTheirMessages)
{
    const QString forbidden = "The design uses something Glimmet does not allow: ";
    // Messages are compared in full, which also fixes the order of the checks. Element names are
    // case-sensitive, so <SVG> is not a root. A reference has to start with # exactly: " #a" is
    // refused, and the message quotes it untrimmed, hence the two spaces. Entity declarations are
    // refused whether they hold plain text or point to a file.
    const struct {
        QString source;
        QString message;
    } cases[] = {
        { "<SVG xmlns=\"http://www.w3.org/2000/svg\"/>", "The design's root element is not <svg>." },
        { "<html/>", "The design's root element is not <svg>." },
        { svg("<script>alert(1)</script>"), forbidden + "<script>." },
        { svg("<g><foreignObject/></g>"), forbidden + "<foreignObject>." },
        { svg("<use href=\"other.svg#a\"/>"), forbidden + "external reference other.svg#a." },
        { svg("<use href=\" #a\"/>"), forbidden + "external reference  #a." },
        { svg("<image xlink:href=\"https://example.com/x.png\"/>"),
            forbidden + "external reference https://example.com/x.png." },
        { svg("<rect fill=\"url(other.svg#g)\"/>"), forbidden + "external reference other.svg#g." },
        { svg("<style>@import url(x.css);</style>"), forbidden + "external reference @import." },
        // The element rules run over the whole tree before slots are looked at.
        { svg("<g><rect data-gm-generator=\"waves\"/></g><script/>"), forbidden + "<script>." },
        { svg("<g><rect data-gm-generator=\"waves\"/></g>"),
            forbidden + "a generator slot nested inside another element." },
        { "<!DOCTYPE svg [<!ENTITY big \"boom\">]><svg xmlns=\"http://www.w3.org/2000/svg\">&big;</svg>",
            forbidden + "an entity declaration." },
        { "<!DOCTYPE svg [<!ENTITY file SYSTEM \"file:///etc/hostname\">]><svg xmlns=\"http://www.w3.org/2000/svg\">"
          "<text>&file;</text></svg>",
            forbidden + "an entity declaration." },
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.source), c.message) << c.source.toStdString();

    // The rest of this message is the parser's own wording, so only the fixed start and the
    // presence of some detail after it are checked.
    const auto malformed = errorOf("<svg><rect></svg>");
    ASSERT_TRUE(malformed);
    EXPECT_TRUE(malformed->startsWith("The design is not well-formed XML. ")) << malformed->toStdString();
    EXPECT_GT(malformed->size(), QString("The design is not well-formed XML. ").size());
}

TEST(DynamicBackgroundDesign, AcceptsInDocumentReferencesPrefixedRootsAndIgnoredSlots)
{
    // An image may carry its data inline, and the root may use a namespace prefix. A slot inside
    // defs is accepted, although one inside a group is refused.
    const QString accepted[] = {
        svg("<defs><rect id=\"a\"/></defs><use href=\"#a\"/><image xlink:href=\"data:image/png;base64,AAAA\"/>"),
        "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"><s:rect fill=\"#fff\"/></s:svg>",
        svg("<defs><rect data-gm-generator=\"waves\"/></defs>"),
        svg("<rect fill=\"url(#g)\"/>"),
    };
    for (const QString &source : accepted)
        EXPECT_EQ(errorOf(source), std::nullopt) << source.toStdString();
}

TEST(DynamicBackgroundDesign, NormalizesHexColours)
{
    // Surrounding whitespace is dropped, three digits are doubled and letters become upper case.
    // The # is required, and four or eight digits, which would carry an alpha value, give no
    // colour.
    const struct {
        std::optional<QString> input;
        std::optional<QString> expected;
    } cases[] = {
        { " #abc\n", "#AABBCC" },
        { "#a1B2c3", "#A1B2C3" },
        { "abc", std::nullopt },
        { "#abcd", std::nullopt },
        { "#GG0000", std::nullopt },
        { "#", std::nullopt },
        { "#11223344", std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DynamicBackgroundColorRow::normalizedHex(c.input), c.expected)
            << c.input.value_or("<none>").toStdString();
}

TEST(DynamicBackgroundDesign, GroupsColourRowsByHexAndOpacity)
{
    // Rows belong to the top-level element that holds the paint: a group's id names them, a group
    // without one becomes Group, and loose shapes fall under Design. Within Sky, #F00 joins
    // #ff0000, and opacities 0.5 and 0.50 are the same, but 0.5 and 1 are separate rows. Fully
    // transparent paint makes no row, so green is numbered where its visible rectangle comes, as
    // Sky#4. A gradient's stops are listed at its first use, which leaves the third group with
    // #111 alone; red is not hex and is skipped.
    const auto design = load(svg("<defs><linearGradient id=\"lg\"><stop stop-color=\"#123456\"/>"
                                 "<stop stop-color=\"#654321\" stop-opacity=\"0.5\"/></linearGradient></defs>"
                                 "<g id=\"Sky\"><rect fill=\"#00FF00\" fill-opacity=\"0\"/><rect fill=\"#ff0000\"/>"
                                 "<rect fill=\"#F00\" stroke=\"#0000ff\"/><rect fill=\"#FF0000\" fill-opacity=\"0.5\"/>"
                                 "<rect fill=\"#FF0000\" fill-opacity=\"0.50\"/><rect fill=\"#00ff00\"/></g>"
                                 "<g><rect fill=\"url(#lg)\"/><rect fill=\"#0000FF\" fill-opacity=\"0\"/></g>"
                                 "<g><rect fill=\"url(#lg)\" stroke=\"red\"/><circle fill=\"#111\"/></g>"
                                 "<rect fill=\"#222222\"/>"));
    const std::vector<std::tuple<QString, QString, double, QString>> expected {
        { "Sky#1", "#FF0000", 1, "Color 1" },
        { "Sky#2", "#0000FF", 1, "Color 2" },
        { "Sky#3", "#FF0000", 0.5, "Color 3" },
        { "Sky#4", "#00FF00", 1, "Color 4" },
        { "Group#1", "#123456", 1, "Color 1" },
        { "Group#2", "#654321", 0.5, "Color 2" },
        { "Group#1", "#111111", 1, "Color 1" },
        { "Design#1", "#222222", 1, "Color 1" },
    };
    // Has to stop the test on a mismatch, because the loop indexes both lists up to the expected
    // size.
    ASSERT_EQ(design.colorRows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto &row = design.colorRows[i];
        const auto &[key, hex, opacity, label] = expected[i];
        EXPECT_EQ(row.key, key) << i;
        EXPECT_EQ(row.hex, hex) << i;
        EXPECT_EQ(row.opacity, opacity) << i;
        EXPECT_EQ(row.label, label) << i;
    }
}

TEST(DynamicBackgroundDesign, ReadsSlotsPropertiesAndMetadata)
{
    // Of two design elements the later valid value wins, field by field. The count property is
    // fully described, while height has equal limits and amount is not described at all. Softness
    // is written with a leading space and mode is a word, so neither reads as a number.
    const auto design = load(
        svg("<metadata><design name=\"First\" seed=\"7\"/><design name=\"Dusk Waves\" seed=\"-3\">"
            "<color key=\"Design#1\" label=\"Ground\"/><color key=\"Design#2\"/>"
            "<prop for=\"Sea\" name=\"count\" label=\"Bands\" min=\"1\" max=\"8\" step=\"1\"/>"
            "<prop for=\"Sea\" name=\"height\" min=\"5\" max=\"5\"/><prop for=\"Sea\" name=\"softness\" min=\"2\"/>"
            "</design></metadata>"
            "<rect fill=\"#101010\"/><path id=\"Sea\" data-gm-generator=\"waves\" data-gm-count=\"3\" "
            "data-gm-mode=\"soft\""
            " data-gm-height=\"0.4\" data-gm-softness=\" 1\" fill=\"#3366FF\" opacity=\"0.8\"/>"
            "<rect data-gm-generator=\"grain\" data-gm-amount=\"0.2\"/>",
            " viewBox=\"0 0 100 50\""),
        "dusk-waves");
    EXPECT_EQ(design.name, "Dusk Waves");
    // "-3" is no seed, so the earlier one stands.
    EXPECT_EQ(design.defaultSeed, 7u);
    EXPECT_EQ(design.viewBox, "0 0 100 50");
    ASSERT_EQ(design.generatorSlots.size(), 2u);
    // The slot's id is also the prefix of its property keys, as in Sea.count.
    EXPECT_EQ(design.generatorSlots[0].id, "Sea");
    EXPECT_EQ(design.generatorSlots[0].generator, "waves");
    // Softness and mode are left out because they did not parse; only numbers become defaults.
    EXPECT_EQ(design.generatorSlots[0].defaults, (std::map<QString, double> { { "count", 3 }, { "height", 0.4 } }));
    // Fill, fill opacity and opacity, in that order. The fill opacity is absent from the element
    // and reads as 1.
    EXPECT_EQ(design.generatorSlots[0].paint, (DynamicBackgroundPaint { "#3366FF", "1", "0.8" }));
    // An element without an id falls back to Slot, which then appears in the key Slot.amount.
    EXPECT_EQ(design.generatorSlots[1].id, "Slot");
    EXPECT_EQ(design.generatorSlots[1].paint, DynamicBackgroundPaint {});

    // Properties come from the slots' defaults, not from the metadata: softness is described there
    // but has no default, so it gets no entry.
    ASSERT_EQ(design.props.size(), 3u);
    EXPECT_EQ(
        design.props[0], (DynamicBackgroundDesign::PropSpec { "Sea.count", "Sea", "count", "Bands", 3, { 1, 8 }, 1 }));
    // A range of 5 to 5 is unusable, so the standard range 0 to 1 and step 0.01 apply. The missing
    // label is built from the slot id and the property name.
    EXPECT_EQ(design.props[1],
        (DynamicBackgroundDesign::PropSpec { "Sea.height", "Sea", "height", "Sea height", 0.4, { 0, 1 }, 0.01 }));
    EXPECT_EQ(design.props[2],
        (DynamicBackgroundDesign::PropSpec { "Slot.amount", "Slot", "amount", "Slot amount", 0.2, { 0, 1 }, 0.01 }));
    // The second row is the fill of the waves slot: slots contribute colours like ordinary shapes.
    ASSERT_EQ(design.colorRows.size(), 2u);
    EXPECT_EQ(design.colorRows[0].label, "Ground");
    EXPECT_EQ(design.colorRows[1].key, "Design#2");
    EXPECT_EQ(design.colorRows[1].label, "Color 2");
}

TEST(DynamicBackgroundDesign, FallsBackToDefaultsWithoutMetadata)
{
    // The name is derived from the id: each word gets a capital and lower case after it, and the
    // double space survives.
    const auto design = load(svg("<rect data-gm-generator=\"waves\" data-gm-count=\"2\"/>"), "soft  glow mIST");
    EXPECT_EQ(design.name, "Soft  Glow Mist");
    EXPECT_EQ(design.defaultSeed, 42u);
    EXPECT_EQ(design.viewBox, "0 0 2000 1000");
    ASSERT_EQ(design.props.size(), 1u);
    EXPECT_EQ(design.props[0].label, "Slot count");
    // The fallback range does not stretch to hold the default, which is 2 here.
    EXPECT_EQ(design.props[0].range, (DynamicBackgroundDesign::Range { 0, 1 }));
    EXPECT_EQ(design.props[0].step, 0.01);
}

TEST(DynamicBackgroundDesign, FindsDesignFilesByStageAndName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto write = [&](const QString &relative) {
        QDir().mkpath(QFileInfo(root.filePath(relative)).path());
        QFile file(root.filePath(relative));
        // A fatal assertion returns from the lambda only, so the test itself continues after a
        // failed write.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg("<rect fill=\"#fff\"/>").toUtf8());
    };
    // Prefix and extension match in any letter case, and the id keeps the case of the file name.
    write("Nested/Deeper/Dynamic-X.SVG");
    write("Nested/other.svg");
    // Folders whose name starts with a dot are not searched.
    write("Nested/.hidden/dynamic-hidden.svg");
    write("Nested/dynamic-broken.svg");
    {
        // The scope closes the file, so its content is on disk before the folder is read.
        QFile broken(root.filePath("Nested/dynamic-broken.svg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("<svg><script/></svg>");
    }
    // Reads the folder again on every call, so each check sees the files written since the last
    // one.
    auto ids = [&] {
        QStringList out;
        for (const auto &design : DynamicBackgroundDesign::loadAll(root.path()))
            out << design.id;
        return out;
    };
    // One of the four files remains: the others lack the prefix, sit in a hidden folder or are
    // refused by the loader. A broken design is skipped without spoiling the rest.
    EXPECT_EQ(ids(), QStringList { "X" });

    write("Assets/Dynamic Backgrounds/dynamic-b.svg");
    write("Assets/Dynamic Backgrounds/dynamic-a.svg");
    // Designs in this folder take precedence over the nested search, so X is gone. They were
    // written as b, a and come back sorted.
    EXPECT_EQ(ids(), (QStringList { "a", "b" }));

    write("dynamic-top.svg");
    // A design directly in the root takes precedence over both other places.
    EXPECT_EQ(ids(), QStringList { "top" });
}

TEST(DynamicBackgroundRecipe, MatchesTheDesignDefaultsOnlyWithoutCustomisation)
{
    const auto design = load(svg("<rect fill=\"#fff\"/><rect id=\"W\" data-gm-generator=\"waves\" data-gm-count=\"3\"/>"
                                 "<metadata><design seed=\"9\"/></metadata>"));
    const auto defaults = defaultRecipe(design);
    EXPECT_EQ(defaults.designID, "test");
    EXPECT_EQ(defaults.seed, 9u);
    EXPECT_TRUE(matchesDefaults(defaults, design));

    // Property values are compared, so storing the default explicitly changes nothing, but an
    // undeclared key always counts as a change. A colour override counts by its presence, even
    // when it repeats the default. NaN has to be treated as different: a test of the form
    // "distance greater than a limit" would let it pass as equal. Baking results are not
    // customisation.
    const struct {
        const char *what;
        std::function<void(DynamicBackgroundRecipe &)> change;
        bool matches;
    } cases[] = {
        { "another seed", [](auto &r) { r.seed = 10; }, false },
        { "explicit default", [](auto &r) { r.props["W.count"] = 3; }, true },
        { "changed property", [](auto &r) { r.props["W.count"] = 4; }, false },
        { "NaN property", [](auto &r) { r.props["W.count"] = std::nan(""); }, false },
        { "undeclared property", [](auto &r) { r.props["W.other"] = 0; }, false },
        { "override equal to the default",
            [](auto &r) {
                r.colors["Design#1"] = { "#FFFFFF", 1 };
            },
            false },
        { "baked",
            [](auto &r) {
                r.bakedAssetName = "x.heic";
                r.bakedGiant = DynamicBackgroundRecipe::Size { 1, 2 };
            },
            true },
    };
    for (const auto &c : cases) {
        // A fresh copy for each case keeps one change from leaking into the next.
        auto recipe = defaults;
        c.change(recipe);
        EXPECT_EQ(matchesDefaults(recipe, design), c.matches) << c.what;
    }
}
