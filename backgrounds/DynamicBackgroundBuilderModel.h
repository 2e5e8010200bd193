#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"
#include "model/core/DynamicBackgroundRecipe.h"
#include "platform/Cancellable.h"
#include "platform/Color.h"
#include "platform/Observed.h"
#include "platform/Scheduler.h"

#include <QFuture>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QThreadPool;

// The draft recipe that the builder sheet edits for one design, with a preview of the
// whole row image rendered shortly after each change; a render overtaken by a newer one
// is dropped. Observable: "draft", "preview", "isRendering", "previewLongestSide",
// "renderDelay", "renderGeneration". Used on the scheduler's thread.
class DynamicBackgroundBuilderModel : public std::enable_shared_from_this<DynamicBackgroundBuilderModel>
{
public:
    DynamicBackgroundBuilderModel(DynamicBackgroundDesign design, QSizeF giant, std::vector<QRectF> frames,
        DynamicBackgroundRecipe draft, std::shared_ptr<Scheduler> scheduler, QThreadPool *pool = nullptr);

    [[nodiscard]] const DynamicBackgroundDesign &design() const { return m_design; }
    // Pixel size of the row image a bake makes.
    [[nodiscard]] QSizeF giant() const { return m_giant; }
    // Each artboard of the row in the row image, 0...1 across and down.
    [[nodiscard]] const std::vector<QRectF> &frames() const { return m_frames; }
    [[nodiscard]] const DynamicBackgroundRecipe &draft() const;
    // Replaces the draft as it is (Shuffle writes the seed this way, then schedules).
    void setDraft(DynamicBackgroundRecipe draft);
    [[nodiscard]] const std::optional<QImage> &preview() const;
    [[nodiscard]] bool isRendering() const;
    [[nodiscard]] double previewLongestSide() const;
    [[nodiscard]] Scheduler::Duration renderDelay() const;
    [[nodiscard]] qint64 renderGeneration() const;
    ObservationRegistrar &registrar() { return m_registrar; }

    // The colour a row shows: its override, else its own.
    [[nodiscard]] std::pair<QString, double> color(const DynamicBackgroundDesign::ColorRow &row) const;
    // Typed text, "#" optional; ignored when it is no colour.
    void setHex(const QString &text, const DynamicBackgroundDesign::ColorRow &row);
    void setColor(const QString &hex, double opacity, const DynamicBackgroundDesign::ColorRow &row);
    void setColor(const Color &color, const DynamicBackgroundDesign::ColorRow &row);
    void resetColor(const DynamicBackgroundDesign::ColorRow &row);
    // Clamped into the property's range; stays explicit even at the default.
    void setProp(const DynamicBackgroundDesign::PropSpec &prop, double value);
    void resetAll();

    // Renders after renderDelay, replacing a pending render.
    void scheduleRender();
    // Renders now; the future ends once the result was applied or dropped.
    QFuture<void> renderPreview();
    [[nodiscard]] QSize previewPixelSize() const;

private:
    void finishRender(qint64 generation, std::optional<QImage> raster);

    const DynamicBackgroundDesign m_design;
    const QSizeF m_giant;
    const std::vector<QRectF> m_frames;
    const std::shared_ptr<Scheduler> m_scheduler;
    QThreadPool *const m_pool;
    ObservationRegistrar m_registrar;
    Observed<DynamicBackgroundRecipe> m_draft { m_registrar, "draft" };
    Observed<std::optional<QImage>> m_preview { m_registrar, "preview" };
    Observed<bool> m_isRendering { m_registrar, "isRendering", false };
    Observed<double> m_previewLongestSide { m_registrar, "previewLongestSide", 1600 };
    Observed<Scheduler::Duration> m_renderDelay { m_registrar, "renderDelay", std::chrono::milliseconds(50) };
    Cancellable m_renderTask;
    Observed<qint64> m_renderGeneration { m_registrar, "renderGeneration", 0 };
};
