/*
 * Describes the running app to the agent: version, open documents with their selection, the
 * folders for exchanging files, and whether App Store credentials are set. The registry's
 * activation order picks the frontmost document first, and only then are the records sorted for
 * the reply. Nothing here edits a document.
 */
#include "agent/MCPAgentFiles.h"
#include "agent/MCPBackingDocument.h"
#include "agent/MCPDesignTools+Context.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "agent/MCPDocumentRegistry.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/reads/SelectionReads.h"
#include "model/core/VXArtboard.h"
#include "platform/TextOrder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

namespace MCPDesignTools {

namespace {

// The active account's complete credential set, as the settings hold it now.
bool appStoreCredentialsConfigured()
{
    // credentialState is a callable that may be unset; that counts as not configured.
    const auto &access = Services::shared().appStoreConnect;
    return access.credentialState && access.credentialState().hasCredentials;
}

// A missing path becomes JSON null, so the files object has the same keys in each reply.
nlohmann::json pathOrNull(const std::optional<QString> &path)
{
    return path ? nlohmann::json(utf8(*path)) : nlohmann::json(nullptr);
}

// A document that was never saved has no file name and is sorted by its identifier.
QString sortName(const MCPDocumentRegistry::OpenDocument &record)
{
    return record.filePath ? QFileInfo(*record.filePath).fileName() : record.identifier;
}

nlohmann::json documentDescription(const MCPDocumentRegistry::OpenDocument &record, bool frontmost)
{
    VXCanvasViewModel &viewModel = *record.document->viewModel();
    const auto selected = SelectionReads(viewModel).selectedArtboardIDs();
    nlohmann::json ids = nlohmann::json::array();
    // Walks the artboards rather than the selection, so the ids come out in document order.
    for (const auto &artboard : viewModel.artboards())
        if (selected.contains(artboard->id()))
            ids.push_back(utf8(uuidText(artboard->id())));
    nlohmann::json object { { "id", utf8(record.identifier) }, { "artboardCount", viewModel.artboards().size() },
        { "isFrontmost", frontmost }, { "selectedArtboardIds", ids } };
    // Only saved documents have a path. completeBaseName drops just the last suffix:
    // "Shots.v2.abc" is named "Shots.v2".
    if (record.filePath) {
        object["path"] = utf8(*record.filePath);
        object["name"] = utf8(QFileInfo(*record.filePath).completeBaseName());
    } else {
        object["name"] = utf8(record.document->displayName());
    }
    // The key is left out when the document has no base language.
    if (const auto &language = viewModel.baseLanguageCode())
        object["baseLanguage"] = utf8(*language);
    return object;
}

} // namespace

MCPToolResult appGetContext(const MCPToolCall &call)
{
    const MCPDocumentRegistry &registry = *call.registry;
    auto records = registry.openDocuments();
    // The registry lists the most recently activated window first; a document without
    // a window yet is never the frontmost.
    std::shared_ptr<GlimmetDocument> frontmost;
    // Must run before the sort, which loses the activation order. If the first record has no
    // backing document, frontmost stays null and no entry is marked, even when a later one has a
    // window.
    if (!records.empty() && registry.backingDocument(*records.front().document))
        frontmost = records.front().document;
    // Puts the frontmost document first and the others by name. Records that compare equal keep
    // the registry's order, because the sort is stable.
    std::ranges::stable_sort(records, [&](const auto &a, const auto &b) {
        const bool aFront = a.document == frontmost;
        if (aFront != (b.document == frontmost))
            return aFront;
        return TextOrder::localizedStandardCompare(sortName(a), sortName(b)) < 0;
    });
    nlohmann::json documents = nlohmann::json::array();
    for (const auto &record : records)
        documents.push_back(documentDescription(record, record.document == frontmost));

    const QString version = QCoreApplication::applicationVersion();
    // The same string fills both version and build.
    const std::string known = version.isEmpty() ? std::string("unknown") : utf8(version);
    const nlohmann::json context {
        { "app", { { "version", known }, { "build", known }, { "distribution", "Direct" } } },
        { "documents", documents },
        { "files",
            { { "agentImportFolder", pathOrNull(MCPAgentFiles::importFolder()) },
                { "stagingDirectory", pathOrNull(MCPAgentFiles::stagingFolder()) },
                { "defaultExportFolder", pathOrNull(MCPAgentFiles::defaultExportFolder()) },
                { "imageFormats", { "PNG", "JPEG", "HEIC" } },
                { "access",
                    "Glimmet is sandboxed. It reads images and writes exports inside the Agent Import Folder (the "
                    "user picks it in Glimmet Settings > AI Agents (MCP)) and the staging directory. Copy files into "
                    "one of them first." } } },
        { "appStoreConnect", { { "credentialsConfigured", appStoreCredentialsConfigured() } } },
    };
    // An empty result means serialization failed and is answered as a failure.
    const auto text = serialized(context, true, true);
    if (!text)
        return failure(QStringLiteral("Failed to serialize response"));
    return MCPToolResult::text(*text);
}

} // namespace MCPDesignTools
