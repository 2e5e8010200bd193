#pragma once

#include <QString>
#include <functional>
#include <optional>

// Keeps the user's grants of the Xcode application and the Developer folder across
// launches, as bookmarks in the standard user defaults.
class SecurityManager
{
public:
    static inline const QString xcodeBookmarkKey = QStringLiteral("xcodeBookmarkKey");
    static inline const QString developerFolderBookmarkKey = QStringLiteral("developerFolderBookmarkKey");

    virtual ~SecurityManager() = default;
    [[nodiscard]] static SecurityManager &shared();

    // The granted location with one access started, which the caller stops; none when no
    // usable grant exists. The stored value is never changed here.
    [[nodiscard]] virtual std::optional<QString> resolveXcodeURL();
    [[nodiscard]] virtual std::optional<QString> resolveDeveloperFolderURL();

    // Stores a bookmark of a location the user just chose; a failure keeps the old value.
    void saveBookmark(const QString &path, const QString &key);
    // Resolves the stored bookmark, refreshing a stale one and removing one that cannot be
    // used; calls `completion` once, before returning, with the location (no access running).
    void resolveBookmark(const QString &key, const std::function<void(std::optional<QString>)> &completion);

protected:
    [[nodiscard]] static std::optional<QString> resolveWithAccess(const QString &key);
};
