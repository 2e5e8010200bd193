/*
 * Checks the rules that give meaning to the names, sizes and order of screenshot files and
 * folders. Folder names become words, language codes or normalised device keys; the keys lead on
 * to a default screen role and to matching models, while files and artboards are sorted so that
 * they can be paired in order. Many cases work on plain values, but roles, folder contents and
 * bookmarks use real files in a temporary directory, because the result depends on what is on
 * disk.
 */
#include "canvas/SecurityScopedBookmark.h"
#include "capture/SmartScreenshotFolderManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Manager = SmartScreenshotFolderManager;

namespace {

// The code doubles as the name, which the ordering test overwrites. No sequence index is set, so a
// board from here counts as unnumbered.
Manager::ArtboardSnapshot languageBoard(const QString &code)
{
    Manager::ArtboardSnapshot board;
    board.id = QUuid::createUuid();
    board.languageCode = code;
    board.baseName = code;
    return board;
}

// Splits accented letters into a base letter and a combining mark, as some file systems hand names
// back. "Français" then differs from the composed spelling in a plain string comparison.
QString decomposed(const QString &text)
{
    return text.normalized(QString::NormalizationForm_D);
}

} // namespace

TEST(FolderRecognition, WordsAndDeviceKeys)
{
    EXPECT_EQ(Manager::nameWords("English (UK)"), QStringList({ "english", "uk" }));
    EXPECT_EQ(Manager::nameWords("en_US"), QStringList({ "en", "us" }));
    // Words made of digits are dropped here, whereas a device key keeps them, since they tell one
    // model from another.
    EXPECT_EQ(Manager::nameWords("Screenshots 2"), QStringList({ "screenshots" }));
    EXPECT_EQ(Manager::nameWords("简体中文"), QStringList({ "简体中文" }));
    EXPECT_EQ(Manager::normalizedDeviceName("iPhone 16 Pro Max"), "iphone 16 pro max");
    EXPECT_EQ(Manager::normalizedDeviceName("iPad-Pro_13"), "ipad pro 13");
    // A name of separators alone gives an empty key, not a key of spaces.
    EXPECT_EQ(Manager::normalizedDeviceName(" -_ "), "");
}

TEST(FolderRecognition, LanguageOfAFolderName)
{
    const std::vector<Manager::ArtboardSnapshot> none;
    // en-GB comes first in this list, yet "English" resolves to en-AU below, so the list order
    // does not decide between them.
    const std::vector<Manager::ArtboardSnapshot> english { languageBoard("en-GB"), languageBoard("en-AU") };
    const std::vector<Manager::ArtboardSnapshot> brazil { languageBoard("pt-BR") };
    struct Case {
        QString folder;
        std::vector<Manager::ArtboardSnapshot> artboards;
        std::optional<QString> fallback;
        QString code;
    };
    // A region word such as "UK" settles the code by itself, in either word order. A bare language
    // name leans on the artboards' languages or on the fallback, and takes a default without them:
    // "Portuguese" gives pt-PT, but pt-BR once a pt-BR artboard exists.
    const Case cases[] = {
        { "English (UK)", none, {}, "en-GB" },
        { "UK English", none, {}, "en-GB" },
        { "british english", none, {}, "en-GB" },
        { "English", none, {}, "en-US" },
        { "English", english, {}, "en-AU" },
        { "English", none, QStringLiteral("en-GB"), "en-GB" },
        { "Brasil", none, {}, "pt-BR" },
        { "Portuguese", none, {}, "pt-PT" },
        { "Portuguese", brazil, {}, "pt-BR" },
        { "Français Canadien", none, {}, "fr-FR" },
        { decomposed("Français"), none, {}, "fr-FR" },
        { "Bahasa Indonesia", none, {}, "ms" },
        { "Indonesia", none, {}, "id" },
        { "Chinese (Simplified)", none, {}, "zh-Hans" },
        { "简体", none, {}, "zh-Hans" },
        { "中文", none, {}, "zh-Hans" },
        { "Italiano", none, {}, "it" },
    };
    for (const Case &c : cases) {
        const auto inferred = Manager::inferLanguageCode(c.folder, c.artboards, c.fallback);
        EXPECT_EQ(inferred.code, c.code) << c.folder.toStdString();
        // The note quotes the folder exactly as given, so the decomposed name must come back
        // decomposed: QString compares code units.
        EXPECT_EQ(inferred.note, "inferred '" + c.folder + "' → " + c.code) << c.folder.toStdString();
        EXPECT_TRUE(Manager::isLanguageFolderName(c.folder)) << c.folder.toStdString();
    }

    // A name that already is a code passes through without a note; a note marks a guess.
    const auto code = Manager::inferLanguageCode("de-DE", none, {});
    EXPECT_EQ(code.code, "de-DE");
    EXPECT_EQ(code.note, std::nullopt);
    // An unknown name comes back as its own code, so the code alone does not show failure. The
    // note and isLanguageFolderName do.
    const auto unknown = Manager::inferLanguageCode("Klingon", none, {});
    EXPECT_EQ(unknown.code, "Klingon");
    EXPECT_EQ(unknown.note, "inferred 'Klingon' → unknown");
    EXPECT_FALSE(Manager::isLanguageFolderName("Klingon"));
    EXPECT_FALSE(Manager::isLanguageFolderName("iPhone 17 Pro Max"));
}

TEST(FolderRecognition, FileOrderPutsNumbersFirstThenNames)
{
    // The paths need not exist, as the order comes from the names. With a stable sort, files that
    // compare equal would stay in the order given.
    const auto sorted = [](QStringList names) {
        QList<QUrl> files;
        for (const QString &name : names)
            files.append(QUrl::fromLocalFile("/shots/" + name));
        std::stable_sort(files.begin(), files.end(), &Manager::screenshotFileOrder);
        QStringList out;
        for (const QUrl &file : files)
            out.append(file.fileName());
        return out;
    };
    EXPECT_EQ(
        sorted({ "10.png", "2.png", "cover.png", "1.png" }), QStringList({ "1.png", "2.png", "10.png", "cover.png" }));
    // The last number in a name counts: "Screen Shot 10.41.07" sorts as 7, between 2 and 10. By
    // its first number it would tie with "Inner-10" and come after it.
    EXPECT_EQ(sorted({ "Inner-10.heic", "cover 2.png", "01_inner.png", "intro.png", "Screen Shot 10.41.07.png" }),
        QStringList({ "01_inner.png", "cover 2.png", "Screen Shot 10.41.07.png", "Inner-10.heic", "intro.png" }));
    // Equal numbers are settled by name. The input is in reverse, so a stable sort alone would not
    // pass.
    EXPECT_EQ(sorted({ "b-1.png", "a-1.png" }), QStringList({ "a-1.png", "b-1.png" }));
    // Names without numbers: the file browser's order, digits by value, case ignored.
    EXPECT_EQ(sorted({ "Shot b.png", "shot A.png" }), QStringList({ "shot A.png", "Shot b.png" }));
}

TEST(FolderRecognition, ArtboardOrderBySequenceThenName)
{
    // One language for all three keeps it from influencing the order.
    Manager::ArtboardSnapshot a = languageBoard("de"), b = languageBoard("de"), c = languageBoard("de");
    a.baseName = "Screen 10";
    b.baseName = "screen 9";
    c.baseName = "Z";
    // Having an index at all puts "Z" ahead of the unnumbered boards, although its name sorts
    // last.
    c.sequenceIndex = 5;
    std::vector<Manager::ArtboardSnapshot> boards { a, b, c };
    std::stable_sort(boards.begin(), boards.end(), &Manager::artboardOrder);
    ASSERT_EQ(boards.size(), 3u);
    EXPECT_EQ(boards[0].baseName, "Z");
    // Digits compare by value and case is ignored; a plain comparison would put "Screen 10" first.
    EXPECT_EQ(boards[1].baseName, "screen 9");
    EXPECT_EQ(boards[2].baseName, "Screen 10");
}

TEST(FolderRecognition, ScreenRoleBySizeThenNameThenDefault)
{
    QTemporaryDir dir;
    // Writes a real PNG, because the role depends on the pixel size. The check inside is an EXPECT
    // since ASSERT can't be used in a function that returns a value.
    const auto image = [&](const QString &name, int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return QUrl::fromLocalFile(path);
    };
    struct Case {
        QUrl file;
        std::optional<VXScreenRole> defaultKind;
        VXScreenRole role;
    };
    // A known size comes first: "inner.png" is a cover at 1398 x 2034, a pixel short of the other
    // cover, despite its name. At 10 x 20 no size matches, so a whole word in the name decides,
    // which leaves out "Discover" and "covers". Then comes the given default, which "cover_1"
    // overrides, and last primary.
    const Case cases[] = {
        { image("landscape.png", 2853, 2007), std::nullopt, VXScreenRole::primary },
        { image("cover.png", 1398, 2035), std::nullopt, VXScreenRole::cover },
        { image("inner.png", 1398, 2034), std::nullopt, VXScreenRole::cover },
        { image("screen.png", 10, 20), VXScreenRole::cover, VXScreenRole::cover },
        { image("screen2.png", 10, 20), std::nullopt, VXScreenRole::primary },
        { image("Discover.png", 10, 20), std::nullopt, VXScreenRole::primary },
        { image("covers.png", 10, 20), std::nullopt, VXScreenRole::primary },
        { image("01-Cover.png", 10, 20), std::nullopt, VXScreenRole::cover },
        { image("cover_1.png", 10, 20), VXScreenRole::primary, VXScreenRole::cover },
        { image("inner-3.png", 10, 20), VXScreenRole::cover, VXScreenRole::primary },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Manager::screenRole(c.file, c.defaultKind), c.role) << c.file.fileName().toStdString();

    // Without a readable size the name and the default remain; "text" holds no role word, so the
    // result is primary.
    QFile notImage(dir.filePath("text.png"));
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("not an image");
    notImage.close();
    EXPECT_EQ(Manager::screenRole(QUrl::fromLocalFile(notImage.fileName()), std::nullopt), VXScreenRole::primary);
}

TEST(FolderRecognition, DeviceFolderKeysGiveADefaultRole)
{
    // No role is a result of its own here, distinct from primary. A digit ends a word but a letter
    // does not, so "cover2" counts and "covers" doesn't. With both words present, cover wins.
    const std::pair<const char *, std::optional<VXScreenRole>> cases[] = {
        { "iphone 16 pro cover", VXScreenRole::cover },
        { "inner screens", VXScreenRole::primary },
        { "discover", std::nullopt },
        { "covers", std::nullopt },
        { "cover2", VXScreenRole::cover },
        { "inner cover", VXScreenRole::cover },
    };
    for (const auto &[key, role] : cases)
        EXPECT_EQ(Manager::defaultScreenRole(key), role) << key;
}

TEST(FolderRecognition, DeviceFoldersMatchByEqualityThenContainmentThenWords)
{
    const auto model = [](const QString &key) {
        return Manager::ModelSnapshot { QUuid::createUuid(), key, key, false };
    };
    Manager::ArtboardSnapshot one;
    one.models = { model("iphone 16 pro") };
    Manager::ArtboardSnapshot two;
    two.models = { model("iphone 16 pro"), model("iphone 16 pro max") };

    // Neither key equals or contains the other; what matches is "iphone" and "pro" once the
    // numbers are dropped.
    EXPECT_EQ(Manager::matchingModels("iphone 15 pro", one).size(), 1u) << "words ignore model numbers";
    // Equality ends the search. Containment would have brought in "iphone 16 pro max" as well.
    const auto exact = Manager::matchingModels("iphone 16 pro", two);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].id, two.models[0].id);
    // This equals neither key but is contained in both, so both are returned.
    EXPECT_EQ(Manager::matchingModels("iphone 16", two).size(), 2u);
    EXPECT_EQ(Manager::matchingModels("15", two).size(), 2u) << "a key without words matches every device";
    // Sharing "pro" is not enough when "ipad" is missing.
    EXPECT_TRUE(Manager::matchingModels("ipad pro 13", two).empty());
}

TEST(FolderRecognition, FolderContentsPreferImagesAndSkipHiddenFiles)
{
    QTemporaryDir dir;
    // The files are empty, so what counts as an image here rests on the name, not the content. A
    // failing ASSERT leaves this lambda but not the test.
    const auto touch = [&](const QString &relative) {
        QDir().mkpath(QFileInfo(dir.filePath(relative)).path());
        QFile file(dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    touch("mixed/shot.PNG");
    touch("mixed/shot.png.txt");
    touch("mixed/.shot.png");
    touch("mixed/iPhone 16/1.png");
    // An image lying directly in the folder makes it an image folder. The one in the "iPhone 16"
    // subfolder is not added, nor are the hidden file and the one ending in .txt.
    const auto mixed = Manager::folderContents(dir.filePath("mixed"));
    ASSERT_TRUE(mixed.images);
    ASSERT_EQ(mixed.images->size(), 1);
    EXPECT_EQ(mixed.images->front().fileName(), "shot.PNG");

    // Both spellings normalise to "iphone 16". They share one entry, and it holds one file rather
    // than the two folders' files together.
    touch("devices/iPhone 16/1.png");
    touch("devices/iphone-16/2.png");
    touch("devices/Empty/notes.txt");
    const auto devices = Manager::folderContents(dir.filePath("devices"));
    EXPECT_FALSE(devices.images);
    ASSERT_EQ(devices.deviceFolders.size(), 1u) << "a folder without images adds nothing";
    EXPECT_EQ(devices.deviceFolders.begin()->first, "iphone 16");
    EXPECT_EQ(devices.deviceFolders.begin()->second.size(), 1);
}

TEST(FolderRecognition, DetailsSortKeysAndNamesByCodePoint)
{
    const auto details = Manager::makeDetails({ { "de-DE", { "shot.png", "Shot.png" } }, { "base", { "a.png" } } });
    ASSERT_EQ(details.locales.size(), 2);
    EXPECT_EQ(details.locales[0].locale, "base");
    EXPECT_EQ(details.locales[1].locale, "de-DE");
    // Upper case sorts before lower case by code point, S being 83 and s 115. A comparison that
    // ignores case would leave the given order.
    EXPECT_EQ(details.locales[1].files, QStringList({ "Shot.png", "shot.png" }));
    EXPECT_EQ(details.totalImages, 3);
}

TEST(FolderRecognition, BookmarksResolveVersionedAndBarePathsToFolders)
{
    QTemporaryDir dir;
    // The temporary path may run through a symbolic link, so the comparisons use the canonical
    // form.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    QFile file(dir.filePath("file.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(Manager::resolveFolder(folder.toUtf8()), folder) << "links stored before bookmarks were versioned";
    const auto bookmark = SecurityScopedBookmark::create(folder);
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(Manager::resolveFolder(*bookmark), folder);
    // Refused are empty data, a relative path, a missing folder, a path to a file, and a version
    // that is not known, even though the path it holds exists.
    for (const QByteArray &refused : { QByteArray(), QByteArray("relative/path"), (folder + "/missing").toUtf8(),
             file.fileName().toUtf8(), QByteArray("{\"version\":9,\"path\":\"/\"}") })
        EXPECT_EQ(Manager::resolveFolder(refused), std::nullopt) << refused.toStdString();
}
