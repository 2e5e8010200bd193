// An artboard from a stored record that shares no nested identifier with it.
#include "model/core/VXArtboard.h"
#include "model/templates/IPhoneScreenshotResize.h"
#include "model/templates/VXArtboardSnapshot.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using nlohmann::json;

// First of two passes: collects identifiers and changes nothing in the tree. It looks at "id"
// members at any depth, not at references such as "parentID". If an identifier occurs twice, the
// later insert wins, and since replacement starts after the walk, both places still get the same
// new value.
void VXArtboardSnapshot::assignFreshIdentifiers(const json &tree, QHash<QString, QString> &map)
{
    if (tree.is_object()) {
        const auto id = tree.find("id");
        if (id != tree.end() && id->is_string()) {
            const QString text = QString::fromStdString(id->get_ref<const std::string &>());
            // An "id" that is not a UUID gets no entry and so stays as it is.
            if (SnapshotCoding::parseUuid(text))
                map.insert(text, SnapshotCoding::uuidString(QUuid::createUuid()));
        }
        for (const json &member : tree)
            assignFreshIdentifiers(member, map);
    } else if (tree.is_array()) {
        for (const json &element : tree)
            assignFreshIdentifiers(element, map);
    }
}

// Second pass: builds a new tree in which any string value equal to a collected identifier is
// exchanged, whatever its key, so references follow their targets. Object keys are kept. The match
// is exact, letter case included.
json VXArtboardSnapshot::replacingIdentifiers(const json &tree, const QHash<QString, QString> &map)
{
    if (tree.is_object()) {
        json object = json::object();
        for (auto it = tree.begin(); it != tree.end(); ++it)
            object[it.key()] = replacingIdentifiers(it.value(), map);
        return object;
    }
    if (tree.is_array()) {
        json array = json::array();
        for (const json &element : tree)
            array.push_back(replacingIdentifiers(element, map));
        return array;
    }
    if (tree.is_string()) {
        const auto it = map.constFind(QString::fromStdString(tree.get_ref<const std::string &>()));
        if (it != map.constEnd())
            return it->toStdString();
    }
    return tree;
}

// No value means the folder cannot be used; an empty map means it holds no regular files.
// Subfolders are neither entered nor reported.
std::optional<SnapshotAssetMap> VXArtboardSnapshot::packageAssetFiles(const QString &assetsFolder, bool ownFilesOnly)
{
    struct stat status {
    };
    // lstat does not follow links, so a symbolic link to a folder is refused here too.
    if (::lstat(QFile::encodeName(assetsFolder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    const QDir folder(assetsFolder);
    if (!folder.isReadable())
        return std::nullopt;
    SnapshotAssetMap files;
    // Hidden and System make the listing include dot files, broken links and special files, which
    // the type check below then has to see.
    for (const QString &name :
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = folder.filePath(name);
        // An entry that can no longer be examined, for instance because it has just been deleted,
        // is passed over.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        // A link or special file is left out, or makes the whole call fail when `ownFilesOnly` is
        // set.
        if (S_ISREG(status.st_mode))
            files.insert(name, QUrl::fromLocalFile(path));
        else if (ownFilesOnly && !S_ISDIR(status.st_mode))
            return std::nullopt;
    }
    return files;
}

std::shared_ptr<VXArtboard> VXArtboardSnapshot::makeArtboard(
    const std::optional<QString> &assetsFolder, const QUuid &artboardID) const
{
    // Going through JSON reaches the identifiers of nested records without code for each type.
    const std::string encoded = json(*this).dump();
    const json tree = json::parse(encoded);

    QHash<QString, QString> map;
    assignFreshIdentifiers(tree, map);
    // Must follow the walk, which has already given the artboard's own identifier a random
    // replacement; this insert overwrites it with the one asked for.
    map.insert(SnapshotCoding::uuidString(id), SnapshotCoding::uuidString(artboardID));

    const std::string replaced = replacingIdentifiers(tree, map).dump();
    const VXArtboardSnapshot fresh = json::parse(replaced).get<VXArtboardSnapshot>();

    SnapshotAssetMap assets;
    if (assetsFolder) {
        auto files = packageAssetFiles(*assetsFolder);
        // Stops before an artboard is built. Without a folder, the build goes on with an empty
        // asset map.
        if (!files)
            throw std::runtime_error("The template's image folder could not be read.");
        assets = std::move(*files);
    }

    // `::` selects the free function, as the member of the same name hides it. It keeps the
    // identifiers it finds, which are the replaced ones by now.
    auto artboard = ::makeArtboard(fresh, assets);
    // Template documents may store an artboard at twice its preset's size.
    IPhoneScreenshotResize::repairScale({ artboard }, std::nullopt);
    return artboard;
}
