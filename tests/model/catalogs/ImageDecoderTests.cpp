#include "ImageFixtures.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/catalogs/ImageImportProcessor.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Result = ImageImportProcessor::Result;

const QString tooManyPixels = QStringLiteral("The image's pixel size is too large to process safely.");

QString describe(const ImageProcessingError &error)
{
    if (const auto *failed = std::get_if<ImageProcessingError::ProcessingFailed>(&error.errorCase()))
        return error.id() + QLatin1Char(':') + failed->underlyingError.value_or(QString());
    if (const auto *invalid = std::get_if<ImageProcessingError::InvalidFile>(&error.errorCase()))
        return QStringLiteral("invalid:") + invalid->reason;
    return error.id();
}

template <typename T> QString outcome(const std::variant<T, ImageProcessingError> &result)
{
    const auto *error = std::get_if<ImageProcessingError>(&result);
    return error ? describe(*error) : QStringLiteral("<accepted>");
}

// The checks a decode makes of the file's header alone.
QString headerOutcome(const QString &file)
{
    const auto stored = ImageDecoder::readFileHeader(file);
    if (const auto *header = std::get_if<ImageDecoder::Header>(&stored)) {
        const auto refused = ImageDecoder::checkPixelSize(header->size);
        return refused ? describe(*refused) : QStringLiteral("<accepted>");
    }
    return outcome(stored);
}

QString tooLarge()
{
    return QStringLiteral("processing_failed:") + tooManyPixels;
}

// The address space this process may still take, on top of what it holds now.
bool limitAddressSpaceGrowth(qint64 bytes)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("VmSize:"))
            continue;
        const qint64 current = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = rlim_t(current + bytes);
        return current > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    return false;
}

class ImageDecoderTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        EXPECT_TRUE(ImageFixtures::writeBytes(path(name), bytes)) << name.toStdString();
        return path(name);
    }

    QTemporaryDir m_dir;
};

} // namespace

// Only the three formats of an import are told by their first bytes; Qt's other
// decoders never see the data, whatever the file is called.
TEST_F(ImageDecoderTest, OnlyPngJpegAndHeifSignaturesAreAccepted)
{
    const QImage picture = ImageFixtures::markedImage(8, 8);
    const QByteArray heic = ImageFixtures::heicGrid(64, 1, 1, QSize(64, 64), QSize(64, 64));
    ASSERT_TRUE(ImageFixtures::writeGif(path("anim.gif"), 4, 4));
    const struct {
        const char *name;
        QByteArray bytes;
        std::optional<ImageDecoder::Format> format;
    } cases[] = {
        { "png", ImageFixtures::encoded(picture, "png"), ImageDecoder::Format::png },
        { "jpeg", ImageFixtures::encoded(picture, "jpeg"), ImageDecoder::Format::jpeg },
        { "heic", heic, heic.isEmpty() ? std::nullopt : std::optional(ImageDecoder::Format::heif) },
        { "svg", ImageFixtures::svgShowing(path("outside.png")), std::nullopt },
        { "tiff", ImageFixtures::encoded(picture, "tiff"), std::nullopt },
        { "webp", ImageFixtures::encoded(picture, "webp"), std::nullopt },
        { "ico", ImageFixtures::encoded(picture, "ico"), std::nullopt },
        { "bmp", ImageFixtures::encoded(picture, "bmp"), std::nullopt },
        { "gif", ImageFixtures::readBytes(path("anim.gif")), std::nullopt },
        { "empty", QByteArray(), std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageDecoder::formatOf(c.bytes), c.format);
        // Named like a PNG, decoded from the file and from the bytes alike.
        const QString file = write(QString::fromUtf8(c.name) + QStringLiteral(".png"), c.bytes);
        const auto fromFile = ImageDecoder::decodeFile(file, true);
        const auto fromBytes = ImageDecoder::decodeBytes(c.bytes, true);
        if (c.format) {
            EXPECT_EQ(outcome(fromFile), "<accepted>");
            EXPECT_EQ(outcome(fromBytes), "<accepted>");
        } else if (!c.bytes.isEmpty()) {
            EXPECT_EQ(outcome(fromFile), "invalid:Unable to read image properties");
            EXPECT_EQ(outcome(fromBytes), "invalid:Unable to read image properties");
        }
    }
}

// The declared size is checked before a pixel is decoded: at most 16384 a side, and no
// more pixels than Qt allows one image.
TEST_F(ImageDecoderTest, DeclaredPixelSizesAreCheckedBeforeDecoding)
{
    const QSize allocationSide(8200, 8200);
    const struct {
        const char *name;
        QByteArray bytes;
        QString outcome;
    } cases[] = {
        { "widest accepted.png", ImageFixtures::encoded(ImageFixtures::markedImage(16384, 2), "png"), "<accepted>" },
        { "one too wide.png", ImageFixtures::encoded(ImageFixtures::markedImage(16385, 2), "png"), tooLarge() },
        { "one too tall.jpg", ImageFixtures::encoded(ImageFixtures::markedImage(2, 16385), "jpeg"), tooLarge() },
        { "claims a huge side.png", ImageFixtures::pngDeclaring(100000, 1), tooLarge() },
        { "claims too many pixels.png", ImageFixtures::pngDeclaring(allocationSide.width(), allocationSide.height()),
            tooLarge() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QString::fromUtf8(c.name), c.bytes);
        EXPECT_EQ(outcome(ImageDecoder::decodeFile(file, true)), c.outcome);
        // The import refuses with the same error and leaves the file as it was.
        const Result imported = ImageImportProcessor::prepareImportNow(QUrl::fromLocalFile(file), 4096);
        EXPECT_EQ(outcome(imported), c.outcome);
        if (c.outcome != "<accepted>") {
            EXPECT_EQ(ImageFixtures::readBytes(file), c.bytes);
        }
    }
}

// The size check alone: a background baked across a row of ten phones is still drawn,
// a side past 16384 or a picture past the memory bound is not.
TEST(ImageDecoderSizes, ABakedRowPassesAndHugePicturesDoNot)
{
    const struct {
        QSize size;
        bool accepted;
    } cases[] = {
        { QSize(13200, 2868), true },
        { QSize(16384, 64), true },
        { QSize(16385, 64), false },
        { QSize(64, 16385), false },
        { QSize(16000, 16000), false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(!ImageDecoder::checkPixelSize(c.size).has_value(), c.accepted)
            << c.size.width() << "x" << c.size.height();
}

// A small grid file that declares a huge picture is refused from its declarations, from
// a file or from bytes, in a process that may take no more than 1 GB more memory.
// Without the checks libheif would allocate the whole canvas, even one that only the
// grid's own data declares behind a tiny 'ispe'.
TEST_F(ImageDecoderTest, HugeHeicGridsAreRefusedWithinAGigabyte)
{
    const QByteArray honest = ImageFixtures::heicGrid(128, 160, 160, QSize(20480, 20480), QSize(20480, 20480));
    if (honest.isEmpty())
        GTEST_SKIP() << "no HEVC encoder";
    ASSERT_LT(honest.size(), 200 * 1024);
    const struct {
        QString name;
        QByteArray bytes;
    } cases[] = {
        { QStringLiteral("grid 20480.heic"), honest },
        { QStringLiteral("grid behind a small ispe.heic"),
            ImageFixtures::heicGrid(128, 1, 1, QSize(64, 64), QSize(16000, 16000)) },
        { QStringLiteral("wide grid behind a small ispe.heic"),
            ImageFixtures::heicGrid(128, 1, 1, QSize(64, 64), QSize(70000, 64)) },
    };
    for (const auto &c : cases)
        write(c.name, c.bytes);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto refuseAll = [&] {
        if (!limitAddressSpaceGrowth(1024LL * 1024 * 1024)) {
            std::fprintf(stderr, "no limit\n");
            std::exit(2);
        }
        bool all = true;
        for (const auto &c : cases) {
            const QString decoded = outcome(ImageDecoder::decodeFile(path(c.name), true));
            const QString read = outcome(ImageDecoder::decodeBytes(c.bytes, false));
            // The header tells the size that would be decoded, which fails the check.
            const QString sized = headerOutcome(path(c.name));
            std::fprintf(stderr, "%s: %s / %s / %s\n", qPrintable(c.name), qPrintable(decoded), qPrintable(read),
                qPrintable(sized));
            all = all && decoded == tooLarge() && read == tooLarge() && sized == tooLarge();
        }
        m_dir.remove(); // exit() skips the destructor
        std::exit(all ? 0 : 1);
    };
    EXPECT_EXIT(refuseAll(), ::testing::ExitedWithCode(0), "");
}

// Grids within the limits still decode: tiles put together at the declared size, up to
// the widest side accepted.
TEST_F(ImageDecoderTest, GridsWithinTheLimitsDecode)
{
    const QByteArray small = ImageFixtures::heicGrid(128, 2, 2, QSize(256, 256), QSize(256, 256));
    if (small.isEmpty())
        GTEST_SKIP() << "no HEVC encoder";
    const auto decoded = ImageDecoder::decodeBytes(small, true);
    ASSERT_EQ(outcome(decoded), "<accepted>");
    EXPECT_EQ(std::get<QImage>(decoded).size(), QSize(256, 256));
    EXPECT_NEAR(qGray(std::get<QImage>(decoded).pixel(200, 200)), 128, 8);

    const QString widest
        = write("widest.heic", ImageFixtures::heicGrid(128, 128, 1, QSize(16384, 64), QSize(16384, 64)));
    const Result imported = ImageImportProcessor::prepareImportNow(QUrl::fromLocalFile(widest), 4096);
    ASSERT_EQ(outcome(imported), "<accepted>");
    EXPECT_EQ(ImageDecoder::storedPixelSize(std::get<QUrl>(imported).toLocalFile()), QSize(4096, 16));
}

// Only regular files within the size limit are opened, and a pipe is never waited on.
TEST_F(ImageDecoderTest, OnlyRegularFilesWithinTheLimitAreOpened)
{
    const QString pipe = path("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(ImageFixtures::writeSizedFile(path("huge.png"), 6LL * 1024 * 1024 * 1024));
    const struct {
        QString file;
        QString outcome;
    } cases[] = {
        { pipe, "invalid:Unable to read file information" },
        { m_dir.path(), "invalid:Unable to read file information" },
        { path("missing.png"), "invalid:Unable to read file information" },
        { path("huge.png"), "too_large_6442450944_52428800" },
        { QStringLiteral("/tmp/placeholder"), "invalid:Unable to read file information" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const auto opened = ImageDecoder::openFile(c.file);
        const auto *error = std::get_if<ImageProcessingError>(&opened);
        EXPECT_EQ(error ? describe(*error) : QStringLiteral("<opened>"), c.outcome);
    }
}

// A link put where a document's or a template's picture belongs is not read through, so it
// cannot bring in a file from elsewhere; a file the user named is taken through its link.
TEST_F(ImageDecoderTest, ALinkIsFollowedOnlyWhenAskedFor)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path("elsewhere.png")));
    const QString link = path("linked.png");
    ASSERT_TRUE(QFile::link(path("elsewhere.png"), link));

    EXPECT_EQ(outcome(ImageDecoder::openFile(link)), "invalid:Unable to read file information");
    EXPECT_FALSE(ImageDecoder::loadImage(link));
    EXPECT_FALSE(ImageDecoder::storedPixelSize(link));
    EXPECT_EQ(outcome(ImageDecoder::openFile(link, ImageDecoder::Link::follow)), "<accepted>");
    ASSERT_TRUE(ImageDecoder::loadImage(path("elsewhere.png")));
    EXPECT_EQ(ImageDecoder::loadImage(path("elsewhere.png"))->size(), QSize(4, 3));
}
