/*
 * Builds the settings pane's row for a connected client out of whatever the client has declared.
 * make() picks the names and summary() condenses the capabilities; a part that is missing or of
 * the wrong JSON type is skipped, so odd client data yields a plainer row, not an error. The two
 * label methods are worked out from the row's optional fields whenever they are asked.
 */
#include "agent/MCPConnectedClient.h"

#include <QStringList>

using nlohmann::json;

namespace {

// Missing, non-string and empty members all come back as an empty string, so callers need a single
// isEmpty() test.
QString textMember(const json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// The caller must have checked that `part` exists, because operator[] on a const JSON object is
// undefined for a missing key. Markers come out in the order of the list given here, not the
// client's.
QString withMarkers(const json &capabilities, const char *part, std::initializer_list<const char *> markers)
{
    const json &declared = capabilities[part];
    QStringList present;
    for (const char *marker : markers) {
        if (declared.is_object() && declared.contains(marker))
            present << QLatin1String(marker);
    }
    const QString name = QLatin1String(part);
    return present.isEmpty() ? name : name + u'[' + present.join(QStringLiteral(", ")) + u']';
}

} // namespace

std::optional<QString> MCPConnectedClient::summary(const json &capabilities)
{
    if (!capabilities.is_object())
        return std::nullopt;
    QStringList parts;
    if (capabilities.contains("roots"))
        parts << QStringLiteral("roots");
    if (capabilities.contains("sampling"))
        parts << withMarkers(capabilities, "sampling", { "tools", "context" });
    if (capabilities.contains("elicitation"))
        parts << withMarkers(capabilities, "elicitation", { "form", "url" });
    // Only the number of entries is shown, not their names; an empty object adds nothing.
    const auto experimental = capabilities.find("experimental");
    if (experimental != capabilities.end() && experimental->is_object() && !experimental->empty())
        parts << QStringLiteral("experimental[%1]").arg(experimental->size());
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u2022 "));
}

MCPConnectedClient MCPConnectedClient::make(const QUuid &id, const QDateTime &connectedAt,
    const std::optional<QDateTime> &initializedAt, const QDateTime &lastActivityAt,
    const std::optional<QString> &lastRequestName, const std::optional<json> &clientInfo,
    const std::optional<json> &capabilities)
{
    // The values are matched to the struct's fields by position, so a change in the order of the
    // fields has to be made here too.
    MCPConnectedClient row { id, QStringLiteral("Connecting client"), std::nullopt, std::nullopt, connectedAt,
        initializedAt, lastActivityAt, lastRequestName };
    if (clientInfo && clientInfo->is_object()) {
        const QString name = textMember(*clientInfo, "name");
        const QString title = textMember(*clientInfo, "title");
        const QString version = textMember(*clientInfo, "version");
        const QString versionText = version.isEmpty() ? QString() : u'v' + version;
        // A title takes the first line and moves the name to the second: title "Studio", name
        // "studio-cli" and version "1.2" give "Studio" over "studio-cli • v1.2". Without a title
        // the name leads and "v1.2" stands alone below. A version by itself is ignored and the
        // placeholder stays.
        if (!title.isEmpty()) {
            row.displayName = title;
            QStringList identity;
            if (!name.isEmpty())
                identity << name;
            if (!versionText.isEmpty())
                identity << versionText;
            if (!identity.isEmpty())
                row.secondaryIdentity = identity.join(QStringLiteral(" \u2022 "));
        } else if (!name.isEmpty()) {
            row.displayName = name;
            if (!versionText.isEmpty())
                row.secondaryIdentity = versionText;
        }
    }
    if (capabilities)
        row.capabilitySummary = summary(*capabilities);
    return row;
}

QString MCPConnectedClient::stateLabel() const
{
    return initializedAt ? QStringLiteral("Active") : QStringLiteral("Initializing");
}

QString MCPConnectedClient::activityLine() const
{
    // A recorded request wins over the initialize state, so its name is shown even while
    // stateLabel() still says "Initializing".
    if (lastRequestName)
        return QStringLiteral("Last request: ") + *lastRequestName;
    return initializedAt ? QStringLiteral("Connected and idle") : QStringLiteral("Waiting for initialize request");
}
