#pragma once

#include "canvas/ports/DynamicBackgroundBaking.h"

#include <memory>

class DynamicBackgroundLibrary;
class QThreadPool;
class Scheduler;

// The canvas's generated-background baker: finds the design in a library and bakes it on
// a pool, answering on the scheduler's thread.
class DynamicBackgroundBakingService : public DynamicBackgroundBaking
{
public:
    DynamicBackgroundBakingService(std::shared_ptr<DynamicBackgroundLibrary> library,
        std::shared_ptr<Scheduler> scheduler, QThreadPool *pool = nullptr);

    QString importedImagesDirectory() override;
    // A design the library does not hold fails with its id named; nothing is written.
    void bake(const DynamicBackgroundRecipe &recipe, const QString &designID, QSizeF rowSize, const QString &path,
        std::function<void(std::optional<QString> error)> done) override;

private:
    std::shared_ptr<DynamicBackgroundLibrary> m_library;
    std::shared_ptr<Scheduler> m_scheduler;
    QThreadPool *m_pool;
};
