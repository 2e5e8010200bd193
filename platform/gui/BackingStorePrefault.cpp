#include "platform/gui/BackingStorePrefault.h"

#include <QBackingStore>
#include <QImage>
#include <QThreadPool>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void prefaultBackingStore(QBackingStore &store, const QSize &size)
{
#ifdef MADV_POPULATE_WRITE
    if (size.isEmpty())
        return;
    // The first paint keeps a store of the window's size.
    if (store.size() != size)
        store.resize(size);
    QPaintDevice *device = store.paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *image = static_cast<const QImage *>(device);
    if (image->isNull())
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = std::uintptr_t(image->constBits()) & ~(page - 1);
    const auto end = std::uintptr_t(image->constBits()) + std::uintptr_t(image->sizeInBytes());
    // Populating never changes what the pages hold, and a store let go meanwhile only
    // makes the call fail: the kernel checks the range, nothing here reads it.
    QThreadPool::globalInstance()->start(
        [begin, end] { madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE); });
#else
    Q_UNUSED(store);
    Q_UNUSED(size);
#endif
}
