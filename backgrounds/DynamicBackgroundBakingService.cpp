/*
 * Finds a design by id and has it baked on a thread pool, so the result comes through the `done`
 * callback and not as a return value. A design that cannot be found is reported through the
 * scheduler's runSoon instead of a direct call, so bake returns before `done` runs on that path.
 */
#include "backgrounds/DynamicBackgroundBakingService.h"

#include "backgrounds/DynamicBackgroundBaker.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "platform/FutureDelivery.h"
#include "platform/Scheduler.h"

DynamicBackgroundBakingService::DynamicBackgroundBakingService(
    std::shared_ptr<DynamicBackgroundLibrary> library, std::shared_ptr<Scheduler> scheduler, QThreadPool *pool)
    : m_library(std::move(library))
    , m_scheduler(std::move(scheduler))
    , m_pool(pool)
{
}

QString DynamicBackgroundBakingService::importedImagesDirectory()
{
    const auto folder = DynamicBackgroundBaker::importedImagesDirectory();
    const QString *path = std::get_if<QString>(&folder);
    return path ? *path : QString();
}

void DynamicBackgroundBakingService::bake(const DynamicBackgroundRecipe &recipe, const QString &designID,
    QSizeF rowSize, const QString &path, std::function<void(std::optional<QString> error)> done)
{
    // Having no library at all ends the same way as an unknown id.
    const auto design = m_library ? m_library->design(designID) : std::nullopt;
    if (!design) {
        m_scheduler->runSoon([done = std::move(done), designID] {
            done(QStringLiteral("The background design “%1” is not available.").arg(designID));
        });
        return;
    }
    // The job holds its own recipe, design and path and not `this`, so it does not depend on the
    // service staying alive.
    FutureDelivery::runThenDeliver(
        m_pool ? *m_pool : *QThreadPool::globalInstance(),
        [recipe, design = *design, rowSize, path]() -> std::optional<QString> {
            if (const auto failure = DynamicBackgroundBaker::bakeNow(recipe, design, rowSize, path))
                return failure->description();
            return std::nullopt;
        },
        m_scheduler, std::move(done));
}
