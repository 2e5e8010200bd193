#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class QFile;

// The two places an agent's files may come from and go to: the Agent Import Folder the
// user chose in the settings, and the staging folder "MCPAssets" an agent can copy into.
// A path an agent names is used only when, with every link resolved, it lies inside one
// of them; anything else is refused with a text that says where to put the file.
class MCPAgentFiles
{
public:
    // The setting the agent-server settings write: the folder's path.
    static inline const QString importFolderKey = QStringLiteral("MCPImportFolderBookmark");
    static inline const QString importFolderDisplayKey = QStringLiteral("MCPImportFolderDisplayPath");
    // Named in messages when the staging folder cannot be made.
    static inline const QString fallbackStagingPathText
        = QStringLiteral("~/Library/Group Containers/group.app.glimmet/MCPAssets");

    // A path an agent may use, or why not (a text for the agent).
    struct Resolved {
        QString path;
        std::optional<QString> failure;
    };

    // The configured folder while it is an existing directory, links resolved.
    [[nodiscard]] static std::optional<QString> importFolder();
    // "MCPAssets", made (0700) when missing; none when it cannot be, or when it is a link
    // or a folder of someone else's.
    [[nodiscard]] static std::optional<QString> stagingFolder();

    // The path with every link of its existing part resolved and "." and ".." applied;
    // the missing rest is appended as written. Empty for a relative or empty path.
    [[nodiscard]] static QString canonicalPath(const QString &path);
    // By whole components of the canonical forms; a folder is inside itself.
    [[nodiscard]] static bool isInside(const QString &path, const QString &folder);
    // Inside the Agent Import Folder or the staging folder.
    [[nodiscard]] static bool isInsideAgentFolders(const QString &path);

    // A picture to import: the readable file inside the agent folders, as it is. It is
    // opened to tell that it can be read, never read here.
    [[nodiscard]] static Resolved resolveImagePath(const QString &path);
    // A device screenshot: found and checked the same way; its copy is stageScreenshot's.
    [[nodiscard]] static Resolved resolveScreenshotPath(const QString &path);
    // A copy of an opened screenshot (checked beforehand like an import) in the staging
    // folder, streamed on a worker thread: the copy's path, or none when no copy could
    // be written (the file itself is used then).
    [[nodiscard]] static QFuture<std::optional<QString>> stageScreenshot(
        std::shared_ptr<QFile> source, const QString &sourcePath);

    // "<base>-<UUID>[.<ext>]": the name of an import copy of `sourcePath`.
    [[nodiscard]] static QString stagingFileName(const QString &sourcePath);
    // "Glimmet Exports" in the Agent Import Folder, else "Exports" in the staging folder.
    [[nodiscard]] static std::optional<QString> defaultExportFolder();
    // A document name made safe as one folder name; "Untitled" when nothing is left.
    [[nodiscard]] static QString exportFolderName(const std::optional<QString> &documentName);
    [[nodiscard]] static QString writeAccessHint();
    // Creates the folder and a probe file in it; none on success, else the reason.
    [[nodiscard]] static std::optional<QString> checkWriteAccess(const QString &folder);
    // "Cannot read file: <path>. " and where to put it instead.
    [[nodiscard]] static QString unreadableFileText(const QString &path);

private:
    [[nodiscard]] static QString stagingPathText();
    [[nodiscard]] static bool isReadableAllowedFile(const QString &canonical);
};
