/*
 * Builds the fake Xcode on disk and reads back what was run in it. A tool is a copy of one
 * prebuilt program with two files beside it: install() writes the rules to "<tool>.json", and
 * calls() parses the tool's own record in "<tool>.log". Since the state is in files next to the
 * tool, a test can look at calls made by child processes after they have ended.
 */
#include "FakeSimulator.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

FakeSimulator::FakeSimulator()
    : m_dir(QDir::tempPath() + QStringLiteral("/glimmet-fake-sim-XXXXXX"))
{
}

QString FakeSimulator::directToolPath() const
{
    return xcodePath() + QStringLiteral("/Contents/Developer/usr/bin/simctl");
}

QJsonObject FakeSimulator::rule(const QStringList &args, int exitCode, const QString &out, const QString &err)
{
    return QJsonObject { { QStringLiteral("args"), QJsonArray::fromStringList(args) },
        { QStringLiteral("exit"), exitCode }, { QStringLiteral("stdout"), out }, { QStringLiteral("stderr"), err } };
}

void FakeSimulator::install(const QString &path, const QJsonArray &rules)
{
    QDir().mkpath(QFileInfo(path).path());
    // QFile::copy() refuses to overwrite, so a second install in the same test would fail without
    // this. The rules file is truncated below, but the call log is left alone, so calls from
    // before a reinstall are still counted.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(GLIMMET_FAKE_SIMCTL), path));
    // Sets the owner's execute bit explicitly, so running the copy does not depend on the mode of
    // the source file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile scenario(path + QStringLiteral(".json"));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly | QIODevice::Truncate));
    scenario.write(QJsonDocument(QJsonObject { { QStringLiteral("rules"), rules } }).toJson());
}

void FakeSimulator::installDirect(const QJsonArray &rules)
{
    install(directToolPath(), rules);
}

void FakeSimulator::installXcrun(const QJsonArray &rules)
{
    install(xcrunPath(), rules);
}

void FakeSimulator::installNonExecutableDirect()
{
    QDir().mkpath(QFileInfo(directToolPath()).path());
    QFile file(directToolPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // Leaves out the execute bit, so the file exists but cannot be started.
    QFile::setPermissions(directToolPath(), QFile::ReadOwner | QFile::WriteOwner);
}

std::vector<FakeSimulator::Call> FakeSimulator::calls(const QString &toolPath)
{
    std::vector<Call> result;
    QFile log(toolPath + QStringLiteral(".log"));
    // No log means the tool was never run, which counts as zero calls and not as an error.
    if (!log.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray &line : log.readAll().split('\n')) {
        // The log has one JSON object per line, so splitting after the last newline gives an empty
        // piece.
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Call call;
        for (const QJsonValue &a : o.value(QStringLiteral("argv")).toArray())
            call.argv << a.toString();
        call.pid = o.value(QStringLiteral("pid")).toInteger();
        call.env = o.value(QStringLiteral("env")).toObject();
        result.push_back(call);
    }
    return result;
}

void FakeSimulator::addDevice(const QString &udid, const QStringList &appleLanguages)
{
    const QString device = developerFolder() + QStringLiteral("/CoreSimulator/Devices/") + udid;
    QDir().mkpath(device + QStringLiteral("/data/Library/Preferences"));
    QFile plist(device + QStringLiteral("/device.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>UDID</key><string>"
        + udid.toUtf8() + "</string></dict></plist>\n");
    // Without languages no preferences file is written, so the device looks like one whose
    // language was never set.
    if (appleLanguages.isEmpty())
        return;
    QFile prefs(device + QStringLiteral("/data/Library/Preferences/.GlobalPreferences.plist"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>AppleLanguages</key><array>";
    for (const QString &l : appleLanguages)
        body += "<string>" + l.toUtf8() + "</string>";
    body += "</array></dict></plist>\n";
    prefs.write(body);
}
