/*
 * Covers help tips in three forms: a plain rich tip, a popover attached to a widget, and an info
 * button with its own popover. Enter and leave events are sent by hand and time moves through
 * ui.advance, so the opening and closing delays are tested exactly, without waiting. The last test
 * calculates popover frames without any widget.
 */
#include "UiTestSupport.h"
#include "ui/GMInfoTooltip.h"
#include "ui/GMPopover.h"
#include "ui/GMTooltip.h"
#include "ui/RichTipModifier.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a shown window with one button to hang a tip on. Members are destroyed in
// reverse order, so the window and its children go before ui.
class GMTooltipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        auto *layout = new QVBoxLayout(window.get());
        target = new QPushButton(u"Target"_s, window.get());
        layout->addWidget(target);
        window->show();
    }

    // The defaulted text makes a link complete as soon as an address is given; passing nullopt for
    // it leaves the address without a link.
    GMTooltip::Config config(bool sticky, std::optional<QUrl> url, std::optional<QString> text = u"Learn more"_s)
    {
        GMTooltip::Config c;
        c.title = u"Title"_s;
        c.message = u"Message"_s;
        c.sticky = sticky;
        c.learnMoreURL = std::move(url);
        c.learnMoreText = std::move(text);
        return c;
    }

    // Sends a left-button release with no press before it. QPushButton emits no clicked signal for
    // that, so the tip has to notice the click from the event itself.
    void click()
    {
        const QPointF inside(2, 2);
        QMouseEvent release(QEvent::MouseButtonRelease, inside, target->mapToGlobal(inside), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }

    ManualUi ui;
    std::unique_ptr<QWidget> window;
    QPushButton *target = nullptr;
};

TEST_F(GMTooltipTest, APlainTipIsARichTipAndNeverAPopover)
{
    auto c = config(false, std::nullopt);
    c.icon = u"character.cursor.ibeam"_s;
    const GMTooltip *tooltip = GMTooltip::attach(target, c);
    const RichTipModifier *modifier = RichTipModifier::find(target);
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(modifier->tip(),
        (RichTipContent { .title = u"Title"_s, .message = u"Message"_s, .icon = u"character.cursor.ibeam"_s }));
    sendEnter(target);
    ui.advance(1);
    EXPECT_FALSE(tooltip->isPresented());
    EXPECT_EQ(tooltip->popover(), nullptr);
}

TEST_F(GMTooltipTest, FormIsChosenByTheAddressAlone)
{
    // Sticky or an address is enough for a popover; with neither, the tip stays a rich tip.
    EXPECT_FALSE(GMTooltip::usesPopover(false, std::nullopt));
    EXPECT_TRUE(GMTooltip::usesPopover(true, std::nullopt));
    EXPECT_TRUE(GMTooltip::usesPopover(false, QUrl(u"https://glimmet.example/"_s)));
}

TEST_F(GMTooltipTest, StickyOpensAfterTheDelayAndStaysUntilClosed)
{
    GMTooltip *tooltip = GMTooltip::attach(target, config(true, std::nullopt));
    sendEnter(target);
    // 0.09 + 0.01 makes 0.1 s: still closed just before the delay is over, open right on it.
    ui.advance(0.09);
    EXPECT_FALSE(tooltip->isPresented());
    ui.advance(0.01);
    ASSERT_TRUE(tooltip->isPresented());
    sendLeave(target);
    ui.advance(5);
    EXPECT_TRUE(tooltip->isPresented());
    auto *close = tooltip->popover()->findChild<QToolButton *>(u"tooltip.closeButton"_s);
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(tooltip->isPresented());
    // Closing hides the popover but keeps the object, so it can still be queried.
    EXPECT_FALSE(tooltip->popover()->isVisible());
}

TEST_F(GMTooltipTest, EscapeOrTheViewDisappearingClosesIt)
{
    GMTooltip *tooltip = GMTooltip::attach(target, config(true, std::nullopt));
    sendEnter(target);
    ui.advance(0.1);
    ASSERT_TRUE(tooltip->isPresented());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the window, not to the target or the popover, so the tip must listen there.
    QCoreApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(tooltip->isPresented());

    sendEnter(target);
    ui.advance(0.1);
    ASSERT_TRUE(tooltip->isPresented());
    target->hide();
    EXPECT_FALSE(tooltip->isPresented());
}

TEST_F(GMTooltipTest, WithALinkItClosesOnLeavingExceptJustAfterAClick)
{
    GMTooltip *tooltip = GMTooltip::attach(target, config(false, QUrl(u"https://glimmet.example/docs"_s)));
    sendEnter(target);
    ui.advance(0.1);
    ASSERT_TRUE(tooltip->isPresented());
    sendLeave(target);
    EXPECT_FALSE(tooltip->isPresented());

    sendEnter(target);
    ui.advance(0.1);
    ASSERT_TRUE(tooltip->isPresented());
    click();
    // The leave comes 0.3 s after the click and does not close the tip at once. It closes by
    // itself 0.3 + 0.59 + 0.01 = 0.9 s after the click, with no second leave event.
    ui.advance(0.3);
    sendLeave(target);
    EXPECT_TRUE(tooltip->isPresented());
    ui.advance(0.59);
    EXPECT_TRUE(tooltip->isPresented());
    ui.advance(0.01);
    EXPECT_FALSE(tooltip->isPresented());
    EXPECT_NE(tooltip->popover()->findChild<QLabel *>(u"tooltip.learnMore"_s), nullptr);
}

TEST_F(GMTooltipTest, LeavingBeforeTheDelayCancelsTheOpening)
{
    GMTooltip *tooltip = GMTooltip::attach(target, config(true, std::nullopt));
    sendEnter(target);
    ui.advance(0.05);
    sendLeave(target);
    ui.advance(1);
    EXPECT_FALSE(tooltip->isPresented());
}

TEST_F(GMTooltipTest, AnAddressWithoutTextShowsNoLink)
{
    GMTooltip *tooltip = GMTooltip::attach(target, config(false, QUrl(u"https://glimmet.example/"_s), std::nullopt));
    sendEnter(target);
    ui.advance(0.1);
    ASSERT_TRUE(tooltip->isPresented());
    EXPECT_EQ(tooltip->popover()->findChild<QLabel *>(u"tooltip.learnMore"_s), nullptr);
}

TEST_F(GMTooltipTest, InfoTooltipOpensOnMereHoverAndStays)
{
    GMInfoTooltip::Config c;
    c.tip = { .title = u"Keywords"_s, .message = u"Separate them with commas"_s };
    c.sticky = true;
    auto *info = new GMInfoTooltip(new QLabel(u"Keywords"_s), c, window.get());
    window->layout()->addWidget(info);
    ASSERT_NE(info->infoButton(), nullptr);
    EXPECT_EQ(info->infoButton()->accessibleName(), u"Keywords"_s);
    // Unlike the attached tip, this one opens on the enter event itself, before the clock is
    // advanced.
    sendEnter(info->infoButton());
    EXPECT_TRUE(info->isPresented());
    sendLeave(info->infoButton());
    EXPECT_TRUE(info->isPresented());
    // Pressing never closes it.
    info->infoButton()->click();
    EXPECT_TRUE(info->isPresented());
    auto *close = info->popover()->findChild<QToolButton *>(u"infoTooltip.closeButton"_s);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), u"Close help"_s);
    close->click();
    EXPECT_FALSE(info->isPresented());
}

TEST_F(GMTooltipTest, PlainInfoTooltipPutsARichTipOnItsGlyph)
{
    GMInfoTooltip::Config c;
    c.tip = { .title = u"Scale"_s, .shortcut = Qt::CTRL | Qt::Key_Plus };
    auto *label = new QLabel(u"Scale"_s);
    auto *info = new GMInfoTooltip(label, c, window.get());
    // Without sticky there is no button here; a glyph carries the tip instead.
    EXPECT_EQ(info->infoButton(), nullptr);
    auto *glyph = info->findChild<QWidget *>(u"richTip.infoGlyph"_s);
    ASSERT_NE(glyph, nullptr);
    ASSERT_NE(RichTipModifier::find(glyph), nullptr);
    EXPECT_EQ(RichTipModifier::find(glyph)->tip(), c.tip);
    // With no message, the description is the title and the shortcut; the second plus is the key
    // itself.
    EXPECT_EQ(label->accessibleDescription(), u"Scale. Shortcut: Ctrl++."_s);
}

TEST(GMPopover, FrameOpensAtTheChosenEdgeInsideTheArea)
{
    const QRect anchor(100, 100, 40, 20);
    const QRect area(0, 0, 1000, 800);
    // Centred on the anchor with a gap of 6: x = 100 + 20 - 30 = 90 and y = 100 - 30 - 6 = 64.
    EXPECT_EQ(GMPopover::frameFor(anchor, QSize(60, 30), Qt::TopEdge, area), QRect(90, 64, 60, 30));
    EXPECT_EQ(GMPopover::frameFor(anchor, QSize(60, 30), Qt::BottomEdge, area), QRect(90, 126, 60, 30));
    EXPECT_EQ(GMPopover::frameFor(anchor, QSize(60, 30), Qt::LeftEdge, area), QRect(34, 95, 60, 30));
    EXPECT_EQ(GMPopover::frameFor(anchor, QSize(60, 30), Qt::RightEdge, area), QRect(146, 95, 60, 30));
    // Centring would give x = -25 and y = -36; both are moved to 0 to stay inside the area, even
    // though the popover then covers the anchor.
    EXPECT_EQ(GMPopover::frameFor(QRect(0, 0, 10, 10), QSize(60, 30), Qt::TopEdge, area), QRect(0, 0, 60, 30));
}

} // namespace
