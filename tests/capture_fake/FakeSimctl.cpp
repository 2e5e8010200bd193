// A scripted stand-in for simctl and xcrun in the capture tests. Installed as copies of
// this program; each copy reads the scenario "<own path>.json" and appends one JSON line
// per run (argv, pid and the variables simctl cares about) to "<own path>.log".
//
// Scenario: {"rules": [{"args": ["io", "*", "screenshot", "**"], "stdout": "...",
//   "stderr": "...", "stdoutHex": "ff", "exit": 0, "delayMs": 0, "ignoreTerm": false,
//   "unlessEnv": "DEVELOPER_DIR",
//   "png": {"arg": -1, "width": 40, "height": 80, "color": "#336699"}}]}
// "*" matches one argument and "**" the rest; the first matching rule answers. A copy
// named "xcrun" expects "simctl" first and matches the arguments after it.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

bool fakeArgsMatch(const QJsonArray &patterns, const QStringList &args)
{
    qsizetype i = 0;
    for (const QJsonValue &p : patterns) {
        const QString pattern = p.toString();
        if (pattern == QLatin1String("**"))
            return true;
        if (i >= args.size())
            return false;
        if (pattern != QLatin1String("*") && pattern != args[i])
            return false;
        ++i;
    }
    return i == args.size();
}

void fakeWrite(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const QString selfPath = QString::fromStdString(self);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QJsonObject entry;
    entry[QStringLiteral("argv")] = QJsonArray::fromStringList(args);
    entry[QStringLiteral("pid")] = qint64(getpid());
    QJsonObject env;
    for (const char *name : { "DEVELOPER_DIR", "PATH", "LANG", "LC_ALL" }) {
        if (qEnvironmentVariableIsSet(name))
            env[QLatin1String(name)] = qEnvironmentVariable(name);
    }
    entry[QStringLiteral("env")] = env;
    QFile log(selfPath + QStringLiteral(".log"));
    if (log.open(QIODevice::Append)) {
        log.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
        log.close();
    }

    if (std::filesystem::path(self).filename() == "xcrun") {
        if (args.isEmpty() || args.first() != QLatin1String("simctl")) {
            fakeWrite(stderr, "xcrun: error: unknown tool\n");
            return 72;
        }
        args.removeFirst();
    }

    QFile scenarioFile(selfPath + QStringLiteral(".json"));
    QJsonObject scenario;
    if (scenarioFile.open(QIODevice::ReadOnly))
        scenario = QJsonDocument::fromJson(scenarioFile.readAll()).object();

    for (const QJsonValue &value : scenario.value(QStringLiteral("rules")).toArray()) {
        const QJsonObject rule = value.toObject();
        if (!fakeArgsMatch(rule.value(QStringLiteral("args")).toArray(), args))
            continue;
        const QString unlessEnv = rule.value(QStringLiteral("unlessEnv")).toString();
        if (!unlessEnv.isEmpty() && qEnvironmentVariableIsSet(unlessEnv.toLocal8Bit().constData()))
            continue;
        if (rule.value(QStringLiteral("ignoreTerm")).toBool())
            std::signal(SIGTERM, SIG_IGN);
        fakeWrite(stdout, rule.value(QStringLiteral("stdout")).toString().toUtf8());
        fakeWrite(stdout, QByteArray::fromHex(rule.value(QStringLiteral("stdoutHex")).toString().toLatin1()));
        fakeWrite(stderr, rule.value(QStringLiteral("stderr")).toString().toUtf8());
        const int delayMs = rule.value(QStringLiteral("delayMs")).toInt();
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // Working all along, as a tool on a busy machine is: its own CPU time, however long
        // the machine keeps it waiting for a core.
        const int busyMs = rule.value(QStringLiteral("busyMs")).toInt();
        for (const std::clock_t start = std::clock();
             busyMs > 0 && (std::clock() - start) * 1000 < busyMs * CLOCKS_PER_SEC;)
            ;
        const QJsonObject png = rule.value(QStringLiteral("png")).toObject();
        if (!png.isEmpty()) {
            qsizetype index = png.value(QStringLiteral("arg")).toInt(-1);
            if (index < 0)
                index += args.size();
            if (index >= 0 && index < args.size()) {
                QImage image(png.value(QStringLiteral("width")).toInt(10),
                    png.value(QStringLiteral("height")).toInt(20), QImage::Format_ARGB32);
                image.fill(QColor(png.value(QStringLiteral("color")).toString(QStringLiteral("#336699"))));
                image.save(args[index], "PNG");
            }
        }
        return rule.value(QStringLiteral("exit")).toInt(0);
    }
    fakeWrite(stderr, "fake simctl: no rule for " + args.join(QLatin1Char(' ')).toUtf8() + "\n");
    return 1;
}
