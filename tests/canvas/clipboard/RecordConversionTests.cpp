/*
 * Pins down how artboards become clipboard records, how records become JSON and model objects
 * again, and how pasted pictures are stored as files. Records keep loose values such as raw
 * strings and optional numbers, so many cases feed in odd or absent ones and check the fallback
 * that the model ends up with. The picture tests write into temporary folders; where a check of
 * the stored file follows on the global thread pool, they wait for the pool before they look at
 * the result.
 */
#include "../../model/catalogs/ImageFixtures.h"
#include "canvas/clipboard/ArtboardClipboard.h"
#include "canvas/clipboard/ClipboardConversion.h"
#include "canvas/clipboard/PastedImageStore.h"
#include "model/core/JsonDecodingError.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/VXArtboardSnapshotBackground.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using AC = ArtboardClipboard;

// Out-of-range image layer values are clamped on the way out, except the centre, which
// is clamped only on the way in.
TEST(ClipboardRecords, ImageBlockValuesAreClamped)
{
    // The fields follow a value's way: as set on the layer, as found in the record, and as found
    // after the paste. Only x has a third stage, since the record may carry it out of range.
    struct Case {
        double rotation, scale, x;
        double copiedRotation, copiedScale, copiedX;
        double pastedX;
    };
    // The outer rows cross the limits and the last one lies within them. Rotation is held to 0 to
    // 360 and scale to 0.1 to 200 in the record; an x of 250 travels as 250 and becomes 200 on
    // paste, while -150 becomes -100.
    const Case cases[] = {
        { -15, 350, 250, 0, 200, 250, 200 },
        { 400, 0.01, -150, 360, 0.1, -150, -100 },
        { 45, 60, 40, 45, 60, 40, 40 },
    };
    for (const Case &c : cases) {
        VXArtboard::Init init;
        VXImageBlock block;
        block.ref = ImageRef::bundle(QStringLiteral("stars"));
        block.rotationDeg = c.rotation;
        block.scalePct = c.scale;
        block.xPct = c.x;
        init.imageBlocks = { block };
        VXArtboard artboard(std::move(init));
        // Both are filled by the conversion: picture bytes would land in the attachments, which is
        // why they are checked to be empty below.
        ClipboardConversion::ImageKeys keys;
        ClipboardConversion::Attachments attachments;
        const auto record = ClipboardConversion().makeClipboardArtboard(artboard, keys, attachments);
        ASSERT_EQ(record.imageBlocks.size(), 1u);
        EXPECT_EQ(record.imageBlocks[0].rotationDeg, c.copiedRotation);
        EXPECT_EQ(record.imageBlocks[0].scalePct, c.copiedScale);
        EXPECT_EQ(record.imageBlocks[0].xPct, c.copiedX);
        // A bundle picture travels by name alone.
        EXPECT_TRUE(attachments.isEmpty());

        VXArtboard target(VXArtboard::Init {});
        ClipboardConversion::IdMaps maps;
        // No imported pictures are handed in, and none are needed: the bundle reference is rebuilt
        // from its name in the record.
        ClipboardConversion::applyClipboardArtboard(record, target, maps, {}, {});
        ASSERT_EQ(target.imageBlocks().size(), 1u);
        EXPECT_EQ(target.imageBlocks()[0].xPct, c.pastedX);
        EXPECT_EQ(target.imageBlocks()[0].ref, ImageRef::bundle(QStringLiteral("stars")));
    }
}

TEST(ClipboardRecords, TextBlockFallbacks)
{
    struct Case {
        const char *name;
        std::optional<double> left, right;
        std::optional<QString> mode;
        QString alignment, horizontal;
        VXSidePaddingMode expectedMode;
        double expectedLeft, expectedRight;
        TextAlignment expectedAlignment;
        VXHorizontalAlignment expectedHorizontal;
    };
    // A missing side becomes 5. Without a mode, 12 on the left alone gives 12 and 5 with
    // individual padding, while no sides at all give 5 and 5 with uniform padding. A given mode
    // wins even when the sides differ, as with 3 and 4. The two alignments read names differently:
    // "Right" is trailing for the text but falls back to center for the horizontal placement.
    const Case cases[] = {
        { "nothing given", {}, {}, {}, "Right", "Right", VXSidePaddingMode::uniform, 5, 5, TextAlignment::trailing,
            VXHorizontalAlignment::center },
        { "left only", 12, {}, {}, "left", "leading", VXSidePaddingMode::individual, 12, 5, TextAlignment::leading,
            VXHorizontalAlignment::leading },
        { "mode given", 3, 4, QStringLiteral("uniform"), "middle", "trailing", VXSidePaddingMode::uniform, 3, 4,
            TextAlignment::center, VXHorizontalAlignment::trailing },
    };
    for (const Case &c : cases) {
        AC::TextBlock record;
        record.weight = QStringLiteral("ultralight");
        record.paddingLeft = c.left;
        record.paddingRight = c.right;
        record.sidePaddingMode = c.mode;
        record.alignmentRaw = c.alignment;
        record.horizontalAlignmentRaw = c.horizontal;
        const QUuid id = QUuid::createUuid();
        const VXTextBlock block = ClipboardConversion::makeTextBlock(record, id);
        EXPECT_EQ(block.id, id) << c.name;
        EXPECT_EQ(block.sidePaddingMode, c.expectedMode) << c.name;
        EXPECT_EQ(block.paddingLeft, c.expectedLeft) << c.name;
        EXPECT_EQ(block.paddingRight, c.expectedRight) << c.name;
        EXPECT_EQ(block.alignment, c.expectedAlignment) << c.name;
        EXPECT_EQ(block.horizontalAlignment, c.expectedHorizontal) << c.name;
        EXPECT_EQ(block.weight, FontWeight::ultraLight) << c.name;
        // The record leaves ligatures and line spacing untouched, so these two are what a block
        // gets when a copy says nothing about them.
        EXPECT_TRUE(block.areLigaturesEnabled) << c.name;
        EXPECT_EQ(block.lineSpacingMultiple, 1.0) << c.name;
    }
}

TEST(ClipboardRecords, DeviceNamesAndAbsentFieldsTakeTheirFallbacks)
{
    AC::Model record;
    // A foldable, so that the hinge angle and the cover screen role have something to apply to.
    record.assetName = QStringLiteral("iPhoneDuo");
    record.deviceStyleRaw = QStringLiteral("Clay");
    record.hingeAngleDeg = 200;
    AC::Callout primary;
    primary.id = QUuid::createUuid();
    primary.borderStyleRaw = QStringLiteral("dotted");
    primary.imageKey = QStringLiteral("missing.png");
    // Copied with its identifier, so the two callouts differ in the screen role alone. The first
    // has no role and has to come out as primary.
    AC::Callout cover = primary;
    cover.screenRole = QStringLiteral("cover");
    record.callouts = std::vector { primary, cover };
    // The empty last argument means that no picture was imported, so the callouts' image key finds
    // nothing. Converting the same record twice stands for pasting twice.
    const auto first = ClipboardConversion::makeModelInstance(record, std::nullopt, {});
    const auto second = ClipboardConversion::makeModelInstance(record, std::nullopt, {});
    // "Clay" is not taken as a style name and gives realistic, just as "dotted" gives glow for the
    // callout border. The hinge angle of 200 is cut to 180.
    EXPECT_EQ(first->deviceStyle(), VXDeviceStyle::realistic);
    EXPECT_EQ(first->clayColor(), Color::black());
    EXPECT_EQ(first->hingeAngleDeg(), 180.0f);
    // The record names no source model, so the new device counts as its own source.
    EXPECT_EQ(first->sourceModelID(), first->id());
    // The record has no overlay either, yet the device gets one. Fatal, since the next lines read
    // through the optional.
    ASSERT_TRUE(first->dynamicOverlayConfig());
    EXPECT_EQ(first->dynamicOverlayConfig()->cornerRadiusFactor, 0.06f);
    EXPECT_EQ(first->dynamicOverlayConfig()->normalAxis, (Float3 { 0, 0, 1 }));
    EXPECT_EQ(first->dynamicOverlayConfig()->bezelSize, 0.01f);
    const auto callouts = first->callouts();
    ASSERT_EQ(callouts.size(), 2u);
    EXPECT_EQ(callouts[0].borderStyle, VXCalloutBorderStyle::glow);
    EXPECT_EQ(callouts[0].screenRole, VXScreenRole::primary);
    EXPECT_EQ(callouts[1].screenRole, VXScreenRole::cover);
    // A key that was not imported leaves the image empty.
    EXPECT_EQ(callouts[0].imageURL, std::nullopt);
    // Each paste is a new device; the callouts keep their identifiers.
    EXPECT_NE(first->id(), second->id());
    EXPECT_EQ(second->callouts()[0].id, primary.id);

    // Copying: a hinge beyond 180 travels as 180; one that is not a number the model refuses,
    // and the foldable's own 90 travels.
    for (const auto &[angle, copied] :
        { std::pair { 200.0f, std::optional(180.0f) }, std::pair { std::nanf(""), std::optional(90.0f) } }) {
        // A fresh device for each angle: after the first round a reused one would hold 180, and
        // the refused angle would then leave 180 instead of 90.
        VXModelInstance device(QStringLiteral("iPhoneDuo"));
        // The model stores a finite angle clamped already; the record is clamped again.
        device.setHingeAngleDeg(angle);
        ClipboardConversion::ImageKeys keys;
        ClipboardConversion::Attachments attachments;
        const auto model = ClipboardConversion().makeClipboardModel(device, keys, attachments);
        EXPECT_EQ(model.hingeAngleDeg, copied);
        EXPECT_EQ(model.deviceStyleRaw, QStringLiteral("realistic"));
        EXPECT_TRUE(model.overlay.has_value());
    }
}

TEST(ClipboardRecords, PayloadJsonRoundTrips)
{
    // The schema version is never set here, so the 2 expected after decoding comes from the
    // payload's own default.
    AC::Payload payload;
    AC::ClipboardArtboard artboard;
    artboard.originalID = QUuid::createUuid();
    artboard.name = QStringLiteral("Home");
    artboard.cameraProjectionRaw = QStringLiteral("orthographic");
    artboard.background.kind = AC::BackgroundKind::gradient;
    artboard.background.colorTop = AC::RGBA(Color::rgba(0.1, 0.2, 0.3, 0.4));
    artboard.sizePixels = std::pair { qint64(1290), qint64(2796) };
    AC::TextBlock text;
    text.role = QStringLiteral("title");
    text.string = QStringLiteral("Plan your week");
    text.textShadows = std::vector { AC::TextShadow { AC::RGBA(Color::black()), 2, 1, -1 } };
    text.originalID = QUuid::createUuid();
    artboard.textBlocks = { text };
    AC::Model model;
    model.originalID = QUuid::createUuid();
    model.assetName = QStringLiteral("iPhone16Pro");
    model.screenImageKey = QStringLiteral("A.png");
    artboard.models = { model };
    payload.artboards = { artboard };
    // The length is given because the bytes contain a zero: read as a C string they would end
    // after 4 of the 10. Attachments have to survive as binary data, not as text.
    payload.attachments.insert(QStringLiteral("A.png"), QByteArray("\x89PNG\0bytes", 10));

    const AC::Payload back = AC::Payload::decode(payload.encode());
    EXPECT_EQ(back.schemaVersion, 2);
    EXPECT_EQ(back.attachments, payload.attachments);
    ASSERT_EQ(back.artboards.size(), 1u);
    const auto &a = back.artboards.front();
    EXPECT_EQ(a.originalID, artboard.originalID);
    EXPECT_EQ(a.cameraProjectionRaw, QStringLiteral("orthographic"));
    EXPECT_EQ(a.background.kind, AC::BackgroundKind::gradient);
    // Compared exactly: a double written to JSON must be read back as the same number, with no
    // rounding on the way.
    EXPECT_EQ(a.background.colorTop->b, 0.3);
    EXPECT_EQ(a.sizePixels, artboard.sizePixels);
    ASSERT_EQ(a.textBlocks.size(), 1u);
    EXPECT_EQ(a.textBlocks[0].originalID, text.originalID);
    EXPECT_EQ(a.textBlocks[0].textShadows->front().y, -1);
    ASSERT_EQ(a.models.size(), 1u);
    EXPECT_EQ(a.models[0].screenImageKey, QStringLiteral("A.png"));
    // Absent callouts stay absent and do not turn into an empty list, so a reader can still tell
    // the two apart.
    EXPECT_EQ(a.models[0].callouts, std::nullopt);
}

// What a foreign payload may and may not hold: only the listed failures reject it.
TEST(ClipboardRecords, DecodingIsStrictWhereTheFormatIs)
{
    // Wraps artboard text into a whole payload. The second argument replaces the attachments
    // member, which lets a case leave it out or spoil it without touching the rest.
    const auto payload = [](const char *artboards, const char *rest = R"("attachments": {})") {
        return QByteArray(R"({"schemaVersion": 2, "artboards": [)") + artboards + "], " + rest + "}";
    };
    const char *artboard = R"({"originalID": "%1", "name": "A", "position": [0, 0, 0], "size": [1, 2],
        "background": {"kind": "%2"}, "models": [%3], "textBlocks": [], "imageBlocks": [],
        "cameraProjectionRaw": "perspective", "perspectiveFOVDeg": 35, "orthoHeight": 0.2, "sizePresetID": null})";
    // The callout's identifier is in lower case and the device's in upper case; both have to be
    // accepted. The callout also lacks a screen role, and its magnification of 0.01 must not make
    // decoding fail.
    const char *device = R"({"originalID": "6F0C2D64-57C4-4D8A-9C53-1E0F7A9D3B21", "assetName": "iPhone16Pro",
        "instanceLabel": "Phone", "rotationEuler": [0, 0, 0], "scale": [1, 1, 1], "positionOffset": [0, 0, 0],
        "callouts": [{"id": "6f0c2d64-57c4-4d8a-9c53-1e0f7a9d3b22", "sourceRect": [[0.1, 0.2], [0.3, 0.4]],
        "magnification": 0.01, "cornerRadius": 0.1, "borderStyleRaw": "glow", "borderColor": {"r": 1, "g": 1,
        "b": 1, "a": 1}, "borderWidth": 0, "positionOffset": [0, 0], "scale": 1}]})";
    const auto make = [&](const char *id, const char *kind, const char *models) {
        // The three texts go into one arg call, which replaces all markers in a single pass. With
        // chained calls, a marker inside an inserted text could be replaced as well.
        return QString::fromUtf8(artboard).arg(QLatin1String(id), QLatin1String(kind), QLatin1String(models)).toUtf8();
    };
    const char *uuid = "6F0C2D64-57C4-4D8A-9C53-1E0F7A9D3B20";
    struct Case {
        const char *name;
        QByteArray data;
        bool decodes;
    };
    // The kind "unknown" is a value of the format and decodes, while "pattern" is rejected. The
    // attachments member is required even when it has nothing to hold, and one attachment that is
    // not Base64 rejects the whole payload.
    const Case cases[] = {
        { "no artboards", payload(""), true },
        { "unknown kind", payload(make(uuid, "unknown", "").constData()), true },
        { "a device with a callout", payload(make(uuid, "color", device).constData()), true },
        { "pattern kind", payload(make(uuid, "pattern", "").constData()), false },
        { "malformed identifier", payload(make("not-a-uuid", "color", "").constData()), false },
        { "no attachments", payload("", R"("other": 1)"), false },
        { "attachment not Base64", payload("", R"("attachments": {"a.png": "%%%"})"), false },
        { "not an object", "[]", false },
    };
    for (const Case &c : cases) {
        // Only the decoder's own error counts as a rejection. Any other exception leaves the loop
        // and fails the test.
        bool decoded = true;
        try {
            const AC::Payload p = AC::Payload::decode(c.data);
            if (c.name == std::string_view("a device with a callout")) {
                const AC::Callout &callout = p.artboards.at(0).models.at(0).callouts->at(0);
                // The nested pairs are the corner and the size, not two corners: the last two
                // numbers become a width of 0.3 and a height of 0.4.
                EXPECT_EQ(callout.sourceRect, QRectF(0.1, 0.2, 0.3, 0.4));
                EXPECT_EQ(callout.screenRole, std::nullopt);
                EXPECT_EQ(p.artboards.at(0).sizePresetID, std::nullopt);
            }
        } catch (const JsonDecodingError &) {
            decoded = false;
        }
        EXPECT_EQ(decoded, c.decodes) << c.name;
    }
}

TEST(PastedImages, TheExtensionIsKeptOnlyWhenPlain)
{
    struct Case {
        QString key;
        bool lowercase;
        QString extension;
    };
    // Ten plain letters are kept and eleven are not. An empty extension, a slash, a space or a
    // letter outside ASCII gives "png", so text from a foreign key cannot lead the file name into
    // another folder. The flag decides about case alone: "JPG" stays as it is when it is false.
    const Case cases[] = {
        { "3F2A.PNG", true, "png" },
        { "3F2A.JPG", false, "JPG" },
        { "3F2A.heic", false, "heic" },
        { "3F2A.", true, "png" },
        { "no-dot", true, "png" },
        { "x./../../etc", true, "png" },
        { "x.abcdefghij", true, "abcdefghij" },
        { "x.abcdefghijk", true, "png" },
        { "x.p\u00e9g", true, "png" },
        { "x.pn g", true, "png" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PastedImageStore::fileExtension(c.key, c.lowercase), c.extension) << c.key.toStdString();
}

TEST(PastedImages, EachStoreWritesANewFile)
{
    QTemporaryDir dir;
    // Neither of the two folder levels exists yet, so the first store has to create both.
    const QString folder = dir.filePath(QStringLiteral("Glimmet/ImportedImages"));
    // Not a picture at all: storing writes the bytes as they come and does not look at them.
    const QByteArray bytes("not checked here");
    const auto first = PastedImageStore::storeImportedImage(bytes, QStringLiteral("PNG"), folder);
    const auto second = PastedImageStore::storeImportedImage(bytes, QStringLiteral("PNG"), folder);
    ASSERT_TRUE(std::holds_alternative<QUrl>(first));
    ASSERT_TRUE(std::holds_alternative<QUrl>(second));
    const QString path = std::get<QUrl>(first).toLocalFile();
    EXPECT_NE(path, std::get<QUrl>(second).toLocalFile());
    EXPECT_TRUE(path.startsWith(folder + u'/'));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".PNG")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);

    // A file where the folder should be: a failure, and nothing written.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile placeholder(blocked);
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    placeholder.close();
    const auto failed = PastedImageStore::storeImportedImage(bytes, QStringLiteral("png"), blocked);
    ASSERT_TRUE(std::holds_alternative<ImageProcessingError>(failed));
    EXPECT_TRUE(std::holds_alternative<ImageProcessingError::ProcessingFailed>(
        std::get<ImageProcessingError>(failed).errorCase()));
    // Still empty, so the failed store did not write its bytes into the file that was in the way.
    EXPECT_EQ(QFileInfo(blocked).size(), 0);
}

// A pasted picture stays the user's own, and the check that follows the paste reads
// only the formats an import takes: a drawing that shows a picture from elsewhere, or a
// TIFF, is never decoded and so never rewritten from what Qt would make of it.
TEST(PastedImages, TheCheckAfterAPasteReadsOnlyAcceptedFormats)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside.png"));
    QImage secret(32, 32, QImage::Format_RGB32);
    secret.fill(Qt::red);
    ASSERT_TRUE(secret.save(outside));
    const QString folder = dir.filePath(QStringLiteral("ImportedImages"));
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Both are stored under a "png" extension, so the check cannot go by the name and has to tell
    // the format from the bytes.
    for (const QByteArray &bytes : { ImageFixtures::svgShowing(outside), ImageFixtures::encoded(blue, "tiff") }) {
        const auto stored = PastedImageStore::storeImportedImage(bytes, QStringLiteral("png"), folder);
        ASSERT_TRUE(std::holds_alternative<QUrl>(stored));
        const QString path = std::get<QUrl>(stored).toLocalFile();
        // The check runs on the global pool. Comparing before it has finished could pass without
        // showing anything about it.
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(ImageFixtures::readBytes(path), bytes);
        const auto others
            = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Group and others may neither read nor write the stored file.
        EXPECT_EQ(QFileInfo(path).permissions() & others, 0);
    }
    // Two pictures went in and two files are there, so no converted PNG was written beside either
    // of them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

// The placeholder of a missing image is never read into the clipboard, whatever lies at
// its path in the shared temporary folder.
TEST(ClipboardRecords, ThePlaceholderIsNeverAttached)
{
    // What a record with a missing image reads as.
    const QUrl placeholderURL = *ImageRefSnapshot::placeholder().url();
    const QString placeholder = placeholderURL.toLocalFile();
    // A link is asked for separately because exists() follows links and is false for one with a
    // missing target. Writing to such a path would create the target.
    if (QFileInfo(placeholder).exists() || QFileInfo(placeholder).isSymLink())
        GTEST_SKIP() << "something else already lies at " << placeholder.toStdString();
    // A readable file has to lie there, or the refusal below could simply come from a missing
    // file.
    ASSERT_TRUE(ImageFixtures::writeBytes(placeholder, "another user's bytes"));
    ClipboardConversion::ImageKeys keys;
    ClipboardConversion::Attachments attachments;
    const auto key = ClipboardConversion().attachImageFile(placeholderURL, keys, attachments);
    // Removed before the checks, so the shared folder is left as it was found; a leftover would
    // make the next run skip this test.
    QFile::remove(placeholder);
    EXPECT_FALSE(key);
    EXPECT_TRUE(attachments.isEmpty());
}

// What a paste stores stays where the pasted objects point: a small PNG keeps its bytes, a
// large one is redrawn in its place, and a picture in another format keeps its file and
// gets a PNG beside it.
TEST(PastedImages, AStoredFileStaysWhereThePasteFindsIt)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Glimmet/ImportedImages"));
    const auto encoded = [](QSize size, const char *format) {
        QImage image(size, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so it is filled before it is encoded.
        image.fill(Qt::darkMagenta);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        QString extension;
        bool sameBytes;
        QSize storedSize;
        std::optional<QSize> pngBeside;
    };
    // The longer side is limited to 4096. For 4200 by 8 the factor is about 0.975, and the height
    // of 7.8 rounds back to 8. The large PNG is replaced at its own path; the large JPEG keeps all
    // 4200 pixels and the reduced size shows in the PNG beside it.
    const Case cases[] = {
        { "small PNG", encoded({ 40, 80 }, "PNG"), "png", true, { 40, 80 }, std::nullopt },
        { "large PNG", encoded({ 4200, 8 }, "PNG"), "png", false, { 4096, 8 }, std::nullopt },
        { "small JPEG", encoded({ 40, 80 }, "JPEG"), "jpg", true, { 40, 80 }, QSize(40, 80) },
        { "large JPEG", encoded({ 4200, 8 }, "JPEG"), "jpg", true, { 4200, 8 }, QSize(4096, 8) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto stored = PastedImageStore::storeImportedImage(c.bytes, c.extension, folder);
        ASSERT_TRUE(std::holds_alternative<QUrl>(stored));
        QThreadPool::globalInstance()->waitForDone();
        const QString path = std::get<QUrl>(stored).toLocalFile();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the pasted objects' file is still there";
        // Compared as two booleans, so the large PNG also fails if its bytes were left unchanged.
        EXPECT_EQ(file.readAll() == c.bytes, c.sameBytes);
        EXPECT_EQ(QImageReader(path).size(), c.storedSize);
        // For a stored PNG this is the path of the file itself, which is why those cases expect
        // nothing beside it.
        const QString beside = QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + ".png";
        if (c.pngBeside) {
            EXPECT_EQ(QImageReader(beside).size(), *c.pngBeside);
        }
    }
}

} // namespace
