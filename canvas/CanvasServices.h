#pragma once

#include "model/core/VXShapeKind.h"
#include "model/core/VXShapeRecipe.h"

#include <QFuture>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class ActiveViewModelProviding;
class AppStoreMetadataStoring;
class ArtboardImageStore;
class DocumentPreviewServicing;
struct PanoramaSliceRequest;
class ScreenshotFolderScanning;
class ThumbnailQueuePausing;
class TranslationSettingsProviding;
class VXCanvasViewModel;

// What the canvas area reaches that the areas above it supply. AppServices installs it at
// start-up; a default-constructed value is what runs with nothing installed. Read through
// the interfaces' own make()/shared(), which supply each default.
struct CanvasServices {
    // A document's App Store texts. None: the basic store.
    std::function<std::shared_ptr<AppStoreMetadataStoring>()> makeAppStoreMetadataStore;
    // A document's Quick Look previews over its engine's image store (null when the document
    // has no engine). None: a service that holds no previews.
    std::function<std::shared_ptr<DocumentPreviewServicing>(ArtboardImageStore *store)> makeDocumentPreviews;
    // The matcher for one refresh of a linked screenshots folder. None: no matcher.
    std::function<std::shared_ptr<ScreenshotFolderScanning>(std::weak_ptr<VXCanvasViewModel> viewModel)>
        makeScreenshotFolderScanner;
    // The application-wide translation settings. None: nothing is configured.
    std::shared_ptr<TranslationSettingsProviding> translationSettings;
    // The template thumbnail queue. None: nothing to pause.
    std::shared_ptr<ThumbnailQueuePausing> thumbnailQueue;
    // Which document window is active. None: no document is.
    std::shared_ptr<ActiveViewModelProviding> activeViewModels;
    // The system alert sound, for a command that could not be carried out. None: silent.
    std::function<void()> beep;
    // Counts one more new screenshot in the user's preferences. None: not counted.
    std::function<void()> countArtboardCreation;

    // The first picture of a new shape, baked into the imported-images folder: the file
    // and the recipe it was baked from (its baked name and key filled in).
    struct NewShapeBake {
        QString path;
        VXShapeRecipe recipe;
    };
    // Bakes the recipe (none: the kind's default at the aspect) at the width in per cent
    // of an artboard that many pixels wide; on failure the error's description. Called
    // off the main thread. None: every bake fails.
    std::function<std::variant<NewShapeBake, QString>(VXShapeKind kind, const std::optional<VXShapeRecipe> &recipe,
        double aspect, int artboardWidthPx, double scalePct)>
        bakeNewShape;

    // A board's panorama slice through the process-wide background image cache, one load
    // per request in flight; none when no slice can be cut. None: cut off the main
    // thread, uncached.
    std::function<QFuture<std::optional<QImage>>(const PanoramaSliceRequest &request)> loadPanoramaSlice;

    [[nodiscard]] static const CanvasServices &current();
    // Makes `services` current; returns the ones it replaces.
    static CanvasServices install(CanvasServices services);
    // Back to the defaults.
    static void reset();
};
