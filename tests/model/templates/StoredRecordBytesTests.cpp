// The stored bytes and reading errors of every record type, written down from the
// hand-written coders before their fields moved into tables.
#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/FillMode.h"
#include "model/core/JsonDecodingError.h"
#include "model/core/VXCameraProjection.h"
#include "model/core/VXHorizontalAlignment.h"
#include "model/core/VXSidePaddingMode.h"
#include "model/core/VXVariation.h"
#include "model/devices/VXCalloutBorderStyle.h"
#include "model/devices/VXDeviceStyle.h"
#include "model/devices/VXScreenRole.h"
#include "model/fonts/FontCatalogData.h"
#include "model/fonts/FontIndexV2.h"
#include "model/package/GlimmetFilePayload.h"
#include "model/templates/VXArtboardPreset.h"
#include "model/templates/VXArtboardSnapshotBackground.h"
#include "model/templates/VXCalloutSnapshot.h"
#include "model/templates/VXImageBlockSnapshot.h"
#include "model/templates/VXModelInstanceSnapshot.h"
#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateCatalog.h"
#include "model/templates/VXTextBlockSnapshot.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Fixed IDs keep the expected bytes the same on every run. The records write them in upper case
// and without the braces used here.
const QUuid firstID = QUuid::fromString(QStringLiteral("{6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01}"));
const QUuid secondID = QUuid::fromString(QStringLiteral("{0A2B3C4D-5E6F-4A1B-8C9D-0E1F2A3B4C5D}"));

// Encodes through nlohmann's default json, whose objects keep their keys sorted. The result shows
// which keys and values a record writes but hides the order in which its encoder adds them.
template <typename T> std::string plain(const T &value)
{
    return json(value).dump();
}
// Encodes through ordered_json, which keeps keys in the order of insertion. This is the form that
// notices when two fields of an encoder change places, something plain() cannot see.
template <typename T> std::string ordered(const T &value)
{
    return ordered_json(value).dump();
}

// Fills the optional fields of a text block as well as the required ones, so that each key shows
// up in the expected bytes. A new field has to be set here too, or neither the byte test nor the
// read-back test will exercise it.
VXTextBlockSnapshot fullTextBlock()
{
    VXTextBlockSnapshot b;
    b.id = firstID;
    b.role = QStringLiteral("title");
    b.index = 3;
    // A letter outside ASCII and a pair of quotes: the first is stored as UTF-8 as it stands, the
    // second must come out escaped.
    b.string = QStringLiteral("Hé \"quoted\"");
    b.translatedString = QStringLiteral("Salut");
    b.translationPhrase = QStringLiteral("phrase");
    b.fontFamily = QStringLiteral("Inter");
    b.weight = FontWeight::semibold;
    b.isItalic = true;
    b.isUnderlined = false;
    // An optional set to false is still a value and is written as false. Were the encoder to test
    // the value instead of its presence, the key would vanish, as it does for a default block.
    b.areLigaturesEnabled = false;
    b.sizePt = 44.5;
    b.colorHex = QStringLiteral("#112233FF");
    b.alignment = TextAlignment::trailing;
    b.paddingTop = 0.1;
    // A whole number in a floating-point field is written without a fraction here, as 12 and not
    // 12.0. The 44.5 and 14.75 elsewhere in this block show that real fractions are kept.
    b.paddingSides = 12;
    b.horizontalAlignment = VXHorizontalAlignment::trailing;
    b.lineSpacingMultiple = 1.25;
    b.usesTopAnchoredLineHeight = true;
    // One element each is enough to fix the inner key order of strokes and shadows. The y of 2 and
    // the x of -1.5 also cover a whole and a negative number inside a nested object.
    b.textStrokes = std::vector<VXTextStrokeSnapshot> { { QStringLiteral("#000000FF"), 2.5 } };
    b.textShadows = std::vector<VXTextShadowSnapshot> { { QStringLiteral("#00000080"), 4, -1.5, 2 } };
    b.textBackground = VXTextBackgroundSnapshot { QStringLiteral("#FFFFFF40"), 8, 4.25, 6 };
    b.paddingLeft = 10;
    b.paddingRight = 14.75;
    b.sidePaddingMode = QStringLiteral("individual");
    b.scaleToSingleLine = true;
    b.doNotTranslate = false;
    return b;
}

// Sets each field of the background snapshot, including a colour with an opacity and one without,
// so one record covers both forms of a colour override.
VXDynamicBackgroundSnapshot fullDynamicBackground()
{
    VXDynamicBackgroundSnapshot s;
    s.designID = QStringLiteral("aurora");
    s.designVersion = 2;
    // The entries go in as b, then a, yet come out as a, then b, because std::map sorts its keys.
    // The order of map entries is therefore stable even in the ordered encoding. The entry without
    // an opacity must write just its hex, with no null.
    s.colors = std::map<QString, VXDynamicBackgroundSnapshot::ColorOverride> {
        { QStringLiteral("b"), { QStringLiteral("#FF0000FF"), 0.5 } },
        { QStringLiteral("a"), { QStringLiteral("#00FF00FF"), std::nullopt } },
    };
    s.props = std::map<QString, double> { { QStringLiteral("z"), 1.5 }, { QStringLiteral("k"), 3 } };
    // The largest unsigned 64-bit number. It fits neither a signed integer nor, exactly, a double,
    // so a detour through either type on writing or reading would change the digits.
    s.seed = 18446744073709551615ull;
    s.bakedAssetName = QStringLiteral("baked.heic");
    s.bakedGiantWidth = 2048;
    s.bakedGiantHeight = 1024.5;
    return s;
}

// Builds a template in which the optional parts are present, and pairs the filled model, text
// block, image block, stroke and shadow with an empty one. The empty partners show which keys are
// written no matter what, such as assetName, style and ref, and which disappear when unset.
VXTemplate fullTemplate()
{
    VXTemplate t;
    t.id = QStringLiteral("t1");
    t.label = QStringLiteral("One");
    t.tags = QStringList { QStringLiteral("x"), QStringLiteral("y") };
    t.sizePresetIDs = QStringList { QStringLiteral("iphone") };
    t.assetPurpose = QStringLiteral("screenshot");
    t.weight = 7;
    t.camera = VXTemplateCamera { VXCameraProjection::orthographic };
    t.spanDevicesEnabled = true;
    VXModelSpec model;
    model.assetName = QStringLiteral("iPhone17ProMax");
    // The value 0.18917927f has no exact double counterpart of the same short form. It guards the
    // float formatting: widened to double before printing, it would gain a tail of extra digits in
    // the stored text.
    model.rotationEulerDeg = std::vector<float> { 0, 10.5f, 0.18917927f };
    model.scale = 1.1f;
    model.positionOffset = std::vector<float> { 1, 2 };
    model.deviceStyle = VXDeviceStyle::clay;
    model.clayColorHex = QStringLiteral("#EEEEEEFF");
    model.hingeAngleDeg = 90;
    model.showsDisplayCutout = false;
    model.realisticFinish = QStringLiteral("silver");
    // The second model is a bare default and must come out as an object holding nothing but an
    // empty assetName.
    t.models = { model, VXModelSpec {} };
    t.backgroundStyle.type = VXBackgroundStyleType::gradient;
    t.backgroundStyle.hex = QStringLiteral("#000000FF");
    t.backgroundStyle.ref = BackgroundImageRef { QStringLiteral("bundle"), QStringLiteral("bg") };
    t.backgroundStyle.fill = QStringLiteral("fill");
    t.backgroundStyle.topHex = QStringLiteral("#0000FFFF");
    t.backgroundStyle.bottomHex = QStringLiteral("#800080FF");
    VXTemplateTextBlock text;
    text.role = QStringLiteral("title");
    // Index 0 is a set value, so the key is written; the empty text block next to it writes no
    // index at all.
    text.index = 0;
    text.string = QStringLiteral("Hi");
    text.style.fontFamily = QStringLiteral("Inter");
    text.style.weight = QStringLiteral("bold");
    text.style.size = 40.5;
    text.style.colorHex = QStringLiteral("#FFFFFFFF");
    text.style.alignment = QStringLiteral("leading");
    text.style.paddingTop = 3;
    text.style.paddingSides = 4;
    text.style.sidePaddingMode = QStringLiteral("uniform");
    text.style.paddingLeft = 5;
    text.style.paddingRight = 6;
    text.style.isItalic = true;
    text.style.isUnderlined = false;
    text.style.horizontalAlignment = QStringLiteral("center");
    // The trailing empty elements must survive as {} inside their arrays. Dropping them would
    // shift or shorten the list when it is read again.
    text.style.strokes = std::vector<VXTextStrokeStyle> { { QStringLiteral("#000000FF"), 2 }, {} };
    text.style.shadows = std::vector<VXTextShadowStyle> { { QStringLiteral("#00000080"), 1, 2, 3.5 }, {} };
    t.textBlocks = std::vector<VXTemplateTextBlock> { text, VXTemplateTextBlock {} };
    VXTemplateImageBlock image;
    image.role = QStringLiteral("logo");
    image.index = 1;
    image.ref = { QStringLiteral("file"), QStringLiteral("x.png") };
    image.xPct = 10;
    image.yPct = 20.5;
    image.scalePct = 30;
    image.opacity = 0.75;
    image.rotationDeg = -45;
    t.imageBlocks = std::vector<VXTemplateImageBlock> { image, VXTemplateImageBlock {} };
    return t;
}

// Fills the optional parts of a whole document payload. The schema version keeps its default of 1
// and the artboard list stays empty, so the expected text concerns the payload's own keys.
GlimmetFilePayload fullPayload()
{
    GlimmetFilePayload p;
    p.baseLanguageCode = QStringLiteral("en-US");
    p.metadata = std::map<QString, AppStoreMetadataEntry> {
        { QStringLiteral("fr"), { QStringLiteral("d"), QStringLiteral("p"), QStringLiteral("w") } },
    };
    // The bytes 01 02 7A 7A encode to AQJ6eg== in Base64. The first two are not printable, which
    // shows that the bookmark is treated as binary data. The escape \x02 ends before the z because
    // z is no hex digit.
    p.linkedScreenshots = LinkedScreenshotsBookmark { QByteArray("\x01\x02zz"), QStringLiteral("/home/a") };
    p.customTranslationInstructions = QStringLiteral("be brief");
    p.translationEngineByLanguage = std::map<QString, QString> { { QStringLiteral("fr"), QStringLiteral("cloud") } };
    p.translationCloudConfigIDByLanguage
        = std::map<QString, QString> { { QStringLiteral("fr"), QStringLiteral("cfg") } };
    // A float again, expected as 3779.5276; it has to keep its short form in the stored text and
    // give back the same float when read.
    p.pixelsPerMeter = 3779.5276f;
    p.keptTranslations = std::vector<KeptTranslationRecord> {
        { firstID, secondID, QStringLiteral("Bonjour"), QStringLiteral("Hello") },
    };
    return p;
}

// One encoding to check. The case keeps a function rather than finished text, so encoding happens
// inside the loop, where the trace names the case if something throws or differs.
struct BytesCase {
    const char *name;
    // Called twice when a case is checked, once for the comparison and once for the failure
    // message, so it must build the same record from scratch each time.
    std::function<std::string()> encode;
    std::string expected;
};

} // namespace

// Compares whole strings, because a change of key order, number format or omitted field matters to
// stored files even when the JSON means the same. Records are checked full and by default: the
// full form fixes names and order, the default form fixes which keys are left out.
TEST(StoredRecordBytes, EncodersWriteTheStoredBytes)
{
    // Suffixes in the names tell the encoding: ordered keeps the encoder's own order, plain sorts
    // the keys. Names without either go through the record's own encoded() function. The default
    // cases matter as much as the full ones, since an unset optional must leave no key behind,
    // while plain fields such as index and isItalic are written even at 0 or false.
    const BytesCase cases[] = {
        { "textBlock.full.ordered", [] { return ordered(fullTextBlock()); },
            R"~({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"title","index":3,"string":"Hé \"quoted\"","translatedString":"Salut","translationPhrase":"phrase","fontFamily":"Inter","weight":"semibold","isItalic":true,"isUnderlined":false,"areLigaturesEnabled":false,"sizePt":44.5,"colorHex":"#112233FF","alignment":"trailing","paddingTop":0.1,"paddingSides":12,"horizontalAlignment":"trailing","lineSpacingMultiple":1.25,"usesTopAnchoredLineHeight":true,"textStrokes":[{"colorHex":"#000000FF","width":2.5}],"textShadows":[{"colorHex":"#00000080","radius":4,"x":-1.5,"y":2}],"textBackground":{"colorHex":"#FFFFFF40","hPadding":8,"vPadding":4.25,"cornerRadius":6},"paddingLeft":10,"paddingRight":14.75,"sidePaddingMode":"individual","scaleToSingleLine":true,"doNotTranslate":false})~" },
        { "textBlock.full.plain", [] { return plain(fullTextBlock()); },
            R"~({"alignment":"trailing","areLigaturesEnabled":false,"colorHex":"#112233FF","doNotTranslate":false,"fontFamily":"Inter","horizontalAlignment":"trailing","id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","index":3,"isItalic":true,"isUnderlined":false,"lineSpacingMultiple":1.25,"paddingLeft":10,"paddingRight":14.75,"paddingSides":12,"paddingTop":0.1,"role":"title","scaleToSingleLine":true,"sidePaddingMode":"individual","sizePt":44.5,"string":"Hé \"quoted\"","textBackground":{"colorHex":"#FFFFFF40","cornerRadius":6,"hPadding":8,"vPadding":4.25},"textShadows":[{"colorHex":"#00000080","radius":4,"x":-1.5,"y":2}],"textStrokes":[{"colorHex":"#000000FF","width":2.5}],"translatedString":"Salut","translationPhrase":"phrase","usesTopAnchoredLineHeight":true,"weight":"semibold"})~" },
        { "textBlock.default.ordered", [] { return ordered(VXTextBlockSnapshot {}); },
            R"~({"id":"00000000-0000-0000-0000-000000000000","role":"","index":0,"string":"","fontFamily":"","weight":"regular","isItalic":false,"isUnderlined":false,"sizePt":0,"colorHex":"","alignment":"center","paddingTop":0,"horizontalAlignment":"center"})~" },
        { "textStroke.ordered",
            [] {
                // The text #1 is no complete colour, yet it is written as given: the encoder
                // copies colour strings without checking them.
                return ordered(VXTextStrokeSnapshot { QStringLiteral("#1"), 0.5 });
            },
            R"~({"colorHex":"#1","width":0.5})~" },
        { "textShadow.ordered",
            [] {
                // The values are positional, so 1, 2 and 3 land in radius, x and y. Distinct
                // numbers would expose two members that had changed places.
                return ordered(VXTextShadowSnapshot { QStringLiteral("#1"), 1, 2, 3 });
            },
            R"~({"colorHex":"#1","radius":1,"x":2,"y":3})~" },
        { "textBackground.ordered",
            [] {
                // Here 1, 2 and 3 stand for horizontal padding, vertical padding and corner
                // radius, in that order, again kept distinct so that a swap shows.
                return ordered(VXTextBackgroundSnapshot { QStringLiteral("#1"), 1, 2, 3 });
            },
            R"~({"colorHex":"#1","hPadding":1,"vPadding":2,"cornerRadius":3})~" },
        { "imageRef.full.ordered",
            [] {
                // With all three parts set, name and url both appear. The default case that
                // follows keeps the empty type but drops the other two, so an unset part and an
                // empty string are not the same thing.
                return ordered(
                    ImageRefSnapshot { QStringLiteral("url"), QStringLiteral("n"), QStringLiteral("file:///a") });
            },
            R"~({"type":"url","name":"n","url":"file:///a"})~" },
        { "imageRef.default.ordered", [] { return ordered(ImageRefSnapshot {}); }, R"~({"type":""})~" },
        { "background.color.ordered", [] { return ordered(VXBackgroundStyleSnapshot {}); },
            R"~({"color":{"hex":""}})~" },
        { "background.gradient.ordered",
            [] {
                // A background is written as an object with a single key naming the chosen kind,
                // and the values of that kind nested beneath it. The reader relies on this and
                // refuses objects with no key or with two.
                return ordered(VXBackgroundStyleSnapshot {
                    VXBackgroundStyleSnapshot::LinearGradient { QStringLiteral("#1"), QStringLiteral("#2") } });
            },
            R"~({"linearGradient":{"topHex":"#1","bottomHex":"#2"}})~" },
        { "background.image.ordered",
            [] {
                // The image reference has no url, and the nested object must leave the key out
                // rather than write null.
                return ordered(VXBackgroundStyleSnapshot { VXBackgroundStyleSnapshot::Image {
                    { QStringLiteral("bundle"), QStringLiteral("bg"), std::nullopt }, QStringLiteral("fill") } });
            },
            R"~({"image":{"ref":{"type":"bundle","name":"bg"},"fill":"fill"}})~" },
        { "background.image.plain",
            [] {
                // The same image in the sorted encoding: fill now comes before ref and name before
                // type, so sorting reaches the nested objects as well as the outer one.
                return plain(VXBackgroundStyleSnapshot { VXBackgroundStyleSnapshot::Image {
                    { QStringLiteral("bundle"), QStringLiteral("bg"), std::nullopt }, QStringLiteral("fill") } });
            },
            R"~({"image":{"fill":"fill","ref":{"name":"bg","type":"bundle"}}})~" },
        { "shadow.full.ordered",
            [] {
                // Mixes whole and fractional floats: 3 is written as 3, 12.5 as 12.5, and
                // 0.18917927 without the digits a widened double would show.
                return ordered(
                    VXShadowStyleSnapshot { false, 12.5f, 3, 0.18917927f, 0.5f, QStringLiteral("#000000FF") });
            },
            R"~({"enabled":false,"angleDeg":12.5,"distance":3,"softness":0.18917927,"opacity":0.5,"colorHex":"#000000FF"})~" },
        { "shadow.default.ordered", [] { return ordered(VXShadowStyleSnapshot {}); },
            R"~({"enabled":true,"angleDeg":0,"distance":0,"softness":0,"opacity":0,"colorHex":""})~" },
        { "dynamic.full.ordered", [] { return ordered(fullDynamicBackground()); },
            R"~({"designID":"aurora","designVersion":2,"colors":{"a":{"hex":"#00FF00FF"},"b":{"hex":"#FF0000FF","opacity":0.5}},"props":{"k":3,"z":1.5},"seed":18446744073709551615,"bakedAssetName":"baked.heic","bakedGiantWidth":2048,"bakedGiantHeight":1024.5})~" },
        { "dynamic.full.plain", [] { return plain(fullDynamicBackground()); },
            R"~({"bakedAssetName":"baked.heic","bakedGiantHeight":1024.5,"bakedGiantWidth":2048,"colors":{"a":{"hex":"#00FF00FF"},"b":{"hex":"#FF0000FF","opacity":0.5}},"designID":"aurora","designVersion":2,"props":{"k":3,"z":1.5},"seed":18446744073709551615})~" },
        { "dynamic.default.ordered", [] { return ordered(VXDynamicBackgroundSnapshot {}); }, R"~({"designID":""})~" },
        { "dynamic.emptyMaps.ordered",
            [] {
                // An optional map that is present but empty differs from one that is absent. Both
                // maps are created without entries here and must write {}, whereas the default
                // snapshot above writes neither key.
                VXDynamicBackgroundSnapshot s;
                s.colors.emplace();
                s.props.emplace();
                return ordered(s);
            },
            R"~({"designID":"","colors":{},"props":{}})~" },
        { "template.full.plain", [] { return plain(fullTemplate()); },
            R"~({"assetPurpose":"screenshot","backgroundStyle":{"bottomHex":"#800080FF","fill":"fill","hex":"#000000FF","ref":{"name":"bg","source":"bundle"},"topHex":"#0000FFFF","type":"gradient"},"camera":{"projection":"orthographic"},"id":"t1","imageBlocks":[{"index":1,"opacity":0.75,"ref":{"name":"x.png","source":"file"},"role":"logo","rotationDeg":-45,"scalePct":30,"xPct":10,"yPct":20.5},{"ref":{"name":"","source":""}}],"label":"One","models":[{"assetName":"iPhone17ProMax","clayColorHex":"#EEEEEEFF","deviceStyle":"clay","hingeAngleDeg":90,"positionOffset":[1,2],"realisticFinish":"silver","rotationEulerDeg":[0,10.5,0.18917927],"scale":1.1,"showsDisplayCutout":false},{"assetName":""}],"sizePresetIDs":["iphone"],"spanDevicesEnabled":true,"tags":["x","y"],"textBlocks":[{"index":0,"role":"title","string":"Hi","style":{"alignment":"leading","colorHex":"#FFFFFFFF","fontFamily":"Inter","horizontalAlignment":"center","isItalic":true,"isUnderlined":false,"paddingLeft":5,"paddingRight":6,"paddingSides":4,"paddingTop":3,"shadows":[{"colorHex":"#00000080","radius":1,"x":2,"y":3.5},{}],"sidePaddingMode":"uniform","size":40.5,"strokes":[{"colorHex":"#000000FF","width":2},{}],"weight":"bold"}},{"style":{}}],"weight":7})~" },
        { "template.default.plain", [] { return plain(VXTemplate {}); },
            R"~({"backgroundStyle":{"type":"color"},"id":"","label":"","models":[]})~" },
        { "set.full.plain",
            [] {
                // Positional again: ID, label, tags, weight, items, then categories. An item is an
                // object around its presetRef and not a bare string.
                return plain(
                    VXTemplateSet { QStringLiteral("s"), QStringLiteral("S"), QStringList { QStringLiteral("t") }, 2,
                        { { QStringLiteral("t1") } }, QStringList { QStringLiteral("c") } });
            },
            R"~({"categories":["c"],"id":"s","items":[{"presetRef":"t1"}],"label":"S","tags":["t"],"weight":2})~" },
        { "set.default.plain", [] { return plain(VXTemplateSet {}); }, R"~({"id":"","items":[],"label":""})~" },
        { "catalog.full.plain",
            [] {
                VXTemplateCatalog c;
                c.schemaVersion = 3;
                // Nested defaults show what an empty template and an empty set cost inside a
                // catalogue: their lists and their background type are still written.
                c.templates = { VXTemplate {} };
                c.sets = { VXTemplateSet {} };
                // A tag group with default content is written as an empty object. In the default
                // catalogue the whole tagGroups key is absent.
                c.tagGroups = std::map<QString, AnyCodable> { { QStringLiteral("mood"), {} } };
                return plain(c);
            },
            R"~({"schemaVersion":3,"sets":[{"id":"","items":[],"label":""}],"tagGroups":{"mood":{}},"templates":[{"backgroundStyle":{"type":"color"},"id":"","label":"","models":[]}]})~" },
        { "catalog.default.plain", [] { return plain(VXTemplateCatalog {}); },
            R"~({"schemaVersion":1,"sets":[],"templates":[]})~" },
        { "backgroundStyle.default.plain", [] { return plain(VXBackgroundStyle {}); }, R"~({"type":"color"})~" },
        { "payload.full", [] { return fullPayload().encoded().toStdString(); },
            R"~({"schemaVersion":1,"artboards":[],"baseLanguageCode":"en-US","metadata":{"fr":{"description":"d","promotionalText":"p","whatsNew":"w"}},"linkedScreenshots":{"bookmarkData":"AQJ6eg==","rootDisplayPath":"/home/a"},"customTranslationInstructions":"be brief","translationEngineByLanguage":{"fr":"cloud"},"translationCloudConfigIDByLanguage":{"fr":"cfg"},"pixelsPerMeter":3779.5276,"keptTranslations":[{"artboardID":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","textBlockID":"0A2B3C4D-5E6F-4A1B-8C9D-0E1F2A3B4C5D","translation":"Bonjour","source":"Hello"}]})~" },
        { "payload.full.plain", [] { return plain(fullPayload()); },
            R"~({"artboards":[],"baseLanguageCode":"en-US","customTranslationInstructions":"be brief","keptTranslations":[{"artboardID":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","source":"Hello","textBlockID":"0A2B3C4D-5E6F-4A1B-8C9D-0E1F2A3B4C5D","translation":"Bonjour"}],"linkedScreenshots":{"bookmarkData":"AQJ6eg==","rootDisplayPath":"/home/a"},"metadata":{"fr":{"description":"d","promotionalText":"p","whatsNew":"w"}},"pixelsPerMeter":3779.5276,"schemaVersion":1,"translationCloudConfigIDByLanguage":{"fr":"cfg"},"translationEngineByLanguage":{"fr":"cloud"}})~" },
        { "payload.default", [] { return GlimmetFilePayload {}.encoded().toStdString(); },
            R"~({"schemaVersion":1,"artboards":[]})~" },
        { "payload.emptyKept",
            [] {
                // Two empties that behave differently: an empty list of kept translations is left
                // out of the file, while an empty metadata map is written as {}. Encoding both the
                // same way would change the bytes of existing documents.
                GlimmetFilePayload p;
                p.keptTranslations.emplace();
                p.metadata.emplace();
                return p.encoded().toStdString();
            },
            R"~({"schemaVersion":1,"artboards":[],"metadata":{}})~" },
        { "bookmark.ordered", [] { return ordered(LinkedScreenshotsBookmark {}); },
            R"~({"bookmarkData":"","rootDisplayPath":""})~" },
        { "kept.default.ordered", [] { return ordered(KeptTranslationRecord {}); },
            R"~({"artboardID":"00000000-0000-0000-0000-000000000000","textBlockID":"00000000-0000-0000-0000-000000000000","translation":"","source":""})~" },
        { "enums.plain",
            [] {
                // Bare enum values gathered in an array, so one expected text fixes the spelling
                // of eight enums. The stored form is a word and not a number, which keeps files
                // independent of the order of the enumerators.
                return json::array({ json(FillMode::stretch), json(VXCameraProjection::orthographic),
                                       json(VXSidePaddingMode::individual), json(VXHorizontalAlignment::trailing),
                                       json(VXScreenRole::primary), json(VXDeviceStyle::clay),
                                       json(VXCalloutBorderStyle::none), json(VXVariationKind::tone) })
                    .dump();
            },
            R"~(["stretch","orthographic","individual","trailing","primary","clay","none","tone"])~" },
        { "variation.ordered",
            [] {
                // The kind is written before the code. The sorted encoding, checked further down,
                // gives the reverse.
                return ordered(VXVariation { VXVariationKind::language, QStringLiteral("fr") });
            },
            R"~({"kind":"language","code":"fr"})~" },
    };
    // The loop goes on after a mismatch, because EXPECT does not end the test, so one run reports
    // each case that differs.
    for (const BytesCase &c : cases) {
        SCOPED_TRACE(c.name);
        // On failure the message carries the case name and the bytes really produced, set off by
        // bars, so the actual text can be read whole beside the expected one.
        EXPECT_EQ(c.encode(), c.expected) << "GOLDEN|" << c.name << "|" << c.encode();
    }
}

// Takes the full records through text and back and asks for equality. Text written in the
// encoder's order is parsed into a sorted object before reading, so the readers must find fields
// by key and not by position.
TEST(StoredRecordBytes, FullRecordsReadBackAsWritten)
{
    const VXTextBlockSnapshot block = fullTextBlock();
    // Equality covers the optionals set to false and the 0.1, which must return as the identical
    // double.
    EXPECT_EQ(json::parse(ordered(block)).get<VXTextBlockSnapshot>(), block);
    const VXDynamicBackgroundSnapshot dynamic = fullDynamicBackground();
    // The seed at the top of the unsigned range is the delicate part: read as a double it would
    // come back as a different number.
    EXPECT_EQ(json::parse(ordered(dynamic)).get<VXDynamicBackgroundSnapshot>(), dynamic);
    const VXShadowStyleSnapshot shadow { false, 12.5f, 3, 0.18917927f, 0.5f, QStringLiteral("#000000FF") };
    EXPECT_EQ(json::parse(ordered(shadow)).get<VXShadowStyleSnapshot>(), shadow);
    // One sample for each of the three kinds. The image has a url and no name, the opposite of the
    // image in the byte test, so each half of the optional pair is read at least once.
    for (const VXBackgroundStyleSnapshot &style : {
             VXBackgroundStyleSnapshot { VXBackgroundStyleSnapshot::SolidColor { QStringLiteral("#FFFFFFFF") } },
             VXBackgroundStyleSnapshot {
                 VXBackgroundStyleSnapshot::LinearGradient { QStringLiteral("#1"), QStringLiteral("#2") } },
             VXBackgroundStyleSnapshot { VXBackgroundStyleSnapshot::Image {
                 { QStringLiteral("url"), std::nullopt, QStringLiteral("file:///a.png") }, QStringLiteral("fit") } },
         })
        EXPECT_EQ(json::parse(ordered(style)).get<VXBackgroundStyleSnapshot>(), style);
    VXTemplate tmpl = fullTemplate();
    VXTemplate read = json::parse(plain(tmpl)).get<VXTemplate>();
    // Model IDs are not part of the stored JSON, so those read back cannot match and are copied
    // over before the comparison. Both sizes bound the loop: if a model were lost on reading, the
    // comparison below reports it instead of the loop running past the end.
    for (std::size_t i = 0; i < tmpl.models.size() && i < read.models.size(); ++i)
        read.models[i].id = tmpl.models[i].id;
    EXPECT_EQ(read, tmpl);
    const GlimmetFilePayload payload = fullPayload();
    // Uses the payload's own pair of functions, so the Base64 bookmark, the float and the
    // translation maps all make the trip through the real file text.
    EXPECT_EQ(GlimmetFilePayload::decoded(payload.encoded()), payload);
}

namespace {

// One reading to try and the outcome it must have. The outcome is a single string, so that
// failures of different exception types, and readings that succeed, fit in the same table.
struct ErrorCase {
    const char *name;
    // A plain pointer, so the text must outlive the case. Literals do; inputs put together at run
    // time need a named string that stays in scope.
    const char *input;
    // Receives the parsed input and reports by throwing. Returning normally counts as a successful
    // read, whatever value came out.
    std::function<void(const json &)> decode;
    // Kind is the enum's number. In these tables 0 goes with an absent key, 1 mostly with a wrong
    // JSON type, and 2 with a value of the right type that cannot be used, such as an unknown enum
    // word. Renumbering the enum would change the expected texts.
    std::string expected; // key|kind|what
};

// Makes the decode step for a type when nothing but success or failure matters. Cases that must
// look at the value pass a lambda of their own.
template <typename T> std::function<void(const json &)> reads()
{
    return [](const json &j) { (void)j.get<T>(); };
}

// Turns an attempt to read into text. Take the input {} for a text block: get() throws for the
// absent id, and the result is id|0| followed by the message. If nothing is thrown the answer is
// the word read.
std::string failureOf(const ErrorCase &c)
{
    try {
        // Parsing happens inside the try as well, so malformed input text in a case is reported as
        // a mismatch and does not end the test.
        c.decode(json::parse(c.input));
    } catch (const JsonDecodingError &error) {
        return error.key() + "|" + std::to_string(int(error.kind())) + "|" + error.what();
    } catch (const std::exception &error) {
        // Covers nlohmann's own exceptions, which the font records let through, and the runtime
        // errors some lambdas throw to carry a result out.
        return std::string("other|") + error.what();
    }
    return "read";
}

} // namespace

// Fixes the exact error a damaged record gives. Readers stop at the first field that fails, so an
// input holds valid values up to the field under test and the reported key shows the reading
// order. A text block without paddingSides, for example, is refused for that before its numeric
// sidePaddingMode is noticed, and a template with a bad projection fails there although its models
// are absent too.
TEST(StoredRecordBytes, ReadersFailWithTheirOwnTexts)
{
    // Some inputs record tolerance. A weight of nope and an alignment of x pass, since later
    // fields are the ones reported, while a horizontalAlignment of up is refused. The paddingSides
    // key may be absent or null when paddingLeft or paddingRight is given. A wrong element inside
    // an array is reported under the array's key, as with textStrokes holding a 3, but a field
    // absent inside an element is reported under its own key, as with y in a shadow.
    const ErrorCase cases[] = {
        { "textBlock.notObject", "[]", reads<VXTextBlockSnapshot>(),
            R"~(textBlocks|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "textBlock.empty", "{}", reads<VXTextBlockSnapshot>(), R"~(id|0|No value associated with key "id".)~" },
        { "textBlock.badId", R"({"id":"nope"})", reads<VXTextBlockSnapshot>(),
            R"~(id|2|Attempted to decode UUID from invalid UUID string.)~" },
        { "textBlock.nullRole", R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":null})",
            reads<VXTextBlockSnapshot>(), R"~(role|1|Expected a value for key "role" but found null instead.)~" },
        { "textBlock.indexFraction", R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1.5})",
            reads<VXTextBlockSnapshot>(), R"~(index|1|Expected to decode Int but found number instead.)~" },
        { "textBlock.badHorizontal",
            R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"string":"s","fontFamily":"f","weight":"nope","isItalic":false,"isUnderlined":false,"sizePt":1,"colorHex":"#","alignment":"x","paddingTop":0,"horizontalAlignment":"up"})",
            reads<VXTextBlockSnapshot>(),
            R"~(horizontalAlignment|2|Cannot initialize VXHorizontalAlignment from invalid String value up)~" },
        { "textBlock.noSides",
            R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"string":"s","fontFamily":"f","weight":"nope","isItalic":false,"isUnderlined":false,"sizePt":1,"colorHex":"#","alignment":"x","paddingTop":0,"horizontalAlignment":"leading"})",
            reads<VXTextBlockSnapshot>(), R"~(paddingSides|0|No value associated with key "paddingSides".)~" },
        { "textBlock.noSidesBeforeMode",
            R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"string":"s","fontFamily":"f","weight":"nope","isItalic":false,"isUnderlined":false,"sizePt":1,"colorHex":"#","alignment":"x","paddingTop":0,"horizontalAlignment":"leading","sidePaddingMode":1})",
            reads<VXTextBlockSnapshot>(), R"~(paddingSides|0|No value associated with key "paddingSides".)~" },
        { "textBlock.strokesNotArray",
            R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"string":"s","fontFamily":"f","weight":"nope","isItalic":false,"isUnderlined":false,"sizePt":1,"colorHex":"#","alignment":"x","paddingTop":0,"paddingSides":1,"horizontalAlignment":"leading","textStrokes":{}})",
            reads<VXTextBlockSnapshot>(), R"~(textStrokes|1|Expected to decode Array.)~" },
        { "textBlock.strokeNotObject",
            R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"string":"s","fontFamily":"f","weight":"nope","isItalic":false,"isUnderlined":false,"sizePt":1,"colorHex":"#","alignment":"x","paddingTop":0,"paddingSides":1,"horizontalAlignment":"leading","textStrokes":[3]})",
            reads<VXTextBlockSnapshot>(),
            R"~(textStrokes|1|Expected to decode Dictionary<String, Any> but found number instead.)~" },
        { "textBlock.shadowMissingY",
            R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"string":"s","fontFamily":"f","weight":"nope","isItalic":false,"isUnderlined":false,"sizePt":1,"colorHex":"#","alignment":"x","paddingTop":0,"paddingLeft":1,"horizontalAlignment":"leading","textShadows":[{"colorHex":"#","radius":1,"x":2}]})",
            reads<VXTextBlockSnapshot>(), R"~(y|0|No value associated with key "y".)~" },
        { "textBlock.backgroundNotObject",
            R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"string":"s","fontFamily":"f","weight":"nope","isItalic":false,"isUnderlined":false,"sizePt":1,"colorHex":"#","alignment":"x","paddingTop":0,"paddingRight":1,"horizontalAlignment":"leading","textBackground":"x"})",
            reads<VXTextBlockSnapshot>(),
            R"~(textBackground|1|Expected to decode Dictionary<String, Any> but found string instead.)~" },
        { "textBlock.ligaturesNumber",
            R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"string":"s","fontFamily":"f","weight":"nope","isItalic":false,"isUnderlined":false,"areLigaturesEnabled":1,"sizePt":1})",
            reads<VXTextBlockSnapshot>(),
            R"~(areLigaturesEnabled|1|Expected to decode Bool but found number instead.)~" },
        { "textBlock.lenientRead",
            R"({"id":"6f1c0c7e-2d0b-4c63-9a55-0c2b5e0a1f01","role":"r","index":1,"string":"s","fontFamily":"f","weight":"nope","isItalic":false,"isUnderlined":false,"sizePt":1,"colorHex":"#","alignment":"x","paddingTop":0,"paddingSides":null,"paddingLeft":1,"horizontalAlignment":"leading","translatedString":null,"unknown":[1]})",
            reads<VXTextBlockSnapshot>(), R"~(read)~" },
        { "imageRef.notObject", "1", reads<ImageRefSnapshot>(),
            R"~(ref|1|Expected to decode Dictionary<String, Any> but found number instead.)~" },
        { "imageRef.nameNumber", R"({"type":"url","name":1})", reads<ImageRefSnapshot>(),
            R"~(name|1|Expected to decode String but found number instead.)~" },
        { "background.twoKeys", R"({"color":{"hex":"#"},"image":{}})", reads<VXBackgroundStyleSnapshot>(),
            R"~(background|1|Invalid number of keys found, expected one.)~" },
        { "background.noKeys", R"({})", reads<VXBackgroundStyleSnapshot>(),
            R"~(background|1|Invalid number of keys found, expected one.)~" },
        { "background.nullColor", R"({"color":null})", reads<VXBackgroundStyleSnapshot>(),
            R"~(color|1|Expected to decode Dictionary<String, Any> but found null instead.)~" },
        { "background.gradientNoBottom", R"({"linearGradient":{"topHex":"#"}})", reads<VXBackgroundStyleSnapshot>(),
            R"~(bottomHex|0|No value associated with key "bottomHex".)~" },
        { "background.imageNoRef", R"({"image":{"fill":"fit"}})", reads<VXBackgroundStyleSnapshot>(),
            R"~(ref|0|No value associated with key "ref".)~" },
        { "background.imageRefArray", R"({"image":{"ref":[],"fill":"fit"}})", reads<VXBackgroundStyleSnapshot>(),
            R"~(ref|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "background.notObject", R"("x")", reads<VXBackgroundStyleSnapshot>(),
            R"~(background|1|Expected to decode Dictionary<String, Any> but found string instead.)~" },
        { "shadow.bigFloat", R"({"enabled":true,"angleDeg":1e300})", reads<VXShadowStyleSnapshot>(),
            R"~(angleDeg|2|Parsed JSON number <1e+300> does not fit in Float.)~" },
        { "shadow.enabledString", R"({"enabled":"yes"})", reads<VXShadowStyleSnapshot>(),
            R"~(enabled|1|Expected to decode Bool but found string instead.)~" },
        { "dynamic.colorsArray", R"({"designID":"d","colors":[]})", reads<VXDynamicBackgroundSnapshot>(),
            R"~(colors|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "dynamic.colorEntryNumber", R"({"designID":"d","colors":{"a":1}})", reads<VXDynamicBackgroundSnapshot>(),
            R"~(colors|1|Expected to decode Dictionary<String, Any> but found number instead.)~" },
        { "dynamic.colorNoHex", R"({"designID":"d","colors":{"a":{}}})", reads<VXDynamicBackgroundSnapshot>(),
            R"~(hex|0|No value associated with key "hex".)~" },
        { "dynamic.propString", R"({"designID":"d","props":{"a":"1"}})", reads<VXDynamicBackgroundSnapshot>(),
            R"~(props|1|Expected to decode Double but found string instead.)~" },
        { "dynamic.seedNegative", R"({"designID":"d","seed":-1})", reads<VXDynamicBackgroundSnapshot>(),
            R"~(seed|1|Expected to decode UInt64 but found number instead.)~" },
        { "dynamic.noDesign", R"({"seed":1})", reads<VXDynamicBackgroundSnapshot>(),
            R"~(designID|0|No value associated with key "designID".)~" },
        { "template.notObject", "[]", reads<VXTemplate>(),
            R"~(templates|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "template.noModels", R"({"id":"t","label":"l"})", reads<VXTemplate>(),
            R"~(models|0|No value associated with key "models".)~" },
        { "template.modelsObject", R"({"id":"t","label":"l","models":{}})", reads<VXTemplate>(),
            R"~(models|1|Expected to decode Array but found object instead.)~" },
        { "template.modelNoAsset", R"({"id":"t","label":"l","models":[{}]})", reads<VXTemplate>(),
            R"~(assetName|0|No value associated with key "assetName".)~" },
        { "template.modelBadStyle", R"({"id":"t","label":"l","models":[{"assetName":"a","deviceStyle":"gold"}]})",
            reads<VXTemplate>(), R"~(deviceStyle|2|Cannot initialize VXDeviceStyle from invalid String value gold)~" },
        { "template.modelRotationString",
            R"({"id":"t","label":"l","models":[{"assetName":"a","rotationEulerDeg":"x"}]})", reads<VXTemplate>(),
            R"~(rotationEulerDeg|1|Expected to decode Array<Float> but found string instead.)~" },
        { "template.modelRotationElement",
            R"({"id":"t","label":"l","models":[{"assetName":"a","rotationEulerDeg":[1,"x"]}]})", reads<VXTemplate>(),
            R"~(rotationEulerDeg|1|Expected to decode Float but found string instead.)~" },
        { "template.modelFinishNumber",
            R"({"id":"t","label":"l","models":[{"assetName":"a","realisticFinish":3}],"backgroundStyle":{"type":"image"}})",
            reads<VXTemplate>(), R"~(read)~" },
        { "template.noBackground", R"({"id":"t","label":"l","models":[]})", reads<VXTemplate>(),
            R"~(backgroundStyle|0|No value associated with key "backgroundStyle".)~" },
        { "template.badBackgroundType", R"({"id":"t","label":"l","models":[],"backgroundStyle":{"type":"video"}})",
            reads<VXTemplate>(),
            R"~(type|2|Cannot initialize VXBackgroundStyleType from invalid String value video)~" },
        { "template.refNoName",
            R"({"id":"t","label":"l","models":[],"backgroundStyle":{"type":"image","ref":{"source":"s"}}})",
            reads<VXTemplate>(), R"~(name|0|No value associated with key "name".)~" },
        { "template.badProjection", R"({"id":"t","label":"l","camera":{"projection":"fish"}})", reads<VXTemplate>(),
            R"~(projection|2|Cannot initialize VXCameraProjection from invalid String value fish)~" },
        { "template.cameraArray", R"({"id":"t","label":"l","camera":[]})", reads<VXTemplate>(),
            R"~(camera|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "template.tagsNumber", R"({"id":"t","label":"l","tags":[1]})", reads<VXTemplate>(),
            R"~(tags|1|Expected to decode String but found number instead.)~" },
        { "template.weightFraction", R"({"id":"t","label":"l","weight":1.5})", reads<VXTemplate>(),
            R"~(weight|1|Expected to decode Int but found number instead.)~" },
        { "template.textBlocksObject",
            R"({"id":"t","label":"l","models":[],"backgroundStyle":{"type":"color"},"textBlocks":{}})",
            reads<VXTemplate>(), R"~(textBlocks|1|Expected to decode Array but found object instead.)~" },
        { "template.textBlockNoStyle",
            R"({"id":"t","label":"l","models":[],"backgroundStyle":{"type":"color"},"textBlocks":[{"role":"r"}]})",
            reads<VXTemplate>(), R"~(style|0|No value associated with key "style".)~" },
        { "template.styleStrokeWidthString",
            R"({"id":"t","label":"l","models":[],"backgroundStyle":{"type":"color"},"textBlocks":[{"style":{"strokes":[{"width":"2"}]}}]})",
            reads<VXTemplate>(), R"~(width|1|Expected to decode Double but found string instead.)~" },
        { "template.styleShadowsNotArray",
            R"({"id":"t","label":"l","models":[],"backgroundStyle":{"type":"color"},"textBlocks":[{"style":{"shadows":3}}]})",
            reads<VXTemplate>(), R"~(shadows|1|Expected to decode Array but found number instead.)~" },
        { "template.styleShadowNotObject",
            R"({"id":"t","label":"l","models":[],"backgroundStyle":{"type":"color"},"textBlocks":[{"style":{"shadows":[3]}}]})",
            reads<VXTemplate>(),
            R"~(shadows|1|Expected to decode Dictionary<String, Any> but found number instead.)~" },
        { "template.imageBlockNoRef",
            R"({"id":"t","label":"l","models":[],"backgroundStyle":{"type":"color"},"imageBlocks":[{"xPct":1}]})",
            reads<VXTemplate>(), R"~(ref|0|No value associated with key "ref".)~" },
        { "template.imageBlockNotObject",
            R"({"id":"t","label":"l","models":[],"backgroundStyle":{"type":"color"},"imageBlocks":[null]})",
            reads<VXTemplate>(),
            R"~(imageBlocks|1|Expected to decode Dictionary<String, Any> but found null instead.)~" },
        { "set.noItems", R"({"id":"s","label":"l"})", reads<VXTemplateSet>(),
            R"~(items|0|No value associated with key "items".)~" },
        { "set.itemNoRef", R"({"id":"s","label":"l","items":[{}]})", reads<VXTemplateSet>(),
            R"~(presetRef|0|No value associated with key "presetRef".)~" },
        { "set.categoryNumber", R"({"id":"s","label":"l","items":[],"category":1})", reads<VXTemplateSet>(),
            R"~(category|1|Expected to decode String but found number instead.)~" },
        { "set.categoriesNumber", R"({"id":"s","label":"l","items":[],"categories":1})", reads<VXTemplateSet>(),
            R"~(categories|1|Expected to decode Array<String> but found number instead.)~" },
        { "catalog.notObject", "[]", reads<VXTemplateCatalog>(),
            R"~(|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "catalog.noSchema", "{}", reads<VXTemplateCatalog>(),
            R"~(schemaVersion|0|No value associated with key "schemaVersion".)~" },
        { "catalog.tagGroupsArray", R"({"schemaVersion":1,"templates":[],"sets":[],"tagGroups":[]})",
            reads<VXTemplateCatalog>(),
            R"~(tagGroups|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "catalog.setsMissing", R"({"schemaVersion":1,"templates":[]})", reads<VXTemplateCatalog>(),
            R"~(sets|0|No value associated with key "sets".)~" },
        { "payload.notObject", "[]", reads<GlimmetFilePayload>(),
            R"~(|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "payload.noArtboards", R"({"schemaVersion":1})", reads<GlimmetFilePayload>(),
            R"~(artboards|0|No value associated with key "artboards".)~" },
        { "payload.artboardsObject", R"({"schemaVersion":1,"artboards":{}})", reads<GlimmetFilePayload>(),
            R"~(artboards|1|Expected to decode Array but found object instead.)~" },
        { "payload.metadataArray", R"({"schemaVersion":1,"artboards":[],"metadata":[]})", reads<GlimmetFilePayload>(),
            R"~(metadata|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "payload.engineNumber", R"({"schemaVersion":1,"artboards":[],"translationEngineByLanguage":{"fr":1}})",
            reads<GlimmetFilePayload>(),
            R"~(translationEngineByLanguage|1|Expected to decode String but found number instead.)~" },
        { "payload.cloudArray", R"({"schemaVersion":1,"artboards":[],"translationCloudConfigIDByLanguage":[]})",
            reads<GlimmetFilePayload>(),
            R"~(translationCloudConfigIDByLanguage|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "payload.bookmarkBase64",
            R"({"schemaVersion":1,"artboards":[],"linkedScreenshots":{"bookmarkData":"!!","rootDisplayPath":"/"}})",
            reads<GlimmetFilePayload>(), R"~(bookmarkData|2|Encountered Data is not valid Base64.)~" },
        { "payload.bookmarkNoPath", R"({"schemaVersion":1,"artboards":[],"linkedScreenshots":{"bookmarkData":"AA=="}})",
            reads<GlimmetFilePayload>(), R"~(rootDisplayPath|0|No value associated with key "rootDisplayPath".)~" },
        { "payload.pixelsString", R"({"schemaVersion":1,"artboards":[],"pixelsPerMeter":"1"})",
            reads<GlimmetFilePayload>(), R"~(pixelsPerMeter|1|Expected to decode Float but found string instead.)~" },
        { "payload.keptDamaged",
            R"({"schemaVersion":1,"artboards":[],"keptTranslations":[{"artboardID":"x"},{"artboardID":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","textBlockID":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","translation":"t","source":"s"}]})",
            [](const json &j) {
                // A damaged entry does not cost the document its other entries. Of the two here,
                // the first has an unusable ID and is skipped with a note, and the second is kept.
                const auto p = j.get<GlimmetFilePayload>();
                // Throwing is how the lambda hands a successful result to failureOf: the text
                // after other| is the number of entries kept, then the notes. Here that is 1 and
                // one note for index 0.
                throw std::runtime_error(std::to_string(p.keptTranslations->size()) + " "
                    + p.skippedKeptTranslations.join(QStringLiteral(";")).toStdString());
            },
            R"~(other|1 keptTranslations[0]: Attempted to decode UUID from invalid UUID string.)~" },
        { "payload.keptNotArray", R"({"schemaVersion":1,"artboards":[],"keptTranslations":3})",
            [](const json &j) {
                // When the whole value is no array, the list stays absent and the note has no
                // index. The bool prints as 0 or 1 because to_string takes it as an integer.
                const auto p = j.get<GlimmetFilePayload>();
                throw std::runtime_error(std::to_string(p.keptTranslations.has_value()) + " "
                    + p.skippedKeptTranslations.join(QStringLiteral(";")).toStdString());
            },
            R"~(other|0 keptTranslations: not an array)~" },
        { "fillMode.number", "1", reads<FillMode>(), R"~(|1|Expected a fill mode string)~" },
        { "fillMode.unknown", R"("tile")", reads<FillMode>(),
            R"~(|2|Cannot initialize FillMode from invalid String value tile)~" },
        { "projection.number", "1", reads<VXCameraProjection>(), R"~(|1|Expected a camera projection string)~" },
        { "projection.unknown", R"("fish")", reads<VXCameraProjection>(),
            R"~(|2|Cannot initialize VXCameraProjection from invalid String value fish)~" },
        { "sidePadding.number", "1", reads<VXSidePaddingMode>(), R"~(|1|Expected a side padding mode string)~" },
        { "sidePadding.unknown", R"("x")", reads<VXSidePaddingMode>(),
            R"~(|2|Cannot initialize VXSidePaddingMode from invalid String value x)~" },
        { "horizontal.number", "1", reads<VXHorizontalAlignment>(), R"~(|1|Expected a horizontal alignment string)~" },
        { "horizontal.unknown", R"("x")", reads<VXHorizontalAlignment>(),
            R"~(|2|Cannot initialize VXHorizontalAlignment from invalid String value x)~" },
        { "screenRole.number", "1", reads<VXScreenRole>(), R"~(|1|Expected to decode String for VXScreenRole)~" },
        { "screenRole.unknown", R"("x")", reads<VXScreenRole>(),
            R"~(|2|Cannot initialize VXScreenRole from invalid String value x)~" },
        { "deviceStyle.number", "1", reads<VXDeviceStyle>(), R"~(|1|Expected to decode String for VXDeviceStyle)~" },
        { "deviceStyle.unknown", R"("x")", reads<VXDeviceStyle>(),
            R"~(|2|Cannot initialize VXDeviceStyle from invalid String value x)~" },
        { "border.number", "1", reads<VXCalloutBorderStyle>(),
            R"~(|1|Expected to decode String for VXCalloutBorderStyle)~" },
        { "border.unknown", R"("x")", reads<VXCalloutBorderStyle>(),
            R"~(|2|Cannot initialize VXCalloutBorderStyle from invalid String value x)~" },
        { "variationKind.number", "1", reads<VXVariationKind>(), R"~(kind|1|Expected a variation kind string)~" },
        { "variationKind.unknown", R"("x")", reads<VXVariationKind>(),
            R"~(kind|2|Cannot initialize VXVariationKind from invalid String value x)~" },
        { "variation.noKind", R"({"code":"fr"})", reads<VXVariation>(), R"~(kind|0|No value for key "kind")~" },
        { "variation.kindNumber", R"({"kind":1,"code":"fr"})", reads<VXVariation>(),
            R"~(kind|1|Expected a variation kind string)~" },
        { "variation.codeNumber", R"({"kind":"tone","code":1})", reads<VXVariation>(),
            R"~(code|1|Expected a string at key "code")~" },
        { "variation.notObject", R"([])", reads<VXVariation>(), R"~(kind|1|Expected an object holding key "kind")~" },
    };
    // Enums read on their own have no surrounding key, so their expected texts start with a bar.
    // The variation kind is the exception and names kind even when it is read alone.
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c), c.expected) << "GOLDEN|" << c.name << "|" << failureOf(c);
    }
}

namespace {

// A recipe with each field set, chosen for awkward values: a negative version, a negative zero,
// map keys containing punctuation, and the largest unsigned seed.
DynamicBackgroundRecipe fullRecipe()
{
    DynamicBackgroundRecipe r;
    r.designID = QStringLiteral("aurora");
    r.designVersion = -3;
    // Inserted out of order on purpose; the expected text lists a#2 before b#1. The whole opacity
    // is written as 1.0, unlike the snapshot records, which would write 1.
    r.colors = { { QStringLiteral("b#1"), { QStringLiteral("#FF0000"), 0.5 } },
        { QStringLiteral("a#2"), { QStringLiteral("#00FF00"), 1 } } };
    // Negative zero keeps its sign here and is written as -0.0. The snapshot records write it as
    // 0, so the two kinds of encoder cannot share their number formatting without changing stored
    // bytes.
    r.props = { { QStringLiteral("z.x"), 1.5 }, { QStringLiteral("k.y"), -0.0 }, { QStringLiteral("m"), 0.1 } };
    r.seed = 18446744073709551615ull;
    r.bakedAssetName = QStringLiteral("baked.heic");
    // The size is stored as a two-element array, width first, not as an object with names.
    r.bakedGiant = DynamicBackgroundRecipe::Size { 2048, 1024.5 };
    return r;
}

// An index with two faces in one family and none in the other, so the text shows a filled list, an
// empty list, and a face whose style name is unset.
FontIndexV2 fullFontIndex()
{
    FontIndexV2 index;
    index.families = QStringList { QStringLiteral("Inter"), QStringLiteral("Zed") };
    // Positional values: family, PostScript name, style name, weight, italic. The second face has
    // no style name, and its key must be missing from the text; its weight of 0.1 checks that
    // fractions pass unchanged.
    index.facesByFamily.insert(QStringLiteral("Inter"),
        { { QStringLiteral("Inter"), QStringLiteral("Inter-Bold"), QStringLiteral("Bold"), 700, false },
            { QStringLiteral("Inter"), QStringLiteral("Inter-Italic"), std::nullopt, 0.1, true } });
    // A family without faces must still be written, as Zed with an empty list. Otherwise it would
    // be listed among the families with no entry to look up.
    index.facesByFamily.insert(QStringLiteral("Zed"), {});
    index.cacheVersion = 7;
    index.bundleSignature = QStringLiteral("sig");
    return index;
}

// Holds one common font whose display name differs from its family name, so a mix-up of the two
// strings would show in the text.
FontCatalogData fullFontCatalog()
{
    // The version 9 differs from the default of 5, which proves that it is taken from the record
    // and not filled in by the encoder.
    return FontCatalogData { { { QStringLiteral("Inter"), QStringLiteral("Inter Display") } },
        { QStringLiteral("Inter"), QStringLiteral("Zed") }, true, 9 };
}

} // namespace

// These records follow conventions of their own: whole doubles keep their .0, as in 700.0 and
// 2048.0, and the sorted or encoded() text is what gets compared. The full records are also read
// back at the end.
TEST(StoredRecordBytes, KeyedAndFontRecordsWriteTheirBytes)
{
    // The default cases fix starting values that would otherwise go unnoticed, such as seed 42 and
    // version 1 for a recipe, cache version 2 for the index and 5 for the catalogue. The initial
    // catalogue differs from a default one by a single common font named System Default.
    const BytesCase cases[] = {
        { "recipe.full.plain", [] { return plain(fullRecipe()); },
            R"~({"bakedAssetName":"baked.heic","bakedGiant":[2048.0,1024.5],"colors":{"a#2":{"hex":"#00FF00","opacity":1.0},"b#1":{"hex":"#FF0000","opacity":0.5}},"designID":"aurora","designVersion":-3,"props":{"k.y":-0.0,"m":0.1,"z.x":1.5},"seed":18446744073709551615})~" },
        { "recipe.default.plain", [] { return plain(DynamicBackgroundRecipe {}); },
            R"~({"colors":{},"designID":"","designVersion":1,"props":{},"seed":42})~" },
        { "face.full.plain",
            [] {
                // The weight is a double, so 400.5 is kept, and a default face writes 0.0. Its
                // absent style name leaves no key.
                return plain(
                    FontFaceInfo { QStringLiteral("F"), QStringLiteral("F-R"), QStringLiteral("R"), 400.5, true });
            },
            R"~({"family":"F","isItalic":true,"postScriptName":"F-R","styleName":"R","weight":400.5})~" },
        { "face.default.plain", [] { return plain(FontFaceInfo {}); },
            R"~({"family":"","isItalic":false,"postScriptName":"","weight":0.0})~" },
        { "fontIndex.full", [] { return fullFontIndex().encoded().toStdString(); },
            R"~({"bundleSignature":"sig","cacheVersion":7,"facesByFamily":{"Inter":[{"family":"Inter","isItalic":false,"postScriptName":"Inter-Bold","styleName":"Bold","weight":700.0},{"family":"Inter","isItalic":true,"postScriptName":"Inter-Italic","weight":0.1}],"Zed":[]},"families":["Inter","Zed"]})~" },
        { "fontIndex.default", [] { return FontIndexV2 {}.encoded().toStdString(); },
            R"~({"cacheVersion":2,"facesByFamily":{},"families":[]})~" },
        { "fontCatalog.full", [] { return fullFontCatalog().encoded().toStdString(); },
            R"~({"allFontFamilies":["Inter","Zed"],"cacheVersion":9,"commonFonts":[{"displayName":"Inter Display","familyName":"Inter"}],"isFullyLoaded":true})~" },
        { "fontCatalog.initial", [] { return FontCatalogData::initial().encoded().toStdString(); },
            R"~({"allFontFamilies":[],"cacheVersion":5,"commonFonts":[{"displayName":"System Default","familyName":"System Default"}],"isFullyLoaded":false})~" },
        { "fontCatalog.default", [] { return FontCatalogData {}.encoded().toStdString(); },
            R"~({"allFontFamilies":[],"cacheVersion":5,"commonFonts":[],"isFullyLoaded":false})~" },
        { "variation.plain",
            [] {
                // Sorted keys put code before kind, the reverse of the ordered case for the same
                // type.
                return plain(VXVariation { VXVariationKind::tone, QStringLiteral("warm") });
            },
            R"~({"code":"warm","kind":"tone"})~" },
    };
    for (const BytesCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encode(), c.expected) << "GOLDEN|" << c.name << "|" << c.encode();
    }
    // The recipe is built twice, and equality shows that reading depends on nothing but the text.
    // Negative zero compares equal to zero, so its sign is guarded by the byte case alone.
    EXPECT_EQ(json::parse(plain(fullRecipe())).get<DynamicBackgroundRecipe>(), fullRecipe());
    // Here decoded() is given the bytes of encoded(), and the family without faces has to return
    // as an empty list for the two to match.
    EXPECT_EQ(FontIndexV2::decoded(fullFontIndex().encoded()), fullFontIndex());
    EXPECT_EQ(FontCatalogData::decoded(fullFontCatalog().encoded()), fullFontCatalog());
}

// Two error styles meet in this table. Recipes throw the project's own error with shorter wording,
// such as No value for key, while the font records let nlohmann's exceptions through and so appear
// behind other|. Moving a record from one style to the other changes what a caller has to catch.
TEST(StoredRecordBytes, KeyedAndFontReadersFailWithTheirOwnTexts)
{
    // The recipe reader names the innermost key: a text under props is reported as s.k, where the
    // background snapshot says props. Limits are covered too. 9223372036854775808 is one more than
    // a signed 64-bit integer holds and is refused as a design version; a cache version of 2.0 is
    // refused because it is no integer, even though its value is whole. Null is accepted for the
    // optional style name and the baked fields.
    const ErrorCase cases[] = {
        { "recipe.notObject", "[]", reads<DynamicBackgroundRecipe>(),
            R"~(designID|1|Expected an object holding key "designID")~" },
        { "recipe.empty", "{}", reads<DynamicBackgroundRecipe>(), R"~(designID|0|No value for key "designID")~" },
        { "recipe.designNumber", R"({"designID":1})", reads<DynamicBackgroundRecipe>(),
            R"~(designID|1|Expected a string at key "designID")~" },
        { "recipe.versionFraction", R"({"designID":"d","designVersion":1.5})", reads<DynamicBackgroundRecipe>(),
            R"~(designVersion|1|Expected an integer at key "designVersion")~" },
        { "recipe.versionHuge", R"({"designID":"d","designVersion":9223372036854775808})",
            reads<DynamicBackgroundRecipe>(),
            R"~(designVersion|1|Expected a signed 64-bit integer at key "designVersion")~" },
        { "recipe.noColors", R"({"designID":"d","designVersion":1})", reads<DynamicBackgroundRecipe>(),
            R"~(colors|0|No value for key "colors")~" },
        { "recipe.colorsArray", R"({"designID":"d","designVersion":1,"colors":[]})", reads<DynamicBackgroundRecipe>(),
            R"~(colors|1|Expected an object at key "colors")~" },
        { "recipe.colorNumber", R"({"designID":"d","designVersion":1,"colors":{"a":1}})",
            reads<DynamicBackgroundRecipe>(), R"~(hex|1|Expected an object holding key "hex")~" },
        { "recipe.colorNoOpacity", R"({"designID":"d","designVersion":1,"colors":{"a":{"hex":"#"}}})",
            reads<DynamicBackgroundRecipe>(), R"~(opacity|0|No value for key "opacity")~" },
        { "recipe.colorOpacityString", R"({"designID":"d","designVersion":1,"colors":{"a":{"hex":"#","opacity":"1"}}})",
            reads<DynamicBackgroundRecipe>(), R"~(opacity|1|Expected a number at key "opacity")~" },
        { "recipe.noProps", R"({"designID":"d","designVersion":1,"colors":{}})", reads<DynamicBackgroundRecipe>(),
            R"~(props|0|No value for key "props")~" },
        { "recipe.propsArray", R"({"designID":"d","designVersion":1,"colors":{},"props":[]})",
            reads<DynamicBackgroundRecipe>(), R"~(props|1|Expected an object at key "props")~" },
        { "recipe.propString", R"({"designID":"d","designVersion":1,"colors":{},"props":{"s.k":"1"}})",
            reads<DynamicBackgroundRecipe>(), R"~(s.k|1|Expected a number at key "s.k")~" },
        { "recipe.noSeed", R"({"designID":"d","designVersion":1,"colors":{},"props":{}})",
            reads<DynamicBackgroundRecipe>(), R"~(seed|0|No value for key "seed")~" },
        { "recipe.seedNegative", R"({"designID":"d","designVersion":1,"colors":{},"props":{},"seed":-1})",
            reads<DynamicBackgroundRecipe>(), R"~(seed|1|Expected an unsigned integer at key "seed")~" },
        { "recipe.seedFraction", R"({"designID":"d","designVersion":1,"colors":{},"props":{},"seed":1.5})",
            reads<DynamicBackgroundRecipe>(), R"~(seed|1|Expected an unsigned integer at key "seed")~" },
        { "recipe.assetNumber",
            R"({"designID":"d","designVersion":1,"colors":{},"props":{},"seed":1,"bakedAssetName":1})",
            reads<DynamicBackgroundRecipe>(), R"~(bakedAssetName|1|Expected a string at key "bakedAssetName")~" },
        { "recipe.nullsRead",
            R"({"designID":"d","designVersion":1,"colors":{},"props":{},"seed":1,"bakedAssetName":null,"bakedGiant":null})",
            reads<DynamicBackgroundRecipe>(), R"~(read)~" },
        { "recipe.giantShort", R"({"designID":"d","designVersion":1,"colors":{},"props":{},"seed":1,"bakedGiant":[1]})",
            reads<DynamicBackgroundRecipe>(), R"~(bakedGiant|1|Expected [width, height] at key "bakedGiant")~" },
        { "recipe.giantString",
            R"({"designID":"d","designVersion":1,"colors":{},"props":{},"seed":1,"bakedGiant":["1",2]})",
            reads<DynamicBackgroundRecipe>(), R"~(bakedGiant|1|Expected [width, height] at key "bakedGiant")~" },
        { "recipe.giantObject", R"({"designID":"d","designVersion":1,"colors":{},"props":{},"seed":1,"bakedGiant":{}})",
            reads<DynamicBackgroundRecipe>(), R"~(bakedGiant|1|Expected [width, height] at key "bakedGiant")~" },
        { "face.notObject", "[]", reads<FontFaceInfo>(),
            R"~(other|[json.exception.type_error.302] a face is not an object)~" },
        { "face.empty", "{}", reads<FontFaceInfo>(),
            R"~(other|[json.exception.out_of_range.403] key 'family' not found)~" },
        { "face.familyNumber", R"({"family":1})", reads<FontFaceInfo>(),
            R"~(other|[json.exception.type_error.302] unexpected type for family)~" },
        { "face.noPostScript", R"({"family":"f"})", reads<FontFaceInfo>(),
            R"~(other|[json.exception.out_of_range.403] key 'postScriptName' not found)~" },
        { "face.styleNumber", R"({"family":"f","postScriptName":"p","styleName":1})", reads<FontFaceInfo>(),
            R"~(other|[json.exception.type_error.302] unexpected type for styleName)~" },
        { "face.noWeight", R"({"family":"f","postScriptName":"p","styleName":null})", reads<FontFaceInfo>(),
            R"~(other|[json.exception.out_of_range.403] key 'weight' not found)~" },
        { "face.weightString", R"({"family":"f","postScriptName":"p","weight":"1"})", reads<FontFaceInfo>(),
            R"~(other|[json.exception.type_error.302] unexpected type for weight)~" },
        { "face.italicNumber", R"({"family":"f","postScriptName":"p","weight":1,"isItalic":1})", reads<FontFaceInfo>(),
            R"~(other|[json.exception.type_error.302] unexpected type for isItalic)~" },
        { "face.nullStyleReads", R"({"family":"f","postScriptName":"p","styleName":null,"weight":1,"isItalic":false})",
            reads<FontFaceInfo>(), R"~(read)~" },
        { "index.notObject", "3", reads<FontIndexV2>(),
            R"~(other|[json.exception.type_error.302] the index is not an object)~" },
        { "index.empty", "{}", reads<FontIndexV2>(),
            R"~(other|[json.exception.out_of_range.403] key 'families' not found)~" },
        { "index.familiesObject", R"({"families":{}})", reads<FontIndexV2>(),
            R"~(other|[json.exception.type_error.302] unexpected type for families)~" },
        { "index.familyNumber", R"({"families":["a",1]})", reads<FontIndexV2>(),
            R"~(other|[json.exception.type_error.302] a family is not a string)~" },
        { "index.noFaces", R"({"families":[]})", reads<FontIndexV2>(),
            R"~(other|[json.exception.out_of_range.403] key 'facesByFamily' not found)~" },
        { "index.facesArray", R"({"families":[],"facesByFamily":[]})", reads<FontIndexV2>(),
            R"~(other|[json.exception.type_error.302] unexpected type for facesByFamily)~" },
        { "index.faceListObject", R"({"families":[],"facesByFamily":{"a":{}}})", reads<FontIndexV2>(),
            R"~(other|[json.exception.type_error.302] a face list is not an array)~" },
        { "index.faceBad", R"({"families":[],"facesByFamily":{"a":[{"family":"f"}]}})", reads<FontIndexV2>(),
            R"~(other|[json.exception.out_of_range.403] key 'postScriptName' not found)~" },
        { "index.noVersion", R"({"families":[],"facesByFamily":{}})", reads<FontIndexV2>(),
            R"~(other|[json.exception.out_of_range.403] key 'cacheVersion' not found)~" },
        { "index.versionFraction", R"({"families":[],"facesByFamily":{},"cacheVersion":2.0})", reads<FontIndexV2>(),
            R"~(other|[json.exception.type_error.302] unexpected type for cacheVersion)~" },
        { "index.signatureNumber", R"({"families":[],"facesByFamily":{},"cacheVersion":2,"bundleSignature":1})",
            reads<FontIndexV2>(), R"~(other|[json.exception.type_error.302] unexpected type for bundleSignature)~" },
        { "catalog.notObject", "null", reads<FontCatalogData>(),
            R"~(other|[json.exception.type_error.302] the catalog is not an object)~" },
        { "catalog.empty", "{}", reads<FontCatalogData>(),
            R"~(other|[json.exception.out_of_range.403] key 'commonFonts' not found)~" },
        { "catalog.commonObject", R"({"commonFonts":{}})", reads<FontCatalogData>(),
            R"~(other|[json.exception.type_error.302] unexpected type for commonFonts)~" },
        { "catalog.entryNumber", R"({"commonFonts":[1]})", reads<FontCatalogData>(),
            R"~(other|[json.exception.type_error.302] a font entry is not an object)~" },
        { "catalog.entryNoDisplay", R"({"commonFonts":[{"familyName":"f"}]})", reads<FontCatalogData>(),
            R"~(other|[json.exception.out_of_range.403] key 'displayName' not found)~" },
        { "catalog.noAll", R"({"commonFonts":[]})", reads<FontCatalogData>(),
            R"~(other|[json.exception.out_of_range.403] key 'allFontFamilies' not found)~" },
        { "catalog.allNumber", R"({"commonFonts":[],"allFontFamilies":[2]})", reads<FontCatalogData>(),
            R"~(other|[json.exception.type_error.302] a family is not a string)~" },
        { "catalog.loadedNumber", R"({"commonFonts":[],"allFontFamilies":[],"isFullyLoaded":1})",
            reads<FontCatalogData>(), R"~(other|[json.exception.type_error.302] unexpected type for isFullyLoaded)~" },
        { "catalog.versionString", R"({"commonFonts":[],"allFontFamilies":[],"isFullyLoaded":true,"cacheVersion":"5"})",
            reads<FontCatalogData>(), R"~(other|[json.exception.type_error.302] unexpected type for cacheVersion)~" },
        { "catalog.versionUnsigned",
            R"({"commonFonts":[],"allFontFamilies":[],"isFullyLoaded":true,"cacheVersion":18446744073709551615})",
            reads<FontCatalogData>(), R"~(read)~" },
    };
    // Same loop as for the other tables. The names recipe, face, index and catalog tell which
    // reader a failing line belongs to.
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c), c.expected) << "GOLDEN|" << c.name << "|" << failureOf(c);
    }
}

// Covers artboard presets from three sides: one large input read field by field, a reader called
// on an object already in use, and a table of errors. Unlike the other records, nothing here is
// encoded, so the expected value is built by hand.
TEST(StoredRecordBytes, ArtboardPresetsReadWithTheirOwnTexts)
{
    // The second model carries a numeric finish and a null scale, and both must read as unset. The
    // unknown key at the end is to be ignored, and the empty positionOffset is a value in its own
    // right.
    const json full = json::parse(R"~({"id":"p","label":"P","models":[{"assetName":"a","rotationEulerDeg":[1,2.5],
        "scale":1.5,"positionOffset":[],"deviceStyle":"clay","clayColorHex":"#1","hingeAngleDeg":90,
        "showsDisplayCutout":false,"realisticFinish":"gold"},{"assetName":"b","realisticFinish":3,"scale":null}],
        "backgroundStyle":{"type":"image","hex":"#2","ref":{"source":"bundle","name":"bg"},"fill":"fit"},
        "overlayText":"Hi","textColorHex":"#3","textPreset":{"fontFamily":"Inter","weight":"bold","size":40,
        "colorHex":"#4","alignment":"left","paddingTop":1,"paddingSides":2,"sidePaddingMode":"uniform",
        "paddingLeft":3,"paddingRight":4.5,"stroke":{"colorHex":"#5","width":2},"strokes":[{}],
        "shadows":[{"colorHex":"#6","radius":1,"x":2,"y":3}]},"applicableSizePresets":["iphone"],"weight":7,
        "spanDevicesEnabled":true,"unknown":[1]})~");
    VXArtboardPreset read = full.get<VXArtboardPreset>();
    // ASSERT rather than EXPECT, because the lines below go into the list; carrying on without it,
    // or with too few models, would access elements that do not exist.
    ASSERT_TRUE(read.models);
    ASSERT_EQ(read.models->size(), 2u);
    // The input has no model IDs, so the reader must make them up: they have to be set, and
    // different for each model.
    EXPECT_FALSE(read.models->at(0).id.isNull());
    EXPECT_NE(read.models->at(0).id, read.models->at(1).id);
    VXArtboardPreset expected;
    expected.id = QStringLiteral("p");
    expected.label = QStringLiteral("P");
    VXModelPreset first;
    // Generated IDs cannot be foretold, so they are copied from the result. The comparison at the
    // end then concerns just what came from the text.
    first.id = read.models->at(0).id;
    first.assetName = QStringLiteral("a");
    first.rotationEulerDeg = std::vector<float> { 1, 2.5f };
    first.scale = 1.5f;
    // Present but empty, because the input says []. Leaving the optional unset here would make the
    // comparison fail.
    first.positionOffset = std::vector<float> {};
    first.deviceStyle = VXDeviceStyle::clay;
    first.clayColorHex = QStringLiteral("#1");
    first.hingeAngleDeg = 90;
    first.showsDisplayCutout = false;
    first.realisticFinish = QStringLiteral("gold");
    // Apart from its ID and asset name the second model stays at its defaults, which is how the
    // test shows that the numeric finish and the null scale were both dropped without an error.
    VXModelPreset second;
    second.id = read.models->at(1).id;
    second.assetName = QStringLiteral("b");
    expected.models = std::vector<VXModelPreset> { first, second };
    // Positional: type, hex, reference, fill. The reference in turn takes its source first and its
    // name second.
    expected.backgroundStyle = VXBackgroundStylePreset { VXBackgroundStylePresetType::image, QStringLiteral("#2"),
        BackgroundImageRefPreset { QStringLiteral("bundle"), QStringLiteral("bg") }, QStringLiteral("fit") };
    expected.overlayText = QStringLiteral("Hi");
    expected.textColorHex = QStringLiteral("#3");
    VXTextPreset text;
    text.fontFamily = QStringLiteral("Inter");
    text.weight = QStringLiteral("bold");
    text.size = 40;
    text.colorHex = QStringLiteral("#4");
    text.alignment = QStringLiteral("left");
    text.paddingTop = 1;
    text.paddingSides = 2;
    text.sidePaddingMode = QStringLiteral("uniform");
    text.paddingLeft = 3;
    text.paddingRight = 4.5;
    // The single stroke and the list of strokes are separate fields. Both are in the input, and
    // neither may replace the other.
    text.stroke = VXTextStrokePreset { QStringLiteral("#5"), 2 };
    // One element with nothing set, from [{}] in the input. An empty object in the list is kept as
    // an element.
    text.strokes = std::vector<VXTextStrokePreset> { {} };
    text.shadows = std::vector<VXTextShadowPreset> { { QStringLiteral("#6"), 1, 2, 3 } };
    expected.textPreset = text;
    expected.applicableSizePresets = QStringList { QStringLiteral("iphone") };
    expected.weight = 7;
    expected.spanDevicesEnabled = true;
    EXPECT_EQ(read, expected);
    // Reading into a used preset leaves nothing of it behind.
    VXArtboardPreset reused = expected;
    // Calls from_json directly, because get() would build a new object and hide the question. The
    // reader has to reset each field that the input does not mention, or the models and text
    // preset of the earlier content would remain.
    from_json(json::parse(R"({"id":"q","label":"Q"})"), reused);
    // Holds just the two required fields, which also shows that all other parts of a preset may be
    // absent.
    VXArtboardPreset bare;
    bare.id = QStringLiteral("q");
    bare.label = QStringLiteral("Q");
    EXPECT_EQ(reused, bare);

    // Inputs carry id and label first because those two are required; whatever follows is the part
    // under test. A failing single stroke is reported under the key strokes, the same name as the
    // list. A number too large for a float, like 1e300, is a kind 2 error that quotes the number,
    // while a text in the same place is kind 1.
    const ErrorCase cases[] = {
        { "preset.notObject", "[]", reads<VXArtboardPreset>(),
            R"~(|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "preset.empty", "{}", reads<VXArtboardPreset>(), R"~(id|0|No value associated with key "id".)~" },
        { "preset.nullLabel", R"({"id":"p","label":null})", reads<VXArtboardPreset>(),
            R"~(label|1|Expected a value for key "label" but found null instead.)~" },
        { "preset.modelsObject", R"({"id":"p","label":"l","models":{}})", reads<VXArtboardPreset>(),
            R"~(models|1|Expected to decode Array but found object instead.)~" },
        { "preset.modelNotObject", R"({"id":"p","label":"l","models":[1]})", reads<VXArtboardPreset>(),
            R"~(models|1|Expected to decode Dictionary<String, Any> but found number instead.)~" },
        { "preset.modelNoAsset", R"({"id":"p","label":"l","models":[{}]})", reads<VXArtboardPreset>(),
            R"~(assetName|0|No value associated with key "assetName".)~" },
        { "preset.modelScaleString", R"({"id":"p","label":"l","models":[{"assetName":"a","scale":"1"}]})",
            reads<VXArtboardPreset>(), R"~(scale|1|Expected to decode Float but found string instead.)~" },
        { "preset.modelScaleHuge", R"({"id":"p","label":"l","models":[{"assetName":"a","hingeAngleDeg":1e300}]})",
            reads<VXArtboardPreset>(), R"~(hingeAngleDeg|2|Parsed JSON number <1e+300> does not fit in Float.)~" },
        { "preset.modelOffsetElement", R"({"id":"p","label":"l","models":[{"assetName":"a","positionOffset":[true]}]})",
            reads<VXArtboardPreset>(), R"~(positionOffset|1|Expected to decode Float but found boolean instead.)~" },
        { "preset.modelBadStyle", R"({"id":"p","label":"l","models":[{"assetName":"a","deviceStyle":"gold"}]})",
            reads<VXArtboardPreset>(),
            R"~(deviceStyle|2|Cannot initialize VXDeviceStyle from invalid String value gold)~" },
        { "preset.modelStyleNumber", R"({"id":"p","label":"l","models":[{"assetName":"a","deviceStyle":1}]})",
            reads<VXArtboardPreset>(), R"~(deviceStyle|1|Expected to decode String but found number instead.)~" },
        { "preset.modelCutoutNumber", R"({"id":"p","label":"l","models":[{"assetName":"a","showsDisplayCutout":1}]})",
            reads<VXArtboardPreset>(), R"~(showsDisplayCutout|1|Expected to decode Bool but found number instead.)~" },
        { "preset.backgroundArray", R"({"id":"p","label":"l","backgroundStyle":[]})", reads<VXArtboardPreset>(),
            R"~(backgroundStyle|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "preset.backgroundNoType", R"({"id":"p","label":"l","backgroundStyle":{}})", reads<VXArtboardPreset>(),
            R"~(type|0|No value associated with key "type".)~" },
        { "preset.backgroundBadType", R"({"id":"p","label":"l","backgroundStyle":{"type":"video"}})",
            reads<VXArtboardPreset>(),
            R"~(type|2|Cannot initialize VXBackgroundStylePresetType from invalid String value video)~" },
        { "preset.backgroundRefNoName",
            R"({"id":"p","label":"l","backgroundStyle":{"type":"color","ref":{"source":"s"}}})",
            reads<VXArtboardPreset>(), R"~(name|0|No value associated with key "name".)~" },
        { "preset.backgroundRefString", R"({"id":"p","label":"l","backgroundStyle":{"type":"color","ref":"x"}})",
            reads<VXArtboardPreset>(),
            R"~(ref|1|Expected to decode Dictionary<String, Any> but found string instead.)~" },
        { "preset.overlayNumber", R"({"id":"p","label":"l","overlayText":1})", reads<VXArtboardPreset>(),
            R"~(overlayText|1|Expected to decode String but found number instead.)~" },
        { "preset.textArray", R"({"id":"p","label":"l","textPreset":[]})", reads<VXArtboardPreset>(),
            R"~(textPreset|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "preset.textSizeString", R"({"id":"p","label":"l","textPreset":{"size":"1"}})", reads<VXArtboardPreset>(),
            R"~(size|1|Expected to decode Double but found string instead.)~" },
        { "preset.textStrokeArray", R"({"id":"p","label":"l","textPreset":{"stroke":[]}})", reads<VXArtboardPreset>(),
            R"~(strokes|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "preset.textStrokeWidthString", R"({"id":"p","label":"l","textPreset":{"stroke":{"width":"2"}}})",
            reads<VXArtboardPreset>(), R"~(width|1|Expected to decode Double but found string instead.)~" },
        { "preset.textShadowsObject", R"({"id":"p","label":"l","textPreset":{"shadows":{}}})",
            reads<VXArtboardPreset>(), R"~(shadows|1|Expected to decode Array but found object instead.)~" },
        { "preset.sizesNumber", R"({"id":"p","label":"l","applicableSizePresets":[1]})", reads<VXArtboardPreset>(),
            R"~(applicableSizePresets|1|Expected to decode String but found number instead.)~" },
        { "preset.weightFraction", R"({"id":"p","label":"l","weight":1.5})", reads<VXArtboardPreset>(),
            R"~(weight|1|Expected to decode Int but found number instead.)~" },
        { "preset.spanString", R"({"id":"p","label":"l","spanDevicesEnabled":"yes"})", reads<VXArtboardPreset>(),
            R"~(spanDevicesEnabled|1|Expected to decode Bool but found string instead.)~" },
        { "preset.nullsRead",
            R"({"id":"p","label":"l","models":null,"backgroundStyle":null,"textPreset":null,"weight":null})",
            reads<VXArtboardPreset>(), R"~(read)~" },
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c), c.expected) << "GOLDEN|" << c.name << "|" << failureOf(c);
    }
    // A list of presets is read as a whole. The second entry has no label, and the result is
    // empty: the good first entry is not returned by itself.
    EXPECT_EQ(VXArtboardPreset::fromData(QByteArray(R"([{"id":"a","label":"A"},{"id":"b"}])")).size(), 0u);
    // The same two entries, now both complete, give two presets. This shows that the zero above
    // comes from the absent label and not from the form of the list.
    EXPECT_EQ(VXArtboardPreset::fromData(QByteArray(R"([{"id":"a","label":"A"},{"id":"b","label":"B"}])")).size(), 2u);
}

// Metadata entries have three required texts. The test fixes how they are written when empty, how
// special characters are stored, and the order in which the reader asks for them.
TEST(StoredRecordBytes, MetadataEntriesKeepTheirBytesAndTexts)
{
    // Empty texts are written and not left out, which fits the reader: it demands all three keys.
    EXPECT_EQ(ordered(AppStoreMetadataEntry {}), R"~({"description":"","promotionalText":"","whatsNew":""})~");
    // The line break is stored as a backslash and an n, and the raw literal below holds those two
    // characters. The ü stays as it is in UTF-8.
    EXPECT_EQ(plain(AppStoreMetadataEntry { QStringLiteral("d\n"), QStringLiteral("p"), QStringLiteral("ü") }),
        R"~({"description":"d\n","promotionalText":"p","whatsNew":"ü"})~");
    // Each input goes one field further than the one before, which shows the order description,
    // promotionalText, whatsNew. Null does not stand in for an empty text; it is refused with a
    // message of its own.
    const ErrorCase cases[] = {
        { "metadata.notObject", "3", reads<AppStoreMetadataEntry>(),
            R"~(metadata|1|Expected to decode Dictionary<String, Any> but found number instead.)~" },
        { "metadata.empty", "{}", reads<AppStoreMetadataEntry>(),
            R"~(description|0|No value associated with key "description".)~" },
        { "metadata.promoNull", R"({"description":"d","promotionalText":null})", reads<AppStoreMetadataEntry>(),
            R"~(promotionalText|1|Expected a value for key "promotionalText" but found null instead.)~" },
        { "metadata.whatsNewNumber", R"({"description":"d","promotionalText":"p","whatsNew":1})",
            reads<AppStoreMetadataEntry>(), R"~(whatsNew|1|Expected to decode String but found number instead.)~" },
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c), c.expected) << "GOLDEN|" << c.name << "|" << failureOf(c);
    }
}

// Checks callouts in both encodings and by default, reads the full one back, and then runs damaged
// inputs. The inputs are joined from shared pieces, so they live in an array of strings beside an
// array of expected results.
TEST(StoredRecordBytes, CalloutsKeepTheirBytesAndTexts)
{
    VXCalloutSnapshot full;
    full.id = firstID;
    full.screenRole = VXScreenRole::cover;
    // Four doubles of very different size in one list: a fraction, a negative whole number, and
    // 1e20, which is written in exponent form as 1e+20 and not with twenty zeros.
    full.sourceRect = { 0.1, -2, 300.25, 1e20 };
    full.imageFilename = QStringLiteral("c.png");
    full.magnification = 0.18917927f;
    full.cornerRadius = 12;
    full.borderStyle = VXCalloutBorderStyle::none;
    full.borderColorHex = QStringLiteral("#FFFFFFFF");
    full.borderWidth = 2.5f;
    // The negative zero is written as plain 0, in contrast to the recipe, which keeps the sign.
    full.positionOffset = { 1.5f, -0.0f };
    full.scale = 1.1f;
    EXPECT_EQ(ordered(full),
        R"~({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","screenRole":"cover","sourceRect":[0.1,-2,300.25,1e+20],"imageFilename":"c.png","magnification":0.18917927,"cornerRadius":12,"borderStyle":"none","borderColorHex":"#FFFFFFFF","borderWidth":2.5,"positionOffset":[1.5,0],"scale":1.1})~");
    EXPECT_EQ(plain(full),
        R"~({"borderColorHex":"#FFFFFFFF","borderStyle":"none","borderWidth":2.5,"cornerRadius":12,"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","imageFilename":"c.png","magnification":0.18917927,"positionOffset":[1.5,0],"scale":1.1,"screenRole":"cover","sourceRect":[0.1,-2,300.25,1e+20]})~");
    // A default callout leaves out its screen role and image file name but writes its two lists as
    // []. Its scale of 1 and border style glow are starting values worth noticing, because they
    // are not zero or empty.
    EXPECT_EQ(ordered(VXCalloutSnapshot {}),
        R"~({"id":"00000000-0000-0000-0000-000000000000","sourceRect":[],"magnification":0,"cornerRadius":0,"borderStyle":"glow","borderColorHex":"","borderWidth":0,"positionOffset":[],"scale":1})~");
    // The sign of the zero offset is gone from the text, yet the comparison holds, since -0.0
    // equals 0.
    EXPECT_EQ(json::parse(ordered(full)).get<VXCalloutSnapshot>(), full);
    // Left open on purpose, with no closing brace. Each input adds its own fields and then closes
    // the object.
    const std::string head = R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01")";
    // Begins with a comma and ends with the brace that head lacks, so head, a middle part and rest
    // join into one complete object. The fields in it are valid, leaving the middle part as the
    // one thing that can fail.
    const std::string rest
        = R"(,"magnification":1,"cornerRadius":1,"borderStyle":"glow","borderColorHex":"#","borderWidth":1,"positionOffset":[],"scale":1})";
    // Ordered by how far the reader gets. An ID alone fails on sourceRect and not on screenRole,
    // so the role is optional. 1e39 fits a double but exceeds the largest float, about 3.4e38. The
    // last input sets the optional role and file name to null and must be accepted.
    const std::string inputs[] = {
        "[]",
        "{}",
        head + "}",
        head + R"(,"screenRole":"tertiary","sourceRect":[])" + rest,
        head + R"(,"screenRole":1,"sourceRect":[])" + rest,
        head + R"(,"sourceRect":{})" + rest,
        head + R"(,"sourceRect":[1,"2"])" + rest,
        head + R"(,"sourceRect":null)" + rest,
        head + R"(,"sourceRect":[],"imageFilename":2)" + rest,
        head + R"(,"sourceRect":[],"magnification":1e39})",
        head + R"(,"sourceRect":[],"magnification":1,"cornerRadius":1,"borderStyle":"thick"})",
        head
            + R"(,"sourceRect":[],"magnification":1,"cornerRadius":1,"borderStyle":"glow","borderColorHex":"#","borderWidth":1,"positionOffset":{}})",
        head
            + R"(,"sourceRect":[],"magnification":1,"cornerRadius":1,"borderStyle":"glow","borderColorHex":"#","borderWidth":1,"positionOffset":[]})",
        head + R"(,"screenRole":null,"sourceRect":[],"imageFilename":null)" + rest,
    };
    // Entry by entry the results for the inputs above; inserting an input means inserting its
    // result at the same place. The two lists fail differently: an object for sourceRect gives the
    // short Expected to decode Array, while one for positionOffset names the element type and what
    // was found.
    const std::string expected[] = {
        R"~(callouts|1|Expected to decode Dictionary<String, Any> but found array instead.)~",
        R"~(id|0|No value associated with key "id".)~",
        R"~(sourceRect|0|No value associated with key "sourceRect".)~",
        R"~(screenRole|2|Cannot initialize VXScreenRole from invalid String value tertiary)~",
        R"~(screenRole|1|Expected to decode String but found number instead.)~",
        R"~(sourceRect|1|Expected to decode Array.)~",
        R"~(sourceRect|1|Expected to decode Double but found string instead.)~",
        R"~(sourceRect|1|Expected a value for key "sourceRect" but found null instead.)~",
        R"~(imageFilename|1|Expected to decode String but found number instead.)~",
        R"~(magnification|2|Parsed JSON number <1e+39> does not fit in Float.)~",
        R"~(borderStyle|2|Cannot initialize VXCalloutBorderStyle from invalid String value thick)~",
        R"~(positionOffset|1|Expected to decode Array<Float> but found object instead.)~",
        R"~(scale|0|No value associated with key "scale".)~",
        R"~(read)~",
    };
    // Stops the build if an input or a result is added alone, which would otherwise let the loop
    // read past the shorter array.
    static_assert(std::size(inputs) == std::size(expected));
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        // The pointer from c_str() stays valid because the string belongs to the array, which
        // outlives the case. All cases share one name, so the index is what tells them apart in a
        // failure message.
        const ErrorCase c { "callout", inputs[i].c_str(), reads<VXCalloutSnapshot>(), expected[i] };
        EXPECT_EQ(failureOf(c), c.expected) << "GOLDEN|" << i << "|" << failureOf(c);
    }
}

// Image blocks can carry a shape, and shapes carry colours, so the test goes through three levels
// of record. Each level is checked by itself and inside the one above, because a block treats a
// damaged shape differently from a direct read.
TEST(StoredRecordBytes, ImageBlocksAndShapesKeepTheirBytesAndTexts)
{
    VXImageBlockSnapshot full;
    full.id = secondID;
    full.role = QStringLiteral("logo");
    // The index is a signed integer and may be negative; it is written as -4.
    full.index = -4;
    full.ref = ImageRefSnapshot { QStringLiteral("document"), QStringLiteral("a.png"), std::nullopt };
    full.xPct = 0.1;
    full.yPct = -20;
    // Large enough to be written with an exponent: 1e21 becomes 1e+21 in the text.
    full.scalePct = 1e21;
    full.opacity = 99.5;
    // Setting the optional rotation to 0 makes the key appear. A default block has no rotation set
    // and leaves it out, so zero and unset remain distinct in the file.
    full.rotationDeg = 0;
    VXShapeRecipeSnapshot shape;
    shape.version = 2;
    shape.kind = QStringLiteral("roundedRect");
    shape.aspect = 1.5;
    // The parts are red, green, blue and alpha in that order, and the values differ so that a swap
    // would show.
    shape.fill = VXShapeColor { 0.1, 0, 1, 0.5 };
    // A default colour is opaque: its three colour parts are 0 but its alpha is 1, as the expected
    // text shows.
    shape.strokeColor = VXShapeColor {};
    shape.strokeWidthPx = 3;
    shape.cornerRadiusPx = 12.25;
    shape.bakedAssetName = QStringLiteral("s.png");
    shape.bakedKey = QStringLiteral("k");
    full.shape = shape;
    EXPECT_EQ(ordered(full),
        R"~({"id":"0A2B3C4D-5E6F-4A1B-8C9D-0E1F2A3B4C5D","role":"logo","index":-4,"ref":{"type":"document","name":"a.png"},"xPct":0.1,"yPct":-20,"scalePct":1e+21,"opacity":99.5,"rotationDeg":0,"shape":{"version":2,"kind":"roundedRect","aspect":1.5,"fill":{"r":0.1,"g":0,"b":1,"a":0.5},"strokeColor":{"r":0,"g":0,"b":0,"a":1},"strokeWidthPx":3,"cornerRadiusPx":12.25,"bakedAssetName":"s.png","bakedKey":"k"}})~");
    EXPECT_EQ(plain(full),
        R"~({"id":"0A2B3C4D-5E6F-4A1B-8C9D-0E1F2A3B4C5D","index":-4,"opacity":99.5,"ref":{"name":"a.png","type":"document"},"role":"logo","rotationDeg":0,"scalePct":1e+21,"shape":{"aspect":1.5,"bakedAssetName":"s.png","bakedKey":"k","cornerRadiusPx":12.25,"fill":{"a":0.5,"b":1,"g":0,"r":0.1},"kind":"roundedRect","strokeColor":{"a":1,"b":0,"g":0,"r":0},"strokeWidthPx":3,"version":2},"xPct":0.1,"yPct":-20})~");
    // The defaults are not all zero: both positions start at 50, the scale at 30 and the opacity
    // at 100. Rotation and shape are unset and write no key.
    EXPECT_EQ(ordered(VXImageBlockSnapshot {}),
        R"~({"id":"00000000-0000-0000-0000-000000000000","role":"","index":0,"ref":{"type":""},"xPct":50,"yPct":50,"scalePct":30,"opacity":100})~");
    // Each field of a shape is optional, so an empty one is written as a bare {}.
    EXPECT_EQ(ordered(VXShapeRecipeSnapshot {}), R"~({})~");
    // Edge values for a colour part: negative zero loses its sign, 2 is written as given without
    // being limited to 1, and a very small number takes the exponent form 1e-07.
    EXPECT_EQ(ordered(VXShapeColor { -0.0, 2, 1e-7, 1 }), R"~({"r":0,"g":2,"b":1e-07,"a":1})~");
    EXPECT_EQ(json::parse(ordered(full)).get<VXImageBlockSnapshot>(), full);

    // Valid up to and including opacity, and again without the closing brace, so that each string
    // below can add one more field and close the object.
    const std::string block
        = R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"ref":{"type":"bundle"},"xPct":1,"yPct":2,"scalePct":3,"opacity":4)";
    // The joined inputs get names because a case keeps just a pointer to its text. A temporary
    // string built inside the table would be gone by the time the loop reads it.
    const std::string rotationString = block + R"(,"rotationDeg":"1"})";
    // The fill has red but no green, which makes the shape as a whole unreadable.
    const std::string badShape = block + R"(,"shape":{"fill":{"r":1}}})";
    const std::string shapeNotObject = block + R"(,"shape":3})";
    // Null is allowed both for the shape and for the rotation and means the same as leaving the
    // key out.
    const std::string shapeNull = block + R"(,"shape":null,"rotationDeg":null})";
    // The same damage gives two outcomes. Inside a block, an unreadable shape is dropped and the
    // block still reads; read directly, the shape fails with an error. A wrong rotation is not
    // forgiven in that way and makes the block fail. Colours use the short wording, so a fill
    // given as an array is reported under r, the first part looked for.
    const ErrorCase cases[] = {
        { "block.notObject", "1", reads<VXImageBlockSnapshot>(),
            R"~(imageBlocks|1|Expected to decode Dictionary<String, Any> but found number instead.)~" },
        { "block.empty", "{}", reads<VXImageBlockSnapshot>(), R"~(id|0|No value associated with key "id".)~" },
        { "block.indexFraction", R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1.5})",
            reads<VXImageBlockSnapshot>(), R"~(index|1|Expected to decode Int but found number instead.)~" },
        { "block.noRef", R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1})",
            reads<VXImageBlockSnapshot>(), R"~(ref|0|No value associated with key "ref".)~" },
        { "block.refNoType", R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"ref":{}})",
            reads<VXImageBlockSnapshot>(), R"~(type|0|No value associated with key "type".)~" },
        { "block.noOpacity",
            R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","role":"r","index":1,"ref":{"type":"bundle"},"xPct":1,"yPct":2,"scalePct":3})",
            reads<VXImageBlockSnapshot>(), R"~(opacity|0|No value associated with key "opacity".)~" },
        { "block.rotationString", rotationString.c_str(), reads<VXImageBlockSnapshot>(),
            R"~(rotationDeg|1|Expected to decode Double but found string instead.)~" },
        { "block.badShapeIgnored", badShape.c_str(),
            [](const json &j) {
                // Reading without an error is not enough: the shape must be absent afterwards.
                // Throwing turns a kept shape into other|kept, which cannot match the expected
                // read.
                if (j.get<VXImageBlockSnapshot>().shape)
                    throw std::runtime_error("kept");
            },
            R"~(read)~" },
        { "block.shapeNotObjectIgnored", shapeNotObject.c_str(),
            [](const json &j) {
                // The same check for a shape that is a number and not an object at all.
                if (j.get<VXImageBlockSnapshot>().shape)
                    throw std::runtime_error("kept");
            },
            R"~(read)~" },
        { "block.shapeNullRead", shapeNull.c_str(), reads<VXImageBlockSnapshot>(), R"~(read)~" },
        { "shape.notObject", "[]", reads<VXShapeRecipeSnapshot>(),
            R"~(shape|1|Expected to decode Dictionary<String, Any> but found array instead.)~" },
        { "shape.versionString", R"({"version":"2"})", reads<VXShapeRecipeSnapshot>(),
            R"~(version|1|Expected to decode Int but found string instead.)~" },
        { "shape.kindNumber", R"({"kind":2})", reads<VXShapeRecipeSnapshot>(),
            R"~(kind|1|Expected to decode String but found number instead.)~" },
        { "shape.fillArray", R"({"fill":[]})", reads<VXShapeRecipeSnapshot>(),
            R"~(r|1|Expected an object holding key "r")~" },
        { "shape.fillNoA", R"({"fill":{"r":1,"g":1,"b":1}})", reads<VXShapeRecipeSnapshot>(),
            R"~(a|0|No value for key "a")~" },
        { "shape.strokeString", R"({"strokeColor":{"r":"1"}})", reads<VXShapeRecipeSnapshot>(),
            R"~(r|1|Expected a number at key "r")~" },
        { "shape.widthBool", R"({"strokeWidthPx":true})", reads<VXShapeRecipeSnapshot>(),
            R"~(strokeWidthPx|1|Expected to decode Double but found boolean instead.)~" },
        { "shape.keyNumber", R"({"bakedKey":1})", reads<VXShapeRecipeSnapshot>(),
            R"~(bakedKey|1|Expected to decode String but found number instead.)~" },
        { "shape.nullsRead", R"({"fill":null,"strokeColor":null,"version":null})", reads<VXShapeRecipeSnapshot>(),
            R"~(read)~" },
        { "color.notObject", "[]", reads<VXShapeColor>(), R"~(r|1|Expected an object holding key "r")~" },
        { "color.empty", "{}", reads<VXShapeColor>(), R"~(r|0|No value for key "r")~" },
        { "color.gString", R"({"r":1,"g":"1"})", reads<VXShapeColor>(), R"~(g|1|Expected a number at key "g")~" },
        { "color.noA", R"({"r":1,"g":1,"b":1})", reads<VXShapeColor>(), R"~(a|0|No value for key "a")~" },
        { "color.aNull", R"({"r":1,"g":1,"b":1,"a":null})", reads<VXShapeColor>(),
            R"~(a|1|Expected a number at key "a")~" },
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c), c.expected) << "GOLDEN|" << c.name << "|" << failureOf(c);
    }
}

// Device records mix strict and lenient fields. The test fixes the bytes first, then the errors of
// the strict fields, and last, through a small summary, what becomes of damaged values in the
// lenient ones.
TEST(StoredRecordBytes, DevicesKeepTheirBytesAndTexts)
{
    VXModelInstanceSnapshot full;
    full.id = firstID;
    full.assetName = QStringLiteral("iPhone17Pro");
    // The second ID appears twice, here and in the callout, and both places must write the same
    // upper-case form.
    full.sourceModelID = secondID;
    full.instanceLabel = QStringLiteral("Left");
    full.deviceStyle = VXDeviceStyle::clay;
    full.clayColorHex = QStringLiteral("#EEEEEEFF");
    // Three-part values are stored as arrays in the order x, y, z. The last part again checks that
    // a float is not widened before it is written.
    full.rotationEuler = Float3 { 0.1f, -90, 0.18917927f };
    full.scale = Float3 { 1.5f, 1, 1 };
    // As with callouts, the negative zero is written as 0.
    full.positionOffset = Float3 { 0, -0.0f, 3 };
    full.screenImageFilename = QStringLiteral("s.png");
    full.coverScreenImageFilename = QStringLiteral("c.png");
    full.hingeAngleDeg = 90.5f;
    // Set to false and not left unset, so the key is written. The default record below has no such
    // key.
    full.showsDisplayCutout = false;
    full.realisticFinish = QStringLiteral("silver");
    full.uiOnlyOverlayCornerRadiusFactor = 0.25f;
    // A callout with nothing but an ID shows how a nested record's default values look inside a
    // device.
    VXCalloutSnapshot callout;
    callout.id = secondID;
    full.callouts = std::vector<VXCalloutSnapshot> { callout };
    EXPECT_EQ(ordered(full),
        R"~({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","assetName":"iPhone17Pro","sourceModelID":"0A2B3C4D-5E6F-4A1B-8C9D-0E1F2A3B4C5D","instanceLabel":"Left","deviceStyle":"clay","clayColorHex":"#EEEEEEFF","rotationEuler":[0.1,-90,0.18917927],"scale":[1.5,1,1],"positionOffset":[0,0,3],"screenImageFilename":"s.png","coverScreenImageFilename":"c.png","hingeAngleDeg":90.5,"showsDisplayCutout":false,"realisticFinish":"silver","uiOnlyOverlayCornerRadiusFactor":0.25,"callouts":[{"id":"0A2B3C4D-5E6F-4A1B-8C9D-0E1F2A3B4C5D","sourceRect":[],"magnification":0,"cornerRadius":0,"borderStyle":"glow","borderColorHex":"","borderWidth":0,"positionOffset":[],"scale":1}]})~");
    EXPECT_EQ(plain(full),
        R"~({"assetName":"iPhone17Pro","callouts":[{"borderColorHex":"","borderStyle":"glow","borderWidth":0,"cornerRadius":0,"id":"0A2B3C4D-5E6F-4A1B-8C9D-0E1F2A3B4C5D","magnification":0,"positionOffset":[],"scale":1,"sourceRect":[]}],"clayColorHex":"#EEEEEEFF","coverScreenImageFilename":"c.png","deviceStyle":"clay","hingeAngleDeg":90.5,"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","instanceLabel":"Left","positionOffset":[0,0,3],"realisticFinish":"silver","rotationEuler":[0.1,-90,0.18917927],"scale":[1.5,1,1],"screenImageFilename":"s.png","showsDisplayCutout":false,"sourceModelID":"0A2B3C4D-5E6F-4A1B-8C9D-0E1F2A3B4C5D","uiOnlyOverlayCornerRadiusFactor":0.25})~");
    // A default device is realistic in style and has a scale of 1 on each axis; a scale of zero
    // would make a poor starting point for a record that leaves the field alone.
    EXPECT_EQ(ordered(VXModelInstanceSnapshot {}),
        R"~({"id":"00000000-0000-0000-0000-000000000000","assetName":"","deviceStyle":"realistic","clayColorHex":"","rotationEuler":[0,0,0],"scale":[1,1,1],"positionOffset":[0,0,0]})~");
    VXModelInstanceSnapshot unwritten;
    // NaN has no form in JSON. The hinge angle is therefore treated as unset and its key left out,
    // where writing it through the library would give null.
    unwritten.hingeAngleDeg = std::numeric_limits<float>::quiet_NaN();
    // An empty callout list is not written either, so the record must give exactly the bytes of
    // the default one above. After a round trip the list would be absent and no longer empty.
    unwritten.callouts.emplace();
    EXPECT_EQ(ordered(unwritten),
        R"~({"id":"00000000-0000-0000-0000-000000000000","assetName":"","deviceStyle":"realistic","clayColorHex":"","rotationEuler":[0,0,0],"scale":[1,1,1],"positionOffset":[0,0,0]})~");
    // Reads the nested callout and the three-part values back too; the lost sign of the zero does
    // not matter to the comparison.
    EXPECT_EQ(json::parse(ordered(full)).get<VXModelInstanceSnapshot>(), full);

    // Holds the required fields in valid form and stays open at the end. Inputs that test a
    // required field cannot use it and are written out in full.
    const std::string head
        = R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","assetName":"a","deviceStyle":"clay","clayColorHex":"#","rotationEuler":[0,0,0],"scale":[1,1,1],"positionOffset":[0,0,0])";
    // Paired by position with the results that follow. The inputs without head stop part way
    // through the required fields, so each fails at the first one that is wrong or absent.
    const std::string inputs[] = {
        "[]",
        "{}",
        R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","assetName":"a","sourceModelID":"x"})",
        R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","assetName":"a","instanceLabel":1})",
        R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","assetName":"a"})",
        R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","assetName":"a","deviceStyle":"gold"})",
        R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","assetName":"a","deviceStyle":"clay","clayColorHex":"#","rotationEuler":[1,2]})",
        R"({"id":"6F1C0C7E-2D0B-4C63-9A55-0C2B5E0A1F01","assetName":"a","deviceStyle":"clay","clayColorHex":"#","rotationEuler":[1,2,3],"scale":"x"})",
        head + R"(,"screenImageFilename":1})",
        head + R"(,"uiOnlyOverlayCornerRadiusFactor":"x"})",
        head + R"(,"uiOnlyOverlayCornerRadiusFactor":1e39})",
    };
    // A rotation with two numbers is a kind 2 error, because it is an array of the right type with
    // the wrong length; a scale given as text is kind 1. The overlay corner factor is optional but
    // strict: both a text and the too large 1e39 are refused.
    const std::string expected[]
        = { R"~(models|1|Expected to decode Dictionary<String, Any> but found array instead.)~",
              R"~(id|0|No value associated with key "id".)~",
              R"~(sourceModelID|2|Attempted to decode UUID from invalid UUID string.)~",
              R"~(instanceLabel|1|Expected to decode String but found number instead.)~",
              R"~(deviceStyle|0|No value associated with key "deviceStyle".)~",
              R"~(deviceStyle|2|Cannot initialize VXDeviceStyle from invalid String value gold)~",
              R"~(rotationEuler|2|SIMD3<Float> array needs 3 elements.)~",
              R"~(scale|1|Expected to decode Array<Float> but found string instead.)~",
              R"~(screenImageFilename|1|Expected to decode String but found number instead.)~",
              R"~(uiOnlyOverlayCornerRadiusFactor|1|Expected to decode Float but found string instead.)~",
              R"~(uiOnlyOverlayCornerRadiusFactor|2|Parsed JSON number <1e+39> does not fit in Float.)~" };
    // Keeps the two arrays the same length at build time, which the shared index in the loop
    // depends on.
    static_assert(std::size(inputs) == std::size(expected));
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        // Results are told apart by index, since the name is the same throughout.
        const ErrorCase c { "device", inputs[i].c_str(), reads<VXModelInstanceSnapshot>(), expected[i] };
        EXPECT_EQ(failureOf(c), c.expected) << "GOLDEN|" << i << "|" << failureOf(c);
    }
    // Lenient fields and damaged callouts.
    const auto summary = [](const std::string &text) {
        // Parsing and reading are not guarded here. These inputs must be accepted, and an
        // exception would end the test as a failure.
        const auto d = json::parse(text).get<VXModelInstanceSnapshot>();
        // Packs the outcome into one line: four digits for whether the cover image, hinge angle,
        // cutout and finish are set, then the number of callouts or none, then the notes on what
        // was skipped. A result of 0000 0 means that no lenient field was set but a callout list,
        // empty, is there.
        return std::to_string(d.coverScreenImageFilename.has_value()) + std::to_string(d.hingeAngleDeg.has_value())
            + std::to_string(d.showsDisplayCutout.has_value()) + std::to_string(d.realisticFinish.has_value()) + " "
            + (d.callouts ? std::to_string(d.callouts->size()) : std::string("none")) + " "
            + d.skippedElements.join(QStringLiteral(";")).toStdString();
    };
    // Four fields of the wrong type are dropped without an error and without a note. The trailing
    // space in the expected text stands before the empty list of notes.
    EXPECT_EQ(
        summary(
            head + R"(,"coverScreenImageFilename":1,"hingeAngleDeg":"x","showsDisplayCutout":1,"realisticFinish":[]})"),
        R"~(0000 none )~");
    // The 1e39 that is an error for the overlay corner factor just leaves the hinge angle unset.
    // An object in place of the callouts leaves the list absent, hence none, but here a note is
    // made.
    EXPECT_EQ(summary(head + R"(,"hingeAngleDeg":1e39,"callouts":{}})"), R"~(0000 none callouts: not an array)~");
    // Damaged callouts are skipped one by one, each with its index and reason. With both gone the
    // list is still present with size 0, which differs from the none above.
    EXPECT_EQ(summary(head + R"(,"callouts":[{"id":"x"},{}]})"),
        R"~(0000 0 callouts[0]: Attempted to decode UUID from invalid UUID string.;callouts[1]: No value associated with key "id".)~");
    // An empty array also gives a present list of size 0, this time without notes, and a null
    // hinge angle counts as unset.
    EXPECT_EQ(summary(head + R"(,"callouts":[],"hingeAngleDeg":null})"), R"~(0000 0 )~");
}
