/*
 * Checks how baking a dynamic background changes artboards, reports its result and registers undo.
 * The fixture installs a red tablet and a red phone artboard, then a helper runs the bake with a
 * fake baker that answers at once and writes no image. Because the answer is immediate, the
 * outcome can be read as soon as the helper returns. The undo step is different: the tests run the
 * scheduler's pending work before asking the undo manager about it.
 */
#include "EditingSupport.h"
#include "canvas/ports/DynamicBackgroundBaking.h"
#include "canvas/undo/BackgroundBakeOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "platform/UndoManager.h"

#include <QTemporaryDir>

namespace {

const QString backgroundBakeIphone = QStringLiteral("app_store_iphone");
const QString backgroundBakeIpad = QStringLiteral("app_store_ipad");
using Baked = QHash<QUuid, QUrl>;

// Writes nothing; records the row sizes it was asked for and fails from a chosen bake on.
class FakeBaker final : public DynamicBackgroundBaking
{
public:
    QString folder;
    // Zero-based index of the first bake that fails; a negative value lets them all succeed. With
    // 1, bake 0 succeeds and bake 1 reports the error.
    int failFrom = -1;
    QStringList baked;

    QString importedImagesDirectory() override { return folder; }
    void bake(const DynamicBackgroundRecipe &, const QString &, QSizeF rowSize, const QString &path,
        std::function<void(std::optional<QString>)> done) override
    {
        const int index = int(baked.size());
        // Recorded before the result is decided, so a failing bake is listed too.
        baked << QStringLiteral("%1x%2").arg(rowSize.width()).arg(rowSize.height());
        Q_UNUSED(path);
        // Called before bake returns, which is what lets the fixture check the outcome without
        // waiting.
        done(failFrom >= 0 && index >= failFrom ? std::optional<QString>("encoder failed") : std::nullopt);
    }
};

class BackgroundBakeTest : public EditingTest
{
protected:
    QTemporaryDir dir;
    std::shared_ptr<FakeBaker> baker = std::make_shared<FakeBaker>();
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
    std::shared_ptr<VXArtboard> phone = shot(backgroundBakeIphone, 1);
    std::shared_ptr<VXArtboard> tablet = shot(backgroundBakeIpad, 1);
    const VXArtboardBackgroundStyle red = VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1));
    // Stays empty until the completion runs, then holds either the baked URLs by artboard id or an
    // error text.
    std::optional<BackgroundBakeOperations::BakeResult> outcome;

    void SetUp() override
    {
        baker->folder = dir.path();
        phone->setBackgroundStyle(red);
        tablet->setBackgroundStyle(red);
        // The tablet goes first here, and again in the ids the tests pass, so a phone-first bake
        // order cannot come from the input.
        install({ tablet, phone });
        coordinator->bindUndoManager(manager);
        vm->setUndoCoordinator(coordinator);
    }
    void bake(const QList<QUuid> &ids)
    {
        DynamicBackgroundRecipe recipe;
        recipe.seed = 7;
        BackgroundBakeOperations(*vm).bakeDynamicBackground(baker, QStringLiteral("waves"), recipe, ids, coordinator,
            QStringLiteral("Dynamic Background"), true, std::nullopt,
            [this](BackgroundBakeOperations::BakeResult result) { outcome = std::move(result); });
        // A fatal assertion in a helper leaves the helper alone; the calling test carries on after
        // it.
        ASSERT_TRUE(outcome.has_value());
    }
    static bool isImage(const VXArtboard &artboard)
    {
        return std::holds_alternative<VXArtboardBackgroundStyle::Image>(artboard.backgroundStyle().value);
    }
};

TEST_F(BackgroundBakeTest, OneImagePerRowSizeInKeyOrderAndOneUndoStep)
{
    bake({ tablet->id(), phone->id() });
    // One bake per distinct row size: the phone's 1320x2868 comes before the tablet's 2064x2752
    // although the tablet was passed first.
    EXPECT_EQ(baker->baked, (QStringList { "1320x2868", "2064x2752" }));
    const auto &result = std::get<Baked>(*outcome);
    EXPECT_EQ(result.size(), 2);
    EXPECT_TRUE(result.value(phone->id()).fileName().startsWith("dynamic-waves-"));
    EXPECT_TRUE(result.value(phone->id()).fileName().endsWith(".heic"));
    ASSERT_TRUE(phone->dynamicBackground());
    EXPECT_EQ(phone->dynamicBackground()->designID, "waves");
    EXPECT_EQ(phone->dynamicBackground()->seed, 7u);
    EXPECT_EQ(phone->dynamicBackground()->bakedGiant, (DynamicBackgroundRecipe::Size { 1320, 2868 }));
    EXPECT_EQ(phone->activeDynamicBackground(), phone->dynamicBackground());
    EXPECT_FALSE(BackgroundBakeOperations(*vm).dynamicBackgroundNeedsRebake(*phone));
    scheduler->runPending();
    ASSERT_EQ(manager->undoActionName(), "Dynamic Background");
    // Kept for the comparison after redo, since the test knows just the start and end of the
    // generated file name.
    const VXArtboardBackgroundStyle baked = phone->backgroundStyle();
    manager->undo();
    EXPECT_EQ(phone->backgroundStyle(), red);
    EXPECT_EQ(tablet->backgroundStyle(), red);
    EXPECT_FALSE(phone->dynamicBackground());
    EXPECT_FALSE(manager->canUndo()) << "one step";
    manager->redo();
    EXPECT_EQ(phone->backgroundStyle(), baked);
    ASSERT_TRUE(phone->dynamicBackground());
    EXPECT_EQ(phone->dynamicBackground()->seed, 7u);
    EXPECT_TRUE(isImage(*tablet));
}

TEST_F(BackgroundBakeTest, AFailingGroupStillLeavesAnUndoStepForWhatWasInstalled)
{
    // The phone is bake 0 and gets its image; the tablet is bake 1 and fails, so it must stay red.
    baker->failFrom = 1;
    bake({ tablet->id(), phone->id() });
    EXPECT_EQ(std::get<QString>(*outcome), "encoder failed");
    EXPECT_TRUE(isImage(*phone));
    EXPECT_FALSE(isImage(*tablet));
    scheduler->runPending();
    ASSERT_EQ(manager->undoActionName(), "Dynamic Background");
    manager->undo();
    EXPECT_EQ(phone->backgroundStyle(), red);
    EXPECT_FALSE(phone->dynamicBackground());
    EXPECT_EQ(tablet->backgroundStyle(), red);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(BackgroundBakeTest, UnknownArtboardsBakeNothingAndTouchNoFolder)
{
    // Neither level of this path exists in the temporary directory, so creating the folder would
    // show in the last check.
    baker->folder = dir.filePath("never/made");
    bake({ QUuid::createUuid() });
    // An id that matches no artboard gives an empty success, not an error.
    EXPECT_TRUE(std::get<Baked>(*outcome).isEmpty());
    EXPECT_TRUE(baker->baked.isEmpty());
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
    EXPECT_FALSE(QFileInfo::exists(baker->folder));
}

TEST_F(BackgroundBakeTest, AReplacedBackgroundNeedsNoRebake)
{
    bake({ phone->id() });
    // A plain colour now stands where the baked image was, so there is nothing left to bring up to
    // date.
    phone->setBackgroundStyle(red);
    EXPECT_FALSE(BackgroundBakeOperations(*vm).dynamicBackgroundNeedsRebake(*phone));
    // The render size still answers for an artboard that shows a colour.
    EXPECT_EQ(BackgroundBakeOperations(*vm).backgroundRenderSize(*phone), QSizeF(1320, 2868));
}

} // namespace
