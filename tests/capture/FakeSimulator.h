#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

// A fake Xcode.app, a fake xcrun and a fake Developer folder around copies of the
// scripted simctl stand-in, in a folder of their own.
class FakeSimulator
{
public:
    FakeSimulator();

    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] QString xcodePath() const { return root() + QStringLiteral("/Xcode.app"); }
    [[nodiscard]] QString directToolPath() const;
    [[nodiscard]] QString xcrunPath() const { return root() + QStringLiteral("/bin/xcrun"); }
    [[nodiscard]] QString developerFolder() const { return root() + QStringLiteral("/Developer"); }

    // Installs the stand-in as the Xcode's simctl and as xcrun, each with its rules.
    void installDirect(const QJsonArray &rules);
    void installXcrun(const QJsonArray &rules);
    // A simctl that is present but cannot be run.
    void installNonExecutableDirect();

    struct Call {
        QStringList argv;
        qint64 pid = 0;
        QJsonObject env;
    };
    [[nodiscard]] std::vector<Call> directCalls() const { return calls(directToolPath()); }
    [[nodiscard]] std::vector<Call> xcrunCalls() const { return calls(xcrunPath()); }

    // A device folder with a device.plist (and, when given, the simulator's languages).
    void addDevice(const QString &udid, const QStringList &appleLanguages = {});

    // One rule: argument patterns ("*" one, "**" the rest) and what to answer.
    static QJsonObject rule(
        const QStringList &args, int exitCode = 0, const QString &out = {}, const QString &err = {});

private:
    static void install(const QString &path, const QJsonArray &rules);
    static std::vector<Call> calls(const QString &toolPath);

    QTemporaryDir m_dir;
};
