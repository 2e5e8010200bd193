#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>
#include <vector>

struct MCPToolCall;
struct VXTemplate;
struct VXTemplateSet;

// The design templates for agents: listing, reading, previewing and applying them. Applying
// is one "Apply Template" undo step.
namespace MCPDesignTools {

[[nodiscard]] QCoro::Task<MCPToolResult> designListTemplates(MCPToolCall call);
[[nodiscard]] QCoro::Task<MCPToolResult> designGetTemplate(MCPToolCall call);
[[nodiscard]] QCoro::Task<MCPToolResult> designGetTemplatePreview(MCPToolCall call);
[[nodiscard]] QCoro::Task<MCPToolResult> designApplyTemplate(MCPToolCall call);

// By label as file names sort (numbers by value), then by id.
void sortTemplates(std::vector<VXTemplate> &templates);
// Template id to its first set, walking the sets and their items in order.
[[nodiscard]] QHash<QString, const VXTemplateSet *> templateSetsByTemplateID(const std::vector<VXTemplateSet> &sets);
[[nodiscard]] nlohmann::json templateSummary(
    const VXTemplate &templ, const QHash<QString, const VXTemplateSet *> &setsByTemplateID);
// The first template with the "templateId" argument, or the failure to answer.
using TemplateLookup = std::variant<const VXTemplate *, MCPToolResult>;
[[nodiscard]] TemplateLookup lookupTemplate(const nlohmann::json &arguments, const std::vector<VXTemplate> &templates);
// None when the image cannot be encoded.
[[nodiscard]] std::optional<QByteArray> pngData(const QImage &image);

} // namespace MCPDesignTools
