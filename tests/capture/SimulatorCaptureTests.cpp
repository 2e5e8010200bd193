/*
 * Takes screenshots through SimulatorCommands with a scripted simctl that writes real PNG files. A
 * capture lists the screens, has the tool write into a staging folder inside the device's data,
 * and then puts the chosen image into the screenshots folder. The tests check the result, both
 * folders and the recorded arguments, so a file left in staging shows up as a failure. The fixture
 * sets the sandbox variable, which keeps the runs to the direct tool.
 */
#include "CapturePrinters.h"
#include "FakeSimulator.h"
#include "capture/SimctlLog.h"
#include "capture/SimulatorCommands.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

const QString captureUdid = "AAAA-1111";

// Imitates the tool's screen list, numbered from 1. The multi-argument arg() replaces the markers
// in one pass, so a screen name that itself contains a marker is not expanded again.
QString enumerateOutput(const std::vector<std::pair<QString, QString>> &screens)
{
    QString out;
    int i = 1;
    for (const auto &[name, size] : screens)
        out += QString("(%1) %2:\n    Device Name: %2\n    Screen Type: Integrated\n    Pixel Size: %3\n")
                   .arg(QString::number(i++), name, size);
    return out;
}

// An "arg" of -1 picks the last argument, where the screenshot command has its output path, so the
// same rule works with and without --display.
QJsonObject pngRule(const QStringList &args, int w, int h, const QString &color)
{
    QJsonObject rule = FakeSimulator::rule(args);
    rule["png"] = QJsonObject { { "arg", -1 }, { "width", w }, { "height", h }, { "color", color } };
    return rule;
}

class SimulatorCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this, a failing direct tool would lead to the xcrun steps and change the
        // expected texts. It is set for the whole process, so TearDown() has to clear it.
        qputenv("APP_SANDBOX_CONTAINER_ID", "test");
        fake.addDevice(captureUdid);
    }
    void TearDown() override { qunsetenv("APP_SANDBOX_CONTAINER_ID"); }

    SimulatorCommands commands() const
    {
        return SimulatorCommands({ SimctlInvoker(fake.xcrunPath()), screenshots.path() });
    }
    QString staging() const
    {
        return fake.developerFolder() + "/CoreSimulator/Devices/" + captureUdid + "/data/tmp/GlimmetCaptureStaging";
    }
    // A folder that does not exist also lists as empty, so this works before the first capture has
    // made it.
    QStringList stagedFiles() const { return QDir(staging()).entryList(QDir::Files); }
    QStringList savedFiles() const { return QDir(screenshots.path()).entryList(QDir::Files); }

    CommandResult<QString> capture(const std::optional<QString> &localization = std::nullopt)
    {
        return commands().takeScreenshot(captureUdid, fake.xcodePath(), fake.developerFolder(), localization);
    }

    FakeSimulator fake;
    QTemporaryDir screenshots;
};

} // namespace

TEST_F(SimulatorCaptureTest, OneScreenIsCapturedWithFourArgumentsIntoTheScreenshotsFolder)
{
    // A failed screen list does not stop the capture: it goes on as if there were one screen,
    // without --display.
    for (const bool enumerationFails : { false, true }) {
        SCOPED_TRACE(enumerationFails ? "enumeration fails" : "one screen");
        fake.installDirect({
            FakeSimulator::rule(
                { "io", "*", "enumerate" }, enumerationFails ? 1 : 0, enumerateOutput({ { "iPhone", "{30, 60}" } })),
            pngRule({ "io", "*", "screenshot", "*" }, 30, 60, "#3366cc"),
        });
        const auto result = capture();
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << ::testing::PrintToString(result);
        const QString path = std::get<QString>(result);
        EXPECT_EQ(QFileInfo(path).path(), screenshots.path());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("sim_screenshot_" + captureUdid + "_"));
        EXPECT_EQ(QImage(path).size(), QSize(30, 60));
        const auto calls = fake.directCalls();
        ASSERT_GE(calls.size(), 2u);
        // The screenshot is the last call, after the enumeration.
        const QStringList argv = calls.back().argv;
        ASSERT_EQ(argv.size(), 4);
        EXPECT_EQ(argv.mid(0, 3), (QStringList { "io", captureUdid, "screenshot" }));
        // The tool is told to write into staging and not into the screenshots folder. The file
        // reaches its final place afterwards, which is why staging must be empty here.
        EXPECT_EQ(QFileInfo(argv[3]).path(), staging());
        EXPECT_TRUE(stagedFiles().isEmpty());
        QFile::remove(path);
        // The second pass installs the tool again, but that does not clear the log, so the old
        // calls would still be counted.
        QFile::remove(fake.directToolPath() + ".log");
    }
}

TEST_F(SimulatorCaptureTest, OfTwoScreensTheLitOneIsKeptWhenTheLargerIsDark)
{
    // Inner has 6400 pixels and Cover 800, so size alone would pick Inner. Its image is black, so
    // the smaller lit screen is kept.
    fake.installDirect({
        FakeSimulator::rule(
            { "io", "*", "enumerate" }, 0, enumerateOutput({ { "Inner", "{80, 80}" }, { "Cover", "{20, 40}" } })),
        pngRule({ "io", "*", "screenshot", "--display", "Inner", "*" }, 80, 80, "#000000"),
        pngRule({ "io", "*", "screenshot", "--display", "Cover", "*" }, 20, 40, "#ffcc00"),
    });
    std::vector<QString> lines;
    SimctlLog::setListener([&](const QString &l) { lines.push_back(l); });
    const auto result = capture();
    // The listener refers to the local vector, so it is removed before an assertion can leave the
    // test.
    SimctlLog::setListener({});
    ASSERT_TRUE(std::holds_alternative<QString>(result)) << ::testing::PrintToString(result);
    EXPECT_EQ(QImage(std::get<QString>(result)).size(), QSize(20, 40));
    EXPECT_TRUE(stagedFiles().isEmpty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "simctl kept screen Cover 20x40 of [\"Inner (dark)\", \"Cover\"]"),
        lines.end());
    EXPECT_EQ(lines.back(), "simctl success. Strategy=screen Cover Saved: " + std::get<QString>(result));
}

TEST_F(SimulatorCaptureTest, EveryScreenDarkLeavesNothingBehind)
{
    // The colour is not pure black, so this also shows that nearly black counts as dark. One rule
    // serves both screens, because the pattern takes any display name.
    fake.installDirect({
        FakeSimulator::rule(
            { "io", "*", "enumerate" }, 0, enumerateOutput({ { "Inner", "{8, 8}" }, { "Cover", "{2, 4}" } })),
        pngRule({ "io", "*", "screenshot", "--display", "*", "*" }, 8, 8, "#020202"),
    });
    EXPECT_EQ(capture(),
        (CommandResult<QString>(CommandError::processFailed(
            "Every screen on this simulator is dark. Open or close the device so the screen you want "
            "to capture is on, then try again."))));
    EXPECT_TRUE(stagedFiles().isEmpty());
    EXPECT_TRUE(savedFiles().isEmpty());
}

TEST_F(SimulatorCaptureTest, NoFileProduced)
{
    fake.installDirect({
        FakeSimulator::rule({ "io", "*", "enumerate" }, 1),
        FakeSimulator::rule({ "io", "*", "screenshot", "*" }, 0),
    });
    // An exit code of 0 is not enough: the file must exist as well.
    EXPECT_EQ(capture(),
        (CommandResult<QString>(
            CommandError::processFailed("Glimmet asked Simulator for a screenshot, but no image file was produced."))));

    // Of several screens, one that writes nothing is only a failure-list entry.
    fake.installDirect({
        FakeSimulator::rule({ "io", "*", "enumerate" }, 0, enumerateOutput({ { "A", "{8, 8}" }, { "B", "{2, 4}" } })),
        FakeSimulator::rule({ "io", "*", "screenshot", "--display", "A", "*" }, 0),
        FakeSimulator::rule({ "io", "*", "screenshot", "--display", "B", "*" }, 1, "", "no display"),
    });
    // Screen A exits with 0 but writes no file and no text, so it gets the fixed "No output"
    // sentence, while B gives its stderr. With several screens, the reasons are listed one per
    // line after the screen's name.
    EXPECT_EQ(capture(),
        (CommandResult<QString>(CommandError::processFailed(
            "Error taking screenshot.\nDetails: A: No output received from simctl.\nB: no display"))));
    EXPECT_TRUE(savedFiles().isEmpty());
}

TEST_F(SimulatorCaptureTest, ToolFailureAndTimeOutTexts)
{
    fake.installDirect({
        FakeSimulator::rule({ "io", "*", "enumerate" }, 1),
        FakeSimulator::rule({ "io", "*", "screenshot", "*" }, 9, "out", "booted device not found"),
    });
    // The tool wrote different texts to stderr and stdout, so both appear under their headings.
    EXPECT_EQ(capture(),
        (CommandResult<QString>(CommandError::processFailed(
            "Error taking screenshot (Code: 9).\nDetails: stderr:\nbooted device not found\n\nstdout:\nout"))));
    EXPECT_TRUE(stagedFiles().isEmpty());
}

TEST_F(SimulatorCaptureTest, LocalizationInTheFileNameStaysInsideTheFolders)
{
    struct Case {
        std::optional<QString> localization;
        QString suffix;
    };
    // The localization is added after an underscore, and dots, slashes and spaces in it become
    // underscores, while hyphens and underscores stay. For "../x" that gives one separator, three
    // replaced characters and the x: "____x".
    const std::vector<Case> cases = {
        { std::nullopt, "" },
        { QString("zh-Hans"), "_zh-Hans" },
        { QString("en_GB"), "_en_GB" },
        { QString("../x"), "____x" },
        { QString("a/b c"), "_a_b_c" },
    };
    fake.installDirect({
        FakeSimulator::rule({ "io", "*", "enumerate" }, 1),
        pngRule({ "io", "*", "screenshot", "*" }, 4, 4, "#ffffff"),
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix.toStdString());
        const auto result = capture(c.localization);
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << ::testing::PrintToString(result);
        const QFileInfo saved(std::get<QString>(result));
        EXPECT_EQ(saved.path(), screenshots.path());
        EXPECT_TRUE(saved.fileName().endsWith(c.suffix + ".png")) << saved.fileName().toStdString();
        const QString stagedArg = fake.directCalls().back().argv.last();
        EXPECT_EQ(QFileInfo(stagedArg).path(), staging());
        // The staged and the saved file share one name, so a slash left in the localization would
        // have moved both out of their folders.
        EXPECT_EQ(QFileInfo(stagedArg).fileName(), saved.fileName());
    }
    // Five captures leave five files, so no capture has replaced an earlier one.
    EXPECT_EQ(savedFiles().size(), cases.size());
}

TEST_F(SimulatorCaptureTest, WithoutADeveloperFolderStagingIsPrivate)
{
    const auto folder = commands().stagingDirectory(captureUdid, std::nullopt);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->endsWith("/SimulatorCaptureStaging"));
    // Masking with the group and other read bits must leave nothing, so other users cannot list
    // the folder.
    EXPECT_EQ(QFileInfo(*folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // A UDID that is not a single name cannot reach outside the Developer folder.
    const auto escaped = commands().stagingDirectory("../../escape", fake.developerFolder());
    ASSERT_TRUE(escaped);
    // The bad UDID is not reported as an error. It gets the same private folder as a call without
    // a Developer folder.
    EXPECT_EQ(*escaped, *folder);
}
