/*
 * Checks that prefaulting sizes a window's backing store and brings its memory in without changing
 * pixels already painted. The kernel is asked through mincore which pages are resident, before and
 * after. The work is waited for on the global thread pool, since a count taken earlier could miss
 * pages still coming in.
 */
#include "platform/gui/BackingStorePrefault.h"

#include <QBackingStore>
#include <QImage>
#include <QThreadPool>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// How many of the pages under an image's pixels the kernel has handed over, and of how many.
std::pair<std::size_t, std::size_t> residentPages(const QImage &image)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // mincore needs a page-aligned start, so the address is rounded down. With 4096-byte pages,
    // 8192 bytes of pixels at 0x10010 span 0x10000 to 0x12010 and touch 3 pages.
    const auto begin = std::uintptr_t(image.constBits()) & ~(page - 1);
    const auto end = std::uintptr_t(image.constBits()) + std::uintptr_t(image.sizeInBytes());
    const std::size_t count = (end - begin + page - 1) / page;
    std::vector<unsigned char> states(count);
    if (mincore(reinterpret_cast<void *>(begin), end - begin, states.data()) != 0)
        return { 0, count };
    // Only the lowest bit of each byte tells residency; the others are not to be relied on.
    return { std::size_t(std::count_if(states.begin(), states.end(), [](unsigned char s) { return s & 1; })), count };
}

} // namespace

TEST(BackingStorePrefault, TheStoreIsSizedForTheWindowAndItsPagesComeInWithTheirPixelsKept)
{
    QWindow window;
    window.resize(1200, 900);
    window.create();
    QBackingStore store(&window);

    prefaultBackingStore(store, window.size());
    EXPECT_EQ(store.size(), window.size()) << "the first paint finds the store made";
    QThreadPool::globalInstance()->waitForDone();

    // A store made anew, a few of its pixels already painted.
    const QSize larger(1600, 1000);
    store.resize(larger);
    QPaintDevice *device = store.paintDevice();
    // The cast below is valid only when the store paints into an image.
    ASSERT_TRUE(device && device->devType() == QInternal::Image);
    auto *image = static_cast<QImage *>(device);
    // These two writes touch just the pages at either end, and their colours show later whether
    // the prefault kept the contents.
    image->setPixel(0, 0, 0xff123456);
    image->setPixel(image->width() - 1, image->height() - 1, 0xff654321);
    const auto [before, pages] = residentPages(*image);
    ASSERT_GT(pages, 100u);
    EXPECT_LT(before, pages / 2) << "a new store's pages are handed over as they are written";

    prefaultBackingStore(store, larger);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(residentPages(*image).first, pages);
    EXPECT_EQ(image->pixel(0, 0), 0xff123456u);
    EXPECT_EQ(image->pixel(image->width() - 1, image->height() - 1), 0xff654321u);
    EXPECT_EQ(store.size(), larger);
}
