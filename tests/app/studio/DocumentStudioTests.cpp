#include "app/DocumentRoot.h"
#include "app/ShellHooks.h"
#include "app/studio/VXStudioView.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "tests/app/TestArtboards.h"
#include "tests/app/WaitUntil.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DocumentStudioTest, AnOpenedDocumentShowsItsStudioAndARevertKeepsItCurrent)
{
    const ShellHooks savedHooks = ShellHooks::current();
    ShellHooks::current() = {};
    QTemporaryDir folder;
    const QString package = folder.filePath("Studio.glimmet");
    {
        auto document = GlimmetDocument::makeNew();
        addArtboards(*document->viewModel(), 2);
        document->saveAs(package);
        document->close();
    }
    QPointer<DocumentRoot> window = new DocumentRoot(GlimmetDocument::open(package), {});
    window->show();
    waitUntilLoaded(*window->viewModel());
    QApplication::processEvents();
    ASSERT_TRUE(window->studio());
    EXPECT_EQ(window->centralWidget(), window->studio());
    EXPECT_EQ(window->studio()->viewModel(), window->viewModel());
    EXPECT_EQ(window->studio()->findChild<VXCanvasExperimental *>("studio.canvas")->visibleArtboardIDs().size(), 2);

    addArtboards(*window->viewModel(), 1);
    window->document()->revert();
    waitUntilLoaded(*window->viewModel());
    QApplication::processEvents();
    EXPECT_EQ(window->studio()->viewModel(), window->viewModel());
    // The new studio's canvas shows once the window lays it out.
    EXPECT_TRUE(waitUntil([&] {
        return window->studio()->findChild<VXCanvasExperimental *>("studio.canvas")->visibleArtboardIDs().size() == 2;
    }));
    window->close();
    QApplication::processEvents();
    ShellHooks::current() = savedHooks;
}
