// The settings window's first show: made, shown at its General page and drawn once.
#include "app/services/AppServices.h"
#include "app/settings/SettingsPages.h"
#include "platform/gui/ProcessDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_SettingsWindowFirstShow(benchmark::State &state)
{
    for (auto _ : state) {
        SettingsRouter router;
        SettingsWindow window(applicationSettingsPages(), router);
        window.show();
        const QImage drawn = window.grab().toImage();
        benchmark::DoNotOptimize(drawn.constBits());
        state.PauseTiming();
        window.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsWindowFirstShow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own, so the settings read and written are the benchmark's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    applyProcessDefaultsBeforeApplication();
    QApplication app(argc, argv);
    applyProcessDefaults();
    AppServices::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppServices::reset();
    return 0;
}
