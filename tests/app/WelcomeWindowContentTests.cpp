/*
 * Drives the welcome window through clicks and keys and checks which callback runs and whether the
 * window was still visible at that moment; the later tests measure its layout and painting. Each
 * fixture builds and shows its own window, and the action tests compare its log of calls. An entry
 * ending in " shown" was made while the window was visible, so a bare entry proves that the window
 * had been hidden first. Tests that send mouse or key events to the window wait until it is
 * exposed before they do so.
 */
#include "WidgetEvents.h"
#include "app/welcome/RecentProjectsPanel.h"
#include "app/welcome/WelcomeSplashContent.h"
#include "app/welcome/WelcomeWindowContent.h"
#include "ui/TextStyles.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Matches the whole title exactly, ellipsis included, and answers null when no button has it. The
// window keeps ownership of the button.
QPushButton *button(QWidget &window, const QString &text)
{
    for (auto *candidate : window.findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Records each action with whether the window was still visible when it ran.
struct WelcomeFixture {
    QStringList calls;
    QStringList recent { QStringLiteral("/p/App.glimmet") };
    // Declared last and so destroyed first: the callbacks it is given reach `calls` and `recent`
    // through `this`.
    std::unique_ptr<WelcomeWindowContent> window;

    WelcomeFixture()
    {
        // Makes a callback that logs a fixed name. It holds the fixture's address, so a fixture
        // must stay where it was built.
        const auto record = [this](const char *name) { return [this, name] { note(QString::fromUtf8(name)); }; };
        WelcomeWindowContent::Actions actions;
        actions.didDismiss = record("dismiss");
        actions.newDocument = record("new");
        actions.openDocument = record("open");
        actions.openRecent = [this](const QString &path) { note(QStringLiteral("recent ") + path); };
        actions.openTutorials = record("tutorials");
        actions.recentPaths = [this] { return recent; };
        window = std::make_unique<WelcomeWindowContent>(std::move(actions));
        window->show();
    }
    void note(const QString &call)
    {
        // With the window open "tutorials" is logged as "tutorials shown"; once it is hidden the
        // same call is logged as "tutorials".
        calls.append(call + (window->isVisible() ? QStringLiteral(" shown") : QString()));
    }
};

} // namespace

TEST(WelcomeWindowContent, EveryDocumentActionClosesTheWindowFirst)
{
    const struct {
        const char *button;
        const char *call;
    } cases[] = {
        { "Create New Project\u2026", "new" },
        { "Open Existing Project\u2026", "open" },
    };
    for (const auto &c : cases) {
        // A new fixture for each case, since the action closes the window and the log must start
        // empty.
        WelcomeFixture f;
        QPushButton *target = button(*f.window, QString::fromUtf8(c.button));
        ASSERT_TRUE(target) << c.button;
        target->click();
        // Comparing the whole list also proves that closing for an action does not report a
        // dismissal as well.
        EXPECT_EQ(f.calls, QStringList { QString::fromUtf8(c.call) });
        EXPECT_FALSE(f.window->isVisible());
    }

    WelcomeFixture f;
    ASSERT_TRUE(WidgetEvents::showExposed(f.window.get()));
    const auto rows = f.window->findChildren<QWidget *>(QStringLiteral("recentProjects.row"));
    ASSERT_EQ(rows.size(), 1);
    // The position is in the row's own coordinates, and the press and release go straight to the
    // row.
    WidgetEvents::click(rows[0], QPoint(20, 20));
    EXPECT_EQ(f.calls, QStringList { QStringLiteral("recent /p/App.glimmet") });
}

TEST(WelcomeWindowContent, TutorialsLeavesTheWindowOpen)
{
    WelcomeFixture f;
    button(*f.window, QStringLiteral("Tutorials"))->click();
    // The suffix is what shows that the window was still open when the callback ran.
    EXPECT_EQ(f.calls, QStringList { QStringLiteral("tutorials shown") });
}

TEST(WelcomeWindowContent, EscapeClosesLikeTheCloseButton)
{
    WelcomeFixture f;
    ASSERT_TRUE(WidgetEvents::showExposed(f.window.get()));
    WidgetEvents::keyClick(f.window.get(), Qt::Key_Escape);
    // One bare entry: the dismissal is reported once, after the window has been hidden.
    EXPECT_EQ(f.calls, QStringList { QStringLiteral("dismiss") });
    EXPECT_FALSE(f.window->isVisible());

    WelcomeFixture clicked;
    // Looked up by type alone, so the accessible name below confirms that this is the close
    // button.
    auto *close = clicked.window->findChild<QToolButton *>();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close"));
    close->click();
    EXPECT_EQ(clicked.calls, QStringList { QStringLiteral("dismiss") });

    // Closed by the window manager.
    WelcomeFixture closed;
    closed.window->close();
    EXPECT_EQ(closed.calls, QStringList { QStringLiteral("dismiss") });
}

TEST(WelcomeWindowContent, CardLayout)
{
    WelcomeFixture f;
    EXPECT_EQ(f.window->size(), WelcomeSplashContent::cardSize);
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Welcome to Glimmet"));
    // 277.2 is 42 percent of 660. The same share of 400 would be 168, so the 220 expected next
    // shows a lower limit at work.
    EXPECT_DOUBLE_EQ(WelcomeSplashContent::recentsPanelWidth(660), 277.2);
    EXPECT_DOUBLE_EQ(WelcomeSplashContent::recentsPanelWidth(400), 220);
    EXPECT_EQ(f.window->splash()->recentProjects()->width(), 277);
    // Only the first button carries the identifier.
    const auto identified = f.window->findChildren<QPushButton *>(QStringLiteral("welcome.createNewProjectButton"));
    ASSERT_EQ(identified.size(), 1);
    EXPECT_EQ(identified[0]->text(), QStringLiteral("Create New Project\u2026"));
    // The close symbol at 18 points, 10 in from the corner; the tagline in the callout style.
    auto *close = f.window->findChild<QToolButton *>(QStringLiteral("welcome.closeButton"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->iconSize(), QSize(18, 18));
    EXPECT_EQ(close->pos(), QPoint(10, 10));
    auto *tagline = f.window->findChild<QLabel *>(QStringLiteral("welcome.tagline"));
    ASSERT_TRUE(tagline);
    EXPECT_EQ(tagline->font(), TextStyles::font(TextStyles::Style::callout, f.window->font()));
}

// The recents column darkens the card up to its edge but keeps the card's rounded corners.
TEST(WelcomeWindowContent, TheRecentsColumnKeepsTheCardsRightCornersRound)
{
    WelcomeFixture f;
    auto *recents = f.window->splash()->recentProjects();
    QImage picture(recents->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Empty flags leave out the window background and the child widgets, which the default flags
    // would paint. Only the panel's own painting reaches the transparent picture, so an alpha of 0
    // means that the panel left that pixel alone.
    recents->render(&picture, {}, {}, QWidget::RenderFlags());
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    EXPECT_EQ(qAlpha(picture.pixel(right, bottom)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(right, 0)), 0);
    // The left edge meets the rest of the card and stays square. One corner radius in from the
    // right, the bottom edge is past the curve and must be painted too.
    EXPECT_GT(qAlpha(picture.pixel(0, bottom)), 0);
    EXPECT_GT(qAlpha(picture.pixel(right - WelcomeSplashContent::cornerRadius, bottom)), 0);
}

// Each button is as wide as its title and symbol need, and the three share one width.
TEST(WelcomeWindowContent, TheButtonsShowTheirWholeTitles)
{
    WelcomeFixture f;
    // Lets pending layout work finish before the widths are read.
    QApplication::processEvents();
    QList<QPushButton *> buttons;
    for (const char *name :
        { "welcome.createNewProjectButton", "welcome.openExistingProjectButton", "welcome.tutorialsButton" }) {
        auto *target = f.window->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(target) << name;
        buttons.append(target);
        EXPECT_FALSE(target->icon().isNull()) << name;
        // The bare content, without any spacing. The 30 added below is 24 for the two paddings and
        // 6 for the gap and frame.
        const int needed = target->fontMetrics().horizontalAdvance(target->text()) + target->iconSize().width();
        // Padding of 12 on either side, the gap between symbol and title and the frame.
        EXPECT_GE(target->width(), needed + 30) << name;
        EXPECT_GE(target->width(), target->sizeHint().width()) << name;
        EXPECT_LE(target->width(), 320) << name;
    }
    EXPECT_EQ(buttons[0]->width(), buttons[1]->width());
    EXPECT_EQ(buttons[1]->width(), buttons[2]->width());
}
