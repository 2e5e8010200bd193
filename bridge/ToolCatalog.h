#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The application's tools as the bridge last knew them: from the catalog file
// at start-up, then from the application at every successful connection.
class ToolCatalog
{
public:
    // Reads the file at catalogPath(); logs one line whatever happens.
    void load();
    void load(const QString &path);
    // What a connection setup learnt from the application; the instructions stay.
    void refresh(std::vector<nlohmann::json> tools, std::string appVersion);

    [[nodiscard]] const std::vector<nlohmann::json> &tools() const { return m_tools; }
    [[nodiscard]] const std::optional<std::string> &appVersion() const { return m_appVersion; }
    [[nodiscard]] const std::optional<std::string> &instructions() const { return m_instructions; }

private:
    std::vector<nlohmann::json> m_tools;
    std::optional<std::string> m_appVersion;
    std::optional<std::string> m_instructions;
};
