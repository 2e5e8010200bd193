#pragma once

#include "model/fonts/FontCatalogData.h"
#include "platform/Observed.h"

#include <QSet>
#include <QStringList>
#include <memory>

class Clock;
class FontCatalogV2;

// The font lists of the font pickers: published from the cache at once, then from
// the font face index. Lives on the main thread; every assignment of `data` is
// announced, also an unchanged one.
class FontCatalogLoader : public std::enable_shared_from_this<FontCatalogLoader>
{
public:
    static constexpr double cacheTTL = 3600;
    static inline const QString cacheFileName = QStringLiteral("SimpleFontCache.json");
    // The families the short list offers first, when installed.
    static inline const QStringList commonFamilyCandidates { QStringLiteral("System Default"),
        QStringLiteral(".AppleSystemUIFont"), QStringLiteral("Helvetica Neue"), QStringLiteral("Georgia"),
        QStringLiteral("Avenir Next"), QStringLiteral("Menlo") };

    // The process-wide loader, created on first use (main thread).
    static std::shared_ptr<FontCatalogLoader> shared();
    // A loader over `index` (the shared index when null); it restores the cached
    // lists as soon as the main thread is free.
    static std::shared_ptr<FontCatalogLoader> create(
        std::shared_ptr<FontCatalogV2> index = {}, std::shared_ptr<Clock> clock = {});

    FontCatalogLoader(const FontCatalogLoader &) = delete;
    FontCatalogLoader &operator=(const FontCatalogLoader &) = delete;

    const FontCatalogData &data() const;
    bool isLoading() const { return m_isLoading; }
    const QString &cacheURL() const { return m_cacheURL; }
    ObservationRegistrar &observationRegistrar() { return m_registrar; }

    // Starts a full load unless one is running or the lists are complete.
    void loadIfNeeded();
    // Drops both caches and the index, shows the placeholder and loads again.
    void refresh();

    // Steps of the loads above, reachable for tests.
    void restoreCachedCatalog();
    void loadFullCatalog();
    static void writeCatalogCache(const FontCatalogData &catalog, const QString &url);
    static QList<FontInfo> commonFontFamilies(const QStringList &allFamilies);
    static QSet<QString> resourceFontFamilyNames();
    static void registerResourceFonts();
    static void removeLegacyCacheFiles();

private:
    FontCatalogLoader(std::shared_ptr<FontCatalogV2> index, std::shared_ptr<Clock> clock);
    void setData(FontCatalogData data);
    void startFullLoad();

    mutable ObservationRegistrar m_registrar;
    Observed<FontCatalogData> m_data { m_registrar, "data", FontCatalogData::initial() };
    bool m_isLoading = false;
    QString m_cacheURL;
    std::shared_ptr<FontCatalogV2> m_index;
    std::shared_ptr<Clock> m_clock;
};
