#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"
#include "platform/Observed.h"

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Scheduler;

// The generated-background designs shipped with the application and one thumbnail per
// design, made in the background and published all at once. Observable: "designs",
// "thumbnails", "isLoading". Read and written on the scheduler's thread.
class DynamicBackgroundLibrary : public std::enable_shared_from_this<DynamicBackgroundLibrary>
{
public:
    static constexpr QSize thumbnailSize { 512, 256 };

    // Loads the designs below `resourceFolder` at once; thumbnails wait for loadThumbnails().
    DynamicBackgroundLibrary(const QString &resourceFolder, std::shared_ptr<Scheduler> scheduler);

    // The library of the shipped resources, making its thumbnails from its first use.
    static std::shared_ptr<DynamicBackgroundLibrary> shared();

    [[nodiscard]] const std::vector<DynamicBackgroundDesign> &designs() const;
    [[nodiscard]] const std::map<QString, QImage> &thumbnails() const;
    [[nodiscard]] bool isLoading() const;
    // The first design with exactly that id.
    [[nodiscard]] std::optional<DynamicBackgroundDesign> design(const QString &id) const;
    ObservationRegistrar &registrar() { return m_registrar; }

    // Renders every design's default look off this thread and publishes the thumbnails
    // together; a design that fails has none. The future ends after publishing.
    QFuture<void> loadThumbnails();

private:
    const std::shared_ptr<Scheduler> m_scheduler;
    ObservationRegistrar m_registrar;
    Observed<std::vector<DynamicBackgroundDesign>> m_designs { m_registrar, "designs" };
    Observed<std::map<QString, QImage>> m_thumbnails { m_registrar, "thumbnails" };
    Observed<bool> m_isLoading { m_registrar, "isLoading", false };
};
