// Every test program runs with an application object and a private temporary home,
// so settings, caches and data files never touch the user's, and with the defaults the
// application applies, so that what the suite draws is what users see.
#include "platform/gui/ProcessDefaults.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler previousHandler = nullptr;

// A painter left with saved states is a painting path that skipped its restore(): a
// fault in our drawing code, which Qt only reports as a warning.
bool isUnbalancedPainterWarning(const QString &message)
{
    return message.startsWith(QLatin1String("QPainter::end: Painter ended with"))
        || message.startsWith(QLatin1String("QPainter::restore: Unbalanced save/restore"));
}

void failOnPainterWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && isUnbalancedPainterWarning(message))
        ADD_FAILURE() << "Qt warned: " << message.toStdString();
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

// Defined per test program by the build.
extern const char *const glimmetTestDataDir;
extern const char *const glimmetResourcesDir;

int main(int argc, char **argv)
{
    // Static, so a death test's child that leaves through exit() removes its home too. A
    // test program that a test starts, and may kill, keeps its home inside its starter's,
    // which the starter's removal then takes along.
    const QString starterHome = qEnvironmentVariable("GLIMMET_TEST_HOME");
    static QTemporaryDir home(
        (starterHome.isEmpty() ? QDir::tempPath() : starterHome) + QStringLiteral("/glimmet-test-XXXXXX"));
    const QByteArray root = home.path().toUtf8();
    qputenv("GLIMMET_TEST_HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    // Test programs run side by side on one Secret Service.
    qputenv("GLIMMET_KEYCHAIN_SCOPE", root);
    qputenv("GLIMMET_TEST_DATA", glimmetTestDataDir);
    if (qEnvironmentVariableIsEmpty("GLIMMET_RESOURCES"))
        qputenv("GLIMMET_RESOURCES", glimmetResourcesDir);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    previousHandler = qInstallMessageHandler(failOnPainterWarnings);
    ::testing::InitGoogleTest(&argc, argv);
    applyProcessDefaultsBeforeApplication();
    QApplication app(argc, argv);
    applyProcessDefaults();
    // Motion is reduced unless a test says otherwise: the widgets' animations run on the
    // real clock, which a test cannot advance as it does its scheduler.
    UiServices::install({ {}, {}, [] { return true; }, {} });
    return RUN_ALL_TESTS();
}
