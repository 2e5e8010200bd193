/*
 * Drives the connected clients list with a clock the test moves by hand and a manual scheduler, so
 * the relative times in the row texts are exact, and checks the state badge's colors for waiting
 * and active clients in both schemes. The clock decides what a text says and the scheduler when it
 * is refreshed, so a test has to move both.
 */
#include "agent/ui/MCPClientStateBadge.h"
#include "agent/ui/MCPConnectedClientsList.h"
#include "platform/ManualScheduler.h"

#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

const QDateTime start(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);

TEST(MCPConnectedClientsList, rowsShowOnlyTheLinesAClientHas)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    QDateTime now = start.addSecs(5);
    MCPConnectedClientsList list(scheduler, [&now] { return now; });
    // The empty third argument is what makes this client read as still initializing. The active
    // one has a date there, and its last activity lies 120 seconds before start: 125 seconds
    // before now, shown as 2 minutes.
    const auto waiting = MCPConnectedClient::make(QUuid::createUuid(), start, {}, start, {}, {}, {});
    const auto active = MCPConnectedClient::make(QUuid::createUuid(), start, start, start.addSecs(-120),
        QString("tools/list"), nlohmann::json { { "name", "codex" }, { "title", "Codex" }, { "version", "1.2" } },
        nlohmann::json { { "roots", nlohmann::json::object() } });
    list.setClients({ waiting, active });

    // Built from local time and the default locale, so the expectation holds in any time zone.
    const QString connected = "Connected " + QLocale().toString(start.toLocalTime(), QLocale::ShortFormat);
    const auto rows = list.rowTexts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
        (QStringList { "Connecting client", "Initializing", "Waiting for initialize request", connected,
            "Last activity 5 seconds ago" }));
    EXPECT_EQ(rows[1],
        (QStringList { "Codex", "Active", "codex \u2022 v1.2", "Capabilities: roots", "Last request: tools/list",
            connected, "Last activity 2 minutes ago" }));

    // The activity line moves on by itself.
    now = now.addSecs(60);
    // The waiting client's activity is now 65 seconds old, shown as 1 minute.
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(list.rowTexts()[0].last(), "Last activity 1 minute ago");

    list.resize(420, list.sizeHint().height());
    list.grab().save(QDir::currentPath() + "/agent-connected-clients.png");

    list.setClients({});
    EXPECT_TRUE(list.rowTexts().empty());
    // An empty list must leave no refresh waiting in the scheduler.
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

TEST(MCPClientStateBadge, colorsFollowStateAndScheme)
{
    const auto lightWaiting = MCPClientStateBadge::colors(false, false);
    EXPECT_EQ(lightWaiting.foreground, QColor::fromRgbF(0.63f, 0.37f, 0.0f));
    EXPECT_EQ(lightWaiting.background, QColor::fromRgbF(0.99f, 0.95f, 0.86f));
    EXPECT_NEAR(lightWaiting.outline.alphaF(), 0.18, 0.01);
    const auto lightActive = MCPClientStateBadge::colors(true, false);
    EXPECT_EQ(lightActive.foreground, QColor::fromRgbF(0.08f, 0.46f, 0.20f));
    const auto darkActive = MCPClientStateBadge::colors(true, true);
    EXPECT_NEAR(darkActive.background.alphaF(), 0.14, 0.01);
    EXPECT_NEAR(darkActive.outline.alphaF(), 0.35, 0.01);
    // QColor::rgb() leaves the alpha out, so this compares the hue alone: the dark background is
    // the foreground color at 14 percent opacity.
    EXPECT_EQ(darkActive.background.rgb(), darkActive.foreground.rgb());
    EXPECT_NE(MCPClientStateBadge::colors(false, true).foreground, darkActive.foreground);
}

} // namespace
