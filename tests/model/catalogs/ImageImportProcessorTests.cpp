/*
 * Runs image files through the import functions in a temporary folder and judges the outcome by
 * the returned Result, the folder's listing, and the bytes or pixels left on disk. A Result holds
 * either a QUrl or an ImageProcessingError, and the small helpers below turn both into strings, so
 * a wrong outcome prints its reason instead of just a mismatch. Most tests write fixtures first,
 * import them, then check what became of the source. Later steps in a test may depend on files
 * left by earlier ones. Two tests lower process limits for good and therefore run that part in a
 * child process.
 */
#include "ImageFixtures.h"
#include "model/catalogs/ImageImportProcessor.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/catalogs/SupportedImageExtensions.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using Result = ImageImportProcessor::Result;

// The pointer leads into `result` itself, so it is valid only while that Result lives. It is null
// when the Result holds a URL.
const ImageProcessingError *errorOf(const Result &result)
{
    return std::get_if<ImageProcessingError>(&result);
}

// An error gives a null string, which equals no expected path, so a failed import cannot pass a
// path comparison.
QString pathOf(const Result &result)
{
    const auto *url = std::get_if<QUrl>(&result);
    return url ? url->toLocalFile() : QString();
}

// An InvalidFile is told by its reason text because its id ends in a number derived from that
// text. Other errors are told by id, such as "too_large_52428801_52428800". The "<success>" marker
// keeps an unexpected success from matching an expected reason.
QString reasonOf(const Result &result)
{
    const auto *error = errorOf(result);
    if (!error)
        return QStringLiteral("<success>");
    if (const auto *invalid = std::get_if<ImageProcessingError::InvalidFile>(&error->errorCase()))
        return invalid->reason;
    return error->id();
}

// QImageReader does not apply an Exif turn unless asked to, so the size seen here is that of the
// stored pixels. An unreadable file gives a null image.
QImage decoded(const QString &path)
{
    QImageReader reader(path);
    return reader.read();
}

// GoogleTest builds a new fixture object for each test, so tests do not share a folder, and the
// QTemporaryDir deletes its folder when the fixture is destroyed.
class ImageImportTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QUrl url(const char *name) const { return QUrl::fromLocalFile(path(name)); }
    // Hidden files are listed too, so a temporary file left under a dotted name shows up. Sorting
    // by name makes the list comparable with a fixed one.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST(ImageProcessingError, TitlesExplanationsAndIdentifiers)
{
    EXPECT_EQ(supportedImageExtensions(), (QSet<QString> { "png", "jpg", "jpeg", "heic" }));

    const auto gif = ImageProcessingError::unsupportedFormat("gif");
    EXPECT_EQ(gif.errorDescription(), "Unsupported Image Format");
    EXPECT_EQ(gif.id(), "unsupported_gif");
    EXPECT_TRUE(gif.failureReason().endsWith("(Found: .gif)"));
    // With no extension the dot still appears in the message, followed by nothing.
    EXPECT_TRUE(ImageProcessingError::unsupportedFormat("").failureReason().endsWith("(Found: .)"));

    const auto large = ImageProcessingError::fileTooLarge(60'000'000, 52'428'800);
    EXPECT_EQ(large.errorDescription(), "Image File Too Large");
    EXPECT_EQ(large.id(), "too_large_60000000_52428800");
    // Sizes are divided by 1024 * 1024: 60,000,000 bytes give 57.22, shown as 57.2MB, while
    // 52,428,800 bytes give exactly 50, shown without a decimal.
    EXPECT_EQ(large.failureReason(),
        "This image file is too large to process safely. Please use images smaller than "
        "50MB. (File: 57.2MB, Limit: 50MB)");

    const QString sentence = "The image could not be processed. Please try a different image or check if the file "
                             "is corrupted.";
    const auto failed = ImageProcessingError::processingFailed();
    EXPECT_EQ(failed.errorDescription(), "Image Processing Failed");
    EXPECT_EQ(failed.id(), "processing_failed");
    EXPECT_EQ(failed.failureReason(), sentence);
    EXPECT_EQ(
        ImageProcessingError::processingFailed("Permission denied").failureReason(), sentence + " (Permission denied)");

    const auto invalid = ImageProcessingError::invalidFile("Unable to read image properties");
    EXPECT_EQ(invalid.errorDescription(), "Invalid Image File");
    EXPECT_EQ(invalid.failureReason(),
        "The selected file appears to be corrupted or is not a valid image file. "
        "(Unable to read image properties)");
    // "invalid_" is eight characters long, so mid(8) is the rest of the id, which must parse as an
    // unsigned 64-bit number. The same reason has to give the same id again, and a different
    // reason another one.
    EXPECT_TRUE(invalid.id().startsWith("invalid_"));
    bool isNumber = false;
    invalid.id().mid(8).toULongLong(&isNumber);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(invalid.id(), ImageProcessingError::invalidFile("Unable to read image properties").id());
    EXPECT_NE(invalid.id(), ImageProcessingError::invalidFile("Unable to read file information").id());

    // The studio shows it through the alert interface.
    const VXUserAlert &alert = gif;
    // Read through the base reference, the id must still be the one the concrete error builds.
    EXPECT_EQ(alert.id(), "unsupported_gif");
}

TEST(ImageImportPaths, PngDestinationKeepsPngAndReplacesOtherExtensions)
{
    // A PNG extension is recognised in either case and the path stays as it was. Otherwise only
    // the last extension goes: "a.b.jpeg" becomes "a.b.png". A dot in a folder name ("/a.d/shot")
    // or at the start of a file name ("/a/.hidden") does not begin an extension, so ".png" is
    // appended.
    const std::pair<const char *, const char *> cases[] = {
        { "/a/shot.JPG", "/a/shot.png" },
        { "/a/shot.PNG", "/a/shot.PNG" },
        { "/a/shot.png", "/a/shot.png" },
        { "/a/shot", "/a/shot.png" },
        { "/a/a.b.jpeg", "/a/a.b.png" },
        { "/a.d/shot", "/a.d/shot.png" },
        { "/a/.hidden", "/a/.hidden.png" },
        { "/a/x.heic", "/a/x.png" },
    };
    for (const auto &[from, to] : cases) {
        EXPECT_EQ(
            ImageImportProcessor::pngDestinationURL(QUrl::fromLocalFile(from)).toLocalFile(), QString::fromUtf8(to))
            << from;
    }
}

TEST_F(ImageImportTest, RefusalsComeBeforeAnyChange)
{
    ASSERT_TRUE(ImageFixtures::writeGif(path("anim.gif"), 4, 4));
    // The content is a real PNG, so this refusal can come only from the missing extension.
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(20, 10), path("noext"), "png"));
    ASSERT_TRUE(ImageFixtures::writeBytes(path("broken.png"), "definitely not a png"));
    ASSERT_TRUE(ImageFixtures::writeSizedFile(path("limit.png"), ImageImportProcessor::maxFileSizeBytes));
    // One byte past the limit of 52,428,800, which is where the 52428801 in the expected id comes
    // from.
    ASSERT_TRUE(ImageFixtures::writeSizedFile(path("over.jpg"), ImageImportProcessor::maxFileSizeBytes + 1));

    const struct {
        const char *file;
        const char *reason;
    } cases[] = {
        { "anim.gif", "unsupported_gif" },
        { "noext", "unsupported_" },
        { "missing.png", "Unable to read file information" },
        // Exactly at the limit passes the size check and fails on its (absent) picture.
        { "limit.png", "Unable to read image properties" },
        { "over.jpg", "too_large_52428801_52428800" },
        { "broken.png", "Unable to read image properties" },
    };
    // Taken after all fixtures are written, so the comparison at the end shows any file that a
    // refused import added, renamed or removed.
    const QStringList before = files();
    for (const auto &c : cases) {
        const Result result = ImageImportProcessor::prepareImport(url(c.file), 4096).result();
        EXPECT_EQ(reasonOf(result), QString::fromUtf8(c.reason)) << c.file;
    }
    EXPECT_EQ(files(), before);
}

TEST_F(ImageImportTest, JpegWithinTheLimitIsUsedUnchangedAndLargerOneBecomesAPng)
{
    // The second argument of prepareImport bounds the longer side: 3000 fits in 4000, so the first
    // call returns the JPEG itself. The same file then serves the second call, which needs it
    // unchanged.
    const QImage picture = ImageFixtures::markedImage(3000, 2000);
    ASSERT_TRUE(ImageFixtures::write(picture, path("shot.JPEG"), "jpeg"));
    const QByteArray original = ImageFixtures::readBytes(path("shot.JPEG"));

    const Result kept = ImageImportProcessor::prepareImport(url("shot.JPEG"), 4000).result();
    EXPECT_EQ(pathOf(kept), path("shot.JPEG"));
    EXPECT_EQ(ImageFixtures::readBytes(path("shot.JPEG")), original);

    const Result scaled = ImageImportProcessor::prepareImport(url("shot.JPEG"), 2048).result();
    ASSERT_EQ(pathOf(scaled), path("shot.png")) << reasonOf(scaled).toStdString();
    // The PNG takes the JPEG's place; the source is gone from the folder.
    EXPECT_EQ(files(), QStringList { "shot.png" });
    const QImage png = decoded(path("shot.png"));
    // The longer side comes down to 2048 and the other follows: 2000 * 2048 / 3000 = 1365.3,
    // stored as 1365.
    EXPECT_EQ(png.size(), QSize(2048, 1365));
    EXPECT_EQ(QImageReader(path("shot.png")).format(), "png");
}

TEST_F(ImageImportTest, PngIsAlwaysRewrittenInPlaceWithOrientationAndSRGB)
{
    QImage picture = ImageFixtures::markedImage(40, 20);
    picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    picture.setText("Comment", "from the camera");
    ASSERT_TRUE(ImageFixtures::write(picture, path("small.png"), "png"));
    // Makes sure the text really reached the file. Without this, the later check that the comment
    // is gone would also pass if it had never been written.
    ASSERT_EQ(QImage(path("small.png")).text("Comment"), "from the camera");

    const Result result = ImageImportProcessor::prepareImport(url("small.png"), 4096).result();
    EXPECT_EQ(pathOf(result), path("small.png"));
    const QImage rewritten(path("small.png"));
    // 40 x 20 is far below 4096, so the size stays. The lost comment and the new colour space show
    // that the file was rewritten even though no scaling was needed.
    EXPECT_EQ(rewritten.size(), QSize(40, 20));
    EXPECT_TRUE(rewritten.text("Comment").isEmpty());
    EXPECT_EQ(rewritten.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(files(), QStringList { "small.png" });

    // A JPEG that asks to be turned is written upright.
    ASSERT_TRUE(ImageFixtures::writeJpegWithOrientation(ImageFixtures::markedImage(300, 100), path("turned.jpg"), 6));
    const Result turned = ImageImportProcessor::prepareImport(url("turned.jpg"), 150).result();
    ASSERT_EQ(pathOf(turned), path("turned.png")) << reasonOf(turned).toStdString();
    // The stored 300 x 100 pixels stand upright as 100 x 300, and a limit of 150 on the longer
    // side halves that to 50 x 150. As `decoded` ignores orientation tags, the pixels themselves
    // must have been turned.
    EXPECT_EQ(decoded(path("turned.png")).size(), QSize(50, 150));
}

TEST_F(ImageImportTest, DownscaledPngNeverReplacesAnUnrelatedFile)
{
    // Both "shot.png" and "shot 2.png" are taken by unrelated files, so the result has to move on
    // to "shot 3.png". The source JPEG is still removed once the PNG exists.
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(400, 200), path("shot.jpg"), "jpeg"));
    ASSERT_TRUE(ImageFixtures::writeBytes(path("shot.png"), "the user's own notes"));
    ASSERT_TRUE(ImageFixtures::writeBytes(path("shot 2.png"), "more of them"));

    const Result result = ImageImportProcessor::prepareImport(url("shot.jpg"), 100).result();
    ASSERT_EQ(pathOf(result), path("shot 3.png")) << reasonOf(result).toStdString();
    EXPECT_EQ(decoded(path("shot 3.png")).size(), QSize(100, 50));
    EXPECT_EQ(ImageFixtures::readBytes(path("shot.png")), "the user's own notes");
    EXPECT_EQ(ImageFixtures::readBytes(path("shot 2.png")), "more of them");
    EXPECT_FALSE(QFileInfo::exists(path("shot.jpg")));
}

// In a fresh process whose file size limit makes every PNG write fail before it is complete.
TEST_F(ImageImportTest, FailedRewriteLeavesTheOriginalIntact)
{
    // In this style the child starts the test program afresh and runs this test again up to
    // EXPECT_EXIT. It therefore has its own temporary folder and its own big.png, and the lowered
    // limit does not reach the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Noise compresses badly, which keeps the PNG well above the 8 KB limit set below. The
    // assertion on 16 KB guards this: a smaller file might be written whole and the failure would
    // not happen.
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y * 31) % 256, (x ^ y) % 256));
    }
    ASSERT_TRUE(ImageFixtures::write(noise, path("big.png"), "png"));
    const QByteArray original = ImageFixtures::readBytes(path("big.png"));
    ASSERT_GT(original.size(), 16 * 1024);

    const auto rewriteUnderSizeLimit = [&] {
        // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored, it
        // lets the write fail with an error that the importer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 8 * 1024;
        // The limit concerns writing, so the original, though larger than 8 KB, can still be read
        // for the import and for the comparison.
        setrlimit(RLIMIT_FSIZE, &limit);
        const Result result = ImageImportProcessor::prepareImport(url("big.png"), 4096).result();
        // All three facts are gathered before the folder is removed, as two of them read it. They
        // are printed one by one, so a failing run tells which of them did not hold.
        const bool failed = reasonOf(result) == u"processing_failed";
        const bool intact = ImageFixtures::readBytes(path("big.png")) == original;
        const bool noLeftovers = files() == QStringList { "big.png" };
        std::fprintf(stderr, "failed=%d intact=%d clean=%d\n", failed, intact, noLeftovers);
        m_dir.remove(); // exit() skips the destructor
        std::exit(failed && intact && noLeftovers ? 0 : 1);
    };
    EXPECT_EXIT(rewriteUnderSizeLimit(), ::testing::ExitedWithCode(0), "failed=1 intact=1 clean=1");
}

// The import of a 150 KB grid that declares 20480 x 20480 pixels, or a smaller 'ispe'
// in front of a huge grid, is refused from its declarations, in a process that may take
// no more than 1 GB more memory.
TEST_F(ImageImportTest, HugeHeicGridsAreRefusedWithinAGigabyte)
{
    // 160 tiles of 128 pixels make 20480 per side. At four bytes a pixel the decoded picture would
    // need about 1.56 GiB, more than the budget allows, while the file stays under 200 KB and far
    // from the file size limit.
    const QByteArray honest = ImageFixtures::heicGrid(128, 160, 160, QSize(20480, 20480), QSize(20480, 20480));
    if (honest.isEmpty())
        GTEST_SKIP() << "no HEVC encoder";
    ASSERT_LT(honest.size(), 200 * 1024);
    ASSERT_TRUE(ImageFixtures::writeBytes(path("grid.heic"), honest));
    // Here 'ispe' declares 64 x 64 but the grid's canvas is 16000 x 16000, so looking at 'ispe'
    // alone would show a small picture.
    ASSERT_TRUE(ImageFixtures::writeBytes(
        path("hidden.heic"), ImageFixtures::heicGrid(128, 1, 1, QSize(64, 64), QSize(16000, 16000))));

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto importUnderBudget = [&] {
        // VmSize is given in kB, as in "VmSize:  123456 kB": mid(7) drops the label, the first
        // word after trimming is the number, and 1024 turns it into bytes.
        QFile status(QStringLiteral("/proc/self/status"));
        qint64 held = 0;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    held = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
            }
        }
        rlimit limit;
        // RLIMIT_AS counts the whole address space, including what the process already holds, so
        // the gigabyte is added to the present size.
        limit.rlim_cur = limit.rlim_max = rlim_t(held + 1024LL * 1024 * 1024);
        // Without a known size or a working limit the run would prove nothing, so it ends with a
        // code of its own instead of passing.
        if (held <= 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            std::exit(2);
        bool refused = true;
        for (const char *name : { "grid.heic", "hidden.heic" }) {
            const Result result = ImageImportProcessor::prepareImportNow(url(name), 4096);
            const auto *error = errorOf(result);
            const auto *failed
                = error ? std::get_if<ImageProcessingError::ProcessingFailed>(&error->errorCase()) : nullptr;
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(failed ? error->failureReason() : reasonOf(result)));
            // Both files must be refused for this very reason. Another error, such as one from a
            // failed allocation, does not count.
            refused = refused && failed
                && failed->underlyingError == u"The image's pixel size is too large to process safely.";
        }
        m_dir.remove(); // exit() skips the destructor
        std::exit(refused ? 0 : 1);
    };
    // The empty pattern accepts any output, so the exit code alone decides; the lines printed to
    // stderr serve to explain a failure.
    EXPECT_EXIT(importUnderBudget(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ImageImportTest, HeicIsReadThroughLibheif)
{
    if (!ImageFixtures::writeHeic(path("photo.heic"), 64, 48))
        GTEST_SKIP() << "no HEVC encoder";
    EXPECT_EQ(ImageImportProcessor::imageProperties(url("photo.heic"))->pixelWidth, 64);
    // 64 pixels fit in 4000, so the HEIC file is returned as it is, and it must still be there for
    // the next import.
    EXPECT_EQ(pathOf(ImageImportProcessor::prepareImport(url("photo.heic"), 4000).result()), path("photo.heic"));

    // Halving the longer side from 64 to 32 brings 48 down to 24, and photo.png replaces the HEIC
    // file.
    const Result scaled = ImageImportProcessor::prepareImport(url("photo.heic"), 32).result();
    ASSERT_EQ(pathOf(scaled), path("photo.png")) << reasonOf(scaled).toStdString();
    EXPECT_EQ(decoded(path("photo.png")).size(), QSize(32, 24));
    EXPECT_EQ(files(), QStringList { "photo.png" });
}

TEST_F(ImageImportTest, ImagePropertiesOfFiles)
{
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(12, 8), path("a.png"), "png"));
    const auto properties = ImageImportProcessor::imageProperties(url("a.png"));
    ASSERT_TRUE(properties);
    // The third value is the file's size on disk in bytes, not that of the decoded pixels.
    EXPECT_EQ(*properties,
        (ImageImportProcessor::ImageProperties { 12, 8, qint64(ImageFixtures::readBytes(path("a.png")).size()) }));
    EXPECT_FALSE(ImageImportProcessor::imageProperties(url("missing.png")));
}

TEST_F(ImageImportTest, OrientationIsMatchedByAQuarterTurn)
{
    // The threshold of 200 leaves room for JPEG loss, and the sampled points lie two pixels inside
    // a corner, away from the very edge.
    const auto red = [](const QImage &image, int x, int y) { return qRed(image.pixel(x, y)) > 200; };
    const QImage landscape = ImageFixtures::markedImage(300, 100);

    // Clockwise: the red top-left corner goes to the top right.
    ASSERT_TRUE(ImageFixtures::write(landscape, path("wide.png"), "png"));
    // The target is portrait and the picture landscape, so it is turned; the last argument chooses
    // clockwise. The corner at (0, 0) goes to (99, 0), sampled at (97, 2).
    Result result = ImageImportProcessor::matchOrientation(url("wide.png"), 1320, 2868, true).result();
    ASSERT_EQ(pathOf(result), path("wide.png")) << reasonOf(result).toStdString();
    QImage turned = decoded(path("wide.png"));
    ASSERT_EQ(turned.size(), QSize(100, 300));
    EXPECT_TRUE(red(turned, 97, 2));
    EXPECT_FALSE(red(turned, 2, 2));

    // Counter-clockwise from a JPEG: to the bottom left, written as a PNG beside it.
    ASSERT_TRUE(ImageFixtures::write(landscape, path("wide.jpg"), "jpeg"));
    result = ImageImportProcessor::matchOrientation(url("wide.jpg"), 1320, 2868, false).result();
    // wide.png from the step above is still in the folder, so the new file has to take the next
    // free name.
    ASSERT_EQ(pathOf(result), path("wide 2.png")) << reasonOf(result).toStdString();
    turned = decoded(path("wide 2.png"));
    ASSERT_EQ(turned.size(), QSize(100, 300));
    // The corner at (0, 0) goes to (0, 299), sampled at (2, 297).
    EXPECT_TRUE(red(turned, 2, 297));
    EXPECT_FALSE(red(turned, 97, 2));
    EXPECT_FALSE(QFileInfo::exists(path("wide.jpg")));

    // Fitting orientations, squares included, are left alone.
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(100, 300), path("tall.png"), "png"));
    ASSERT_TRUE(ImageFixtures::write(ImageFixtures::markedImage(100, 100), path("square.png"), "png"));
    const QByteArray tall = ImageFixtures::readBytes(path("tall.png"));
    EXPECT_EQ(
        pathOf(ImageImportProcessor::matchOrientation(url("tall.png"), 1320, 2868, true).result()), path("tall.png"));
    // Comparing bytes shows that a PNG that already fits is not even rewritten, unlike in
    // prepareImport.
    EXPECT_EQ(ImageFixtures::readBytes(path("tall.png")), tall);
    EXPECT_EQ(
        pathOf(ImageImportProcessor::matchOrientation(url("square.png"), 500, 500, true).result()), path("square.png"));
    EXPECT_EQ(pathOf(ImageImportProcessor::matchOrientation(url("square.png"), 2868, 1320, true).result()),
        path("square.png"));
    // A square target counts as portrait.
    ASSERT_TRUE(ImageFixtures::write(landscape, path("wide3.png"), "png"));
    const Result squareTarget = ImageImportProcessor::matchOrientation(url("wide3.png"), 100, 100, true).result();
    EXPECT_EQ(decoded(pathOf(squareTarget)).size(), QSize(100, 300));

    ASSERT_TRUE(ImageFixtures::writeBytes(path("junk.png"), "junk"));
    EXPECT_EQ(reasonOf(ImageImportProcessor::matchOrientation(url("junk.png"), 1320, 2868, true).result()),
        "Could not read image properties to check orientation.");
}

TEST(ImageImportDrawing, RedrawAndRotateHandleEmptyAndTaggedImages)
{
    // A null image gives an empty result from both functions, so callers have to check before
    // using it.
    EXPECT_FALSE(ImageImportProcessor::redrawInSRGB(QImage()));
    EXPECT_FALSE(ImageImportProcessor::rotated(QImage(), 90));

    QImage p3(2, 2, QImage::Format_RGB32);
    p3.fill(qRgb(255, 0, 0));
    p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const auto redrawn = ImageImportProcessor::redrawInSRGB(p3);
    ASSERT_TRUE(redrawn);
    EXPECT_EQ(redrawn->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(redrawn->colorSpace(), QColorSpace(QColorSpace::SRgb));
    // Display P3 red lies outside sRGB: its red channel saturates, the others go below zero.
    EXPECT_EQ(qRed(redrawn->pixel(0, 0)), 255);
    // The source format carries no alpha but the result's does, so the drawing has to fill it in
    // as fully opaque.
    EXPECT_EQ(qAlpha(redrawn->pixel(0, 0)), 255);

    // Positive degrees turn counter-clockwise here, the opposite of QTransform::rotate on Qt's
    // downward y axis. The 30 x 10 picture becomes 10 x 30, and its corner at (0, 0) lands on (0,
    // 29).
    const auto turned = ImageImportProcessor::rotated(ImageFixtures::markedImage(30, 10), 90);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), QSize(10, 30));
    EXPECT_EQ(turned->format(), QImage::Format_RGBA8888_Premultiplied);
    // Counter-clockwise: the red top-left corner goes to the bottom left.
    EXPECT_GT(qRed(turned->pixel(0, 29)), 200);
}
