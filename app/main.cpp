/*
 * Starts the application, wires its shell together, runs the event loop and takes things down in a
 * fixed order. The command line is settled before the services start; an inner block then builds
 * the application's objects, fills the delegate and the shell hooks, and enters the loop. Those
 * callbacks refer to locals of the block, so the order of declaration and the reset of the hooks
 * at its end matter. Automation steps from the environment replace the dialogs and leave out
 * onboarding and the recovery of interrupted publishes.
 */
#include "app/services/AppServices.h"
#include "app/settings/UserPreferences.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AutomationScript.h"
#include "app/shell/DocumentController.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/GlimmetApp.h"
#include "app/shell/QtDocumentDialogs.h"
#include "app/shell/ShellHooks.h"
#include "app/welcome/OnboardingController.h"
#include "app/welcome/TemplateChooserPresenter.h"
#include "canvas/blocks/CalloutCropTracker.h"
#include "capture/AutoStartupManager.h"
#include "capture/SimplifiedCaptureWidgetWindowManager.h"
#include "platform/ProductLinks.h"
#include "platform/UserDefaults.h"
#include "platform/gui/ProcessDefaults.h"
#include "platform/gui/StartupWarmUp.h"
#include "render/export/ExportFileWriter.h"
#include "render/overlay/OverlayTextureFactory.h"
#include "templates/CanvasViewModelService.h"
#include "templates/ThumbnailGenerationQueue.h"
#include "ui/TipStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <QThreadPool>
#include <memory>

int main(int argc, char *argv[])
{
    applyProcessDefaultsBeforeApplication();
    // Reads fontconfig's configuration while the application object is made.
    StartupWarmUp warmUp;
    QApplication app(argc, argv);
    applyProcessDefaults();
    QApplication::setApplicationVersion(QStringLiteral(GLIMMET_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Glimmet designs App Store screenshots."));
    // The two options are kept so that the code below can ask whether they were given before
    // process() acts on them.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOption({ QStringLiteral("classic-workspace"), QStringLiteral("Use the classic workspace.") });
    parser.addPositionalArgument(QStringLiteral("documents"),
        QStringLiteral("Glimmet projects (.glimmet folders) to open, one window each."),
        QStringLiteral("[documents...]"));
    // The parser ends the program at once for these, through exit(): no other thread may
    // be running into the teardown it starts, so the services start after it.
    if (!parser.parse(QCoreApplication::arguments()) || parser.isSet(help) || parser.isSet(version)
        || parser.optionNames().contains(QStringLiteral("help-all")))
        warmUp.finish();
    // Parses a second time and now acts on the result: for help, the version or a bad option it
    // prints its text and exits, so nothing below runs.
    parser.process(app);
    AppServices::install();
    warmUp.applicationReady();

    const QStringList automation = AutomationScript::stepsFromEnvironment();
    std::shared_ptr<DocumentDialogs> dialogs = automation.isEmpty()
        ? std::shared_ptr<DocumentDialogs>(std::make_shared<QtDocumentDialogs>())
        : AutomationScript::dialogs();

    // Declared outside the block so that the exit code survives the teardown at the block's end.
    int status = 0;
    {
        // Locals of this block are destroyed in reverse order. This object comes first because the
        // delegate's callbacks, the agent controller and the script refer to it or to its
        // documents.
        GlimmetApp glimmet(dialogs, UserDefaults::standard());
        DocumentController &documents = glimmet.documents();
        AppDelegate delegate(UserPreferences::shared());
        // The windows are copied one by one because a list of DocumentRoot pointers does not
        // convert to a list of QWidget pointers.
        delegate.documentWindows = [&documents] {
            QList<QWidget *> windows;
            for (DocumentRoot *window : documents.windows())
                windows.append(window);
            return windows;
        };
        delegate.openDocumentCount = [&documents] { return int(documents.windows().size()); };
        delegate.showDocuments = [&documents] {
            for (DocumentRoot *window : documents.windows())
                window->show();
        };
        delegate.openDocuments = [&documents](const QStringList &paths) {
            for (const QString &path : paths)
                documents.openDocumentAt(path);
        };
        delegate.showWelcome = [&glimmet] { glimmet.openWelcome(); };
        if (automation.isEmpty())
            delegate.recoverInterruptedPublishes = [] { AppServices::recoverInterruptedPublishes(); };
        delegate.transientCachePurges = AppDelegate::standardCachePurges();
        // Before any window shows a tip.
        TipStore(UserDefaults::standard()).applyPendingReset();
        // This is a reference to the shared hooks, so each assignment below takes effect at once
        // for whoever reads them.
        ShellHooks &hooks = ShellHooks::current();
        hooks.purgeTransientCaches = [&delegate](const QString &reason) { delegate.purgeTransientCaches(reason); };
        hooks.showAboutWindow = [] { AboutWindow::showShared(); };
        hooks.stopBackgroundWork = [] {
            ThumbnailGenerationQueue::shared()->stop();
            CanvasViewModelService::shared()->clearActive();
            AutoStartupManager::shared().stop();
            SimplifiedCaptureWidgetWindowManager::shared().closeAllWidgets();
        };
        hooks.presentTemplateChooser = [](DocumentRoot &root) {
            TemplateChooserPresenter::present(root,
                TemplateChooserSheet::defaultServices(TemplateChooserPresenter::favorites(UserPreferences::shared())));
        };
        if (automation.isEmpty())
            hooks.showOnboardingIfNeeded = [](QWidget *window, std::function<void()> afterwards) {
                OnboardingController::showIfNeeded(window, std::move(afterwards));
            };
        // A link with no address gives an empty string instead of an error, so callers have to
        // expect one.
        hooks.linkAddress
            = [](ProductLinks::Link link) { return ProductLinks::shipped().url(link).value_or(QUrl()).toString(); };
        // Replaced callout crops stay while undo may bring them back; at quit only the
        // ones an open document still names are kept.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [&documents] {
            // The names are gathered from the open windows before the single removal. With one
            // window naming crop a and another naming b, the set is {a, b}; a removal per window
            // would delete b while handling the first. A window without a view model adds nothing.
            QSet<QString> named;
            for (DocumentRoot *window : documents.windows()) {
                if (const auto &viewModel = window->viewModel())
                    named.unite(CalloutCropTracker::namedCrops(*viewModel));
            }
            CalloutCropTracker::removeUnnamedCrops(named);
        });
        // Held in a local until the block ends: its destructor takes the documents out of the
        // agent registry, and it runs before glimmet, whose document controller it refers to, is
        // destroyed.
        const auto agentDocuments = AppServices::startAgentServer(documents);
        delegate.watchApplicationState();
        // The delegate's callbacks and the hooks are set by now, so they are ready for use when
        // the paths from the command line are handed over.
        delegate.applicationDidFinishLaunching(parser.positionalArguments());
        AutomationScript script(glimmet, automation);
        if (!automation.isEmpty())
            script.start();
        // aboutToQuit is emitted before this returns, so the crop cleanup above runs while glimmet
        // and its document controller are still alive.
        status = QApplication::exec();
        // Drops the lambdas from the shared hooks before the block ends; purgeTransientCaches
        // captures the delegate by reference and would be left dangling.
        hooks = ShellHooks();
    }
    // Its font and bus work ends before the application object goes.
    warmUp.finish();
    // So does every picture still being drawn on the shared pools: text drawn once the
    // application object is being destroyed crashes the exit.
    OverlayTextureFactory::shared().shutDown();
    // Blocks until the tasks on the global pool are done, while the application object still
    // exists.
    QThreadPool::globalInstance()->waitForDone();
    ExportFileWriter::waitForRunningWrites();
    return status;
}
