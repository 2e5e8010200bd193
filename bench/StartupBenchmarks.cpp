// Process start to the first window on screen: the welcome window of a bare launch,
// and a document window once a 30-artboard project has loaded. Each run starts the
// real glimmet program with a private home and stops it after the window shows.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir &home()
{
    static QTemporaryDir folder;
    return folder;
}

QProcessEnvironment environment(const QString &steps)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString root = home().path();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("GLIMMET_AUTOMATION"), steps);
    // On a real X server when there is one; offscreen otherwise.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        environment.contains(QStringLiteral("DISPLAY")) ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    return environment;
}

// Seconds from starting glimmet to its line "shown <what>"; negative when it never came.
double timeToShown(const QStringList &arguments, const QByteArray &what)
{
    QProcess process;
    process.setProcessEnvironment(environment(QStringLiteral("wait-shown;quit")));
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(GLIMMET_EXECUTABLE), arguments);
    double seconds = -1;
    while (process.waitForReadyRead(60000)) {
        if (process.readAll().contains("shown " + what)) {
            seconds = double(timer.nsecsElapsed()) / 1e9;
            break;
        }
    }
    if (!process.waitForFinished(60000))
        process.kill();
    process.waitForFinished();
    return seconds;
}

const QString &thirtyArtboardProject()
{
    static const QString path = [] {
        const QString base = home().filePath(QStringLiteral("Thirty"));
        QProcess process;
        process.setProcessEnvironment(environment(QStringLiteral("new;add-artboards:30;save-as:%1;quit").arg(base)));
        process.start(QStringLiteral(GLIMMET_EXECUTABLE));
        process.waitForFinished(120000);
        return base + QStringLiteral(".glimmet");
    }();
    return path;
}

void measure(benchmark::State &state, const QStringList &arguments, const QByteArray &what)
{
    for (auto _ : state) {
        const double seconds = timeToShown(arguments, what);
        if (seconds < 0) {
            state.SkipWithError("glimmet did not show the window");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartToWelcomeWindowShown(benchmark::State &state)
{
    measure(state, {}, "welcome");
}
BENCHMARK(BM_StartToWelcomeWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartToThirtyArtboardDocumentShown(benchmark::State &state)
{
    measure(state, { thirtyArtboardProject() }, "document");
}
BENCHMARK(BM_StartToThirtyArtboardDocumentShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
