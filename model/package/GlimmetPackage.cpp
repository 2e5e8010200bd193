#include "model/package/GlimmetPackage.h"

#include "model/catalogs/BundledImages.h"
#include "model/core/ImageRef.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/package/GlimmetDocumentError.h"
#include "platform/FileLocations.h"
#include "platform/GuardedFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Regular files only: links, sockets and devices in a package are not its contents.
bool isRegularFile(const QFileInfo &info)
{
    return info.exists() && !info.isSymLink() && info.isFile();
}
bool isRealDirectory(const QFileInfo &info)
{
    return info.exists() && !info.isSymLink() && info.isDir();
}

// Far above any document or image the application writes.
constexpr qint64 maxPackageFileBytes = 256LL * 1024 * 1024;

std::optional<QByteArray> readRegularFile(const QString &path)
{
    return GuardedFile::read(path, maxPackageFileBytes).bytes;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray documentDigest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Every entry of "Assets" counts, links and folders too: any of them put there is a change.
void listAssets(const QFileInfo &assets, GlimmetPackage::DiskState &state)
{
    if (!isRealDirectory(assets))
        return;
    const QStringList names
        = QDir(assets.filePath())
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        struct stat entry {
        };
        if (::lstat(QFile::encodeName(assets.filePath() + QLatin1Char('/') + name).constData(), &entry) != 0)
            continue;
        state.assets.emplace(name,
            GlimmetPackage::DiskState::AssetFile { qint64(entry.st_size),
                qint64(entry.st_mtim.tv_sec) * 1'000'000'000 + qint64(entry.st_mtim.tv_nsec), quint64(entry.st_ino) });
    }
}

// A working copy is all or nothing: a copy cut short (a full disk, a size limit) would
// be saved over the good image, so it is removed and the image fails to load instead.
void writeWholeCopy(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return;
    const bool whole = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!whole || out.error() != QFileDevice::NoError)
        QFile::remove(path);
}

// ---- collecting image files -------------------------------------------------------

// One image file the artboards show, with the record fields that name it.
struct ImageUse {
    QString path;
    QString ownName;
    // Where the user sees it first, for a save that cannot read it.
    QString description;
    std::vector<std::optional<QString> *> fields;
};

QString quoted(const QString &text)
{
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

class AttachmentCollector
{
public:
    // `describe` names the image's place for the user (only called for a new file).
    template <typename Describe>
    void visit(
        const std::optional<QUrl> &url, std::initializer_list<std::optional<QString> *> fields, Describe describe)
    {
        if (!url || !url->isLocalFile())
            return;
        // The placeholder stands for a missing image; it is never a file of the document.
        if (ImageRef::isPlaceholderURL(*url))
            return;
        const QString path = QDir::cleanPath(url->toLocalFile());
        if (path.isEmpty())
            return;
        auto it = m_index.find(path);
        if (it == m_index.end()) {
            const QString name = lastPathComponent(*url);
            // Any name a file can have is kept; only an unusable one is replaced.
            const QString own = FileLocations::isFileName(name) ? name : QStringLiteral("image");
            it = m_index.insert(path, m_uses.size());
            m_uses.push_back({ path, own, describe(name), {} });
        }
        for (std::optional<QString> *field : fields)
            if (field)
                m_uses[*it].fields.push_back(field);
    }

    GlimmetPackage::Files finish(SnapshotAssetMap *sources)
    {
        // A file keeps its own name unless an earlier, different file holds it.
        QHash<QString, QString> stored;
        QSet<QString> taken;
        for (const ImageUse &use : m_uses) {
            if (!taken.contains(use.ownName)) {
                taken.insert(use.ownName);
                stored.insert(use.path, use.ownName);
            }
        }
        for (const ImageUse &use : m_uses) {
            if (stored.contains(use.path))
                continue;
            const QFileInfo parts(use.ownName);
            const QString stem = parts.completeBaseName();
            const QString suffix = parts.suffix().isEmpty() ? QString() : QLatin1Char('.') + parts.suffix();
            for (int n = 2;; ++n) {
                const QString candidate = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
                if (!taken.contains(candidate)) {
                    taken.insert(candidate);
                    stored.insert(use.path, candidate);
                    break;
                }
            }
        }

        GlimmetPackage::Files files;
        for (const ImageUse &use : m_uses) {
            const QString name = stored.value(use.path);
            files.emplace(name, readShownImage(use));
            if (sources)
                sources->insert(name, QUrl::fromLocalFile(use.path));
            // Whatever the record held (the name as it was, or one that could not be
            // stored), it now names the file as stored.
            for (std::optional<QString> *field : use.fields)
                *field = name;
        }
        return files;
    }

private:
    // The user is told where the image is used, never the path of a working copy.
    static QByteArray readShownImage(const ImageUse &use)
    {
        const QFileInfo info(use.path);
        if (!info.exists())
            throw GlimmetDocumentError::imageUnreadable(use.description, QStringLiteral("the file is missing"));
        if (!info.isFile())
            throw GlimmetDocumentError::imageUnreadable(use.description, QStringLiteral("it is not a file"));
        QFile file(use.path);
        if (!file.open(QIODevice::ReadOnly))
            throw GlimmetDocumentError::imageUnreadable(use.description, file.errorString());
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw GlimmetDocumentError::imageUnreadable(use.description, file.errorString());
        return bytes;
    }

    std::vector<ImageUse> m_uses;
    QHash<QString, std::size_t> m_index;
};

// ---- writing ----------------------------------------------------------------------

void syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void makeDirectory(const QString &path, const QString &packagePath)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0755) != 0)
        throw GlimmetDocumentError::writeFailed(packagePath, errnoText());
}

std::optional<GlimmetPackage::Disk> &diskOverride()
{
    static std::optional<GlimmetPackage::Disk> disk;
    return disk;
}

qint64 writeToDisk(int descriptor, const char *bytes, qint64 count)
{
    if (const auto &disk = diskOverride(); disk && disk->write)
        return disk->write(descriptor, bytes, count);
    return qint64(::write(descriptor, bytes, size_t(count)));
}

qint64 bytesFree(const QString &folder)
{
    if (const auto &disk = diskOverride(); disk && disk->bytesFree)
        return disk->bytesFree(folder);
    return QStorageInfo(folder).bytesAvailable();
}

// Why a write stopped, in words: a full disk names the space it lacked.
QString writeFailureReason(int error, qint64 missing, const QString &folder)
{
    if (error == ENOSPC || error == EDQUOT) {
        const qint64 free = bytesFree(folder);
        const QLocale locale;
        return QStringLiteral("the disk is full: %1 more are needed, %2 are free")
            .arg(locale.formattedDataSize(missing), locale.formattedDataSize(std::max<qint64>(free, 0)));
    }
    return QString::fromLocal8Bit(std::strerror(error));
}

// `left`: the bytes of the package not yet on disk, this file's included; a full disk
// names them all, not only the rest of the file it stopped in.
void writeFile(const QString &path, const QByteArray &bytes, const QString &packagePath, qint64 &left)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw GlimmetDocumentError::writeFailed(packagePath, file.errorString());
    // Written here rather than through QFile, which reports a write that stops part-way
    // as an unknown error.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = writeToDisk(file.handle(), bytes.constData() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            throw GlimmetDocumentError::writeFailed(
                packagePath, writeFailureReason(error, left, QFileInfo(path).absolutePath()));
        }
        written += n;
        left -= n;
    }
    // The file's bytes are not safely stored until the sync succeeds.
    if (::fsync(file.handle()) != 0)
        throw GlimmetDocumentError::writeFailed(
            packagePath, writeFailureReason(errno, left + bytes.size(), QFileInfo(path).absolutePath()));
    file.close();
}

void writeFolder(const QString &folder, const GlimmetPackage::Files &files, const QString &packagePath, qint64 &left)
{
    makeDirectory(folder, packagePath);
    for (const auto &[name, bytes] : files) {
        if (!FileLocations::isFileName(name))
            throw GlimmetDocumentError::writeFailed(
                packagePath, QStringLiteral("invalid file name \u201C%1\u201D").arg(name));
        writeFile(folder + QLatin1Char('/') + name, bytes, packagePath, left);
    }
    syncPath(folder);
}

bool exchangePaths(const QString &a, const QString &b)
{
    return ::renameat2(
               AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(), RENAME_EXCHANGE)
        == 0;
}

bool renamePath(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void removeTree(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.exists())
        QDir(path).removeRecursively();
}

QString stagingPrefix(const QString &packageName)
{
    return QLatin1Char('.') + packageName + QStringLiteral(".saving-");
}

// A save that was killed leaves its staging folder behind; the next save of the same
// package removes it. Only names of this package's own pattern are touched, and a
// link is removed as a link.
void removeStaleStaging(const QString &parent, const QString &packageName)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString prefix = stagingPrefix(packageName);
    const QStringList names
        = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : names) {
        if (entry.startsWith(prefix) && uuid.match(entry.mid(prefix.size())).hasMatch())
            removeTree(parent + QLatin1Char('/') + entry);
    }
}

const QUuid &embeddedNameSpace()
{
    static const QUuid space(QStringLiteral("{6B1F3C2E-8F4D-4C0A-9A57-2D1E0B7C4F93}"));
    return space;
}

} // namespace

// ---- GlimmetAssetsFolder --------------------------------------------------------------

GlimmetAssetsFolder::GlimmetAssetsFolder(QString path)
    : m_path(std::move(path))
{
}

QString GlimmetAssetsFolder::newPath()
{
    // Inside the private working folder, which cleaners of the temporary directory
    // leave alone however long the document stays open; where that folder is
    // missing, a path where nothing is.
    QString root = FileLocations::privateWorkingFolder();
    if (root.isEmpty())
        root = FileLocations::appCachesFolder() + QStringLiteral("/Working");
    return root + QStringLiteral("/Glimmet_Assets_") + uuidText(QUuid::createUuid());
}

std::shared_ptr<GlimmetAssetsFolder> GlimmetAssetsFolder::create()
{
    if (FileLocations::privateWorkingFolder().isEmpty())
        return nullptr;
    const QString path = newPath();
    // Created here and now, never an existing folder.
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0)
        return nullptr;
    ::chmod(QFile::encodeName(path).constData(), S_IRWXU);
    return std::shared_ptr<GlimmetAssetsFolder>(new GlimmetAssetsFolder(path));
}

GlimmetAssetsFolder::~GlimmetAssetsFolder()
{
    QDir(m_path).removeRecursively();
}

// ---- reading ----------------------------------------------------------------------

GlimmetPackage::Opened GlimmetPackage::read(const QString &packagePath)
{
    const QFileInfo package(packagePath);
    if (!package.exists())
        throw GlimmetDocumentError::noSuchFile(packagePath);
    if (!package.isDir())
        throw GlimmetDocumentError::corruptFile(packagePath);
    const QDir root(packagePath);

    const auto documentBytes = readRegularFile(root.filePath(documentFileName));
    if (!documentBytes)
        throw GlimmetDocumentError::corruptFile(packagePath);

    // Hashed on a second core while the main one decodes.
    auto digest = std::async(
        std::launch::async | std::launch::deferred, [bytes = *documentBytes] { return documentDigest(bytes); });
    Opened opened;
    opened.payload = GlimmetFilePayload::decoded(*documentBytes);
    if (opened.payload.schemaVersion != GlimmetFilePayload::currentSchemaVersion)
        throw GlimmetDocumentError::corruptFile(packagePath);

    const QFileInfo assets(root.filePath(assetsFolderName));
    if (isRealDirectory(assets)) {
        opened.assetsFolder = GlimmetAssetsFolder::create();
        // Without a folder the names still map where the copies were meant to go:
        // the images then fail to load, and a save says so instead of dropping them.
        const QString copies = opened.assetsFolder ? opened.assetsFolder->path() : GlimmetAssetsFolder::newPath();
        const QFileInfoList children
            = QDir(assets.filePath())
                  .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &child : children) {
            if (!isRegularFile(child))
                continue;
            const QString copy = copies + QLatin1Char('/') + child.fileName();
            if (opened.assetsFolder) {
                if (const auto bytes = readRegularFile(child.filePath()))
                    writeWholeCopy(copy, *bytes);
            }
            opened.assets.insert(child.fileName(), QUrl::fromLocalFile(copy));
        }
    }

    const QDir quickLook(root.filePath(quickLookFolderName));
    if (isRealDirectory(QFileInfo(quickLook.path()))) {
        opened.storedPreviews.thumbnailPNG = readRegularFile(quickLook.filePath(thumbnailFileName));
        opened.storedPreviews.previewPDF = readRegularFile(quickLook.filePath(previewFileName));
    }
    opened.diskState.documentDigest = digest.get();
    listAssets(assets, opened.diskState);
    return opened;
}

// ---- saving -----------------------------------------------------------------------

GlimmetPackage::Files GlimmetPackage::collectImageAttachments(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
    std::vector<VXArtboardSnapshot> &records, const DocumentAssetResolver &documentAsset, SnapshotAssetMap *sources)
{
    AttachmentCollector collector;
    // A picture kept by name is stored like one kept as a file; without its file the
    // record keeps the name and the save goes on, as for a placeholder.
    const auto fileOf = [&documentAsset](const ImageRef &ref) -> std::optional<QUrl> {
        if (const auto url = ref.url())
            return url;
        const auto name = ref.documentName();
        return name && documentAsset ? documentAsset(*name) : std::nullopt;
    };
    for (std::size_t a = 0; a < artboards.size(); ++a) {
        const VXArtboard &artboard = *artboards[a];
        const QString board = quoted(artboard.displayTitle());
        // The records are rewritten only where they are this artboard's.
        VXArtboardSnapshot *record = a < records.size() && records[a].id == artboard.id() ? &records[a] : nullptr;

        const auto &models = artboard.models();
        for (std::size_t m = 0; m < models.size(); ++m) {
            const VXModelInstance &device = *models[m];
            VXModelInstanceSnapshot *deviceRecord
                = record && m < record->models.size() && record->models[m].id == device.id() ? &record->models[m]
                                                                                             : nullptr;
            const QString label = quoted(device.instanceLabel());
            collector.visit(device.screenImageURL(), { deviceRecord ? &deviceRecord->screenImageFilename : nullptr },
                [&](const QString &file) {
                    return QStringLiteral("the screen image %1 of %2 on the artboard %3")
                        .arg(quoted(file), label, board);
                });
            collector.visit(device.coverScreenImageURL(),
                { deviceRecord ? &deviceRecord->coverScreenImageFilename : nullptr }, [&](const QString &file) {
                    return QStringLiteral("the cover screen image %1 of %2 on the artboard %3")
                        .arg(quoted(file), label, board);
                });
            const std::vector<VXCallout> callouts = device.callouts();
            for (std::size_t c = 0; c < callouts.size(); ++c) {
                std::optional<QString> *field = nullptr;
                if (deviceRecord && deviceRecord->callouts && c < deviceRecord->callouts->size()
                    && (*deviceRecord->callouts)[c].id == callouts[c].id)
                    field = &(*deviceRecord->callouts)[c].imageFilename;
                // A callout's picture has a generated name; its place is what the user knows.
                collector.visit(callouts[c].imageURL, { field }, [&](const QString &) {
                    return QStringLiteral("the picture of callout %1 of %2 on the artboard %3")
                        .arg(QString::number(c + 1), label, board);
                });
            }
        }

        if (const auto *image = artboard.backgroundStyle().asImage()) {
            std::optional<QString> *name = nullptr;
            std::optional<QString> *baked = nullptr;
            if (record) {
                if (auto *stored = std::get_if<VXBackgroundStyleSnapshot::Image>(&record->background.value))
                    name = &stored->ref.name;
                if (record->dynamicBackground)
                    baked = &record->dynamicBackground->bakedAssetName;
            }
            collector.visit(fileOf(image->ref), { name, baked }, [&](const QString &file) {
                return QStringLiteral("the background image %1 of the artboard %2").arg(quoted(file), board);
            });
        }

        const auto &blocks = artboard.imageBlocks();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            std::optional<QString> *name = nullptr;
            std::optional<QString> *baked = nullptr;
            if (record && b < record->imageBlocks.size() && record->imageBlocks[b].id == blocks[b].id) {
                name = &record->imageBlocks[b].ref.name;
                if (record->imageBlocks[b].shape)
                    baked = &record->imageBlocks[b].shape->bakedAssetName;
            }
            collector.visit(fileOf(blocks[b].ref), { name, baked }, [&](const QString &file) {
                return QStringLiteral("the image %1 of the layer %2 on the artboard %3")
                    .arg(quoted(file), quoted(blocks[b].role), board);
            });
        }
    }
    return collector.finish(sources);
}

GlimmetPackage::Contents GlimmetPackage::contents(const SaveSnapshot &snapshot, Files quickLook)
{
    Contents contents;
    contents.assets = snapshot.imageAttachments;
    GlimmetFilePayload payload = snapshot.payload;
    embedBundleBackgrounds(payload, contents.assets);
    contents.documentJSON = payload.encoded();
    contents.quickLook = std::move(quickLook);
    return contents;
}

void GlimmetPackage::embedBundleBackgrounds(GlimmetFilePayload &payload, Files &assets)
{
    QSet<QString> taken;
    for (const auto &[name, bytes] : assets)
        taken.insert(name);
    QHash<QString, QString> storedByResource;

    for (VXArtboardSnapshot &artboard : payload.artboards) {
        auto *image = std::get_if<VXBackgroundStyleSnapshot::Image>(&artboard.background.value);
        if (!image || image->ref.type != QLatin1String("bundle") || !image->ref.name || image->ref.name->isEmpty())
            continue;
        const QString resource = *image->ref.name;
        auto stored = storedByResource.constFind(resource);
        if (stored == storedByResource.constEnd()) {
            const auto path = BundledImages::path(resource);
            if (!path)
                continue;
            const auto bytes = readRegularFile(*path);
            if (!bytes)
                continue;
            const QString fileName = embeddedBackgroundFileName(*path, taken);
            assets[fileName] = *bytes;
            stored = storedByResource.insert(resource, fileName);
        }
        image->ref = ImageRefSnapshot { QStringLiteral("document"), *stored, std::nullopt };
    }
}

QString GlimmetPackage::embeddedBackgroundFileName(const QString &resourcePath, QSet<QString> &existing)
{
    const QString suffix = QFileInfo(resourcePath).suffix().toLower();
    const QString extension = suffix.isEmpty() ? QStringLiteral("png") : suffix;
    const QString resourcesRoot = FileLocations::resources() + QLatin1Char('/');
    const QString key = resourcePath.startsWith(resourcesRoot) ? resourcePath.mid(resourcesRoot.size())
                                                               : QFileInfo(resourcePath).fileName();
    for (int attempt = 1;; ++attempt) {
        const QString seed = attempt == 1 ? key : QStringLiteral("%1#%2").arg(key).arg(attempt);
        const QString name = QStringLiteral("background-") + uuidText(QUuid::createUuidV5(embeddedNameSpace(), seed))
            + QLatin1Char('.') + extension;
        if (!existing.contains(name)) {
            existing.insert(name);
            return name;
        }
    }
}

void GlimmetPackage::write(const Contents &contents, const QString &packagePath)
{
    const QFileInfo target(packagePath);
    const QString name = target.fileName();
    const QString parent = target.absolutePath();
    if (name.isEmpty() || !QFileInfo(parent).isDir())
        throw GlimmetDocumentError::writeFailed(packagePath, QStringLiteral("the folder does not exist"));

    removeStaleStaging(parent, name);
    // The new package is built beside the old one, on the same file system, so the
    // swap below is a rename.
    const QString staging = parent + QLatin1Char('/') + stagingPrefix(name) + uuidText(QUuid::createUuid());
    makeDirectory(staging, packagePath);
    auto discardStaging = qScopeGuard([&] { removeTree(staging); });

    qint64 left = contents.documentJSON.size();
    for (const Files *files : { &contents.assets, &contents.quickLook }) {
        for (const auto &[name, bytes] : *files)
            left += bytes.size();
    }
    writeFile(staging + QLatin1Char('/') + documentFileName, contents.documentJSON, packagePath, left);
    writeFolder(staging + QLatin1Char('/') + assetsFolderName, contents.assets, packagePath, left);
    if (!contents.quickLook.empty())
        writeFolder(staging + QLatin1Char('/') + quickLookFolderName, contents.quickLook, packagePath, left);
    if (isRealDirectory(target)) {
        struct stat old {
        };
        if (::stat(QFile::encodeName(packagePath).constData(), &old) == 0)
            ::chmod(QFile::encodeName(staging).constData(), old.st_mode & 07777);
    }
    syncPath(staging);

    if (!target.exists() && !target.isSymLink()) {
        if (!renamePath(staging, packagePath))
            throw GlimmetDocumentError::writeFailed(packagePath, errnoText());
    } else if (exchangePaths(staging, packagePath)) {
        // `staging` now names the previous package, which the guard removes.
    } else if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
        // No atomic exchange on this file system: move the old package aside first
        // and put it back when the new one cannot take its place.
        const QString previous
            = parent + QStringLiteral("/.") + name + QStringLiteral(".previous-") + uuidText(QUuid::createUuid());
        if (!renamePath(packagePath, previous))
            throw GlimmetDocumentError::writeFailed(packagePath, errnoText());
        if (!renamePath(staging, packagePath)) {
            const QString reason = errnoText();
            renamePath(previous, packagePath);
            throw GlimmetDocumentError::writeFailed(packagePath, reason);
        }
        removeTree(previous);
    } else {
        throw GlimmetDocumentError::writeFailed(packagePath, errnoText());
    }
    syncPath(parent);
}

bool GlimmetPackage::replaceQuickLook(const QString &packagePath, const Files &quickLook)
{
    if (quickLook.empty() || !isRealDirectory(QFileInfo(packagePath)))
        return false;
    const QString folder = QDir(packagePath).filePath(quickLookFolderName);
    const QFileInfo existing(folder);
    if (existing.isSymLink() || (existing.exists() && !existing.isDir()))
        return false;
    // A replacement cut short by the program's end leaves its folder behind, never in use.
    removeStaleStaging(packagePath, quickLookFolderName);
    const QString staging
        = packagePath + QLatin1Char('/') + stagingPrefix(quickLookFolderName) + uuidText(QUuid::createUuid());
    auto discardStaging = qScopeGuard([&] { removeTree(staging); });
    try {
        qint64 left = 0;
        for (const auto &[name, bytes] : quickLook)
            left += bytes.size();
        writeFolder(staging, quickLook, packagePath, left);
    } catch (const GlimmetDocumentError &) {
        return false;
    }
    if (existing.exists()) {
        // `staging` then names the old folder, which the guard removes.
        if (!exchangePaths(staging, folder)) {
            if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
                return false;
            // No atomic exchange on this file system: the old folder goes aside for a moment.
            const QString previous
                = packagePath + QLatin1Char('/') + stagingPrefix(quickLookFolderName) + uuidText(QUuid::createUuid());
            if (!renamePath(folder, previous))
                return false;
            if (!renamePath(staging, folder)) {
                renamePath(previous, folder);
                return false;
            }
            removeTree(previous);
        }
    } else if (!renamePath(staging, folder)) {
        return false;
    }
    syncPath(packagePath);
    return true;
}

void GlimmetPackage::overrideDiskForTesting(std::optional<Disk> disk)
{
    diskOverride() = std::move(disk);
}

std::optional<GlimmetPackage::DiskState> GlimmetPackage::diskState(const QString &packagePath)
{
    if (!isRealDirectory(QFileInfo(packagePath)))
        return std::nullopt;
    const QDir root(packagePath);
    const auto documentBytes = readRegularFile(root.filePath(documentFileName));
    if (!documentBytes)
        return std::nullopt;
    DiskState state;
    state.documentDigest = documentDigest(*documentBytes);
    listAssets(QFileInfo(root.filePath(assetsFolderName)), state);
    return state;
}
