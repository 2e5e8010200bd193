#pragma once

#include "app/shell/MainMenuCommands.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class DocumentController;
class DocumentDialogs;
class DocumentRoot;
class SettingsWindow;
class UserDefaults;
class WelcomeWindowContent;

// The application's windows and how they hand over to each other: the document
// windows with their menus, the welcome window and the settings window. There is no
// Dock to bring the application back, so it stays running while the welcome window can
// return and quits when the user closes the welcome window with no document open.
class GlimmetApp : public QObject
{
    Q_OBJECT

public:
    GlimmetApp(std::shared_ptr<DocumentDialogs> dialogs, UserDefaults &defaults, QObject *parent = nullptr);
    ~GlimmetApp() override;

    // Opens each document given at launch; the welcome window shows when none opened.
    void start(const QStringList &documentPaths);

    [[nodiscard]] DocumentController &documents() const { return *m_documents; }
    // Made on first use and kept while the application runs.
    [[nodiscard]] WelcomeWindowContent &welcomeWindow();
    [[nodiscard]] bool isWelcomeVisible() const;
    void openWelcome();
    void dismissWelcome();
    void showSettings();
    [[nodiscard]] SettingsWindow *settingsWindow() const;

    // The menu of `window` (a document window, or none) runs `command`.
    void perform(MenuCommand command, DocumentRoot *window);
    [[nodiscard]] MainMenuCommands::WindowState windowState(const DocumentRoot *window) const;
    // Closes every document (asking about changes), then quits.
    void quit();
    // Ends the event loop; tests replace it.
    void setQuitApplication(std::function<void()> quit) { m_quitApplication = std::move(quit); }

private:
    void installMenu(DocumentRoot &window);

    std::unique_ptr<DocumentController> m_documents;
    std::unique_ptr<WelcomeWindowContent> m_welcome;
    QPointer<SettingsWindow> m_settings;
    std::function<void()> m_quitApplication;
    // Once quitting, no window brings the welcome window back.
    bool m_quitting = false;
};
