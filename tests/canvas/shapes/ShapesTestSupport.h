/*
 * Gives the shape tests a document whose first artboard carries one extra, unbaked-looking
 * rectangle, plus a log of announced artboard ids. SetUp clears the traces of its own work, so
 * tests start with an empty history and log.
 */
#pragma once

#include "canvas/blocks/ShapeBlockState.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QList>
#include <QUrl>

// The undo fixture with a shape block on the first screenshot, and what the view model
// announces.
class ShapesTest : public UndoTest
{
public:
    void SetUp() override
    {
        openFixture();
        auto blocks = home()->imageBlocks();
        VXImageBlock block;
        block.role = QStringLiteral("Rectangle 1");
        // Blocks count from 0, so the old size is the next free index.
        block.index = qint64(blocks.size());
        block.ref = ImageRef::fromUrl(QUrl::fromLocalFile(QStringLiteral("/nowhere/shape-rectangle-1.png")));
        block.shape = VXShapeRecipe {};
        block.shape->kindRaw = QStringLiteral("rectangle");
        block.shape->bakedAssetName = QStringLiteral("shape-rectangle-1.png");
        shapeID = block.id;
        blocks.push_back(block);
        home()->setImageBlocks(blocks);
        // Pending work from the insertion runs first, then the history and engine calls are
        // cleared, and the subscription comes last. In another order, setup would show up in the
        // tests' expectations.
        turn();
        manager->removeAllActions();
        engine->calls.clear();
        watch = viewModel->artboardChangeSubject().subscribe([this](const QUuid &id) { announced << id; });
    }
    void TearDown() override { turn(); }

    [[nodiscard]] std::shared_ptr<VXArtboard> home() const { return at(0); }
    [[nodiscard]] std::shared_ptr<VXArtboard> german() const { return at(1); }
    [[nodiscard]] VXImageBlock block(const VXArtboard &artboard, const QUuid &id) const
    {
        for (const auto &b : artboard.imageBlocks()) {
            if (b.id == id)
                return b;
        }
        // Marks the test as failed but lets it run on with a default block.
        ADD_FAILURE() << "no block " << id.toString().toStdString();
        return {};
    }
    [[nodiscard]] VXImageBlock shape() const { return block(*home(), shapeID); }
    [[nodiscard]] QUuid photoID() const { return home()->imageBlocks().front().id; }
    // Undoes everything, turning between steps; the number of steps undone.
    int undoAll()
    {
        turn();
        int steps = 0;
        // The cap of 50 ends the loop if undoing never empties the stack.
        while (manager->canUndo() && steps < 50) {
            manager->undo();
            turn();
            ++steps;
        }
        return steps;
    }

    QUuid shapeID;
    QList<QUuid> announced;
    Cancellable watch;
};
