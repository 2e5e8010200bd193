/*
 * Builds, caches and hands out the index of font faces, and computes the signature of the resource
 * font files. loadOrBuildIndex() and clearCache() queue their work on a pool with one thread and
 * return a future at once. There the index comes from memory, else from the cache file, else from
 * a new build that is then saved. The cache file counts only if it is recent, has the current
 * version and carries no outdated signature. m_index has no lock; that single thread is what
 * protects it.
 */
#include "model/fonts/FontCatalogV2.h"

#include "platform/Clock.h"
#include "platform/FileLocations.h"
#include "platform/TextOrder.h"
#include "platform/gui/FontSystem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <array>

namespace {

// Plain constant arrays, not function statics: a scan may still run on the catalog's
// pool while exit destroys the process's statics, and the catalog waits for it then.
constexpr std::array fontExtensions { QLatin1String("ttf"), QLatin1String("otf"), QLatin1String("ttc"),
    QLatin1String("otc"), QLatin1String("dfont") };
constexpr std::array packageExtensions { QLatin1String("glimmet"), QLatin1String("app"), QLatin1String("bundle"),
    QLatin1String("framework"), QLatin1String("plugin"), QLatin1String("rtfd") };

template <std::size_t N> bool hasSuffix(const QFileInfo &entry, const std::array<QLatin1String, N> &suffixes)
{
    // suffix() is the part after the last dot, so "Foo.Bold.TTF" gives "TTF", which matches ttf.
    const QString suffix = entry.suffix();
    return std::ranges::any_of(
        suffixes, [&](QLatin1String known) { return suffix.compare(known, Qt::CaseInsensitive) == 0; });
}

bool isFontFile(const QFileInfo &entry)
{
    return hasSuffix(entry, fontExtensions);
}

// Linux has no package directories of its own; these are the bundle folders that
// the platform treats as single files, and the document package.
bool isPackage(const QFileInfo &entry)
{
    return entry.isDir() && hasSuffix(entry, packageExtensions);
}

void collectFontFiles(const QString &folder, QStringList &out)
{
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (isFontFile(entry))
            out.append(entry.filePath());
        // Linked folders are not entered, so a link back to a parent cannot make the walk endless.
        // A link to a font file is still collected above.
        if (entry.isDir() && !entry.isSymLink() && !isPackage(entry))
            collectFontFiles(entry.filePath(), out);
    }
}

// Orders by weight, then upright before italic, then style name, a missing one counting as empty.
// Regular (0), Italic (0) and Bold (0.4) come out in just that order.
bool facePrecedes(const FontFaceInfo &a, const FontFaceInfo &b)
{
    if (a.weight != b.weight)
        return a.weight < b.weight;
    if (a.isItalic != b.isItalic)
        return !a.isItalic;
    return fontNameBefore(a.styleName.value_or(QString()), b.styleName.value_or(QString()));
}

template <typename T, typename Work> QFuture<T> runOn(QThreadPool &executor, Work work)
{
    // QPromise can only be moved, while the pool's callable must be copyable, hence the shared
    // pointer.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    executor.start([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<T>)
            work();
        else
            promise->addResult(work());
        // Must follow the result: a promise destroyed unfinished cancels its future.
        promise->finish();
    });
    return future;
}

} // namespace

bool fontNameBefore(QStringView a, QStringView b)
{
    return TextOrder::localizedCaseInsensitiveCompare(a, b) < 0;
}

QStringList resourceFontURLs()
{
    const QString root = FileLocations::resources();
    QStringList result;
    // QDir with an empty path means the current folder, so an empty root must not reach the walk.
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return result;
    collectFontFiles(root, result);
    return result;
}

QString computeBundleSignature()
{
    QStringList files = resourceFontURLs();
    // Compares file names without their folders. Files of the same name keep the order of the
    // walk, which is itself sorted by name within each folder.
    std::stable_sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return fontNameBefore(QFileInfo(a).fileName(), QFileInfo(b).fileName());
    });
    quint64 hash = 0xcbf29ce484222325ull;
    for (const QString &file : std::as_const(files)) {
        const QFileInfo info(file);
        quint64 size = 0;
        quint64 seconds = 0;
        if (info.exists()) {
            size = quint64(std::max<qint64>(info.size(), 0));
            const QDateTime modified = info.lastModified();
            // A date before 1970 has no unsigned form; it counts as unreadable.
            if (modified.isValid())
                seconds = quint64(std::max<qint64>(modified.toMSecsSinceEpoch() / 1000, 0));
        }
        // A 1200-byte Foo.ttf modified 90.5 seconds after the epoch gives "Foo.ttf|1200|90\n". A
        // file that has vanished since the walk still contributes its name, with zeros.
        const QByteArray line
            = info.fileName().toUtf8() + '|' + QByteArray::number(size) + '|' + QByteArray::number(seconds) + '\n';
        for (const char byte : line) {
            // The cast to quint8 matters where char is signed: a UTF-8 byte such as 0xC3 would
            // otherwise be sign-extended and change the upper 56 bits too. The multiplication
            // wraps modulo 2^64, as FNV expects.
            hash ^= quint64(quint8(byte));
            hash *= 0x100000001b3ull;
        }
    }
    // Padded with zeros to a fixed width, so a hash of 0xab becomes fourteen zeros followed by
    // "ab".
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

std::shared_ptr<FontCatalogV2> FontCatalogV2::shared()
{
    // The initializer runs once, so the routine is added once. The routine itself runs when the
    // application object is destroyed, by which time shared() simply returns the finished
    // instance.
    static const std::shared_ptr<FontCatalogV2> instance = [] {
        // A scan ends while the application object still stands: its result is handed to
        // that object, and a scan ending after main() had returned crashed the exit.
        qAddPostRoutine([] { FontCatalogV2::shared()->m_executor->waitForDone(); });
        return std::make_shared<FontCatalogV2>();
    }();
    return instance;
}

FontCatalogV2::FontCatalogV2(DescriptorSource source, std::shared_ptr<Clock> clock)
    : m_source(std::move(source))
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_executor(std::make_unique<QThreadPool>())
{
    m_executor->setMaxThreadCount(1);
    // An unusable Caches folder only costs the cache: the index stays in memory.
    const QString folder = FileLocations::appCachesFolder();
    QDir().mkpath(folder);
    m_cacheURL = folder + QLatin1Char('/') + cacheFileName;
}

FontCatalogV2::~FontCatalogV2()
{
    // Queued tasks hold a plain `this`, so they must end before the members go.
    m_executor->waitForDone();
}

QFuture<FontIndexV2> FontCatalogV2::loadOrBuildIndex()
{
    return runOn<FontIndexV2>(*m_executor, [this] { return loadOrBuildIndexNow(); });
}

QFuture<void> FontCatalogV2::clearCache()
{
    // Runs after the loads queued before it, and a load queued after it starts from nothing. Both
    // the file and the memory have to go, since the next load would answer from whichever was
    // left.
    return runOn<void>(*m_executor, [this] {
        if (QFileInfo::exists(m_cacheURL))
            QFile::remove(m_cacheURL);
        m_index.reset();
    });
}

FontIndexV2 FontCatalogV2::loadOrBuildIndexNow()
{
    if (m_index)
        return *m_index;
    // loadCachedIndex() does not look at the version, so it is compared here before the index is
    // kept.
    if (std::optional<FontIndexV2> cached = loadCachedIndex();
        cached && cached->cacheVersion == FontIndexV2::currentCacheVersion) {
        m_index = std::move(cached);
        return *m_index;
    }
    m_index = buildIndex();
    // A failed write is ignored: the built index is already in memory and is returned all the
    // same.
    QSaveFile file(m_cacheURL);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(m_index->encoded());
        file.commit();
    }
    return *m_index;
}

std::optional<FontIndexV2> FontCatalogV2::loadCachedIndex() const
{
    const QFileInfo info(m_cacheURL);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    // An unreadable modification time, or one in the future, does not expire the cache.
    if (modified.isValid() && modified.msecsTo(m_clock->wallNow()) > qint64(cacheTTL * 1000))
        return std::nullopt;
    QFile file(m_cacheURL);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<FontIndexV2> index = FontIndexV2::decoded(file.readAll());
    if (!index)
        return std::nullopt;
    // An index without a signature is accepted. The signature covers resource files only, so a
    // change to the system's fonts shows after the cache expires or is cleared. An index already
    // in memory is not checked again.
    if (index->bundleSignature && *index->bundleSignature != computeBundleSignature())
        return std::nullopt;
    return index;
}

FontIndexV2 FontCatalogV2::buildIndex() const
{
    const std::vector<FontDescriptor> descriptors = m_source ? m_source() : FontSystem::allAvailableDescriptors();
    FontIndexV2 index;
    QSet<QString> seenPostScriptNames;
    for (const FontDescriptor &descriptor : descriptors) {
        if (!descriptor.family || !descriptor.postScriptName)
            continue;
        // The first face with a PostScript name wins, so the order of the descriptors decides
        // between duplicates.
        if (seenPostScriptNames.contains(*descriptor.postScriptName))
            continue;
        seenPostScriptNames.insert(*descriptor.postScriptName);
        auto faces = index.facesByFamily.find(*descriptor.family);
        // A family enters the list together with its first face, which keeps `families` and the
        // keys of `facesByFamily` the same set.
        if (faces == index.facesByFamily.end()) {
            index.families.append(*descriptor.family);
            faces = index.facesByFamily.insert(*descriptor.family, {});
        }
        // A face without a weight is stored as 0 and sorts among those of weight 0.
        faces->append(FontFaceInfo { *descriptor.family, *descriptor.postScriptName, descriptor.faceName,
            descriptor.weight.value_or(0), (descriptor.symbolicTraits & FontDescriptor::italicTrait) != 0 });
    }
    // Stable sorts keep names and faces that compare equal in the order in which they were found.
    std::stable_sort(index.families.begin(), index.families.end(), fontNameBefore);
    for (QList<FontFaceInfo> &faces : index.facesByFamily)
        std::stable_sort(faces.begin(), faces.end(), facePrecedes);
    index.bundleSignature = computeBundleSignature();
    index.cacheVersion = FontIndexV2::currentCacheVersion;
    return index;
}
