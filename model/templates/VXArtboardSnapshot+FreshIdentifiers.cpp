// An artboard from a stored record that shares no nested identifier with it.
#include "model/core/VXArtboard.h"
#include "model/templates/IPhoneScreenshotResize.h"
#include "model/templates/VXArtboardSnapshot.h"

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>

using nlohmann::json;

void VXArtboardSnapshot::assignFreshIdentifiers(const json &tree, QHash<QString, QString> &map)
{
    if (tree.is_object()) {
        const auto id = tree.find("id");
        if (id != tree.end() && id->is_string()) {
            const QString text = QString::fromStdString(id->get_ref<const std::string &>());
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

std::shared_ptr<VXArtboard> VXArtboardSnapshot::makeArtboard(
    const std::optional<QString> &assetsFolder, const QUuid &artboardID) const
{
    const std::string encoded = json(*this).dump();
    const json tree = json::parse(encoded);

    QHash<QString, QString> map;
    assignFreshIdentifiers(tree, map);
    map.insert(SnapshotCoding::uuidString(id), SnapshotCoding::uuidString(artboardID));

    const std::string replaced = replacingIdentifiers(tree, map).dump();
    const VXArtboardSnapshot fresh = json::parse(replaced).get<VXArtboardSnapshot>();

    SnapshotAssetMap assets;
    if (assetsFolder) {
        const QDir folder(*assetsFolder);
        if (!folder.exists() || !QFileInfo(*assetsFolder).isReadable())
            throw std::runtime_error("The template's image folder could not be read.");
        const QFileInfoList entries
            = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            assets.insert(entry.fileName(), QUrl::fromLocalFile(entry.absoluteFilePath()));
    }

    auto artboard = ::makeArtboard(fresh, assets);
    // Template documents may store an artboard at twice its preset's size.
    IPhoneScreenshotResize::repairScale({ artboard }, std::nullopt);
    return artboard;
}
