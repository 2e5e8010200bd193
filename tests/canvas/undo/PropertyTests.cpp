#include "RandomEdits.h"
#include "UndoTestSupport.h"

namespace {

class UndoProperty : public UndoTest
{
};

// Random edits from every family, undone to the first and redone to the last.
TEST_F(UndoProperty, UndoingEverythingRestoresTheDocumentAndRedoingReappliesIt)
{
    open(RandomEdits::document(6));
    const DocumentState original = DocumentState::of(*viewModel);
    RandomEdits edits(*coordinator, *viewModel, *scheduler, 20261217u);
    for (int i = 0; i < 1000; ++i)
        edits.edit();
    const DocumentState edited = DocumentState::of(*viewModel);
    ASSERT_FALSE(DocumentState::differences(original, edited).isEmpty());

    int steps = 0;
    while (manager->canUndo()) {
        manager->undo();
        ++steps;
    }
    EXPECT_GT(steps, 500) << "most random edits change something";
    EXPECT_DOCUMENT(*viewModel, original);
    while (manager->canRedo())
        manager->redo();
    EXPECT_DOCUMENT(*viewModel, edited);
}

} // namespace
