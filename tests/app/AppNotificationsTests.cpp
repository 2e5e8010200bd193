/*
 * Posts notifications through an AppNotifications object and checks which ones reach a recording
 * sink, with what text and at what moment. The fixture hands it fake surroundings: the sink keeps
 * what is added, a manual scheduler moves time when told to, and two callbacks report whether the
 * application is active and which document windows exist. A test sets those fields, posts,
 * advances the clock if a capture is involved, then reads the sink. Captures are the delayed kind,
 * so an empty sink straight after posting one proves nothing until the clock has moved.
 */
#include "app/settings/UserPreferences.h"
#include "app/shell/AppNotifications.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/UserNotificationSink.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Keeps notifications in the order they arrive and never empties itself, so tests that post in a
// loop clear the list before each round.
class RecordingSink final : public UserNotificationSink
{
public:
    void add(const UserNotification &notification) override { added.push_back(notification); }
    std::vector<UserNotification> added;
};

class AppNotificationsTest : public ::testing::Test
{
protected:
    // The suite's file is removed before the defaults open it, so values left by an interrupted
    // run cannot change the outcome. Preferences are built on the defaults and notifications on
    // the preferences, which fixes the order of these lines.
    AppNotificationsTest()
    {
        QFile::remove(UserDefaults::filePathForSuite(suite));
        defaults = std::make_unique<UserDefaults>(suite);
        preferences = std::make_unique<UserPreferences>(*defaults);
        notifications = std::make_unique<AppNotifications>(*preferences, sink, scheduler);
        // Both callbacks read the fixture's fields when they are called, so a test can change the
        // fields between posts without building a new object.
        notifications->isApplicationActive = [this] { return active; };
        notifications->documentWindows = [this] { return documentWindows; };
    }
    // Tears down in the reverse of the order of construction, because the preferences refer to the
    // defaults and the notifications were given the preferences. The active window is cleared
    // first, since it is global to QApplication and would carry over into the next test.
    ~AppNotificationsTest() override
    {
        QApplication::setActiveWindow(nullptr);
        notifications.reset();
        preferences.reset();
        defaults.reset();
        QFile::remove(UserDefaults::filePathForSuite(suite));
    }

    const QString suite = QStringLiteral("notifications-test");
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<UserPreferences> preferences;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<AppNotifications> notifications;
    bool active = false;
    QList<QWidget *> documentWindows;
};

// One row per kind: how to post it, its identifier prefix, title and body, and whether
// it is posted while the application is frontmost.
struct KindRow {
    const char *kind;
    std::function<void(AppNotifications &)> post;
    QString prefix;
    QString title;
    QString body;
    // False means that a post made while the application is active is dropped, not held back for
    // later.
    bool postsWhileActive;
};

// Expected texts are written out in full rather than built from the arguments. The export row also
// covers a trailing slash: "/home/me/Shots/" must be shown as "Shots", not as an empty last
// component.
std::vector<KindRow> kinds()
{
    return {
        { "export", [](AppNotifications &n) { n.postExportComplete(3, QStringLiteral("/home/me/Shots/")); },
            AppNotifications::exportCompletePrefix, QStringLiteral("Wahoo! Export Complete"),
            QStringLiteral("Exported 3 artboard(s) to Shots"), false },
        { "agent edits", [](AppNotifications &n) { n.postMCPEditsComplete(4); }, AppNotifications::agentEditPrefix,
            QStringLiteral("MCP Edit Complete"), QStringLiteral("Glimmet MCP agent made 4 edits."), true },
        { "upload",
            [](AppNotifications &n) { n.postUploadComplete(10, QStringLiteral("2.1"), QStringLiteral("iPad")); },
            AppNotifications::uploadCompletePrefix, QStringLiteral("Wahoo! Upload Complete"),
            QStringLiteral("Uploaded 10 screenshot(s) to v2.1 (iPad)"), false },
        { "upload failed",
            [](AppNotifications &n) { n.postUploadFailed(QStringLiteral("The upload stopped at 50%.")); },
            AppNotifications::uploadFailedPrefix, QStringLiteral("Upload Failed"),
            QStringLiteral("The upload stopped at 50%."), false },
        { "metadata", [](AppNotifications &n) { n.postMetadataPublished(5, QStringLiteral("3.0")); },
            AppNotifications::metadataPublishedPrefix, QStringLiteral("Metadata Published"),
            QStringLiteral("Published metadata for 5 locale(s) to v3.0"), false },
    };
}

TEST_F(AppNotificationsTest, EachKindPostsItsTextUnlessFrontmost)
{
    for (const auto &row : kinds()) {
        SCOPED_TRACE(row.kind);
        // Background comes first, so each kind is shown to work before its absence while frontmost
        // is taken as deliberate silence.
        for (const bool frontmost : { false, true }) {
            active = frontmost;
            sink->added.clear();
            row.post(*notifications);
            if (frontmost && !row.postsWhileActive) {
                EXPECT_TRUE(sink->added.empty());
                continue;
            }
            // This has to be an ASSERT: the lines below index element 0, which would be out of
            // bounds if nothing had been posted.
            ASSERT_EQ(sink->added.size(), 1U);
            EXPECT_TRUE(sink->added[0].identifier.startsWith(row.prefix));
            EXPECT_EQ(sink->added[0].title, row.title);
            EXPECT_EQ(sink->added[0].body, row.body);
        }
    }
}

TEST_F(AppNotificationsTest, PreferenceOffPostsNothingAtAll)
{
    preferences->setNotifyOnBackgroundCompletion(false);
    for (const auto &row : kinds())
        row.post(*notifications);
    // The capture is not in the table because it goes through the scheduler. The clock is moved
    // before the check, so that a capture merely waiting is not mistaken for one that was
    // suppressed.
    notifications->postCaptureComplete(QStringLiteral("Hero"), std::nullopt);
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_TRUE(sink->added.empty());
}

TEST_F(AppNotificationsTest, AgentEditCountChoosesSingularOrPlural)
{
    // Zero takes the plural, so the singular belongs to exactly 1 and not to everything below 2.
    for (const auto &[count, body] :
        std::vector<std::pair<qint64, QString>> { { 0, QStringLiteral("Glimmet MCP agent made 0 edits.") },
            { 1, QStringLiteral("Glimmet MCP agent made 1 edit.") },
            { 2, QStringLiteral("Glimmet MCP agent made 2 edits.") } }) {
        sink->added.clear();
        notifications->postMCPEditsComplete(count);
        ASSERT_EQ(sink->added.size(), 1U);
        EXPECT_EQ(sink->added[0].body, body);
    }
}

TEST_F(AppNotificationsTest, IdentifiersAreNewUpperCaseUuids)
{
    const QString first = AppNotifications::newIdentifier(AppNotifications::exportCompletePrefix);
    const QString second = AppNotifications::newIdentifier(AppNotifications::exportCompletePrefix);
    EXPECT_NE(first, second);
    // The \A and \z anchors make the whole identifier match, so extra characters at either end
    // fail, as do lower-case hex digits or the braces that QUuid adds by default.
    const QRegularExpression shape(
        QStringLiteral("\\Aexport-complete-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\z"));
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
}

TEST_F(AppNotificationsTest, CaptureArrivesAfterItsDelayWithFallbackWords)
{
    // An empty name and a missing localization select the fallback words "Unknown" and "Default";
    // the second post supplies both, so neither fallback may appear in it.
    notifications->postCaptureComplete(QString(), std::nullopt);
    notifications->postCaptureComplete(QStringLiteral("Hero"), QStringLiteral("German (de)"));
    EXPECT_TRUE(sink->added.empty());
    // One millisecond short of the delay nothing may arrive; the next millisecond completes it and
    // delivers both captures, in the order they were posted.
    scheduler->advance(AppNotifications::captureDeliveryDelay - std::chrono::milliseconds(1));
    EXPECT_TRUE(sink->added.empty());
    scheduler->advance(std::chrono::milliseconds(1));
    ASSERT_EQ(sink->added.size(), 2U);
    EXPECT_EQ(sink->added[0].title, QStringLiteral("Screenshot captured 👍"));
    EXPECT_EQ(sink->added[0].body, QStringLiteral("Artboard: Unknown  Localization: Default"));
    EXPECT_EQ(sink->added[1].body, QStringLiteral("Artboard: Hero  Localization: German (de)"));
    EXPECT_NE(sink->added[0].identifier, sink->added[1].identifier);
}

TEST_F(AppNotificationsTest, CaptureIsQuietOnlyWhileADocumentWindowHasFocus)
{
    QWidget document;
    QWidget ordinary;
    // Qt::Tool makes this a tool window, which is what sets it apart from the two plain widgets
    // when it is the active window.
    QWidget panel(nullptr, Qt::Tool);
    for (QWidget *window : { &document, &ordinary, &panel })
        window->show();

    struct Row {
        const char *situation;
        bool active;
        bool withDocumentWindow;
        QWidget *key;
        bool posts;
    };
    // Silence needs an active application and a key window that is a document, or an ordinary
    // window when there is no document. In the second row a document exists but the panel is key,
    // so the capture is still announced.
    const Row rows[] = {
        { "document window is key", true, true, &document, false },
        { "capture panel is key over a document", true, true, &panel, true },
        { "another application is frontmost", false, true, &document, true },
        { "no document, an ordinary window is key", true, false, &ordinary, false },
        { "no document, the panel is key", true, false, &panel, true },
        { "no document, no key window", true, false, nullptr, true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.situation);
        active = row.active;
        documentWindows = row.withDocumentWindow ? QList<QWidget *> { &document } : QList<QWidget *> {};
        QApplication::setActiveWindow(row.key);
        sink->added.clear();
        notifications->postCaptureComplete(QStringLiteral("Hero"), std::nullopt);
        // Advancing by the full delay also empties the queue, so a capture from one row cannot
        // turn up in the count of the next.
        scheduler->advance(AppNotifications::captureDeliveryDelay);
        EXPECT_EQ(sink->added.size(), row.posts ? 1U : 0U);
    }

    // A minimized document window does not count as focused.
    active = true;
    documentWindows = { &document };
    // The document is made the active window before it is minimized, which leaves its window state
    // as the reason for the answer.
    QApplication::setActiveWindow(&document);
    document.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(notifications->isDocumentWindowFocused());
}

TEST_F(AppNotificationsTest, OnlyCaptureAndAgentEditsShowOverTheFrontmostApplication)
{
    // The decision is made from the identifier alone, so full identifiers with a fresh UUID are
    // passed here, not bare prefixes.
    EXPECT_TRUE(
        AppNotifications::showsWhileActive(AppNotifications::newIdentifier(AppNotifications::captureCompletePrefix)));
    EXPECT_TRUE(AppNotifications::showsWhileActive(AppNotifications::newIdentifier(AppNotifications::agentEditPrefix)));
    for (const QString &prefix : { AppNotifications::exportCompletePrefix, AppNotifications::uploadCompletePrefix,
             AppNotifications::uploadFailedPrefix, AppNotifications::metadataPublishedPrefix })
        EXPECT_FALSE(AppNotifications::showsWhileActive(AppNotifications::newIdentifier(prefix)));
}

} // namespace
