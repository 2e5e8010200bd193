/*
 * Drives the font catalog loader through its life: creation, cached start, full load, refresh and
 * destruction. A loader gets its families from an index whose font source is a fixed list in the
 * fixture, and publishes results through its observation registrar, where a recorder collects them
 * in order. Loading goes on through the event loop, so tests wait for a condition instead of
 * reading results right after a call. Cache files live in a sandbox and their age is measured
 * against a manual clock. Cache writes finish later than the publication, so they are waited for
 * separately.
 */
#include "model/fonts/FontCatalogLoader.h"
#include "model/fonts/FontCatalogV2.h"
#include "platform/Clock.h"
#include "tests/model/fonts/FontTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QThreadPool>
#include <atomic>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

using namespace FontTests;

namespace {

// Besides collecting the names, this checks that each entry is displayed under its family name.
QStringList familyNames(const QList<FontInfo> &fonts)
{
    QStringList result;
    for (const FontInfo &info : fonts) {
        EXPECT_EQ(info.displayName, info.familyName);
        result.append(info.familyName);
    }
    return result;
}

// A file that cannot be opened gives empty bytes, which a waiting caller can treat as not ready
// yet.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A null configuration means fontconfig's current one. The set pointer may be null when no
// application font has been added, which counts as zero.
int applicationFontCount()
{
    const FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication);
    return set ? set->nfont : 0;
}

// Records every published catalog, as an inspector would see it.
struct Recorder {
    explicit Recorder(FontCatalogLoader &loader)
    {
        // The callback holds the recorder's own address and a reference to the loader, so the
        // recorder must stay where it was built and the loader must outlive the observation.
        token = loader.observationRegistrar().observe({ "data" }, [this, &loader](ObservationKey, auto phase) {
            // Phases other than DidSet are skipped, so each assignment is stored once, with its
            // new value.
            if (phase == ObservationRegistrar::Phase::DidSet)
                published.push_back(loader.data());
        });
    }
    std::vector<FontCatalogData> published;
    // Declared after the vector so that it is destroyed first, before the storage the callback
    // appends to.
    Cancellable token;
};

class FontCatalog : public ::testing::Test
{
protected:
    // Declared first and so destroyed last, after the other members.
    FontSandbox sandbox;
    // Time stands still unless a test moves it, so a cache file can be placed one second inside or
    // outside the age limit.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Counts how often the font source is asked. It is atomic because the source may run on
    // another thread.
    std::atomic<int> builds { 0 };
    // Deliberately unsorted, and Zed is not a short-list candidate, so both sorting and selection
    // show in the results.
    std::vector<FontDescriptor> descriptors { face("Zed", "Zed-Regular"), face("Menlo", "Menlo-Regular"),
        face("Georgia", "Georgia") };

    // The font source captures the fixture, and it reads the descriptors at the time of a build.
    // Tests can thus change the list between loads to tell a fresh build from a cached result.
    std::shared_ptr<FontCatalogLoader> makeLoader()
    {
        auto index = std::make_shared<FontCatalogV2>(
            [this] {
                ++builds;
                return descriptors;
            },
            clock);
        return FontCatalogLoader::create(index, clock);
    }

    // Both parts are needed: data restored from a cache can already claim to be complete while the
    // real load is still running.
    static bool fullyLoaded(const FontCatalogLoader &loader)
    {
        return !loader.isLoading() && loader.data().isFullyLoaded;
    }

    // Cache writes run on the shared pool; none may outlive the sandbox.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    QString catalogCache() const { return sandbox.appCachesFolder() + "/SimpleFontCache.json"; }
};

TEST_F(FontCatalog, ShortListTakesInstalledCandidatesThenResourceFamilies)
{
    struct Case {
        QStringList installed;
        QStringList expected;
    };
    // The result follows the candidates' own order, not that of the installed list. Zed is no
    // candidate, the lower-case menlo is not taken for Menlo, and System Default stays a single
    // entry although it is also listed as installed.
    const std::vector<Case> withoutResources {
        { {}, { "System Default" } },
        { { "Zed", "Menlo", "Georgia" }, { "System Default", "Georgia", "Menlo" } },
        { { "System Default", "Menlo", "menlo", "Avenir Next", ".AppleSystemUIFont", "Helvetica Neue" },
            { "System Default", ".AppleSystemUIFont", "Helvetica Neue", "Avenir Next", "Menlo" } },
    };
    for (const Case &c : withoutResources)
        EXPECT_EQ(familyNames(FontCatalogLoader::commonFontFamilies(c.installed)), c.expected)
            << c.installed.join(',').toStdString();

    // Added after the first table has been checked, because from here on the families of these
    // files take part in the short list.
    ASSERT_FALSE(sandbox.addResourceFont(liberationSerif, "fonts/LiberationSerif-Regular.ttf").isEmpty());
    ASSERT_FALSE(sandbox.addResourceFont(dejaVuSansMono, "DejaVuSansMono.ttf").isEmpty());
    const std::vector<Case> withResources {
        // Resource families follow the candidates, without regard to case; never one
        // that is not installed.
        { { "Zed", "Liberation Serif", "Menlo", "DejaVu Sans Mono", "Georgia" },
            { "System Default", "Georgia", "Menlo", "DejaVu Sans Mono", "Liberation Serif" } },
        { { "Menlo" }, { "System Default", "Menlo" } },
        { { "Liberation Serif", "System Default" }, { "System Default", "Liberation Serif" } },
    };
    for (const Case &c : withResources)
        EXPECT_EQ(familyNames(FontCatalogLoader::commonFontFamilies(c.installed)), c.expected)
            << c.installed.join(',').toStdString();
}

TEST_F(FontCatalog, ResourceFontsAreReadAndRegisteredOnce)
{
    // One font at the top, one in a folder, one unreadable file and one in a hidden folder. The
    // first two should be found.
    const QString mono = sandbox.addResourceFont(dejaVuSansMono, "DejaVuSansMono.ttf");
    ASSERT_FALSE(mono.isEmpty());
    sandbox.addResourceFont(liberationSerif, "nested/LiberationSerif-Regular.ttf");
    const QString broken = sandbox.addResourceFile("Broken.ttf", "not a font");
    sandbox.addResourceFont(dejaVuSans, ".hidden/DejaVuSans.ttf");

    EXPECT_EQ(FontCatalogLoader::resourceFontFamilyNames(), QSet<QString>({ "DejaVu Sans Mono", "Liberation Serif" }));

    EXPECT_EQ(FontSystem::registerFontFile(broken), FontSystem::RegistrationError::Unreadable);
    EXPECT_EQ(
        FontSystem::registerFontFile(sandbox.resources() + "/absent.ttf"), FontSystem::RegistrationError::Unreadable);
    // Counted as a difference, so fonts registered earlier in the same process do not matter.
    const int before = applicationFontCount();
    EXPECT_EQ(FontSystem::registerFontFile(mono), std::nullopt);
    // The path takes a detour through the nested folder but names the same file, so it must be
    // recognised as already registered.
    EXPECT_EQ(FontSystem::registerFontFile(sandbox.resources() + "/nested/../DejaVuSansMono.ttf"),
        FontSystem::RegistrationError::AlreadyRegistered);
    EXPECT_EQ(int(FontSystem::RegistrationError::AlreadyRegistered), 105);

    // The mono font was registered directly above, so this call adds just the serif, and the total
    // grows by two across both steps.
    FontCatalogLoader::registerResourceFonts();
    const int afterFirst = applicationFontCount();
    EXPECT_EQ(afterFirst, before + 2); // the mono and the serif; the broken and the hidden ones are not
    FontCatalogLoader::registerResourceFonts();
    EXPECT_EQ(applicationFontCount(), afterFirst);
    EXPECT_TRUE(QFontDatabase::families().contains("Liberation Serif"));
}

TEST_F(FontCatalog, FreshLoaderPublishesFullListsAndCachesThem)
{
    auto loader = makeLoader();
    Recorder recorder(*loader);
    // Creation alone does not load: before events run, the loader still shows the initial catalog.
    EXPECT_EQ(loader->data(), FontCatalogData::initial());
    EXPECT_EQ(familyNames(loader->data().commonFonts), QStringList({ "System Default" }));
    EXPECT_EQ(loader->cacheURL(), catalogCache());

    ASSERT_TRUE(waitUntil([&] { return fullyLoaded(*loader); }));
    // Common fonts keep the candidates' order after System Default, all families are sorted, and
    // the last value is the cache version.
    const FontCatalogData expected { { FontInfo { "System Default", "System Default" },
                                         FontInfo { "Georgia", "Georgia" }, FontInfo { "Menlo", "Menlo" } },
        { "Georgia", "Menlo", "Zed" }, true, 5 };
    EXPECT_EQ(loader->data(), expected);
    // Entries compare equal by family name alone, so this extra check covers their display names.
    EXPECT_EQ(familyNames(loader->data().commonFonts), QStringList({ "System Default", "Georgia", "Menlo" }));
    // Without a cache there is no intermediate result, just the full one.
    ASSERT_EQ(recorder.published.size(), 1u);
    EXPECT_EQ(recorder.published.front(), expected);

    // The file is written after the lists are published, so it may not exist yet at this point.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(catalogCache()); }));
    const QByteArray text = readAll(catalogCache());
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_EQ(FontCatalogData::decoded(text), expected);
    // The face index keeps its own cache file beside the catalog's.
    EXPECT_TRUE(QFileInfo::exists(sandbox.appCachesFolder() + "/FontIndexV2.json"));
}

TEST_F(FontCatalog, CachedListsComeFirstWithAShortListComputedAgain)
{
    // The stored short list holds a made-up family. It must be dropped and computed again from the
    // stored family list, where Menlo is a candidate and Cached is not.
    ASSERT_TRUE(writeFile(catalogCache(),
        R"({"commonFonts":[{"familyName":"Bogus","displayName":"Bogus"}],)"
        R"("allFontFamilies":["Menlo","Cached"],"isFullyLoaded":true,)"
        R"("cacheVersion":5})"));
    // One second younger than the hour after which the file would be ignored.
    ASSERT_TRUE(setModificationTime(catalogCache(), clock->wallNow().addSecs(-3599)));
    // Set before the loader exists, so that the build gives a list clearly different from the
    // cached one.
    descriptors = { face("Georgia", "Georgia") };

    auto loader = makeLoader();
    Recorder recorder(*loader);
    // The first publication comes from the cache and the second from the full load.
    ASSERT_TRUE(waitUntil([&] { return recorder.published.size() == 2 && !loader->isLoading(); }));
    const FontCatalogData &restored = recorder.published.at(0);
    EXPECT_EQ(familyNames(restored.commonFonts), QStringList({ "System Default", "Menlo" }));
    EXPECT_EQ(restored.allFontFamilies, QStringList({ "Menlo", "Cached" }));
    EXPECT_TRUE(restored.isFullyLoaded);
    // The full load follows even though the cache said it was complete.
    const FontCatalogData &full = recorder.published.at(1);
    EXPECT_EQ(familyNames(full.commonFonts), QStringList({ "System Default", "Georgia" }));
    EXPECT_EQ(full.allFontFamilies, QStringList({ "Georgia" }));
}

TEST_F(FontCatalog, EveryAssignmentIsAnnouncedEvenWhenUnchanged)
{
    // The families equal the fixture's. The stored short list is empty but gets recomputed, so
    // restored and loaded catalogs come out equal, and still both must be announced.
    ASSERT_TRUE(writeFile(catalogCache(), FontCatalogData { {}, { "Georgia", "Menlo", "Zed" }, true, 5 }.encoded()));
    auto loader = makeLoader();
    Recorder recorder(*loader);
    ASSERT_TRUE(waitUntil([&] { return recorder.published.size() == 2 && !loader->isLoading(); }));
    EXPECT_EQ(recorder.published.at(0), recorder.published.at(1));
}

TEST_F(FontCatalog, UnusableCacheFilesLeadToAFullLoad)
{
    struct Case {
        const char *name;
        QByteArray text;
        qint64 ageSeconds;
    };
    // Readable and current in itself; the first case spoils it by age alone, one second past the
    // hour.
    const QByteArray good = FontCatalogData { {}, { "Cached" }, true, 5 }.encoded();
    // The number 1 does not pass for true, and a missing key gets no default: either makes the
    // file unusable.
    const std::vector<Case> cases {
        { "too old", good, 3601 },
        { "old version", FontCatalogData { {}, { "Cached" }, true, 4 }.encoded(), 0 },
        { "missing key", R"({"commonFonts":[],"allFontFamilies":["Cached"],"cacheVersion":5})", 0 },
        { "wrong type", R"({"commonFonts":[],"allFontFamilies":["Cached"],"isFullyLoaded":1,"cacheVersion":5})", 0 },
        { "not json", "garbage", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(catalogCache(), c.text));
        // Writing the file gives it the present time, so the date has to be set afterwards.
        ASSERT_TRUE(setModificationTime(catalogCache(), clock->wallNow().addSecs(-c.ageSeconds)));
        auto loader = makeLoader();
        Recorder recorder(*loader);
        ASSERT_TRUE(waitUntil([&] { return fullyLoaded(*loader); }));
        // A single publication proves that nothing from the bad cache was shown first.
        ASSERT_EQ(recorder.published.size(), 1u);
        EXPECT_EQ(recorder.published.front().allFontFamilies, QStringList({ "Georgia", "Menlo", "Zed" }));
        // The full load replaces the bad file.
        EXPECT_TRUE(waitUntil([&] {
            // Decoding returns nothing for unreadable text, so the wait goes on until the new
            // content is there.
            const auto written = FontCatalogData::decoded(readAll(catalogCache()));
            return written && written->allFontFamilies == QStringList({ "Georgia", "Menlo", "Zed" });
        }));
    }
}

TEST_F(FontCatalog, LoadIfNeededStartsOneLoadAndNoneOnceComplete)
{
    auto loader = makeLoader();
    Recorder recorder(*loader);
    // Loading is flagged at once, within the call. That flag lets the second call see that a load
    // is already under way.
    loader->loadIfNeeded();
    EXPECT_TRUE(loader->isLoading());
    loader->loadIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return fullyLoaded(*loader); }));
    // Gives a wrongly queued second load the chance to run before the publications are counted.
    drainEvents();
    EXPECT_EQ(recorder.published.size(), 1u);

    // With complete data this call returns without starting anything, so the flag stays down.
    loader->loadIfNeeded();
    EXPECT_FALSE(loader->isLoading());
    drainEvents();
    EXPECT_EQ(recorder.published.size(), 1u);
    EXPECT_EQ(builds, 1);
}

TEST_F(FontCatalog, RefreshShowsThePlaceholderThenReloadsFromTheFontSystem)
{
    auto loader = makeLoader();
    // Waits for the cache file too; otherwise its absence after the refresh would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return fullyLoaded(*loader) && QFileInfo::exists(catalogCache()); }));
    // Attached after the first load, so it sees only what the refresh publishes.
    Recorder recorder(*loader);

    descriptors.push_back(face("Added", "Added-Regular"));
    loader->refresh();
    // The old cache is gone by the time refresh returns, so a load that follows cannot restore it.
    EXPECT_FALSE(QFileInfo::exists(catalogCache()));
    // The old data is complete as well, so the wait also asks for a publication before it trusts
    // the loaded state.
    ASSERT_TRUE(waitUntil([&] { return !recorder.published.empty() && fullyLoaded(*loader); }));
    EXPECT_EQ(recorder.published.front(), FontCatalogData::initial());
    EXPECT_EQ(recorder.published.back().allFontFamilies, QStringList({ "Added", "Georgia", "Menlo", "Zed" }));
    // A second build shows that the refresh also bypassed the cached face index.
    EXPECT_EQ(builds, 2);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(catalogCache()); }));
}

TEST_F(FontCatalog, LaunchRefreshRightAfterCreationEndsFullyLoaded)
{
    auto loader = makeLoader();
    Recorder recorder(*loader);
    // The refresh comes before the load queued at creation has run, so the two overlap.
    loader->refresh();
    ASSERT_TRUE(waitUntil([&] {
        return fullyLoaded(*loader) && !recorder.published.empty()
            && recorder.published.back().allFontFamilies.size() == 3;
    }));
    // Lets leftovers of the earlier load run, which must not put the placeholder or an incomplete
    // list back.
    drainEvents();
    EXPECT_TRUE(loader->data().isFullyLoaded);
    EXPECT_EQ(loader->data().allFontFamilies, QStringList({ "Georgia", "Menlo", "Zed" }));
}

TEST_F(FontCatalog, WorkQueuedForAGoneLoaderDoesNothing)
{
    auto loader = makeLoader();
    loader->loadIfNeeded();
    // If queued work held a strong reference, the loader would outlive the reset and the weak
    // pointer would not expire.
    const std::weak_ptr<FontCatalogLoader> weak = loader;
    loader.reset();
    EXPECT_TRUE(weak.expired());
    drainEvents();
    EXPECT_EQ(builds, 0);
}

TEST_F(FontCatalog, LegacyCacheFilesAreDeletedAtCreation)
{
    // Older locations of both cache files, in the support folder instead of the caches folder. The
    // third file checks that deletion goes by name and spares the rest.
    const QString legacyCatalog = sandbox.appSupportFolder() + "/SimpleFontCache.json";
    const QString legacyIndex = sandbox.appSupportFolder() + "/FontIndexV2.json";
    const QString other = sandbox.appSupportFolder() + "/Keep.json";
    for (const QString &path : { legacyCatalog, legacyIndex, other })
        ASSERT_TRUE(writeFile(path, "{}"));
    auto loader = makeLoader();
    // Checked without waiting: the deletion happens during creation itself.
    EXPECT_FALSE(QFileInfo::exists(legacyCatalog));
    EXPECT_FALSE(QFileInfo::exists(legacyIndex));
    EXPECT_TRUE(QFileInfo::exists(other));
    // Lets the load finish while the sandbox still exists.
    ASSERT_TRUE(waitUntil([&] { return fullyLoaded(*loader); }));
}

TEST_F(FontCatalog, UnusableCachesFolderKeepsTheListsInMemory)
{
    // The Caches folder lies below a regular file, so it can be neither made nor written.
    const QString blocker = sandbox.resources() + "/blocker";
    ASSERT_TRUE(writeFile(blocker, "file"));
    // Must be set before the loader is made, and stays in force until the test ends.
    ScopedEnv caches("XDG_CACHE_HOME", blocker + "/cache");

    auto loader = makeLoader();
    Recorder recorder(*loader);
    ASSERT_TRUE(waitUntil([&] { return fullyLoaded(*loader); }));
    EXPECT_EQ(loader->data().allFontFamilies, QStringList({ "Georgia", "Menlo", "Zed" }));

    loader->refresh();
    // Three publications: the first full list, the placeholder of the refresh, and the list loaded
    // again. Fewer would mean the refresh had not finished.
    ASSERT_TRUE(waitUntil([&] { return recorder.published.size() >= 3 && fullyLoaded(*loader); }));
    EXPECT_EQ(loader->data().allFontFamilies, QStringList({ "Georgia", "Menlo", "Zed" }));
    EXPECT_FALSE(QFileInfo::exists(loader->cacheURL()));
    EXPECT_FALSE(QFileInfo::exists(blocker + "/cache"));
}

TEST_F(FontCatalog, InstalledFontsReachTheLists)
{
    // Uses the real font system in place of the fixture's list, so the machine needs the DejaVu
    // and Liberation fonts installed.
    auto loader = FontCatalogLoader::create(std::make_shared<FontCatalogV2>(), clock);
    ASSERT_TRUE(waitUntil([&] { return fullyLoaded(*loader); }));
    const FontCatalogData &data = loader->data();
    EXPECT_TRUE(data.allFontFamilies.contains("DejaVu Sans"));
    EXPECT_TRUE(data.allFontFamilies.contains("Liberation Serif"));
    ASSERT_FALSE(data.commonFonts.isEmpty());
    EXPECT_EQ(data.commonFonts.front().familyName, "System Default");
    // The first entry is skipped because System Default is not an installed family; the others
    // must come from the full list.
    for (const FontInfo &info : data.commonFonts.mid(1))
        EXPECT_TRUE(data.allFontFamilies.contains(info.familyName)) << info.familyName.toStdString();
}

TEST(FontCatalogRecords, FontInfoIsKnownByItsFamilyName)
{
    EXPECT_EQ((FontInfo { "Menlo", "Menlo" }), (FontInfo { "Menlo", "Shown otherwise" }));
    EXPECT_NE((FontInfo { "Menlo", "Menlo" }), (FontInfo { "menlo", "Menlo" }));
    // Equal entries must hash alike or hashed containers would miss them, so the display name
    // stays out of the hash as well.
    EXPECT_EQ(qHash(FontInfo { "Menlo", "A" }), qHash(FontInfo { "Menlo", "B" }));
    EXPECT_EQ((FontInfo { "Menlo", "A" }).id(), "Menlo");
}

} // namespace
