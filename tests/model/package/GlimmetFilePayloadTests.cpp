/*
 * Checks the JSON form of a document file in both directions. Text is decoded into a payload, or a
 * payload is built by hand, and the result is compared by field, by top-level keys or byte for
 * byte. Faults in required parts make decoding throw an error with a specific kind, while faults
 * inside kept translations and image blocks drop that element and leave a line in the payload's
 * list of skipped elements. The encoder is held to a fixed key order and number form, so equal
 * payloads give equal bytes.
 */
#include "model/core/JsonDecodingError.h"
#include "model/package/GlimmetFilePayload.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

GlimmetFilePayload decode(const char *text)
{
    return GlimmetFilePayload::decoded(QByteArray(text));
}

// Collects the top-level keys only; nested records are not visited. The set loses the order, so
// the key order is checked by comparing whole byte strings in another test. Bytes that are not
// JSON make the parser throw, which fails the calling test.
std::set<std::string> keysOf(const QByteArray &bytes)
{
    std::set<std::string> keys;
    const nlohmann::json parsed = nlohmann::json::parse(bytes.toStdString());
    for (auto it = parsed.begin(); it != parsed.end(); ++it)
        keys.insert(it.key());
    return keys;
}

} // namespace

TEST(GlimmetFilePayload, MinimalFileDecodesWithEverythingAbsent)
{
    // schemaVersion and artboards are the two keys a file must have; leaving out either one is a
    // keyNotFound case in the table of malformed records.
    const GlimmetFilePayload payload = decode(R"({"schemaVersion":1,"artboards":[]})");
    EXPECT_EQ(payload.schemaVersion, 1);
    EXPECT_TRUE(payload.artboards.empty());
    EXPECT_FALSE(payload.baseLanguageCode);
    EXPECT_FALSE(payload.metadata);
    EXPECT_FALSE(payload.linkedScreenshots);
    EXPECT_FALSE(payload.customTranslationInstructions);
    EXPECT_FALSE(payload.translationEngineByLanguage);
    EXPECT_FALSE(payload.translationCloudConfigIDByLanguage);
    EXPECT_FALSE(payload.pixelsPerMeter);
    EXPECT_FALSE(payload.keptTranslations);
}

TEST(GlimmetFilePayload, NullOptionalsReadAsAbsentAndUnknownKeysAreDropped)
{
    // A null must act like a missing key and not like a value of the wrong type, which would
    // throw. The unknown key is looked for in the re-encoded bytes because the payload has no
    // field that could show it.
    const GlimmetFilePayload payload = decode(
        R"({"artboards":[],"schemaVersion":1,"baseLanguageCode":null,"metadata":null,"linkedScreenshots":null,)"
        R"("pixelsPerMeter":null,"futureKey":{"x":1}})");
    EXPECT_FALSE(payload.baseLanguageCode);
    EXPECT_FALSE(payload.metadata);
    EXPECT_FALSE(payload.pixelsPerMeter);
    EXPECT_EQ(payload.encoded().indexOf("futureKey"), -1);
}

TEST(GlimmetFilePayload, EmptyDocumentWritesExactlyTheAlwaysWrittenKeys)
{
    // The three maps are set but empty, which differs from unset: a set map is written even with
    // nothing in it, while the fields left unset here, such as baseLanguageCode and
    // keptTranslations, must not appear as keys.
    GlimmetFilePayload payload;
    payload.metadata.emplace();
    payload.translationEngineByLanguage.emplace();
    payload.translationCloudConfigIDByLanguage.emplace();
    payload.pixelsPerMeter = GlimmetFilePayload::currentPixelsPerMeter;
    const QByteArray bytes = payload.encoded();
    EXPECT_EQ(keysOf(bytes),
        (std::set<std::string> { "schemaVersion", "artboards", "metadata", "translationEngineByLanguage",
            "translationCloudConfigIDByLanguage", "pixelsPerMeter" }));
    // Compact, with the density as a plain integer.
    EXPECT_EQ(bytes.indexOf('\n'), -1);
    // This search alone would also accept 800.0, since it matches the beginning of that number;
    // the next check, for "800.", rules the fraction out.
    EXPECT_NE(bytes.indexOf("\"pixelsPerMeter\":800"), -1) << bytes.toStdString();
    EXPECT_EQ(bytes.indexOf("800."), -1) << bytes.toStdString();
    EXPECT_NE(bytes.indexOf("\"metadata\":{}"), -1);
}

TEST(GlimmetFilePayload, FullPayloadRoundTripsAndEncodesDeterministically)
{
    GlimmetFilePayload payload;
    payload.baseLanguageCode = QStringLiteral("de-DE");
    // The texts carry a double quote, a line break and a non-ASCII letter, so the round trip also
    // covers the escaping of strings. Each entry leaves one of its texts empty, which must come
    // back as empty and not as an error.
    payload.metadata = std::map<QString, AppStoreMetadataEntry> {
        { QStringLiteral("__BASE__"), { QStringLiteral("Beschreibung"), QStringLiteral("Promo \"quoted\""), {} } },
        { QStringLiteral("fr-FR"), { QStringLiteral("d\u00E9crire"), {}, QStringLiteral("nouveau\nligne") } }
    };
    // The length is given because the first byte is zero and would end a C string at once: 3 bytes
    // and the 8 letters of "bookmark" make 11. The literal is split after \xFE because the b that
    // follows is a hexadecimal digit and would be read as part of the escape.
    payload.linkedScreenshots = LinkedScreenshotsBookmark { QByteArray("\x00\x01\xFE"
                                                                       "bookmark",
                                                                11),
        QStringLiteral("~/Screenshots") };
    payload.customTranslationInstructions = QStringLiteral("Keep it short.");
    payload.translationEngineByLanguage
        = std::map<QString, QString> { { QStringLiteral("fr-fr"), QStringLiteral("openAI") } };
    payload.translationCloudConfigIDByLanguage = std::map<QString, QString> { { QStringLiteral("fr-fr"),
        QStringLiteral("5C1E3B7A-0000-4000-8000-000000000001") } };
    payload.pixelsPerMeter = 800;
    payload.keptTranslations = std::vector<KeptTranslationRecord> { { QUuid("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
        QUuid("{5C1E3B7A-0000-4000-8000-000000000002}"), QStringLiteral("Bonjour"), QStringLiteral("Hello") } };

    const QByteArray first = payload.encoded();
    const GlimmetFilePayload back = GlimmetFilePayload::decoded(first);
    // Equality shows that no field is lost; encoding the decoded payload again and getting the
    // same bytes shows that the output depends on the content alone.
    EXPECT_EQ(back, payload);
    EXPECT_EQ(back.encoded(), first);
    // Standard base64 with padding.
    EXPECT_NE(
        first.indexOf(QByteArray("\"bookmarkData\":\"") + payload.linkedScreenshots->bookmarkData.toBase64() + '"'),
        -1);
}

TEST(GlimmetFilePayload, MalformedRecordsFailTheWholeFile)
{
    struct Case {
        const char *name;
        const char *json;
        JsonDecodingError::Kind kind;
    };
    // Each text is wrong in one respect, so the expected kind can come from that fault alone: a
    // missing key, a value of the wrong JSON type, or a value of the right type that cannot be
    // used. The number cases straddle two limits: 1e39 fits a double but exceeds the float maximum
    // of about 3.4e38, and 1E+400 exceeds even the double maximum of about 1.8e308.
    const Case cases[] = {
        { "not JSON", "{\"schemaVersion\":1,", JsonDecodingError::Kind::dataCorrupted },
        { "no schemaVersion", R"({"artboards":[]})", JsonDecodingError::Kind::keyNotFound },
        { "no artboards", R"({"schemaVersion":1})", JsonDecodingError::Kind::keyNotFound },
        { "artboards not an array", R"({"schemaVersion":1,"artboards":{}})", JsonDecodingError::Kind::typeMismatch },
        { "metadata entry without whatsNew",
            R"({"schemaVersion":1,"artboards":[],"metadata":{"__BASE__":{"description":"","promotionalText":""}}})",
            JsonDecodingError::Kind::keyNotFound },
        { "bookmark without path", R"({"schemaVersion":1,"artboards":[],"linkedScreenshots":{"bookmarkData":"AAEC"}})",
            JsonDecodingError::Kind::keyNotFound },
        { "bookmark not base64",
            R"({"schemaVersion":1,"artboards":[],"linkedScreenshots":{"bookmarkData":"**","rootDisplayPath":"/x"}})",
            JsonDecodingError::Kind::dataCorrupted },
        { "engine map of numbers", R"({"schemaVersion":1,"artboards":[],"translationEngineByLanguage":{"de":1}})",
            JsonDecodingError::Kind::typeMismatch },
        { "density as text", R"({"schemaVersion":1,"artboards":[],"pixelsPerMeter":"800"})",
            JsonDecodingError::Kind::typeMismatch },
        // Numbers that do not fit are refused while reading, not found out when saving.
        { "density beyond float range", R"({"schemaVersion":1,"artboards":[],"pixelsPerMeter":1e39})",
            JsonDecodingError::Kind::dataCorrupted },
        { "size beyond float range",
            R"({"schemaVersion":1,"artboards":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"A",)"
            R"("position":[0,0,0],"size":[-1e39,2],"background":{"color":{"hex":"#FFFFFFFF"}},"models":[],)"
            R"("textBlocks":[]}]})",
            JsonDecodingError::Kind::dataCorrupted },
        { "number beyond double range", R"({"schemaVersion":1,"artboards":[],"pixelsPerMeter":1E+400})",
            JsonDecodingError::Kind::dataCorrupted },
        { "variation of unknown kind",
            R"({"schemaVersion":1,"artboards":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"A",)"
            R"("position":[0,0,0],"size":[1,2],"background":{"color":{"hex":"#FFFFFFFF"}},"models":[],)"
            R"("textBlocks":[],"variation":{"kind":"dialect","code":"x"}}]})",
            JsonDecodingError::Kind::dataCorrupted },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode(c.json);
            // Reached only when decoding did not throw. ADD_FAILURE records this and goes on, so
            // one accepted text does not hide the results of the later cases.
            ADD_FAILURE() << "decoded";
        } catch (const JsonDecodingError &error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
        }
    }
}

TEST(GlimmetFilePayload, NotJsonReportsTheDecoderText)
{
    try {
        decode("not json");
        FAIL();
    } catch (const JsonDecodingError &error) {
        // Compares the characters of the whole message, so a change of wording or punctuation in
        // the decoder's text fails here.
        EXPECT_STREQ(error.what(), "The given data was not valid JSON.");
    }
}

TEST(GlimmetFilePayload, UnreadableKeptTranslationsDropOnlyThemselvesAndAreReported)
{
    // The first record is complete and the second lacks "source". The good one must survive, and
    // the report names the bad one by its zero-based position in the file, here 1, with the reason
    // it could not be read.
    const GlimmetFilePayload payload = decode(
        R"({"schemaVersion":1,"artboards":[],"keptTranslations":[)"
        R"({"artboardID":"6F9619FF-8B86-D011-B42D-00C04FC964FF","textBlockID":"11111111-1111-4111-8111-111111111111",)"
        R"("translation":"Hallo","source":"Hello"},)"
        R"({"artboardID":"6F9619FF-8B86-D011-B42D-00C04FC964FF","textBlockID":"22222222-2222-4222-8222-222222222222",)"
        R"("translation":"Schnell"}]})");
    // These two checks end the test on failure, since the optional is dereferenced and its first
    // element is read below.
    ASSERT_TRUE(payload.keptTranslations);
    ASSERT_EQ(payload.keptTranslations->size(), 1u);
    EXPECT_EQ(payload.keptTranslations->front().translation, QStringLiteral("Hallo"));
    EXPECT_EQ(payload.skippedElements(),
        QStringList { QStringLiteral("keptTranslations[1]: No value associated with key \"source\".") });

    // An object where the list should be costs the whole field but not the file: the field reads
    // as absent and the report carries no index. The required artboards list is stricter and
    // throws for the same mistake.
    const GlimmetFilePayload notAList = decode(R"({"schemaVersion":1,"artboards":[],"keptTranslations":{}})");
    EXPECT_FALSE(notAList.keptTranslations);
    EXPECT_EQ(notAList.skippedElements(), QStringList { QStringLiteral("keptTranslations: not an array") });
}

TEST(GlimmetFilePayload, UnreadableImageBlockDropsOnlyItselfAndIsReported)
{
    // Both blocks sit in one artboard, and the second has no xPct. Only that block may go; the
    // artboard and the first block stay.
    const GlimmetFilePayload payload = decode(
        R"({"schemaVersion":1,"artboards":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Board",)"
        R"("position":[0,0,0],"size":[1,2],"background":{"color":{"hex":"#FFFFFFFF"}},"models":[],"textBlocks":[],)"
        R"("imageBlocks":[)"
        R"({"id":"11111111-1111-4111-8111-111111111111","role":"a","index":0,"ref":{"type":"bundle","name":"x"},)"
        R"("xPct":1,"yPct":2,"scalePct":3,"opacity":4},)"
        R"({"id":"22222222-2222-4222-8222-222222222222","role":"b","index":1,"ref":{"type":"bundle","name":"y"},)"
        R"("yPct":2,"scalePct":3,"opacity":4}]}]})");
    ASSERT_EQ(payload.artboards.size(), 1u);
    ASSERT_EQ(payload.artboards[0].imageBlocks.size(), 1u);
    EXPECT_EQ(payload.artboards[0].imageBlocks[0].role, QStringLiteral("a"));
    const QStringList skipped = payload.skippedElements();
    ASSERT_EQ(skipped.size(), 1);
    // The report starts with the artboard's name, so a reader can find the place in a document
    // with several boards. Only the beginning is compared, which leaves the wording of the reason
    // open.
    EXPECT_TRUE(skipped[0].startsWith(QStringLiteral("Board: imageBlocks[1]"))) << skipped[0].toStdString();
}

// The format writes a record's keys in the order its fields are declared, and whole
// numbers without a fraction, whatever order and form the file was read in.
TEST(GlimmetFilePayload, KeysComeInDeclarationOrderAndWholeNumbersWithoutAFraction)
{
    // The keys are mostly in reverse order and whole numbers are written as 800.0, 95.0 or 6.0.
    // Real fractions such as 10.5 and -2.5 are mixed in, because those must keep their digits.
    const QByteArray scrambled
        = R"({"pixelsPerMeter":800.0,"translationEngineByLanguage":{"de-de":"apple"},"metadata":{"__BASE__":)"
          R"({"whatsNew":"w","promotionalText":"p","description":"d"}},"baseLanguageCode":"en-US","artboards":[)"
          R"({"spanDevicesEnabled":false,"orthoHeight":0.18917927,"perspectiveFOVDeg":35.0,"textBlocks":[)"
          R"({"horizontalAlignment":"center","paddingSides":6.0,"paddingTop":10.5,"alignment":"center",)"
          R"("colorHex":"#FFFFFFFF","sizePt":95.0,"isUnderlined":false,"isItalic":false,"weight":"bold",)"
          R"("fontFamily":"System Default","string":"Hi","index":0,"role":"title",)"
          R"("id":"11111111-1111-4111-8111-111111111111"}],"models":[],)"
          R"("background":{"linearGradient":{"bottomHex":"#800080FF","topHex":"#0000FFFF"}},)"
          R"("size":[1.5075,3.2775],"position":[0.0,-2.5,0],"name":"B","id":"6F9619FF-8B86-D011-B42D-00C04FC964FF"}],)"
          R"("schemaVersion":1})";
    // The image block list is missing from the input but is written as an empty array, while
    // optional fields that were absent, such as linkedScreenshots, stay out. The numbers become
    // 800, 95 and 6.
    const QByteArray expected
        = R"({"schemaVersion":1,"artboards":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"B",)"
          R"("position":[0,-2.5,0],"size":[1.5075,3.2775],)"
          R"("background":{"linearGradient":{"topHex":"#0000FFFF","bottomHex":"#800080FF"}},"models":[],)"
          R"("textBlocks":[{"id":"11111111-1111-4111-8111-111111111111","role":"title","index":0,"string":"Hi",)"
          R"("fontFamily":"System Default","weight":"bold","isItalic":false,"isUnderlined":false,"sizePt":95,)"
          R"("colorHex":"#FFFFFFFF","alignment":"center","paddingTop":10.5,"paddingSides":6,)"
          R"("horizontalAlignment":"center"}],"imageBlocks":[],"perspectiveFOVDeg":35,"orthoHeight":0.18917927,)"
          R"("spanDevicesEnabled":false}],"baseLanguageCode":"en-US","metadata":{"__BASE__":)"
          R"({"description":"d","promotionalText":"p","whatsNew":"w"}},)"
          R"("translationEngineByLanguage":{"de-de":"apple"},"pixelsPerMeter":800})";
    EXPECT_EQ(GlimmetFilePayload::decoded(scrambled).encoded(), expected);
}
