// The main of every benchmark program: the widget application object with the program's
// defaults (offscreen unless a platform is chosen), then Google Benchmark, so that drawing
// and text cost what they cost in the application.
#include "platform/gui/ProcessDefaults.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessDefaultsBeforeApplication();
    QApplication app(argc, argv);
    applyProcessDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
