#pragma once

#include "agent/MCPConnectedClient.h"
#include "platform/Cancellable.h"
#include "platform/Scheduler.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

// The "Connected Clients" rows of the agent server settings: per client its name and
// state badge, what it declared, what it last did, when it connected and how long ago it
// was last active (kept current on screen).
class MCPConnectedClientsList : public QWidget
{
    Q_OBJECT

public:
    explicit MCPConnectedClientsList(
        std::shared_ptr<Scheduler> scheduler = Scheduler::mainThread(),
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); }, QWidget *parent = nullptr);
    ~MCPConnectedClientsList() override;

    void setClients(const std::vector<MCPConnectedClient> &clients);
    // The texts of each row's lines, top to bottom, for the rows in order.
    [[nodiscard]] std::vector<QStringList> rowTexts() const;

    // "5 seconds ago", "3 minutes ago", …
    [[nodiscard]] static QString relativeText(const QDateTime &when, const QDateTime &now);

private:
    struct Row;

    void refreshActivity();
    void scheduleRefresh();

    std::shared_ptr<Scheduler> m_scheduler;
    std::function<QDateTime()> m_now;
    QVBoxLayout *m_layout = nullptr;
    std::vector<std::unique_ptr<Row>> m_rows;
    Cancellable m_refresh;
};
