// Every test program runs with an application object and a private temporary home,
// so settings, caches and data files never touch the user's.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Defined per test program by the build.
extern const char *const glimmetTestDataDir;
extern const char *const glimmetResourcesDir;

int main(int argc, char **argv)
{
    // Static, so a death test's child that leaves through exit() removes its home too.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/glimmet-test-XXXXXX"));
    const QByteArray root = home.path().toUtf8();
    qputenv("GLIMMET_TEST_HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("GLIMMET_TEST_DATA", glimmetTestDataDir);
    if (qEnvironmentVariableIsEmpty("GLIMMET_RESOURCES"))
        qputenv("GLIMMET_RESOURCES", glimmetResourcesDir);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
