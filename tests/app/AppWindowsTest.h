#pragma once

#include "FakeDocumentDialogs.h"
#include "app/shell/DocumentController.h"
#include "app/shell/GlimmetApp.h"
#include "app/shell/ShellHooks.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The application with its windows and menus, as main() makes it, over dialogs that answer
// from the test; every window still open at the end goes without its changes.
class AppWindowsTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    UserDefaults defaults { QStringLiteral("glimmet-app-windows-test") };
    std::shared_ptr<FakeDocumentDialogs> dialogs = std::make_shared<FakeDocumentDialogs>();
    std::unique_ptr<GlimmetApp> app;
    ShellHooks savedHooks = ShellHooks::current();

    void SetUp() override
    {
        RecentDocuments(defaults).clear();
        app = std::make_unique<GlimmetApp>(dialogs, defaults);
        app->setQuitApplication([] {});
    }
    void TearDown() override
    {
        dialogs->closeAnswer = DocumentDialogs::CloseChoice::discard;
        app->documents().closeAll();
        app.reset();
        QApplication::processEvents();
        ShellHooks::current() = savedHooks;
    }
};
