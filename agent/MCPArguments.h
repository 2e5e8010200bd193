#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Reads one tool call's arguments. Every bad argument becomes one error line instead
// of a failure, so that a handler reads all of its arguments, asks for the failure
// result and answers with every bad argument at once, before it changes anything.
// Absent means missing or JSON null; an absent argument is never the reader's error.
class MCPArguments
{
public:
    struct Vector3 {
        double x = 0;
        double y = 0;
        double z = 0;
        bool operator==(const Vector3 &) const = default;
    };

    // The largest magnitude a single-precision field takes from an agent.
    static constexpr double singlePrecisionLimit = 1e38;

    // A call without arguments reads like one with an empty object.
    explicit MCPArguments(std::optional<nlohmann::json> values = std::nullopt);

    // The value under the key, or none when the argument is absent.
    [[nodiscard]] const nlohmann::json *value(const std::string &key) const;
    [[nodiscard]] bool has(const std::string &key) const { return value(key) != nullptr; }

    [[nodiscard]] std::optional<QString> string(const std::string &key);
    // The allowed value that matches ignoring letter case, spelt as in the list.
    [[nodiscard]] std::optional<QString> choice(const std::string &key, const QStringList &allowed);
    // Finite numbers; a string counts when it is nothing but one numeral.
    [[nodiscard]] std::optional<double> number(const std::string &key);
    [[nodiscard]] std::optional<qint64> wholeNumber(const std::string &key);
    [[nodiscard]] std::optional<Vector3> vector3(const std::string &key);
    // The same for a field kept in single precision: a number beyond ±1e38 is refused, since
    // it, or what the field makes of it (degrees in radians), would not be finite there.
    [[nodiscard]] std::optional<Vector3> singlePrecisionVector3(const std::string &key);
    [[nodiscard]] std::optional<bool> boolean(const std::string &key);
    [[nodiscard]] std::optional<QUuid> uuid(const std::string &key);
    [[nodiscard]] std::optional<std::vector<QUuid>> uuidArray(const std::string &key);

    // Records "<key>: expected <expected>[, got <value>]." for a check of the handler's own.
    void reject(const std::string &key, const QString &expected);

    [[nodiscard]] const QStringList &errors() const { return m_errors; }
    // "Invalid parameters. Nothing was changed." with one line per error; none without errors.
    [[nodiscard]] std::optional<MCPToolResult> failureResult() const;

    // The argument names the schema's "properties" does not list, sorted; empty when
    // there are no arguments or the schema has no "properties" object.
    [[nodiscard]] static std::vector<std::string> unknownKeys(
        const std::optional<nlohmann::json> &arguments, const nlohmann::json &schema);
    // The compact rendering of a value in an error line, cut to 80 characters.
    [[nodiscard]] static QString rendering(const nlohmann::json &value);
    // The number a JSON value stands for, by the reader's rules.
    [[nodiscard]] static std::optional<double> numberFrom(const nlohmann::json &value);
    // A UUID in the 8-4-4-4-12 form, letters in either case.
    [[nodiscard]] static std::optional<QUuid> uuidFrom(const nlohmann::json &value);

private:
    nlohmann::json m_values;
    QStringList m_errors;
};
