#include "platform/scene3d/Scene3DPictureBuffers.h"

#include <QThread>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>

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
