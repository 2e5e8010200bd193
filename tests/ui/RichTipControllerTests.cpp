/*
 * Drives rich tips through hovering, clicks, window changes and content changes, and checks when a
 * tip appears and when it goes. RichTipModifier ties a tip to a widget, and the RichTipController
 * found for the window shows one anchor at a time in its panel. Time moves through
 * ManualUi::advance(), in seconds, so the delays are tested without real waiting. A typical test
 * sends an enter event, advances by a delay and asks shows().
 */
#include "UiTestSupport.h"
#include "ui/PassivePanel.h"
#include "ui/RichTipController.h"
#include "ui/RichTipModifier.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A shown window with two buttons, each carrying a tip. The first tip has a message and the second
// a title alone, which the tests of the plain tooltip and accessible text rely on.
class RichTipControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        auto *layout = new QVBoxLayout(window.get());
        first = new QPushButton(u"First"_s, window.get());
        second = new QPushButton(u"Second"_s, window.get());
        layout->addWidget(first);
        layout->addWidget(second);
        window->show();
        // Handling the pending events lets the layout place the buttons before a tip is positioned
        // by them.
        QCoreApplication::processEvents();
        firstTip = RichTipModifier::attach(first, { .title = u"First"_s, .message = u"The first control"_s });
        secondTip = RichTipModifier::attach(second, { .title = u"Second"_s });
    }

    // Looked up anew on each call, because the controller goes away when the window closes. The
    // result can be null.
    RichTipController *controller() const { return RichTipController::forWindow(window.get()); }
    // True when the panel is visible and belongs to this modifier's anchor. A missing controller
    // counts as not showing, and that check has to come first.
    bool shows(const RichTipModifier *modifier) const
    {
        return controller() && controller()->visibleAnchor() == modifier->anchor().get()
            && controller()->panel()->isVisible();
    }

    // Declared before the window and so destroyed after it: the widgets and their tips are gone
    // before the manual clock is.
    ManualUi ui;
    std::unique_ptr<QWidget> window;
    // The window owns both buttons as their parent, so these pointers are valid only as long as it
    // lives.
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
    RichTipModifier *firstTip = nullptr;
    RichTipModifier *secondTip = nullptr;
};

TEST_F(RichTipControllerTest, ShowsAfterTheDelayShorterWhenEager)
{
    for (const bool eager : { false, true }) {
        // setTip() takes a whole content, so the current one is copied and changed to keep title
        // and message.
        RichTipContent tip = firstTip->tip();
        tip.eager = eager;
        firstTip->setTip(tip);
        const double delay = eager ? RichTipController::eagerShowDelay : RichTipController::showDelay;
        ui.advance(1); // well past the warm window of any earlier tip
        sendEnter(first);
        // Stops 0.01 s short of the delay, and the next step covers the rest. Together they pin
        // the delay from both sides.
        ui.advance(delay - 0.01);
        EXPECT_FALSE(shows(firstTip)) << eager;
        ui.advance(0.01);
        EXPECT_TRUE(shows(firstTip)) << eager;
        sendLeave(first);
        EXPECT_FALSE(shows(firstTip)) << "no hide delay";
    }
}

TEST_F(RichTipControllerTest, MovingOnWhileWarmShowsTheNextTipSooner)
{
    sendEnter(first);
    ui.advance(RichTipController::showDelay);
    ASSERT_TRUE(shows(firstTip));
    // Straight from a visible tip.
    sendEnter(second);
    // No leave event was sent for the first button: entering the second is enough to take the
    // visible tip down at once.
    EXPECT_EQ(controller()->visibleAnchor(), nullptr);
    ui.advance(RichTipController::warmShowDelay);
    EXPECT_TRUE(shows(secondTip));
    // Within 0.4 s of a hide.
    sendLeave(second);
    // 0.3 s lies inside the 0.4 s window, so the short delay still applies. The 0.5 s used further
    // down lies outside it.
    ui.advance(0.3);
    sendEnter(first);
    ui.advance(RichTipController::warmShowDelay);
    EXPECT_TRUE(shows(firstTip));
    // Later than that, the full delay again.
    sendLeave(first);
    ui.advance(0.5);
    sendEnter(second);
    ui.advance(RichTipController::warmShowDelay);
    EXPECT_FALSE(shows(secondTip));
    // The warm delay has already passed without a tip, so this step takes the total beyond the
    // full delay.
    ui.advance(RichTipController::showDelay);
    EXPECT_TRUE(shows(secondTip));
}

TEST_F(RichTipControllerTest, HoveringTheVisibleTipAgainChangesNothing)
{
    sendEnter(first);
    ui.advance(RichTipController::showDelay);
    ASSERT_TRUE(shows(firstTip));
    // An unchanged generation shows that the repeated enter neither hid the tip nor scheduled a
    // new show.
    const qint64 generation = controller()->generation();
    sendEnter(first);
    EXPECT_EQ(controller()->generation(), generation);
    EXPECT_TRUE(shows(firstTip));
}

TEST_F(RichTipControllerTest, LeavingBeforeTheDelayShowsNothing)
{
    sendEnter(first);
    ui.advance(0.3);
    sendLeave(first);
    EXPECT_FALSE(controller()->isMonitoringEvents());
    // Gives the cancelled show ample time to fire if it were still pending.
    ui.advance(1);
    EXPECT_FALSE(shows(firstTip));
}

TEST_F(RichTipControllerTest, AClickHidesTheTipAndStillReachesItsTarget)
{
    int clicks = 0;
    // The click goes to the other button, not to the one whose tip is visible. The counter shows
    // that hiding the tip does not swallow the event.
    QObject::connect(second, &QPushButton::clicked, [&] { ++clicks; });
    sendEnter(first);
    ui.advance(RichTipController::showDelay);
    ASSERT_TRUE(shows(firstTip));
    ASSERT_TRUE(controller()->isMonitoringEvents());
    const QPointF inside(5, 5);
    QMouseEvent press(
        QEvent::MouseButtonPress, inside, second->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // QPushButton emits clicked on the release, so both events are needed, at a point inside the
    // button.
    QMouseEvent release(
        QEvent::MouseButtonRelease, inside, second->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(second, &press);
    QCoreApplication::sendEvent(second, &release);
    EXPECT_FALSE(shows(firstTip));
    EXPECT_FALSE(controller()->isMonitoringEvents());
    EXPECT_EQ(clicks, 1);
}

TEST_F(RichTipControllerTest, WindowChangesHideTheTipAndClosingRemovesTheController)
{
    sendEnter(first);
    ui.advance(RichTipController::showDelay);
    ASSERT_TRUE(shows(firstTip));
    window->resize(640, 420);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shows(firstTip));

    // A pending show whose generation went stale does nothing.
    sendEnter(second);
    // Sent by hand, so the test does not depend on the window system really moving the focus. It
    // arrives while the second tip is still waiting for its delay.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(window.get(), &deactivate);
    ui.advance(1);
    EXPECT_FALSE(shows(secondTip));

    window->close();
    EXPECT_EQ(controller(), nullptr);
}

TEST_F(RichTipControllerTest, AnInactiveApplicationShowsNoTip)
{
    ui.active = false;
    sendEnter(first);
    ui.advance(1);
    EXPECT_FALSE(shows(firstTip));
}

TEST_F(RichTipControllerTest, DisabledAndSuppressedTips)
{
    // With the button disabled the rich tip is inactive, and the plain tooltip takes over with the
    // tip's message as its text.
    first->setEnabled(false);
    EXPECT_FALSE(firstTip->isActive());
    EXPECT_EQ(first->toolTip(), u"The first control"_s);
    EXPECT_EQ(first->accessibleDescription(), u"The first control"_s);
    sendEnter(first);
    ui.advance(1);
    EXPECT_FALSE(shows(firstTip));

    // Active: the rich tip alone, never also the plain tooltip.
    first->setEnabled(true);
    EXPECT_TRUE(first->toolTip().isEmpty());
    EXPECT_EQ(second->toolTip(), QString());
    EXPECT_EQ(second->accessibleDescription(), u"Second"_s);

    // Suppressing goes further than disabling: the plain tooltip and the accessible description
    // are emptied too.
    secondTip->setTip({ .title = u"Second"_s, .suppressed = true });
    EXPECT_TRUE(second->toolTip().isEmpty());
    EXPECT_TRUE(second->accessibleDescription().isEmpty());
}

TEST_F(RichTipControllerTest, ChangesWhileVisibleRefreshInPlaceOrHide)
{
    sendEnter(first);
    ui.advance(RichTipController::showDelay);
    ASSERT_TRUE(shows(firstTip));
    // The anchor is still the same after the change but holds the new title, so the tip was
    // refreshed without a hide.
    firstTip->setTip({ .title = u"Renamed"_s });
    EXPECT_TRUE(shows(firstTip));
    EXPECT_EQ(controller()->visibleAnchor()->tip.title, u"Renamed"_s);

    firstTip->setTip({ .title = u"Renamed"_s, .suppressed = true });
    EXPECT_FALSE(shows(firstTip));

    firstTip->setTip({ .title = u"Back"_s });
    // The suppressed tip was hidden, so a new enter and the full wait bring it back.
    sendEnter(first);
    ui.advance(RichTipController::showDelay);
    ASSERT_TRUE(shows(firstTip));
    // This disables the modifier while the button itself stays enabled.
    firstTip->setEnabled(false);
    EXPECT_FALSE(shows(firstTip));
}

TEST_F(RichTipControllerTest, TheTipSitsAboveItsControlAndTakesNoInput)
{
    sendEnter(first);
    ui.advance(RichTipController::showDelay);
    ASSERT_TRUE(shows(firstTip));
    // The panel's geometry is in global coordinates, so the control's rectangle is mapped to them
    // before the two are compared.
    const QRect control(first->mapToGlobal(QPoint(0, 0)), first->size());
    const QRect panel = controller()->panel()->geometry();
    // Either side is accepted, since the room above depends on where the window was placed. The
    // gap is 7 pixels: for a control whose top is 300, the panel's bottom() is 292, and 292 + 1 +
    // 7 = 300.
    EXPECT_TRUE(panel.bottom() + 1 + 7 == control.top() || panel.top() == control.bottom() + 1 + 7)
        << panel.y() << " " << control.y();
    const Qt::WindowFlags flags = controller()->panel()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST(RichTipControllerScroll, AControlScrolledOutOfSightShowsNoTip)
{
    ManualUi ui;
    QScrollArea area;
    area.resize(200, 100);
    auto *content = new QWidget;
    content->resize(180, 2000);
    auto *button = new QPushButton(u"Far"_s, content);
    // The button starts at 1500 in a viewport at most 100 high, so no part of it is visible until
    // the area is scrolled.
    button->setGeometry(0, 1500, 100, 30);
    area.setWidget(content);
    area.show();
    QCoreApplication::processEvents();
    const auto *modifier = RichTipModifier::attach(button, { .title = u"Far away"_s });
    sendEnter(button);
    ui.advance(1);
    const RichTipController *controller = RichTipController::forWindow(&area);
    // The enter event did reach a controller, so the missing anchor below means that the tip was
    // turned down, not that nothing was listening.
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->visibleAnchor(), nullptr);
    EXPECT_NE(modifier, nullptr);
}

} // namespace
