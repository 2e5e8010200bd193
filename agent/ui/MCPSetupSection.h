#pragma once

#include "platform/Cancellable.h"
#include "platform/Scheduler.h"

#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

// "Set Up Your AI Agent": a prompt the user pastes into an agent so that it registers
// glimmet-mcp itself, and under "Advanced Setup" the bridge's path and a host
// configuration to paste by hand. A copy of the application run from a temporary place
// shows a warning instead, since a path taken from there dies with it.
class MCPSetupSection : public QWidget
{
    Q_OBJECT

public:
    explicit MCPSetupSection(QString helperBinaryPath = defaultHelperBinaryPath(),
        std::shared_ptr<Scheduler> scheduler = Scheduler::mainThread(), QWidget *parent = nullptr);
    ~MCPSetupSection() override;

    // glimmet-mcp beside the running program.
    [[nodiscard]] static QString defaultHelperBinaryPath();
    [[nodiscard]] static bool isTranslocated(const QString &path);
    // The agent server page of the online documentation, without a query.
    [[nodiscard]] static QUrl documentationPage();
    [[nodiscard]] static QString setupPrompt(const QString &helperBinaryPath);
    // Written by hand, two spaces per level, the path as a JSON string.
    [[nodiscard]] static QString hostConfigSnippet(const QString &helperBinaryPath);
    // Empty when translocated: the warning stands alone.
    [[nodiscard]] QString footerText() const;

    [[nodiscard]] bool didCopySetupPrompt() const { return m_didCopySetupPrompt; }
    [[nodiscard]] bool showsAdvancedSetup() const { return m_showsAdvancedSetup; }
    void setShowsAdvancedSetup(bool shows);

    // Puts the prompt on the clipboard; "Copied" shows until 1.5 s after the last copy.
    void copySetupPrompt();

private:
    void refreshCopyButton();

    const QString m_helperBinaryPath;
    const std::shared_ptr<Scheduler> m_scheduler;
    bool m_didCopySetupPrompt = false;
    bool m_showsAdvancedSetup = false;
    Cancellable m_copyFeedback;
    QPushButton *m_copyButton = nullptr;
    QToolButton *m_disclosure = nullptr;
    QWidget *m_advanced = nullptr;
};
