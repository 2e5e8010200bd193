#pragma once

#include <QString>

// What decides whether the studio window may open a sheet or a panel, or add an
// artboard, and so which toolbar items and menu commands are enabled.
struct StudioPresentationState {
    bool isLoading = false;
    bool showRenderPhaseOverlay = false;
    bool showOnboarding = false;
    bool showingPreview = false;
    bool hasExportDestination = false;
    bool showingArtboardChooser = false;
    bool showingLocalizationPanel = false;
    bool isAddingArtboard = false;

    // Nothing loading or rendering its first pass, and no sheet or panel of the studio up.
    [[nodiscard]] bool isReadyForPresentation() const
    {
        return !isLoading && !showRenderPhaseOverlay && !showOnboarding && !showingPreview && !hasExportDestination
            && !showingArtboardChooser && !showingLocalizationPanel;
    }
    [[nodiscard]] bool canAddArtboard() const { return isReadyForPresentation() && !isAddingArtboard; }
    // "Preview" and "Save Images…".
    [[nodiscard]] bool canPreviewOrSave() const { return isReadyForPresentation(); }
    // "Upload to App Store Connect…" only waits for the two panels.
    [[nodiscard]] bool canUpload() const { return !showingArtboardChooser && !showingLocalizationPanel; }
    // While a panel is up the window hands no view model or undo coordinator to the menus.
    [[nodiscard]] bool publishesDocument() const { return !showingArtboardChooser && !showingLocalizationPanel; }
    // The loading overlay covers the canvas column and the add button is disabled.
    [[nodiscard]] bool showsLoadingOverlay() const { return isLoading || showRenderPhaseOverlay; }

    // The inspector toggle's tip and accessible name follow the setting.
    [[nodiscard]] static QString inspectorToggleTip(bool inspectorVisible);
    [[nodiscard]] static QString inspectorToggleAccessibleName(bool inspectorVisible);

    friend bool operator==(const StudioPresentationState &, const StudioPresentationState &) = default;
};
