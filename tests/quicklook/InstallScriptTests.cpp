// scripts/install as a user runs it, into a temporary prefix: the desktop finds the
// program, its document type and its thumbnailer, and --uninstall takes back exactly that.
#if defined(GLIMMET_SOURCE_DIR) && defined(GLIMMET_BUILD_DIR)

#include "tests/support/SpinUntil.h"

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
#include <optional>

namespace {

struct ScriptRun {
    int exitCode = -1;
    QByteArray output;
};

// The script as a user runs it; without a prefix it installs into `home`'s ~/.local, its data
// files into `dataHome` when given.
ScriptRun runScript(const QStringList &arguments, const QProcessEnvironment &changes = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GLIMMET_INSTALL_FROM"), QStringLiteral(GLIMMET_BUILD_DIR));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    for (const QString &key : changes.keys())
        environment.insert(key, changes.value(key));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(GLIMMET_SOURCE_DIR "/scripts/install"), arguments);
    if (!process.waitForFinished(int(TestSupport::hangBound.count()))) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll() };
}

ScriptRun runInstall(const QString &prefix, const QStringList &extra = {})
{
    return runScript(QStringList { "--prefix", prefix } + extra);
}

// An Exec value's arguments as the Desktop Entry rules read them: the key-file escapes first,
// then arguments split at spaces outside double quotes, inside which a backslash keeps the
// next of " ` $ and itself; "%%" is a percent sign, other field codes stay for the caller.
QStringList execArguments(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            unescaped += ' ';
            break;
        case 'n':
            unescaped += '\n';
            break;
        case 't':
            unescaped += '\t';
            break;
        case 'r':
            unescaped += '\r';
            break;
        case '\\':
            unescaped += '\\';
            break;
        default:
            unescaped += '\\';
            unescaped += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted && c == '\\' && i + 1 < unescaped.size() && QStringLiteral("\"`$\\").contains(unescaped[i + 1])) {
            current += unescaped[++i];
        } else if (c == '"') {
            quoted = !quoted;
            started = true;
        } else if (c == ' ' && !quoted) {
            if (started || !current.isEmpty())
                arguments << current.replace("%%", "%");
            current.clear();
            started = false;
        } else {
            current += c;
        }
    }
    if (started || !current.isEmpty())
        arguments << current.replace("%%", "%");
    return arguments;
}

// desktop-file-validate's complaints about the entry, or none when the tool is missing.
std::optional<QString> validatorComplaints(const QString &desktopFile)
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, { desktopFile });
    process.waitForFinished(int(TestSupport::hangBound.count()));
    return QString::fromUtf8(process.readAll()).trimmed();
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
    // A home with a space, and characters a shell or a sed expression would take apart.
    const QString prefix = home.filePath(QStringLiteral("Ann Lee & Co|prefix"));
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
    EXPECT_EQ(execArguments(entryValue(desktop, "Exec")), (QStringList { prefix + "/bin/glimmet", "%F" }));
    EXPECT_EQ(entryValue(desktop, "Categories"), "Graphics;2DGraphics;");
    if (const auto complaints = validatorComplaints(prefix + "/share/applications/glimmet.desktop")) {
        EXPECT_EQ(*complaints, "") << complaints->toStdString();
    }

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
    QStringList arguments = execArguments(entryValue(thumbnailer, "Exec"));
    ASSERT_FALSE(arguments.isEmpty());
    EXPECT_EQ(arguments.front(), prefix + "/bin/glimmet-quicklook-thumbnail");
    EXPECT_TRUE(QFileInfo(entryValue(thumbnailer, "TryExec")).isExecutable());
    const QString output = home.filePath(QStringLiteral("thumbnail.png"));
    for (QString &argument : arguments)
        argument.replace("%s", "128").replace("%i", package).replace("%o", output);
    QProcess thumbnail;
    thumbnail.start(arguments.takeFirst(), arguments);
    ASSERT_TRUE(thumbnail.waitForFinished(int(TestSupport::hangBound.count())));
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
        // In the user's own folder the desktop database is regenerated for what is left.
        EXPECT_TRUE(left == "share/applications/other.desktop" || left == "share/applications/mimeinfo.cache")
            << left.toStdString();
    }
    // The folders it made are gone with the files and the databases generated in them; the
    // user's own stays.
    for (const char *folder : { "bin", "share/thumbnailers", "share/icons", "share/mime" })
        EXPECT_FALSE(QFileInfo::exists(prefix + "/" + folder)) << folder;
    EXPECT_TRUE(QFileInfo::exists(prefix + "/share/applications"));
}

// The plain per-user install, as on most desktops: no XDG_DATA_HOME, or one the desktop
// ignores (empty or relative), puts the data files in ~/.local/share of a home whose name
// holds a space; --uninstall then leaves the home as it found it.
TEST(InstallScript, WithoutAUsableDataHomeTheDataFilesGoToTheLocalShareFolder)
{
    const std::optional<QString> dataHomes[] = { std::nullopt, QString(), QStringLiteral("relative/share") };
    for (const auto &dataHome : dataHomes) {
        SCOPED_TRACE(dataHome ? "XDG_DATA_HOME=" + dataHome->toStdString() : "XDG_DATA_HOME unset");
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("Ann Lee"));
        ASSERT_TRUE(QDir().mkpath(home));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), home);
        if (dataHome)
            environment.insert(QStringLiteral("XDG_DATA_HOME"), *dataHome);

        const ScriptRun installed = runScript({}, environment);
        ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
        const QString share = home + "/.local/share";
        for (const char *file : { "applications/glimmet.desktop", "icons/hicolor/scalable/apps/glimmet.svg",
                 "mime/packages/glimmet-document.xml", "thumbnailers/glimmet.thumbnailer" })
            EXPECT_TRUE(QFileInfo::exists(share + "/" + file)) << file;
        EXPECT_EQ(execArguments(entryValue(readText(share + "/applications/glimmet.desktop"), "Exec")),
            (QStringList { home + "/.local/bin/glimmet", "%F" }));

        const ScriptRun removed = runScript({ "--uninstall" }, environment);
        ASSERT_EQ(removed.exitCode, 0) << removed.output.toStdString();
        EXPECT_TRUE(QDir(home).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
    }
}

// A folder of the install replaced by a link to another place: --uninstall removes nothing
// through it, though the place holds a file of the same name.
TEST(InstallScript, UninstallNeverRemovesThroughALinkedFolder)
{
    QTemporaryDir root;
    const QString prefix = root.filePath(QStringLiteral("prefix"));
    const ScriptRun installed = runInstall(prefix);
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/scalable/apps"));
    QFile other(elsewhere + "/scalable/apps/glimmet.svg");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<svg/>");
    other.close();
    ASSERT_TRUE(QDir(prefix + "/share/icons/hicolor").removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, prefix + "/share/icons/hicolor"));

    const ScriptRun removed = runInstall(prefix, { "--uninstall" });
    ASSERT_EQ(removed.exitCode, 0) << removed.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/scalable/apps/glimmet.svg"));
    EXPECT_FALSE(QFileInfo::exists(prefix + "/bin/glimmet"));
}

// The per-user install puts the entry, the icon, the document type and the thumbnailer where
// the desktop looks for them, in XDG_DATA_HOME, and takes them back from there.
TEST(InstallScript, TheDataFilesGoToTheUsersDataHome)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("Ann Lee"));
    const QString dataHome = root.filePath(QStringLiteral("data & more"));
    QDir().mkpath(home);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);

    const ScriptRun installed = runScript({}, environment);
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    const QString local = home + "/.local";
    EXPECT_TRUE(QFileInfo(local + "/bin/glimmet").isExecutable());
    EXPECT_TRUE(QFileInfo::exists(local + "/share/glimmet/resources/links.json"));
    for (const char *file : { "applications/glimmet.desktop", "icons/hicolor/scalable/apps/glimmet.svg",
             "mime/packages/glimmet-document.xml", "thumbnailers/glimmet.thumbnailer" }) {
        EXPECT_TRUE(QFileInfo::exists(dataHome + "/" + file)) << file;
        EXPECT_FALSE(QFileInfo::exists(local + "/share/" + file)) << file;
    }
    EXPECT_FALSE(QFileInfo::exists(local + "/share/applications"));
    const QString desktop = readText(dataHome + "/applications/glimmet.desktop");
    EXPECT_EQ(execArguments(entryValue(desktop, "Exec")), (QStringList { local + "/bin/glimmet", "%F" }));
    const QString thumbnailer = readText(dataHome + "/thumbnailers/glimmet.thumbnailer");
    EXPECT_EQ(execArguments(entryValue(thumbnailer, "Exec")).value(0), local + "/bin/glimmet-quicklook-thumbnail");

    const ScriptRun removed = runScript({ "--uninstall" }, environment);
    ASSERT_EQ(removed.exitCode, 0) << removed.output.toStdString();
    EXPECT_EQ(filesUnder(root.path()), QSet<QString>());
    EXPECT_FALSE(QFileInfo::exists(dataHome));
    EXPECT_FALSE(QFileInfo::exists(local + "/bin"));
    EXPECT_FALSE(QFileInfo::exists(local + "/share/glimmet"));
    EXPECT_FALSE(QFileInfo::exists(dataHome + "/thumbnailers"));
    EXPECT_FALSE(QFileInfo::exists(dataHome + "/icons"));
}

// The data home in another spelling of ~/.local/share, or the home reached through a link: one
// folder by any name, so the install finishes, its entries name the installed programs, and
// --uninstall takes it all back.
TEST(InstallScript, TheLocalShareFolderInAnySpellingIsOneFolder)
{
    struct Row {
        const char *name;
        // The home as HOME names it, and the data home, from the temporary folder.
        const char *home;
        const char *dataHome;
    };
    const Row rows[] = {
        { "trailing slash", "Ann Lee", "Ann Lee/.local/share/" },
        { "dot folder", "Ann Lee", "Ann Lee/.local/./share" },
        { "doubled slashes", "Ann Lee", "Ann Lee//.local//share" },
        { "home through a link", "link to Ann", "Ann Lee/.local/share" },
        { "data home through a link", "Ann Lee", "link to Ann/.local/share" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        const QString real = root.filePath(QStringLiteral("Ann Lee"));
        ASSERT_TRUE(QDir().mkpath(real));
        ASSERT_TRUE(QFile::link(real, root.filePath(QStringLiteral("link to Ann"))));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), root.filePath(QString::fromUtf8(row.home)));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.path() + "/" + QString::fromUtf8(row.dataHome));

        const ScriptRun installed = runScript({}, environment);
        ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
        const QString share = real + "/.local/share";
        EXPECT_TRUE(QFileInfo::exists(share + "/glimmet/install-manifest.txt"));
        const QString desktop = readText(share + "/applications/glimmet.desktop");
        const QStringList exec = execArguments(entryValue(desktop, "Exec"));
        ASSERT_EQ(exec.size(), 2);
        EXPECT_EQ(QFileInfo(exec[0]).canonicalFilePath(), QFileInfo(real + "/.local/bin/glimmet").canonicalFilePath());
        const QString thumbnailer = readText(share + "/thumbnailers/glimmet.thumbnailer");
        EXPECT_TRUE(QFileInfo(execArguments(entryValue(thumbnailer, "Exec")).value(0)).isExecutable());

        const ScriptRun removed = runScript({ "--uninstall" }, environment);
        ASSERT_EQ(removed.exitCode, 0) << removed.output.toStdString();
        EXPECT_TRUE(QDir(real).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << QDir(real).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
    }
}

// A second install that puts the data files into another data home takes back what the first
// left in the old one, so one --uninstall leaves nothing anywhere.
TEST(InstallScript, AReinstallIntoAnotherDataHomeTakesBackTheFirstOnesFiles)
{
    // The data homes of the two installs below the temporary folder; none is ~/.local/share.
    const std::pair<std::optional<QString>, std::optional<QString>> rows[] = {
        { QStringLiteral("first data"), QStringLiteral("second data") },
        { std::nullopt, QStringLiteral("second data") },
        { QStringLiteral("first data"), std::nullopt },
    };
    for (const auto &[first, second] : rows) {
        SCOPED_TRACE(first.value_or("~/.local/share").toStdString() + " then "
            + second.value_or("~/.local/share").toStdString());
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("Ann Lee"));
        ASSERT_TRUE(QDir().mkpath(home));
        const auto dataFolder = [&](const std::optional<QString> &dataHome) {
            return dataHome ? root.filePath(*dataHome) : home + "/.local/share";
        };
        const auto install = [&](const std::optional<QString> &dataHome, const QStringList &arguments = {}) {
            QProcessEnvironment environment;
            environment.insert(QStringLiteral("HOME"), home);
            // Empty is ignored, as the desktop ignores it.
            environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome ? dataFolder(dataHome) : QString());
            return runScript(arguments, environment);
        };
        ScriptRun run = install(first);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        ASSERT_TRUE(QFileInfo::exists(dataFolder(first) + "/applications/glimmet.desktop"));

        run = install(second);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataFolder(first) + "/applications/glimmet.desktop"));
        EXPECT_FALSE(QFileInfo::exists(dataFolder(first) + "/mime/packages/glimmet-document.xml"));
        EXPECT_TRUE(QFileInfo::exists(dataFolder(second) + "/applications/glimmet.desktop"));
        EXPECT_TRUE(QFileInfo(home + "/.local/bin/glimmet").isExecutable());

        run = install(second, { "--uninstall" });
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QSet<QString> left = filesUnder(root.path());
        EXPECT_TRUE(left.isEmpty()) << QStringList(left.cbegin(), left.cend()).join(' ').toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { QStringLiteral("Ann Lee") });
        EXPECT_TRUE(QDir(home).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// Every character the Desktop Entry rules reserve inside a quoted Exec argument, and the
// ones a shell or a pasted expression would take apart, in the home and the data folder of
// a per-user install: each entry still runs the installed program, the validator has nothing
// to say, and --uninstall takes back everything it wrote.
TEST(InstallScript, ReservedCharactersInTheHomeAndDataFolderSurviveTheEntries)
{
    struct Row {
        const char *home;
        const char *dataHome;
    };
    const Row rows[] = {
        { "Ann \"Lee\" $HOME", "data $(date) & `id`" },
        { "it's 100%s %i", "back\\slash|a&b" },
        { "semi;colon =equals #hash", "new\\nline \\s" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.home);
        QTemporaryDir root;
        const QString home = root.filePath(QString::fromUtf8(row.home));
        const QString dataHome = root.filePath(QString::fromUtf8(row.dataHome));
        ASSERT_TRUE(QDir().mkpath(home));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);

        const ScriptRun installed = runScript({}, environment);
        const QString local = home + "/.local";
        ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
        const QString desktopFile = dataHome + "/applications/glimmet.desktop";
        const QString desktop = readText(desktopFile);
        EXPECT_EQ(execArguments(entryValue(desktop, "Exec")), (QStringList { local + "/bin/glimmet", "%F" }));
        if (const auto complaints = validatorComplaints(desktopFile)) {
            EXPECT_EQ(*complaints, "") << complaints->toStdString();
        }
        const QString thumbnailer = readText(dataHome + "/thumbnailers/glimmet.thumbnailer");
        EXPECT_EQ(execArguments(entryValue(thumbnailer, "Exec")),
            (QStringList { local + "/bin/glimmet-quicklook-thumbnail", "-s", "%s", "%i", "%o" }));
        QString tryExec = entryValue(thumbnailer, "TryExec");
        EXPECT_EQ(tryExec.replace("\\\\", "\\"), local + "/bin/glimmet-quicklook-thumbnail");

        const ScriptRun removed = runScript({ "--uninstall" }, environment);
        ASSERT_EQ(removed.exitCode, 0) << removed.output.toStdString();
        EXPECT_EQ(filesUnder(root.path()), QSet<QString>());
        EXPECT_FALSE(QFileInfo::exists(local));
        EXPECT_FALSE(QFileInfo::exists(dataHome));
    }
}

// Folders the entries cannot name or cmake cannot install into: the install says why and
// stops before it makes anything, whether the character is in the home or the data folder.
TEST(InstallScript, AFolderItCannotInstallIntoIsRefusedBeforeAnythingIsMade)
{
    struct Row {
        const char *home;
        const char *dataHome;
        const char *said;
    };
    const Row rows[] = {
        { "Ann\nLee", "data", "must not hold control characters" },
        { "Ann Lee", "da\tta", "must not hold control characters" },
        { "Ann\\Lee", "data", "cmake cannot install into a folder whose path holds a backslash" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.home);
        QTemporaryDir root;
        const QString home = root.filePath(QString::fromUtf8(row.home));
        ASSERT_TRUE(QDir().mkpath(home));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QString::fromUtf8(row.dataHome)));

        const ScriptRun installed = runScript({}, environment);
        EXPECT_EQ(installed.exitCode, 2) << installed.output.toStdString();
        EXPECT_TRUE(installed.output.contains(row.said)) << installed.output.toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { QString::fromUtf8(row.home) });
        EXPECT_TRUE(QDir(home).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

#endif
