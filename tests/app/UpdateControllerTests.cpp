/*
 * Checks that the shared UpdateController stays silent on a background check, while a check the
 * user asks for gives the reporter exactly one unavailable message.
 */
#include "app/shell/UpdateController.h"

#include <gtest/gtest.h>

TEST(UpdateController, ACheckReportsThatThisBuildDoesNotUpdateItself)
{
    UpdateController &updates = UpdateController::shared();
    std::vector<std::pair<QString, QString>> reports;
    updates.setReporter([&](const QString &title, const QString &message) { reports.emplace_back(title, message); });

    EXPECT_TRUE(updates.canCheckForUpdates());
    EXPECT_FALSE(updates.automaticallyChecksForUpdates());
    updates.checkForUpdatesInBackground();
    EXPECT_TRUE(reports.empty());
    updates.checkForUpdates();

    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].first, UpdateController::unavailableTitle());
    EXPECT_TRUE(reports[0].second.contains(QStringLiteral("does not update itself")));
    // The shared controller outlives this test and the reporter refers to a local vector, so it is
    // replaced before returning.
    updates.setReporter({});
}
