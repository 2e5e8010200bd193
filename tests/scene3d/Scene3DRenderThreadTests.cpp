#include "platform/ParallelParts.h"
#include "platform/ThreadPriority.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"
#include "platform/scene3d/Scene3DRenderThread.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// A unit plane of one colour in front of a camera; its lists share the plane's mesh.
struct PlaneScene {
    Scene3DEntity::Pointer root = Scene3DEntity::make("root");
    Scene3DEntity::Pointer camera = Scene3DEntity::make("camera");
    Scene3DEntity::Pointer plane = Scene3DEntity::make("plane");

    explicit PlaneScene(Color color)
    {
        camera->camera = CameraComponent {};
        camera->look({ 0, 0, 0 }, { 0, 0, 3 });
        root->addChild(camera);
        plane->model.emplace();
        plane->model->mesh = Mesh3D::makePlane(1, 1);
        paint(color);
        root->addChild(plane);
    }
    void paint(Color color)
    {
        UnlitMaterial material;
        material.color = color;
        plane->model->materials = { material };
    }
    [[nodiscard]] std::shared_ptr<const Scene3DDrawList> list(QSize size) const
    {
        auto built = Scene3DDrawList::build(*root, *camera, size);
        return std::make_shared<const Scene3DDrawList>(std::get<Scene3DDrawList>(std::move(built)));
    }
};

std::shared_ptr<const Scene3DDrawList> planeList(Color color, QSize size)
{
    return PlaneScene(color).list(size);
}

// Bounded: a frame that never finishes fails the test instead of hanging it.
bool finishes(Scene3DRenderThread &renderer, Scene3DRenderTicket ticket)
{
    for (int i = 0; i < 20'000; ++i) {
        if (renderer.poll(ticket) != Scene3DFrameState::pending)
            return true;
        QThread::usleep(500);
    }
    return false;
}

#define SUBMIT_OR_SKIP(ticket, renderer, list)                                                                         \
    const auto ticket##Result = (renderer).submit(list);                                                               \
    if (std::holds_alternative<Scene3DRenderError>(ticket##Result))                                                    \
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";                      \
    const Scene3DRenderTicket ticket = std::get<Scene3DRenderTicket>(ticket##Result)

struct NamedThread {
    QString name;
    int nice = 0;
    int policy = -1;
};

std::vector<NamedThread> threadsOtherThanMain()
{
    std::vector<NamedThread> threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const int tid = entry.toInt();
        if (tid <= 0 || tid == getpid())
            continue;
        QFile comm(tasks.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        threads.push_back({ QString::fromUtf8(comm.readAll()).trimmed(), getpriority(PRIO_PROCESS, id_t(tid)),
            sched_getscheduler(tid) });
    }
    return threads;
}

} // namespace

TEST(Scene3DRenderThreadTest, DrawsOnItsOwnThreadAndHandsThePixelsBackForTheNextFrame)
{
    const int runningBefore = Scene3DRenderThread::runningCount();
    Scene3DRenderThread renderer;
    const auto red = planeList(Color::rgba(1, 0, 0), QSize(32, 24));
    SUBMIT_OR_SKIP(first, renderer, red);
    EXPECT_TRUE(renderer.isRunning());
    EXPECT_EQ(Scene3DRenderThread::runningCount(), runningBefore + 1);
    // The context is current only where it draws.
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

    ASSERT_TRUE(finishes(renderer, first));
    QImage shown;
    ASSERT_TRUE(renderer.readback(first, shown));
    EXPECT_EQ(shown.size(), QSize(32, 24));
    EXPECT_EQ(shown.pixel(16, 12), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(renderer.poll(first), Scene3DFrameState::unknown) << "a read frame is released";
    const uchar *firstPixels = shown.constBits();

    // The next picture replaces the shown one, whose pixels the frame after is read into.
    SUBMIT_OR_SKIP(second, renderer, planeList(Color::rgba(0, 1, 0), QSize(32, 24)));
    ASSERT_TRUE(finishes(renderer, second));
    ASSERT_TRUE(renderer.readback(second, shown));
    EXPECT_EQ(shown.pixel(16, 12), qRgba(0, 255, 0, 255));
    SUBMIT_OR_SKIP(third, renderer, red);
    ASSERT_TRUE(finishes(renderer, third));
    QImage next;
    ASSERT_TRUE(renderer.readback(third, next));
    EXPECT_EQ(next.constBits(), firstPixels);
    EXPECT_EQ(next.pixel(16, 12), qRgba(255, 0, 0, 255));
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

// Equal lists draw equal pixels: a board drawn from a list equal to one just drawn, as
// boards showing the same device the same way are, shares that picture instead of being
// drawn again; any other list is drawn.
TEST(Scene3DRenderThreadTest, AFrameEqualToOneJustDrawnSharesItsPicture)
{
    Scene3DRenderThread renderer;
    PlaneScene scene(Color::rgba(1, 0, 0));
    const auto listNow = [&](QSize size) { return scene.list(size); };
    const auto draw = [&](const std::shared_ptr<const Scene3DDrawList> &list, QImage &into) {
        const auto submitted = renderer.submit(list);
        if (std::holds_alternative<Scene3DRenderError>(submitted))
            return false;
        const auto ticket = std::get<Scene3DRenderTicket>(submitted);
        return finishes(renderer, ticket) && renderer.readback(ticket, into);
    };
    QImage first;
    if (!draw(listNow(QSize(32, 24)), first))
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    QImage again;
    ASSERT_TRUE(draw(listNow(QSize(32, 24)), again));
    EXPECT_EQ(again.constBits(), first.constBits()) << "not drawn again";
    EXPECT_EQ(again.pixel(16, 12), qRgba(255, 0, 0, 255));

    QImage larger;
    ASSERT_TRUE(draw(listNow(QSize(40, 30)), larger));
    EXPECT_EQ(larger.size(), QSize(40, 30));
    scene.paint(Color::rgba(0, 0, 1));
    QImage blue;
    ASSERT_TRUE(draw(listNow(QSize(32, 24)), blue));
    EXPECT_NE(blue.constBits(), first.constBits());
    EXPECT_EQ(blue.pixel(16, 12), qRgba(0, 0, 255, 255));
    EXPECT_EQ(first.pixel(16, 12), qRgba(255, 0, 0, 255)) << "a shared picture is never drawn over";
}

// A frame with nothing in it is the shared blank of its size, whatever picture a drawn
// frame handed back: none of that picture may show through.
TEST(Scene3DRenderThreadTest, AFrameWithNothingInItIsClearEvenInTheLastFramesPixels)
{
    Scene3DRenderThread renderer;
    const QSize size(40, 30);
    const auto red = planeList(Color::rgba(1, 0, 0), size);
    const auto root = Scene3DEntity::make("root");
    const auto camera = Scene3DEntity::make("camera");
    camera->camera = CameraComponent {};
    root->addChild(camera);
    const auto empty = std::make_shared<const Scene3DDrawList>(
        std::get<Scene3DDrawList>(Scene3DDrawList::build(*root, *camera, size)));
    ASSERT_TRUE(empty->items.empty());
    // Each read hands the picture it replaces back for the frame after next.
    QImage shown;
    for (const auto &list : { red, red, empty }) {
        SUBMIT_OR_SKIP(ticket, renderer, list);
        ASSERT_TRUE(finishes(renderer, ticket));
        ASSERT_TRUE(renderer.readback(ticket, shown));
        ASSERT_EQ(shown.size(), size);
    }
    EXPECT_TRUE(Scene3DPictureBuffers::isBlank(shown));
    QImage clear(size, QImage::Format_ARGB32_Premultiplied);
    clear.fill(0);
    EXPECT_EQ(shown, clear);
}

TEST(Scene3DRenderThreadTest, AnnouncesEachFrameOnceItIsDone)
{
    std::mutex lock;
    std::vector<std::pair<Scene3DFrameState, bool>> heard;
    std::optional<Scene3DRenderTicket> watched;
    // Made after what its announcements touch, so it ends before them.
    Scene3DRenderThread renderer;
    QThread *const mainThread = QThread::currentThread();
    renderer.setFrameDoneNotifier([&] {
        const std::lock_guard guard(lock);
        // Polled from the announcement itself: the frame is already done there.
        heard.emplace_back(
            watched ? renderer.poll(*watched) : Scene3DFrameState::unknown, QThread::currentThread() != mainThread);
    });
    const auto list = planeList(Color::white(), QSize(8, 8));
    std::unique_lock held(lock);
    // Held over the submit, so the announcement cannot come before the ticket is known.
    const auto firstResult = renderer.submit(list);
    if (std::holds_alternative<Scene3DRenderError>(firstResult))
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    const auto first = std::get<Scene3DRenderTicket>(firstResult);
    watched = first;
    held.unlock();
    ASSERT_TRUE(finishes(renderer, first));
    SUBMIT_OR_SKIP(second, renderer, list);
    ASSERT_TRUE(finishes(renderer, second));
    // The announcement follows the frame's completion; give the second one its moment.
    for (int i = 0; i < 2'000; ++i) {
        {
            const std::lock_guard guard(lock);
            if (heard.size() >= 2)
                break;
        }
        QThread::usleep(500);
    }
    const std::lock_guard guard(lock);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard.front().first, Scene3DFrameState::complete);
    EXPECT_TRUE(heard.front().second) << "announced on the render thread";
    EXPECT_TRUE(heard.back().second);
}

TEST(Scene3DRenderThreadTest, AReleasedFrameIsNeverRead)
{
    Scene3DRenderThread renderer;
    SUBMIT_OR_SKIP(dropped, renderer, planeList(Color::white(), QSize(8, 8)));
    renderer.release(dropped);
    EXPECT_EQ(renderer.poll(dropped), Scene3DFrameState::unknown);
    QImage into;
    EXPECT_FALSE(renderer.readback(dropped, into));
    EXPECT_TRUE(into.isNull());
}

TEST(Scene3DRenderThreadWithoutContext, EndsTheFramesAskedForUndrawnAndFailsLaterSubmitsAtOnce)
{
    const int runningBefore = Scene3DRenderThread::runningCount();
    QThread *const mainThread = QThread::currentThread();
    std::atomic<int> attempts = 0;
    std::atomic<bool> triedOnMainThread = false;
    std::atomic<int> announced = 0;
    std::atomic<bool> submitted = false;
    Scene3DRenderThread renderer([&] {
        ++attempts;
        triedOnMainThread = QThread::currentThread() == mainThread;
        // The first frame must be queued before the context fails, or a busy machine sees
        // the failure already in the first submit.
        const QDeadlineTimer patience(TestSupport::hangBound);
        while (!submitted && !patience.hasExpired())
            QThread::yieldCurrentThread();
        return std::unique_ptr<QOpenGLContext>();
    });
    renderer.setFrameDoneNotifier([&] { ++announced; });
    // Taken at once: the context is made on the render thread, so the caller never waits
    // for the driver.
    const auto taken = renderer.submit(planeList(Color::white(), QSize(8, 8)));
    submitted = true;
    ASSERT_TRUE(std::holds_alternative<Scene3DRenderTicket>(taken));
    const auto ticket = std::get<Scene3DRenderTicket>(taken);
    ASSERT_TRUE(finishes(renderer, ticket));
    EXPECT_EQ(renderer.poll(ticket), Scene3DFrameState::complete);
    QImage into;
    EXPECT_FALSE(renderer.readback(ticket, into)) << "ends undrawn";
    EXPECT_TRUE(into.isNull());
    EXPECT_EQ(renderer.contextError(), Scene3DRenderError::contextUnavailable);
    for (int i = 0; i < 2; ++i) {
        const auto result = renderer.submit(planeList(Color::white(), QSize(8, 8)));
        ASSERT_TRUE(std::holds_alternative<Scene3DRenderError>(result));
        EXPECT_EQ(std::get<Scene3DRenderError>(result), Scene3DRenderError::contextUnavailable);
    }
    EXPECT_EQ(attempts.load(), 1);
    EXPECT_FALSE(triedOnMainThread.load());
    for (int i = 0; i < 2'000 && renderer.isRunning(); ++i)
        QThread::usleep(500);
    EXPECT_FALSE(renderer.isRunning()) << "the thread ends with its context";
    // The frames end before the thread announces them, so only its end is sure to follow it.
    EXPECT_GE(announced.load(), 1) << "the caller hears of the ended frame";
    EXPECT_EQ(Scene3DRenderThread::runningCount(), runningBefore);
    EXPECT_EQ(std::get<Scene3DRenderError>(renderer.submit(nullptr)), Scene3DRenderError::invalidSize);
}

// However the caller waits, the render thread gets the surface it needs from the
// caller's thread: through the event loop, or at the caller's next poll.
class Scene3DRenderThreadCaller : public ::testing::TestWithParam<bool>
{
};

TEST_P(Scene3DRenderThreadCaller, DrawsTheFirstFrameWithAContextMadeOnTheRenderThread)
{
    const bool turnsEventLoop = GetParam();
    QThread *const mainThread = QThread::currentThread();
    std::atomic<bool> madeOnMainThread = true;
    // Made before the renderer, whose thread announces into it.
    std::atomic<bool> announced = false;
    Scene3DRenderThread renderer([&] {
        madeOnMainThread = QThread::currentThread() == mainThread;
        auto context = std::make_unique<QOpenGLContext>();
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context->setFormat(format);
        return context;
    });
    renderer.setFrameDoneNotifier([&] { announced = true; });
    SUBMIT_OR_SKIP(first, renderer, planeList(Color::rgba(0, 0, 1), QSize(16, 16)));
    // Turning the loop, it only waits for the announcement, so that only the loop can
    // have made the surface.
    for (int i = 0; i < 20'000; ++i) {
        if (turnsEventLoop ? announced.load() : renderer.poll(first) != Scene3DFrameState::pending)
            break;
        if (turnsEventLoop)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(500);
    }
    if (turnsEventLoop) {
        EXPECT_TRUE(announced.load()) << "the event loop alone gives the render thread its surface";
    }
    ASSERT_TRUE(finishes(renderer, first));
    if (renderer.contextError())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under a display server, e.g. xvfb-run)";
    EXPECT_FALSE(madeOnMainThread.load());
    QImage shown;
    ASSERT_TRUE(renderer.readback(first, shown));
    EXPECT_EQ(shown.pixel(8, 8), qRgba(0, 0, 255, 255));
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr) << "never current on the caller's thread";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, Scene3DRenderThreadCaller, ::testing::Values(true, false), [](const ::testing::TestParamInfo<bool> &info) {
        return info.param ? std::string("TurningTheEventLoop") : std::string("OnlyPolling");
    });

TEST(Scene3DRenderThreadTest, EndsWithItsOwnerAndWhenTheApplicationEnds)
{
    const int runningBefore = Scene3DRenderThread::runningCount();
    {
        Scene3DRenderThread closed;
        SUBMIT_OR_SKIP(ticket, closed, planeList(Color::white(), QSize(16, 16)));
        (void)ticket;
        EXPECT_EQ(Scene3DRenderThread::runningCount(), runningBefore + 1);
    }
    EXPECT_EQ(Scene3DRenderThread::runningCount(), runningBefore) << "closing the owner ends its thread";

    // What the application object's end runs: every thread ends, a frame not yet read
    // ends unread, and the owner may go later without a context or surface left to free.
    auto outliving = std::make_unique<Scene3DRenderThread>();
    SUBMIT_OR_SKIP(pending, *outliving, planeList(Color::white(), QSize(16, 16)));
    Scene3DRenderThread::stopAll();
    EXPECT_FALSE(outliving->isRunning());
    EXPECT_EQ(Scene3DRenderThread::runningCount(), 0);
    EXPECT_EQ(outliving->poll(pending), Scene3DFrameState::complete);
    const auto after = outliving->submit(planeList(Color::white(), QSize(16, 16)));
    ASSERT_TRUE(std::holds_alternative<Scene3DRenderError>(after));
    EXPECT_EQ(std::get<Scene3DRenderError>(after), Scene3DRenderError::contextUnavailable);
    outliving.reset();
}

TEST(Scene3DRenderThreadTest, GivesThePicturesAndTargetsKeptForLaterFramesBackOnceIdleAndWhenItEnds)
{
    Scene3DPictureBuffers &pool = Scene3DPictureBuffers::shared();
    auto renderer = std::make_unique<Scene3DRenderThread>();
    // Long enough that a busy machine still looks before the thread gives anything back.
    renderer->setIdleTrimDelay(std::chrono::milliseconds(400));
    QImage shown;
    {
        SUBMIT_OR_SKIP(first, *renderer, planeList(Color::white(), QSize(32, 24)));
        ASSERT_TRUE(finishes(*renderer, first));
        ASSERT_TRUE(renderer->readback(first, shown));
    }
    // The board lets its picture go: the thread keeps it for a frame equal to its own
    // until two other frames have been drawn (of other sizes, so they take nothing kept),
    // and then the pool keeps its memory for the next picture.
    shown = QImage();
    SUBMIT_OR_SKIP(between, *renderer, planeList(Color::white(), QSize(20, 20)));
    ASSERT_TRUE(finishes(*renderer, between));
    renderer->release(between);
    SUBMIT_OR_SKIP(second, *renderer, planeList(Color::white(), QSize(16, 16)));
    ASSERT_TRUE(finishes(*renderer, second));
    ASSERT_GT(pool.keptBytes(), 0);
    // Then no work at all. The render targets, samples and all, are kept for the next
    // frames meanwhile. The thread counts them just after it ends the frame.
    const std::size_t targetBytes = 16 * 16 * 4 * 9 + 32 * 24 * 4 * 9;
    std::size_t keptBytes = 0;
    for (QDeadlineTimer deadline(TestSupport::hangBound);
         (keptBytes = renderer->keptFrameBytes()) < targetBytes && !deadline.hasExpired();)
        QThread::usleep(500);
    EXPECT_GE(keptBytes, targetBytes);
    bool givenBack = false;
    for (QDeadlineTimer deadline(TestSupport::hangBound); !givenBack && !deadline.hasExpired();) {
        givenBack = pool.keptBytes() == 0 && renderer->keptFrameBytes() == 0;
        QThread::usleep(500);
    }
    EXPECT_TRUE(givenBack) << "freed once the thread has been idle a while";

    ASSERT_TRUE(renderer->readback(second, shown));
    shown = QImage();
    ASSERT_GT(pool.keptBytes(), 0) << "let go after the thread gave back what it kept";
    renderer.reset();
    EXPECT_EQ(pool.keptBytes(), 0) << "a thread that ends gives back what is kept";
}

// Niced below the main thread, they drew a third as fast as the load explains
// whenever other programs kept the cores busy.
TEST(Scene3DRenderThreadTest, TheRendererAndTheRasterisersItStartsYieldToTheMainThreadOnlyOnWaking)
{
    Scene3DRenderThread renderer;
    SUBMIT_OR_SKIP(frame, renderer, planeList(Color::rgba(1, 0, 0), QSize(64, 64)));
    ASSERT_TRUE(finishes(renderer, frame));
    const int mainNice = getpriority(PRIO_PROCESS, id_t(getpid()));
    int drawing = 0;
    for (const NamedThread &thread : threadsOtherThanMain()) {
        if (!thread.name.startsWith(QLatin1String("Scene3DRender"))
            && !thread.name.startsWith(QLatin1String("llvmpipe")))
            continue;
        ++drawing;
        EXPECT_EQ(thread.nice, mainNice) << qPrintable(thread.name);
        EXPECT_EQ(thread.policy, SCHED_BATCH) << qPrintable(thread.name);
    }
    EXPECT_GE(drawing, 1);
    EXPECT_EQ(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_OTHER) << "the main thread keeps its policy";
}

TEST(Scene3DRenderThreadTest, SoftwareRasterisersHoldTheHelperBudgetAndPartOfTheSharedPoolWhileAFrameDraws)
{
    Scene3DRenderThread renderer;
    SUBMIT_OR_SKIP(first, renderer, planeList(Color::rgba(1, 0, 0), QSize(64, 64)));
    ASSERT_TRUE(finishes(renderer, first));
    const int rasterisers = countThreadsNamed(QStringLiteral("llvmpipe"));
    if (rasterisers == 0)
        GTEST_SKIP() << "drawn by hardware: no rasteriser threads of this process share its cores";
    const int before = ParallelPartsBudget::available();
    QThreadPool *pool = QThreadPool::globalInstance();
    const int poolWidth = pool->maxThreadCount();
    SUBMIT_OR_SKIP(large, renderer, planeList(Color::rgba(0, 1, 0), QSize(2048, 2048)));
    int least = before;
    int narrowestPool = poolWidth;
    for (int i = 0; i < 50'000'000 && renderer.poll(large) == Scene3DFrameState::pending; ++i) {
        least = std::min(least, ParallelPartsBudget::available());
        narrowestPool = std::min(narrowestPool, pool->maxThreadCount());
    }
    ASSERT_NE(renderer.poll(large), Scene3DFrameState::pending);
    EXPECT_EQ(least, before - rasterisers);
    EXPECT_EQ(narrowestPool, std::max(2, poolWidth - rasterisers));
    EXPECT_EQ(ParallelPartsBudget::available(), before) << "given back once the frame is drawn";
    EXPECT_EQ(pool->maxThreadCount(), poolWidth);
}

// The picture a frame is read into is taken once the frame is drawn: while boards wait
// for their composites, one held through every draw as well would add to what they hold.
TEST(Scene3DRenderThreadTest, TakesThePictureAFrameIsReadIntoOnlyOnceTheFrameIsDrawn)
{
    Scene3DRenderThread renderer;
    SUBMIT_OR_SKIP(first, renderer, planeList(Color::rgba(1, 0, 0), QSize(64, 64)));
    ASSERT_TRUE(finishes(renderer, first));
    if (countThreadsNamed(QStringLiteral("llvmpipe")) == 0)
        GTEST_SKIP() << "drawn by hardware: no rasterisers show when the draw starts";
    // Pixel memory of a size no other frame uses, kept by the pool for the next picture.
    const QSize size(2048, 2040);
    Scene3DPictureBuffers &pool = Scene3DPictureBuffers::shared();
    (void)pool.take(size);
    const qsizetype kept = pool.keptBytes();
    const qsizetype pictureBytes = qsizetype(size.width()) * size.height() * 4;
    ASSERT_GE(kept, pictureBytes);

    const int idleBudget = ParallelPartsBudget::available();
    SUBMIT_OR_SKIP(large, renderer, planeList(Color::rgba(0, 1, 0), size));
    std::optional<qsizetype> keptWhileDrawing;
    for (int i = 0; i < 50'000'000 && renderer.poll(large) == Scene3DFrameState::pending; ++i) {
        if (!keptWhileDrawing && ParallelPartsBudget::available() < idleBudget)
            keptWhileDrawing = pool.keptBytes();
    }
    ASSERT_NE(renderer.poll(large), Scene3DFrameState::pending);
    ASSERT_TRUE(keptWhileDrawing) << "the rasterisers were seen drawing";
    EXPECT_EQ(*keptWhileDrawing, kept) << "no picture taken while the frame draws";
    EXPECT_EQ(pool.keptBytes(), kept - pictureBytes) << "the frame is read into the pool's memory";
    QImage picture;
    ASSERT_TRUE(renderer.readback(large, picture));
    EXPECT_EQ(picture.size(), size);
    EXPECT_EQ(picture.pixel(size.width() / 2, size.height() / 2), qRgb(0, 255, 0));
}
