// Starts the real glimmet program, driven by its automation steps, and checks what it
// leaves on disk.
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/DefaultArtboardSize.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "tests/smoke/QuickLookReading.h"
#include "tests/support/SpinUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct GlimmetRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// Runs glimmet with `steps` and `arguments`, on the X server of the test command when
// there is one.
GlimmetRun runGlimmet(const QString &steps, const QStringList &arguments = {}, const QProcessEnvironment &extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert(QStringLiteral("GLIMMET_AUTOMATION"), steps);
    if (environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GLIMMET_EXECUTABLE), arguments);
    GlimmetRun run;
    if (!process.waitForFinished(int(TestSupport::hangBound.count()))) {
        const bool started = process.error() != QProcess::FailedToStart;
        process.kill();
        process.waitForFinished();
        run.errors = started ? QStringLiteral("glimmet did not finish")
                             : QStringLiteral("glimmet did not start: ") + process.errorString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

TEST(GlimmetSmoke, CreatesSavesQuitsAndReopensADocument)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Smoke.glimmet"));

    const GlimmetRun created
        = runGlimmet(QStringLiteral("wait-shown;new;add-artboards:3;wait-shown;save-as:%1;report;quit")
                         .arg(folder.filePath(QStringLiteral("Smoke"))));
    ASSERT_EQ(created.exitCode, 0) << created.errors.toStdString();
    EXPECT_FALSE(created.errors.contains(QStringLiteral("error:"))) << created.errors.toStdString();
    EXPECT_EQ(created.lines.value(0), QStringLiteral("shown welcome"));
    EXPECT_TRUE(created.lines.contains(QStringLiteral("document Smoke artboards=3 modified=0 path=%1").arg(package)))
        << created.lines.join(QLatin1Char('\n')).toStdString();

    // On disk: a package folder with its document, readable by the model.
    ASSERT_TRUE(QFileInfo(package).isDir());
    ASSERT_TRUE(QFile::exists(package + QStringLiteral("/Document.json")));
    EXPECT_EQ(GlimmetDocument::open(package)->viewModel()->artboards().size(), 3u);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
        == QStringList { QStringLiteral("Smoke.glimmet") })
        << "no temporary files are left beside the package";

    const GlimmetRun reopened = runGlimmet(QStringLiteral("wait-shown;report;quit"), { package });
    ASSERT_EQ(reopened.exitCode, 0) << reopened.errors.toStdString();
    EXPECT_EQ(reopened.lines,
        (QStringList { QStringLiteral("shown document Smoke"), QStringLiteral("welcome 0"),
            QStringLiteral("document Smoke artboards=3 modified=0 path=%1").arg(package) }));
}

// The benchmark document of device boards: each board of the default size holds the one
// device a new board starts with, and the program draws them all.
TEST(GlimmetSmoke, AddsArtboardsThatHoldTheDefaultDevice)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Devices.glimmet"));
    const GlimmetRun created = runGlimmet(QStringLiteral("new;add-artboards:1;add-device-artboards:2;save-as:%1;quit")
                                              .arg(folder.filePath(QStringLiteral("Devices"))));
    ASSERT_EQ(created.exitCode, 0) << created.errors.toStdString();
    EXPECT_FALSE(created.errors.contains(QStringLiteral("error:"))) << created.errors.toStdString();

    const auto document = GlimmetDocument::open(package);
    ASSERT_TRUE(document);
    const auto &artboards = document->viewModel()->artboards();
    ASSERT_EQ(artboards.size(), 3u);
    EXPECT_TRUE(artboards[0]->models().empty());
    for (std::size_t i = 1; i < artboards.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(artboards[i]->models().size(), 1u);
        EXPECT_EQ(artboards[i]->models().front()->assetName(), QStringLiteral("iPhone15ProMax"));
        EXPECT_EQ(artboards[i]->size(), defaultArtboardSceneSize());
    }
    EXPECT_NE(artboards[1]->models().front()->id(), artboards[2]->models().front()->id());

    const GlimmetRun drawn = runGlimmet(QStringLiteral("wait-shown;wait-drawn;quit"), { package });
    ASSERT_EQ(drawn.exitCode, 0) << drawn.errors.toStdString();
    EXPECT_EQ(drawn.lines,
        (QStringList { QStringLiteral("shown document Devices"), QStringLiteral("drawn document Devices") }));
}

// Saving and quitting at once (Ctrl+S, then Ctrl+Q) leaves a package whose Quick Look files
// the file manager's programs read, of the state just saved: a new document saved once it is
// drawn or before, and a package opened, edited and saved over.
TEST(GlimmetSmoke, ASaveRightBeforeQuittingLeavesQuickLookFilesOfTheSavedState)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Quick.glimmet"));
    const QString saveAs = QStringLiteral("save-as:") + folder.filePath(QStringLiteral("Quick"));
    struct Case {
        const char *what;
        QString steps;
        QStringList arguments;
        int artboards;
    };
    const Case cases[] = {
        { "saved once drawn", QStringLiteral("new;add-device-artboards:2;wait-drawn;%1;quit").arg(saveAs), {}, 2 },
        { "saved before drawn", QStringLiteral("new;add-device-artboards:1;%1;quit").arg(saveAs), {}, 1 },
        { "opened, edited and saved over", QStringLiteral("wait-shown;add-artboards:2;save;quit"), { package }, 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const GlimmetRun run = runGlimmet(c.steps, c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_EQ(GlimmetDocument::open(package)->viewModel()->artboards().size(), std::size_t(c.artboards));
        const QuickLookShown shown = readQuickLook(package);
        EXPECT_EQ(shown.thumbnail.size(), QSize(256, 256)) << shown.errors.toStdString();
        // The cover, then one page per artboard.
        EXPECT_EQ(shown.previewPages, 1 + c.artboards) << shown.errors.toStdString();
    }
}

// A save whose previews are not drawn yet keeps those of the state saved before in the package:
// the program ended at once after it (as a logout's SIGTERM ends it) leaves Quick Look files of
// a saved state, never none.
TEST(GlimmetSmoke, AProgramEndedRightAfterASaveLeavesQuickLookFilesOfASavedState)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Ended.glimmet"));
    const GlimmetRun created = runGlimmet(
        QStringLiteral("new;add-artboards:2;wait-drawn;save-as:%1;quit").arg(folder.filePath(QStringLiteral("Ended"))));
    ASSERT_EQ(created.exitCode, 0) << created.errors.toStdString();
    ASSERT_EQ(readQuickLook(package).previewPages, 3);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GLIMMET_AUTOMATION"), QStringLiteral("wait-shown;add-artboards:1;save;report"));
    if (environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GLIMMET_EXECUTABLE), { package });
    QString output;
    ASSERT_TRUE(TestSupport::spinUntil([&] {
        process.waitForReadyRead(20);
        output += QString::fromUtf8(process.readAllStandardOutput());
        return output.contains(QStringLiteral("document Ended artboards=3 modified=0"));
    })) << output.toStdString();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(int(TestSupport::hangBound.count())));

    ASSERT_EQ(GlimmetDocument::open(package)->viewModel()->artboards().size(), 3u);
    const QuickLookShown shown = readQuickLook(package);
    EXPECT_EQ(shown.thumbnail.size(), QSize(256, 256)) << shown.errors.toStdString();
    // The cover and the pages of the state saved before, or of the one just saved.
    EXPECT_TRUE(shown.previewPages == 3 || shown.previewPages == 4) << shown.previewPages;
}

TEST(GlimmetSmoke, APathThatIsNotAProjectShowsAnErrorAndTheWelcomeWindow)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const GlimmetRun run = runGlimmet(QStringLiteral("wait-shown;report;quit"), { file.fileName() });
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("notes.txt"))) << run.errors.toStdString();
    EXPECT_EQ(run.lines, (QStringList { QStringLiteral("shown welcome"), QStringLiteral("welcome 1") }));
}

// The options the command line answers by itself end the program at once; no thread of a
// start may be running into the teardown. With a cloud model set up, whose older key the
// start carries over on the thread pool, a quarter of such runs crashed.
TEST(GlimmetSmoke, VersionHelpAndAnUnknownOptionEndTheProgramCleanly)
{
    QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("Glimmet")));
    {
        QSettings settings(config.filePath(QStringLiteral("Glimmet/Glimmet.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("translation.cloud.configs"),
            QByteArray(R"([{"baseURL":"https://api.openai.com","enabled":true,)"
                       R"("id":"8BB44A37-2444-4A31-A1E0-4B3B59A63545","model":"gpt-5.6-terra","name":"OpenAI",)"
                       R"("preset":"openAI","temperature":0.35}])"));
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    struct Case {
        QString option;
        int exitCode;
        QString line;
    };
    const std::vector<Case> cases {
        { QStringLiteral("--version"), 0, QStringLiteral("Glimmet " GLIMMET_VERSION) },
        { QStringLiteral("--help"), 0, QStringLiteral("Glimmet designs App Store screenshots.") },
        { QStringLiteral("--no-such-option"), 1, {} },
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 8; ++i) {
            const GlimmetRun run = runGlimmet({}, { c.option }, environment);
            ASSERT_EQ(run.exitCode, c.exitCode)
                << c.option.toStdString() << " run " << i << ": " << run.errors.toStdString();
            if (!c.line.isEmpty()) {
                EXPECT_TRUE(run.lines.contains(c.line)) << run.lines.join(QLatin1Char('\n')).toStdString();
            }
        }
    }
}
