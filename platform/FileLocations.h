#pragma once

#include <QString>

// Where the application's files live on Linux. Every folder honours its
// environment variable, so tests can run in a temporary home.
class FileLocations
{
public:
    static QString applicationSupport(); // $XDG_DATA_HOME, default ~/.local/share
    static QString caches();             // $XDG_CACHE_HOME, default ~/.cache
    static QString config();             // $XDG_CONFIG_HOME, default ~/.config
    static QString appFolder();          // "Glimmet" in Application Support
    static QString appCachesFolder();    // "Glimmet" in Caches
    static QString appGroupContainer();  // "group.app.glimmet" in Application Support
    static QString logs();               // "Glimmet/Logs" in Application Support
    static QString temporary();

    // The shipped resources: $GLIMMET_RESOURCES, else beside the installed
    // program, else the source tree's resources folder.
    static QString resources();
    // A resource file by name; empty when the name is not a plain file name or is missing.
    static QString resourcePath(const QString &name);

    // Creates `path` (and parents) and restricts it to the user (0700).
    static bool ensurePrivateDirectory(const QString &path);
    // True when `name` is a single path component that cannot leave its folder.
    static bool isPlainFileName(const QString &name);
};
