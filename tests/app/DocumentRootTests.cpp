#include "TestArtboards.h"
#include "app/DocumentRoot.h"
#include "app/ShellHooks.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/UndoCoordinator.h"
#include "platform/AppAnalytics.h"
#include "platform/PlatformServices.h"
#include "tests/support/ScopedServices.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DocumentRootTest : public ::testing::Test
{
protected:
    QStringList events;
    ScopedServices<PlatformServices> analytics { [this](PlatformServices &services) {
        services.analyticsRecorder = [this](const QString &event, const AppAnalytics::Properties &properties) {
            if (event == QStringLiteral("template_chosen"))
                events.append(event + QLatin1Char(' ') + properties.value(QStringLiteral("choice")));
        };
    } };
    ShellHooks savedHooks = ShellHooks::current();
    QStringList shell;
    int openDocuments = 1;

    void SetUp() override
    {
        auto &hooks = ShellHooks::current();
        hooks.presentTemplateChooser = [this](DocumentRoot &) { shell.append(QStringLiteral("chooser")); };
        hooks.registerDocument = [this](const auto &, QWidget *) { shell.append(QStringLiteral("register")); };
        hooks.unregisterDocument = [this](const auto &) { shell.append(QStringLiteral("unregister")); };
        hooks.stopBackgroundWork = [this] { shell.append(QStringLiteral("idle")); };
        hooks.purgeTransientCaches = [this](const QString &reason) { shell.append(QStringLiteral("purge ") + reason); };
    }
    void TearDown() override
    {
        QApplication::processEvents();
        ShellHooks::current() = savedHooks;
    }

    DocumentRoot *makeWindow(std::shared_ptr<GlimmetDocument> document)
    {
        DocumentRoot::Environment environment;
        environment.dismissWelcome = [this] { shell.append(QStringLiteral("dismiss welcome")); };
        environment.openWelcome = [this] { shell.append(QStringLiteral("open welcome")); };
        environment.hasOpenDocuments = [this] { return openDocuments > 0; };
        environment.didClose = [this](DocumentRoot &) { --openDocuments; };
        return new DocumentRoot(std::move(document), std::move(environment));
    }
};

} // namespace

TEST_F(DocumentRootTest, ANewDocumentOffersTheTemplateChooserOnAppearing)
{
    auto *window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    EXPECT_EQ(shell,
        (QStringList { QStringLiteral("dismiss welcome"), QStringLiteral("register"), QStringLiteral("chooser") }));
    EXPECT_TRUE(window->isShowingTemplateChooser());
    EXPECT_EQ(window->centralWidget()->minimumSize(), DocumentRoot::minimumStudioSize);

    window->handleTemplateCreated(true);
    EXPECT_FALSE(window->isShowingTemplateChooser());
    EXPECT_FALSE(window->document()->needsTemplateChooser());
    window->handleTemplateCreated(false);
    EXPECT_EQ(events,
        (QStringList { QStringLiteral("template_chosen template_set"), QStringLiteral("template_chosen scratch") }));
    window->close();
}

TEST_F(DocumentRootTest, CancellingTheChooserClosesAnUntouchedDocumentAndIdlesTheApplication)
{
    QPointer<DocumentRoot> window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    shell.clear();
    window->handleTemplateCancelled();
    EXPECT_EQ(events, QStringList { QStringLiteral("template_chosen cancelled") });
    ASSERT_TRUE(window) << "closed one turn later";
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    QApplication::processEvents();
    EXPECT_EQ(shell,
        (QStringList { QStringLiteral("unregister"), QStringLiteral("idle"),
            QStringLiteral("purge last document window closed"), QStringLiteral("open welcome") }));
}

TEST_F(DocumentRootTest, CancellingTheChooserKeepsAnEditedDocument)
{
    auto *window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    addArtboards(*window->viewModel(), 1);
    window->handleTemplateCancelled();
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isShowingTemplateChooser());
    EXPECT_FALSE(window->document()->needsTemplateChooser());
    window->document()->close();
    delete window;
}

TEST_F(DocumentRootTest, ClosingOneOfTwoWindowsLeavesTheApplicationBusy)
{
    openDocuments = 2;
    auto *window = makeWindow(GlimmetDocument::makeNew());
    window->show();
    shell.clear();
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(shell, QStringList { QStringLiteral("unregister") });
}

// The title carries the unsaved-changes mark from the first real edit until the next save.
TEST_F(DocumentRootTest, TheTitleMarksUnsavedEditsUntilTheDocumentIsSaved)
{
    QTemporaryDir folder;
    auto document = GlimmetDocument::makeNew();
    addArtboards(*document->viewModel(), 2);
    document->saveAs(folder.filePath(QStringLiteral("Title.glimmet")));
    auto *window = makeWindow(document);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Title[*]"));
    EXPECT_FALSE(window->isWindowModified());

    // An edit as the canvas makes it: one step through the window's undo coordinator.
    const QUuid first = window->viewModel()->artboards().front()->id();
    window->undoCoordinator()->deleteArtboards({ first }, QStringLiteral("Delete Screenshot"));
    QApplication::processEvents();
    EXPECT_TRUE(window->isWindowModified());

    document->save();
    QApplication::processEvents();
    EXPECT_FALSE(window->isWindowModified());
    window->viewModel()->artboards().front()->setName(QStringLiteral("Renamed"));
    QApplication::processEvents();
    EXPECT_TRUE(window->isWindowModified());
    window->document()->close();
    delete window;
}
