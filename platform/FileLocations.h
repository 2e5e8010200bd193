#pragma once

#include <QString>

// Where the application's files live on Linux. Every folder honours its
// environment variable, so tests can run in a temporary home.
class FileLocations
{
public:
    static QString applicationSupport(); // $XDG_DATA_HOME, default ~/.local/share
    static QString caches(); // $XDG_CACHE_HOME, default ~/.cache
    static QString config(); // $XDG_CONFIG_HOME, default ~/.config
    static QString appFolder(); // "Glimmet" in Application Support
    static QString appCachesFolder(); // "Glimmet" in Caches
    static QString appGroupContainer(); // "group.app.glimmet" in Application Support
    static QString logs(); // "Glimmet/Logs" in Application Support
    static QString temporary();

    // The folders whose images a document may refer to by path ("url" references).
    static QString importedImages(); // "Glimmet/ImportedImages" in Application Support
    // importedImages() made ready to write into: created on demand and restricted to the
    // user (0700), as imported pictures are the user's own; empty when it cannot be made
    // or is not a real directory (no link) owned by the user.
    static QString privateImportedImages();
    static QString capturedScreenshots(); // "app.glimmet/Screenshots" in Application Support
    static QString agentStaging(); // "MCPAssets" in the app group container

    // The per-user folder for working files that must live as long as a document stays
    // open, which may be days: "Glimmet/Working" in Caches, where age-based cleaners of the
    // temporary directory do not reach. Created on demand with mode 0700; empty when it
    // cannot be made or is not a real directory (no link) owned by the user.
    static QString privateWorkingFolder();
    // A folder of that name directly inside privateWorkingFolder(), made and checked the
    // same way; empty on failure or when `name` is not a plain file name.
    static QString privateWorkingFolder(const QString &name);

    // The shipped resources: $GLIMMET_RESOURCES, else beside the installed
    // program, else the source tree's resources folder.
    static QString resources();
    // A resource file by name; empty when the name is not a plain file name or is missing.
    static QString resourcePath(const QString &name);

    // Creates `path` (and parents) and restricts it to the user (0700). False when the
    // last component is a link or a folder of someone else's, which stays as it is.
    static bool ensurePrivateDirectory(const QString &path);
    // True when `name` is a single path component that cannot leave its folder. Strict:
    // no "..", no backslash anywhere, for names that reach the shipped resources.
    static bool isPlainFileName(const QString &name);
    // True for any single path component a file can have: not empty, ".", or "..", and
    // without "/" or NUL.
    static bool isFileName(const QString &name);
};
