// What a new document's templates and a saved document's previews cost: both Quick Look
// files of a 12-artboard document written from its composited images (the preview
// service's background work before a save can carry them), and a forced load of every
// shipped template document (what opening the template chooser does each time).
// Run on two cores, for example: taskset -c 2,3 bench/glimmet_bench_templates

#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/InstalledTemplateRegistry.h"
#include "platform/FileLocations.h"
#include "templates/DocumentPreviewService.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr QSize mediumIPhone(1206, 2622);
constexpr int documentArtboards = 12;

// A composited screenshot: a gradient, a headline band and a device-sized shape.
QImage compositedBoard(int index)
{
    QImage image(mediumIPhone, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, mediumIPhone.height());
    gradient.setColorAt(0, QColor::fromHsv((index * 29) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 29 + 90) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRoundedRect(QRectF(120, 180, 966, 260), 40, 40);
    painter.setBrush(QColor(24, 24, 26));
    painter.drawRoundedRect(QRectF(150, 620, 906, 1900), 120, 120);
    painter.setBrush(QColor(236, 238, 244));
    painter.drawRoundedRect(QRectF(190, 660, 826, 1820), 90, 90);
    return image;
}

// Twelve screenshots with a device each, and the images the service would hand its work.
struct TwelveArtboardPreviews {
    QList<QImage> fan;
    QList<QImage> pages;

    TwelveArtboardPreviews()
    {
        VXCanvasViewModel::ArtboardList artboards;
        QHash<QUuid, QImage> images;
        for (int i = 0; i < documentArtboards; ++i) {
            VXArtboard::Init init;
            init.name = QStringLiteral("Screen %1").arg(i + 1);
            init.sizePresetID = QStringLiteral("app_store_iphone_medium");
            init.size = { 1206 / 800.0f, 2622 / 800.0f };
            VXModelInstance::Properties device;
            device.assetName = QStringLiteral("iPhone17ProMax");
            init.models = { std::make_shared<VXModelInstance>(std::move(device)) };
            auto artboard = VXArtboard::make(std::move(init));
            images.insert(artboard->id(), compositedBoard(i));
            artboards.push_back(std::move(artboard));
        }
        const auto selection = DocumentPreviewService::selectArtboards(artboards);
        for (const QUuid &id : selection->fan)
            fan << images.value(id);
        for (const QUuid &id : selection->pages)
            pages << images.value(id);
    }
};

void BM_WriteBothPreviewsOfTwelveArtboards(benchmark::State &state)
{
    const TwelveArtboardPreviews previews;
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto output = DocumentPreviewService::makeOutputs(previews.fan, previews.pages);
        if (!output.thumbnailPNG || !output.previewPDF) {
            state.SkipWithError("no previews were written");
            return;
        }
        bytes = output.thumbnailPNG->size() + output.previewPDF->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["fan"] = double(previews.fan.size());
    state.counters["pages"] = double(previews.pages.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WriteBothPreviewsOfTwelveArtboards)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadEveryShippedTemplate(benchmark::State &state)
{
    // The shipped folder only: the user's templates folder of a scratch home is empty.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    InstalledTemplateRegistry registry([] { return FileLocations::resources(); });
    GlimmetTemplateLoader loader(&registry);
    for (auto _ : state) {
        loader.load(true);
        benchmark::DoNotOptimize(loader.templates().data());
    }
    if (loader.sets().empty()) {
        state.SkipWithError("no shipped template was found");
        return;
    }
    state.counters["sets"] = double(loader.sets().size());
    state.counters["templates"] = double(loader.templates().size());
}
BENCHMARK(BM_LoadEveryShippedTemplate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
