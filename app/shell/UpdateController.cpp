/*
 * Answers the user's update check with a fixed, translated message passed to a replaceable
 * reporter, which the constructor sets to an information dialog.
 */
#include "app/shell/UpdateController.h"

#include "platform/MainThread.h"
#include "ui/PlainTextAlerts.h"

#include <QApplication>

UpdateController::UpdateController()
    : m_reporter([](const QString &title, const QString &message) {
        // The active window is looked up when the message is shown, not when the controller is
        // created.
        PlainTextAlerts::information(QApplication::activeWindow(), title, message);
    })
{
}

UpdateController &UpdateController::shared()
{
    static UpdateController controller;
    return controller;
}

QString UpdateController::unavailableTitle()
{
    return QApplication::translate("UpdateController", "Updates Not Available");
}

QString UpdateController::unavailableMessage()
{
    return QApplication::translate("UpdateController",
        "This build of Glimmet does not update itself. New versions come from wherever "
        "you installed Glimmet, such as your package manager.");
}

void UpdateController::checkForUpdates()
{
    GM_ASSERT_MAIN_THREAD();
    // An empty reporter set through setReporter() makes the check silent.
    if (m_reporter)
        m_reporter(unavailableTitle(), unavailableMessage());
}

void UpdateController::setReporter(Reporter reporter)
{
    m_reporter = std::move(reporter);
}
