#pragma once

#include <functional>
#include <memory>

class AppStoreMetadataStoring;
class ArtboardImageStore;
class DocumentPreviewServicing;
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
    // The system alert sound, for a command that could not be carried out. None: silent.
    std::function<void()> beep;

    [[nodiscard]] static const CanvasServices &current();
    // Makes `services` current; returns the ones it replaces.
    static CanvasServices install(CanvasServices services);
    // Back to the defaults.
    static void reset();
};
