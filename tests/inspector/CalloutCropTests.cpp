/*
 * Covers cropping a callout out of a device's screenshot, from the plain geometry up to the sheet
 * the user drags in. The CalloutCropModel tests work on three coordinate spaces: fractions of the
 * source image, the same fractions after quarter turns, and points inside the displayed image. The
 * widget tests then send mouse events to VXCalloutCropSheet or confirm it, and check the region,
 * the written file and the undo step. A crop that cannot be saved must leave the sheet open and
 * the document as it was.
 */
#include "inspector/callouts/CalloutCropModel.h"
#include "inspector/callouts/ui/VXCalloutCropSheet.h"
#include "inspector/callouts/ui/VXCalloutsArea.h"
#include "model/devices/CalloutScreenQuarterTurns.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Compares with a small absolute tolerance, because turning and scaling fractions leaves rounding
// errors: 1 - 0.1 - 0.3 need not equal the literal 0.6 bit for bit.
void expectRectNear(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// Home's phone shows a 200 × 400 screenshot, red in its top-left quarter.
class CalloutCropTest : public UndoTest
{
public:
    // openFixture() has to come first, since device() reads the first artboard's first model. The
    // callouts are cleared so that a test can count from zero. PNG is lossless, so the red quarter
    // can later be compared by exact pixel value.
    void SetUp() override
    {
        openFixture();
        QImage screen(200, 400, QImage::Format_RGB32);
        screen.fill(Qt::white);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 100; ++x)
                screen.setPixel(x, y, qRgb(255, 0, 0));
        screenPath = files.filePath(QStringLiteral("screen.png"));
        ASSERT_TRUE(screen.save(screenPath, "PNG"));
        device()->setScreenImageURL(QUrl::fromLocalFile(screenPath));
        device()->setCallouts({});
    }
    std::shared_ptr<VXModelInstance> device() const { return at(0)->models().front(); }

    QTemporaryDir files;
    QString screenPath;
    // This initialiser runs while the fixture object is constructed, before SetUp(), so scheduler
    // must already hold its object by then.
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
};

} // namespace

// A turn about z of +90 degrees counts as 3 quarter turns and one of -90 degrees as 1. The last
// row has the same z as the second but is tilted by 1.4 about x. The cosine of 1.4 is about 0.17,
// which leaves too little of the up vector to read a direction from, so the result is 0 and not 3.
TEST(CalloutQuarterTurnsTest, TheScreenTurnFollowsTheRotationAndAShortUpVectorIsNoTurn)
{
    const float pi = 3.1415925f;
    const struct {
        Float3 rotation;
        int turns;
    } cases[] = {
        { { 0, 0, 0 }, 0 },
        { { 0, 0, pi / 2 }, 3 },
        { { 0, 0, -pi / 2 }, 1 },
        { { 0, 0, pi }, 2 },
        { { 1.4f, 0, pi / 2 }, 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(calloutScreenQuarterTurns(c.rotation).quarterTurns, c.turns) << c.rotation.z;
}

// One quarter turn maps x, y, w, h to y, 1 - x - w, h, w. For the source 0.1, 0.2, 0.3, 0.1 that
// gives 0.2, 1 - 0.1 - 0.3 = 0.6, 0.1, 0.3. Two turns mirror both axes, giving x = 0.6 and y = 1 -
// 0.2 - 0.1 = 0.7. Five turns must equal one, so the count wraps at four.
TEST(CalloutCropModelTest, RegionsTurnIntoTheDisplayAndBackAndTheSeedFollowsTheTurn)
{
    const QRectF source(0.1, 0.2, 0.3, 0.1);
    const struct {
        int turns;
        QRectF display;
    } cases[] = {
        { 0, source },
        { 1, QRectF(0.2, 0.6, 0.1, 0.3) },
        { 2, QRectF(0.6, 0.7, 0.3, 0.1) },
        { 5, QRectF(0.2, 0.6, 0.1, 0.3) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.turns);
        expectRectNear(CalloutCropModel::sourceToDisplay(source, c.turns), c.display);
        expectRectNear(CalloutCropModel::displayToSource(c.display, c.turns), source);
    }
    VXCallout existing;
    existing.sourceRect = source;
    const QRectF image(10, 20, 200, 400);
    // The turned region is scaled to the image and moved by its origin: x = 10 + 0.2 × 200 = 50, y
    // = 20 + 0.6 × 400 = 260, width 0.1 × 200 = 20, height 0.3 × 400 = 120. With no existing
    // callout the seed is 35% of each side, 70 by 140, centred on the image's middle at 110, 220.
    expectRectNear(CalloutCropModel::seededSelection(existing, 1, image), QRectF(50, 260, 20, 120));
    expectRectNear(CalloutCropModel::seededSelection(std::nullopt, 0, image), QRectF(75, 150, 70, 140));
    // The selection maps back through the same turn, onto the image, at least 0.01 wide.
    expectRectNear(CalloutCropModel::sourceRegion(QRectF(50, 260, 20, 120), image, 1), source);
    // Every limit at once: x would be (0 - 10) / 200 = -0.05 and becomes 0, the width 0.5 / 200 =
    // 0.0025 is raised to 0.01, and the height 1000 / 400 = 2.5 is cut to 1.
    expectRectNear(CalloutCropModel::sourceRegion(QRectF(0, 20, 0.5, 1000), image, 0), QRectF(0, 0, 0.01, 1));
}

// Handles reach outside the selection too: 212, 88 lies 12 points right of and 12 above the corner
// at 200, 100 and still takes it. Where no handle is hit, the cursor tells inside from outside: an
// open hand to move, a cross to draw.
TEST(CalloutCropModelTest, HandlesAreFoundCornersFirstAndEachPointsItsOwnCursor)
{
    using CalloutCropModel::ResizeEdge;
    const QRectF selection(100, 100, 100, 80);
    const struct {
        QPointF point;
        std::optional<ResizeEdge> edge;
        Qt::CursorShape cursor;
    } cases[] = {
        { { 100, 100 }, ResizeEdge::topLeft, Qt::SizeFDiagCursor },
        { { 212, 88 }, ResizeEdge::topRight, Qt::SizeBDiagCursor },
        { { 90, 190 }, ResizeEdge::bottomLeft, Qt::SizeBDiagCursor },
        { { 200, 180 }, ResizeEdge::bottomRight, Qt::SizeFDiagCursor },
        { { 150, 95 }, ResizeEdge::top, Qt::SizeVerCursor },
        { { 150, 185 }, ResizeEdge::bottom, Qt::SizeVerCursor },
        { { 105, 140 }, ResizeEdge::leading, Qt::SizeHorCursor },
        { { 195, 140 }, ResizeEdge::trailing, Qt::SizeHorCursor },
        { { 150, 140 }, std::nullopt, Qt::OpenHandCursor },
        { { 300, 300 }, std::nullopt, Qt::CrossCursor },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(CalloutCropModel::hitTest(c.point, selection), c.edge);
        EXPECT_EQ(CalloutCropModel::cursorShape(c.point, selection), c.cursor);
    }
    EXPECT_EQ(CalloutCropModel::cursorShape({ 100, 100 }, std::nullopt), Qt::CrossCursor);
    // A selection narrower than 28 points has no edge band between its corners.
    EXPECT_EQ(CalloutCropModel::hitTest({ 115, 100 }, QRectF(100, 100, 30, 80)), ResizeEdge::top);
    // With corners at 100 and 128, the point 114.5 is 14.5 from the left one and 13.5 from the
    // right one, so the right corner wins. In the 30 wide selection above, 115 is 15 away from
    // both and falls to the edge.
    EXPECT_EQ(CalloutCropModel::hitTest({ 114.5, 100 }, QRectF(100, 100, 28, 80)), ResizeEdge::topRight);
    EXPECT_FALSE(CalloutCropModel::hitTest({ 114.5, 80 }, QRectF(100, 100, 28, 80)));
}

// The edges that are not dragged stay put, and the dragged ones stop 12 points short of them.
// Pulling the top left corner to 250, 300 passes the fixed right edge 200 and bottom edge 180, so
// it stops at 200 - 12 = 188 and 180 - 12 = 168. Pulling the trailing edge to 900 stops at the
// image's right side, 300. An edge handle ignores the other axis, so the x of 10 has no effect on
// the top edge.
TEST(CalloutCropModelTest, AResizeKeepsTwelvePointsAgainstTheFixedEdgesInsideTheImage)
{
    using CalloutCropModel::ResizeEdge;
    const QRectF image(0, 0, 300, 400);
    const QRectF anchor(100, 100, 100, 80);
    const struct {
        ResizeEdge edge;
        QPointF to;
        QRectF result;
    } cases[] = {
        { ResizeEdge::bottomRight, { 250, 300 }, QRectF(100, 100, 150, 200) },
        { ResizeEdge::topLeft, { 250, 300 }, QRectF(188, 168, 12, 12) },
        { ResizeEdge::top, { 10, -50 }, QRectF(100, 0, 100, 180) },
        { ResizeEdge::trailing, { 900, 0 }, QRectF(100, 100, 200, 80) },
        { ResizeEdge::leading, { 0, 0 }, QRectF(0, 100, 200, 80) },
        { ResizeEdge::bottomLeft, { 400, 10 }, QRectF(188, 100, 12, 12) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.edge));
        expectRectNear(CalloutCropModel::resized(anchor, c.edge, c.to, image), c.result);
    }
    // At the image's edge the minimum is cut back to the image.
    expectRectNear(CalloutCropModel::resized(QRectF(280, 100, 20, 20), ResizeEdge::trailing, { 0, 0 }, image),
        QRectF(280, 100, 12, 20));
    // The selection starts only 5 wide. Its right edge is held at 300, so the minimum pushes the
    // left edge out to 300 - 12 = 288.
    expectRectNear(CalloutCropModel::resized(QRectF(295, 100, 5, 20), ResizeEdge::leading, { 300, 0 }, image),
        QRectF(288, 100, 12, 20));
}

TEST_F(CalloutCropTest, DraggingACornerResizesAndAClickOutsideClearsTheSelection)
{
    VXCalloutCropSheet sheet(QUrl::fromLocalFile(screenPath), std::nullopt, QString(), 0, [](const VXCallout &) {});
    sheet.show();
    auto *area = sheet.findChild<QWidget *>(QStringLiteral("callout.imageArea"));
    ASSERT_TRUE(area);
    // Sends the event straight to the image area. All types but the release carry a held left
    // button, which includes the move that checks the cursor after the drag.
    const auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, area->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &event);
    };
    ASSERT_TRUE(sheet.selection());
    const QRectF start = *sheet.selection();
    send(QEvent::MouseButtonPress, start.bottomRight());
    send(QEvent::MouseMove, start.bottomRight() + QPointF(1, 1)) /* under 2 points: ignored */;
    EXPECT_EQ(*sheet.selection(), start);
    send(QEvent::MouseMove, start.bottomRight() + QPointF(5, 5)) /* grabs the corner */;
    send(QEvent::MouseMove, start.bottomRight() + QPointF(10, 20));
    send(QEvent::MouseButtonRelease, start.bottomRight() + QPointF(10, 20));
    // The press was exactly on the corner, so the corner follows the pointer by the full 10 and 20
    // points. The distance used up before the drag began is not lost.
    expectRectNear(*sheet.selection(), start.adjusted(0, 0, 10, 20));
    send(QEvent::MouseMove, sheet.selection()->center());
    EXPECT_EQ(area->cursor().shape(), Qt::OpenHandCursor);

    // The selection is seeded in the middle and only its bottom right corner was moved, so the
    // image's top left corner is still clear of it.
    const QPointF outside = sheet.imageDisplayRect().topLeft() + QPointF(2, 2);
    send(QEvent::MouseButtonPress, outside);
    send(QEvent::MouseButtonRelease, outside);
    EXPECT_FALSE(sheet.selection()) << "a click outside the selection clears it";
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
}

TEST_F(CalloutCropTest, ConfirmingCutsTheUnturnedRegionAndAddsOneCallout)
{
    std::vector<VXCalloutCropSheet *> shown;
    VXCalloutsArea area(viewModel, coordinator, at(0)->id(), device()->id(),
        [&](VXCalloutCropSheet *sheet) { shown.push_back(sheet); });
    ASSERT_TRUE(area.addButton()->isEnabled());
    area.addButton()->click();
    ASSERT_EQ(shown.size(), 1u);
    VXCalloutCropSheet *sheet = shown.front();
    sheet->show();
    ASSERT_TRUE(sheet->hasImage());
    ASSERT_TRUE(sheet->selection()) << "the sheet starts with a region";
    const QRectF image = sheet->imageDisplayRect();
    // The top-left quarter of the screenshot.
    sheet->setSelection(QRectF(image.x(), image.y(), image.width() / 2, image.height() / 2));
    sheet->confirm();
    turn();
    ASSERT_EQ(device()->callouts().size(), 1u);
    const VXCallout callout = device()->callouts().front();
    expectRectNear(callout.sourceRect, QRectF(0, 0, 0.5, 0.5));
    ASSERT_TRUE(callout.imageURL);
    const QImage crop(callout.imageURL->toLocalFile());
    // Half of 200 by half of 400 pixels. The crop is cut at the screenshot's own resolution,
    // whatever size the sheet displays it at, and its middle pixel must come from the red quarter.
    EXPECT_EQ(crop.size(), QSize(100, 200));
    EXPECT_EQ(crop.pixel(50, 100), qRgb(255, 0, 0));
    EXPECT_TRUE(QFileInfo(callout.imageURL->toLocalFile()).fileName().startsWith("callout-"));
    EXPECT_EQ(coordinator->undoActionName(), "Add Callout");
    EXPECT_FALSE(sheet->isVisible()) << "a confirmed sheet closes";
}

TEST_F(CalloutCropTest, ACropThatCannotBeWrittenLeavesTheSheetOpenAndAddsNothing)
{
    // The callout folder is taken by a plain file, so no crop can be written into it.
    const QString folder = VXCallout::imageFolder();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    int confirmed = 0;
    VXCalloutCropSheet sheet(
        QUrl::fromLocalFile(screenPath), std::nullopt, QString(), 0, [&](const VXCallout &) { ++confirmed; });
    sheet.show();
    ASSERT_TRUE(sheet.selection());
    sheet.confirm();
    EXPECT_EQ(confirmed, 0);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(device()->callouts().empty());
    EXPECT_FALSE(coordinator->canUndo());

    // A folder the user may not write to fails the same way (not for root, who may).
    ASSERT_TRUE(QFile::remove(folder));
    // Root may write regardless of permission bits, so this half of the test would prove nothing
    // there. The same sheet serves again, since the first failure left it open.
    if (::geteuid() != 0) {
        // The blocking file is gone, and setPermissions() needs a folder that exists. Nothing else
        // in the test puts it back, so the call to imageFolder() has to stay before the next line.
        ASSERT_FALSE(VXCallout::imageFolder().isEmpty());
        // Read and execute without write: the folder can still be listed, but no file can be
        // created in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        sheet.confirm();
        // Restored before the checks, so that the folder is writable again for whatever runs next,
        // even when an expectation fails.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(confirmed, 0);
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << "no half-written crop";
    }
}
