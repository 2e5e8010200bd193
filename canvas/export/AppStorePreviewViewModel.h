#pragma once

#include "canvas/export/ExportPipelinePort.h"
#include "canvas/export/VXPreviewDeviceProfile.h"
#include "platform/CancellationToken.h"
#include "platform/Observed.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSize>
#include <QUuid>
#include <memory>
#include <optional>

class VXArtboard;
class VXCanvasViewModel;

// The App Store preview sheet's model: which artboards belong to the preview of one
// device and language, in which order, and their rendered images as they arrive. Each
// run carries a token; a newer run makes every older one harmless. Main thread only.
class AppStorePreviewViewModel : public std::enable_shared_from_this<AppStorePreviewViewModel>
{
public:
    using Artboards = VXLiveExportPipeline::Artboards;

    struct PreviewItem {
        QUuid id;
        std::shared_ptr<VXArtboard> artboard;
        QImage image;
        // The preview image size of the artboard, in points.
        QSize size;
    };

    AppStorePreviewViewModel(
        ExportPipelinePort pipeline, std::shared_ptr<VXCanvasViewModel> canvas, VXPreviewDeviceProfile device);

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    [[nodiscard]] const VXPreviewDeviceProfile &device() const;
    void setDevice(VXPreviewDeviceProfile device);
    [[nodiscard]] const QList<PreviewItem> &items() const;
    [[nodiscard]] const QSet<QUuid> &failedArtboardIDs() const;
    [[nodiscard]] bool isRendering() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] int plannedCount() const;
    [[nodiscard]] const QList<QUuid> &orderedArtboardIDs() const;
    [[nodiscard]] const QUuid &currentRenderToken() const { return m_currentRenderToken; }

    // `language`: none for the base artboards. `token`: the caller's task; once it is
    // cancelled no delivery is applied.
    QCoro::Task<void> renderAll(
        std::optional<QString> language, double targetHeight, CancellationToken token = CancellationToken());
    [[nodiscard]] Artboards previewArtboards(const std::optional<QString> &language) const;
    [[nodiscard]] static QSize previewImageSize(const VXArtboard &artboard, double targetHeight);
    // Portrait before landscape, then sequence index, then name.
    [[nodiscard]] static bool previewOrder(const VXArtboard &a, const VXArtboard &b);

private:
    ExportPipelinePort m_pipeline;
    std::shared_ptr<VXCanvasViewModel> m_canvas;
    mutable ObservationRegistrar m_registrar;
    Observed<VXPreviewDeviceProfile> m_device { m_registrar, "device" };
    // A preview image has no equality: every store of the list announces.
    Observed<QList<PreviewItem>> m_items { m_registrar, "items" };
    Observed<QSet<QUuid>> m_failedArtboardIDs { m_registrar, "failedArtboardIDs" };
    Observed<bool> m_isRendering { m_registrar, "isRendering" };
    Observed<double> m_progress { m_registrar, "progress" };
    Observed<int> m_plannedCount { m_registrar, "plannedCount" };
    Observed<QList<QUuid>> m_orderedArtboardIDs { m_registrar, "orderedArtboardIDs" };
    QUuid m_currentRenderToken = QUuid::createUuid();
};
