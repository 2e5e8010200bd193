// The two programs as a file manager or a script runs them, over packages laid out by
// hand, one quirk per row.
#include "quicklook/ThumbnailProvider.h"
#include "templates/DocumentPreviewService.h"
#include "tests/support/SpinUntil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The defaults describe a run with no usable result: -1 stands for a program that did not exit by
// itself, and as no test expects -1, such a run fails the exit code check.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// `dataLimitBytes`: the most heap and private memory the program may take, when set.
ProgramRun runProgram(const char *program, const QStringList &arguments, qint64 dataLimitBytes = 0)
{
    QProcess process;
    // Zero leaves the child with the limits it inherits from the test process.
    if (dataLimitBytes > 0)
        process.setChildProcessModifier([dataLimitBytes] {
            // The modifier runs in the child between fork and exec, so the limit binds the tested
            // program and never the test process. Soft and hard limit are equal, which stops an
            // unprivileged program from raising its own soft limit again.
            const rlimit limit { rlim_t(dataLimitBytes), rlim_t(dataLimitBytes) };
            ::setrlimit(RLIMIT_DATA, &limit);
        });
    process.start(QString::fromUtf8(program), arguments);
    // With its standard input closed, a program that tries to read from it meets end of file
    // instead of waiting.
    process.closeWriteChannel();
    // A false result covers a program that failed to start as well as one that outlived the bound.
    // Both end in the default ProgramRun, so a hang shows up as a failed row and does not stall
    // the suite.
    if (!process.waitForFinished(int(TestSupport::hangBound.count()))) {
        process.kill();
        // Waits for the killed child to be reaped before the QProcess is destroyed.
        process.waitForFinished();
        return {};
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    // Standard output stays byte for byte because it carries the stored file, while standard error
    // is trimmed so that a row can name its message without the line ending.
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError().trimmed() };
}

// Encodes in memory. The preview test encodes the same picture once for the package and again for
// the expected bytes, so it relies on equal images giving equal PNG bytes.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 200 × 100 picture, red on the left half and blue on the right.
QByteArray twoColourPNG()
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return pngOf(image);
}

// Only a header line, as the tests compare these bytes and never render them.
const QByteArray pdfBytes = "%PDF-1.4 stored preview\n";

// `outsideLink`: a symbolic link to a file of the same bytes outside the package.
enum class Entry { absent, file, empty, folder, fifo, outsideLink };

// The name becomes both the package's file name and, in the parameterised suite, the test's name,
// so there it must be unique and made of letters, digits or underscores. With quickLookIsFile set,
// pdf and png are ignored.
struct Layout {
    const char *name;
    bool quickLookIsFile;
    Entry pdf;
    Entry png;
};

// Returns void because the ASSERT macros leave the function with a plain return. A failed
// assertion ends put alone: the caller carries on, with the test already marked as failed.
void put(const QString &path, Entry entry, const QByteArray &bytes)
{
    switch (entry) {
    case Entry::absent:
        return;
    case Entry::file:
    case Entry::empty: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Entry::empty only creates the file, leaving it zero bytes long.
        if (entry == Entry::file)
            file.write(bytes);
        return;
    }
    case Entry::folder:
        ASSERT_TRUE(QDir().mkpath(path));
        return;
    case Entry::fifo:
        // Nothing ever writes to this pipe, so a plain blocking open for reading would wait until
        // runProgram's bound runs out.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return;
    case Entry::outsideLink: {
        // Beside the package, where a user's own files are.
        const QString outside = QFileInfo(path).absolutePath() + "/../../outside-" + QFileInfo(path).fileName();
        // For home/PdfLinkedOut.glimmet/QuickLook/Preview.pdf this is home/outside-Preview.pdf.
        // Keeping the file name in it gives the PDF and the PNG separate targets when both are
        // links.
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // canonicalFilePath gives an empty string for a file that does not exist, so the target
        // has to be written before it is resolved. The link then holds an absolute path without
        // the dot-dot steps.
        ASSERT_TRUE(QFile::link(QFileInfo(outside).canonicalFilePath(), path));
        return;
    }
    }
}

// The package lives inside home and vanishes with it, so home must outlive every use of the
// returned path.
QString makePackage(const QTemporaryDir &home, const Layout &layout)
{
    const QString package = home.filePath(QString::fromUtf8(layout.name) + ".glimmet");
    QDir().mkpath(package);
    const QString quickLook = package + "/QuickLook";
    if (layout.quickLookIsFile) {
        put(quickLook, Entry::file, "not a folder");
        return package;
    }
    // The folder is made even when both entries are absent, which lets other tests write their own
    // Thumbnail.png into it.
    QDir().mkpath(quickLook);
    put(quickLook + "/Preview.pdf", layout.pdf, pdfBytes);
    put(quickLook + "/Thumbnail.png", layout.png, twoColourPNG());
    return package;
}

// contentType is compared with the whole trimmed standard error: the MIME type on success, the
// error message on failure. givesPDF is read only when exitCode is 0.
struct PreviewCase {
    Layout layout;
    int exitCode;
    QByteArray contentType; // on standard error
    bool givesPDF;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PreviewCase's namespace.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const PreviewCase &row, std::ostream *out)
{
    *out << row.layout.name;
}

class PreviewProgramTest : public ::testing::TestWithParam<PreviewCase>
{
};

TEST_P(PreviewProgramTest, HandsOnTheStoredFileOrSaysNoSuchFile)
{
    const auto &row = GetParam();
    QTemporaryDir home;
    const QString package = makePackage(home, row.layout);
    const ProgramRun toStdout = runProgram(GLIMMET_QUICKLOOK_PREVIEW, { package });
    EXPECT_EQ(toStdout.exitCode, row.exitCode);
    EXPECT_EQ(toStdout.err, row.contentType);
    // A failed run must leave standard output empty, so that a caller never takes part of a
    // message or file for a preview.
    if (row.exitCode != 0) {
        EXPECT_TRUE(toStdout.out.isEmpty());
        return;
    }
    // EmptyPdf expects no bytes at all yet still exit code 0, which sets it apart from a failure.
    const QByteArray expected
        = row.givesPDF ? (row.layout.pdf == Entry::empty ? QByteArray() : pdfBytes) : twoColourPNG();
    EXPECT_EQ(toStdout.out, expected);

    // A second argument names an output file, which must receive the same bytes that went to
    // standard output.
    const QString output = home.filePath("out");
    const ProgramRun toFile = runProgram(GLIMMET_QUICKLOOK_PREVIEW, { package, output });
    EXPECT_EQ(toFile.exitCode, 0);
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);
}

INSTANTIATE_TEST_SUITE_P(Packages, PreviewProgramTest,
    ::testing::Values(PreviewCase { { "Both", false, Entry::file, Entry::file }, 0, "application/pdf", true },
        PreviewCase { { "PngOnly", false, Entry::absent, Entry::file }, 0, "image/png", false },
        // An empty PDF still reads, so it is handed on rather than the PNG.
        PreviewCase { { "EmptyPdf", false, Entry::empty, Entry::file }, 0, "application/pdf", true },
        PreviewCase { { "FolderAsPdf", false, Entry::folder, Entry::file }, 0, "image/png", false },
        // A pipe in the PDF's place must not hold the program.
        PreviewCase { { "PipeAsPdf", false, Entry::fifo, Entry::file }, 0, "image/png", false },
        PreviewCase {
            { "Neither", false, Entry::absent, Entry::absent }, 1, "glimmet-quicklook-preview: No such file", false },
        PreviewCase { { "QuickLookIsAFile", true, Entry::absent, Entry::absent }, 1,
            "glimmet-quicklook-preview: No such file", false },
        // A link out of the package never hands on the file it points at.
        PreviewCase { { "PdfLinkedOut", false, Entry::outsideLink, Entry::file }, 0, "image/png", false },
        PreviewCase { { "BothLinkedOut", false, Entry::outsideLink, Entry::outsideLink }, 1,
            "glimmet-quicklook-preview: No such file", false }),
    [](const auto &info) { return std::string(info.param.layout.name); });

// The rows agree with this rule: take the shorter side of the maximum, raise it to the longer side
// of the minimum, and never go below 1. For a maximum of 300 × 400 and a minimum of 0 × 350, that
// is 300 raised to 350.
TEST(QuickLookThumbnailSide, FollowsTheSideRule)
{
    struct Row {
        QSizeF maximum, minimum;
        int side;
    };
    for (const Row &row : { Row { { 512, 256 }, { 0, 0 }, 256 }, Row { { 512, 512 }, { 600, 300 }, 600 },
             Row { { 0, 0 }, { 0, 0 }, 1 }, Row { { 300, 400 }, { 0, 350 }, 350 } })
        EXPECT_EQ(ThumbnailProvider::contextSide(row.maximum, row.minimum), row.side)
            << row.maximum.width() << "x" << row.maximum.height();
}

// The source is 2:1, so keeping its proportions would give 64 × 32 with 16 empty rows above and
// below. Sampling row 0 and row 63 tells the two results apart.
TEST(QuickLookThumbnailProgram, StretchesTheStoredPNGIntoTheSquare)
{
    QTemporaryDir home;
    const QString package = makePackage(home, { "Wide", false, Entry::absent, Entry::file });
    const QString output = home.filePath("thumb.png");
    const ProgramRun run = runProgram(GLIMMET_QUICKLOOK_THUMBNAIL, { "-s", "64", package, output });
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QImage thumbnail(output);
    ASSERT_EQ(thumbnail.size(), QSize(64, 64));
    // Stretched, not letterboxed: the top and bottom rows are the picture, not empty.
    EXPECT_EQ(thumbnail.pixelColor(4, 0), QColor(Qt::red));
    // The seam between the colours falls at x = 32, so samples at 4 and 59 are far enough away not
    // to be blended by smooth scaling.
    EXPECT_EQ(thumbnail.pixelColor(59, 63), QColor(Qt::blue));
}

// The message depends on whether anything bears the thumbnail's name. A missing entry is "No such
// file", whereas an empty file, a folder or a link out of the package counts as an unreadable PNG.
// The preview program differs here: it reports a link out as no such file.
TEST(QuickLookThumbnailProgram, FailsWithoutWritingWhenThereIsNoReadablePNG)
{
    struct Row {
        Layout layout;
        QByteArray message;
    };
    const Row rows[] = {
        { { "PdfOnly", false, Entry::file, Entry::absent }, "glimmet-quicklook-thumbnail: No such file" },
        { { "NoQuickLook", true, Entry::absent, Entry::absent }, "glimmet-quicklook-thumbnail: No such file" },
        { { "EmptyPng", false, Entry::absent, Entry::empty },
            "glimmet-quicklook-thumbnail: the stored thumbnail is not a readable PNG" },
        { { "FolderAsPng", false, Entry::absent, Entry::folder },
            "glimmet-quicklook-thumbnail: the stored thumbnail is not a readable PNG" },
        { { "PngLinkedOut", false, Entry::absent, Entry::outsideLink },
            "glimmet-quicklook-thumbnail: the stored thumbnail is not a readable PNG" },
    };
    for (const Row &row : rows) {
        // A fresh folder for each row, so the check that no output exists cannot be upset by an
        // earlier row.
        QTemporaryDir home;
        const QString output = home.filePath("thumb.png");
        const ProgramRun run
            = runProgram(GLIMMET_QUICKLOOK_THUMBNAIL, { "-s", "256", makePackage(home, row.layout), output });
        EXPECT_EQ(run.exitCode, 1) << row.layout.name;
        EXPECT_EQ(run.err, row.message) << row.layout.name;
        EXPECT_FALSE(QFile::exists(output)) << row.layout.name;
    }
}

TEST(QuickLookThumbnailProgram, RefusesAPictureOfAnotherFormatNamedPNG)
{
    QTemporaryDir home;
    const QString package = makePackage(home, { "Jpeg", false, Entry::absent, Entry::absent });
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::green);
    // The explicit format overrides the suffix, so the file holds valid JPEG data. A reader that
    // picks its decoder from the content would accept it.
    ASSERT_TRUE(image.save(package + "/QuickLook/Thumbnail.png", "JPEG"));
    const ProgramRun run = runProgram(GLIMMET_QUICKLOOK_THUMBNAIL, { "-s", "32", package, home.filePath("t.png") });
    EXPECT_EQ(run.exitCode, 1);
}

// Ties the two sides together: what DocumentPreviewService produces must be something the
// thumbnail program accepts.
TEST(QuickLookThumbnailProgram, ThePreviewTheApplicationStoresGivesA256PixelThumbnail)
{
    QImage board(1290, 2796, QImage::Format_ARGB32);
    board.fill(QColor(20, 90, 160));
    const auto outputs = DocumentPreviewService::makeOutputs({ board, board, board }, { board });
    ASSERT_TRUE(outputs.thumbnailPNG);
    QTemporaryDir home;
    const QString package = makePackage(home, { "Saved", false, Entry::absent, Entry::absent });
    QFile stored(package + "/QuickLook/Thumbnail.png");
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write(*outputs.thumbnailPNG);
    stored.close();
    const QString output = home.filePath("thumb.png");
    const ProgramRun run = runProgram(GLIMMET_QUICKLOOK_THUMBNAIL, { "-s", "256", package, output });
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QImage thumbnail(output);
    EXPECT_EQ(thumbnail.size(), QSize(256, 256));
    // The board is opaque, so this checks the format of the written image, not any transparent
    // pixel.
    EXPECT_TRUE(thumbnail.hasAlphaChannel());
}

// Here the link is the folder, and the files inside it are ordinary and valid. A check of the last
// path component alone would let them through, and the link is the only reason left for a refusal.
TEST(QuickLookPrograms, AQuickLookFolderLinkedOutOfThePackageIsNotRead)
{
    QTemporaryDir home;
    const QString outside = home.filePath("Pictures");
    ASSERT_TRUE(QDir().mkpath(outside));
    put(outside + "/Preview.pdf", Entry::file, pdfBytes);
    put(outside + "/Thumbnail.png", Entry::file, twoColourPNG());
    const QString package = home.filePath("Linked.glimmet");
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(QFile::link(outside, package + "/QuickLook"));
    const ProgramRun preview = runProgram(GLIMMET_QUICKLOOK_PREVIEW, { package });
    EXPECT_EQ(preview.exitCode, 1);
    EXPECT_TRUE(preview.out.isEmpty());
    const QString output = home.filePath("thumb.png");
    EXPECT_EQ(runProgram(GLIMMET_QUICKLOOK_THUMBNAIL, { "-s", "64", package, output }).exitCode, 1);
    EXPECT_FALSE(QFile::exists(output));
}

// A PNG's chunk: length, type, data and the CRC-32 of type and data.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    // PNG integers are big-endian: a length of 13 is written as 00 00 00 0d.
    const auto put32 = [&chunk](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((value >> shift) & 0xff));
    };
    // The length counts the data only, without the four type letters or the CRC.
    put32(quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    quint32 crc = 0xffffffffu;
    for (const char byte : typed) {
        crc ^= quint8(byte);
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied only when a one is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    chunk += typed;
    // CRC-32 starts from all ones and is stored inverted. For IEND, which has no data, it covers
    // the type letters alone.
    put32(~crc);
    return chunk;
}

// A small RGBA PNG that declares `side` × `side` pixels; its data is one compressed row.
QByteArray declaredPNG(quint32 side)
{
    QByteArray header;
    for (int i = 0; i < 2; ++i)
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((side >> shift) & 0xff));
    // The explicit length is needed because the zero bytes would otherwise end the string early.
    // With the two four-byte sides before them, these bytes complete the 13 that IHDR requires.
    header += QByteArray("\x08\x06\x00\x00\x00", 5);
    // A row is one filter byte plus four bytes per pixel, so 65537 bytes for a side of 16384, and
    // zeros compress to very little. qCompress puts its own four-byte length before the zlib
    // stream, and mid(4) drops it because IDAT must begin with the stream itself.
    const QByteArray row = qCompress(QByteArray(qsizetype(side) * 4 + 1, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", row) + pngChunk("IEND", {});
}

// File managers run the thumbnailer on every package they list: a declared size is no
// licence to allocate, and the program stays within 100 MB whatever the file says.
TEST(QuickLookThumbnailProgram, AHugeDeclaredPictureIsRefusedWithoutAllocatingIt)
{
    constexpr qint64 budget = 100LL * 1024 * 1024;
    QTemporaryDir home;
    const QString package = makePackage(home, { "Bomb", false, Entry::absent, Entry::absent });
    const QString stored = package + "/QuickLook/Thumbnail.png";
    const QString output = home.filePath("thumb.png");
    // At four bytes a pixel these sides would need 1 GiB, 256 MiB and 64 MiB. The last is below
    // the budget taken alone, so the refusal has to hold even for a picture whose pixels would
    // fit.
    for (const quint32 side : { 16384u, 8192u, 4096u }) {
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(declaredPNG(side));
        file.close();
        const ProgramRun run = runProgram(GLIMMET_QUICKLOOK_THUMBNAIL, { "-s", "256", package, output }, budget);
        EXPECT_EQ(run.exitCode, 1) << side;
        // Checking the message as well tells an orderly refusal from a program that merely ran out
        // of memory.
        EXPECT_EQ(run.err, "glimmet-quicklook-thumbnail: the stored thumbnail is not a readable PNG") << side;
    }
    // The largest picture still drawn fits the same memory.
    QImage largest(2048, 2048, QImage::Format_ARGB32);
    // One flat colour stays the same under scaling, so the centre pixel of the thumbnail can be
    // compared exactly.
    largest.fill(QColor(20, 90, 160));
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(pngOf(largest));
    file.close();
    // The pixels take 16 MiB here. Success under the same budget also shows that the limit leaves
    // the program room to start and draw, so the refusals above do not come from too tight a
    // limit.
    const ProgramRun run = runProgram(GLIMMET_QUICKLOOK_THUMBNAIL, { "-s", "256", package, output }, budget);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(QImage(output).pixelColor(128, 128), QColor(20, 90, 160));
}

// Exit code 2 is kept apart from 1, which reports a package without a usable preview. The cases
// are no arguments, a size that is not a number and a missing -s.
TEST(QuickLookPrograms, AWrongCommandLineIsAUsageError)
{
    EXPECT_EQ(runProgram(GLIMMET_QUICKLOOK_PREVIEW, {}).exitCode, 2);
    EXPECT_EQ(runProgram(GLIMMET_QUICKLOOK_THUMBNAIL, { "-s", "big", "a", "b" }).exitCode, 2);
    EXPECT_EQ(runProgram(GLIMMET_QUICKLOOK_THUMBNAIL, { "a", "b" }).exitCode, 2);
}

} // namespace
