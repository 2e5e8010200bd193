/*
 * Holds the design list from construction on and fills in the thumbnails later. The constructor
 * reads the designs synchronously; loadThumbnails() then copies them to a pool thread, renders
 * each one and hands the finished map back through the scheduler, where the observed members are
 * written. Lookups only read those members, so they answer before any thumbnail exists.
 */
#include "backgrounds/DynamicBackgroundLibrary.h"

#include "backgrounds/DynamicBackgroundBaker.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "platform/FileLocations.h"
#include "platform/Scheduler.h"

#include <QPromise>
#include <QThreadPool>

DynamicBackgroundLibrary::DynamicBackgroundLibrary(const QString &resourceFolder, std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
    m_designs.setInitial(DynamicBackgroundDesign::loadAll(resourceFolder));
}

std::shared_ptr<DynamicBackgroundLibrary> DynamicBackgroundLibrary::shared()
{
    static const std::shared_ptr<DynamicBackgroundLibrary> library = [] {
        auto made = std::make_shared<DynamicBackgroundLibrary>(FileLocations::resources(), Scheduler::mainThread());
        // This comes after construction because weak_from_this() yields a usable pointer only once
        // a shared_ptr owns the object; from the constructor the thumbnails would never be
        // published.
        made->loadThumbnails();
        return made;
    }();
    return library;
}

const std::vector<DynamicBackgroundDesign> &DynamicBackgroundLibrary::designs() const
{
    return m_designs.get();
}

const std::map<QString, QImage> &DynamicBackgroundLibrary::thumbnails() const
{
    return m_thumbnails.get();
}

bool DynamicBackgroundLibrary::isLoading() const
{
    return m_isLoading.get();
}

std::optional<DynamicBackgroundDesign> DynamicBackgroundLibrary::design(const QString &id) const
{
    for (const auto &d : designs()) {
        if (d.id == id)
            return d;
    }
    return std::nullopt;
}

QFuture<void> DynamicBackgroundLibrary::loadThumbnails()
{
    if (m_designs.peek().empty())
        return QtFuture::makeReadyFuture();
    m_isLoading.set(true);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The job holds no owning pointer, so the library can be destroyed during rendering. lock()
    // then fails, nothing is published, and the promise still finishes for whoever waits on the
    // future.
    std::weak_ptr<DynamicBackgroundLibrary> weak = weak_from_this();
    QThreadPool::globalInstance()->start([designs = m_designs.peek(), scheduler = m_scheduler, weak, promise] {
        std::map<QString, QImage> thumbnails;
        for (const auto &design : designs) {
            auto rendered = DynamicBackgroundBaker::render(defaultRecipe(design), design, thumbnailSize);
            if (auto *image = std::get_if<QImage>(&rendered))
                thumbnails[design.id] = std::move(*image);
        }
        scheduler->runSoon([weak, promise, thumbnails = std::move(thumbnails)]() mutable {
            if (auto self = weak.lock()) {
                self->m_thumbnails.replace(std::move(thumbnails));
                self->m_isLoading.set(false);
            }
            promise->finish();
        });
    });
    return promise->future();
}
