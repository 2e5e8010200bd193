/*
 * Decides from a stored version whether onboarding is still due, shows its sheet on a document
 * window and runs waiting work once the user continues. Continuing stores the version before the
 * sheet state changes, so code reacting to the close already sees onboarding as passed. Quitting
 * leaves the version as it was and schedules the terminate step instead. The queue of waiting work
 * is shared by the whole process, while the presented and quit flags belong to one controller.
 */
#include "app/welcome/OnboardingController.h"

#include "app/welcome/OnboardingWindow.h"
#include "platform/AppAnalytics.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>

namespace {

void closeAllAndQuit()
{
    QApplication::closeAllWindows();
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        if (window->isVisible())
            return; // a window refused to close: the request was cancelled
    }
    QCoreApplication::quit();
}

// The work waiting for the user to pass the onboarding, in the order it was asked for.
std::vector<std::function<void()>> &waitingForOnboarding()
{
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

} // namespace

OnboardingController::OnboardingController(
    UserDefaults &defaults, std::shared_ptr<Scheduler> scheduler, Terminate terminate)
    : m_defaults(defaults)
    , m_scheduler(std::move(scheduler))
    , m_terminate(terminate ? std::move(terminate) : Terminate(closeAllAndQuit))
{
}

void OnboardingController::migrateLegacyOnboardingFlags(UserDefaults &defaults)
{
    // A stored version wins over the old flags, so repeated calls change nothing after the first
    // migration.
    if (defaults.value(seenVersionKey).toInt() != 0)
        return;
    // The newer flag is tested first: with both set the result is 2, which passes
    // needsOnboarding(), whereas 1 would not.
    if (defaults.boolValue(seenV2Key)) {
        defaults.setValue(seenVersionKey, 2);
        return;
    }
    if (defaults.boolValue(seenV1Key))
        defaults.setValue(seenVersionKey, 1);
}

void OnboardingController::reset(UserDefaults &defaults)
{
    defaults.remove(seenVersionKey);
    defaults.remove(seenV1Key);
    defaults.remove(seenV2Key);
}

int OnboardingController::seenOnboardingVersion() const
{
    return m_defaults.value(seenVersionKey).toInt();
}

bool OnboardingController::needsOnboarding()
{
    migrateLegacyOnboardingFlags(m_defaults);
    return seenOnboardingVersion() <= 1;
}

void OnboardingController::setPresented(bool presented)
{
    // Repeating the current state neither notifies again nor schedules a second termination.
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    if (onPresentedChanged)
        onPresentedChanged(presented);
    // Closing after "Quit" asks the application to go, a moment after the sheet is gone.
    if (!presented && m_requestAppTerminate) {
        m_requestAppTerminate = false;
        // The sheet and this controller may be gone by then; the sleep keeps itself alive.
        m_scheduler->sleepUntil(m_scheduler->now() + Clock::fromSeconds(terminateDelay), CancellationToken(),
            [terminate = m_terminate](bool elapsed) {
                if (elapsed)
                    terminate();
            });
    }
}

void OnboardingController::continuePressed()
{
    AppAnalytics::capture(continueEvent);
    m_defaults.setValue(seenVersionKey, currentVersion);
    setPresented(false);
    // Emptying the shared queue before scheduling keeps a later press from running the same work
    // twice.
    auto waiting = std::exchange(waitingForOnboarding(), {});
    for (auto &work : waiting)
        m_scheduler->runSoon(std::move(work));
}

void OnboardingController::whenPassed(UserDefaults &defaults, std::function<void()> work)
{
    if (!work)
        return;
    // This temporary controller only consults the defaults, though the check may also migrate old
    // flags.
    if (!OnboardingController(defaults).needsOnboarding()) {
        work();
        return;
    }
    waitingForOnboarding().push_back(std::move(work));
}

void OnboardingController::quitPressed()
{
    // Must be set before setPresented(), which reads it while closing.
    m_requestAppTerminate = true;
    setPresented(false);
}

void OnboardingController::showIfNeeded(QWidget *documentWindow, std::function<void()> afterwards)
{
    if (!documentWindow)
        return;
    auto controller = std::make_shared<OnboardingController>(UserDefaults::standard());
    if (!controller->needsOnboarding()) {
        if (afterwards)
            afterwards();
        return;
    }
    QPointer<QWidget> window(documentWindow);
    Scheduler::mainThread()->runSoon([window, controller, afterwards = std::move(afterwards)] {
        if (!window)
            return;
        // A second call for the same window finds the existing sheet and only attaches its own
        // follow-up to it.
        auto *sheet = window->findChild<OnboardingWindow *>(QString(), Qt::FindDirectChildrenOnly);
        if (!sheet) {
            sheet = new OnboardingWindow(controller, window);
            sheet->present();
        }
        if (!afterwards)
            return;
        QObject::connect(sheet, &QDialog::finished, window, [window, afterwards] {
            // Run once the sheet is gone, so the next one opens on a window without it.
            QTimer::singleShot(0, window, [window, afterwards] {
                // The sheet also finishes after quitting, so the stored version decides whether
                // the follow-up runs.
                if (window && !OnboardingController(UserDefaults::standard()).needsOnboarding())
                    afterwards();
            });
        });
    });
}
