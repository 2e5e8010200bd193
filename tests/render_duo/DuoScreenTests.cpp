/*
 * Checks how VXDuoRuntime loads and caches the images of its inner and cover displays.
 * setScreenImages starts the inner read, the cover read starts once the inner one is answered, and
 * the callback runs after both or when the request has been overtaken. Nearly all tests create a
 * DuoTest::ManualLoader first and answer the reads by hand, which lets them look at the states in
 * between. The last test puts the default loader back and reads a real PNG.
 */
#include "DuoTestSupport.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>

namespace {

// Builds the URL whose local path is what path() returns for the same name. ManualLoader files its
// reads under that local path, so the two helpers must keep the same folder. No such file has to
// exist, because ManualLoader opens nothing.
QUrl file(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral("/shots/") + QLatin1String(name));
}
QString path(const char *name)
{
    return QStringLiteral("/shots/") + QLatin1String(name);
}

} // namespace

TEST(DuoScreens, EqualRequestsReuseTheLoadedTextures)
{
    DuoTest::ManualLoader loader;
    auto runtime = DuoTest::makeRuntime();
    int done = 0;
    runtime->setScreenImages(file("a.png"), file("c.png"), [&] { ++done; });
    EXPECT_EQ(done, 0);
    const QUuid request = runtime->screenRequest();
    // The order matters: the cover read doesn't exist until the inner one is answered, and
    // answering a read that hasn't started fails the test.
    loader.answer(path("a.png"), DuoTest::texture());
    loader.answer(path("c.png"), DuoTest::texture());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(runtime->requestedImages(), (std::vector<std::optional<QUrl>> { file("a.png"), file("c.png") }));

    runtime->setScreenImages(file("a.png"), file("c.png"), [&] { ++done; });
    // The second callback runs inside the call itself, with no further answer from the loader, and
    // the request keeps its id.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(runtime->screenRequest(), request);
    EXPECT_EQ(loader.count(path("a.png")), 1);
    EXPECT_EQ(loader.count(path("c.png")), 1);
}

TEST(DuoScreens, ConcurrentRequestsForOneImageShareOneRead)
{
    DuoTest::ManualLoader loader;
    auto runtime = DuoTest::makeRuntime();
    int done = 0;
    runtime->setScreenImages(file("a.png"), std::nullopt, [&] { ++done; });
    runtime->setScreenImages(file("a.png"), std::nullopt, [&] { ++done; });
    EXPECT_EQ(loader.count(path("a.png")), 1);
    const auto image = DuoTest::texture();
    loader.answer(path("a.png"), image);
    // Without a cover URL the cover display takes this placeholder, and both requests wait for it.
    // One answer completes the two of them.
    loader.answer("Placeholder-iPad", DuoTest::texture());
    EXPECT_EQ(done, 2);
    EXPECT_EQ(runtime->screenCache(VXDuoRuntime::Screen::inner)->texture, image);
}

TEST(DuoScreens, AStaleRequestNeitherStoresItsImageNorLoadsItsCover)
{
    DuoTest::ManualLoader loader;
    auto runtime = DuoTest::makeRuntime();
    int firstDone = 0, secondDone = 0;
    runtime->setScreenImages(file("old.png"), file("cover.png"), [&] { ++firstDone; });
    runtime->setScreenImages(file("new.png"), file("cover.png"), [&] { ++secondDone; });

    // The replaced read answers late: its image is dropped and its cover is not started.
    loader.answer(path("old.png"), DuoTest::texture());
    // An overtaken request still reports completion, so a caller waiting on it isn't left hanging.
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(loader.count(path("cover.png")), 0);
    const auto *inner = runtime->screenCache(VXDuoRuntime::Screen::inner);
    ASSERT_TRUE(inner);
    // The cache entry already belongs to the newer request: its URL is set and its read is
    // pending, with no trace of the late image.
    EXPECT_EQ(inner->url, file("new.png"));
    EXPECT_FALSE(inner->texture);
    EXPECT_TRUE(inner->loading);

    const auto image = DuoTest::texture();
    loader.answer(path("new.png"), image);
    EXPECT_EQ(runtime->screenCache(VXDuoRuntime::Screen::inner)->texture, image);
    EXPECT_FALSE(runtime->screenCache(VXDuoRuntime::Screen::inner)->loading);
    EXPECT_EQ(loader.count(path("cover.png")), 1);
    // The inner image alone doesn't complete a request; the cover has to land first.
    EXPECT_EQ(secondDone, 0);
    loader.answer(path("cover.png"), DuoTest::texture());
    EXPECT_EQ(secondDone, 1);
}

TEST(DuoScreens, InvalidationRereadsOnlyThatDisplay)
{
    DuoTest::ManualLoader loader;
    auto runtime = DuoTest::makeRuntime();
    runtime->setScreenImages(file("a.png"), file("c.png"));
    const auto inner = DuoTest::texture();
    loader.answer(path("a.png"), inner);
    loader.answer(path("c.png"), DuoTest::texture());
    const QUuid request = runtime->screenRequest();

    runtime->invalidateScreen(VXDuoRuntime::Screen::cover);
    // Forgetting the requested images is what lets the same pair be asked for again below;
    // otherwise it would count as an equal request and finish without a read.
    EXPECT_TRUE(runtime->requestedImages().empty());
    EXPECT_NE(runtime->screenRequest(), request);
    EXPECT_FALSE(runtime->screenCache(VXDuoRuntime::Screen::cover));

    runtime->setScreenImages(file("a.png"), file("c.png"));
    const auto reread = DuoTest::texture();
    // This reaches the second read of the file, since ManualLoader skips reads already answered.
    // The inner image needs no answer, as its cache entry survived.
    loader.answer(path("c.png"), reread);
    EXPECT_EQ(loader.count(path("a.png")), 1);
    EXPECT_EQ(loader.count(path("c.png")), 2);
    EXPECT_EQ(runtime->screenCache(VXDuoRuntime::Screen::inner)->texture, inner);
    EXPECT_EQ(runtime->screenCache(VXDuoRuntime::Screen::cover)->texture, reread);
}

TEST(DuoScreens, InvalidatingDuringTheInnerLoadStopsTheCover)
{
    DuoTest::ManualLoader loader;
    auto runtime = DuoTest::makeRuntime();
    int done = 0;
    runtime->setScreenImages(file("a.png"), file("c.png"), [&] { ++done; });
    // At this point the cover read hasn't begun, so what is checked is that it never starts. The
    // callback is still expected once the inner read ends.
    runtime->invalidateScreen(VXDuoRuntime::Screen::cover);
    loader.answer(path("a.png"), DuoTest::texture());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(loader.count(path("c.png")), 0);
    // The inner display was not invalidated, so its read still lands.
    EXPECT_TRUE(runtime->screenCache(VXDuoRuntime::Screen::inner)->texture);
}

TEST(DuoScreens, MissingAndUnreadableImagesShowSharedPlaceholders)
{
    DuoTest::ManualLoader loader;
    auto first = DuoTest::makeRuntime();
    auto second = DuoTest::makeRuntime();
    first->setScreenImages(std::nullopt, std::nullopt);
    second->setScreenImages(file("broken.png"), std::nullopt);
    ASSERT_EQ(loader.count("Placeholder-Generic"), 1);
    // Two separate textures, so that the pointer comparisons below can tell the inner placeholder
    // from the cover one.
    const auto generic = DuoTest::texture(), ipad = DuoTest::texture();
    loader.answer("Placeholder-Generic", generic);
    loader.answer("Placeholder-iPad", ipad);
    // The unreadable file falls back to the placeholder already read.
    loader.answer(path("broken.png"), nullptr);
    EXPECT_EQ(loader.count("Placeholder-Generic"), 1);
    EXPECT_EQ(loader.count("Placeholder-iPad"), 1);
    // The second runtime got both placeholders without a read of its own, which shows that they
    // are shared across runtimes and not kept per object.
    for (const auto &runtime : { first, second }) {
        EXPECT_EQ(runtime->screenCache(VXDuoRuntime::Screen::inner)->texture, generic);
        EXPECT_EQ(runtime->screenCache(VXDuoRuntime::Screen::cover)->texture, ipad);
    }
}

TEST(DuoScreens, AFailedPlaceholderLeavesTheDisplayWithoutTextureAndIsNotRetried)
{
    DuoTest::ManualLoader loader;
    auto runtime = DuoTest::makeRuntime();
    runtime->setScreenImages(std::nullopt, file("c.png"));
    loader.answer("Placeholder-Generic", nullptr);
    // The cover read exists only because a failed inner placeholder lets the request go on.
    loader.answer(path("c.png"), DuoTest::texture());
    EXPECT_FALSE(runtime->screenCache(VXDuoRuntime::Screen::inner)->texture);
    // Dropping the inner entry makes the next request look for the image again. The count staying
    // at 1 shows that the failure itself is remembered.
    runtime->invalidateScreen(VXDuoRuntime::Screen::inner);
    runtime->setScreenImages(std::nullopt, file("c.png"));
    EXPECT_EQ(loader.count("Placeholder-Generic"), 1);
}

TEST(DuoScreens, ARunningLoadKeepsItsRuntime)
{
    DuoTest::ManualLoader loader;
    auto runtime = DuoTest::makeRuntime();
    std::weak_ptr<VXDuoRuntime> watch = runtime;
    bool done = false;
    runtime->setScreenImages(file("a.png"), std::nullopt, [&] { done = true; });
    // Gives up the test's only owning pointer while a read is pending, so whatever keeps the
    // runtime alive now belongs to the load.
    runtime.reset();
    EXPECT_FALSE(watch.expired());
    loader.answer(path("a.png"), DuoTest::texture());
    loader.answer("Placeholder-iPad", DuoTest::texture());
    EXPECT_TRUE(done);
    // The loader still stores the completions of answered reads, so those must no longer own the
    // runtime once the request has ended.
    EXPECT_TRUE(watch.expired());
}

TEST(DuoScreens, TheDefaultLoaderReadsFilesOffTheMainThread)
{
    VXDuoRuntime::resetTextureLoader();
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png));
    auto runtime = DuoTest::makeRuntime();
    bool done = false;
    runtime->setScreenImages(QUrl::fromLocalFile(png), QUrl::fromLocalFile(png), [&] { done = true; });
    // The callback can't have run yet if decoding happens elsewhere; a read done inside the call
    // would already have set the flag.
    EXPECT_FALSE(done) << "decoded on the main thread";
    ASSERT_TRUE(TestSupport::spinUntil([&] { return done; }));
    const auto *inner = runtime->screenCache(VXDuoRuntime::Screen::inner);
    ASSERT_TRUE(inner && inner->texture);
    EXPECT_EQ(inner->texture->image().size(), QSize(4, 3));
}
