#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class GlimmetTemplateLoader;
class ThumbnailCache;

// Where a template tile's picture comes from: the process-wide memo of pictures already
// shown, then the shipped thumbnail, else the rendered one; without either, a template that has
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

        // Over the process's thumbnail cache, loader and generation queue and the shipped
        // "Thumbnails" folder.
        [[nodiscard]] static Services standard();
        // `find` over these: a tile prefers the shipped picture, then the render of the
        // template's current version (the chooser's cards prefer the render).
        [[nodiscard]] static Services over(
            ThumbnailCache &cache, const GlimmetTemplateLoader &loader, const QString &shippedFolder);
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
