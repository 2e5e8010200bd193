#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

// Where a template tile's picture comes from: the process-wide memo of pictures already
// shown, then the shipped or rendered thumbnail; without one, a template that has
// artboards to draw is queued for a render and shows as generating meanwhile.
class TemplateThumbnailLookup
{
public:
    struct Services {
        // The shipped or rendered picture of a template.
        std::function<std::optional<QImage>(const QString &templateID)> find;
        // The template has artboards a render can draw.
        std::function<bool(const QString &templateID)> canRender;
        std::function<void(const QString &templateID)> enqueue;

        // The shared catalog thumbnails, loader and generation queue.
        [[nodiscard]] static Services standard();
    };

    struct Result {
        std::optional<QImage> image;
        bool generating = false;
    };

    // The memo's picture, when the tile may use it (a fresh render skips it).
    [[nodiscard]] static std::optional<QImage> memoised(const QString &templateID);
    // Empties the memo, as a purge of transient caches does; tiles load their pictures again.
    static void forgetMemoised();
    // Looks the picture up, memoising what it finds, or queues a render.
    [[nodiscard]] static Result load(const QString &templateID, const Services &services);
};
