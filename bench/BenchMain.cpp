// The main of every benchmark program: a GUI application object (offscreen unless a
// platform is chosen), then Google Benchmark.
#include "platform/GlyphCacheLimit.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the application does, so that text costs what it costs there.
    raiseGlyphCacheLimit();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
