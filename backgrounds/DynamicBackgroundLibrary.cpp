#include "backgrounds/DynamicBackgroundLibrary.h"

#include "backgrounds/DynamicBackgroundBaker.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "platform/FileLocations.h"
#include "platform/Scheduler.h"

#include <QPromise>
#include <QThreadPool>

DynamicBackgroundLibrary::DynamicBackgroundLibrary(const QString &resourceFolder, std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
    , m_designs(DynamicBackgroundDesign::loadAll(resourceFolder))
{
}

std::shared_ptr<DynamicBackgroundLibrary> DynamicBackgroundLibrary::shared()
{
    static const std::shared_ptr<DynamicBackgroundLibrary> library = [] {
        auto made = std::make_shared<DynamicBackgroundLibrary>(FileLocations::resources(), Scheduler::mainThread());
        made->loadThumbnails();
        return made;
    }();
    return library;
}

const std::vector<DynamicBackgroundDesign> &DynamicBackgroundLibrary::designs() const
{
    m_registrar.access("designs");
    return m_designs;
}

const std::map<QString, QImage> &DynamicBackgroundLibrary::thumbnails() const
{
    m_registrar.access("thumbnails");
    return m_thumbnails;
}

bool DynamicBackgroundLibrary::isLoading() const
{
    m_registrar.access("isLoading");
    return m_isLoading;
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
    if (m_designs.empty())
        return QtFuture::makeReadyFuture();
    assignObserved(m_registrar, "isLoading", m_isLoading, true);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    std::weak_ptr<DynamicBackgroundLibrary> weak = weak_from_this();
    QThreadPool::globalInstance()->start([designs = m_designs, scheduler = m_scheduler, weak, promise] {
        std::map<QString, QImage> thumbnails;
        for (const auto &design : designs) {
            auto rendered = DynamicBackgroundBaker::render(defaultRecipe(design), design, thumbnailSize);
            if (auto *image = std::get_if<QImage>(&rendered))
                thumbnails[design.id] = std::move(*image);
        }
        scheduler->runSoon([weak, promise, thumbnails = std::move(thumbnails)]() mutable {
            if (auto self = weak.lock()) {
                self->m_registrar.withMutation("thumbnails", [&] { self->m_thumbnails = std::move(thumbnails); });
                assignObserved(self->m_registrar, "isLoading", self->m_isLoading, false);
            }
            promise->finish();
        });
    });
    return promise->future();
}
