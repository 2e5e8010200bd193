/*
 * Holds the tool list, version and instructions that the bridge offers, filled from a decoded file
 * and later replaced by what the application reports. A failed load logs the reason and leaves the
 * present contents alone.
 */
#include "bridge/ToolCatalog.h"

#include "bridge/BridgeConfiguration.h"
#include "bridge/ToolCatalogFile.h"

#include <QFile>
#include <QFileInfo>

void ToolCatalog::load()
{
    load(BridgeConfiguration::catalogPath());
}

void ToolCatalog::load(const QString &path)
{
    QFile file(path);
    // The isFile() test also turns away a directory at this path.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        BridgeConfiguration::log(QStringLiteral("no tool catalog at ") + path
            + QStringLiteral("; tool list unavailable until Glimmet connects"));
        return;
    }
    const QByteArray data = file.readAll();
    auto decoded = ToolCatalogFile::decode(data.toStdString());
    // The string alternative is the decoder's reason. Returning here, before any member is
    // assigned, avoids a half-loaded catalog.
    if (const auto *error = std::get_if<std::string>(&decoded)) {
        BridgeConfiguration::log(QStringLiteral("failed to decode tool catalog: ") + QString::fromStdString(*error));
        return;
    }
    auto &catalog = std::get<ToolCatalogFile>(decoded);
    m_tools = std::move(catalog.tools);
    m_appVersion = std::move(catalog.appVersion);
    m_instructions = std::move(catalog.instructions);
    BridgeConfiguration::log(QStringLiteral("loaded catalog of %1 tools (app %2)")
                                 .arg(m_tools.size())
                                 .arg(QString::fromStdString(m_appVersion.value_or("unknown"))));
}

// Replaces the whole list instead of merging, so tools the application no longer reports
// disappear.
void ToolCatalog::refresh(std::vector<nlohmann::json> tools, std::string appVersion)
{
    m_tools = std::move(tools);
    m_appVersion = std::move(appVersion);
}
