#pragma once

#include "model/fonts/FontIndexV2.h"

#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class QThreadPool;
struct FontDescriptor;

// The one order of family names, style names and font file names: locale-aware,
// case-insensitive. Whether a comes before b.
[[nodiscard]] bool fontNameBefore(QStringView a, QStringView b);

// The font files among the application's resources, in enumeration order: the
// folder is walked depth first, hidden entries and package contents are skipped,
// and only the extensions ttf, otf, ttc, otc and dfont count (in any case).
QStringList resourceFontURLs();

// 64-bit FNV-1a over "name|size|seconds\n" of every resource font file, in name
// order, as 16 lower-case hexadecimal digits.
QString computeBundleSignature();

// Holds the font face index of the process. Its operations run one at a time on
// its own serial executor, so overlapping callers share one build.
class FontCatalogV2
{
public:
    using DescriptorSource = std::function<std::vector<FontDescriptor>()>;

    static constexpr double cacheTTL = 3600;
    static inline const QString cacheFileName = QStringLiteral("FontIndexV2.json");

    static std::shared_ptr<FontCatalogV2> shared();

    // `source` lists the available faces (the font system when empty); `clock`
    // dates the cache (the real clock when null).
    explicit FontCatalogV2(DescriptorSource source = {}, std::shared_ptr<Clock> clock = {});
    ~FontCatalogV2();
    FontCatalogV2(const FontCatalogV2 &) = delete;
    FontCatalogV2 &operator=(const FontCatalogV2 &) = delete;

    // The index in memory, else the cached one, else a fresh build (then cached).
    QFuture<FontIndexV2> loadOrBuildIndex();
    // Deletes the cache file and forgets the index in memory.
    QFuture<void> clearCache();

    const QString &cacheURL() const { return m_cacheURL; }

    // Steps of loadOrBuildIndex(), which runs them on the executor.
    std::optional<FontIndexV2> loadCachedIndex() const;
    FontIndexV2 buildIndex() const;

private:
    FontIndexV2 loadOrBuildIndexNow();

    DescriptorSource m_source;
    std::shared_ptr<Clock> m_clock;
    QString m_cacheURL;
    std::optional<FontIndexV2> m_index; // touched on the executor only
    // Last, so that it is torn down first and waits for running work.
    std::unique_ptr<QThreadPool> m_executor;
};
