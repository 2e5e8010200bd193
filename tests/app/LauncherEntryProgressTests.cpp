#include "app/shell/LauncherEntryProgress.h"

#include <QVariantMap>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(LauncherEntryProgress, TheSignalCarriesTheURIAndAClampedProgress)
{
    // Progress is held between 0 and 1, and NaN counts as 0: 1.5 goes out as 1, -1 as 0. The bar
    // shows only for a value above 0.
    const struct {
        double progress;
        double sent;
        bool visible;
    } cases[] = { { 0.5, 0.5, true }, { 0, 0, false }, { 1.5, 1, true }, { -1, 0, false }, { NAN, 0, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.progress);
        const QDBusMessage message = LauncherEntryProgress::message("application://glimmet.desktop", c.progress);
        EXPECT_EQ(message.type(), QDBusMessage::SignalMessage);
        EXPECT_EQ(message.interface(), "com.canonical.Unity.LauncherEntry");
        EXPECT_EQ(message.member(), "Update");
        EXPECT_TRUE(message.path().startsWith("/com/canonical/unity/launcherentry/"));
        ASSERT_EQ(message.arguments().size(), 2);
        EXPECT_EQ(message.arguments()[0].toString(), "application://glimmet.desktop");
        const QVariantMap properties = message.arguments()[1].toMap();
        EXPECT_EQ(properties.value("progress").toDouble(), c.sent);
        EXPECT_EQ(properties.value("progress-visible").toBool(), c.visible);
    }
}

TEST(LauncherEntryProgress, SentOnlyWhereALauncherListensAndOnlyForChanges)
{
    for (const bool listening : { true, false }) {
        SCOPED_TRACE(listening);
        int asked = 0;
        QList<double> sent;
        LauncherEntryProgress::Bus bus;
        bus.hasListener = [&] {
            ++asked;
            return listening;
        };
        bus.send
            = [&](const QDBusMessage &message) { sent << message.arguments()[1].toMap().value("progress").toDouble(); };
        LauncherEntryProgress launcher(bus, "application://glimmet.desktop");
        // Two exports, with a repeated value in the first.
        for (const double progress : { 0.25, 0.25, 0.5, 1.0, 0.0, 0.5, 0.0 })
            launcher.update(progress);
        // Seven updates form two runs, each ended by 0.0, and two questions fit one per run, not
        // one per update.
        EXPECT_EQ(asked, 2);
        // The repeated 0.25 is dropped, so seven updates give six signals.
        EXPECT_EQ(sent, listening ? (QList<double> { 0.25, 0.5, 1, 0, 0.5, 0 }) : QList<double> {});
    }
}

} // namespace
