// Every fuzz program runs with an application object and a private temporary home, as the
// test programs do, so nothing it reads or writes touches the user's files.
#include "platform/gui/ProcessDefaults.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>

// Defined per fuzz program by the build.
extern const char *const glimmetResourcesDir;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Removed at exit; a crash leaves it behind, in the system's temporary folder.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/glimmet-fuzz-XXXXXX"));
    if (!home.isValid())
        std::abort();
    const QByteArray root = home.path().toUtf8();
    qputenv("GLIMMET_TEST_HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    if (qEnvironmentVariableIsEmpty("GLIMMET_RESOURCES"))
        qputenv("GLIMMET_RESOURCES", glimmetResourcesDir);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessDefaultsBeforeApplication();
    static QGuiApplication app(*argc, *argv);
    applyProcessDefaults();
    return 0;
}
