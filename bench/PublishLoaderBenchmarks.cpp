#include "appstore/ui/ASCPublishLoader.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// One frame of the publish emblem as the sheet shows it (80 points, 14 particles, the
// app's icon) on a 2x display: still (reduced motion), breathing with the particle field,
// and in the success burst. The caches are made before the first frame, as the widget
// keeps them from frame to frame.
void BM_PaintPublishEmblemFrame(benchmark::State &state)
{
    using Loader = ASCPublishLoader;
    Loader::Scene scene;
    scene.size = 80;
    scene.particles = Loader::makeParticles(14);
    QImage icon(512, 512, QImage::Format_RGB32);
    icon.fill(qRgb(40, 90, 160));
    scene.icon = icon;
    scene.entranceStart = 1000;
    switch (state.range(0)) {
    case 0:
        scene.reduceMotion = true;
        state.SetLabel("still");
        break;
    case 1:
        state.SetLabel("breathing, particles");
        break;
    default:
        scene.successFlipStart = 1010;
        scene.modeChangedAt = 1010;
        scene.mode = Loader::Mode::success;
        state.SetLabel("success burst, particles");
        break;
    }
    const qreal ratio = 2;
    const int side = int(80 * Loader::canvasScale * ratio);
    QImage frame(side, side, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    Loader::FrameCache cache;
    double t = 1010.3;
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        Loader::paintFrame(painter, QRectF(0, 0, side / ratio, side / ratio), scene, t, cache);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
        // Frames 16 ms apart, kept inside the burst.
        t += 0.016;
        if (t > 1010.9)
            t = 1010.3;
    }
}
BENCHMARK(BM_PaintPublishEmblemFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
