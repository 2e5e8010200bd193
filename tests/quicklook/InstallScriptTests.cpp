// scripts/install as a user runs it, into a temporary prefix: the desktop finds the
// program, its document type and its thumbnailer, and --uninstall takes back exactly that.
#if defined(GLIMMET_SOURCE_DIR) && defined(GLIMMET_BUILD_DIR)

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ScriptRun {
    int exitCode = -1;
    QByteArray output;
};

ScriptRun runInstall(const QString &prefix, const QStringList &extra = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GLIMMET_INSTALL_FROM"), QStringLiteral(GLIMMET_BUILD_DIR));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(GLIMMET_SOURCE_DIR "/scripts/install"), QStringList { "--prefix", prefix } + extra);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll() };
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSet<QString> filesUnder(const QString &root)
{
    QSet<QString> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QDir(root).relativeFilePath(it.next()));
    return files;
}

// The value of `key=` in a desktop-entry style file.
QString entryValue(const QString &text, const QString &key)
{
    const auto match
        = QRegularExpression(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// A saved package as the application lays it out, with its stored thumbnail.
QString savedPackage(const QTemporaryDir &home)
{
    const QString package = home.filePath(QStringLiteral("Launch Screens.glimmet"));
    QDir().mkpath(package + QStringLiteral("/QuickLook"));
    QFile document(package + QStringLiteral("/Document.json"));
    document.open(QIODevice::WriteOnly);
    document.write("{}");
    QImage thumbnail(1024, 1024, QImage::Format_ARGB32);
    thumbnail.fill(QColor(200, 40, 40));
    thumbnail.save(package + QStringLiteral("/QuickLook/Thumbnail.png"));
    return package;
}

} // namespace

TEST(InstallScript, InstallsTheDesktopEntryTypeIconAndThumbnailerAndUninstallsExactlyThem)
{
    QTemporaryDir home;
    const QString prefix = home.filePath(QStringLiteral("prefix"));
    QDir().mkpath(prefix + QStringLiteral("/share/applications"));
    // Something of the user's own beside the install, which --uninstall must leave.
    QFile own(prefix + QStringLiteral("/share/applications/other.desktop"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
    own.close();

    const ScriptRun installed = runInstall(prefix);
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();

    for (const char *program : { "glimmet", "glimmet-mcp", "glimmet-quicklook-preview", "glimmet-quicklook-thumbnail" })
        EXPECT_TRUE(QFileInfo(prefix + "/bin/" + program).isExecutable()) << program;
    EXPECT_TRUE(QFileInfo::exists(prefix + "/share/icons/hicolor/scalable/apps/glimmet.svg"));
    EXPECT_TRUE(QFileInfo::exists(prefix + "/share/glimmet/resources/links.json"));

    const QString desktop = readText(prefix + "/share/applications/glimmet.desktop");
    EXPECT_EQ(entryValue(desktop, "MimeType"), "application/x-glimmet-document;");
    EXPECT_EQ(entryValue(desktop, "Icon"), "glimmet");
    EXPECT_EQ(entryValue(desktop, "Exec"), prefix + "/bin/glimmet %F");

    // The MIME database of the prefix types a saved package by its name.
    const QString package = savedPackage(home);
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        const QString globs = readText(prefix + "/share/mime/globs2");
        const auto glob = QRegularExpression(
            QStringLiteral("^\\d+:application/x-glimmet-document:([^:\\n]+)"), QRegularExpression::MultilineOption)
                              .match(globs);
        ASSERT_TRUE(glob.hasMatch()) << globs.toStdString();
        EXPECT_TRUE(QRegularExpression::fromWildcard(glob.captured(1)).match(QFileInfo(package).fileName()).hasMatch());
        EXPECT_TRUE(QFileInfo::exists(prefix + "/share/mime/application/x-glimmet-document.xml"));
    }
    // The thumbnailer entry runs the installed program, as a file manager fills in its fields.
    const QString thumbnailer = readText(prefix + "/share/thumbnailers/glimmet.thumbnailer");
    EXPECT_EQ(entryValue(thumbnailer, "MimeType"), "application/x-glimmet-document;");
    QString command = entryValue(thumbnailer, "Exec");
    ASSERT_TRUE(command.startsWith(prefix + "/bin/glimmet-quicklook-thumbnail ")) << command.toStdString();
    EXPECT_TRUE(QFileInfo(entryValue(thumbnailer, "TryExec")).isExecutable());
    const QString output = home.filePath(QStringLiteral("thumbnail.png"));
    QStringList arguments = QProcess::splitCommand(command);
    for (QString &argument : arguments)
        argument.replace("%s", "128").replace("%i", package).replace("%o", output);
    QProcess thumbnail;
    thumbnail.start(arguments.takeFirst(), arguments);
    ASSERT_TRUE(thumbnail.waitForFinished(30000));
    EXPECT_EQ(thumbnail.exitCode(), 0) << thumbnail.readAllStandardError().toStdString();
    const QImage made(output);
    ASSERT_FALSE(made.isNull());
    EXPECT_LE(std::max(made.width(), made.height()), 128);
    EXPECT_EQ(made.pixelColor(made.width() / 2, made.height() / 2).red(), 200);

    // Uninstalling removes every installed file and leaves the user's own.
    const QString manifest = prefix + "/share/glimmet/install-manifest.txt";
    QStringList listed = readText(manifest).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(listed.isEmpty());
    const ScriptRun removed = runInstall(prefix, { "--uninstall" });
    ASSERT_EQ(removed.exitCode, 0) << removed.output.toStdString();
    for (const QString &file : listed)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(manifest));
    EXPECT_FALSE(QFileInfo::exists(prefix + "/share/glimmet"));
    EXPECT_TRUE(QFileInfo::exists(prefix + "/share/applications/other.desktop"));
    for (const QString &left : filesUnder(prefix)) {
        // Only the databases the desktop tools regenerate remain.
        EXPECT_TRUE(left.startsWith("share/mime/") || left == "share/applications/other.desktop"
            || left == "share/applications/mimeinfo.cache")
            << left.toStdString();
    }
    EXPECT_FALSE(filesUnder(prefix).contains("share/mime/application/x-glimmet-document.xml"));
}

#endif
