#include "ShapesTestSupport.h"
#include "canvas/CanvasServices.h"
#include "canvas/ports/ShapeBaking.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/undo/ShapeBlockOperations.h"
#include "tests/support/ScopedServices.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Remembers which block is being dragged and logs the drags that end. Ending a block that is not
// the current one is logged too but leaves the current one set, so a test can tell a wrong id from
// a missing call.
class RecordingBaker final : public ShapeBaking
{
public:
    const std::optional<QUuid> &interactiveBlockID() const override { return interactive; }
    void setInteractiveBlockID(std::optional<QUuid> blockID) override { interactive = blockID; }
    void endInteraction(const QUuid &, const QUuid &blockID) override
    {
        ended << blockID;
        if (interactive == blockID)
            interactive.reset();
    }
    std::optional<QUuid> interactive;
    QList<QUuid> ended;
};

const auto redFill = [](VXImageBlock &b) { b.shape->fill = VXShapeColor { 1, 0, 0, 1 }; };
const auto blueFill = [](VXImageBlock &b) { b.shape->fill = VXShapeColor { 0, 0, 1, 1 }; };
const auto wideBorder = [](VXImageBlock &b) { b.shape->strokeWidthPx = 8; };

} // namespace

// Adds a scripted bake and a recording baker to the shape fixture. The bake callback captures the
// fixture and reads its flags at call time, so a test can switch between failing, holding and
// succeeding without installing a new callback.
class ShapeBlockTest : public ShapesTest
{
protected:
    void SetUp() override
    {
        ShapesTest::SetUp();
        viewModel->setShapeBaker(baker);
    }
    // Writes an empty picture file per bake, or fails when asked; runs on a worker.
    ScopedServices<CanvasServices> bakes { [this](CanvasServices &s) {
        // Returns either the picture's path with the finished recipe or, as a QString, an error
        // message. The QString alternative is what makes addShape raise its alert.
        s.bakeNewShape = [this](VXShapeKind, const std::optional<VXShapeRecipe> &recipe, double aspect, int widthPx,
                             double scalePct) -> std::variant<CanvasServices::NewShapeBake, QString> {
            if (failBakes)
                return QStringLiteral("disk full");
            VXShapeRecipe shape = recipe.value_or(VXShapeRecipe {});
            // A given recipe keeps its own kind and aspect here, so a test that finds them changed
            // knows that addShape did it. The literal "default" marks a shape added without a
            // recipe.
            if (!recipe) {
                shape.kindRaw = QStringLiteral("default");
                shape.aspect = aspect;
            }
            const QString path = folder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return QStringLiteral("cannot write");
            // The key spells out the width and scale the bake was called with, which lets a test
            // read back those arguments from the block.
            shape.bakedKey = QStringLiteral("%1@%2").arg(widthPx).arg(scalePct);
            // The file has been created by this point, so a held bake leaves a picture in the
            // folder whatever happens to the artboard meanwhile.
            if (holdBake)
                release.acquire();
            return CanvasServices::NewShapeBake { path, shape };
        };
    } };
    std::optional<QUuid> add(
        VXShapeKind kind, std::optional<VXShapeRecipe> recipe, double x, double y, double scale, double aspect)
    {
        // The ShapeBlockOperations object is a temporary that is gone when this statement ends,
        // while the task may still be suspended. The coroutine therefore cannot depend on that
        // object after its first suspension.
        auto task = ShapeBlockOperations(*viewModel).addShape(kind, home()->id(), recipe, x, y, scale, aspect);
        return QCoro::waitFor(task);
    }
    void edit(const QString &action, const ShapeBlockOperations::Mutation &mutation, std::chrono::milliseconds after)
    {
        // The clock moves before the edit, so the last argument is the gap since the previous
        // edit.
        scheduler->advance(after);
        ShapeBlockOperations(*viewModel).setShapeProperty(home()->id(), shapeID, action, mutation);
    }

    QTemporaryDir folder;
    bool failBakes = false;
    // Holds the bake until the test releases it.
    bool holdBake = false;
    QSemaphore release;
    std::shared_ptr<RecordingBaker> baker = std::make_shared<RecordingBaker>();
};

TEST_F(ShapeBlockTest, AnAddedShapeIsClampedNamedAndActiveAndUndoable)
{
    VXShapeRecipe given;
    // The kind argument wins over the recipe's ellipse, and the old baked name and key are
    // replaced; the corner radius survives.
    given.kindRaw = QStringLiteral("ellipse");
    given.cornerRadiusPx = 12;
    given.bakedAssetName = QStringLiteral("old.png");
    given.bakedKey = QStringLiteral("old");
    viewModel->setActiveTextBlockID(home()->textBlocks().front().id);
    // The numbers all lie outside their ranges: 500 becomes 200, -300 becomes -100, scale 0
    // becomes 0.1 and aspect 0.001 becomes 0.01.
    const auto id = add(VXShapeKind::rectangle, given, 500, -300, 0, 0.001);
    ASSERT_TRUE(id);
    const VXImageBlock added = block(*home(), *id);
    // The fixture already holds "Rectangle 1", so the new block takes the next free number.
    // Numbering is per kind: the ellipse in the next test starts at 1.
    EXPECT_EQ(added.role, "Rectangle 2");
    EXPECT_EQ(added.index, 3);
    EXPECT_EQ(added.xPct, 200);
    EXPECT_EQ(added.yPct, -100);
    EXPECT_EQ(added.scalePct, 0.1);
    EXPECT_EQ(added.opacity, 100);
    ASSERT_TRUE(added.shape);
    EXPECT_EQ(added.shape->kindRaw, "rectangle");
    EXPECT_EQ(added.shape->aspect, 0.01);
    EXPECT_EQ(added.shape->cornerRadiusPx, 12);
    EXPECT_EQ(added.shape->bakedAssetName, added.ref.url()->fileName());
    // The key holds 0.1, not 0, which shows that the scale is clamped before the bake and not
    // merely when the block is stored.
    EXPECT_EQ(added.shape->bakedKey, "1280@0.1");
    EXPECT_TRUE(added.isShape());
    EXPECT_EQ(viewModel->activeImageBlockID(), id);
    EXPECT_FALSE(viewModel->activeTextBlockID());
    EXPECT_EQ(manager->undoActionName(), "Add Shape");
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(home()->imageBlocks().size(), 3U);
    manager->redo();
    // Redo has to bring back the whole block under the same id, not bake a new one.
    EXPECT_EQ(block(*home(), *id), added);
}

TEST_F(ShapeBlockTest, TheInspectorsShapeFitsFortyPerCentAndNonFiniteAspectsAreOne)
{
    auto task = ShapeBlockOperations(*viewModel).addShape(VXShapeKind::ellipse, home()->id());
    const auto id = QCoro::waitFor(task);
    ASSERT_TRUE(id);
    // 1280 × 2560 pixels: 40 % of the width limits an ellipse.
    EXPECT_DOUBLE_EQ(block(*home(), *id).scalePct, 40);
    EXPECT_EQ(block(*home(), *id).xPct, 50);
    EXPECT_EQ(block(*home(), *id).role, "Ellipse 1");

    // Without a coordinator the block is written directly, and the change must still be announced.
    viewModel->setUndoCoordinator(nullptr);
    const auto second = add(VXShapeKind::rectangle, VXShapeRecipe {}, 50, 50, 20, std::nan(""));
    ASSERT_TRUE(second);
    EXPECT_EQ(block(*home(), *second).shape->aspect, 1.0);
    EXPECT_EQ(announced.back(), home()->id());
}

TEST_F(ShapeBlockTest, AFailedBakeAlertsAndADeletedArtboardGetsNothing)
{
    failBakes = true;
    EXPECT_FALSE(add(VXShapeKind::rectangle, std::nullopt, 50, 50, 20, 1));
    ASSERT_TRUE(viewModel->criticalAlert());
    EXPECT_EQ(viewModel->criticalAlert()->title(), "Image Processing Failed");
    EXPECT_EQ(home()->imageBlocks().size(), 3U);

    failBakes = false;
    // The worker stops inside the bake, which leaves time to remove the artboard while addShape
    // waits.
    holdBake = true;
    // Taken now because home() looks up position 0, which is the German variant once the list has
    // been replaced.
    const QUuid homeID = home()->id();
    auto task = ShapeBlockOperations(*viewModel).addShape(VXShapeKind::rectangle, homeID, std::nullopt, 50, 50, 20, 1);
    viewModel->setArtboards({ german() });
    // Must come before waitFor, which would otherwise wait for a bake that is itself waiting for
    // this permit.
    release.release();
    EXPECT_FALSE(QCoro::waitFor(task));
    EXPECT_FALSE(viewModel->artboard(homeID));
    // The failed bake above returned before opening a file, so the one file counted here comes
    // from the held bake.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "the baked file stays";
}

TEST_F(ShapeBlockTest, EditsOfOneControlWithinASecondAreOneStep)
{
    const VXImageBlock original = shape();
    struct Case {
        const char *name;
        QString secondAction;
        std::chrono::milliseconds gap;
        int steps;
    };
    // Merging needs the same action name and a gap under one second: 900 ms merges, exactly 1000
    // ms does not, and another name opens a second step even after 200 ms.
    for (const Case &c : std::vector<Case> {
             { "0.9 s apart", QStringLiteral("Change Fill"), 900ms, 1 },
             { "1.0 s apart", QStringLiteral("Change Fill"), 1000ms, 2 },
             { "another control", QStringLiteral("Change Border"), 200ms, 2 },
         }) {
        SCOPED_TRACE(c.name);
        // Forgets the previous case's last edit. Otherwise the first edit here, which advances the
        // clock by 0 ms, could count as a continuation of it.
        viewModel->setShapeEditCoalescing(std::nullopt);
        edit(QStringLiteral("Change Fill"), redFill, 0ms);
        // Two lambdas have unrelated types, so one is converted to Mutation to give the
        // conditional expression a common type.
        edit(c.secondAction, c.secondAction == "Change Fill" ? ShapeBlockOperations::Mutation(blueFill) : wideBorder,
            c.gap);
        EXPECT_NE(shape(), original);
        EXPECT_EQ(undoAll(), c.steps);
        EXPECT_EQ(shape(), original);
        // undoAll leaves its steps on the redo stack; clearing them starts the next case with an
        // empty history.
        manager->removeAllActions();
    }
}

// An edit soon after an undo or a redo starts a step of its own, so it can be undone and
// a redo does not write the old step over it.
TEST_F(ShapeBlockTest, AnEditJustAfterAnUndoOrRedoIsItsOwnStep)
{
    const VXImageBlock original = shape();
    edit(QStringLiteral("Change Fill"), redFill, 0ms);
    turn();
    manager->undo();
    turn();
    EXPECT_EQ(shape(), original);
    // Same action and only 300 ms later, so time and name alone would merge this edit into the
    // step just undone.
    edit(QStringLiteral("Change Fill"), blueFill, 300ms);
    turn();
    ASSERT_TRUE(manager->canUndo()) << "the edit after the undo has a step";
    EXPECT_FALSE(manager->canRedo()) << "a new step empties the redo stack";
    ASSERT_TRUE(shape().shape->fill);
    EXPECT_EQ(shape().shape->fill->b, 1);

    manager->undo();
    turn();
    EXPECT_EQ(shape(), original);
    manager->redo();
    turn();
    const VXImageBlock blue = shape();
    edit(QStringLiteral("Change Fill"), redFill, 300ms);
    turn();
    EXPECT_EQ(shape().shape->fill->r, 1);
    manager->undo();
    turn();
    EXPECT_EQ(shape(), blue) << "the edit after the redo is undone alone";
    // The red step was just undone, so the redone blue step is the one left.
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(shape(), original);
}

// A shape edit within the merge window but after another step opens a step of its own:
// merged into the older shape step below that step, it would be undone out of order.
TEST_F(ShapeBlockTest, AnEditAfterAnotherStepIsItsOwnStep)
{
    const VXImageBlock original = shape();
    const bool overflow = home()->spanDevicesEnabled();
    edit(QStringLiteral("Change Fill"), redFill, 0ms);
    turn();
    const VXImageBlock red = shape();
    // The stack becomes red fill, device overflow, blue fill. The blue edit matches the red one in
    // name and falls within a second, but the step between them has to keep them apart.
    ArtboardSizeEdits(*coordinator).setDeviceOverflow({ home()->id() }, !overflow);
    turn();
    edit(QStringLiteral("Change Fill"), blueFill, 300ms);
    turn();
    // Had the blue edit merged into the red step, "Device Overflow" would be on top here.
    ASSERT_EQ(manager->undoActionName(), "Change Fill");
    manager->undo();
    turn();
    EXPECT_EQ(shape(), red);
    EXPECT_EQ(home()->spanDevicesEnabled(), !overflow);
    EXPECT_EQ(manager->undoActionName(), "Device Overflow");
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(shape(), original);
    EXPECT_EQ(home()->spanDevicesEnabled(), overflow);
}

TEST_F(ShapeBlockTest, ADragIsOneStepAndEndsTheLiveBake)
{
    const VXImageBlock original = shape();
    ShapeBlockOperations ops(*viewModel);
    // Ending without a beginning has to be harmless: the baker is not even called.
    ops.endShapeInteraction(home()->id(), shapeID, QStringLiteral("Move Shape"));
    EXPECT_TRUE(baker->ended.isEmpty()) << "no drag was begun";

    ops.beginShapeInteraction(home()->id(), shapeID);
    EXPECT_EQ(baker->interactive, shapeID);
    ops.applyShapeBlockChange(*home(), shapeID, [](VXImageBlock &b) { b.xPct = 80; });
    // The fill is written at once but becomes part of the drag. One undo at the end therefore
    // takes back both the move and the colour.
    ops.setShapeProperty(home()->id(), shapeID, QStringLiteral("Change Fill"), redFill);
    turn();
    EXPECT_FALSE(manager->canUndo()) << "an edit during the drag opens no step";
    // The id has to match the block whose drag is open; a mismatch neither closes the drag nor
    // ends the live bake.
    ops.endShapeInteraction(home()->id(), photoID(), QStringLiteral("Move Shape"));
    EXPECT_TRUE(viewModel->shapeInteractionStart()) << "ending another block's drag leaves it open";
    ops.endShapeInteraction(home()->id(), shapeID, QStringLiteral("Move Shape"));
    EXPECT_EQ(baker->ended, QList<QUuid> { shapeID });
    EXPECT_FALSE(viewModel->shapeInteractionStart());
    EXPECT_EQ(manager->undoActionName(), "Move Shape");
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(shape(), original);
}

TEST_F(ShapeBlockTest, OnlyTheShapeStateIsWrittenAndVariantsAreNotAnnounced)
{
    ShapeBlockOperations ops(*viewModel);
    // Opacity and rotation are not part of the shape state. With nothing else changed the call
    // comes to nothing: no announcement and no engine call.
    ops.applyShapeBlockChange(*home(), shapeID, [](VXImageBlock &b) {
        b.opacity = 10;
        b.rotationDeg = 45;
    });
    EXPECT_EQ(shape().opacity, 100);
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_TRUE(engine->calls.isEmpty());

    // In a mixed change the position goes through and the opacity is dropped, so the block is
    // written field by field, not replaced by the mutated copy.
    ops.applyShapeBlockChange(*home(), shapeID, [](VXImageBlock &b) {
        b.opacity = 10;
        b.yPct = 10;
    });
    EXPECT_EQ(shape().opacity, 100);
    EXPECT_EQ(shape().yPct, 10);
    EXPECT_EQ(announced, QList<QUuid> { home()->id() });

    const QUuid variantPhoto = german()->imageBlocks().front().id;
    // A variant's change is written and its board synced, but the announcement count stays at the
    // one from the base artboard.
    ops.applyShapeBlockChange(*german(), variantPhoto, [](VXImageBlock &b) { b.scalePct = 5; });
    EXPECT_EQ(block(*german(), variantPhoto).scalePct, 5);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_TRUE(engine->callsNamed("syncBoard").contains(FakeRenderEngine::key(german()->id())));

    // The inspector leaves pictures alone.
    ops.setShapeProperty(home()->id(), photoID(), QStringLiteral("Resize Shape"), [](VXImageBlock &b) { b.xPct = 1; });
    EXPECT_NE(block(*home(), photoID()).xPct, 1);
}
