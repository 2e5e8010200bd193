#include "UndoTestSupport.h"
#include "canvas/ports/DynamicBackgroundBaking.h"
#include "canvas/undo/BackgroundBakeOperations.h"
#include "canvas/undo/BackgroundEdits.h"

#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

// Keeps the bake's completion until the test finishes it, as a bake off the main thread
// would finish later.
class DeferredBaker final : public DynamicBackgroundBaking
{
public:
    QString folder;
    std::function<void(std::optional<QString>)> pending;

    QString importedImagesDirectory() override { return folder; }
    void bake(const DynamicBackgroundRecipe &, const QString &, QSizeF, const QString &,
        std::function<void(std::optional<QString>)> done) override
    {
        pending = std::move(done);
    }
};

// Edits the user makes while the window still works on something: a generated
// background baking, a large document loading.
class EditsDuringWork : public UndoTest
{
public:
    QTemporaryDir dir;
};

// The background chosen while the bake ran is the later choice: the bake leaves that
// artboard alone, and its undo step covers only the artboards it changed.
TEST_F(EditsDuringWork, ABackgroundChosenDuringABakeStaysAndTheBakesUndoLeavesIt)
{
    openFixture();
    const auto home = at(0);
    const auto list = at(2);
    const DocumentState original = DocumentState::of(*viewModel);
    const auto baker = std::make_shared<DeferredBaker>();
    baker->folder = dir.path();
    DynamicBackgroundRecipe recipe;
    recipe.seed = 7;
    std::optional<BackgroundBakeOperations::BakeResult> outcome;
    BackgroundBakeOperations(*viewModel)
        .bakeDynamicBackground(baker, QStringLiteral("waves"), recipe, { home->id(), list->id() }, coordinator,
            QStringLiteral("Dynamic Background"), false, std::nullopt,
            [&](BackgroundBakeOperations::BakeResult result) { outcome = std::move(result); });
    turn();
    ASSERT_TRUE(baker->pending);

    const auto red = VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1));
    BackgroundEdits(*coordinator).recordBackgroundEdit({ home->id() }, QStringLiteral("Background Color"));
    home->setBackgroundStyle(red);
    BackgroundEdits(*coordinator).recordBackgroundEdit({ home->id() }, QStringLiteral("Background Color"));
    scheduler->advance(UndoCoordinator::typingDebounce);
    const DocumentState chosen = DocumentState::of(*viewModel);

    std::exchange(baker->pending, {})(std::nullopt);
    turn();
    EXPECT_EQ(home->backgroundStyle(), red);
    EXPECT_FALSE(home->dynamicBackground());
    EXPECT_TRUE(list->dynamicBackground());
    ASSERT_TRUE(outcome);
    const auto &installed = std::get<QHash<QUuid, QUrl>>(*outcome);
    EXPECT_EQ(installed.keys(), QList<QUuid> { list->id() });
    const DocumentState baked = DocumentState::of(*viewModel);

    EXPECT_EQ(manager->undoActionName(), "Dynamic Background");
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, chosen);
    EXPECT_EQ(manager->undoActionName(), "Background Color");
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, original);
    manager->redo();
    EXPECT_DOCUMENT(*viewModel, chosen);
    manager->redo();
    EXPECT_DOCUMENT(*viewModel, baked);
}

// A screenshot added while the batches of a large document are still to come is numbered
// after all of them once the load is done, and its undo and redo keep the numbers whole.
TEST_F(EditsDuringWork, AnArtboardAddedWhileADocumentLoadsIsNumberedAfterAllOfIt)
{
    const QString iphone = QStringLiteral("app_store_iphone");
    VXCanvasViewModel::ArtboardList boards;
    for (int i = 0; i < 12; ++i) {
        auto artboard = board(QStringLiteral("Shot %1").arg(i + 1), i + 1, float(i) * 2);
        artboard->setSizePresetID(iphone);
        boards.push_back(artboard);
    }
    open(boards);
    turn();
    ASSERT_TRUE(viewModel->isLoading());
    ASSERT_LT(viewModel->artboards().size(), boards.size());

    const auto added = coordinator->addArtboard(iphone, std::nullopt, std::nullopt);
    ASSERT_TRUE(added);
    ASSERT_EQ(added->sizePresetID(), iphone);
    scheduler->advance(1s);
    ASSERT_FALSE(viewModel->isLoading());

    const auto numbers = [&] {
        std::map<QString, qint64> byName;
        for (const auto &artboard : viewModel->artboards()) {
            if (!artboard->variation() && artboard->sizePresetID() == iphone)
                byName[artboard->name()] = artboard->sequenceIndex().value_or(0);
        }
        return byName;
    };
    std::map<QString, qint64> expected;
    for (int i = 0; i < 12; ++i)
        expected[QStringLiteral("Shot %1").arg(i + 1)] = i + 1;
    std::map<QString, qint64> withAdded = expected;
    withAdded[added->name()] = 13;
    EXPECT_EQ(numbers(), withAdded);

    ASSERT_EQ(manager->undoActionName(), "Add Screenshot");
    manager->undo();
    EXPECT_EQ(numbers(), expected);
    manager->redo();
    EXPECT_EQ(numbers(), withAdded);
}

} // namespace
