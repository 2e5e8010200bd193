/*
 * Checks VXRenderExporter along the path of an export: presetSubfolder and createPresetSubfolders
 * settle the folder, fileName builds a cleaned and shortened name, uniqueFileName steps past names
 * already taken, and writeImage or writePNG puts the picture on disk. The name tests work on
 * strings alone, while the others use temporary folders that are removed afterwards. Choosing a
 * name and writing it are separate steps, so the last test covers a name that gets taken in
 * between.
 */
#include "model/core/VXArtboard.h"
#include "render/export/VXRenderExporter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<VXArtboard> artboard(
    const QString &name, std::optional<QString> preset = std::nullopt, std::optional<QString> purpose = std::nullopt)
{
    VXArtboard::Init init;
    init.name = name;
    init.sizePresetID = std::move(preset);
    init.assetPurpose = std::move(purpose);
    init.size = { 0.01f, 0.01f };
    return VXArtboard::make(std::move(init));
}

// Creates an empty file and would empty an existing one. A failed ASSERT_TRUE returns from this
// helper only, and the calling test goes on.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A missing file and an empty one both give an empty array, so the callers compare with files that
// have some text in them.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool hasControlCharacters(const QString &name)
{
    // The control category covers the C0 and C1 ranges and DEL. The bidirectional marks belong to
    // the format category, so their two ranges have to be tested by code point.
    return std::ranges::any_of(name, [](QChar c) {
        return c.category() == QChar::Other_Control || (c.unicode() >= 0x202A && c.unicode() <= 0x202E)
            || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
    });
}

} // namespace

TEST(RenderExporter, PresetSubfolders)
{
    const VXRenderExporter exporter;
    struct Case {
        std::optional<QString> preset;
        std::optional<QString> purpose;
        std::optional<QString> folder;
    };
    // An artboard without a preset and one with an unknown preset both get no subfolder. The slash
    // in the creative asset rows is a real separator and stands for two nested folders.
    const Case cases[] = {
        { std::nullopt, std::nullopt, std::nullopt },
        { QStringLiteral("app_store_iphone"), std::nullopt, QStringLiteral("iPhone 6.9\u2033 for App Store") },
        { QStringLiteral("app_store_iphone_duo_closed"), std::nullopt, QStringLiteral("iPhone Duo") },
        { QStringLiteral("app_store_ipad"), std::nullopt, QStringLiteral("iPad for App Store (13\u2033)") },
        { QStringLiteral("app_store_header"), std::nullopt, QStringLiteral("App Store Creative Assets/Header") },
        { QStringLiteral("app_store_search_results"), std::nullopt,
            QStringLiteral("App Store Creative Assets/Search Results") },
        { QStringLiteral("no_such_preset"), std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preset.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(exporter.presetSubfolder(*artboard(QStringLiteral("A"), c.preset, c.purpose)), c.folder);
    }
    EXPECT_EQ(VXRenderExporter::replacingReservedCharacters(QStringLiteral("A/B: C")), QStringLiteral("A_B_ C"));
    // Each reserved character becomes its own underscore; neighbours aren't merged into one.
    EXPECT_EQ(VXRenderExporter::replacingReservedCharacters(QStringLiteral("a:/b")), QStringLiteral("a__b"));
}

TEST(RenderExporter, CreatesEveryNeededFolderOnce)
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("out/export"));
    const VXRenderExporter exporter;
    // Neither "out" nor "export" exists yet, so the parents of the destination have to be created
    // as well.
    exporter.createPresetSubfolders(destination,
        { artboard(QStringLiteral("H"), QStringLiteral("app_store_header")),
            artboard(QStringLiteral("P"), QStringLiteral("app_store_iphone")),
            artboard(QStringLiteral("Q"), QStringLiteral("app_store_iphone")), artboard(QStringLiteral("R")) });
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/App Store Creative Assets/Header")).isDir());
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/iPhone 6.9\u2033 for App Store")).isDir());
    // Four artboards give two top-level folders: P and Q share one, R needs none, and Header lies
    // inside the creative assets folder.
    EXPECT_EQ(QDir(destination).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);

    const QString blocked = dir.filePath(QStringLiteral("file"));
    touch(blocked);
    // The list is empty, yet the call throws: the destination itself must be created, and a
    // regular file stands where its parent folder would be.
    EXPECT_THROW(exporter.createPresetSubfolders(blocked + QStringLiteral("/x"), {}), ExportFileError);
}

TEST(RenderExporter, FileNames)
{
    const VXRenderExporter exporter;
    VXArtboard::Init base;
    base.name = QStringLiteral("Home");
    base.sequenceIndex = 1;
    const auto home = VXArtboard::make(base);
    // The parts are joined with hyphens. "base" fills the first place when the caller gives
    // neither a base name nor a language.
    EXPECT_EQ(exporter.fileName(*home, {}, std::nullopt), QStringLiteral("base-1-Home.png"));
    EXPECT_EQ(
        exporter.fileName(*home, QStringLiteral("shot"), QStringLiteral("fr")), QStringLiteral("shot-fr-1-Home.png"));

    VXArtboard::Init variant = base;
    variant.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
    // The artboard's own language wins over the one passed in: "de" is used and "fr" is dropped.
    EXPECT_EQ(exporter.fileName(*VXArtboard::make(variant), {}, QStringLiteral("fr")), QStringLiteral("de-1-Home.png"));
    variant.variation = VXVariation { VXVariationKind::tone, QStringLiteral("dark") };
    // A variation of another kind leaves no mark on the name, so this equals the name of the plain
    // artboard.
    EXPECT_EQ(exporter.fileName(*VXArtboard::make(variant), {}, std::nullopt), QStringLiteral("base-1-Home.png"));

    // Nothing a document or a caller supplies can reach another folder.
    VXArtboard::Init hostile;
    hostile.name = QStringLiteral("../../etc/passwd");
    hostile.variation = VXVariation { VXVariationKind::language, QStringLiteral("../..") };
    const QString name = exporter.fileName(*VXArtboard::make(hostile), QStringLiteral("a/b"), std::nullopt);
    EXPECT_FALSE(name.contains(QLatin1Char('/')));
    // Each slash turns into an underscore while the dots stay: "a/b" gives "a_b", "../.." gives
    // ".._..", and the artboard's name gives ".._.._etc_passwd". With no slash left, the dots are
    // just part of a single file name. There is no number because sequenceIndex isn't set.
    EXPECT_EQ(name, QStringLiteral("a_b-.._..-.._.._etc_passwd.png"));

    VXArtboard::Init blank;
    blank.name = QStringLiteral("  \n");
    // A name of nothing but white space counts as empty and is replaced by "Artboard".
    EXPECT_EQ(exporter.fileName(*VXArtboard::make(blank), {}, std::nullopt), QStringLiteral("base-Artboard.png"));
}

TEST(RenderExporter, LengthLimitCountsDecomposedUnits)
{
    // 247 units of name and 4 of ".png". The 4 of a later "_999" bring it to 255.
    EXPECT_EQ(VXRenderExporter::truncatedPNGName(QString(300, QLatin1Char('a'))).size(), 251);
    EXPECT_EQ(
        VXRenderExporter::truncatedPNGName(QString(247, QLatin1Char('a'))), QString(247, QLatin1Char('a')) + ".png");
    const QString accented(200, QChar(0x00E9));
    // Decomposed, this letter is an e and a combining accent, two units each time. 247 / 2 leaves
    // room for 123 whole letters, and the odd unit goes unused.
    EXPECT_EQ(VXRenderExporter::truncatedPNGName(accented), QString(123, QChar(0x00E9)) + ".png");
    // A character is never split: a surrogate pair either stays whole or goes.
    const QString emoji = QString(246, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600");
    // The pair would end at 248 units, one over the limit. Its first half would still fit, but
    // half a pair isn't a character.
    EXPECT_EQ(VXRenderExporter::truncatedPNGName(emoji), QString(246, QLatin1Char('a')) + ".png");
}

TEST(RenderExporter, CollisionsTakeTheFirstFreeSuffixFromTwo)
{
    QTemporaryDir dir;
    const VXRenderExporter exporter;
    EXPECT_EQ(
        exporter.uniqueFileName(QStringLiteral("base-1-Home.png"), dir.path()), QStringLiteral("base-1-Home.png"));
    touch(dir.filePath(QStringLiteral("base-1-Home.png")));
    EXPECT_EQ(
        exporter.uniqueFileName(QStringLiteral("base-1-Home.png"), dir.path()), QStringLiteral("base-1-Home_2.png"));
    touch(dir.filePath(QStringLiteral("base-1-Home_2.png")));
    EXPECT_EQ(
        exporter.uniqueFileName(QStringLiteral("base-1-Home.png"), dir.path()), QStringLiteral("base-1-Home_3.png"));

    touch(dir.filePath(QStringLiteral("x.png")));
    // Takes every suffix the search tries, 2 to 999. It then gives up and returns the name
    // unchanged instead of going on to 1000, so the result is a taken name; the write is what
    // refuses it.
    for (int n = 2; n <= 999; ++n)
        touch(dir.filePath(QStringLiteral("x_%1.png").arg(n)));
    EXPECT_EQ(exporter.uniqueFileName(QStringLiteral("x.png"), dir.path()), QStringLiteral("x.png"));
}

TEST(RenderExporter, WritesPlainOrFlattenedImages)
{
    QTemporaryDir dir;
    const VXRenderExporter exporter;
    QImage image(6, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    exporter.writeImage(image, plain, false);
    EXPECT_TRUE(QImage(plain).hasAlphaChannel());

    const QString flat = dir.filePath(QStringLiteral("flat.png"));
    exporter.writeImage(image, flat, true);
    const QImage written(flat);
    EXPECT_FALSE(written.hasAlphaChannel());
    // Flattening lays the image on white, so a fully transparent pixel comes out as opaque white
    // and not black.
    EXPECT_EQ(written.pixel(0, 0), qRgb(255, 255, 255));

    try {
        // Writing doesn't create the folder; that is the task of createPresetSubfolders, which has
        // to run first.
        exporter.writePNG(image, dir.filePath(QStringLiteral("missing/x.png")));
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const ExportFileError &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("VXPNGExporter"));
        EXPECT_EQ(error.code(), 21);
    }
}

TEST(RenderExporter, NamesFitLinuxWithRoomForTheLongestSuffix)
{
    const VXRenderExporter exporter;
    // The prefix "base-1-" uses 7 of the 247 bytes and leaves 240, which is 80 characters of three
    // bytes or 30 of eight. The remaining rows are short and check that each control or
    // bidirectional character becomes one underscore.
    const struct {
        const char *what;
        QString name;
        QString kept;
    } cases[] = {
        // Three bytes a character: 80 of them after "base-1-" fill 247 bytes.
        { "CJK", QString(90, QChar(0x6F22)), QString(80, QChar(0x6F22)) },
        // A thumb with a skin tone is one character of eight bytes, never split.
        { "emoji", QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD").repeated(70),
            QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD").repeated(30) },
        { "NUL", QStringLiteral("Home") + QChar(0) + QStringLiteral("x"), QStringLiteral("Home_x") },
        { "newline", QStringLiteral("Home\nx"), QStringLiteral("Home_x") },
        { "C1 and DEL", QStringLiteral("a") + QChar(0x85) + QChar(0x7F) + QStringLiteral("b"), QStringLiteral("a__b") },
        { "bidi override", QStringLiteral("gnp.") + QChar(0x202E) + QStringLiteral("Home"),
            QStringLiteral("gnp._Home") },
        { "bidi isolate", QChar(0x2066) + QStringLiteral("x") + QChar(0x2069), QStringLiteral("_x_") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VXArtboard::Init init;
        init.name = c.name;
        init.sequenceIndex = 1;
        const QString name = exporter.fileName(*VXArtboard::make(init), {}, std::nullopt);
        EXPECT_EQ(name, QStringLiteral("base-1-") + c.kept + QStringLiteral(".png"));
        EXPECT_FALSE(hasControlCharacters(name));
        // Swaps ".png" for the longest ending that uniqueFileName can add. A full name of 247 + 4
        // bytes grows to 255.
        const QString suffixed = name.left(name.size() - 4) + QStringLiteral("_999.png");
        // encodeName gives the bytes that reach the file system, which is what Linux limits. The
        // next check counts decomposed UTF-16 units instead, and a name has to satisfy both.
        EXPECT_LE(QFile::encodeName(suffixed).size(), VXRenderExporter::maxFileNameBytes);
        EXPECT_LE(suffixed.normalized(QString::NormalizationForm_D).size(), VXRenderExporter::maxFileNameUnits);
    }
    // Whichever of the two counts is tighter decides: "\u0390" is two bytes but three
    // units decomposed, "\u6F22" three bytes but one unit.
    EXPECT_EQ(VXRenderExporter::truncatedToBudget(QString(100, QChar(0x0390)), 247), QString(82, QChar(0x0390)));
    // Both strings cost three per character in their tighter count: 82 of them make 246, and one
    // more would make 249.
    EXPECT_EQ(VXRenderExporter::truncatedToBudget(QString(100, QChar(0x6F22)), 247), QString(82, QChar(0x6F22)));
}

TEST(RenderExporter, AnyEntryAtANameTakesIt)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const VXRenderExporter exporter;
    const QString missing = elsewhere.filePath(QStringLiteral("planted.png"));
    // The link's target is never created. An existence check that follows links would call this
    // name free, although an entry already holds it.
    ASSERT_TRUE(QFile::link(missing, dir.filePath(QStringLiteral("a.png"))));
    // A folder takes a name just as a file does, so the search has to go on to 3.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a_2.png")));
    EXPECT_EQ(exporter.uniqueFileName(QStringLiteral("a.png"), dir.path()), QStringLiteral("a_3.png"));
}

TEST(RenderExporter, AWriteNeverReplacesNorFollowsWhatHasTheName)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const VXRenderExporter exporter;
    QImage image(6, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    // Stays absent on purpose: a write that followed the dangling link would create it, and the
    // check after the loop would find it.
    const QString missing = elsewhere.filePath(QStringLiteral("planted.png"));
    const QString live = elsewhere.filePath(QStringLiteral("live.png"));
    {
        // The inner block closes the file, so its text is on disk before the writes begin.
        QFile file(live);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString existing = dir.filePath(QStringLiteral("existing.png"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    ASSERT_TRUE(QFile::link(missing, dir.filePath(QStringLiteral("dangling.png"))));
    ASSERT_TRUE(QFile::link(live, dir.filePath(QStringLiteral("live.png"))));

    // Names taken after the export chose them: each write fails and leaves them as they were.
    for (const bool flatten : { false, true }) {
        // A dangling link, a link to a real file and a plain file, each written plain and
        // flattened: six writes, and each must throw.
        for (const char *name : { "dangling.png", "live.png", "existing.png" }) {
            SCOPED_TRACE(std::string(name) + (flatten ? " flattened" : " plain"));
            try {
                exporter.writeImage(image, dir.filePath(QLatin1String(name)), flatten);
                ADD_FAILURE() << "wrote over a taken name";
            } catch (const ExportFileError &error) {
                EXPECT_EQ(error.domain(), QStringLiteral("VXPNGExporter"));
                EXPECT_EQ(error.code(), 21);
            }
        }
    }
    // Together these show that nothing was written through either link, that the plain file kept
    // its text and that the dangling link still points where it did.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(contents(live), QByteArray("keep"));
    EXPECT_EQ(contents(existing), QByteArray("mine"));
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("dangling.png"))).symLinkTarget(), missing);
    // No temporary file is left behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        (QStringList { "dangling.png", "existing.png", "live.png" }));
}
