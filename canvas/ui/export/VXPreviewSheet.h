#pragma once

#include "canvas/export/AppStorePreviewViewModel.h"
#include "canvas/export/PreviewSheetState.h"
#include "canvas/export/PreviewStageLayout.h"

#include <QDialog>
#include <QEasingCurve>
#include <functional>
#include <memory>
#include <vector>

class LanguageLayerManager;
class PreviewDeviceStage;
class QButtonGroup;
class QComboBox;
class Scheduler;
class ThumbnailQueuePausing;
class VXCanvasViewModel;

// The App Store preview sheet: the project's screenshots in a virtual iPhone, iPad or
// Mac, one language at a time, as a strip of cards over the drawn device. Picking a
// device or a language renders again.
class VXPreviewSheet : public QDialog
{
    Q_OBJECT

public:
    using VXPreviewDeviceKind = ::VXPreviewDeviceKind;

    struct Environment {
        std::shared_ptr<Scheduler> scheduler;
        ExportPipelinePort pipeline;
        std::shared_ptr<LanguageLayerManager> languageManager;
        std::shared_ptr<ThumbnailQueuePausing> thumbnailQueue;
        // The backing scale of the screen previews are shown on.
        std::function<double()> backingScale;
        // How the stage moves to another device kind.
        QEasingCurve deviceChangeEase { QEasingCurve::OutBack };
    };

    VXPreviewSheet(std::shared_ptr<VXCanvasViewModel> viewModel, Environment environment, QSizeF presentationSize,
        QWidget *parent = nullptr);
    ~VXPreviewSheet() override;

    [[nodiscard]] static QSizeF presentationSize(QSizeF available)
    {
        return PreviewStageLayout::presentationSize(available);
    }
    [[nodiscard]] static bool hasArtboards(
        VXPreviewDeviceKind kind, const std::vector<std::shared_ptr<VXArtboard>> &artboards)
    {
        return VXPreviewDeviceProfile::hasArtboards(kind, artboards);
    }
    [[nodiscard]] static VXPreviewDeviceKind defaultDeviceKind(const VXCanvasViewModel &viewModel);

    [[nodiscard]] const std::shared_ptr<AppStorePreviewViewModel> &previewModel() const { return m_previewModel; }
    [[nodiscard]] const std::shared_ptr<PreviewSheetState> &state() const { return m_state; }
    [[nodiscard]] PreviewDeviceStage *stage() const { return m_stage; }
    [[nodiscard]] QComboBox *languagePicker() const { return m_language; }
    [[nodiscard]] QButtonGroup *devicePicker() const { return m_devices; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startRender();
    void refreshSlots();
    void refreshNavigation();
    void plannedCountChanged();

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    Environment m_environment;
    std::shared_ptr<PreviewSheetState> m_state;
    std::shared_ptr<AppStorePreviewViewModel> m_previewModel;
    PreviewDeviceStage *m_stage = nullptr;
    QButtonGroup *m_devices = nullptr;
    QComboBox *m_language = nullptr;
    std::optional<CancellationToken> m_renderTask;
    std::optional<PreviewSheetState::RenderTaskKey> m_renderKey;
    bool m_hovered = false;
    bool m_paused = false;
    int m_lastPlanned = 0;
    qsizetype m_lastDelivered = 0;
    std::vector<Cancellable> m_observations;
};
