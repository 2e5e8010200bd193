#pragma once

#include "agent/MCPLookup.h"
#include "platform/mcp/MCPToolResult.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

class GlimmetDocument;
class MCPDocumentRegistry;
class VXArtboard;

// The tool handlers and what they share: the lookups of the document and artboard a call
// names, the result builders and the step that publishes an edited artboard. Every
// outcome, failures included, is a tool result; no handler raises a protocol error.
// Each family of tools adds its handlers in a file of its own (MCPDesignTools+<Topic>).
// Main thread only.
namespace MCPDesignTools {

// The document named by "documentId", or "Document not found: <id>. Use document_list …".
[[nodiscard]] MCPLookup<GlimmetDocument> lookupDocument(
    const nlohmann::json &arguments, const MCPDocumentRegistry &registry);
// The artboard named by "artboardId" among all of the document's artboards, variants
// included, or "Artboard not found: <id>. Use design_list_artboards …".
[[nodiscard]] MCPLookup<VXArtboard> lookupArtboard(const nlohmann::json &arguments, const GlimmetDocument &document);

// One text item of the value as JSON: pretty-printed with "/" escaped, or with `compact`
// on one line with sorted keys and "/" plain. "Failed to serialize response" otherwise.
[[nodiscard]] MCPToolResult jsonContentResult(const nlohmann::json &value, bool compact = false);
// The message, a line feed and the object pretty-printed with sorted keys; the message
// alone when the object cannot be written.
[[nodiscard]] MCPToolResult messageWithJSONResult(const QString &message, const nlohmann::json &object);
// The value pretty-printed; no content items and the error flag when it cannot be written.
[[nodiscard]] MCPToolResult jsonResult(const nlohmann::json &value);
// The JSON text, or none when the value holds text that is not UTF-8 or a number that is not finite.
[[nodiscard]] std::optional<std::string> serialized(const nlohmann::json &value, bool pretty, bool escapeSlashes);

// Removes a file or folder, contents included, ignoring every failure; a symbolic link is
// removed itself, never followed.
void removeTemporaryItem(const QString &path);

// Copies the edited artboard into its render board and, for a base artboard, tells the
// variant propagation about it.
void publishArtboardEdit(const VXArtboard &artboard, const GlimmetDocument &document);

// The "weight" choices of the text block tool, lightest first.
[[nodiscard]] const QStringList &fontWeightNames();

} // namespace MCPDesignTools
