/*
 * Runs the picker's actions against an undo fixture and checks what each leaves on the artboards,
 * in the undo history and on disk. The tests share a shape: set styles directly on the artboards,
 * take a DocumentState, act through a BackgroundPickerActions, let turn() or the scheduler settle
 * the work, then undo and compare with the snapshot. The snapshot has to come after the set-up and
 * before the action, or the comparison after undo means nothing. Deletion tests also follow real
 * files in temporary folders, since undo has to bring back the file as well as the style. Two
 * plain tests need no document: one for the keys derived from a style, one for the rules about
 * which paths may be trashed.
 */
#include "backgrounds/BackgroundColorPalette.h"
#include "backgrounds/BackgroundPickerActions.h"
#include "backgrounds/ProjectImageTrash.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Style = VXArtboardBackgroundStyle;

// The view model, coordinator, undo manager, scheduler and at() come from UndoTest; this class
// adds only the actions object and a way to put a real image on disk.
class PickerActionsTest : public UndoTest
{
protected:
    void SetUp() override { openFixture(); }

    // Builds the actions for the given artboards. An empty list stands for the first artboard, so
    // a test cannot get an object without targets from here.
    BackgroundPickerActions host(QList<QUuid> ids = {}) const
    {
        if (ids.isEmpty())
            ids = { at(0)->id() };
        return BackgroundPickerActions(*viewModel, coordinator, ids);
    }
    // Returns the path it was given so that a call can be nested where a path is expected.
    static QString writePng(const QString &path)
    {
        // QImage::save does not create folders, so the parent has to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path);
        return path;
    }
};

} // namespace

TEST(BackgroundPickerKeys, SelectionKeysAndCustomValuesFollowTheBackgroundKind)
{
    // The dereference relies on the literal being a valid colour. It is written in upper case
    // here, while the expected key below is lower case: "#FFD60A" becomes "#ffd60a".
    const auto yellow = *Color::fromHex(u"#FFD60A");
    const Style image = Style::image(ImageRef::bundle("background-pano-1"), FillMode::fill);
    struct Case {
        Style style;
        std::optional<QString> hex;
        std::optional<QString> signature;
        std::optional<QString> imageKey;
    };
    // A style answers just one of the three keys and leaves the others empty, so a picker section
    // has nothing to highlight for a background of another kind. A gradient joins its two colours
    // with a bar. A bundled image is known by its name, a file by the last part of its path:
    // /a/b/Sunset.png gives "Sunset.png".
    const Case cases[] = {
        { Style::color(Color::white()), "#ffffff", std::nullopt, std::nullopt },
        { Style::color(yellow), "#ffd60a", std::nullopt, std::nullopt },
        // A colour outside sRGB reads as white, as the hosts format it.
        { Style::color(Color::rgba(std::nan(""), 0, 0)), "#ffffff", std::nullopt, std::nullopt },
        { Style::linearGradient(Color::white(), *Color::fromHex(u"#EEF0F4")), std::nullopt, "#ffffff|#eef0f4",
            std::nullopt },
        { image, std::nullopt, std::nullopt, "background-pano-1" },
        { Style::image(ImageRef::fromUrl(QUrl::fromLocalFile("/a/b/Sunset.png")), FillMode::fit), std::nullopt,
            std::nullopt, "Sunset.png" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BackgroundPickerActions::selectedHex(c.style), c.hex);
        EXPECT_EQ(BackgroundPickerActions::selectedGradientSignature(c.style), c.signature);
        EXPECT_EQ(BackgroundPickerActions::imageKey(c.style), c.imageKey);
    }
    // The custom selectors show the defaults while the background is of another kind.
    EXPECT_EQ(BackgroundPickerActions::colorValue(image), BackgroundColorPalette::defaultColor());
    EXPECT_EQ(BackgroundPickerActions::gradientValue(image), BackgroundColorPalette::defaultGradientColors());
    EXPECT_EQ(BackgroundPickerActions::colorValue(Style::color(yellow)), yellow);
}

TEST_F(PickerActionsTest, EveryChoiceIsOneNamedUndoStep)
{
    GradientPreset sunrise;
    sunrise.name = "Sunrise";
    // The gradient is expected to take the first two colours, #FFE45C and #FFB020; the black third
    // one must not appear in it.
    sunrise.colors = { "#FFE45C", "#FFB020", "#000000" };
    BackgroundImageProvider::BackgroundImage pano;
    pano.name = "background-pano-3";
    const QUrl file = QUrl::fromLocalFile("/somewhere/Photo.jpg");
    // Two different ends make a swap visible. Only the first artboard gets this gradient, yet the
    // swap case expects white to black on both targets.
    at(0)->setBackgroundStyle(Style::linearGradient(Color::black(), Color::white()));
    struct Case {
        // Serves both as the trace label and as the undo name the history must show.
        const char *action;
        std::function<void(BackgroundPickerActions &)> choose;
        Style expected;
    };
    const Case cases[] = {
        { "Background Color",
            [](auto &h) {
                h.selectColorPreset({ "Bright 1", "#FFD60A" });
            },
            Style::color(*Color::fromHex(u"#FFD60A")) },
        { "Gradient Preset", [&](auto &h) { h.selectGradientPreset(sunrise); },
            Style::linearGradient(*Color::fromHex(u"#FFE45C"), *Color::fromHex(u"#FFB020")) },
        { "Swap Gradient", [](auto &h) { h.swapGradientColors(); },
            Style::linearGradient(Color::white(), Color::black()) },
        { "Background Image", [&](auto &h) { h.selectBuiltInImage(pano); },
            Style::image(ImageRef::bundle("background-pano-3"), FillMode::fill) },
        { "Background Image", [&](auto &h) { h.selectProjectImage(file); },
            Style::image(ImageRef::fromUrl(file), FillMode::fill) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Each case ends by undoing its own choice, so the next one starts again from this state.
        const DocumentState before = DocumentState::of(*viewModel);
        // Two targets that are not neighbours: the choice has to reach both and still count as one
        // step.
        auto h = host({ at(0)->id(), at(2)->id() });
        c.choose(h);
        turn();
        EXPECT_EQ(at(0)->backgroundStyle(), c.expected);
        EXPECT_EQ(at(2)->backgroundStyle(), c.expected);
        EXPECT_EQ(manager->undoActionName(), c.action);
        manager->undo();
        turn();
        EXPECT_DOCUMENT(*viewModel, before);
        // One undo empties the history, which proves that the choice left a single step for both
        // artboards and that the direct style change above left none.
        EXPECT_FALSE(manager->canUndo());
    }
}

TEST_F(PickerActionsTest, CustomColourBurstsMergeAndKeepTheOtherGradientEnd)
{
    const DocumentState before = DocumentState::of(*viewModel);
    auto h = host();
    // Red and then green arrive without a pause, so only green may remain and both changes must
    // share one step.
    h.setTopColor(Color::rgba(1, 0, 0));
    h.setTopColor(Color::rgba(0, 1, 0));
    turn();
    // The fixture's base artboard shows a colour, so the other end is the default one.
    EXPECT_EQ(at(0)->backgroundStyle(),
        Style::linearGradient(Color::rgba(0, 1, 0), BackgroundColorPalette::defaultGradientColors().second));
    // The step is looked up after the clock has moved on by a second, when the burst is over.
    scheduler->advance(1s);
    EXPECT_EQ(manager->undoActionName(), "Gradient Top Color");
    manager->undo();
    turn();
    // The state is the one before the first colour of the burst, not the one between red and
    // green.
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(PickerActionsTest, UsageAndProjectImagesCountEveryArtboardByName)
{
    // Two files in different folders with the same name: different URLs, but one key for the usage
    // counts.
    const QUrl a = QUrl::fromLocalFile("/one/Sunset.png");
    const QUrl b = QUrl::fromLocalFile("/two/Sunset.png");
    at(0)->setBackgroundStyle(Style::image(ImageRef::fromUrl(a), FillMode::fill));
    at(1)->setBackgroundStyle(Style::image(ImageRef::fromUrl(b), FillMode::fit));
    at(2)->setBackgroundStyle(Style::image(ImageRef::fromUrl(a), FillMode::fill));
    at(3)->setBackgroundStyle(Style::image(ImageRef::bundle("preset-bg-2"), FillMode::fill));
    // The target is the second artboard alone, while the counts below still cover the whole
    // document.
    const auto h = host({ at(1)->id() });
    // File a is shown twice but listed once, and the order is that of first use: a on the first
    // artboard, b on the second. The bundled image is no project image and stays out.
    EXPECT_EQ(h.projectImageURLs(), (QList<QUrl> { a, b }));
    // The counts go by name, so two uses of a and one of b add up to 3 for "Sunset.png".
    EXPECT_EQ(h.imageUsageCounts(), (QHash<QString, int> { { "Sunset.png", 3 }, { "preset-bg-2", 1 } }));
    EXPECT_EQ(h.currentImageName(), "Sunset.png");
    BackgroundImageProvider::BackgroundImage one, two;
    one.name = "preset-bg-1";
    two.name = "preset-bg-2";
    // Of the two presets offered, only the one the fourth artboard shows is kept.
    const auto inUse = h.legacyPresetsInUse({ one, two });
    ASSERT_EQ(inUse.size(), 1u);
    EXPECT_EQ(inUse.front().name, "preset-bg-2");
    // The alert counts the artboards the deletion resets: those of the file, not of its name.
    EXPECT_EQ(h.deletionMessage(a),
        "This will remove \"Sunset.png\" from My Images and reset 2 artboards to the default color.");
    // A number appears only from two artboards up. File b, shown by one, and Other.png, shown by
    // none, get the same general wording.
    EXPECT_EQ(h.deletionMessage(b),
        "This will remove \"Sunset.png\" from My Images and reset any artboard using it to the default color.");
    EXPECT_EQ(h.deletionMessage(QUrl::fromLocalFile("/x/Other.png")),
        "This will remove \"Other.png\" from My Images and reset any artboard using it to the default color.");
}

TEST_F(PickerActionsTest, TheDeletionAlertCountsAFileReachedThroughALinkOnce)
{
    QTemporaryDir root;
    const QString file = writePng(root.filePath("images/Sunset.png"));
    // The link has another name and another folder than the file, so neither path nor name
    // matches. The count of 2 is reached only if the link is followed to its file.
    const QString link = root.filePath("Linked.png");
    ASSERT_TRUE(QFile::link(file, link));
    at(0)->setBackgroundStyle(Style::image(ImageRef::fromUrl(QUrl::fromLocalFile(file)), FillMode::fill));
    at(1)->setBackgroundStyle(Style::image(ImageRef::fromUrl(QUrl::fromLocalFile(link)), FillMode::fill));
    EXPECT_EQ(host({ at(0)->id() }).deletionMessage(QUrl::fromLocalFile(file)),
        "This will remove \"Sunset.png\" from My Images and reset 2 artboards to the default color.");
}

TEST_F(PickerActionsTest, DeletionTrashesOnlyOwnFilesAndUndoPutsThemBack)
{
    QTemporaryDir root;
    const QString imported = root.filePath("imported");
    // This image lies inside the folder passed to the deletion, the next one outside it.
    const QString own = writePng(imported + "/Baked.png");
    const QString foreign = writePng(root.filePath("Desktop/Holiday.png"));
    struct Case {
        QString path;
        bool trashed;
    };
    // Both files lose their backgrounds in the same way; the cases differ only in whether the file
    // leaves the disk.
    for (const Case &c : { Case { own, true }, Case { foreign, false } }) {
        SCOPED_TRACE(c.path.toStdString());
        const QUrl url = QUrl::fromLocalFile(c.path);
        at(0)->setBackgroundStyle(Style::image(ImageRef::fromUrl(url), FillMode::fill));
        // The second use has another fill mode, so undo has to restore each artboard's own style
        // and not one style for both.
        at(2)->setBackgroundStyle(Style::image(ImageRef::fromUrl(url), FillMode::fit));
        const DocumentState before = DocumentState::of(*viewModel);
        // The actions target the first artboard only, but a deletion goes through the whole
        // document, so the third one is reset too.
        host().deleteProjectImage(url, { imported });
        turn();
        const Style reset = Style::color(BackgroundColorPalette::defaultColor());
        EXPECT_EQ(at(0)->backgroundStyle(), reset);
        EXPECT_EQ(at(2)->backgroundStyle(), reset);
        EXPECT_EQ(QFileInfo::exists(c.path), !c.trashed);
        EXPECT_EQ(manager->undoActionName(), "Delete Background Image");
        manager->undo();
        turn();
        EXPECT_DOCUMENT(*viewModel, before);
        // Loading the image checks the content that came back, which a mere test for existence
        // would not.
        EXPECT_FALSE(QImage(c.path).isNull()) << "the file is readable again";
        manager->redo();
        turn();
        EXPECT_EQ(QFileInfo::exists(c.path), !c.trashed);
        // A second undo shows that a redone deletion can put the file back as well, not just the
        // first one.
        manager->undo();
        turn();
        EXPECT_FALSE(QImage(c.path).isNull());
    }
}

// A host without the window's coordinator edits through the same verbs: each choice
// lands, a burst merges without waiting on a step, a deletion resets and trashes as with
// undo, and nothing reaches the window's history.
TEST_F(PickerActionsTest, WithoutTheWindowsCoordinatorChoicesApplyWithoutSteps)
{
    QTemporaryDir root;
    const QString imported = root.filePath("imported");
    const QString own = writePng(imported + "/Baked.png");
    // The null coordinator is the point here: the same calls must work without anything that
    // records steps.
    BackgroundPickerActions alone(*viewModel, nullptr, { at(0)->id(), at(2)->id() });
    alone.selectColorPreset({ QStringLiteral("Test"), "#123456" });
    EXPECT_EQ(at(2)->backgroundStyle(), Style::color(*Color::fromHex(u"#123456")));
    alone.setColor(Color::rgba(1, 0, 0));
    alone.setColor(Color::rgba(0, 0, 1));
    // Read straight after the calls, with no turn() between: without a coordinator the last colour
    // of the burst, blue, is already on the artboard.
    EXPECT_EQ(at(0)->backgroundStyle(), Style::color(Color::rgba(0, 0, 1)));
    alone.selectProjectImage(QUrl::fromLocalFile(own));
    alone.deleteProjectImage(QUrl::fromLocalFile(own), { imported });
    // Gives delayed work its chance to run first, so that an empty history below is not just one
    // that was looked at too early.
    scheduler->advance(1s);
    EXPECT_EQ(at(0)->backgroundStyle(), Style::color(BackgroundColorPalette::defaultColor()));
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_FALSE(manager->canUndo());
}

TEST(ProjectImageTrash, RefusesLinksAndPathsOutsideTheFolders)
{
    QTemporaryDir root;
    const QString folder = root.filePath("imported");
    // Makes the missing folders and an empty file; whether a path may be trashed does not depend
    // on it being an image.
    const auto touch = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    };
    touch(folder + "/a.png");
    touch(root.filePath("outside.png"));
    touch(root.filePath("imported-not/b.png"));
    // The link lies inside the folder while its target lies outside, so a check of the location
    // alone would let it through.
    ASSERT_TRUE(QFile::link(root.filePath("outside.png"), folder + "/link.png"));
    struct Case {
        QString path;
        bool trashable;
    };
    // A path has to name an existing file, not a link, inside one of the folders once its dots are
    // resolved: imported/../imported/a.png is accepted. The folder itself and a missing file are
    // refused.
    const Case cases[] = {
        { folder + "/a.png", true },
        { folder + "/../imported/a.png", true },
        { root.filePath("outside.png"), false },
        { folder + "/link.png", false },
        // A sibling whose name merely starts with the folder's is outside it.
        { root.filePath("imported-not/b.png"), false },
        { folder + "/missing.png", false },
        { folder, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectImageTrash::isTrashable(c.path, { folder }), c.trashable) << c.path.toStdString();
    // Both paths exist at this point, so the call has to refuse and leave them as they are.
    EXPECT_FALSE(ProjectImageTrash::putBack(folder + "/a.png", root.filePath("outside.png")))
        << "never over an existing file";
}

// Working in the German layer, deleting a project image resets every artboard of every
// language that shows it, linked or not, and undo and redo take all of them along.
TEST_F(PickerActionsTest, DeletionResetsTheImageInEveryLanguageLayer)
{
    QTemporaryDir root;
    const QString imported = root.filePath("imported");
    const QUrl url = QUrl::fromLocalFile(writePng(imported + "/Shared.png"));
    const Style shared = Style::image(ImageRef::fromUrl(url), FillMode::fill);
    auto french = variant(at(0), "fr");
    // Linked, this variant follows the background of its base; the other artboards are given the
    // image directly.
    french->setLinkBackground(true);
    viewModel->setArtboards({ at(0), at(1), french, at(2), at(3) });
    // The list of artboards has just changed, so the fixture is bound to it before any style is
    // set.
    bind();
    for (int i : { 0, 1, 2, 3 })
        at(i)->setBackgroundStyle(shared);
    // The linked French variant takes the rest of its look from its base.
    viewModel->artboardChangeSubject().send(at(0)->id());
    // The linked variant has to settle before the snapshot; a change still on its way could
    // otherwise land later and make the state after undo differ.
    scheduler->advance(3s);
    const DocumentState before = DocumentState::of(*viewModel);

    // Only the German artboard is the target, but the reset has to reach the other languages.
    host({ at(1)->id() }).deleteProjectImage(url, { imported });
    scheduler->advance(3s);
    const Style reset = Style::color(BackgroundColorPalette::defaultColor());
    for (int i : { 0, 1, 2, 3 })
        EXPECT_EQ(at(i)->backgroundStyle(), reset) << i;
    EXPECT_FALSE(QFileInfo::exists(url.toLocalFile()));
    // Kept so that redo can be compared with the whole document as the deletion left it, not just
    // with the four backgrounds.
    const DocumentState deleted = DocumentState::of(*viewModel);
    manager->undo();
    scheduler->advance(3s);
    EXPECT_DOCUMENT(*viewModel, before);
    EXPECT_TRUE(QFileInfo::exists(url.toLocalFile()));
    manager->redo();
    scheduler->advance(3s);
    EXPECT_DOCUMENT(*viewModel, deleted);
}

// A file that an artboard still shows otherwise, as an image layer or a screen of any
// language, stays on disk: only the backgrounds let go of it.
TEST_F(PickerActionsTest, DeletionKeepsAFileAnotherLayerStillShows)
{
    QTemporaryDir root;
    const QString imported = root.filePath("imported");
    struct Case {
        const char *name;
        // Puts the file to its second use, the one that has to hold it on disk.
        std::function<void(const QUrl &)> use;
    };
    const Case cases[] = {
        { "an image layer of the German variant",
            [this](const QUrl &url) {
                // This is a copy, so the change to its first block reaches the artboard only
                // through setImageBlocks. The German variant needs at least one image block here,
                // and one model in the next case, because front() on an empty list is undefined.
                auto blocks = at(1)->imageBlocks();
                blocks.front().ref = ImageRef::fromUrl(url);
                at(1)->setImageBlocks(blocks);
            } },
        { "a screen of the German variant",
            [this](const QUrl &url) { at(1)->models().front()->setScreenImageURL(url); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a fresh document. The image layer of the first case would
        // otherwise still show the file in the second and hold it there by itself.
        openFixture();
        const QUrl url = QUrl::fromLocalFile(writePng(imported + "/Kept.png"));
        at(0)->setBackgroundStyle(Style::image(ImageRef::fromUrl(url), FillMode::fill));
        c.use(url);
        // The file lies in the given folder and could be trashed by its location, so what keeps it
        // is the other use alone.
        host().deleteProjectImage(url, { imported });
        turn();
        EXPECT_EQ(at(0)->backgroundStyle(), Style::color(BackgroundColorPalette::defaultColor()));
        EXPECT_FALSE(QImage(url.toLocalFile()).isNull()) << "still shown elsewhere";
        manager->undo();
        EXPECT_EQ(at(0)->backgroundStyle(), Style::image(ImageRef::fromUrl(url), FillMode::fill));
        EXPECT_FALSE(QImage(url.toLocalFile()).isNull());
        // Redo must look at the other use as well and leave the file where it is.
        manager->redo();
        EXPECT_FALSE(QImage(url.toLocalFile()).isNull());
    }
}
