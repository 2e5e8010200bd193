/*
 * Sends neighbour aspects into registered boards and reads them back through the coordinator's
 * coroutines, including ids that the engine does not know.
 */
#include "BoardsTestSupport.h"
#include "render/board/SpanCoordinator.h"

#include <QCoro/QCoroTask>

namespace {

// core() pairs an empty owner with the raw pointer, so its copies never delete the engine; the
// fixture must outlive the coroutines that hold one.
class SpanNeighbourShapesTest : public BoardsTest
{
protected:
    // The test's engine, not owned.
    std::shared_ptr<RenderEngineCore> core() { return { std::shared_ptr<void>(), engine.get() }; }
};

TEST_F(SpanNeighbourShapesTest, AspectsGoIntoTheBoardsAndComeBackOut)
{
    const QUuid first = registerArtboard(1000, 1000)->id();
    const QUuid second = registerArtboard(1000, 1000)->id();
    const QUuid unknown = QUuid::createUuid();

    auto write = SpanCoordinator::neighborAspects(
        core(), { { first, { 0.2f, std::nullopt } }, { second, { std::nullopt, 0.5f } }, { unknown, { 1.0f, 1.0f } } });
    // Blocks until the coroutine has finished, so the boards can be read right after it.
    QCoro::waitFor(write);
    // 200 columns for the neighbour plus the 20-column blend band.
    EXPECT_EQ(board(first)->spanLeftPx, 220);
    EXPECT_EQ(board(first)->spanRightPx, 220);
    EXPECT_EQ(board(second)->spanLeftPx, 520);

    auto read = SpanCoordinator::captureNeighborAspects(core(), { second, unknown, first });
    const auto aspects = QCoro::waitFor(read);
    // value() gives an empty pair for a missing key too, so it is the size that proves the unknown
    // id has an entry. The boards return the aspects as given, with the missing side still
    // missing, although both their extents were widened.
    EXPECT_EQ(aspects.size(), 3);
    EXPECT_EQ(aspects.value(first), (SpanNeighborAspects { 0.2f, std::nullopt }));
    EXPECT_EQ(aspects.value(second), (SpanNeighborAspects { std::nullopt, 0.5f }));
    EXPECT_EQ(aspects.value(unknown), SpanNeighborAspects {});

    auto none = SpanCoordinator::captureNeighborAspects(core(), {});
    EXPECT_TRUE(QCoro::waitFor(none).isEmpty());
}

} // namespace
