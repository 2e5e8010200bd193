#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>

// One connected agent host as the settings pane lists it.
struct MCPConnectedClient {
    QUuid id;
    QString displayName;
    std::optional<QString> secondaryIdentity;
    std::optional<QString> capabilitySummary;
    QDateTime connectedAt;
    std::optional<QDateTime> initializedAt;
    QDateTime lastActivityAt;
    std::optional<QString> lastRequestName;

    // From what the client said about itself at initialize; none before it did.
    static MCPConnectedClient make(const QUuid &id, const QDateTime &connectedAt,
        const std::optional<QDateTime> &initializedAt, const QDateTime &lastActivityAt,
        const std::optional<QString> &lastRequestName, const std::optional<nlohmann::json> &clientInfo,
        const std::optional<nlohmann::json> &capabilities);
    // "roots • sampling[tools] • elicitation • experimental[2]"; none when nothing is declared.
    [[nodiscard]] static std::optional<QString> summary(const nlohmann::json &capabilities);

    // "Initializing" until the client's initialize request was handled, then "Active".
    [[nodiscard]] QString stateLabel() const;
    // What the client last did, as the settings pane shows it.
    [[nodiscard]] QString activityLine() const;

    bool operator==(const MCPConnectedClient &) const = default;
};
