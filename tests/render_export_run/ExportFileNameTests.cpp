// What an export writes where: the names it chooses from the document's text, and the
// entries it finds in the destination folder.
#include "ExportRunSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace {

const QSize phone(120, 260);

// An unreadable file and an empty one both give an empty array; neither can equal the text the
// caller compares with.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(ExportRunTest, ALinkAtTheFirstNameIsPassedOverAndItsTargetLeftAlone)
{
    // A folder outside the destination, so that anything written through a link turns up here.
    QTemporaryDir elsewhere;
    const QString live = elsewhere.filePath(QStringLiteral("live.png"));
    {
        // The inner scope closes the file, so its bytes are on disk before an export runs.
        QFile file(live);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // QFileInfo::exists() follows links and reports false for a dangling one, so a name check
    // built on it alone would take the first name as free and create the target.
    const struct {
        const char *what;
        QString target;
    } cases[] = {
        { "dangling", elsewhere.filePath(QStringLiteral("planted.png")) },
        { "live", live },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the pictures of the previous pass, which would otherwise occupy the _2 and _3
        // names. The call removes the folder itself as well, hence the mkpath.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        const QString first = folder.filePath(QStringLiteral("base-1-Home.png"));
        ASSERT_TRUE(QFile::link(c.target, first));

        // Two boards of one name: the link holds the first name, they take the next two.
        const auto outcome
            = runExport({ artboard(QStringLiteral("Home"), phone), artboard(QStringLiteral("Home"), phone) }, {});

        ASSERT_TRUE(outcome.value) << describeError(outcome.error);
        EXPECT_EQ(*outcome.value,
            (QStringList { folder.filePath(QStringLiteral("base-1-Home_2.png")),
                folder.filePath(QStringLiteral("base-1-Home_3.png")) }));
        for (const QString &path : *outcome.value)
            EXPECT_EQ(QImageReader(path).size(), phone) << path.toStdString();
        // The link must still be there and point to the same place: neither replaced nor followed.
        EXPECT_EQ(QFileInfo(first).symLinkTarget(), c.target);
        EXPECT_FALSE(QFileInfo::exists(cases[0].target));
        EXPECT_EQ(contents(live), QByteArray("keep"));
        // Hidden entries are listed too, so a leftover temporary file would also show.
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("live.png") });
    }
}

TEST_F(ExportRunTest, EveryArtboardNameGivesAFileLinuxAccepts)
{
    // Two sequences of four bytes each, so one repeat takes 8 bytes in UTF-8 and must not be cut
    // in the middle.
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    const struct {
        const char *what;
        QString name;
    } cases[] = {
        { "90 CJK", QString(90, QChar(0x6F22)) },
        { "70 emoji", thumb.repeated(70) },
        { "NUL", QStringLiteral("Home") + QChar(0) + QStringLiteral("/../x") },
        { "newline", QStringLiteral("Two\nLines") },
        { "right-to-left override", QStringLiteral("gnp.") + QChar(0x202E) + QStringLiteral("exe") },
    };
    VXLiveExportPipeline::Artboards boards;
    for (const auto &c : cases)
        boards << artboard(c.name, phone);
    // The longest name once more: its collision suffix still fits.
    boards << artboard(cases[0].name, phone);

    const auto outcome = runExport(boards, {});

    ASSERT_TRUE(outcome.value) << describeError(outcome.error);
    ASSERT_EQ(outcome.value->size(), boards.size());
    QStringList names;
    for (const QString &path : *outcome.value) {
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        // No separator in a board's name may lead to another folder.
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder.path());
        // Linux limits a name to 255 bytes, not characters, so the encoded form is measured.
        EXPECT_LE(QFile::encodeName(name).size(), 255);
        EXPECT_TRUE(std::ranges::none_of(name, [](QChar c) {
            return c.category() == QChar::Other_Control || (c.unicode() >= 0x202A && c.unicode() <= 0x202E)
                || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
        }));
        EXPECT_EQ(QImageReader(path).size(), phone);
        names << name;
    }
    // Each of these characters takes 3 bytes in UTF-8, so 90 would need 270. Cut to 80 they take
    // 240; with 7 for the prefix and 4 for the extension that makes 251.
    EXPECT_EQ(names.at(0), QStringLiteral("base-1-") + QString(80, QChar(0x6F22)) + QStringLiteral(".png"));
    // 30 repeats of 8 bytes are 240 as well, and the cut falls between whole repeats.
    EXPECT_EQ(names.at(1), QStringLiteral("base-1-") + thumb.repeated(30) + QStringLiteral(".png"));
    // The NUL and both slashes become one underscore each, while the dots stay.
    EXPECT_EQ(names.at(2), QStringLiteral("base-1-Home__.._x.png"));
    EXPECT_EQ(names.at(3), QStringLiteral("base-1-Two_Lines.png"));
    EXPECT_EQ(names.at(4), QStringLiteral("base-1-gnp._exe.png"));
    // The suffix brings the 251 bytes to 253, still within the limit without a shorter cut.
    EXPECT_EQ(names.at(5), QStringLiteral("base-1-") + QString(80, QChar(0x6F22)) + QStringLiteral("_2.png"));
    // Sorted after the checks by position, which need the request order. Both lists get the same
    // sort, so the comparison doesn't depend on how QDir orders entries.
    names.sort();
    QStringList onDisk = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    onDisk.sort();
    EXPECT_EQ(onDisk, names);
}
