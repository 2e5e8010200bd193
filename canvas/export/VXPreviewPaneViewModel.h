#pragma once

#include "canvas/export/ExportPipelinePort.h"
#include "canvas/export/VXPreviewSettings.h"
#include "platform/CancellationToken.h"
#include "platform/Observed.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;
class VXArtboard;

// The export preview pane's model: one thumbnail per artboard an export will write,
// rendered in a pass through the live export pipeline after a short wait that merges
// bursts of requests. A newer pass cancels the older one. Main thread only.
class VXPreviewPaneViewModel : public std::enable_shared_from_this<VXPreviewPaneViewModel>
{
public:
    using Artboards = VXLiveExportPipeline::Artboards;

    // Loading: no image and isLoading; ready: an image; failed: neither.
    struct PreviewItem {
        QUuid id;
        std::shared_ptr<VXArtboard> artboard;
        std::optional<QImage> image;
        // The thumbnail's size on screen, in points; empty without an image.
        QSizeF displaySize;
        bool isLoading = true;
    };

    struct LanguageKey {
        bool isVariant = false;
        QString name;
        friend bool operator==(const LanguageKey &, const LanguageKey &) = default;
    };

    static constexpr double mergeWait = 0.3;

    VXPreviewPaneViewModel(ExportPipelinePort pipeline, std::shared_ptr<Scheduler> scheduler,
        std::function<std::optional<QString>()> baseLanguageCode);

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }
    [[nodiscard]] const QList<PreviewItem> &items() const;
    [[nodiscard]] bool isRendering() const;
    [[nodiscard]] bool hasRenderTask() const { return m_pass.has_value(); }

    void render(const Artboards &artboards, const VXPreviewSettings &settings, std::optional<Artboards> spanContext);
    void cancel();
    void receivePreview(const std::shared_ptr<VXArtboard> &artboard, const std::optional<QImage> &image,
        double thumbnailMaxSize, const CancellationToken &pass);

    // The preset's label, or the pixel size such as "1290×2796 px".
    [[nodiscard]] static QString groupTitle(const VXArtboard &artboard);
    [[nodiscard]] LanguageKey languageKey(const VXArtboard &artboard) const;
    [[nodiscard]] Artboards ordered(const Artboards &artboards) const;
    // The thumbnail's size on screen for an artboard: its longest side is `maxSize`.
    [[nodiscard]] static QSizeF displaySize(const VXArtboard &artboard, double maxSize);

private:
    QCoro::Task<void> runPass(Artboards ordered, VXPreviewSettings settings, Artboards context, CancellationToken pass);
    void setRendering(bool rendering);

    ExportPipelinePort m_pipeline;
    std::shared_ptr<Scheduler> m_scheduler;
    std::function<std::optional<QString>()> m_baseLanguageCode;
    mutable ObservationRegistrar m_registrar;
    // A thumbnail has no equality: every store of the list announces.
    Observed<QList<PreviewItem>> m_items { m_registrar, "items" };
    Observed<bool> m_isRendering { m_registrar, "isRendering" };
    std::optional<CancellationToken> m_pass;
};
