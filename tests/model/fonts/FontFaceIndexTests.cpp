/*
 * Checks how font descriptors become an index of families and faces, and when a stored index may
 * replace a new build. Building filters, deduplicates and sorts the descriptors; loading first
 * tries memory, then the cache file, and builds last. A cache file counts only if it is recent,
 * has the current version and does not contradict the signature computed from the resource fonts.
 * That signature ties the parts together: it changes with the names, sizes and dates of those
 * fonts. The fixture counts builds, so tests can tell a cached result from a fresh one.
 */
#include "model/fonts/FontCatalogV2.h"
#include "platform/Clock.h"
#include "tests/model/fonts/FontTestSupport.h"
#include "tests/support/NameOrderCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <gtest/gtest.h>

using namespace FontTests;

namespace {

QStringList names(const QList<FontFaceInfo> &faces)
{
    QStringList result;
    for (const FontFaceInfo &f : faces)
        result.append(f.postScriptName);
    return result;
}

// Cuts the root and the slash after it. Each path is expected to start with the root, written
// without a trailing slash.
QStringList relativeTo(const QString &root, const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result.append(path.mid(root.size() + 1));
    return result;
}

class FontFaceIndex : public ::testing::Test
{
protected:
    FontSandbox sandbox;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Atomic because the index may call the font source from another thread.
    std::atomic<int> builds { 0 };
    std::vector<FontDescriptor> descriptors { face("Alpha", "Alpha-Regular", QStringLiteral("Regular"), 0.0) };

    // Each call gives a holder with nothing in memory, so what it finds can come only from the
    // cache file or a build. The source captures the fixture and reads the descriptors when the
    // build runs.
    std::unique_ptr<FontCatalogV2> makeIndex()
    {
        return std::make_unique<FontCatalogV2>(
            [this] {
                ++builds;
                return descriptors;
            },
            clock);
    }
};

TEST_F(FontFaceIndex, BuildGroupsDeduplicatesAndOrders)
{
    // Two families differ only in case, one name occurs twice, and some entries lack a family, a
    // PostScript name, a style or a weight, so that each rule of the build has something to act
    // on.
    descriptors = {
        face("beta", "Beta-Bold", QStringLiteral("Bold"), 0.4),
        face("Alpha", "Alpha-Italic", QStringLiteral("Italic"), 0.0, true),
        face("Alpha", "Alpha-Regular", QStringLiteral("Regular"), 0.0),
        face("Alpha", "Alpha-Light", QStringLiteral("Light"), -0.4),
        face("Alpha", "Alpha-Regular", QStringLiteral("Duplicate"), 0.5), // first of a name wins
        face("Beta", "Beta-Caps", QStringLiteral("Caps")), // no weight: 0
        face("Beta", "Beta-Book", std::nullopt, 0.0), // no style sorts as ""
        face("Gamma", nullptr, QStringLiteral("Regular")), // no PostScript name
        face(nullptr, "Orphan-Regular"), // no family
        face("gamma", "Gamma-Regular", QStringLiteral("Regular")),
    };
    const FontIndexV2 index = makeIndex()->buildIndex();

    // Case-insensitive order; names differing only in case stay two families;
    // "Gamma" had no usable face.
    ASSERT_EQ(index.families.size(), 4);
    EXPECT_EQ(index.families.at(0), "Alpha");
    // These two compare equal without regard to case, so their order is left open and they are
    // checked in lower case.
    EXPECT_EQ(index.families.mid(1, 2).join(',').toLower(), "beta,beta");
    EXPECT_EQ(index.families.at(3), "gamma");
    // Its one face had no PostScript name, and a family without usable faces gets no entry.
    EXPECT_FALSE(index.facesByFamily.contains("Gamma"));
    EXPECT_FALSE(index.facesByFamily.contains("Orphan"));

    // Ordered by weight and then upright before italic: Light has -0.4, while Regular and Italic
    // share 0.
    EXPECT_EQ(
        names(index.facesByFamily.value("Alpha")), QStringList({ "Alpha-Light", "Alpha-Regular", "Alpha-Italic" }));
    // The style shows which of the two faces of this name was kept: the first, not the later
    // duplicate.
    EXPECT_EQ(index.facesByFamily.value("Alpha").at(1).styleName, QStringLiteral("Regular"));
    // Both weigh 0 and stand upright, so the style name decides, and a missing style sorts as
    // empty text before Caps.
    EXPECT_EQ(names(index.facesByFamily.value("Beta")), QStringList({ "Beta-Book", "Beta-Caps" }));
    const FontFaceInfo caps = index.facesByFamily.value("Beta").at(1);
    // A missing weight is stored as 0 and a missing slant as upright.
    EXPECT_EQ(caps.weight, 0.0);
    EXPECT_FALSE(caps.isItalic);
    EXPECT_TRUE(index.facesByFamily.value("Alpha").at(2).isItalic);

    EXPECT_EQ(index.cacheVersion, 2);
    // The signature is recorded at build time so that a later load can notice changed resource
    // fonts.
    EXPECT_EQ(index.bundleSignature, computeBundleSignature());
}

TEST_F(FontFaceIndex, FamiliesComeWithoutRegardToCaseInTheUsersLocale)
{
    descriptors.clear();
    for (const QString &family : TestSupport::mixedNames)
        descriptors.push_back(face(family.toUtf8().constData(),
            (family + QStringLiteral("-Regular")).toUtf8().constData(), QStringLiteral("Regular"), 0.0));
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // The sort uses the default locale, so it must be set before the build; the guard lasts
        // for one row.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        // Built directly, without the cache, since a stored index would keep the order of the
        // previous locale.
        EXPECT_EQ(makeIndex()->buildIndex().families, row.caseInsensitiveOrder);
    }
}

TEST_F(FontFaceIndex, JsonRoundTripAndStrictDecoding)
{
    // One face without a style and one with it, so both forms go through the round trip.
    descriptors = { face("Alpha", "Alpha-Regular", std::nullopt, 0.0), face("Alpha", "Alpha-Bold", "Bold", 0.4) };
    const FontIndexV2 index = makeIndex()->buildIndex();
    const QByteArray encoded = index.encoded();
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_FALSE(encoded.contains("\"styleName\":null")); // absent is left out
    EXPECT_EQ(FontIndexV2::decoded(encoded), index);

    // The signature and the style name are optional: without them the text still decodes, and they
    // come back unset.
    const QByteArray valid = R"({"families":["A"],"facesByFamily":{"A":[{"family":"A","postScriptName":"A-R",)"
                             R"("weight":0,"isItalic":false}]},"cacheVersion":2})";
    const auto decoded = FontIndexV2::decoded(valid);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->bundleSignature);
    EXPECT_FALSE(decoded->facesByFamily.value("A").at(0).styleName);

    // Each text has one flaw. Types are strict: a number is no flag, a flag is no number, and a
    // version must be a whole number. One bad face is enough to reject the whole index instead of
    // being skipped.
    const QList<QByteArray> unreadable {
        R"({"families":["A"],"facesByFamily":{},"bundleSignature":"x"})", // no version
        R"({"families":["A"],"cacheVersion":2})", // no faces
        R"({"families":"A","facesByFamily":{},"cacheVersion":2})", // not a list
        R"({"families":[],"facesByFamily":{},"cacheVersion":"2"})", // version as text
        R"({"families":[],"facesByFamily":{},"cacheVersion":2.5})", // version not whole
        R"({"families":[],"facesByFamily":{},"cacheVersion":2,"bundleSignature":7})", // signature a number
        R"({"families":[],"facesByFamily":{"A":[{"family":"A","postScriptName":"A-R","weight":0,"isItalic":1}]},"cacheVersion":2})",
        R"({"families":[],"facesByFamily":{"A":[{"family":"A","postScriptName":"A-R","weight":true,"isItalic":false}]},"cacheVersion":2})",
        R"({"families":[],"facesByFamily":{"A":[{"family":"A","weight":0,"isItalic":false}]},"cacheVersion":2})",
        R"({"families":[],"facesByFamily":{"A":[{"family":"A","postScriptName":"A-R","styleName":3,"weight":0,"isItalic":false}]},"cacheVersion":2})",
        "[]",
        "{",
    };
    for (const QByteArray &text : unreadable)
        EXPECT_FALSE(FontIndexV2::decoded(text)) << text.constData();
}

TEST_F(FontFaceIndex, LoadOrBuildCachesAndSharesOneBuild)
{
    auto index = makeIndex();
    // Two overlapping callers: the second finds the first one's index.
    QFuture<FontIndexV2> first = index->loadOrBuildIndex();
    // Asked for before the first result has been waited for, so both calls may be under way
    // together.
    QFuture<FontIndexV2> second = index->loadOrBuildIndex();
    // Reading a result blocks until it is ready, so the build count below is final.
    EXPECT_EQ(first.result(), second.result());
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(first.result().families, QStringList({ "Alpha" }));
    // The file is already there when the result is, with no extra wait, unlike the catalog's
    // cache.
    ASSERT_TRUE(QFileInfo::exists(sandbox.appCachesFolder() + "/FontIndexV2.json"));
    EXPECT_EQ(index->cacheURL(), sandbox.appCachesFolder() + "/FontIndexV2.json");

    // A new holder reads the cache instead of building.
    descriptors = { face("Other", "Other-Regular") };
    // The source now names another family, so getting Alpha proves that the cache file was read.
    auto fresh = makeIndex();
    EXPECT_EQ(fresh->loadOrBuildIndex().result().families, QStringList({ "Alpha" }));
    EXPECT_EQ(builds, 1);

    // Clearing deletes the file and forgets the index: the next call builds again.
    fresh->clearCache().waitForFinished();
    // Checked after waiting, because clearing runs asynchronously too.
    EXPECT_FALSE(QFileInfo::exists(fresh->cacheURL()));
    // Had the index stayed in memory, this would still give Alpha.
    EXPECT_EQ(fresh->loadOrBuildIndex().result().families, QStringList({ "Other" }));
    EXPECT_EQ(builds, 2);
}

TEST_F(FontFaceIndex, CacheIsUsedOnlyWhenRecentCurrentAndSigned)
{
    const QString url = sandbox.appCachesFolder() + "/FontIndexV2.json";
    const QString signature = computeBundleSignature();
    // Writes the JSON by hand so that version and signature can be wrong or missing independently
    // of the encoder.
    const auto cacheText = [](qint64 version, const std::optional<QString> &signature) {
        QByteArray text = R"({"families":["Cached"],"facesByFamily":{"Cached":[{"family":"Cached",)"
                          R"("postScriptName":"Cached-R","weight":0,"isItalic":false}]},"cacheVersion":)"
            + QByteArray::number(version);
        if (signature)
            text += R"(,"bundleSignature":")" + signature->toUtf8() + '"';
        return text + '}';
    };
    struct Case {
        const char *name;
        QByteArray text;
        qint64 ageSeconds;
        bool used;
    };
    // The age limit is one hour, tested a second on each side. A missing signature is accepted,
    // but a different one is not.
    const std::vector<Case> cases {
        { "recent", cacheText(2, signature), 3599, true },
        { "too old", cacheText(2, signature), 3601, false },
        { "old version", cacheText(1, signature), 10, false },
        { "unsigned", cacheText(2, std::nullopt), 10, true },
        { "other signature", cacheText(2, QStringLiteral("0000000000000000")), 10, false },
        { "unreadable", "not json", 10, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new holder for each case, as one that had already loaded would answer from memory and
        // ignore the file.
        auto index = makeIndex();
        ASSERT_TRUE(writeFile(url, c.text));
        // Follows the write, which would otherwise reset the date.
        ASSERT_TRUE(setModificationTime(url, clock->wallNow().addSecs(-c.ageSeconds)));
        // Reading the cache alone neither builds nor repairs anything, so it can be asked twice
        // before the load.
        EXPECT_EQ(index->loadCachedIndex().has_value() && index->loadCachedIndex()->cacheVersion == 2, c.used);
        const FontIndexV2 loaded = index->loadOrBuildIndex().result();
        // The cached family differs from the fixture's, so the name tells which way was taken.
        EXPECT_EQ(loaded.families, c.used ? QStringList({ "Cached" }) : QStringList({ "Alpha" }));
        if (!c.used) { // the rebuild replaced the file
            QFile file(url);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(FontIndexV2::decoded(file.readAll()), loaded);
        }
    }
}

TEST_F(FontFaceIndex, ResourceFontFilesAreFoundByExtension)
{
    const QByteArray bytes("x");
    // Extensions count without regard to case. Web fonts, text files, hidden files and folders,
    // and the contents of the two package-like folders must be left out, while ordinary folders
    // are searched at any depth.
    for (const char *path :
        { "a.ttf", "B.TTF", "c.woff", "d.otf", "e.Ttc", "f.otc", "g.dfont", "readme.txt", ".hidden.ttf",
            ".hidden/h.ttf", "fonts/i.ttf", "fonts/deep/j.otf", "Pack.bundle/k.ttf", "Doc.glimmet/l.ttf" })
        ASSERT_FALSE(sandbox.addResourceFile(path, bytes).isEmpty());
    // A folder with a font extension is listed as it is.
    QDir().mkpath(sandbox.resources() + "/m.ttf");

    const QStringList found = relativeTo(sandbox.resources(), resourceFontURLs());
    // Paths are sorted by character code: the capital B comes before a, and fonts/deep before
    // fonts/i.
    EXPECT_EQ(found,
        QStringList(
            { "B.TTF", "a.ttf", "d.otf", "e.Ttc", "f.otc", "fonts/deep/j.otf", "fonts/i.ttf", "g.dfont", "m.ttf" }));

    // A resource folder that does not exist gives an empty list rather than an error.
    ScopedEnv missing("GLIMMET_RESOURCES", sandbox.resources() + "/absent");
    EXPECT_TRUE(resourceFontURLs().isEmpty());
    // Without font files the signature is a fixed start value, the same as for an empty folder.
    EXPECT_EQ(computeBundleSignature(), "cbf29ce484222325");
}

TEST_F(FontFaceIndex, BundleSignatureFollowsFontFilesOnly)
{
    EXPECT_EQ(computeBundleSignature(), "cbf29ce484222325");

    const QString a = sandbox.addResourceFile("a.ttf", "abc");
    const QString b = sandbox.addResourceFile("sub/B.TTF", "z");
    // The extra 900 milliseconds must have no effect, since dates enter the signature in whole
    // seconds.
    ASSERT_TRUE(setModificationTime(a, QDateTime::fromSecsSinceEpoch(1000000000, Qt::UTC).addMSecs(900)));
    ASSERT_TRUE(setModificationTime(b, QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC)));
    // Lines "a.ttf|3|1000000000\n" then "B.TTF|1|2000000000\n": sorted by name without
    // regard to case, the fraction of a second cut off.
    const QString base = computeBundleSignature();
    // A fixed value guards the line format and the hash: changing either would make existing
    // signed caches stale.
    EXPECT_EQ(base, "b113d353e5d38df5");

    sandbox.addResourceFile("notes.txt", "other files do not count");
    sandbox.addResourceFile("web.woff", "nor do web fonts");
    EXPECT_EQ(computeBundleSignature(), base);

    // One whole second later is enough to change the signature.
    ASSERT_TRUE(setModificationTime(a, QDateTime::fromSecsSinceEpoch(1000000001, Qt::UTC)));
    const QString redated = computeBundleSignature();
    EXPECT_NE(redated, base);

    ASSERT_TRUE(writeFile(a, "abcd"));
    // Writing changed the date, so it is put back; what differs from the last signature is then
    // the size alone, 4 bytes instead of 3.
    ASSERT_TRUE(setModificationTime(a, QDateTime::fromSecsSinceEpoch(1000000001, Qt::UTC)));
    const QString resized = computeBundleSignature();
    EXPECT_NE(resized, redated);

    // Renaming keeps size and date, so this isolates the name.
    ASSERT_TRUE(QFile::rename(a, sandbox.resources() + "/c.ttf"));
    const QString renamed = computeBundleSignature();
    EXPECT_NE(renamed, resized);

    // A date before 1970 has no unsigned seconds; it counts as 0 rather than failing.
    const QString early = sandbox.addResourceFile("e.otf", "e");
    ASSERT_TRUE(setModificationTime(early, QDateTime::fromSecsSinceEpoch(0, Qt::UTC)));
    const QString atEpoch = computeBundleSignature();
    ASSERT_TRUE(setModificationTime(early, QDateTime(QDate(1960, 1, 1), QTime(0, 0), Qt::UTC)));
    // The earlier date gives the same signature as the epoch itself, which shows that both are
    // written as 0.
    EXPECT_EQ(computeBundleSignature(), atEpoch);
    ASSERT_TRUE(QFile::remove(early));

    const QString added = sandbox.addResourceFile("d.otf", "d");
    const QString withAdded = computeBundleSignature();
    EXPECT_NE(withAdded, renamed);
    ASSERT_TRUE(QFile::remove(added));
    // With the file gone the old value returns: the signature depends on the present files alone,
    // not on their history.
    EXPECT_EQ(computeBundleSignature(), renamed);
}

TEST_F(FontFaceIndex, ChangedResourceFontsMakeTheCacheStale)
{
    auto index = makeIndex();
    index->loadOrBuildIndex().waitForFinished();
    // Added after the index was stored, so the signature in the cache file no longer fits.
    sandbox.addResourceFile("new.ttf", "x");
    // A new holder is needed, because the first one still has its index in memory.
    EXPECT_FALSE(makeIndex()->loadCachedIndex());
    EXPECT_EQ(makeIndex()->loadOrBuildIndex().result().bundleSignature, computeBundleSignature());
    // One build for the first load and one for the reload; the rejected cache read in between
    // builds nothing.
    EXPECT_EQ(builds, 2);
}

TEST_F(FontFaceIndex, InstalledFontsAreIndexed)
{
    // Uses the real font system, so the DejaVu and Liberation fonts must be installed.
    const FontIndexV2 index = FontCatalogV2().buildIndex();
    ASSERT_TRUE(index.families.contains("DejaVu Sans"));
    ASSERT_TRUE(index.families.contains("Liberation Serif"));

    const QList<FontFaceInfo> faces = index.facesByFamily.value("DejaVu Sans");
    // Returns an iterator instead of the face, so the same result serves for reading its fields
    // and for comparing positions.
    const auto find = [&](const char *postScriptName) {
        return std::find_if(
            faces.begin(), faces.end(), [&](const FontFaceInfo &f) { return f.postScriptName == postScriptName; });
    };
    const auto book = find("DejaVuSans");
    const auto oblique = find("DejaVuSans-Oblique");
    const auto bold = find("DejaVuSans-Bold");
    const auto light = find("DejaVuSans-ExtraLight");
    // A face that was not found would be the end iterator, which must not be dereferenced below.
    ASSERT_NE(book, faces.end());
    ASSERT_NE(oblique, faces.end());
    ASSERT_NE(bold, faces.end());
    ASSERT_NE(light, faces.end());
    EXPECT_EQ(book->weight, 0.0);
    EXPECT_FALSE(book->isItalic);
    EXPECT_TRUE(oblique->isItalic);
    // Bounds instead of exact values, as the test needs just a clear distance from regular.
    EXPECT_GT(bold->weight, 0.3);
    EXPECT_LT(light->weight, -0.3);
    EXPECT_EQ(book->styleName, QStringLiteral("Book"));
    // Lighter first, upright before italic at one weight.
    EXPECT_LT(light, book);
    // Iterators into the same list, so less-than means an earlier position.
    EXPECT_LT(book, oblique);
    EXPECT_LT(oblique, bold);

    // Every PostScript name appears once in the whole index.
    QSet<QString> seen;
    // Collects names across all families, so a face listed under two of them is caught as well.
    for (const QList<FontFaceInfo> &list : index.facesByFamily)
        for (const FontFaceInfo &f : list) {
            EXPECT_FALSE(seen.contains(f.postScriptName)) << f.postScriptName.toStdString();
            seen.insert(f.postScriptName);
        }
}

TEST(FontSystemWeights, FontconfigWeightsMapToNormalisedWeights)
{
    // The scale is not linear: 80 is the zero point, 100 gives 0.23, and 200 no more than 0.4. The
    // tolerance only allows for rounding, so these points must be hit exactly.
    struct Case {
        double fontconfig;
        double normalised;
    };
    // thin, light, regular, medium, bold, black
    for (const Case &c : { Case { 0, -0.8 }, Case { 50, -0.4 }, Case { 80, 0.0 }, Case { 100, 0.23 }, Case { 200, 0.4 },
             Case { 210, 0.62 } })
        EXPECT_NEAR(FontSystem::normalisedWeight(c.fontconfig), c.normalised, 1e-9) << c.fontconfig;
}

} // namespace
