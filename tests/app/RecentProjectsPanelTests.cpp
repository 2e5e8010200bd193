/*
 * Checks the recent-projects panel: which paths it keeps, how it shortens folders, and how its
 * rows follow the list, the clicks and the pointer. The fixture hands the panel callbacks that
 * read `recent` and append to `opened`, so a test changes the one and reads the other. A change to
 * `recent` shows after the panel is reloaded or shown.
 */
#include "WidgetEvents.h"
#include "app/welcome/RecentProjectsPanel.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

QStringList projects(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("/home/name/Shots/P%1.glimmet").arg(i));
    return paths;
}

// The callbacks capture `this`, so the fixture must stay where it was built. Both lists are
// declared before the panel, so they exist before it and outlast it.
struct PanelFixture {
    QStringList recent;
    QStringList opened;
    RecentProjectsPanel panel { {
        .onOpenRecent = [this](const QString &path) { opened.append(path); },
        .onShowInFiles = {},
        .recentPaths = [this] { return recent; },
    } };

    QList<QWidget *> rows() const { return panel.findChildren<QWidget *>(QStringLiteral("recentProjects.row")); }
};

} // namespace

TEST(RecentProjectsPanel, KeepsOnlyProjectsInTheirOrderWhateverTheCase)
{
    const QStringList recent { QStringLiteral("/a/One.glimmet"), QStringLiteral("/a/photo.png"),
        QStringLiteral("/a/Two.GLIMMET"), QStringLiteral("/a/glimmet"), QStringLiteral("/a/Three.glimmet.zip"),
        QStringLiteral("/a/Four.Glimmet") };
    // The ending has to be ".glimmet" with its dot, in any case: "/a/glimmet" lacks the dot and
    // "Three.glimmet.zip" ends in something else.
    EXPECT_EQ(RecentProjectsPanel::projectsFrom(recent),
        (QStringList {
            QStringLiteral("/a/One.glimmet"), QStringLiteral("/a/Two.GLIMMET"), QStringLiteral("/a/Four.Glimmet") }));
}

TEST(RecentProjectsPanel, FolderTextShortensTheHomeFolder)
{
    // Cutting "/Users/name" off the folder "/Users/names" leaves "s", hence "~s". With an empty
    // home folder the path stays whole.
    const struct {
        const char *path;
        const char *home;
        const char *shown;
    } cases[] = {
        { "/Users/name/Documents/Shots/App.glimmet", "/Users/name", "~/Documents/Shots" },
        { "/Users/name/App.glimmet", "/Users/name", "~" },
        { "/Volumes/External/Shots/App.glimmet", "/Users/name", "/Volumes/External/Shots" },
        // A plain text prefix, as the folder is only shown.
        { "/Users/names/App.glimmet", "/Users/name", "~s" },
        { "/Users/name/App.glimmet", "", "/Users/name" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecentProjectsPanel::folderDisplayPath(QString::fromUtf8(c.path), QString::fromUtf8(c.home)),
            QString::fromUtf8(c.shown))
            << c.path;
}

TEST(RecentProjectsPanel, WithoutProjectsShowsTheEmptyStateAndNoList)
{
    PanelFixture f;
    // The list has an entry but no project, so it must count as empty.
    f.recent = { QStringLiteral("/a/photo.png") };
    f.panel.reloadRecents();
    EXPECT_TRUE(f.panel.findChild<QWidget *>(QStringLiteral("recentProjects.empty")));
    EXPECT_FALSE(f.panel.findChild<QScrollArea *>());
    EXPECT_TRUE(f.rows().isEmpty());
    // The header and the empty state carry their symbols.
    for (const char *name : { "recentProjects.headerIcon", "recentProjects.emptySymbol" }) {
        const auto *symbol = f.panel.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_TRUE(symbol) << name;
        EXPECT_FALSE(symbol->pixmap().isNull()) << name;
    }
}

TEST(RecentProjectsPanel, ShowsAtMostTwelveRowsAndOpensTheClickedOne)
{
    PanelFixture f;
    f.recent = projects(15);
    f.panel.resize(277, 420);
    ASSERT_TRUE(WidgetEvents::showExposed(&f.panel));
    const auto rows = f.rows();
    ASSERT_EQ(rows.size(), 12);
    EXPECT_FALSE(f.panel.findChild<QWidget *>(QStringLiteral("recentProjects.empty")));
    // The limit applies to the rows alone; the panel still knows all 15.
    EXPECT_EQ(f.panel.recents().size(), 15);

    WidgetEvents::click(rows[1], QPoint(20, 20));
    EXPECT_EQ(f.opened, QStringList { f.recent[1] });
}

TEST(RecentProjectsPanel, ReadsTheListAgainWhenShownOrReloaded)
{
    PanelFixture f;
    f.panel.reloadRecents();
    EXPECT_TRUE(f.panel.recents().isEmpty());
    f.recent = projects(2);
    // No reload is called here, so showing the panel has to read the list itself.
    f.panel.show();
    EXPECT_EQ(f.panel.recents(), f.recent);
    f.recent = projects(1);
    f.panel.reloadRecents();
    // Counted with no event loop turn after the reload, so the old rows must be gone by the time
    // it returns.
    EXPECT_EQ(f.rows().size(), 1);
}

TEST(RecentProjectsPanel, LeavingARowClearsTheHighlight)
{
    PanelFixture f;
    f.recent = projects(2);
    f.panel.resize(277, 420);
    ASSERT_TRUE(WidgetEvents::showExposed(&f.panel));
    QWidget *row = f.rows().first();
    // Enter and leave are sent straight to the row, so the real pointer's place does not matter.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(row, &enter);
    EXPECT_EQ(f.panel.hovered(), f.recent[0]);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_TRUE(f.panel.hovered().isEmpty());
}
