/*
 * Finds the document and artboard that a tool call's JSON names, and turns JSON values into tool
 * results. The document comes first, because the artboard lookup searches inside it. The three
 * JSON result builders share serialized(), which gives no text for a value that cannot be written,
 * and they differ in what they return then: an error text, the bare message, or an error without
 * content. No state is kept between calls apart from the constant list of weight names.
 */
#include "agent/MCPDesignTools.h"

#include "agent/MCPArguments.h"
#include "agent/MCPDocumentRegistry.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/core/VXArtboard.h"
#include "render/engine/RenderEngineAPI.h"

#include <cmath>
#include <filesystem>

using nlohmann::json;

namespace MCPDesignTools {

namespace {

// An absent key, a value of another type and arguments that are not an object all give "nil",
// which the lookups show in their error messages.
QString stringOrNil(const json &arguments, const char *key)
{
    const auto found = arguments.is_object() ? arguments.find(key) : arguments.end();
    if (!arguments.is_object() || found == arguments.end() || !found->is_string())
        return QStringLiteral("nil");
    return QString::fromStdString(found->get<std::string>());
}

bool allNumbersFinite(const json &value)
{
    if (value.is_number_float())
        return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto &element : value) {
            if (!allNumbersFinite(element))
                return false;
        }
    }
    return true;
}

// In JSON text a "/" can only stand inside a string, so every one is escaped.
std::string escapingSlashes(const std::string &text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '/')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

MCPLookup<GlimmetDocument> lookupDocument(const json &arguments, const MCPDocumentRegistry &registry)
{
    const QString identifier = stringOrNil(arguments, "documentId");
    std::shared_ptr<GlimmetDocument> document;
    // Tested again because stringOrNil() gives "nil" both for a missing key and for a real string
    // "nil"; a missing key must not reach the registry.
    if (arguments.is_object() && arguments.contains("documentId") && arguments["documentId"].is_string())
        document = registry.document(identifier);
    if (document)
        return document;
    return MCPToolResult::error((QStringLiteral("Document not found: ") + identifier
        + QStringLiteral(". Use document_list to see open documents."))
                                    .toStdString());
}

MCPLookup<VXArtboard> lookupArtboard(const json &arguments, const GlimmetDocument &document)
{
    // Serves the error message only; the search below parses the argument as a UUID itself.
    const QString text = stringOrNil(arguments, "artboardId");
    std::shared_ptr<VXArtboard> artboard;
    if (arguments.is_object() && arguments.contains("artboardId")) {
        if (const auto id = MCPArguments::uuidFrom(arguments["artboardId"]))
            artboard = document.viewModel()->artboard(*id);
    }
    if (artboard)
        return artboard;
    return MCPToolResult::error((
        QStringLiteral("Artboard not found: ") + text + QStringLiteral(". Use design_list_artboards to see artboards."))
                                    .toStdString());
}

std::optional<std::string> serialized(const json &value, bool pretty, bool escapeSlashes)
{
    // dump() writes NaN and infinities as null instead of throwing, so they have to be turned away
    // before it runs.
    if (!allNumbersFinite(value))
        return std::nullopt;
    try {
        // The strict handler throws on text that is not UTF-8, which the catch below turns into no
        // text.
        const std::string text = value.dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::strict);
        return escapeSlashes ? escapingSlashes(text) : text;
    } catch (const json::exception &) {
        return std::nullopt;
    }
}

MCPToolResult jsonContentResult(const json &value, bool compact)
{
    // Both flags are the inverse of `compact`: by default "x/y" comes out as "x\/y" on indented
    // lines, with `compact` as "x/y" on a single line.
    const auto text = serialized(value, !compact, !compact);
    if (!text)
        return MCPToolResult::error("Failed to serialize response");
    return MCPToolResult::text(*text);
}

MCPToolResult messageWithJSONResult(const QString &message, const json &object)
{
    const auto text = serialized(object, true, true);
    if (!text)
        return MCPToolResult::text(message.toStdString());
    return MCPToolResult::text(message.toStdString() + '\n' + *text);
}

MCPToolResult jsonResult(const json &value)
{
    const auto text = serialized(value, true, true);
    if (!text) {
        MCPToolResult failed;
        failed.isError = true;
        return failed;
    }
    return MCPToolResult::text(*text);
}

void removeTemporaryItem(const QString &path)
{
    // With an error_code, file system failures are stored instead of thrown; a path that does not
    // exist is not a failure.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), ignored);
}

void publishArtboardEdit(const VXArtboard &artboard, const GlimmetDocument &document)
{
    UndoViewModelBridge(*document.viewModel()).syncAndAnnounce(artboard);
}

const QStringList &fontWeightNames()
{
    static const QStringList names { QStringLiteral("ultralight"), QStringLiteral("thin"), QStringLiteral("light"),
        QStringLiteral("regular"), QStringLiteral("medium"), QStringLiteral("semibold"), QStringLiteral("bold"),
        QStringLiteral("heavy"), QStringLiteral("black") };
    return names;
}

} // namespace MCPDesignTools
