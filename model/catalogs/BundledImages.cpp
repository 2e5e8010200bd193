#include "model/catalogs/BundledImages.h"

#include "platform/FileLocations.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folders searched, as paths, and the resources' real place; none for a name that is
// not a plain file name or without resources.
struct SearchedFolders {
    QStringList paths;
    QString canonicalRoot;

    // A regular file whose real place is inside the resources: a link among them must not
    // lead out of them.
    [[nodiscard]] bool holds(const QString &path) const
    {
        const QFileInfo info(path);
        return info.isFile() && info.canonicalFilePath().startsWith(canonicalRoot + QLatin1Char('/'));
    }
};

std::optional<SearchedFolders> searchedFolders(const QString &name)
{
    if (!FileLocations::isPlainFileName(name))
        return std::nullopt;
    const QString root = FileLocations::resources();
    SearchedFolders searched { {}, QFileInfo(root).canonicalFilePath() };
    if (searched.canonicalRoot.isEmpty())
        return std::nullopt;
    for (const QString &folder : BundledImages::folders())
        searched.paths << (folder.isEmpty() ? root : root + QLatin1Char('/') + folder);
    return searched;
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
    const auto searched = searchedFolders(fileName);
    if (!searched)
        return std::nullopt;
    for (const QString &folder : searched->paths) {
        const QString candidate = folder + QLatin1Char('/') + fileName;
        if (searched->holds(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> BundledImages::path(const QString &name)
{
    const auto searched = searchedFolders(name);
    if (!searched)
        return std::nullopt;
    for (const QString &folder : searched->paths) {
        const QString base = folder + QLatin1Char('/') + name;
        if (searched->holds(base))
            return base;
        for (const QString &extension : extensions()) {
            const QString candidate = base + QLatin1Char('.') + extension;
            if (searched->holds(candidate))
                return candidate;
        }
    }
    // A name written in another case, as a document made elsewhere may hold it.
    for (const QString &folder : searched->paths) {
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
            if (!extensions().contains(entry.suffix().toLower()))
                continue;
            const bool named = entry.completeBaseName().compare(name, Qt::CaseInsensitive) == 0
                || entry.fileName().compare(name, Qt::CaseInsensitive) == 0;
            if (named && searched->holds(entry.filePath()))
                return entry.filePath();
        }
    }
    return std::nullopt;
}
