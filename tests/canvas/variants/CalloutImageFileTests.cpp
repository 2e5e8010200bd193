/*
 * Checks the image files behind callouts, which are crops of a device's screen image. The first
 * tests call the cropping and copying functions directly; the later ones reach them by making
 * variants, copying devices and propagating a moved callout from a base to its variant.
 * Throughout, a copy must get a file of its own, and a new crop must leave the base's file in
 * place.
 */
#include "VariantTestSupport.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "canvas/writes/VariantContentMerge.h"
#include "canvas/writes/VariantWrites.h"

#include <QFileInfo>

namespace {

class CalloutImageFileTest : public VariantTest
{
};

// The rectangle is given in fractions of the screen's width and height, the expected one in its
// pixels.
struct CropCase {
    const char *name;
    QRectF rect;
    QRect expected; // empty: no file
};

TEST_F(CalloutImageFileTest, CropsTheWholePixelsOfTheRectangleInsideTheScreen)
{
    const QUrl url = screen(QStringLiteral("screen.png"));
    const QImage whole(url.toLocalFile());
    // The numbers fit a screen of 1000 by 2000 pixels. In the second case x runs from 750 to 1250
    // and is cut at 1000, leaving 250. In the third it runs from 100.3 to 200.3, and rounding
    // outwards gives 100 to 201, so 101 pixels.
    const CropCase cases[] = {
        { "inside", { 0.25, 0.5, 0.5, 0.25 }, { 250, 1000, 500, 500 } },
        { "half outside", { 0.75, 0.5, 0.5, 0.25 }, { 750, 1000, 250, 500 } },
        { "widened to whole pixels", { 0.1003, 0.0, 0.1, 0.1 }, { 100, 0, 101, 200 } },
        { "entirely outside", { 1.2, 0.1, 0.3, 0.3 }, {} },
        { "no area", { 0.2, 0.2, 0.0, 0.3 }, {} },
    };
    for (const CropCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto written = CalloutImageFiles::writeCalloutImage(url, c.rect);
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(written);
            continue;
        }
        ASSERT_TRUE(written);
        const QImage crop(written->toLocalFile());
        // Checked apart from the pixels, so that a crop off by one column or row shows up as a
        // wrong size.
        EXPECT_EQ(crop.size(), c.expected.size());
        // Both sides are brought to one pixel format, because images with the same picture in
        // different formats can compare as unequal.
        EXPECT_EQ(
            crop.convertToFormat(QImage::Format_RGB32), whole.copy(c.expected).convertToFormat(QImage::Format_RGB32));
    }
    // Without a screen, or with one whose file does not exist, the result is empty even for a
    // rectangle that covers everything.
    EXPECT_FALSE(CalloutImageFiles::writeCalloutImage(std::nullopt, { 0, 0, 1, 1 }));
    EXPECT_FALSE(
        CalloutImageFiles::writeCalloutImage(QUrl::fromLocalFile(files.filePath("missing.png")), { 0, 0, 1, 1 }));
}

TEST_F(CalloutImageFileTest, EveryCopyGetsAFileOfItsOwnOrAFreshCrop)
{
    const QUrl url = screen(QStringLiteral("screen.png"));
    const auto device = deviceWithCallout(url);
    const VXCallout original = device->callouts().front();
    const QByteArray originalBytes = bytes(original.imageURL);

    // Copied twice from the same callout, since a file name derived from the callout alone would
    // pass for one copy but clash for the second. The identifier and crop stay; only the file is
    // new.
    const VXCallout first = CalloutImageFiles::copyCalloutImages(original, url);
    const VXCallout second = CalloutImageFiles::copyCalloutImages(original, url);
    for (const VXCallout &copy : { first, second }) {
        ASSERT_TRUE(copy.imageURL);
        EXPECT_NE(*copy.imageURL, *original.imageURL);
        EXPECT_EQ(bytes(copy.imageURL), originalBytes);
        EXPECT_EQ(copy.id, original.id);
        EXPECT_EQ(copy.sourceRect, original.sourceRect);
    }
    EXPECT_NE(*first.imageURL, *second.imageURL);

    // A lost file, or a URL that names no file, is cropped anew from the screen.
    VXCallout lost = original;
    lost.imageURL = QUrl::fromLocalFile(files.filePath("gone.png"));
    VXCallout remote = original;
    remote.imageURL = QUrl(QStringLiteral("https://example.com/callout.png"));
    for (const VXCallout &callout : { lost, remote }) {
        const VXCallout copy = CalloutImageFiles::copyCalloutImages(callout, url);
        ASSERT_TRUE(copy.imageURL);
        EXPECT_TRUE(copy.imageURL->isLocalFile());
        EXPECT_EQ(QImage(copy.imageURL->toLocalFile()).size(), cropOf(url, original.sourceRect).size());
        // With neither a usable file nor a screen to crop from, the copy drops the URL and does
        // not keep one that cannot be read.
        EXPECT_FALSE(CalloutImageFiles::copyCalloutImages(callout, std::nullopt).imageURL);
    }
}

// Every callout owns its image file: a variant's, a copied device's and a re-cropped one.
TEST_F(CalloutImageFileTest, VariantCopiedAndRecroppedCalloutsNeverShareTheBaseFile)
{
    const QUrl url = screen(QStringLiteral("screen.png"));
    const auto device = deviceWithCallout(url);
    const auto home = base({ device });
    open({ home });
    const auto baseFile = *device->callouts().front().imageURL;
    const QByteArray baseBytes = bytes(baseFile);

    VariantWrites(*vm).variant(home->id(), QStringLiteral("de-DE"));
    const auto german = variantOf(*vm, *home, QStringLiteral("de-DE"));
    ASSERT_TRUE(german);
    const auto variantDevice = german->models().front();
    const auto variantFile = variantDevice->callouts().front().imageURL;
    const auto copied = ArtboardWrites(*vm).copyDevice(*device);
    const auto copiedFile = copied->callouts().front().imageURL;

    // A set drops duplicates, so three entries after both inserts prove that the base, the variant
    // and the copied device name three different files.
    QSet<QUrl> owned { baseFile };
    for (const auto &file : { variantFile, copiedFile }) {
        ASSERT_TRUE(file);
        EXPECT_EQ(bytes(file), baseBytes);
        owned.insert(*file);
    }
    EXPECT_EQ(owned.size(), 3);

    // The base's callout moves: the variant's is cropped again from its own screen,
    // into a new file; its old file stays for undo to show again, and the base's stays
    // as it was.
    const QRectF moved(0.5, 0.6, 0.3, 0.1);
    VXCallout callout = device->callouts().front();
    callout.sourceRect = moved;
    device->setCallouts({ callout });
    // Called directly, so the variant's new crop is there on return and no scheduler has to be
    // advanced.
    VariantWrites(*vm).propagateToVariants(home->id());
    const auto recropped = variantDevice->callouts().front().imageURL;
    ASSERT_TRUE(recropped);
    EXPECT_FALSE(owned.contains(*recropped));
    EXPECT_EQ(QImage(recropped->toLocalFile()).size(), cropOf(url, moved).size());
    EXPECT_TRUE(QFileInfo::exists(variantFile->toLocalFile()));
    EXPECT_EQ(bytes(baseFile), baseBytes);
    EXPECT_EQ(bytes(copiedFile), baseBytes);
}

TEST_F(CalloutImageFileTest, AVariantDeviceWithoutThatScreenHasACalloutWithoutImage)
{
    const QUrl url = screen(QStringLiteral("screen.png"));
    auto device = deviceWithCallout(url);
    // Starts as a copy of the first callout, image URL included, so an empty URL in the result
    // shows that the variant's copy did not simply take over the file. The new identifier keeps
    // the two callouts apart.
    VXCallout cover = device->callouts().front();
    cover.id = QUuid::createUuid();
    cover.screenRole = VXScreenRole::cover;
    device->setCallouts({ device->callouts().front(), cover });
    const auto copy = VariantWrites::copyDeviceForVariant(*device);
    ASSERT_EQ(copy->callouts().size(), 2u);
    EXPECT_TRUE(copy->callouts()[0].imageURL);
    EXPECT_FALSE(copy->callouts()[1].imageURL);
    EXPECT_EQ(copy->callouts()[1].id, cover.id);
    // The copied device has an identifier of its own and refers to its base device through
    // sourceModelID.
    EXPECT_EQ(copy->sourceModelID(), device->id());
    EXPECT_NE(copy->id(), device->id());
}

// A variant callout that names the base callout's file, as a document from elsewhere may
// have it, is cropped anew when the base callout moves; the base's file stays.
TEST_F(CalloutImageFileTest, ARecropNeverDeletesTheFileTheBaseCalloutNames)
{
    const QUrl url = screen(QStringLiteral("screen.png"));
    const auto device = deviceWithCallout(url);
    const auto home = base({ device });
    // Built before the view model opens, so that its callout can be pointed at the base's file
    // first and the document is opened with both callouts naming one file.
    const auto german = VariantWrites::makeVariant(*home, VXVariationKind::language, "de", home->name());
    const auto baseFile = *device->callouts().front().imageURL;
    const auto variantDevice = german->models().front();
    VXCallout shared = variantDevice->callouts().front();
    shared.imageURL = baseFile;
    variantDevice->setCallouts({ shared });
    open({ home, german });

    VXCallout moved = device->callouts().front();
    moved.sourceRect = { 0.5, 0.6, 0.3, 0.1 };
    device->setCallouts({ moved });
    // The variant's callout has to be cropped again here, and clearing away the file it named
    // until now would take the base's image with it.
    VariantWrites(*vm).propagateToVariants(home->id());
    EXPECT_TRUE(QFileInfo::exists(baseFile.toLocalFile()));
    const auto recropped = variantDevice->callouts().front().imageURL;
    ASSERT_TRUE(recropped);
    EXPECT_NE(*recropped, baseFile);
}

} // namespace
