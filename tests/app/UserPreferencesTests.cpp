/*
 * Exercises UserPreferences against a real settings file: what a first launch writes, what a later
 * launch reads back, and what each change stores, announces and reports. The fixture gives every
 * test its own file, a manual clock and a vector that collects analytics events. Assertions about
 * storage mostly go through a fresh UserDefaults on the same suite, so they see the file and not
 * the object's memory. To prove that nothing was written, tests remove a key, act, and check that
 * the key is still absent. The current render quality is shared by the whole process, so the
 * fixture puts it back after each test.
 */
#include "app/settings/UserPreferences.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"
#include "render/engine/RenderQualityChanged.h"
#include "tests/support/ChangeRecorder.h"
#include "tests/support/ScopedServices.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// One recorded analytics call. The defaulted equality compares name and properties, so whole
// vectors of events can be matched in one expectation.
struct Event {
    QString name;
    AppAnalytics::Properties properties;
    friend bool operator==(const Event &, const Event &) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; a theme
// change prints as "Settings.Theme.changed value=light".
void PrintTo(const Event &event, std::ostream *os)
{
    *os << event.name.toStdString();
    for (auto it = event.properties.begin(); it != event.properties.end(); ++it)
        *os << " " << it.key().toStdString() << "=" << it.value().toStdString();
}

class UserPreferencesTest : public ::testing::Test
{
protected:
    UserPreferencesTest()
        : m_analytics([this](PlatformServices &services) {
            // The recorder captures the fixture itself, so events land in the vector below for as
            // long as the scoped services are installed.
            services.analyticsRecorder = [this](const QString &name, const AppAnalytics::Properties &properties) {
                events.push_back({ name, properties });
            };
        })
    {
        // A file left behind by an interrupted run would make the first load look like a later
        // launch, so it goes before the defaults are opened.
        QFile::remove(UserDefaults::filePathForSuite(suite()));
        m_defaults = std::make_unique<UserDefaults>(suite());
    }
    ~UserPreferencesTest() override
    {
        // Some tests leave the process-wide quality at regular, which would leak into whichever
        // test runs next.
        RenderQuality::setCurrent(RenderQuality::high);
        // The defaults object is destroyed before its file is removed, so nothing it does on
        // destruction can bring the file back.
        m_defaults.reset();
        QFile::remove(UserDefaults::filePathForSuite(suite()));
    }

    // Derives the suite from the running test's name, for example
    // "prefs-ResetOfUsageDataKeepsSettings", so tests do not share a file. Slashes, which
    // GoogleTest puts in parameterised names, become dashes because they would act as path
    // separators.
    static QString suite()
    {
        return QStringLiteral("prefs-")
            + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())
                  .replace(QLatin1Char('/'), u'-');
    }
    UserDefaults &defaults() { return *m_defaults; }
    // What the file holds, read back by a second reader as the next launch would.
    static QVariant stored(const QString &property)
    {
        return UserDefaults(suite()).value(UserPreferences::key(property.toStdString()));
    }
    // Each call builds a new object over the same defaults and clock, which stands for another
    // launch reading what the previous one stored.
    std::unique_ptr<UserPreferences> load() { return std::make_unique<UserPreferences>(defaults(), clock); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared before m_analytics and therefore destroyed after it, so the recorder's target
    // outlasts the scoped services.
    std::vector<Event> events;

private:
    ScopedServices<PlatformServices> m_analytics;
    std::unique_ptr<UserDefaults> m_defaults;
};

TEST_F(UserPreferencesTest, FirstLaunchWritesEveryDefaultQuietly)
{
    int qualityPosts = 0;
    // Registered before load(), because a post made during loading would otherwise go uncounted.
    const Cancellable watch = RenderQualityChanged::observe([&] { ++qualityPosts; });
    const auto preferences = load();

    EXPECT_EQ(preferences->theme(), UserPreferences::Theme::dark);
    EXPECT_FALSE(preferences->isRestoringFromDefaults());
    // Expected values are compared as text, which pins the stored spelling too: the theme is
    // capitalised, the quality is lower case and booleans are words.
    const std::pair<const char *, QString> rows[] = {
        { "theme", QStringLiteral("Dark") },
        { "renderQuality", QStringLiteral("high") },
        { "hasRatedAppStore", QStringLiteral("false") },
        { "hasPannedCanvas", QStringLiteral("false") },
        { "dismissedAnnouncementID", QString() },
        { "artboardsCreatedCount", QStringLiteral("0") },
        { "ascUploadedDesignsCount", QStringLiteral("0") },
        { "enableSpecialEffects", QStringLiteral("true") },
        { "roundArtboardCorners", QStringLiteral("true") },
        { "notifyOnBackgroundCompletion", QStringLiteral("true") },
    };
    const UserDefaults reader(suite());
    for (const auto &[property, text] : rows) {
        SCOPED_TRACE(property);
        const QString key = UserPreferences::key(property);
        // Presence needs its own check: a missing key also reads as an empty string, which would
        // satisfy the dismissedAnnouncementID row.
        EXPECT_TRUE(reader.contains(key));
        EXPECT_EQ(reader.value(key).toString(), text);
    }
    EXPECT_TRUE(reader.contains(UserPreferences::key("favoriteTemplateSetIDs")));
    EXPECT_TRUE(reader.value(UserPreferences::key("favoriteTemplateSetIDs")).toStringList().isEmpty());
    // The manual clock has not moved since loading, so the date can be compared exactly.
    EXPECT_EQ(reader.value(UserPreferences::key("firstLaunchDate")).toDateTime(), clock->wallNow());
    // These settings live only in the object, so a launch must leave no key for them.
    for (const char *memoryOnly : { "enableRealTimePreview", "showRulers", "showGrid", "snapToGrid" })
        EXPECT_FALSE(reader.contains(UserPreferences::key(memoryOnly))) << memoryOnly;
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(qualityPosts, 0);
    EXPECT_EQ(RenderQuality::current(), RenderQuality::high);
}

TEST_F(UserPreferencesTest, StoredValuesLoadAndNextLaunchKeepsThem)
{
    // Moves off the clock's starting time, so the recorded first launch is a distinct moment.
    clock->advanceSeconds(3600);
    const QDateTime firstLaunch = clock->wallNow();
    {
        const auto preferences = load();
        preferences->setTheme(UserPreferences::Theme::light);
        preferences->setRenderQuality(RenderQuality::regular);
        preferences->setEnableSpecialEffects(false);
        preferences->setRoundArtboardCorners(false);
        preferences->setNotifyOnBackgroundCompletion(false);
        preferences->setHasRatedAppStore(true);
        preferences->setHasPannedCanvas(true);
        preferences->setDismissedAnnouncementID(QStringLiteral("2026-spring"));
        preferences->addArtboardsCreated();
        preferences->addArtboardsCreated(4);
        preferences->addAscUploadedDesigns(3);
        preferences->toggleFavoriteTemplateSet(QStringLiteral("bold"));
    }
    // A day passes before the second launch; if loading stamped the date again, it would be 86400
    // seconds later than firstLaunch and the check below would fail.
    clock->advanceSeconds(86400);
    // Put back to high so that the later check for regular passes only if loading applies the
    // stored quality to the process-wide value.
    RenderQuality::setCurrent(RenderQuality::high);
    // The setters above reported their changes; clearing here leaves only what the second load
    // might send.
    events.clear();

    UserDefaults second(suite());
    const UserPreferences again(second, clock);
    EXPECT_EQ(again.theme(), UserPreferences::Theme::light);
    EXPECT_EQ(again.renderQuality(), RenderQuality::regular);
    EXPECT_EQ(RenderQuality::current(), RenderQuality::regular);
    EXPECT_FALSE(again.enableSpecialEffects());
    EXPECT_FALSE(again.roundArtboardCorners());
    EXPECT_FALSE(again.notifyOnBackgroundCompletion());
    EXPECT_TRUE(again.hasRatedAppStore());
    EXPECT_TRUE(again.hasPannedCanvas());
    EXPECT_EQ(again.dismissedAnnouncementID(), QStringLiteral("2026-spring"));
    // The call without an argument adds one and the next adds four, giving 5.
    EXPECT_EQ(again.artboardsCreatedCount(), 5);
    EXPECT_EQ(again.ascUploadedDesignsCount(), 3);
    EXPECT_EQ(again.favoriteTemplateSetIDs(), QSet<QString> { QStringLiteral("bold") });
    EXPECT_EQ(again.firstLaunchDate(), firstLaunch);
    EXPECT_TRUE(events.empty());
}

// A stored value that cannot be read falls back to the default, which is written back.
struct UnreadableRow {
    // The property's plain name; UserPreferences::key turns it into the key used in the file.
    const char *property;
    QVariant storedValue;
    QVariant writtenBack;
};

TEST_F(UserPreferencesTest, UnreadableValuesFallBackAndAreWrittenBack)
{
    // Raw values match by exact case, so "dark" and "High" are as unreadable as "Sepia" or "low".
    // The fallback for an unreadable date is the clock's current time, which stays fixed
    // throughout the loop.
    const UnreadableRow rows[] = {
        { "theme", QStringLiteral("dark"), QStringLiteral("Dark") },
        { "theme", QStringLiteral("Sepia"), QStringLiteral("Dark") },
        { "renderQuality", QStringLiteral("High"), QStringLiteral("high") },
        { "renderQuality", QStringLiteral("low"), QStringLiteral("high") },
        { "firstLaunchDate", QStringLiteral("yesterday"), clock->wallNow() },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.property);
        // Rows share one file, so each overwrites the value that an earlier load may have stored
        // for the same property.
        defaults().setValue(UserPreferences::key(row.property), row.storedValue);
        const auto preferences = load();
        EXPECT_EQ(stored(QString::fromLatin1(row.property)), row.writtenBack);
    }
    // Repairing a stored value is not a change made by the user, so no event is sent.
    EXPECT_TRUE(events.empty());
}

TEST_F(UserPreferencesTest, ThemeAndQualityRawValuesAreExact)
{
    using Theme = UserPreferences::Theme;
    EXPECT_EQ(UserPreferences::allThemes(), (QList<Theme> { Theme::system, Theme::light, Theme::dark }));
    for (const Theme theme : UserPreferences::allThemes())
        EXPECT_EQ(UserPreferences::themeFromRawValue(UserPreferences::rawValue(theme)), theme);
    EXPECT_EQ(UserPreferences::rawValue(Theme::system), QStringLiteral("System"));
    // Wrong case, an empty string and a leading space all give no theme; parsing neither trims nor
    // folds case.
    for (const char *unknown : { "system", "DARK", "", " Light" })
        EXPECT_EQ(UserPreferences::themeFromRawValue(QString::fromLatin1(unknown)), std::nullopt) << unknown;

    EXPECT_EQ(RenderQuality::allCases(), (QList<RenderQuality> { RenderQuality::regular, RenderQuality::high }));
    EXPECT_EQ(RenderQuality::fromRawValue(QStringLiteral("regular")), RenderQuality::regular);
    EXPECT_EQ(RenderQuality::fromRawValue(QStringLiteral("high")), RenderQuality::high);
    EXPECT_EQ(RenderQuality::fromRawValue(QStringLiteral("Regular")), std::nullopt);
    // The constant is wrapped in a RenderQuality to reach the member function; high has twice the
    // density of regular, 800 against 400.
    EXPECT_EQ(RenderQuality(RenderQuality::regular).pixelsPerSceneUnit(), 400);
    EXPECT_EQ(RenderQuality(RenderQuality::high).pixelsPerSceneUnit(), 800);
}

// One row per setting whose change is reported: the change, its event and properties.
struct ReportedRow {
    // Serves as the trace label, the stored property and the name observers are told, so it must
    // match the property exactly.
    const char *name;
    std::function<void(UserPreferences &)> change;
    Event event;
};

TEST_F(UserPreferencesTest, ReportedSettingsSendOneEventPerRealChange)
{
    using Theme = UserPreferences::Theme;
    const auto props = [](const char *key, const char *value) {
        return AppAnalytics::Properties { { QString::fromLatin1(key), QString::fromLatin1(value) } };
    };
    // Every change moves away from a first-launch default, so it counts as real. The theme's event
    // value is lower case ("light") although the file stores "Light", so the two spellings are not
    // interchangeable.
    const ReportedRow rows[] = {
        { "theme", [](UserPreferences &p) { p.setTheme(Theme::light); },
            { QStringLiteral("Settings.Theme.changed"), props("value", "light") } },
        { "theme", [](UserPreferences &p) { p.setTheme(Theme::system); },
            { QStringLiteral("Settings.Theme.changed"), props("value", "system") } },
        { "renderQuality", [](UserPreferences &p) { p.setRenderQuality(RenderQuality::regular); },
            { QStringLiteral("Settings.RenderQuality.changed"), props("value", "regular") } },
        { "enableSpecialEffects", [](UserPreferences &p) { p.setEnableSpecialEffects(false); },
            { QStringLiteral("Settings.SpecialFX.changed"), props("enabled", "false") } },
        { "roundArtboardCorners", [](UserPreferences &p) { p.setRoundArtboardCorners(false); },
            { QStringLiteral("Settings.RoundArtboardCorners.changed"), props("enabled", "false") } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row begins from a first launch; otherwise the second theme row would start from the
        // first row's light instead of dark.
        QFile::remove(UserDefaults::filePathForSuite(suite()));
        UserDefaults fresh(suite());
        UserPreferences preferences(fresh, clock);
        ChangeRecorder changes(preferences.observationRegistrar());
        events.clear();

        row.change(preferences);
        // Read before the key is removed below, since this is the evidence that the first
        // assignment reached the file.
        const QVariant written = stored(QString::fromLatin1(row.name));
        // The same value again: no event, no observer call, and no write (a removed key stays absent).
        fresh.remove(UserPreferences::key(row.name));
        row.change(preferences);

        EXPECT_EQ(events, std::vector<Event> { row.event });
        EXPECT_EQ(changes.count(row.name), 1);
        EXPECT_TRUE(written.isValid());
        EXPECT_FALSE(UserDefaults(suite()).contains(UserPreferences::key(row.name)));
    }
}

TEST_F(UserPreferencesTest, RenderQualityChangeWritesMirrorsPostsThenReports)
{
    const auto preferences = load();
    std::vector<QString> steps;
    // The observer runs inside setRenderQuality, so its checks fix the order: the file and the
    // process-wide quality already hold regular when the post arrives, and analytics has not been
    // told yet. A renderer reacting to the post can therefore read the new quality.
    const Cancellable watch = RenderQualityChanged::observe([&] {
        steps.push_back(QStringLiteral("posted"));
        EXPECT_EQ(stored(QStringLiteral("renderQuality")), QStringLiteral("regular"));
        EXPECT_EQ(RenderQuality::current(), RenderQuality::regular);
        EXPECT_TRUE(events.empty());
    });

    preferences->setRenderQuality(RenderQuality::regular);

    EXPECT_EQ(steps, std::vector<QString> { QStringLiteral("posted") });
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events.front().name, QStringLiteral("Settings.RenderQuality.changed"));
}

// Every persisted property: assigning the value it already has writes nothing.
TEST_F(UserPreferencesTest, AssigningTheCurrentValueWritesNothing)
{
    using Setter = std::function<void(UserPreferences &)>;
    // Each value repeats the first-launch default, so a changed default needs its row here changed
    // as well.
    const std::pair<const char *, Setter> rows[] = {
        { "theme", [](UserPreferences &p) { p.setTheme(UserPreferences::Theme::dark); } },
        { "renderQuality", [](UserPreferences &p) { p.setRenderQuality(RenderQuality::high); } },
        { "enableSpecialEffects", [](UserPreferences &p) { p.setEnableSpecialEffects(true); } },
        { "roundArtboardCorners", [](UserPreferences &p) { p.setRoundArtboardCorners(true); } },
        { "notifyOnBackgroundCompletion", [](UserPreferences &p) { p.setNotifyOnBackgroundCompletion(true); } },
        { "favoriteTemplateSetIDs", [](UserPreferences &p) { p.setFavoriteTemplateSetIDs({}); } },
        { "hasRatedAppStore", [](UserPreferences &p) { p.setHasRatedAppStore(false); } },
        { "hasPannedCanvas", [](UserPreferences &p) { p.setHasPannedCanvas(false); } },
        { "dismissedAnnouncementID", [](UserPreferences &p) { p.setDismissedAnnouncementID({}); } },
        { "artboardsCreatedCount", [](UserPreferences &p) { p.setArtboardsCreatedCount(0); } },
        { "ascUploadedDesignsCount", [](UserPreferences &p) { p.setAscUploadedDesignsCount(0); } },
    };
    const auto preferences = load();
    ChangeRecorder changes(preferences->observationRegistrar());
    for (const auto &[property, assign] : rows) {
        SCOPED_TRACE(property);
        // The loaded object keeps its value in memory, so removing the key does not alter the
        // comparison; a needless write would make the key reappear.
        defaults().remove(UserPreferences::key(property));
        assign(*preferences);
        EXPECT_FALSE(UserDefaults(suite()).contains(UserPreferences::key(property)));
    }
    EXPECT_EQ(changes.total(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(UserPreferencesTest, FavouritesToggleSortAndPrune)
{
    const auto preferences = load();
    ChangeRecorder changes(preferences->observationRegistrar());
    const QString key = UserPreferences::key("favoriteTemplateSetIDs");

    // Identifiers are case-sensitive, so "Bold" and "bold" are two favourites. The set has no
    // order of its own, but the stored list is sorted with capitals first, whatever the order of
    // toggling.
    for (const char *id : { "pastel", "Bold", "minimal", "bold" })
        preferences->toggleFavoriteTemplateSet(QString::fromLatin1(id));
    EXPECT_EQ(stored(QStringLiteral("favoriteTemplateSetIDs")).toStringList(),
        (QStringList {
            QStringLiteral("Bold"), QStringLiteral("bold"), QStringLiteral("minimal"), QStringLiteral("pastel") }));

    // Twice the same identifier: back where it was, written both times.
    const QSet<QString> before = preferences->favoriteTemplateSetIDs();
    preferences->toggleFavoriteTemplateSet(QStringLiteral("neon"));
    // With the key gone, the four entries read back below can only come from the second toggle
    // writing the whole list again.
    defaults().remove(key);
    preferences->toggleFavoriteTemplateSet(QStringLiteral("neon"));
    EXPECT_EQ(preferences->favoriteTemplateSetIDs(), before);
    EXPECT_EQ(stored(QStringLiteral("favoriteTemplateSetIDs")).toStringList().size(), 4);

    // Pruning with every favourite still offered: observers hear of it, nothing is written.
    changes.clear();
    defaults().remove(key);
    preferences->pruneFavoriteTemplateSets(before + QSet<QString> { QStringLiteral("extra") });
    EXPECT_EQ(changes.count("favoriteTemplateSetIDs"), 1);
    EXPECT_FALSE(UserDefaults(suite()).contains(key));

    // Pruning keeps only favourites that are also offered: "minimal" is in both sets, while "gone"
    // was never a favourite and is not added.
    preferences->pruneFavoriteTemplateSets({ QStringLiteral("minimal"), QStringLiteral("gone") });
    EXPECT_EQ(preferences->favoriteTemplateSetIDs(), QSet<QString> { QStringLiteral("minimal") });
    // One element reads back as plain text from the ini file; the next launch still sees a list.
    UserDefaults second(suite());
    EXPECT_EQ(UserPreferences(second, clock).favoriteTemplateSetIDs(), QSet<QString> { QStringLiteral("minimal") });
}

TEST_F(UserPreferencesTest, ReadersAreToldOfTheOnePropertyThatChanged)
{
    const auto preferences = load();
    int refreshes = 0;
    // The first function reads showGrid, which makes it the tracked property; the second runs when
    // that property changes. Changing the rulers or the artboard count must not trigger it.
    const Cancellable tracking
        = ObservationTracking::track([&] { (void)preferences->showGrid(); }, [&] { ++refreshes; });
    preferences->setShowRulers(true);
    preferences->addArtboardsCreated();
    EXPECT_EQ(refreshes, 0);
    preferences->setShowGrid(true);
    EXPECT_EQ(refreshes, 1);
    // A memory-only setting still notifies its readers, but nothing reaches the file.
    EXPECT_FALSE(UserDefaults(suite()).contains(UserPreferences::key("showGrid")));
}

TEST_F(UserPreferencesTest, ResetOfUsageDataKeepsSettings)
{
    const auto preferences = load();
    // Sets usage data and real settings side by side, so the reset can be seen to clear the former
    // and spare the latter.
    preferences->setHasRatedAppStore(true);
    preferences->setDismissedAnnouncementID(QStringLiteral("a"));
    preferences->addArtboardsCreated(7);
    preferences->setTheme(UserPreferences::Theme::light);
    preferences->toggleFavoriteTemplateSet(QStringLiteral("bold"));

    preferences->resetOnboardingAndUsageData();

    EXPECT_FALSE(preferences->hasRatedAppStore());
    EXPECT_EQ(preferences->dismissedAnnouncementID(), QString());
    EXPECT_EQ(preferences->artboardsCreatedCount(), 0);
    const UserDefaults reader(suite());
    // The count is stored again as 0, whereas the hasPannedCanvas key, which loading had written
    // as false, is gone from the file after the reset.
    EXPECT_EQ(reader.value(UserPreferences::key("artboardsCreatedCount")).toString(), QStringLiteral("0"));
    EXPECT_FALSE(reader.contains(UserPreferences::key("hasPannedCanvas")));
    EXPECT_EQ(reader.value(UserPreferences::key("theme")).toString(), QStringLiteral("Light"));
    EXPECT_EQ(preferences->favoriteTemplateSetIDs(), QSet<QString> { QStringLiteral("bold") });
}

} // namespace
