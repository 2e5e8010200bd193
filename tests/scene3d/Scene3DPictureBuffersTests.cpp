#include "platform/scene3d/Scene3DPictureBuffers.h"

#include <QPainter>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <vector>

namespace {

constexpr qsizetype megabyte = qsizetype(1) << 20;

TEST(Scene3DPictureBuffers, ReusesTheMemoryOfAPictureLetGoForTheNextOfItsSize)
{
    Scene3DPictureBuffers buffers(8 * megabyte);
    QImage first = buffers.take(QSize(300, 200));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(first.size(), QSize(300, 200));
    first.fill(Qt::red);
    const uchar *memory = first.constBits();
    // A copy keeps the memory lent out.
    QImage copy = first;
    first = QImage();
    EXPECT_EQ(buffers.keptBytes(), 0);
    copy = QImage();
    EXPECT_EQ(buffers.keptBytes(), 300 * 200 * 4);
    const QImage second = buffers.take(QSize(300, 200));
    EXPECT_EQ(second.constBits(), memory);
    EXPECT_EQ(buffers.keptBytes(), 0);
}

TEST(Scene3DPictureBuffers, LaysOutRowsAsQImageDoesForEachFormat)
{
    Scene3DPictureBuffers buffers(8 * megabyte);
    for (const QImage::Format format :
        { QImage::Format_ARGB32_Premultiplied, QImage::Format_Alpha8, QImage::Format_RGB888 }) {
        SCOPED_TRACE(int(format));
        const QImage picture = buffers.take(QSize(37, 5), format);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.format(), format);
        EXPECT_EQ(picture.bytesPerLine(), QImage(37, 5, format).bytesPerLine());
    }
}

TEST(Scene3DPictureBuffers, RefusesSizesItCannotHold)
{
    Scene3DPictureBuffers buffers(megabyte);
    EXPECT_TRUE(buffers.take(QSize(0, 10)).isNull());
    EXPECT_TRUE(buffers.take(QSize(10, -1)).isNull());
    EXPECT_TRUE(buffers.take(QSize(1 << 30, 1 << 30)).isNull());
    EXPECT_TRUE(buffers.take(QSize(10, 10), QImage::Format_Mono).isNull());
}

// Every board without a device reads the same blank: a write anywhere must never reach it.
TEST(Scene3DPictureBuffers, TheBlankOfASizeIsSharedTransparentAndNeverWrittenThrough)
{
    const QImage blank = Scene3DPictureBuffers::blank(QSize(640, 480));
    ASSERT_FALSE(blank.isNull());
    EXPECT_EQ(blank.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(blank.size(), QSize(640, 480));
    QImage clear(640, 480, QImage::Format_ARGB32_Premultiplied);
    clear.fill(0);
    EXPECT_EQ(blank, clear);
    EXPECT_TRUE(Scene3DPictureBuffers::isBlank(blank));
    EXPECT_EQ(Scene3DPictureBuffers::blank(QSize(640, 480)).constBits(), blank.constBits());
    EXPECT_NE(Scene3DPictureBuffers::blank(QSize(480, 640)).constBits(), blank.constBits());
    EXPECT_FALSE(Scene3DPictureBuffers::isBlank(clear)) << "a transparent picture of its own is not the blank";

    QImage painted = Scene3DPictureBuffers::blank(QSize(640, 480));
    QPainter(&painted).fillRect(QRect(10, 10, 20, 20), Qt::red);
    QImage written = Scene3DPictureBuffers::blank(QSize(640, 480));
    written.setPixel(0, 0, qRgba(0, 0, 255, 255));
    for (const QImage *copy : { &painted, &written }) {
        EXPECT_FALSE(Scene3DPictureBuffers::isBlank(*copy));
        EXPECT_NE(copy->constBits(), blank.constBits());
    }
    EXPECT_EQ(Scene3DPictureBuffers::blank(QSize(640, 480)), clear);

    EXPECT_TRUE(Scene3DPictureBuffers::blank(QSize(0, 5)).isNull());
    EXPECT_TRUE(Scene3DPictureBuffers::blank(QSize(1 << 30, 1 << 30)).isNull());
    EXPECT_FALSE(Scene3DPictureBuffers::isBlank(QImage()));
}

TEST(Scene3DPictureBuffers, FreesWhatIsKeptBeyondItsLimitOldestFirst)
{
    Scene3DPictureBuffers buffers(2 * megabyte);
    {
        // Three of a megabyte let go: over the limit until the next take trims.
        QImage a = buffers.take(QSize(512, 512));
        QImage b = buffers.take(QSize(512, 512));
        QImage c = buffers.take(QSize(512, 512));
    }
    EXPECT_EQ(buffers.keptBytes(), 3 * megabyte);
    const QImage other = buffers.take(QSize(100, 100));
    EXPECT_EQ(buffers.keptBytes(), 2 * megabyte);
    buffers.clear();
    EXPECT_EQ(buffers.keptBytes(), 0);

    // Or at once, for pictures let go when none will be taken soon.
    {
        QImage a = buffers.take(QSize(512, 512));
        QImage b = buffers.take(QSize(512, 512));
        QImage c = buffers.take(QSize(512, 512));
    }
    buffers.trim();
    EXPECT_EQ(buffers.keptBytes(), 2 * megabyte);
}

// An export's pictures in flight are let go in bursts: while it holds more, none of them
// is freed to be mapped again, and once it ends the pool is back within its limit.
TEST(Scene3DPictureBuffers, KeepsMoreWhileARunAsksAndTrimsToItsLimitAfter)
{
    Scene3DPictureBuffers buffers(2 * megabyte);
    const auto takeFour = [&] {
        std::vector<QImage> pictures;
        for (int i = 0; i < 4; ++i)
            pictures.push_back(buffers.take(QSize(512, 512)));
        return pictures;
    };
    QImage other;
    {
        const Scene3DPictureBuffers::KeepingMore more(buffers, 2 * megabyte);
        takeFour();
        EXPECT_EQ(buffers.keptBytes(), 4 * megabyte);
        // A take trims: nothing goes while the run holds more.
        other = buffers.take(QSize(10, 10));
        EXPECT_EQ(buffers.keptBytes(), 4 * megabyte);
        const std::vector<QImage> again = takeFour();
        EXPECT_EQ(buffers.keptBytes(), 0) << "every picture came from what was kept";
    }
    EXPECT_EQ(buffers.keptBytes(), 2 * megabyte);
}

TEST(Scene3DPictureBuffers, PicturesOutliveTheirPoolAndMayBeLetGoOnAnyThread)
{
    QImage kept;
    {
        Scene3DPictureBuffers buffers(8 * megabyte);
        kept = buffers.take(QSize(64, 64));
        kept.fill(Qt::blue);
        QImage elsewhere = buffers.take(QSize(64, 64));
        std::unique_ptr<QThread> thread(
            QThread::create([picture = std::move(elsewhere)]() mutable { picture = QImage(); }));
        thread->start();
        thread->wait();
        EXPECT_EQ(buffers.keptBytes(), 64 * 64 * 4);
    }
    // Still readable, and freed by its own last copy (the sanitizer runs would see a leak or a double free).
    EXPECT_EQ(kept.pixel(5, 5), qRgb(0, 0, 255));
    kept = QImage();
}

// gcc names the sanitizers with macros, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GLIMMET_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GLIMMET_SANITIZED_ALLOCATOR 1
#endif
#endif

TEST(Scene3DPictureBuffers, LargeBlocksAreMappedOnTheirOwnSoFreeingReturnsThem)
{
#if defined(GLIMMET_SANITIZED_ALLOCATOR)
    GTEST_SKIP() << "the sanitizer's allocator replaces the C library's, whose settings this checks";
#endif
    Scene3DPictureBuffers::mapLargeBlocksAlone();
    // Through pointers the compiler cannot see into: clang drops an allocation that is
    // only written and freed.
    void *(*volatile allocate)(std::size_t) = std::malloc;
    void (*volatile release)(void *) = std::free;
    // Left alone, the allocator would take a large block freed as its new measure and
    // serve later blocks of that size from its arenas, where freed memory stays.
    void *first = allocate(20 * megabyte);
    ASSERT_TRUE(first);
    std::memset(first, 1, 20 * megabyte);
    release(first);
    const int mappedBefore = mallinfo2().hblks;
    void *picture = allocate(Scene3DPictureBuffers::largeBlockBytes + megabyte);
    ASSERT_TRUE(picture);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore + 1);
    release(picture);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore) << "given back to the system at once";
}

} // namespace
