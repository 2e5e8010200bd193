#include "inspector/text/ui/VXInspectorText.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace {

class TextInspectorViewTest : public UndoTest
{
public:
    void SetUp() override { openFixture(); }
    template <typename T> T *find(QWidget &view, const char *name)
    {
        return view.findChild<T *>(QString::fromLatin1(name));
    }
    bool shows(QWidget &view, const char *name)
    {
        auto *widget = find<QWidget>(view, name);
        return widget && widget->isVisibleTo(&view);
    }
};

} // namespace

TEST_F(TextInspectorViewTest, TheTabListsTheBlocksAndEditsTheSelectedOne)
{
    VXInspectorText view(viewModel, coordinator, { at(0)->id() });
    ASSERT_TRUE(view.blockList());
    ASSERT_EQ(view.blockList()->count(), 2);
    EXPECT_EQ(view.blockList()->item(0)->text(), "title");
    EXPECT_EQ(viewModel->activeTextBlockID(), at(0)->textBlocks().front().id);
    auto *preview = find<QLabel>(view, "inspector.text.preview");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->text(), "Home title");

    find<QCheckBox>(view, "inspector.text.italic")->click();
    turn();
    EXPECT_TRUE(at(0)->textBlocks().front().isItalic);
    EXPECT_EQ(coordinator->undoActionName(), "Toggle Italic");

    // Switching the background on brings its rows; the box is the standard yellow.
    EXPECT_FALSE(shows(view, "inspector.text.background.hPadding"));
    find<QCheckBox>(view, "inspector.text.background.enabled")->click();
    turn();
    view.refresh();
    ASSERT_TRUE(at(0)->textBlocks().front().textBackground);
    EXPECT_EQ(at(0)->textBlocks().front().textBackground->color.hexKey(), Color::rgba(1, 0.8, 0, 1).hexKey());
    EXPECT_TRUE(shows(view, "inspector.text.background.hPadding"));

    // Picking the subtitle on the canvas moves the tab to it.
    viewModel->setActiveTextBlockID(at(0)->textBlocks().back().id);
    view.refresh();
    EXPECT_EQ(find<QLabel>(view, "inspector.text.preview")->text(), "Fast");
    EXPECT_FALSE(shows(view, "inspector.text.background.hPadding"));

    auto *stroke = find<QLineEdit>(view, "inspector.text.strokeWidth");
    stroke->setText(QStringLiteral("3"));
    emit stroke->editingFinished();
    turn();
    ASSERT_EQ(at(0)->textBlocks().back().textStrokes.size(), 1u);
    EXPECT_EQ(at(0)->textBlocks().back().textStrokes.front().width, 3);

    // The side rows follow the padding mode.
    EXPECT_TRUE(shows(view, "inspector.text.left"));
    EXPECT_FALSE(shows(view, "inspector.text.sides"));
    view.controller().setSidePaddingMode(VXSidePaddingMode::uniform);
    turn();
    view.refresh();
    EXPECT_FALSE(shows(view, "inspector.text.left"));
    EXPECT_TRUE(shows(view, "inspector.text.sides"));
}

TEST_F(TextInspectorViewTest, SeveralArtboardsWithoutABlockShowThePlaceholder)
{
    viewModel->setActiveTextBlockID(std::nullopt);
    VXInspectorText view(viewModel, coordinator, { at(0)->id(), at(2)->id() });
    EXPECT_FALSE(view.blockList());
    auto *placeholder = find<QLabel>(view, "inspector.text.placeholder");
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->text().startsWith("Multiple artboards selected"));
}
