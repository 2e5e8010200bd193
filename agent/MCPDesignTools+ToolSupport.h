#pragma once

#include "agent/MCPArguments.h"
#include "agent/MCPDesignTools.h"
#include "agent/MCPToolCall.h"
#include "platform/Color.h"
#include "platform/mcp/MCPToolResult.h"

#include <QString>
#include <QUuid>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

class GlimmetDocument;
class VXArtboard;

// The steps the design tool handlers share: find the document and the artboard, read the
// arguments, and build the results.
namespace MCPDesignTools {

// An argument reader whose failure also carries lines of the handler's own (a rule
// between two arguments), each in the place where it was recorded.
class MCPToolArguments : public MCPArguments
{
public:
    using MCPArguments::MCPArguments;

    void addLine(const QString &line) { m_lines.emplace_back(errors().size(), line); }
    void addLine(const char *line) { addLine(QString::fromUtf8(line)); }
    [[nodiscard]] std::optional<MCPToolResult> failureResult() const;

private:
    std::vector<std::pair<qsizetype, QString>> m_lines;
};

// The document and, when asked for, the artboard a call names; or the failure to return.
struct ToolTarget {
    std::shared_ptr<GlimmetDocument> document;
    std::shared_ptr<VXArtboard> artboard;
    std::optional<MCPToolResult> failure;
};
[[nodiscard]] ToolTarget lookupTarget(const MCPToolCall &call, bool artboard);

// A failure with one text; a failure without content.
[[nodiscard]] MCPToolResult failure(const QString &text);
[[nodiscard]] MCPToolResult emptyFailure();
[[nodiscard]] MCPToolResult textResult(const QString &text);
// A result without content and without the error flag.
[[nodiscard]] MCPToolResult emptyResult();

// An identifier read straight from the arguments: a string holding a UUID, else none.
[[nodiscard]] std::optional<QUuid> rawUuid(const nlohmann::json &arguments, const char *key);
// The hex colours agents send: optional white space, "#", "0x" or "0X", then 6 or 8 digits.
[[nodiscard]] std::optional<Color> agentHexColor(const QString &text);

} // namespace MCPDesignTools
