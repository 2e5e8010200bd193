/*
 * These tests decode catalog JSON through VXTemplateCatalog and check the resulting records, the
 * failure result and the JSON written back. Most of them take a fresh copy of one small fixture,
 * change a few keys, pass it as text to fromData and inspect what comes out. Bad input is reported
 * through the returned value: the decoder hands back an empty catalog, which a helper here
 * recognises. The bundled catalog is tested separately through its shared instance, so that test
 * depends on shipped content rather than on the fixture.
 */
#include "model/templates/VXTemplateCatalog.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Parses the literal on each call, so a test can edit its copy without affecting another. The
// tests address records by position, such as templates[0].models[0], so the order and presence of
// these entries matter. Keys such as the model's "id" and "scale" are left out on purpose of the
// checks that expect them to be absent after encoding.
json minimalCatalog()
{
    return json::parse(R"({
      "schemaVersion": 1,
      "templates": [
        { "id": "t1", "label": "One",
          "models": [ { "assetName": "iPhone17ProMax", "rotationEulerDeg": [0, 10], "deviceStyle": "clay" } ],
          "backgroundStyle": { "type": "image", "ref": { "source": "bundle", "name": "bg" }, "fill": "fill" },
          "camera": { "projection": "orthographic" },
          "textBlocks": [ { "string": "Hi", "style": { "size": 40, "strokes": [ { "width": 2 } ] } } ],
          "imageBlocks": [ { "ref": { "source": "file", "name": "/x.png" }, "xPct": 10 } ] }
      ],
      "sets": [ { "id": "s1", "label": "Set", "items": [ { "presetRef": "t1" } ] } ]
    })");
}

// Serialises the edited JSON and decodes it from bytes, so the text parsing in fromData runs as
// well as the record conversion. QByteArray copies the characters, so it does not depend on the
// lifetime of the local string.
VXTemplateCatalog templateCatalogDecode(const json &j)
{
    const std::string text = j.dump();
    return VXTemplateCatalog::fromData(QByteArray(text.data(), qsizetype(text.size())));
}

// Describes the result of a failed decode: version 1, no templates, no sets and tagGroups unset.
// The fixture also has version 1, so the version alone cannot tell failure from success; the empty
// lists do.
bool isEmptyCatalog(const VXTemplateCatalog &c)
{
    return c.schemaVersion == 1 && c.templates.empty() && c.sets.empty() && !c.tagGroups;
}

// Ignores surrounding whitespace and case, so the literals compared with its result have to be
// lower case.
QString normalizedLabel(const QString &label)
{
    return label.trimmed().toLower();
}

} // namespace

TEST(TemplateCatalog, BundledResourceServesStarterLookups)
{
    const VXTemplateCatalog &catalog = VXTemplateCatalog::shared();
    ASSERT_FALSE(catalog.templates.empty());
    // Compares addresses, not contents: repeated calls must return the same object.
    EXPECT_EQ(&catalog, &VXTemplateCatalog::shared());

    const auto set = std::find_if(catalog.sets.begin(), catalog.sets.end(),
        [](const VXTemplateSet &s) { return normalizedLabel(s.label) == QLatin1String("template-ethereal"); });
    // Has to be an ASSERT, because the next line dereferences the iterator and that is invalid at
    // end().
    ASSERT_NE(set, catalog.sets.end());
    EXPECT_FALSE(set->items.empty());

    const bool hasStarter = std::any_of(catalog.templates.begin(), catalog.templates.end(),
        [](const VXTemplate &t) { return normalizedLabel(t.label) == QLatin1String("minimalist starter 1"); });
    EXPECT_TRUE(hasStarter);

    // Every set item names a template of the same file.
    for (const VXTemplateSet &s : catalog.sets)
        for (const VXSetItem &item : s.items)
            EXPECT_TRUE(std::any_of(catalog.templates.begin(), catalog.templates.end(), [&](const VXTemplate &t) {
                return t.id == item.presetRef;
            })) << item.presetRef.toStdString();
}

TEST(TemplateCatalog, MissingOrUnreadableFileGivesEmptyCatalog)
{
    // Relies on no file of this name existing in the test data. A missing file and unparsable text
    // must both give the same empty result.
    EXPECT_TRUE(isEmptyCatalog(VXTemplateCatalog::fromFile(TestSupport::testDataPath("no-such-catalog.json"))));
    EXPECT_TRUE(isEmptyCatalog(VXTemplateCatalog::fromData("{ not json")));
}

TEST(TemplateCatalog, DecodesRecordsAsStored)
{
    json j = minimalCatalog();
    // 7 differs from the 1 that an empty catalog carries, so the check below proves that the
    // number was read from the JSON.
    j["schemaVersion"] = 7;
    const VXTemplateCatalog c = templateCatalogDecode(j);
    EXPECT_EQ(c.schemaVersion, 7);
    ASSERT_EQ(c.templates.size(), 1u);
    const VXTemplate &t = c.templates[0];
    EXPECT_FALSE(t.source.has_value());
    ASSERT_EQ(t.models.size(), 1u);
    // The fixture gives two angles, and they come back as two, neither padded to three nor
    // rejected.
    EXPECT_EQ(t.models[0].rotationEulerDeg, (std::vector<float> { 0, 10 })); // any length is kept
    EXPECT_EQ(t.models[0].deviceStyle, VXDeviceStyle::clay);
    ASSERT_TRUE(t.camera);
    EXPECT_EQ(t.camera->projection, VXCameraProjection::orthographic);
    EXPECT_EQ(t.backgroundStyle.type, VXBackgroundStyleType::image);
    EXPECT_EQ(t.backgroundStyle.ref, (BackgroundImageRef { "bundle", "bg" }));
    // The optional and its size are asserted together, because the lines below dereference it and
    // read element 0.
    ASSERT_TRUE(t.textBlocks && t.textBlocks->size() == 1);
    EXPECT_EQ((*t.textBlocks)[0].style.size, 40.0);
    ASSERT_TRUE((*t.textBlocks)[0].style.strokes);
    // The fixture's stroke has only a width, so the colour stays unset instead of receiving a
    // default. The missing yPct below is treated the same way.
    EXPECT_FALSE((*(*t.textBlocks)[0].style.strokes)[0].colorHex);
    ASSERT_TRUE(t.imageBlocks && t.imageBlocks->size() == 1);
    EXPECT_EQ((*t.imageBlocks)[0].xPct, 10.0);
    EXPECT_FALSE((*t.imageBlocks)[0].yPct);
}

// Templates go in as t1 "One", t1 "Second", t2 "One" and come out as t1 "One", t2. Sets go in as
// s1 "Set", s1 "Later", t1 and come out as s1 "Set", t1. Ids are therefore compared within a list,
// not across the two lists.
TEST(TemplateCatalog, RepeatedIdsKeepTheFirstOfEachList)
{
    json j = minimalCatalog();
    json second = j["templates"][0];
    second["label"] = "Second";
    j["templates"].push_back(second);
    // Copied from the first entry, so t2 is also labelled "One". It survives because only the id
    // decides what counts as a repeat.
    json other = j["templates"][0];
    other["id"] = "t2";
    j["templates"].push_back(other);
    json set2 = j["sets"][0];
    set2["label"] = "Later";
    j["sets"].push_back(set2);
    json sameAsTemplate = j["sets"][0];
    sameAsTemplate["id"] = "t1";
    j["sets"].push_back(sameAsTemplate);

    const VXTemplateCatalog c = templateCatalogDecode(j);
    ASSERT_EQ(c.templates.size(), 2u);
    EXPECT_EQ(c.templates[0].label, "One");
    EXPECT_EQ(c.templates[1].id, "t2");
    ASSERT_EQ(c.sets.size(), 2u);
    EXPECT_EQ(c.sets[0].label, "Set");
    EXPECT_EQ(c.sets[1].id, "t1"); // a set may share a template's id
}

TEST(TemplateCatalog, SetCategoriesAreNormalised)
{
    struct Case {
        const char *name;
        json categories; // null: key left out
        json category;
        std::optional<QStringList> expected;
    };
    // In the first row, trimming turns the three strings into "Featured", "" and "", and the
    // blanks are dropped. In the second, the list is present but empty, so "Other" is not used as
    // a fallback and the result is unset rather than an empty list.
    const std::vector<Case> cases = {
        { "trimmed list", json::array({ "  Featured ", "", " \n" }), nullptr, QStringList { "Featured" } },
        { "empty list wins over category", json::array(), "Other", std::nullopt },
        { "single category", nullptr, "  Gradients \t", QStringList { "Gradients" } },
        { "blank category", nullptr, "   ", std::nullopt },
        { "neither", nullptr, nullptr, std::nullopt },
    };
    for (const Case &c : cases) {
        json j = minimalCatalog();
        if (!c.categories.is_null())
            j["sets"][0]["categories"] = c.categories;
        if (!c.category.is_null())
            j["sets"][0]["category"] = c.category;
        const VXTemplateCatalog catalog = templateCatalogDecode(j);
        ASSERT_EQ(catalog.sets.size(), 1u) << c.name;
        // Compares optionals, so an unset value and an empty list would count as different.
        EXPECT_EQ(catalog.sets[0].categories, c.expected) << c.name;
    }

    // Written back under "categories" only.
    json j = minimalCatalog();
    j["sets"][0]["category"] = "Solo";
    // The old single key is read but not written: "Solo" comes back as a one-element list.
    const json written = json(templateCatalogDecode(j).sets[0]);
    EXPECT_EQ(written["categories"], json::array({ "Solo" }));
    EXPECT_FALSE(written.contains("category"));
}

TEST(TemplateCatalog, MalformedContentEmptiesTheWholeCatalog)
{
    using Edit = std::function<void(json &)>;
    // Each edit makes one change: it removes a required key, sets an enum string that is not
    // recognised, or stores a value of the wrong JSON type. Some keys, such as "weight" and
    // "scale", are not in the fixture and are added by the edit, which shows that an optional key
    // must still have the right type when present.
    const std::vector<std::pair<const char *, Edit>> edits = {
        { "no schemaVersion", [](json &j) { j.erase("schemaVersion"); } },
        { "no templates", [](json &j) { j.erase("templates"); } },
        { "no sets", [](json &j) { j.erase("sets"); } },
        { "template without id", [](json &j) { j["templates"][0].erase("id"); } },
        { "template without label", [](json &j) { j["templates"][0].erase("label"); } },
        { "template without models", [](json &j) { j["templates"][0].erase("models"); } },
        { "template without background", [](json &j) { j["templates"][0].erase("backgroundStyle"); } },
        { "set without items", [](json &j) { j["sets"][0].erase("items"); } },
        { "item without presetRef", [](json &j) { j["sets"][0]["items"][0].erase("presetRef"); } },
        { "entry without assetName", [](json &j) { j["templates"][0]["models"][0].erase("assetName"); } },
        { "background without type", [](json &j) { j["templates"][0]["backgroundStyle"].erase("type"); } },
        { "ref without name", [](json &j) { j["templates"][0]["backgroundStyle"]["ref"].erase("name"); } },
        { "image block without ref", [](json &j) { j["templates"][0]["imageBlocks"][0].erase("ref"); } },
        { "text block without style", [](json &j) { j["templates"][0]["textBlocks"][0].erase("style"); } },
        { "camera without projection", [](json &j) { j["templates"][0]["camera"].erase("projection"); } },
        { "unknown device style", [](json &j) { j["templates"][0]["models"][0]["deviceStyle"] = "plastic"; } },
        { "unknown projection", [](json &j) { j["templates"][0]["camera"]["projection"] = "Perspective"; } },
        { "unknown background type", [](json &j) { j["templates"][0]["backgroundStyle"]["type"] = "video"; } },
        { "label of wrong type", [](json &j) { j["templates"][0]["label"] = 3; } },
        { "scale as a string", [](json &j) { j["templates"][0]["models"][0]["scale"] = "1"; } },
        { "weight as a fraction", [](json &j) { j["templates"][0]["weight"] = 1.5; } },
        { "italic as a number", [](json &j) { j["templates"][0]["textBlocks"][0]["style"]["isItalic"] = 1; } },
    };
    for (const auto &[name, edit] : edits) {
        // Starts again from the fixture, so edits do not add up and a failure points to the one
        // named. The "neither" case above decodes the unedited fixture, so an empty result here is
        // caused by the edit.
        json j = minimalCatalog();
        edit(j);
        EXPECT_TRUE(isEmptyCatalog(templateCatalogDecode(j))) << name;
    }
}

TEST(TemplateCatalog, ToleratedValues)
{
    json j = minimalCatalog();
    // A number here reads as unset and the template is kept, unlike "scale", where a wrong type
    // empties the whole catalog.
    j["templates"][0]["models"][0]["realisticFinish"] = 12;
    j["templates"][0]["unknownKey"] = { { "anything", true } };
    j["templates"][0]["camera"] = nullptr; // null reads as absent
    const VXTemplateCatalog c = templateCatalogDecode(j);
    ASSERT_EQ(c.templates.size(), 1u);
    EXPECT_FALSE(c.templates[0].models[0].realisticFinish);
    EXPECT_FALSE(c.templates[0].camera);
}

TEST(TemplateCatalog, TagGroupsKeepOnlyTheirKeys)
{
    json j = minimalCatalog();
    // One value is a list and the other a plain string, to show that the type of the value does
    // not matter. Both are written back as empty objects, so a decode and encode keeps the group
    // names but loses their contents.
    j["tagGroups"] = { { "mood", json::array({ "calm", "bold" }) }, { "layout", "single" } };
    const VXTemplateCatalog c = templateCatalogDecode(j);
    ASSERT_TRUE(c.tagGroups);
    EXPECT_EQ(c.tagGroups->size(), 2u);
    const json written = c;
    EXPECT_EQ(written["tagGroups"], json::parse(R"({"mood": {}, "layout": {}})"));
}

TEST(TemplateCatalog, EncodingWritesPresentKeysOnly)
{
    json j = minimalCatalog();
    j["templates"][0].erase("textBlocks");
    j["templates"][0].erase("imageBlocks");
    const VXTemplateCatalog c = templateCatalogDecode(j);
    ASSERT_EQ(c.templates.size(), 1u);
    EXPECT_FALSE(c.templates[0].textBlocks);
    EXPECT_FALSE(c.templates[0].imageBlocks);
    const json written = c.templates[0];
    EXPECT_FALSE(written.contains("textBlocks"));
    EXPECT_FALSE(written.contains("imageBlocks"));
    EXPECT_FALSE(written.contains("source"));
    // The decoded entry does hold an id in memory, but encoding leaves it out.
    EXPECT_FALSE(written["models"][0].contains("id"));
    EXPECT_FALSE(written["models"][0].contains("scale"));

    // A decode of the written form gives the same records (bar the fresh entry ids).
    VXTemplate again = written.get<VXTemplate>();
    again.models[0].id = c.templates[0].models[0].id;
    EXPECT_EQ(again, c.templates[0]);
}

TEST(TemplateCatalog, EachDecodingMakesFreshSpecIds)
{
    // Both decodes read the same constant input, which has no model id, so the differing ids must
    // be generated during decoding. Code that compares two decoded templates has to allow for
    // this, as the round trip above does by copying the id.
    const json j = minimalCatalog();
    const VXTemplateCatalog a = templateCatalogDecode(j);
    const VXTemplateCatalog b = templateCatalogDecode(j);
    EXPECT_NE(a.templates[0].models[0].id, b.templates[0].models[0].id);
    EXPECT_FALSE(a.templates[0].models[0].id.isNull());
}
