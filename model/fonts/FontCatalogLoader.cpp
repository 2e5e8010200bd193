/*
 * Publishes the font lists and keeps their cache file. create() queues restoreCachedCatalog(),
 * which publishes a fresh, readable cache and then starts a full load; without such a cache it
 * goes straight to the load. loadFullCatalog() takes the families from the index, publishes them
 * and has a pool thread write the cache. m_isLoading is set when a load is queued and cleared when
 * its result arrives, which keeps loadIfNeeded() from starting a second one.
 */
#include "model/fonts/FontCatalogLoader.h"

#include "model/fonts/FontCatalogV2.h"
#include "platform/Clock.h"
#include "platform/FileLocations.h"
#include "platform/FutureDelivery.h"
#include "platform/MainThread.h"
#include "platform/gui/FontSystem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>

namespace {

// Runs `work` on the main thread once it is free, if the loader still exists then.
template <typename Work> void onMainThreadLater(const std::weak_ptr<FontCatalogLoader> &loader, Work work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [loader, work = std::move(work)] {
            // The strong pointer also keeps the loader alive until the work returns.
            if (const auto strong = loader.lock())
                work(*strong);
        },
        Qt::QueuedConnection);
}

bool isOlderThan(const QFileInfo &info, double seconds, const Clock &clock)
{
    const QDateTime modified = info.lastModified();
    // A file exactly 3600 seconds old still counts as fresh with that limit, since the difference
    // must exceed 3600000 ms. A modification time in the future gives a negative difference and is
    // not old; neither is an unreadable one.
    return modified.isValid() && modified.msecsTo(clock.wallNow()) > qint64(seconds * 1000);
}

} // namespace

std::shared_ptr<FontCatalogLoader> FontCatalogLoader::shared()
{
    GM_ASSERT_MAIN_THREAD();
    static const std::shared_ptr<FontCatalogLoader> instance = create();
    return instance;
}

std::shared_ptr<FontCatalogLoader> FontCatalogLoader::create(
    std::shared_ptr<FontCatalogV2> index, std::shared_ptr<Clock> clock)
{
    GM_ASSERT_MAIN_THREAD();
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<FontCatalogLoader> loader(new FontCatalogLoader(
        index ? std::move(index) : FontCatalogV2::shared(), clock ? std::move(clock) : Clock::system()));
    // Queued here and not in the constructor, because a weak pointer to the loader exists only
    // once a shared_ptr owns it.
    onMainThreadLater(loader, [](FontCatalogLoader &self) { self.restoreCachedCatalog(); });
    return loader;
}

FontCatalogLoader::FontCatalogLoader(std::shared_ptr<FontCatalogV2> index, std::shared_ptr<Clock> clock)
    : m_index(std::move(index))
    , m_clock(std::move(clock))
{
    // An unusable Caches folder only costs the cache: the lists stay in memory.
    const QString folder = FileLocations::appCachesFolder();
    QDir().mkpath(folder);
    m_cacheURL = folder + QLatin1Char('/') + cacheFileName;
    removeLegacyCacheFiles();
}

const FontCatalogData &FontCatalogLoader::data() const
{
    return m_data.get();
}

void FontCatalogLoader::setData(FontCatalogData data)
{
    m_data.replace(std::move(data));
}

void FontCatalogLoader::loadIfNeeded()
{
    GM_ASSERT_MAIN_THREAD();
    if (m_data.peek().isFullyLoaded || m_isLoading)
        return;
    startFullLoad();
}

void FontCatalogLoader::startFullLoad()
{
    // Set before the work is queued, so a further loadIfNeeded() in the meantime returns early.
    m_isLoading = true;
    onMainThreadLater(weak_from_this(), [](FontCatalogLoader &self) { self.loadFullCatalog(); });
}

void FontCatalogLoader::refresh()
{
    GM_ASSERT_MAIN_THREAD();
    if (QFileInfo::exists(m_cacheURL))
        QFile::remove(m_cacheURL);
    // The captured shared_ptr keeps the loader alive until the index is cleared. The placeholder
    // is not fully loaded and the flag is reset before loadIfNeeded(); if either were missing, its
    // guard would return and nothing would be loaded.
    FutureDelivery::whenFinished(m_index->clearCache(), QCoreApplication::instance(), [self = shared_from_this()] {
        self->setData(FontCatalogData::initial());
        self->m_isLoading = false;
        self->loadIfNeeded();
    });
}

void FontCatalogLoader::restoreCachedCatalog()
{
    GM_ASSERT_MAIN_THREAD();
    const QFileInfo info(m_cacheURL);
    if (!info.exists() || isOlderThan(info, cacheTTL, *m_clock)) {
        loadIfNeeded();
        return;
    }
    QFile file(m_cacheURL);
    std::optional<FontCatalogData> cached;
    if (file.open(QIODevice::ReadOnly))
        cached = FontCatalogData::decoded(file.readAll());
    // Unreadable, malformed and differently versioned caches are all treated like a missing one.
    if (!cached || cached->cacheVersion != FontCatalogData::currentCacheVersion) {
        loadIfNeeded();
        return;
    }
    // The stored short list is not trusted: it is computed again.
    setData(FontCatalogData { commonFontFamilies(cached->allFontFamilies), cached->allFontFamilies,
        cached->isFullyLoaded, FontCatalogData::currentCacheVersion });
    // Calls startFullLoad() directly: the restored lists may already be marked fully loaded, and
    // loadIfNeeded() would then leave them as they are.
    if (!m_isLoading)
        startFullLoad();
}

void FontCatalogLoader::loadFullCatalog()
{
    GM_ASSERT_MAIN_THREAD();
    // Registration comes before the index request, so a fresh build lists the available faces only
    // after the resource files were offered to the font system.
    registerResourceFonts();
    FutureDelivery::whenFinished(m_index->loadOrBuildIndex(), QCoreApplication::instance(),
        [loader = weak_from_this()](const FontIndexV2 &index) {
            const auto self = loader.lock();
            if (!self)
                return;
            FontCatalogData full { commonFontFamilies(index.families), index.families, true,
                FontCatalogData::currentCacheVersion };
            self->setData(full);
            self->m_isLoading = false;
            // The lists and the path are captured by value, so the pool thread does not touch the
            // loader, which may be gone by then.
            QThreadPool::globalInstance()->start([full, url = self->m_cacheURL] { writeCatalogCache(full, url); });
        });
}

void FontCatalogLoader::writeCatalogCache(const FontCatalogData &catalog, const QString &url)
{
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed write
    // leaves the previous cache in place.
    QSaveFile file(url);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(catalog.encoded());
    file.commit();
}

// Puts the system default first, then the installed candidates in their listed order, then the
// installed resource families by name. With Georgia, Menlo and Foo installed and Foo and Bar as
// resource families, the result is System Default, Georgia, Menlo, Foo; Bar is left out. A family
// that is both candidate and resource appears once, at its candidate place.
QList<FontInfo> FontCatalogLoader::commonFontFamilies(const QStringList &allFamilies)
{
    const QSet<QString> installed(allFamilies.cbegin(), allFamilies.cend());
    const QSet<QString> resourceFamilies = resourceFontFamilyNames();

    const QString &systemDefault = FontCatalogData::systemDefaultFamily;
    QList<FontInfo> result { FontInfo { systemDefault, systemDefault } };
    QSet<QString> taken { systemDefault };
    const auto offer = [&](const QString &name) {
        if (installed.contains(name) && !taken.contains(name)) {
            result.append(FontInfo { name, name });
            taken.insert(name);
        }
    };
    for (const QString &candidate : commonFamilyCandidates)
        if (candidate != systemDefault)
            offer(candidate);

    // A QSet iterates in hash order, which can change from run to run, so the names need a full
    // ordering of their own.
    QStringList sortedResourceFamilies(resourceFamilies.cbegin(), resourceFamilies.cend());
    // Exact order first, so names equal but for case still come in a fixed order.
    sortedResourceFamilies.sort();
    std::stable_sort(sortedResourceFamilies.begin(), sortedResourceFamilies.end(), fontNameBefore);
    for (const QString &family : std::as_const(sortedResourceFamilies))
        offer(family);
    return result;
}

// Reads the family names from the files themselves, so the answer does not depend on
// registerResourceFonts() having run.
QSet<QString> FontCatalogLoader::resourceFontFamilyNames()
{
    QSet<QString> names;
    for (const QString &file : resourceFontURLs())
        for (const FontDescriptor &descriptor : FontSystem::descriptorsOfFile(file))
            if (descriptor.family)
                names.insert(*descriptor.family);
    return names;
}

void FontCatalogLoader::registerResourceFonts()
{
    // A file this process registered before answers AlreadyRegistered; like any
    // other failure it leaves nothing to do.
    for (const QString &file : resourceFontURLs())
        (void)FontSystem::registerFontFile(file);
}

// Looks in appFolder() for the two cache names, while the caches in use are placed in
// appCachesFolder().
void FontCatalogLoader::removeLegacyCacheFiles()
{
    const QString support = FileLocations::applicationSupport();
    if (support.isEmpty())
        return;
    for (const QString &name : { cacheFileName, FontCatalogV2::cacheFileName }) {
        const QString path = FileLocations::appFolder() + QLatin1Char('/') + name;
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
}
