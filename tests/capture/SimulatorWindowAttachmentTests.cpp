/*
 * Runs SimulatorWindowAttachment against a fake window list and a manual clock and checks where
 * the panel goes, how often the window is polled and what is reported. The fixture hands in
 * closures that record reports, moves and presentations. Polling passes run when a test drives the
 * scheduler, so a window must be placed before the clock is advanced.
 */
#include "FakeHostApplications.h"
#include "capture/SimulatorWindowAttachment.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

namespace {

class SimulatorWindowAttachmentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The number 42 links the running app to the windows that showSimulatorAt() creates. There
        // is no window at first.
        hosts->running = { FakeHostApplications::simulatorApp(42) };
        hosts->windows = std::vector<HostApplications::Window> {};
    }
    // The closures capture the fixture, so the attachment must not outlive it. The tests keep it
    // in a local variable, which is destroyed earlier.
    std::unique_ptr<SimulatorWindowAttachment> make()
    {
        auto attachment = std::make_unique<SimulatorWindowAttachment>("iPhone 16",
            SimulatorWindowAttachment::Environment { scheduler, hosts, [this] { return enabled; },
                [this](bool attached, const QString &status) {
                    reports.push_back({ attached, status });
                } });
        return attachment;
    }
    SimulatorWindowAttachment::Panel panel()
    {
        return { [this] { return panelFrame; }, [](const QRectF &) { return QRectF(0, 25, 1920, 1055); },
            [this](QPointF origin, double seconds, bool linear) {
                moves.push_back({ origin, seconds, linear });
                // The frame jumps to its target at once, whatever the duration. The next pass then
                // finds the panel in place; otherwise it would request the same move again.
                panelFrame.moveTopLeft(origin);
            },
            [this] { ++presented; } };
    }
    void showSimulatorAt(QRectF frame) { hosts->windows = std::vector { FakeHostApplications::window(42, frame) }; }

    // Shared with the attachment, so a test can change windows and time after handing them over.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeHostApplications> hosts = std::make_shared<FakeHostApplications>();
    bool enabled = true;
    QList<std::pair<bool, QString>> reports;
    struct Move {
        QPointF origin;
        double seconds;
        bool linear;
    };
    std::vector<Move> moves;
    QRectF panelFrame { 100, 100, 280, 420 };
    int presented = 0;
};

} // namespace

TEST_F(SimulatorWindowAttachmentTest, RefusesWithoutTheToolOrAPanel)
{
    enabled = false;
    auto attachment = make();
    EXPECT_EQ(attachment->statusMessage(), "Waiting for iPhone 16...");
    attachment->attach(panel());
    EXPECT_FALSE(attachment->isStarted());
    EXPECT_EQ(attachment->statusMessage(), "Auto-attachment disabled");
    // The switch is read through the closure, so the change reaches the existing attachment.
    enabled = true;
    attachment->attach(std::nullopt);
    attachment->start();
    EXPECT_EQ(attachment->statusMessage(), "No window available");
}

TEST_F(SimulatorWindowAttachmentTest, FindsTheWindowDocksBesideItAndFollowsIt)
{
    auto attachment = make();
    attachment->attach(panel());
    EXPECT_EQ(attachment->statusMessage(), "Searching for iPhone 16...");
    EXPECT_DOUBLE_EQ(attachment->pollInterval(), 0.25);

    showSimulatorAt({ 600, 100, 400, 800 });
    scheduler->runPending();
    EXPECT_TRUE(attachment->isAttached());
    EXPECT_EQ(attachment->statusMessage(), "Attached to iPhone 16");
    // The target is x = 600 - 280 - 20 = 300 and y = 100 + 380 / 2 = 290.
    ASSERT_EQ(moves.size(), 1u);
    // Left of the window with a 20-point gap, centred on it.
    EXPECT_EQ(moves[0].origin, QPointF(600 - 280 - 20, 100 + (800 - 420) / 2.0));
    EXPECT_DOUBLE_EQ(moves[0].seconds, 0.2);
    EXPECT_DOUBLE_EQ(attachment->pollInterval(), 0.15);

    // Still within 4 points: the panel stays.
    showSimulatorAt({ 600.5, 100, 400, 800 });
    // The target shifted by 0.5 points, from 300 to 300.5.
    scheduler->advance(Clock::fromSeconds(0.15));
    EXPECT_EQ(moves.size(), 1u);
    // The window is dragged: passes every 0.05 s, short linear moves.
    showSimulatorAt({ 700, 100, 400, 800 });
    // The target is now x = 400, 100 points from the panel.
    scheduler->advance(Clock::fromSeconds(0.15));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_TRUE(moves[1].linear);
    EXPECT_DOUBLE_EQ(moves[1].seconds, 0.1);
    EXPECT_DOUBLE_EQ(attachment->pollInterval(), 0.05);
    // At rest for more than a second, polling slows down again.
    scheduler->advance(Clock::fromSeconds(1.5));
    EXPECT_FALSE(attachment->isSimulatorMoving());

    // Too close to the left edge: it docks on the right.
    showSimulatorAt({ 10, 100, 400, 800 });
    // Docking on the left would need x = 10 - 280 - 20 = -290, outside the visible area that
    // starts at 0. On the right the panel spans 430 to 710 and fits.
    scheduler->advance(Clock::fromSeconds(0.3));
    EXPECT_EQ(moves.back().origin.x(), 10 + 400 + 20);
}

TEST_F(SimulatorWindowAttachmentTest, ALostWindowIsRetriedAndReportedInStages)
{
    auto attachment = make();
    attachment->attach(panel());
    showSimulatorAt({ 600, 100, 400, 800 });
    scheduler->runPending();
    ASSERT_TRUE(attachment->isAttached());

    hosts->windows = std::vector<HostApplications::Window> {};
    // Remembers the position so that reports from the first attachment are skipped.
    const auto from = reports.size();
    // Twelve steps of 0.05 s give 0.6 s, enough for three failed passes. The loop below keeps the
    // first three messages and ignores later ones.
    for (int step = 0; step < 12; ++step)
        scheduler->advance(Clock::fromSeconds(0.05));
    QStringList seen;
    for (auto i = from; i < reports.size() && seen.size() < 3; ++i)
        seen << reports[i].second;
    EXPECT_EQ(seen,
        (QStringList {
            "Temporary connection issue (1/3)", "Temporary connection issue (2/3)", "Connection lost - will retry" }));
    EXPECT_FALSE(attachment->isAttached());
    // Searching for 30 s, then "Unable to find" at every third failed pass.
    scheduler->advance(Clock::fromSeconds(0.75));
    EXPECT_EQ(attachment->statusMessage(), "Searching for iPhone 16...");
    scheduler->advance(Clock::fromSeconds(30));
    QStringList later;
    // Where the 30 s end within the cycle of three is left open, so three passes in a row are
    // collected and one of them must carry the message.
    for (int pass = 0; pass < 3; ++pass) {
        scheduler->advance(Clock::fromSeconds(0.25));
        later << attachment->statusMessage();
    }
    EXPECT_TRUE(later.contains("Unable to find iPhone 16"));
    // It comes back.
    showSimulatorAt({ 600, 100, 400, 800 });
    scheduler->advance(Clock::fromSeconds(0.25));
    // One pass at the search interval is enough to attach again.
    EXPECT_TRUE(attachment->isAttached());

    // Activating the Simulator brings the panel forward; stopping ends the polling.
    attachment->handleApplicationActivation(FakeHostApplications::simulatorApp(42));
    EXPECT_EQ(presented, 1);
    attachment->stop();
    EXPECT_FALSE(attachment->isAttached());
    // Counted after stop(), so a report made by stopping itself is not held against the check.
    // Five seconds would cover many polling intervals.
    const auto before = reports.size();
    scheduler->advance(Clock::fromSeconds(5));
    EXPECT_EQ(reports.size(), before);
}
