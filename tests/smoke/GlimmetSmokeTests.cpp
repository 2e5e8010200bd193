// Starts the real glimmet program, driven by its automation steps, and checks what it
// leaves on disk.
#include "canvas/GlimmetDocument.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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
GlimmetRun runGlimmet(const QString &steps, const QStringList &arguments = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GLIMMET_AUTOMATION"), steps);
    if (environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GLIMMET_EXECUTABLE), arguments);
    GlimmetRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("glimmet did not finish");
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
