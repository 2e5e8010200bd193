/*
 * Runs the template chooser as a sheet on real document windows and checks what creating,
 * cancelling and activating do to both. The fixture swaps the global shell hooks for one that
 * presents the chooser with an empty catalogue, so showing a window is what brings up the sheet.
 * The favourites test needs no window and works on the preferences alone.
 */
#include "app/settings/UserPreferences.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/ShellHooks.h"
#include "app/welcome/TemplateChooserPresenter.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class TemplateChooserPresenterTest : public ::testing::Test
{
protected:
    ShellHooks savedHooks = ShellHooks::current();
    bool openDocuments = true;
    // Turns null when the sheet is destroyed, which is how the tests see that it is gone.
    QPointer<TemplateChooserSheet> sheet;

    void SetUp() override
    {
        auto &hooks = ShellHooks::current();
        hooks = ShellHooks();
        hooks.presentTemplateChooser = [this](DocumentRoot &root) {
            TemplateChooserSheet::Services services;
            services.loadCatalog = [] { return VXTemplateCatalog {}; };
            sheet = TemplateChooserPresenter::present(root, std::move(services));
        };
    }
    void TearDown() override
    {
        // Pending events run while the test's hooks are still in place. The hooks are restored
        // afterwards because their lambda captures this fixture, which is about to go.
        QApplication::processEvents();
        ShellHooks::current() = savedHooks;
    }

    // The caller owns the window and must destroy it before the fixture ends, since its
    // environment captures this.
    DocumentRoot *makeWindow()
    {
        DocumentRoot::Environment environment;
        environment.hasOpenDocuments = [this] { return openDocuments; };
        return new DocumentRoot(GlimmetDocument::makeNew(), std::move(environment));
    }
};

} // namespace

TEST_F(TemplateChooserPresenterTest, CreatingFillsTheNewDocumentAndClosesTheSheet)
{
    QPointer<DocumentRoot> window = makeWindow();
    window->show();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), window.data());
    EXPECT_TRUE(window->hasAttachedSheet());
    const auto before = window->viewModel()->artboards().size();
    sheet->findChild<QPushButton *>(QStringLiteral("templateChooser.create"))->click();
    EXPECT_EQ(window->viewModel()->artboards().size(), before + 1); // one medium iPhone from scratch
    EXPECT_FALSE(window->hasAttachedSheet());
    EXPECT_FALSE(window->isShowingTemplateChooser());
    EXPECT_FALSE(window->document()->needsTemplateChooser());
    // The sheet is deleted later, not in the click, so its deletion event has to be delivered by
    // hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    window->close();
    delete window.data();
}

TEST_F(TemplateChooserPresenterTest, TheSheetStaysAboveItsWindowWhenTheWindowIsActivated)
{
    QPointer<DocumentRoot> window = makeWindow();
    window->show();
    ASSERT_TRUE(sheet);
    // The window raises and activates itself one turn after it appears.
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    ASSERT_TRUE(sheet->windowHandle());
    EXPECT_EQ(sheet->windowHandle()->transientParent(), window->windowHandle());
    EXPECT_EQ(QApplication::activeWindow(), sheet.data());
    // Activated again later (a menu command, the onboarding closing), it hands the focus on.
    window->activateHostingWindow();
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), sheet.data());
    window->close();
    delete window.data();
}

TEST_F(TemplateChooserPresenterTest, CancellingClosesTheSheetAndTheUntouchedWindow)
{
    QPointer<DocumentRoot> window = makeWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    ASSERT_TRUE(sheet);
    sheet->findChild<QPushButton *>(QStringLiteral("templateChooser.cancel"))->click();
    EXPECT_FALSE(window->hasAttachedSheet());
    // Closing and deleting take several turns, and one may post the next. The loop stops as soon
    // as the window is gone, and WA_DeleteOnClose means the test must not delete it itself.
    for (int turn = 0; turn < 10 && window; ++turn) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(window);
    EXPECT_FALSE(sheet);
}

TEST(TemplateChooserFavorites, AreKeptInThePreferences)
{
    UserDefaults defaults { QStringLiteral("template-chooser-presenter-test") };
    UserPreferences preferences(defaults);
    const auto store = TemplateChooserPresenter::favorites(preferences);
    store.toggle(QStringLiteral("a"));
    store.toggle(QStringLiteral("b"));
    EXPECT_EQ(preferences.favoriteTemplateSetIDs(), (QSet<QString> { "a", "b" }));
    // Keeps what both sets share: { a, b } and { b, c } leave { b }, and c is not added.
    store.keepOnly({ QStringLiteral("b"), QStringLiteral("c") });
    EXPECT_EQ(store.favorites(), QSet<QString> { "b" });
    // Toggling a favourite removes it. The set ends empty, which is also the state the first
    // expectation needs at the start.
    store.toggle(QStringLiteral("b"));
    EXPECT_TRUE(preferences.favoriteTemplateSetIDs().isEmpty());
}
