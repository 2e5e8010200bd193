#include "render/overlay/MultiOverlayKey.h"
#include "render/overlay/OverlayTextureFactory.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>

namespace {

TextMeshDescriptor text(qint64 index, QString string = QStringLiteral("Hello"))
{
    TextMeshDescriptor d;
    d.string = std::move(string);
    d.index = index;
    d.sizePt = 20;
    d.canvasSizePx = QSizeF(80, 80);
    return d;
}

ImageOverlayDescriptor image(qint64 index)
{
    ImageOverlayDescriptor d;
    d.id = QUuid::createUuid();
    d.source = ImageSourceSignature::bundle(QStringLiteral("missing-picture"));
    d.index = index;
    return d;
}

MultiOverlayKey key(std::vector<TextMeshDescriptor> texts, bool interactive = false)
{
    return MultiOverlayKey { QSizeF(80, 80), 1, interactive, std::move(texts), {} };
}

// Holds every delayed render until released; once released, delays are over at once.
struct Gate {
    std::mutex lock;
    bool open = false;
    int waiting = 0;
    std::vector<std::function<void()>> held;

    OverlayTextureFactory::Delay delay()
    {
        return [this](std::chrono::milliseconds, std::function<void()> then) {
            std::unique_lock guard(lock);
            ++waiting;
            if (!open) {
                held.push_back(std::move(then));
                return;
            }
            guard.unlock();
            then();
        };
    }
    [[nodiscard]] int heldCount()
    {
        const std::lock_guard guard(lock);
        return int(held.size());
    }
    void release()
    {
        std::vector<std::function<void()>> due;
        {
            const std::lock_guard guard(lock);
            open = true;
            due.swap(held);
        }
        for (const auto &then : due)
            then();
    }
};

} // namespace

TEST(MultiOverlayKey, EqualityFollowsOrderHashingFollowsIndex)
{
    const MultiOverlayKey ab = key({ text(0, "a"), text(1, "b") });
    const MultiOverlayKey ba = key({ text(1, "b"), text(0, "a") });
    EXPECT_EQ(ab, key({ text(0, "a"), text(1, "b") }));
    EXPECT_EQ(qHash(ab), qHash(key({ text(0, "a"), text(1, "b") })));
    EXPECT_NE(ab, ba);
    EXPECT_EQ(qHash(ab), qHash(ba));
    EXPECT_NE(ab, key({ text(0, "a"), text(1, "b") }, true));

    // Colours compare by their text form; a NaN size makes descriptors unequal.
    TextMeshDescriptor red = text(0);
    red.color = Color::rgba(1, 0, 0);
    TextMeshDescriptor almostRed = red;
    almostRed.color = Color::rgba(0.9999, 0, 0);
    EXPECT_EQ(red, almostRed);
    TextMeshDescriptor nan = text(0);
    nan.sizePt = std::nan("");
    EXPECT_FALSE(nan == nan);
    // 0 and −0 hash alike.
    TextMeshDescriptor zero = text(0);
    zero.paddingTop = 0.0;
    TextMeshDescriptor negativeZero = zero;
    negativeZero.paddingTop = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
    // The canvas size takes part with ordinary equality.
    TextMeshDescriptor wider = text(0);
    wider.canvasSizePx = QSizeF(80.0000001, 80);
    EXPECT_NE(text(0), wider);
}

TEST(ImageSourceSignature, CacheKeys)
{
    EXPECT_EQ(ImageSourceSignature::bundle("Logo").cacheKey(), QStringLiteral("bundle:Logo"));
    EXPECT_FALSE(ImageSourceSignature::url("/tmp/a.png").cacheKey());
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC);
    EXPECT_EQ(
        ImageSourceSignature::url("/tmp/a.png", date, 42).cacheKey(), QStringLiteral("url:/tmp/a.png|1700000000.5|42"));
    EXPECT_EQ(ImageSourceSignature::url("/tmp/a.png", QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)).cacheKey(),
        QStringLiteral("url:/tmp/a.png|1700000000.0|-1"));
    EXPECT_EQ(
        ImageSourceSignature::url("/tmp/a.png", std::nullopt, 7).cacheKey(), QStringLiteral("url:/tmp/a.png|-1.0|7"));
    EXPECT_EQ(OverlayTextureFactory::imageCost(QImage(1000, 500, QImage::Format_ARGB32)), 2'000'000);
    EXPECT_EQ(OverlayTextureFactory::imageCost(QImage()), 1);
}

TEST(OverlayRequests, EqualRequestsShareOneRender)
{
    Gate gate;
    OverlayTextureFactory factory(gate.delay());
    const MultiOverlayKey request = key({ text(0) });
    auto first = factory.overlayImage(request);
    ASSERT_EQ(gate.heldCount(), 1);
    auto joined = factory.overlayImage(request);
    // Identical but for `interactive`: its own render.
    MultiOverlayKey interactive = request;
    interactive.interactive = true;
    auto separate = factory.overlayImage(interactive);
    ASSERT_EQ(gate.heldCount(), 2);
    EXPECT_EQ(factory.inFlightCount(), 2);
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0)
        << "renders wait on their own threads, not on the pool that screenshot reads use";
    gate.release();

    const auto &a = first.get();
    const auto &b = joined.get();
    ASSERT_TRUE(a.asSuccess());
    ASSERT_TRUE(b.asSuccess());
    // One render: the very same image data.
    EXPECT_EQ(a.asSuccess()->image.constBits(), b.asSuccess()->image.constBits());
    EXPECT_NE(separate.get().asSuccess()->image.constBits(), a.asSuccess()->image.constBits());
    EXPECT_EQ(a.asSuccess()->bounds, QRectF(0, 0, 80, 80));

    // Finished requests are not remembered: an equal request renders again.
    while (factory.inFlightCount() > 0)
        std::this_thread::yield();
    auto again = factory.overlayImage(request);
    EXPECT_NE(again.get().asSuccess()->image.constBits(), a.asSuccess()->image.constBits());
}

namespace {

// Answers by the number of the request they answer, as they come on the rendering threads.
struct Answers {
    std::mutex lock;
    std::condition_variable changed;
    std::map<int, TextTextureResult> answers;

    std::function<void(const TextTextureResult &)> answer(int which)
    {
        return [this, which](const TextTextureResult &result) {
            const std::lock_guard guard(lock);
            answers.emplace(which, result);
            changed.notify_all();
        };
    }
    std::map<int, TextTextureResult> waitFor(size_t count)
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return answers.size() == count; });
        return answers;
    }
};

} // namespace

// Edits faster than pictures are drawn ask for one each: a request that nobody wants any
// more once its delay is over is not drawn, unless an equal request that still wants it
// joined it, and a request without a wish is always drawn.
TEST(OverlayRequests, OnlyRequestsSomeoneStillWantsAreDrawn)
{
    Gate gate;
    OverlayTextureFactory factory(gate.delay());
    std::atomic<int> newest = 0;
    const auto wantedWhileNewest = [&](int mine) { return [&newest, mine] { return newest.load() == mine; }; };
    Answers heard;
    factory.overlayImage(key({ text(0, "first") }), heard.answer(1), wantedWhileNewest(1));
    // An equal request that still wants it keeps the overtaken one drawn.
    factory.overlayImage(key({ text(0, "second") }), heard.answer(2), wantedWhileNewest(2));
    factory.overlayImage(key({ text(0, "second") }), heard.answer(3));
    factory.overlayImage(key({ text(0, "third") }), heard.answer(4), wantedWhileNewest(4));
    ASSERT_EQ(gate.heldCount(), 3);
    newest = 4;
    gate.release();
    const std::map<int, TextTextureResult> answers = heard.waitFor(4);
    ASSERT_TRUE(answers.at(1).error());
    EXPECT_EQ(*answers.at(1).error(), OverlayTextureError::overtaken);
    EXPECT_EQ(description(*answers.at(1).error()), QStringLiteral("A later request took the place of this one."));
    EXPECT_TRUE(answers.at(2).asSuccess()) << "joined by a request that wants it";
    EXPECT_TRUE(answers.at(3).asSuccess());
    EXPECT_TRUE(answers.at(4).asSuccess());
}

// An export asks for the texts of several boards at once: each request waits out its
// delay together with the others rather than holding a thread that renders, so none of
// them waits a delay behind another's.
TEST(OverlayRequests, ManyRequestsWaitOutTheirDelaysTogether)
{
    Gate gate;
    OverlayTextureFactory factory(gate.delay());
    const int count = QThread::idealThreadCount() + 1;
    std::vector<std::shared_future<TextTextureResult>> requests;
    for (int i = 0; i < count; ++i)
        requests.push_back(factory.overlayImage(key({ text(0, QStringLiteral("board %1").arg(i)) })));
    EXPECT_EQ(gate.heldCount(), count) << "every request is waiting at once";
    gate.release();
    for (const auto &request : requests)
        EXPECT_TRUE(request.get().asSuccess());
}

// An export's texts are waited for and asked once: drawn without the delay, while an
// equal request under way is still joined rather than drawn twice.
TEST(OverlayRequests, ARequestAskedAtOnceSkipsTheDelayAndJoinsOneUnderWay)
{
    Gate gate;
    OverlayTextureFactory factory(gate.delay());
    Answers heard;
    const MultiOverlayKey delayed = key({ text(0, "delayed") }, true);
    factory.overlayImage(delayed, heard.answer(1));
    ASSERT_EQ(gate.heldCount(), 1);
    factory.overlayImage(delayed, heard.answer(2), {}, true);
    factory.overlayImage(key({ text(0, "at once") }, true), heard.answer(3), {}, true);
    {
        std::unique_lock guard(heard.lock);
        ASSERT_TRUE(heard.changed.wait_for(guard, std::chrono::seconds(20), [&] {
            return heard.answers.count(3) == 1;
        })) << "drawn while every delay is held";
        EXPECT_TRUE(heard.answers.at(3).asSuccess());
        EXPECT_EQ(heard.answers.count(2), 0u) << "joined the request under way, which still waits";
    }
    gate.release();
    const std::map<int, TextTextureResult> answers = heard.waitFor(3);
    ASSERT_TRUE(answers.at(1).asSuccess());
    ASSERT_TRUE(answers.at(2).asSuccess());
    EXPECT_EQ(answers.at(1).asSuccess()->image.constBits(), answers.at(2).asSuccess()->image.constBits());
    const std::lock_guard held(gate.lock);
    EXPECT_EQ(gate.waiting, 1) << "only the first request waited";
}

TEST(OverlayRequests, NoLayersFailAtOnceAndCallbacksHearTheSameResult)
{
    OverlayTextureFactory factory([](std::chrono::milliseconds, const std::function<void()> &then) { then(); });
    const auto empty = factory.overlayImage({}, {}, QSizeF(10, 10), 1, false).get();
    ASSERT_TRUE(empty.error());
    EXPECT_EQ(*empty.error(), OverlayTextureError::noDescriptors);
    EXPECT_EQ(int(*empty.error()), 0);
    EXPECT_EQ(description(*empty.error()), QStringLiteral("No overlay descriptors provided."));

    std::mutex lock;
    std::condition_variable heard;
    int answers = 0;
    factory.overlayImage(key({}), [&](const TextTextureResult &result) {
        EXPECT_TRUE(result.error());
        const std::lock_guard guard(lock);
        ++answers;
    });
    MultiOverlayKey withImage { QSizeF(20, 20), 1, false, {}, { image(0) } };
    factory.overlayImage(withImage, [&](const TextTextureResult &result) {
        EXPECT_TRUE(result.asSuccess());
        const std::lock_guard guard(lock);
        ++answers;
        heard.notify_all();
    });
    std::unique_lock guard(lock);
    heard.wait(guard, [&] { return answers == 2; });
}

// A quit waits for a render under way, which gives up if it had not begun drawing, and
// every request after it is refused at once: no text is drawn once the application goes.
TEST(OverlayRequests, AQuitWaitsForTheRenderUnderWayAndRefusesNewOnes)
{
    Gate gate;
    OverlayTextureFactory factory(gate.delay());
    auto held = factory.overlayImage(key({ text(0) }));
    ASSERT_EQ(gate.heldCount(), 1);
    std::atomic<bool> returned = false;
    std::thread quitting([&] {
        factory.shutDown();
        returned = true;
    });
    while (!factory.isShutDown())
        std::this_thread::yield();
    auto refused = factory.overlayImage(key({ text(1) }));
    ASSERT_TRUE(refused.get().error());
    EXPECT_EQ(*refused.get().error(), OverlayTextureError::applicationQuitting);
    EXPECT_FALSE(returned) << "the render under way is waited for";
    gate.release();
    quitting.join();
    EXPECT_TRUE(returned);
    ASSERT_TRUE(held.get().error());
    EXPECT_EQ(*held.get().error(), OverlayTextureError::applicationQuitting);
    EXPECT_EQ(factory.inFlightCount(), 0);
}

namespace {

// The application's event loop ends as a quit ends it; the shared factory must be shut by then.
void quitTheEventLoop()
{
    (void)OverlayTextureFactory::shared();
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    std::exit(OverlayTextureFactory::shared().isShutDown() ? 0 : 1);
}

} // namespace

TEST(OverlayRequests, TheSharedFactoryShutsDownWhenTheApplicationQuits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitTheEventLoop(), ::testing::ExitedWithCode(0), "");
}
