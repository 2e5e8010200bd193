/*
 * Checks which picture the announcement popover chooses, when an announcement is offered, what its
 * buttons do and how the dismiss button looks. The choice and the offer are decided by functions
 * that take all they need as arguments; the rest is checked on built popovers whose children are
 * found by object name. The test for links replaces a hook in the shared ShellHooks state and has
 * to put it back before it ends.
 */
#include "WidgetEvents.h"
#include "app/shell/ShellHooks.h"
#include "app/welcome/WhatsNewPopover.h"
#include "tests/support/InkShare.h"
#include "ui/InkButtonStyle.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The optional parts start empty, so a test fills in just those it is about. The identifier
// "layers-2" is what the dismissal test compares against.
WhatsNewPopover::Announcement announcement()
{
    return { QStringLiteral("layers-2"), QStringLiteral("Layers"), QStringLiteral("Stack text and images."),
        std::nullopt, std::nullopt, std::nullopt };
}

} // namespace

TEST(WhatsNewPopover, PictureAssetWinsOverSymbol)
{
    // Answers for a single shipped name, which keeps the choice independent of the application's
    // real resources.
    const auto shipped = [](const QString &name) { return name == QStringLiteral("WhatsNew"); };
    auto both = announcement();
    both.assetImage = QStringLiteral("WhatsNew");
    both.systemImage = QStringLiteral("sparkles");
    EXPECT_EQ(WhatsNewPopover::pictureFor(both, shipped), WhatsNewPopover::Picture::asset);
    auto symbol = announcement();
    symbol.systemImage = QStringLiteral("sparkles");
    EXPECT_EQ(WhatsNewPopover::pictureFor(symbol, shipped), WhatsNewPopover::Picture::symbol);
    EXPECT_EQ(WhatsNewPopover::pictureFor(announcement(), shipped), WhatsNewPopover::Picture::none);
    // Still carries the symbol copied from `both`, so an asset name without a picture falls back
    // to it and not to `none`.
    auto unshipped = both;
    unshipped.assetImage = QStringLiteral("NoSuchPicture");
    EXPECT_EQ(WhatsNewPopover::pictureFor(unshipped, shipped), WhatsNewPopover::Picture::symbol);
}

// The application ships no picture for the current announcement's asset name: its symbol
// stands there rather than an empty frame.
TEST(WhatsNewPopover, TheCurrentAnnouncementShowsItsSymbolWhereNoPictureShips)
{
    const auto &current = FeatureAnnouncement::current();
    // Stops here if a part is absent, since the lines below dereference all three.
    ASSERT_TRUE(current && current->assetImage && current->systemImage);
    ASSERT_FALSE(WhatsNewPopover::shipsAssetImage(*current->assetImage));
    WhatsNewPopover popover(*current, {});
    EXPECT_FALSE(popover.findChild<QLabel *>(QStringLiteral("whatsNew.assetImage")));
    const auto *picture = popover.findChild<QLabel *>(QStringLiteral("whatsNew.symbolImage"));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(picture->height(), 120);
}

TEST(WhatsNewPopover, OfferedUntilThisAnnouncementIsDismissed)
{
    EXPECT_TRUE(FeatureAnnouncement::isOffered(announcement(), QString()));
    // An earlier dismissal, "layers-1", does not hold back "layers-2": only an equal identifier
    // does.
    EXPECT_TRUE(FeatureAnnouncement::isOffered(announcement(), QStringLiteral("layers-1")));
    EXPECT_FALSE(FeatureAnnouncement::isOffered(announcement(), QStringLiteral("layers-2")));
    EXPECT_FALSE(FeatureAnnouncement::isOffered(std::nullopt, QString()));
}

TEST(WhatsNewPopover, ReturnDismissesAndLearnMoreOnlyOpensThePage)
{
    // A copy of all the hooks. It is restored below because the replacement refers to `opened`,
    // which ends with this test.
    const ShellHooks saved = ShellHooks::current();
    QList<QUrl> opened;
    ShellHooks::current().openURL = [&](const QUrl &url) { opened.append(url); };
    int gotIt = 0;
    auto withLink = announcement();
    withLink.learnMoreURL = QUrl(QStringLiteral("https://example.invalid/layers"));
    WhatsNewPopover popover(withLink, [&] { ++gotIt; });
    ASSERT_TRUE(WidgetEvents::showExposed(&popover));
    EXPECT_EQ(popover.width(), WhatsNewPopover::popoverWidth);

    popover.findChild<QPushButton *>(QStringLiteral("whatsNew.learnMore"))->click();
    EXPECT_EQ(opened, QList<QUrl> { *withLink.learnMoreURL });
    // Opening the page must not count as dismissing, so the counter stays at 0 until Return is
    // pressed.
    EXPECT_EQ(gotIt, 0);

    // Sent to the popover and not to the button, so this covers the keyboard route to dismissal.
    WidgetEvents::keyClick(&popover, Qt::Key_Return);
    EXPECT_EQ(gotIt, 1);
    ShellHooks::current() = saved;

    WhatsNewPopover plain(announcement(), {});
    // Without a link the button is not created at all, rather than hidden.
    EXPECT_FALSE(plain.findChild<QPushButton *>(QStringLiteral("whatsNew.learnMore")));
}

// "Dismiss" is the popover's primary action and looks like every other one: an ink capsule
// with semibold text, padded as a regular ink button.
TEST(WhatsNewPopover, DismissIsAnInkButton)
{
    WhatsNewPopover popover(announcement(), {});
    ASSERT_TRUE(WidgetEvents::showExposed(&popover));
    auto *dismiss = popover.findChild<QPushButton *>(QStringLiteral("whatsNew.dismiss"));
    ASSERT_TRUE(dismiss);
    EXPECT_GT(TestSupport::inkShare(*dismiss), 0.4);
    EXPECT_EQ(dismiss->font().weight(), QFont::DemiBold);
    const auto metrics = InkButtonStyle::metrics(InkButtonStyle::ControlSize::Regular);
    // Measured with mnemonics in mind: an ampersand that marks a shortcut letter adds no width.
    const QSize text = QFontMetrics(dismiss->font()).size(Qt::TextShowMnemonic, dismiss->text());
    // Padding counts once for each side. These are lower bounds, which leave room for a frame.
    EXPECT_GE(dismiss->sizeHint().width(), text.width() + 2 * metrics.horizontalPadding);
    EXPECT_GE(dismiss->sizeHint().height(), text.height() + 2 * metrics.verticalPadding);
}
