/*
 * Finds a lighting environment by name and returns it with its prefiltered map. load() resolves
 * the name to an image path and first asks a table kept for the life of the process; on a miss
 * prefilteredMap() tries a cache file, and only then decodes and filters the image. Cache files
 * are named by a hash over the image bytes and the layout header, so a changed image or layout
 * misses instead of reading stale levels. A cache file that is unusable is never an error, but an
 * image that cannot be read is.
 */
#include "platform/scene3d/Scene3DEnvironmentResource.h"

#include "platform/FileLocations.h"
#include "platform/scene3d/Scene3DEnvironmentImage.h"
#include "platform/scene3d/Scene3DEnvironmentMap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>
#include <bit>

QString scene3DEnvironmentErrorDescription(Scene3DEnvironmentError error)
{
    switch (error) {
    case Scene3DEnvironmentError::notFound:
        return QStringLiteral("The lighting environment couldn't be found.");
    case Scene3DEnvironmentError::unreadable:
        return QStringLiteral("The lighting environment's image couldn't be read.");
    }
    return {};
}

namespace {

// Bumped whenever the file layout or the prefiltering changes.
constexpr quint32 mapFileVersion = 1;
constexpr char mapFileMagic[8] = { 'G', 'L', 'E', 'N', 'V', 'M', 'A', 'P' };
constexpr int resourceTexelCount = Scene3DEnvironmentMap::levelWidth * Scene3DEnvironmentMap::levelHeight;
// The 8 magic bytes and four words make 24.
constexpr qint64 headerBytes = sizeof(mapFileMagic) + 4 * sizeof(quint32);
// 24 + 6 levels × 2048 texels × 12 bytes = 147480. Every map file has exactly this size, which
// serves as the first test of one.
constexpr qint64 mapFileBytes
    = headerBytes + qint64(Scene3DEnvironmentMap::levelCount) * resourceTexelCount * 3 * qint64(sizeof(float));
// Shipped environments are small; anything far larger is not one of them.
constexpr qint64 maximumImageBytes = qint64(64) << 20;

// Words are stored little-endian whatever the machine, and wordAt() undoes it.
void appendWord(QByteArray &bytes, quint32 word)
{
    const quint32 little = qToLittleEndian(word);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

// The caller must leave four bytes from `offset` on; nothing is checked here.
quint32 wordAt(const QByteArray &bytes, qint64 offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// These bytes open the file, are compared on reading and go into the hash of its name. Raising the
// version therefore changes the names as well as the contents.
QByteArray mapFileHeader()
{
    QByteArray header(mapFileMagic, sizeof(mapFileMagic));
    appendWord(header, mapFileVersion);
    appendWord(header, Scene3DEnvironmentMap::levelCount);
    appendWord(header, Scene3DEnvironmentMap::levelWidth);
    appendWord(header, Scene3DEnvironmentMap::levelHeight);
    return header;
}

std::shared_ptr<const Scene3DEnvironmentMap> readMapFile(const QString &path)
{
    // Never more than the layout's size is read, and a file of any other size is not ours.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != mapFileBytes)
        return nullptr;
    const QByteArray bytes = file.read(mapFileBytes);
    if (bytes.size() != mapFileBytes || !bytes.startsWith(mapFileHeader()))
        return nullptr;
    std::vector<std::vector<Float3>> levels(Scene3DEnvironmentMap::levelCount, std::vector<Float3>(resourceTexelCount));
    qint64 offset = headerBytes;
    // Reads level by level, texel by texel, x, y, z, in the order writeMapFile() appends them. The
    // exact size was checked above, so the offset cannot run past the end.
    const auto next = [&] {
        const float value = std::bit_cast<float>(wordAt(bytes, offset));
        offset += 4;
        return value;
    };
    for (auto &level : levels)
        for (Float3 &texel : level) {
            texel.x = next();
            texel.y = next();
            texel.z = next();
        }
    // Damage inside the texels can still yield infinite or negative values; fromLevels() then
    // returns null and the file counts as a miss.
    return Scene3DEnvironmentMap::fromLevels(std::move(levels));
}

void writeMapFile(const Scene3DEnvironmentMap &map, const QString &path)
{
    QByteArray bytes = mapFileHeader();
    bytes.reserve(mapFileBytes);
    for (int level = 0; level < Scene3DEnvironmentMap::levelCount; ++level)
        for (const Float3 &texel : map.level(level))
            for (const float value : { texel.x, texel.y, texel.z })
                appendWord(bytes, std::bit_cast<quint32>(value));
    // A cache that cannot be written only costs the next launch the prefiltering.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or
    // interrupted write leaves no half-written map under the final name.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

} // namespace

QString Scene3DEnvironmentResource::cachedMapPath(const QByteArray &imageBytes, const QString &cacheFolder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(mapFileHeader());
    hash.addData(imageBytes);
    // 32 hex digits are the first 16 of the digest's 32 bytes.
    return cacheFolder + QStringLiteral("/environment-") + QString::fromLatin1(hash.result().toHex().left(32))
        + QStringLiteral(".map");
}

std::shared_ptr<const Scene3DEnvironmentMap> Scene3DEnvironmentResource::prefilteredMap(
    const QString &imagePath, const QString &cacheFolder)
{
    QFile file(imagePath);
    // The size is tested before reading, so an oversized file is refused without loading it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumImageBytes)
        return nullptr;
    const QByteArray imageBytes = file.read(maximumImageBytes);
    const QString cached = cachedMapPath(imageBytes, cacheFolder);
    // Null covers a missing, wrongly sized, outdated or damaged file alike; each leads to
    // filtering again and a new file.
    if (auto map = readMapFile(cached))
        return map;
    const std::optional<Scene3DEnvironmentImage> image = Scene3DEnvironmentImage::readRadianceFile(imagePath);
    if (!image)
        return nullptr;
    std::shared_ptr<const Scene3DEnvironmentMap> map = Scene3DEnvironmentMap::make(*image);
    // The map is returned whether or not it could be stored.
    writeMapFile(*map, cached);
    return map;
}

std::variant<Scene3DEnvironment, Scene3DEnvironmentError> Scene3DEnvironmentResource::load(
    const QString &name, const QString &resourceFolder, const QString &cacheFolder)
{
    const QString folderName = name + QStringLiteral(".skybox");
    // The empty name needs its own test, since the suffix alone would still make a folder name.
    if (name.isEmpty() || !FileLocations::isPlainFileName(folderName))
        return Scene3DEnvironmentError::notFound;
    const QDir folder(
        (resourceFolder.isEmpty() ? FileLocations::resources() : resourceFolder) + QLatin1Char('/') + folderName);
    if (!folder.exists())
        return Scene3DEnvironmentError::notFound;
    // Sorted by name, so with several images in the folder the same one is picked each time.
    const QFileInfoList images = folder.entryInfoList({ QStringLiteral("*.hdr") }, QDir::Files, QDir::Name);
    if (images.isEmpty())
        return Scene3DEnvironmentError::notFound;
    // Links are resolved, so different routes to one image share an entry in the table below.
    const QString path = images.first().canonicalFilePath();

    // The key is the path alone: an image changed on disk, or another cache folder, has no effect
    // once its map is loaded. Entries are never dropped, and the table has no lock, so calls must
    // not overlap.
    static QHash<QString, std::shared_ptr<const Scene3DEnvironmentMap>> loaded;
    std::shared_ptr<const Scene3DEnvironmentMap> map = loaded.value(path);
    if (!map) {
        map = prefilteredMap(
            path, cacheFolder.isEmpty() ? FileLocations::appCachesFolder() + QStringLiteral("/Lighting") : cacheFolder);
        // A failure is not remembered, so a later call tries the image again.
        if (!map)
            return Scene3DEnvironmentError::unreadable;
        loaded.insert(path, map);
    }
    Scene3DEnvironment environment;
    environment.map = map;
    return environment;
}
