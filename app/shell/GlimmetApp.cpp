/*
 * Connects the document controller, the welcome and settings windows and the menus into one
 * running application. The constructor registers callbacks with the controller and with
 * process-wide objects; start() then opens documents or the welcome window. A document window gets
 * a menu bar when the controller reports it open, and its choices come back through perform() with
 * that window as the target. quit() and openWelcome() share m_quitting, which keeps the welcome
 * window away while the application closes down.
 */
#include "app/shell/GlimmetApp.h"

#include "app/services/AppConstants.h"
#include "app/settings/SettingsPages.h"
#include "app/shell/DocumentController.h"
#include "app/shell/DocumentDialogs.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/FileManagerReveal.h"
#include "app/shell/GlimEditCommands.h"
#include "app/shell/MainMenuBar.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/TextFieldKeys.h"
#include "app/welcome/WelcomeWindowContent.h"
#include "canvas/GlimmetDocument.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/ui/SharedCaptureWidgetContentView.h"
#include "platform/Scheduler.h"
#include "templates/DocumentPreviewService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

GlimmetApp::GlimmetApp(std::shared_ptr<DocumentDialogs> dialogs, UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_documents(std::make_unique<DocumentController>(std::move(dialogs), RecentDocuments(defaults)))
    , m_quitApplication([] { QCoreApplication::quit(); })
{
    // Every window without an icon of its own shows the application's.
    QApplication::setWindowIcon(AppConstants::applicationIcon());
    // Return and Enter in text fields belong to the fields, before any menu item.
    new TextFieldKeys(this);
    m_documents->setWelcomeActions({ [this] { dismissWelcome(); }, [this] { openWelcome(); } });
    // Connected before start() opens anything, because a window reported earlier would get no menu
    // bar.
    connect(m_documents.get(), &DocumentController::windowOpened, this,
        [this](DocumentRoot *window) { installMenu(*window); });
    SettingsRouter::shared().setOpener([this] { showSettings(); });
    // The one capture panel, made when the first simulator is found.
    SharedCaptureWidgetWindowManager::shared().configure(
        { Scheduler::mainThread(), {}, [] { return std::make_unique<SharedCaptureWidgetContentView>(); } });
}

GlimmetApp::~GlimmetApp()
{
    // The capture manager and the settings router are shared objects that outlive this one. Both
    // are reset here; the router's opener captured this and would otherwise be left with a
    // dangling pointer.
    SharedCaptureWidgetWindowManager::shared().closeAllWidgets();
    SharedCaptureWidgetWindowManager::shared().configure({});
    SettingsRouter::shared().setOpener({});
    // The settings window has no parent to delete it. If closing it has already destroyed it, the
    // QPointer is null and the delete does nothing.
    delete m_settings;
}

void GlimmetApp::start(const QStringList &documentPaths)
{
    for (const QString &path : documentPaths)
        m_documents->openDocumentAt(path);
    // Counts windows rather than paths: if three paths are given and none opens, the welcome
    // window still shows, while a single window keeps it away.
    if (m_documents->windows().isEmpty())
        openWelcome();
}

WelcomeWindowContent &GlimmetApp::welcomeWindow()
{
    if (!m_welcome) {
        WelcomeWindowContent::Actions actions;
        actions.didDismiss = [this] {
            // Nothing else would bring a window back.
            if (m_documents->windows().isEmpty())
                m_quitApplication();
        };
        actions.newDocument = [this] { m_documents->newDocument(); };
        actions.openDocument = [this] { m_documents->openDocument(); };
        actions.openRecent = [this](const QString &path) { m_documents->openRecent(path); };
        actions.openTutorials = [] { ShellHooks::open(ProductLinks::Link::Documentation); };
        actions.showInFiles = [](const QString &path) { FileManagerReveal::reveal(path); };
        // Reads the list at each call, so the window can show later changes without being rebuilt.
        actions.recentPaths = [this] { return m_documents->recents().paths(); };
        m_welcome = std::make_unique<WelcomeWindowContent>(std::move(actions));
    }
    return *m_welcome;
}

bool GlimmetApp::isWelcomeVisible() const
{
    return m_welcome && m_welcome->isVisible();
}

void GlimmetApp::openWelcome()
{
    if (m_quitting)
        return;
    WelcomeWindowContent &welcome = welcomeWindow();
    // Centred only when hidden, so that a visible window stays where the user put it. On a 1920 ×
    // 1080 area at the origin, an 800 × 600 frame gets its top left corner at 560, 240.
    if (!welcome.isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = welcome.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            welcome.move(frame.topLeft());
        }
    }
    // For a window that is already open behind others, show() changes nothing; raising and
    // activating it are what ask for it to come forward.
    welcome.show();
    welcome.raise();
    welcome.activateWindow();
}

void GlimmetApp::dismissWelcome()
{
    // Hidden rather than destroyed, so welcomeWindow() returns the same object next time. A
    // welcome window that was never made is not created just to be dismissed.
    if (m_welcome)
        m_welcome->hide();
}

void GlimmetApp::showSettings()
{
    if (!m_settings) {
        m_settings = new SettingsWindow(applicationSettingsPages());
        // Closing destroys the window and so clears the QPointer, which makes the next call build
        // a new one. While it is open, further calls bring the same window forward.
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

SettingsWindow *GlimmetApp::settingsWindow() const
{
    return m_settings;
}

MainMenuCommands::WindowState GlimmetApp::windowState(const DocumentRoot *window) const
{
    MainMenuCommands::WindowState state;
    // Without a window the default state goes back, and nothing of a document is touched.
    if (!window)
        return state;
    const auto &document = window->document();
    state.isDocumentWindow = true;
    state.hasFile = document->filePath().has_value();
    state.isModified = document->isModified();
    state.hasSheet = window->hasAttachedSheet();
    // The view model is fetched from the window each time, because reverting the document replaces
    // it.
    state.selectionIsEmpty = window->viewModel()->selection().isEmpty();
    return state;
}

// Close, Save, Save As, Revert and Show in Files do nothing when `window` is null; commands such
// as New, Settings and Quit work without one. The switch has no default case, so a compiler can
// warn when a new MenuCommand is not handled here.
void GlimmetApp::perform(MenuCommand command, DocumentRoot *window)
{
    using C = MenuCommand;
    // Built only when an edit command runs, so it sees the widget that has the focus at that
    // moment. Without a window the view model is null, and only a focused widget can take the
    // command.
    const auto edit
        = [window] { return GlimEditCommands(window ? window->viewModel() : nullptr, QApplication::focusWidget()); };
    switch (command) {
    case C::newDocument:
        m_documents->newDocument();
        return;
    case C::openDocument:
        m_documents->openDocument(window);
        return;
    case C::closeWindow:
        if (window)
            window->close();
        return;
    case C::save:
        if (window)
            m_documents->save(*window);
        return;
    case C::saveAs:
        if (window)
            m_documents->saveAs(*window);
        return;
    case C::revert:
        if (window)
            m_documents->revert(*window);
        return;
    case C::showInFiles:
        if (window)
            m_documents->showInFiles(*window);
        return;
    case C::quit:
        quit();
        return;
    case C::cut:
        edit().cut();
        return;
    case C::copy:
        edit().copy();
        return;
    case C::paste:
        edit().paste();
        return;
    case C::selectAll:
        edit().selectAll();
        return;
    case C::duplicate:
        edit().duplicate();
        return;
    case C::settings:
        showSettings();
        return;
    case C::website:
        ShellHooks::open(ProductLinks::Link::Website);
        return;
    case C::communityChat:
        ShellHooks::open(ProductLinks::Link::CommunityChat);
        return;
    case C::forum:
        ShellHooks::open(ProductLinks::Link::Forum);
        return;
    case C::repository:
        ShellHooks::open(ProductLinks::Link::SourceRepository);
        return;
    case C::sendFeedback:
        ShellHooks::open(ProductLinks::Link::FeedbackMail);
        return;
    case C::help:
        ShellHooks::open(ProductLinks::Link::Documentation);
        return;
    case C::reportBug: {
        // Without a version the address leaves it out rather than failing.
        const QString version = QCoreApplication::applicationVersion();
        const auto url = AppConstants::bugReportURL(
            version.isEmpty() ? std::nullopt : std::optional(version), AppConstants::systemVersionDescription());
        if (url)
            ShellHooks::open(*url);
        return;
    }
    case C::about:
        // The about window comes from a hook; while none is set, the command does nothing.
        if (const auto &about = ShellHooks::current().showAboutWindow)
            about();
        return;
    case C::whatsNew:
        ShellHooks::open(ProductLinks::Link::ChangeLog);
        return;
    case C::showWelcome:
        openWelcome();
        return;
    }
}

void GlimmetApp::quit()
{
    // Set before any window closes, because closing the last document window leads to a request
    // for the welcome window, which openWelcome() then refuses. When closeAll() returns false the
    // application goes on running, so the flag is taken back and the welcome window can return.
    m_quitting = true;
    if (!m_documents->closeAll()) {
        m_quitting = false;
        return;
    }
    dismissWelcome();
    // The Quick Look files of a save made just before quitting are written before the end.
    DocumentPreviewService::whenEverySavedPreviewWritten(m_quitApplication);
}

void GlimmetApp::installMenu(DocumentRoot &window)
{
    MainMenuBar::Handlers handlers;
    // Becomes null when the window is destroyed. A handler that runs after that passes null to
    // windowState() and perform(), which both accept it, instead of a dangling pointer.
    const QPointer<DocumentRoot> target(&window);
    handlers.state = [this, target] { return windowState(target); };
    handlers.perform = [this, target](MenuCommand command) { perform(command, target); };
    handlers.recentPaths = [this] { return m_documents->recents().paths(); };
    handlers.openRecent = [this](const QString &path) { m_documents->openRecent(path); };
    handlers.clearRecents = [this] { m_documents->recents().clear(); };
    // The window takes ownership of the bar, and setMenuBar() deletes one it held before.
    window.setMenuBar(new MainMenuBar(std::move(handlers), &window));
}
