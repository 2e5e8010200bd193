// The thumbnailer as a file manager runs it, once per file: process start to the PNG
// written, for a stored 1024 × 1024 thumbnail asked for at 256.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_QuickLookThumbnailProcess(benchmark::State &state)
{
    QTemporaryDir home;
    const QString package = home.filePath(QStringLiteral("Doc.glimmet"));
    QDir().mkpath(package + QStringLiteral("/QuickLook"));
    QImage stored(1024, 1024, QImage::Format_ARGB32);
    stored.fill(Qt::transparent);
    for (int y = 64; y < 960; ++y)
        for (int x = 64; x < 960; ++x)
            stored.setPixelColor(x, y, QColor::fromHsv((x + y) % 360, 160, 220));
    stored.save(package + QStringLiteral("/QuickLook/Thumbnail.png"));
    const QString output = home.filePath(QStringLiteral("thumb.png"));
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(GLIMMET_QUICKLOOK_THUMBNAIL),
            { QStringLiteral("-s"), QStringLiteral("256"), package, output });
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("the thumbnailer failed");
            return;
        }
    }
}
BENCHMARK(BM_QuickLookThumbnailProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
