/*
 * Boards are gathered into a panorama row, the row is laid out as one giant image, and each
 * board's part is cut from it; these tests check each step. Boards are built in memory and handed
 * to PanoramaMath as a plain list. The plan of a slice holds the board's offset and the giant
 * size, and sliceImage() needs that plan to cut the picture. One test takes the cut parts on
 * through LiveCompositor and compares sample points with the source.
 */
#include "model/core/VXArtboard.h"
#include "render/board/LiveCompositor.h"
#include "render/board/PanoramaMath.h"
#include "tests/support/NameOrderCases.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Boards made with this default share a row even when their widths differ, as "narrow" does
// further down.
const QString preset = QStringLiteral("app_store_iphone_6_7");

// Sizes are in units of 800 pixels, so the default board is 1290 by 2796 pixels. Leaving out the
// sequence makes an unnumbered board, which is ordered by name after the numbered ones.
std::shared_ptr<VXArtboard> panoramaBoard(QString name, std::optional<qint64> sequence = std::nullopt,
    QString presetID = preset, Float2 size = { 1290.0f / 800, 2796.0f / 800 })
{
    VXArtboard::Init init;
    init.name = std::move(name);
    init.sequenceIndex = sequence;
    init.sizePresetID = std::move(presetID);
    init.size = size;
    return VXArtboard::make(std::move(init));
}

// Copies the name, preset and size of the base but not its sequence number; a test that needs the
// number sets it afterwards.
std::shared_ptr<VXArtboard> variant(const VXArtboard &base, QString code)
{
    VXArtboard::Init init;
    init.name = base.name();
    init.parentID = base.id();
    init.variation = VXVariation { VXVariationKind::language, std::move(code) };
    init.sizePresetID = base.sizePresetID();
    init.size = base.size();
    return VXArtboard::make(std::move(init));
}

// Lists the stored names, so a blank name shows up as its spaces and not as the text it is sorted
// by.
QStringList names(const PanoramaMath::Row &row)
{
    QStringList list;
    for (const auto &member : row.members)
        list << member->name();
    return list;
}

// A horizontal ramp: the red channel grows by one every `step` pixels, green marks rows.
QImage ramp(int width, int height)
{
    // Width and height must be at least 2, because both divisions are by the size less one.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 80));
    return image;
}

} // namespace

TEST(PanoramaMath, RowsOrderAndRepresentatives)
{
    auto three = panoramaBoard("three", 3);
    auto one = panoramaBoard("one", 1);
    auto beta = panoramaBoard("beta");
    auto alpha = panoramaBoard("Alpha");
    auto german = variant(*one, "de-DE");
    german->setSequenceIndex(1);
    auto blank = panoramaBoard("   ");
    auto other = panoramaBoard("other size", std::nullopt, "app_store_ipad", { 2064.0f / 800, 2752.0f / 800 });
    auto header = panoramaBoard("header", std::nullopt, "app_store_header", { 4320.0f / 800, 1080.0f / 800 });
    const std::vector<std::shared_ptr<VXArtboard>> all { german, three, one, beta, alpha, blank, other, header };

    // Eight boards give five members: "other size" and "header" have presets of their own, and the
    // variant and its base count as one. Numbers 1 and 3 come first, then the unnumbered names.
    const auto row = PanoramaMath::panoramaRow(*beta, all);
    ASSERT_TRUE(row);
    // "   " is listed as "Artboard".
    EXPECT_EQ(names(*row), (QStringList { "one", "three", "Alpha", "   ", "beta" }));
    // Positions count from 0, whereas the index in a plan counts from 1.
    EXPECT_EQ(row->position, 4);
    // The variant comes first in the list, so it stands for its base.
    EXPECT_EQ(row->members.front(), german);
    EXPECT_EQ(PanoramaMath::baseID(*german), one->id());
    EXPECT_EQ(PanoramaMath::panoramaRow(*german, all)->position, 0);
    EXPECT_FALSE(PanoramaMath::panoramaRow(*header, all));
    EXPECT_FALSE(PanoramaMath::slice(*other, all, QSizeF(2064, 2752)));
}

TEST(PanoramaMath, UnnumberedBoardsRowByNameWithoutRegardToCaseInTheUsersLocale)
{
    std::vector<std::shared_ptr<VXArtboard>> boards;
    for (const QString &name : TestSupport::mixedNames)
        boards.push_back(panoramaBoard(name));
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // Has to be a named object: it lives to the end of the pass, so the row is computed under
        // this locale.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        const auto panorama = PanoramaMath::panoramaRow(*boards.front(), boards);
        ASSERT_TRUE(panorama);
        EXPECT_EQ(names(*panorama), row.caseInsensitiveOrder);
    }
}

TEST(PanoramaMath, UniformAndMixedPlans)
{
    auto a = panoramaBoard("a", 1);
    auto b = panoramaBoard("b", 2);
    auto c = panoramaBoard("c", 3);
    const std::vector<std::shared_ptr<VXArtboard>> row { a, b, c };
    const auto slice = PanoramaMath::slice(*b, row, QSizeF(1290, 2796));
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->plan.index, 2);
    EXPECT_EQ(slice->plan.total, 3);
    EXPECT_EQ(slice->plan.gapPx, 64);
    // One board and one gap to the left: 1290 + 64 = 1354. The giant width is 3 * 1290 + 2 * 64 =
    // 3998.
    EXPECT_EQ(slice->plan.offsetPx, 1354);
    EXPECT_EQ(slice->plan.giantSizePx, QSizeF(3998, 2796));
    EXPECT_DOUBLE_EQ(slice->rowAspect, 3998.0 / 2796);
    // Lengths appear in the key as hundredths of a pixel, so 1354 becomes 135400.
    EXPECT_EQ(slice->plan.cacheKey(), QStringLiteral("pano:2/3@135400|399800x279600"));
    const auto first = PanoramaMath::slice(*a, row, QSizeF(1290, 2796));
    EXPECT_EQ(first->plan.offsetPx, 0);
    EXPECT_TRUE(first->plan.cacheKey().contains("@0|"));

    EXPECT_FALSE(PanoramaMath::slice(*a, { a }, QSizeF(1290, 2796)));
    EXPECT_FALSE(PanoramaMath::slice(*a, row, QSizeF(0, 2796)));

    // Mixed widths at exactly 800 pixels a unit: the gap is not rounded.
    auto narrow = panoramaBoard("narrow", 4, preset, { 1.0f, 2796.0f / 800 });
    const auto mixed = PanoramaMath::slice(*narrow, { a, b, narrow }, QSizeF(800, 2796));
    ASSERT_TRUE(mixed);
    // This is 800 times 0.08 held as a float; rounding would give 64 and fail here.
    EXPECT_DOUBLE_EQ(mixed->plan.gapPx, 63.999998569488525);
    EXPECT_NEAR(mixed->plan.offsetPx, 2 * (1290 + 63.999998569488525), 1e-3);
    EXPECT_EQ(mixed->plan.giantSizePx.height(), 2796);
}

TEST(PanoramaMath, SlicesJoinWithoutASeam)
{
    QTemporaryDir dir;
    const int W = 60;
    const int H = 130;
    auto a = panoramaBoard("a", 1);
    auto b = panoramaBoard("b", 2);
    auto c = panoramaBoard("c", 3);
    const std::vector<std::shared_ptr<VXArtboard>> row { a, b, c };
    const auto plan = PanoramaMath::slice(*a, row, QSizeF(W, H))->plan;
    // The source fills the giant image exactly, so giant pixel x is source pixel x.
    const int giantWidth = int(plan.giantSizePx.width());
    const QString path = dir.filePath("pano.png");
    ramp(giantWidth, H).save(path);

    LiveCompositor compositor;
    std::vector<QImage> boards;
    for (const auto &member : row) {
        const auto memberPlan = PanoramaMath::slice(*member, row, QSizeF(W, H))->plan;
        const auto sliced = PanoramaMath::sliceImage(QUrl::fromLocalFile(path), memberPlan, QSizeF(W, H));
        ASSERT_TRUE(sliced);
        ASSERT_EQ(sliced->size(), QSize(W, H));
        compositor.setBackgroundOverride(member->id(), *sliced);
        // The texture is fully transparent, so what the composite shows is the background set just
        // above.
        QImage texture(W, H, QImage::Format_ARGB32_Premultiplied);
        texture.fill(Qt::transparent);
        boards.push_back(
            *compositor.composite(texture, member->id(), std::nullopt, std::nullopt, std::nullopt, {}, {}, true));
    }
    const QImage source = ramp(giantWidth, H);
    const int gap = int(plan.gapPx);
    for (int i = 0; i < 3; ++i) {
        // With a gap of 3, for instance, the boards start at 0, 63 and 126 in a source 186 pixels
        // wide. Red then climbs about 1.4 a pixel, so leaving out a single gap would shift it by 4
        // or more, beyond the tolerance of 2.
        const int offset = i * (W + gap);
        for (const int x : { 0, 1, W / 2, W - 2, W - 1 }) {
            for (const int y : { 0, H / 2, H - 1 }) {
                const QColor expected = source.pixelColor(offset + x, y);
                const QColor shown = boards[size_t(i)].pixelColor(x, y);
                EXPECT_NEAR(shown.red(), expected.red(), 2) << i << " " << x << " " << y;
                EXPECT_NEAR(shown.green(), expected.green(), 2) << i << " " << x << " " << y;
            }
        }
    }
}

TEST(PanoramaMath, SliceImageFailures)
{
    QTemporaryDir dir;
    const QString notAnImage = dir.filePath("notes.txt");
    QFile file(notAnImage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    file.close();
    PanoramaMath::SlicePlan plan { 1, 2, 10, 0, QSizeF(100, 50) };
    testing::internal::CaptureStdout();
    // A plain expectation keeps the test running on failure, so the capture begun above is still
    // ended below.
    EXPECT_FALSE(PanoramaMath::sliceImage(QUrl::fromLocalFile(notAnImage), plan, QSizeF(40, 50)));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed,
        "PanoramaMath: Failed to load image for panorama from URL: "
            + QUrl::fromLocalFile(notAnImage).toString().toStdString() + "\n");

    const QString picture = dir.filePath("wide.png");
    // Twice the giant image's aspect: drawn twice as wide, left edges aligned.
    QImage wide(400, 50, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // The temporary painter is gone at the end of this statement, so painting is finished before
    // the image is saved.
    QPainter(&wide).fillRect(QRect(200, 0, 200, 50), Qt::blue);
    wide.save(picture);
    PanoramaMath::SlicePlan second { 2, 2, 0, 100, QSizeF(200, 50) };
    const auto slice = PanoramaMath::sliceImage(QUrl::fromLocalFile(picture), second, QSizeF(100, 50));
    ASSERT_TRUE(slice);
    // Pixel 50 of the second slice is giant pixel 150, which is red because blue starts at 200.
    // Centring the picture would put source pixel 250 there, and squeezing it to 200 wide would
    // put 300 there, both blue.
    EXPECT_EQ(slice->pixelColor(50, 25), QColor(Qt::red));
    EXPECT_FALSE(PanoramaMath::sliceImage(QUrl::fromLocalFile(picture), second, QSizeF(0, 50)));
}
