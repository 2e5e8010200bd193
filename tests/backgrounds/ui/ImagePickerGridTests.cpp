/*
 * Tests the image picker grids and their tiles: loading states, marks, tooltips, picture geometry,
 * painting and, for project files, thumbnails and deletion. A grid is built from an Inputs value
 * and updated by passing a changed copy to setInputs(). Pointer events are sent straight to a
 * tile, so the real cursor plays no part. Project thumbnails are made on a private thread pool and
 * delivered through a manual scheduler, which lets the test decide when they arrive.
 */
#include "backgrounds/ProjectImageThumbCache.h"
#include "backgrounds/ui/BackgroundImageGrid.h"
#include "backgrounds/ui/PanoramicBackgroundGrid.h"
#include "backgrounds/ui/ProjectBackgroundImageGrid.h"
#include "platform/ManualScheduler.h"
#include "ui/RichTipModifier.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using Image = BackgroundImageProvider::BackgroundImage;

// Width and height are separately optional, so an image can be made with only one of them known.
Image image(const QString &id, const QString &name, std::optional<int> width = {}, std::optional<int> height = {})
{
    Image made;
    made.id = id;
    made.name = name;
    made.displayName = name;
    made.pixelWidth = width;
    made.pixelHeight = height;
    return made;
}

// The event goes to this widget alone and no other widget gets a matching leave, so two tiles can
// count as hovered at once.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Sent events skip Qt's search for the widget under the pointer, so a tile that refuses its
// corners has to do so itself.
void click(QWidget *widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

QString tipOf(const QWidget *tile)
{
    const auto *modifier = RichTipModifier::find(tile);
    return modifier && !modifier->tip().suppressed ? modifier->tip().title : QStringLiteral("<none>");
}

} // namespace

TEST(BackgroundImageGrid, ShowsTilesSpinnerOrMessageByLoadingState)
{
    struct Case {
        bool hasImages;
        bool loading;
        bool progress;
        bool message;
    };
    // Loading wins: the spinner shows even when there are images. The message needs both no images
    // and no loading.
    const Case cases[] = {
        { false, false, false, true },
        { false, true, true, false },
        { true, true, true, false },
        { true, false, false, false },
    };
    for (const Case &c : cases) {
        std::vector<Image> images;
        if (c.hasImages)
            images = { image("a.png", "a"), image("b.png", "b") };
        BackgroundImageGrid grid({ "Legacy Presets (In Use)", images, c.loading, {}, {}, "No app images found", {} });
        grid.show();
        EXPECT_EQ(grid.progressIndicator()->isVisibleTo(&grid), c.progress) << c.hasImages << c.loading;
        EXPECT_EQ(grid.emptyLabel()->isVisibleTo(&grid), c.message) << c.hasImages << c.loading;
        EXPECT_EQ(grid.emptyLabel()->text(), "No app images found");
        EXPECT_EQ(grid.tiles().size(), images.size());
    }
}

TEST(BackgroundImageGrid, MarksAndCountsByNameAndKeepsHoverAcrossRebuilds)
{
    std::vector<QString> picked;
    BackgroundImageGrid::Inputs inputs { "Built-in", {}, false, [&](const Image &i) { picked.push_back(i.id); },
        "Waves", "none", { { "Waves", 2 }, { "Dunes", 1 } } };
    // Two images share a name, and only the first has both dimensions. Marks and use counts go by
    // name, so both "Waves" tiles get the mark and the count of 2.
    inputs.images = { image("waves.png", "Waves", 2048, 1536), image("waves.jpg", "Waves", 2048),
        image("dunes.png", "Dunes"), image("blank.png", "") };
    PanoramicBackgroundGrid grid(inputs);
    grid.resize(300, 500);
    grid.show();
    const auto &tiles = grid.tiles();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_TRUE(tiles[0]->isSelected());
    EXPECT_TRUE(tiles[1]->isSelected()) << "two images of one name are marked together";
    EXPECT_FALSE(tiles[2]->isSelected());
    // The size appears only when both dimensions are known: waves.jpg has a width of 2048 but no
    // height, so its tip goes from the name straight to the use count.
    EXPECT_EQ(tipOf(tiles[0]), "Waves \u00B7 2048 \u00D7 1536 px \u00B7 Used by 2 artboards");
    EXPECT_EQ(tipOf(tiles[1]), "Waves \u00B7 Used by 2 artboards");
    EXPECT_EQ(tipOf(tiles[2]), "Dunes \u00B7 Used by 1 artboard");
    EXPECT_EQ(tipOf(tiles[3]), "<none>");
    EXPECT_TRUE(tiles[0]->caption().isEmpty()) << "strips have no caption";

    ImagePickerTile *dunes = tiles[2];
    hover(dunes, true);
    hover(tiles[0], true);
    EXPECT_EQ(dunes->border(), ImagePickerTile::Border::hovered);
    EXPECT_EQ(tiles[0]->border(), ImagePickerTile::Border::selected) << "the selection wins over the pointer";
    EXPECT_EQ(ImagePickerTile::borderWidth(tiles[0]->border()), 2);

    inputs.currentImageName = "Dunes";
    // Only the current name changed. A new tile would not know that the pointer is over it,
    // because no second enter event is sent, so the old one has to be kept.
    grid.setInputs(inputs);
    ASSERT_EQ(grid.tiles()[2], dunes) << "the same image keeps its tile";
    EXPECT_EQ(dunes->border(), ImagePickerTile::Border::selected);
    hover(dunes, false);
    EXPECT_EQ(dunes->border(), ImagePickerTile::Border::selected);
    // This tile was hovered all along beneath its selection border, so the hover border comes out
    // once the selection moves away.
    EXPECT_EQ(grid.tiles()[0]->border(), ImagePickerTile::Border::hovered);

    // Anywhere inside the rounded strip takes the click, corners outside do not.
    click(dunes, QPoint(2, ImagePickerTile::stripHeight / 2));
    // The point (1, 1) is inside the tile's rectangle but outside its rounded corner, so the list
    // keeps the single entry from the click before.
    click(dunes, QPoint(1, 1));
    EXPECT_EQ(picked, (std::vector<QString> { "dunes.png" }));
}

TEST(ImagePickerTile, StripsCoverAndTilesFit)
{
    using Look = ImagePickerTile::Look;
    struct Case {
        Look look;
        QSizeF image;
        QRectF bounds;
        QRectF picture;
    };
    // A strip scales by the larger ratio and centres: 400 × 100 in 200 × 72 takes max(0.5, 0.72),
    // giving 288 × 72 at x = (200 - 288) / 2 = -44. The other looks take the smaller ratio: 200 ×
    // 100 in 64 × 64 gives 64 × 32 at y = 16. The project look also keeps a margin of 4: 100 × 200
    // gets a height of 80 - 8 = 72, so a width of 36 at x = 42.
    const Case cases[] = {
        { Look::strip, { 400, 100 }, { 0, 0, 200, 72 }, { -44, 0, 288, 72 } },
        { Look::strip, { 100, 100 }, { 0, 0, 200, 72 }, { 0, -64, 200, 200 } },
        { Look::square, { 200, 100 }, { 0, 0, 64, 64 }, { 0, 16, 64, 32 } },
        { Look::project, { 100, 200 }, { 0, 0, 120, 80 }, { 42, 4, 36, 72 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImagePickerTile::pictureRect(c.look, c.image, c.bounds), c.picture) << int(c.look);
}

// The backdrop of a strip and the placeholder's "photo" are the secondary colour (black
// text's at 55 %) at 10 % and at 60 % over it.
TEST(ImagePickerTile, PaintsTheBackdropAndPlaceholderInTheSecondaryColour)
{
    ImagePickerTile tile(ImagePickerTile::Look::strip);
    // Fixed colours make the expected greys independent of the platform's theme.
    QPalette palette = tile.palette();
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    tile.setPalette(palette);
    tile.setAutoFillBackground(true);
    tile.resize(240, ImagePickerTile::stripHeight);
    const QImage picture = tile.grab().toImage();
    // At x = 30 the sample lies well left of the placeholder in the middle. Black at 55 % times 10
    // % over white gives 255 × 0.945, about 241. One channel is enough for a grey.
    const int backdrop = qRed(picture.pixel(30, ImagePickerTile::stripHeight / 2));
    EXPECT_NEAR(backdrop, 255 * (1 - 0.55 * 0.1), 3);
    int darkest = 255;
    // Searches the 20 × 20 pixels around (120, 36) for the darkest one, so the test does not
    // depend on the exact outline of the placeholder.
    for (int y = 26; y < 46; ++y) {
        for (int x = 110; x < 130; ++x)
            darkest = std::min(darkest, qRed(picture.pixel(x, y)));
    }
    EXPECT_LT(darkest, backdrop - 10) << "the placeholder is drawn";
    // The floor is 241 × (1 - 0.33), about 161, less 3 for rounding.
    EXPECT_GE(darkest, backdrop * (1 - 0.55 * 0.6) - 3) << "no darker than the secondary colour at 60 %";
}

TEST(ProjectBackgroundImageGrid, LoadsEachTileAndOffersDeletionOnlyWhenAllowed)
{
    QTemporaryDir dir;
    QImage picture(300, 400, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath("Sunset.png")));
    // A second file with the same name in another folder tells matching by name from matching by
    // URL.
    QDir().mkpath(dir.filePath("other"));
    ASSERT_TRUE(picture.save(dir.filePath("other/Sunset.png")));
    const QUrl first = QUrl::fromLocalFile(dir.filePath("Sunset.png"));
    const QUrl second = QUrl::fromLocalFile(dir.filePath("other/Sunset.png"));
    const QUrl missing = QUrl::fromLocalFile(dir.filePath("gone.png"));

    auto scheduler = std::make_shared<ManualScheduler>();
    // The grid is given a pointer to the cache and the cache one to the pool. Declared in this
    // order, they are destroyed in reverse, each user before what it uses.
    QThreadPool pool;
    ProjectImageThumbCache cache(scheduler, &pool);
    QList<QUrl> deleted;
    // Starts with neither a title nor a deletion handler, so the title label is hidden and the
    // tile menu is empty.
    ProjectBackgroundImageGrid::Inputs inputs { std::nullopt, { first, second, missing }, {}, {}, "Sunset.png",
        { { "Sunset.png", 2 } } };
    ProjectBackgroundImageGrid grid(inputs, &cache);
    EXPECT_FALSE(grid.titleLabel()->isVisibleTo(&grid));
    EXPECT_TRUE(grid.menuTexts(grid.tiles()[0]).isEmpty());
    grid.show();
    const auto &tiles = grid.tiles();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_TRUE(tiles[0]->isSelected());
    EXPECT_TRUE(tiles[1]->isSelected()) << "files are known by their names";
    EXPECT_FALSE(tiles[2]->isSelected());
    EXPECT_EQ(tipOf(tiles[0]), "Sunset.png \u00B7 Used by 2 artboards");
    EXPECT_FALSE(tiles[0]->thumbnail());

    // The order matters: the pool has to finish its work before the scheduler can deliver all the
    // results. Until then the tiles have no thumbnail and their tips no size.
    pool.waitForDone();
    scheduler->runPending();
    EXPECT_EQ(tipOf(tiles[0]), "Sunset.png \u00B7 300 \u00D7 400 px \u00B7 Used by 2 artboards");
    ASSERT_TRUE(tiles[0]->thumbnail());
    // The picture is scaled by 0.64 with its proportions kept: 300 becomes 192 and 400 becomes
    // 256.
    EXPECT_EQ(tiles[0]->thumbnail()->size(), QSize(192, 256));
    // The file that does not exist keeps its tile, but gets no thumbnail and no size in its tip.
    EXPECT_FALSE(tiles[2]->thumbnail());
    EXPECT_EQ(tipOf(tiles[2]), "gone.png");

    inputs.title = "In this project";
    // Setting this handler is what makes the delete entry appear in the menus.
    inputs.onDeleteURL = [&](const QUrl &url) { deleted << url; };
    grid.setInputs(inputs);
    EXPECT_TRUE(grid.titleLabel()->isVisibleTo(&grid));
    EXPECT_EQ(grid.menuTexts(grid.tiles()[1]), QStringList { "Delete from Project\u2026" });
    grid.requestDeletion(grid.tiles()[1]);
    // The handler gets the full URL, so the file in "other" is chosen although both files have the
    // same name.
    EXPECT_EQ(deleted, QList<QUrl> { second });
}
