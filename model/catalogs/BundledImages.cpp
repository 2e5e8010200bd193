#include "model/catalogs/BundledImages.h"

#include "platform/FileLocations.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A regular file whose real place is inside the resources: a link among them must not
// lead out of them.
bool isInside(const QString &path, const QString &canonicalRoot)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    return info.canonicalFilePath().startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

const QStringList &BundledImages::folders()
{
    static const QStringList list { QString(), QStringLiteral("backgrounds"),
        QStringLiteral("Assets/Background Images"), QStringLiteral("Background Images") };
    return list;
}

const QStringList &BundledImages::extensions()
{
    static const QStringList list { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("webp") };
    return list;
}

std::optional<QString> BundledImages::file(const QString &fileName)
{
    if (!FileLocations::isPlainFileName(fileName))
        return std::nullopt;
    const QString root = FileLocations::resources();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return std::nullopt;
    for (const QString &folder : folders()) {
        const QString candidate
            = (folder.isEmpty() ? root : root + QLatin1Char('/') + folder) + QLatin1Char('/') + fileName;
        if (isInside(candidate, canonicalRoot))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> BundledImages::path(const QString &name)
{
    if (!FileLocations::isPlainFileName(name))
        return std::nullopt;
    const QString root = FileLocations::resources();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return std::nullopt;
    const auto folderPath
        = [&root](const QString &folder) { return folder.isEmpty() ? root : root + QLatin1Char('/') + folder; };

    for (const QString &folder : folders()) {
        const QString base = folderPath(folder) + QLatin1Char('/') + name;
        if (isInside(base, canonicalRoot))
            return base;
        for (const QString &extension : extensions()) {
            const QString candidate = base + QLatin1Char('.') + extension;
            if (isInside(candidate, canonicalRoot))
                return candidate;
        }
    }
    // A name written in another case, as a document made elsewhere may hold it.
    for (const QString &folder : folders()) {
        const QDir dir(folderPath(folder));
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Files, QDir::Name)) {
            if (!extensions().contains(entry.suffix().toLower()))
                continue;
            const bool named = entry.completeBaseName().compare(name, Qt::CaseInsensitive) == 0
                || entry.fileName().compare(name, Qt::CaseInsensitive) == 0;
            if (named && isInside(entry.filePath(), canonicalRoot))
                return entry.filePath();
        }
    }
    return std::nullopt;
}
