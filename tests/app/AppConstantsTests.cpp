/*
 * Checks the app constants that are worked out at run time: the workspace switch read from the
 * arguments, the display name, the bug report link and the preview easing. The tests call
 * AppConstants directly and share no state, so they can run in any order.
 */
#include "app/services/AppConstants.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

TEST(AppConstants, ClassicWorkspaceArgumentTurnsTheFramedWorkspaceOff)
{
    const QString program = QStringLiteral("glimmet");
    EXPECT_TRUE(AppConstants::framedWorkspaceEnabled({ program }));
    // The argument has to match as a whole: a prefix match would take "=no" for the switch and
    // turn the framed workspace off here.
    EXPECT_TRUE(AppConstants::framedWorkspaceEnabled({ program, QStringLiteral("--classic-workspace=no") }));
    EXPECT_FALSE(AppConstants::framedWorkspaceEnabled({ program, QStringLiteral("--classic-workspace") }));
    EXPECT_FALSE(AppConstants::framedWorkspaceEnabled(
        { program, QStringLiteral("Doc.glimmet"), QStringLiteral("--classic-workspace") }));
}

TEST(AppConstants, DisplayNameTakesTheFirstNonEmptyName)
{
    struct Row {
        const char *display, *application, *process, *expected;
    };
    // Each row blanks one more leading name, so the second row skips the empty display name and
    // yields "Glimmet".
    const Row rows[] = {
        { "Glimmet Studio", "Glimmet", "glimmet", "Glimmet Studio" },
        { "", "Glimmet", "glimmet", "Glimmet" },
        { "", "", "glimmet", "glimmet" },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(AppConstants::appDisplayName(QString::fromLatin1(row.display), QString::fromLatin1(row.application),
                      QString::fromLatin1(row.process)),
            QString::fromLatin1(row.expected));
    }
    EXPECT_FALSE(AppConstants::appDisplayName().isEmpty());
}

TEST(AppConstants, BugReportLinkNamesTemplateVersionAndSystem)
{
    const QString system = QStringLiteral("Fedora Linux 41, linux 6.11.4");
    const auto withVersion = AppConstants::bugReportURL(QStringLiteral("1.4.0"), system);
    ASSERT_TRUE(withVersion);
    EXPECT_TRUE(withVersion->toString().startsWith(AppConstants::issueFormAddress()));
    const QUrlQuery query(*withVersion);
    // The lists compare in order, so template, version and os must stay in this sequence. Full
    // decoding turns the spaces and comma of the system text back into plain characters first.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded),
        (QList<std::pair<QString, QString>> { { QStringLiteral("template"), QStringLiteral("bug_report.yml") },
            { QStringLiteral("version"), QStringLiteral("1.4.0") }, { QStringLiteral("os"), system } }));

    const auto withoutVersion = AppConstants::bugReportURL(std::nullopt, system);
    ASSERT_TRUE(withoutVersion);
    EXPECT_FALSE(QUrlQuery(*withoutVersion).hasQueryItem(QStringLiteral("version")));
    // Without a version the item is left out rather than sent empty, which leaves template and os.
    EXPECT_EQ(QUrlQuery(*withoutVersion).queryItems().size(), 2);
    EXPECT_FALSE(AppConstants::systemVersionDescription().isEmpty());
}

TEST(AppConstants, PreviewEaseOvershootsAndSettles)
{
    const QEasingCurve curve = AppConstants::previewOvershootTimingFunction();
    EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
    EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-6);
    double peak = 0;
    // The overshoot lies between the two ends, so the curve is sampled at 101 points from 0.00 to
    // 1.00.
    for (int step = 0; step <= 100; ++step)
        peak = std::max(peak, curve.valueForProgress(step / 100.0));
    EXPECT_GT(peak, 1.0);
}

} // namespace
