/*
 * Links a document to a screenshot folder and rescans that folder on request. Linking resolves the
 * path, checks that it is a directory inside the agent folders, makes a bookmark, stores both as
 * the document's binding and then imports; refreshing only repeats the import. Both pass
 * isAgentFile as the filter, so the folder check at linking time is not the only one.
 */
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+ScreenshotFolders.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/SecurityScopedBookmark.h"
#include "canvas/undo/ScreenImageOperations.h"

#include <QFileInfo>

namespace MCPDesignTools {

namespace {

// A refresh an agent starts imports only files that, links resolved, lie in the agent
// folders, whatever the linked folder holds by then.
bool isAgentFile(const QString &path)
{
    // The check is made per file because a link inside an allowed folder can point outside it. A
    // path that resolves to nothing is refused.
    const QString canonical = MCPAgentFiles::canonicalPath(path);
    return !canonical.isEmpty() && MCPAgentFiles::isInsideAgentFolders(canonical);
}

} // namespace

MCPToolResult designLinkScreenshotFolder(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, false);
    if (target.failure)
        return *target.failure;
    MCPToolArguments args(call.arguments);
    const auto folderPath = args.string("folderPath");
    if (auto failed = args.failureResult())
        return *failed;
    if (!folderPath)
        return failure(QStringLiteral("Missing required parameter: folderPath"));

    // Only folders inside the agent folders, links resolved.
    const QString canonical = MCPAgentFiles::canonicalPath(*folderPath);
    // The resolved path is what gets tested, bookmarked and stored; the text the caller sent
    // appears only in the messages.
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir() || !MCPAgentFiles::isInsideAgentFolders(canonical))
        return failure(QStringLiteral("Glimmet can't access ") + *folderPath
            + QStringLiteral(". It must exist and be inside the Agent Import Folder (")
            + MCPAgentFiles::importFolder().value_or(
                QStringLiteral("not configured; the user can pick one in Glimmet Settings > AI Agents (MCP)"))
            + QStringLiteral(")."));

    const auto bookmark = SecurityScopedBookmark::create(canonical);
    if (!bookmark)
        return failure(QStringLiteral("Glimmet can't access ") + *folderPath + QStringLiteral("."));
    VXCanvasViewModel &viewModel = *target.document->viewModel();
    // The binding goes in before the import, which is given no folder path of its own.
    viewModel.setScreenshotFolderBinding(ScreenshotFolderBinding { *bookmark, canonical, {}, {} });
    ScreenImageOperations(viewModel).applyLinkedScreenshotsFolder(std::nullopt, true, isAgentFile);
    return textResult(QStringLiteral("Screenshot folder linked: ") + *folderPath);
}

MCPToolResult designRefreshScreenshots(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, false);
    if (target.failure)
        return *target.failure;
    ScreenImageOperations(*target.document->viewModel()).applyLinkedScreenshotsFolder(std::nullopt, false, isAgentFile);
    return textResult(QStringLiteral("Screenshots refreshed."));
}

} // namespace MCPDesignTools
