#pragma once

#include "platform/Scheduler.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class MCPConnectedClientsList;
class MCPService;
class MCPSetupSection;
class QCheckBox;
class QLabel;
class QPushButton;

// The settings pane "AI Agents (MCP)": turns the agent server on and off, says whether
// agents are connected, lets agents launch the application or not, picks the Agent Import
// Folder (the one folder agents may read) and opens the server log. Hosts the setup
// section and the connected clients list.
class MCPTab : public QWidget
{
    Q_OBJECT

public:
    // What the pane asks of the desktop; tests stand in for both.
    struct Desktop {
        // The folder the user picked, or none when the panel was cancelled.
        std::function<std::optional<QString>(QWidget *parent)> chooseFolder = chooseFolderWithPanel;
        std::function<void(const QUrl &)> openUrl = openWithDesktop;
    };

    explicit MCPTab(MCPService &service, QWidget *parent = nullptr);
    MCPTab(MCPService &service, Desktop desktop, std::shared_ptr<Scheduler> scheduler, QWidget *parent = nullptr);
    ~MCPTab() override;

    static inline const QString allowAgentLaunchKey = QStringLiteral("mcp_allow_agent_launch");

    struct Status {
        QString text;
        QColor color;
    };
    [[nodiscard]] static Status status(bool enabled, size_t clientCount);
    // Launching is allowed unless the app-group suite says false.
    [[nodiscard]] static bool loadAllowAgentLaunch();
    // "Learn more": the documentation page, marked as coming from the application.
    [[nodiscard]] static QUrl learnMoreUrl();

    [[nodiscard]] bool allowAgentLaunch() const { return m_allowAgentLaunch; }
    void setAllowAgentLaunch(bool allow);
    [[nodiscard]] const std::optional<QString> &importFolderPath() const { return m_importFolderPath; }
    void chooseImportFolder();
    void clearImportFolder();
    void openLogsFolder();

    static std::optional<QString> chooseFolderWithPanel(QWidget *parent);
    static void openWithDesktop(const QUrl &url);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void refreshImportFolder();

    MCPService &m_service;
    const Desktop m_desktop;
    std::optional<QString> m_importFolderPath;
    bool m_allowAgentLaunch = true;

    QLabel *m_statusDot = nullptr;
    QLabel *m_statusText = nullptr;
    QCheckBox *m_enable = nullptr;
    QCheckBox *m_allowLaunch = nullptr;
    QWidget *m_allowLaunchRow = nullptr;
    QWidget *m_setup = nullptr;
    QWidget *m_clients = nullptr;
    MCPConnectedClientsList *m_clientList = nullptr;
    QWidget *m_files = nullptr;
    QWidget *m_diagnostics = nullptr;
    QLabel *m_folderPath = nullptr;
    QPushButton *m_clearFolder = nullptr;
    QPushButton *m_chooseFolder = nullptr;
};
