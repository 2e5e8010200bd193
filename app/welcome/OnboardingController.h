#pragma once

#include "platform/Scheduler.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class UserDefaults;

// The first-run onboarding's rules: whether a document window must show it, what
// "Continue" and "Quit" do, and how the flags of earlier onboarding versions carry over.
class OnboardingController
{
public:
    static constexpr int currentVersion = 2;
    // "Quit" asks the application to terminate this long after the sheet closed.
    static constexpr double terminateDelay = 0.05;
    static inline const QString seenVersionKey = QStringLiteral("onboarding.version.seen");
    static inline const QString seenV2Key = QStringLiteral("hasSeenOnboarding.v2");
    static inline const QString seenV1Key = QStringLiteral("hasSeenOnboarding");
    static inline const QString continueEvent = QStringLiteral("onboarding_agree_continue");

    using Terminate = std::function<void()>;

    // `terminate` is the application's terminate request; none closes every window and
    // quits when none stayed open.
    explicit OnboardingController(UserDefaults &defaults,
        std::shared_ptr<Scheduler> scheduler = Scheduler::mainThread(), Terminate terminate = {});

    // Brings the flags of earlier versions into the seen version, once: only while it is 0.
    static void migrateLegacyOnboardingFlags(UserDefaults &defaults);
    // Removes the seen version and the earlier flags, so the onboarding shows again.
    static void reset(UserDefaults &defaults);

    [[nodiscard]] int seenOnboardingVersion() const;
    // After the migration: true while the user has completed no more than version 1.
    [[nodiscard]] bool needsOnboarding();

    [[nodiscard]] bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    // Records the agreement and closes the sheet.
    void continuePressed();
    // Closes the sheet; the terminate request follows shortly after. Nothing is stored.
    void quitPressed();

    // Called with the new value whenever the sheet must open or close.
    std::function<void(bool)> onPresentedChanged;

    // The entry point of a document window coming on screen: migrates the earlier flags
    // and, when the onboarding is due, opens it over `documentWindow` on the next turn of
    // the event loop, unless one is already open there. `afterwards` runs at once when it
    // is not due, else once the user continued (never after "Quit").
    static void showIfNeeded(QWidget *documentWindow, std::function<void()> afterwards = {});
    // Runs `work` once the onboarding is behind the user: at once when it is not due, else
    // on the turn after "Continue" closed it (never after "Quit"). Start-up questions wait
    // here so that none stands over the first-start sheet.
    static void whenPassed(UserDefaults &defaults, std::function<void()> work);

private:
    UserDefaults &m_defaults;
    std::shared_ptr<Scheduler> m_scheduler;
    Terminate m_terminate;
    bool m_isPresented = false;
    bool m_requestAppTerminate = false;
};
