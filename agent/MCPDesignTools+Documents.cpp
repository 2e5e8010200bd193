/*
 * Answers the document tools: each function reads what it needs from the call's JSON, works
 * through the call's registry and returns text or an error result. Tools that act on an open
 * document start with documentArgument, whose failure is itself the answer that ends the call.
 * Opening and creating are coroutines because the registry's work is awaited, and both end in
 * describeOpened. Listing and snapshot build JSON and fall back to a plain count when it can't be
 * serialized. File paths, saving and unsaved changes belong to a separate backing document, which
 * may be absent.
 */
#include "agent/MCPBackingDocument.h"
#include "agent/MCPDesignTools+Documents.h"
#include "agent/MCPDesignTools.h"
#include "agent/MCPDocumentRegistry.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "model/core/VXArtboard.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <set>

using nlohmann::json;

namespace MCPDesignTools {

namespace {

// A value of another type counts as missing, so a number or null gives none instead of the
// exception get would throw. An empty string passes.
std::optional<std::string> requiredString(const json &arguments, const char *key)
{
    const auto found = arguments.find(key);
    if (found == arguments.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

MCPToolResult missing(const char *key)
{
    return MCPToolResult::error(std::string("Missing required parameter: ") + key);
}

// The package name without its extension.
std::string documentName(const QString &path)
{
    return QFileInfo(path).completeBaseName().toStdString();
}

qsizetype artboardCount(const GlimmetDocument &document)
{
    return document.viewModel()->artboards().size();
}

// The word "unknown" is for the plain-text answers; the JSON answers leave the baseLanguage key
// out instead.
std::string baseLanguageOrUnknown(const GlimmetDocument &document)
{
    const auto &code = document.viewModel()->baseLanguageCode();
    return code ? code->toStdString() : std::string("unknown");
}

// The document named by "documentId", or the failure that ends the call.
MCPLookup<GlimmetDocument> documentArgument(const MCPToolCall &call)
{
    const auto identifier = requiredString(call.arguments, "documentId");
    if (!identifier)
        return missing("documentId");
    if (auto document = call.registry->document(QString::fromStdString(*identifier)))
        return document;
    return MCPToolResult::error("Document not found: " + *identifier);
}

// Call it only after opened.error was found empty, because it dereferences opened.document without
// a test.
MCPToolResult describeOpened(
    const MCPDocumentRegistry &registry, const MCPDocumentRegistry::Opened &opened, const char *heading, bool withName)
{
    std::string text = std::string(heading) + "\n- id: " + opened.identifier.toStdString();
    if (withName) {
        const auto backing = registry.backingDocument(*opened.document);
        // Either the backing document or its path may be absent; both cases end in the name
        // "Untitled".
        const auto path = backing ? backing->filePath() : std::nullopt;
        text += "\n- name: " + (path ? documentName(*path) : std::string("Untitled"));
    }
    text += "\n- artboards: " + std::to_string(artboardCount(*opened.document));
    text += "\n- baseLanguage: " + baseLanguageOrUnknown(*opened.document);
    return MCPToolResult::text(text);
}

} // namespace

MCPToolResult documentList(const MCPToolCall &call)
{
    const auto documents = call.registry->openDocuments();
    // An empty list is answered in words, so the agent doesn't have to interpret a bare "[]".
    if (documents.empty())
        return MCPToolResult::text("No documents are currently open in Glimmet.");
    json list = json::array();
    for (const auto &open : documents) {
        json entry = { { "id", open.identifier.toStdString() }, { "artboardCount", artboardCount(*open.document) } };
        // Path and name come together or not at all; an entry without them is a document with no
        // file path.
        if (open.filePath) {
            entry["path"] = open.filePath->toStdString();
            entry["name"] = documentName(*open.filePath);
        }
        if (const auto &base = open.document->viewModel()->baseLanguageCode())
            entry["baseLanguage"] = base->toStdString();
        list.push_back(std::move(entry));
    }
    const auto text = serialized(list, true, true);
    if (!text)
        return MCPToolResult::text("Found " + std::to_string(documents.size()) + " open document(s)");
    return MCPToolResult::text(*text);
}

QCoro::Task<MCPToolResult> documentOpen(MCPToolCall call)
{
    const auto path = requiredString(call.arguments, "path");
    if (!path)
        co_return missing("path");
    // The coroutine owns its copy of the call, so the arguments and registry pointer can still be
    // read after this suspension. A reference parameter could dangle by then.
    const auto opened = co_await call.registry->openDocument(QString::fromStdString(*path));
    if (opened.error)
        co_return MCPToolResult::error("Failed to open document: " + opened.error->description().toStdString());
    co_return describeOpened(*call.registry, opened, "Document opened successfully.", true);
}

QCoro::Task<MCPToolResult> documentCreate(MCPToolCall call)
{
    const auto opened = co_await call.registry->createUntitledDocument();
    if (opened.error)
        co_return MCPToolResult::error("Failed to create document: " + opened.error->description().toStdString());
    co_return describeOpened(*call.registry, opened, "New document created.", false);
}

// Counts artboards in two independent ways: those without a parent are bases, and those with a
// variation contribute a language code. Two bases, each with a "de" and an "fr" variant, give
// artboardCount 6, baseArtboardCount 2, variantCount 4 and languages ["de", "fr"].
MCPToolResult documentSnapshot(const MCPToolCall &call)
{
    const auto document = documentArgument(call);
    if (!document)
        return document.failure();
    const auto &artboards = document->viewModel()->artboards();
    qsizetype bases = 0;
    // A set, so several variants of one language give its code once, and the codes come out
    // sorted.
    std::set<std::string> languages;
    for (const auto &artboard : artboards) {
        if (!artboard->parentID())
            ++bases;
        if (const auto &variation = artboard->variation())
            languages.insert(variation->code.toStdString());
    }
    // The variant count is a subtraction, so bases and variants always add up to artboardCount.
    json snapshot = { { "artboardCount", artboards.size() }, { "baseArtboardCount", bases },
        { "variantCount", artboards.size() - bases }, { "languages", languages } };
    if (const auto &base = document->viewModel()->baseLanguageCode())
        snapshot["baseLanguage"] = base->toStdString();
    if (const auto backing = call.registry->backingDocument(*document)) {
        if (const auto path = backing->filePath()) {
            snapshot["path"] = path->toStdString();
            snapshot["name"] = documentName(*path);
        }
    }
    std::set<std::string> metadataLanguages;
    if (const auto &metadata = document->appStoreMetadata()) {
        for (const auto &[key, entry] : metadata->entries()) {
            // The entry under baseKey holds the base texts and stands for no language code of its
            // own, so it is left out of the list.
            if (key != AppStoreMetadataStoring::baseKey)
                metadataLanguages.insert(key.toStdString());
        }
    }
    if (!metadataLanguages.empty())
        snapshot["metadataLanguages"] = metadataLanguages;
    const auto text = serialized(snapshot, true, true);
    if (!text)
        return MCPToolResult::text("Document has " + std::to_string(artboards.size()) + " artboard(s)");
    return MCPToolResult::text(*text);
}

MCPToolResult documentSave(const MCPToolCall &call)
{
    const auto document = documentArgument(call);
    if (!document)
        return document.failure();
    const auto backing = call.registry->backingDocument(*document);
    // A document without a backing document is given the same error type as a failed save, so both
    // reach the agent through one message below.
    std::optional<MCPRegistryError> error;
    if (!backing)
        error = MCPRegistryError { MCPRegistryError::Kind::noBackingDocument, {} };
    else
        error = call.registry->saveSafely(*backing);
    if (error)
        return MCPToolResult::error("Failed to save document: " + error->description().toStdString());
    return MCPToolResult::text("Document saved successfully.");
}

MCPToolResult documentClose(const MCPToolCall &call)
{
    const auto document = documentArgument(call);
    if (!document)
        return document.failure();
    if (const auto backing = call.registry->backingDocument(*document)) {
        // Tested before close() is called, and answered as an error that names the tool to call
        // first, so the agent can save and try again.
        if (backing->hasUnsavedChanges()) {
            return MCPToolResult::error("Document has unsaved changes. Save it with document_save first, or ask the "
                                        "user to close it.");
        }
        backing->close();
    }
    return MCPToolResult::text("Document closed.");
}

} // namespace MCPDesignTools
