// A document that loads in batches: after each batch the canvas's shown boards, its span
// plan and its input hashes equal what a fresh read of the whole list gives, whether the
// batch only appended boards or something else changed meanwhile.
#include "CanvasTestBoards.h"
#include "canvas/CanvasBoardInputs.h"
#include "canvas/CanvasPanoramaPrefetch.h"
#include "canvas/CanvasSpanPlan.h"
#include "canvas/CanvasVisibleArtboards.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/writes/ArtboardWrites.h"
#include "tests/canvas/camera/CanvasWidgetServices.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString loadingIphone = QStringLiteral("app_store_iphone");
const QString loadingIpad = QStringLiteral("app_store_ipad");
constexpr size_t loadingBases = 24;

// iPhone screenshots numbered against their list order, an iPad screenshot every fourth,
// spanning devices on every third, and German translations of three early iPhone bases
// last in the list.
VXCanvasViewModel::ArtboardList loadingDocument()
{
    VXCanvasViewModel::ArtboardList list;
    for (size_t i = 0; i < loadingBases; ++i) {
        const bool pad = i % 4 == 3;
        auto board = CanvasTestBoards::board(pad ? loadingIpad : loadingIphone, { float(i) * 1.8f, 0, 0 },
            pad ? Float2 { 2.4f, 3.2f } : Float2 { 1.65f, 3.585f }, qint64(loadingBases - i),
            QStringLiteral("Screen %1").arg(i + 1));
        board->setSpanDevicesEnabled(i % 3 == 1);
        list.push_back(std::move(board));
    }
    for (const size_t base : { 0, 2, 5 }) {
        VXArtboard::Init init;
        init.name = list[base]->name();
        init.parentID = list[base]->id();
        init.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
        init.sizePresetID = list[base]->sizePresetID();
        init.sequenceIndex = list[base]->sequenceIndex();
        init.size = list[base]->size();
        list.push_back(VXArtboard::make(std::move(init)));
    }
    return list;
}

class CanvasLoadingBatchesTest : public ::testing::Test, protected CanvasWidgetServices
{
protected:
    CanvasLoadingBatchesTest()
        : CanvasWidgetServices(true)
    {
    }

    void open(std::optional<QString> language = std::nullopt)
    {
        viewModel = VXCanvasViewModel::make(engine, loadingDocument(), false, { scheduler, queue });
        viewModel->setLanguageManager(languages);
        languages->setActiveLanguage(std::move(language));
        canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
        canvas->resize(1200, 800);
        canvas->show();
        canvas->evaluateNow();
    }

    // The load's next step and the canvas's reaction to it; the boards it added.
    size_t step()
    {
        const size_t before = viewModel->artboards().size();
        scheduler->advance(std::chrono::milliseconds(10));
        QCoreApplication::sendPostedEvents();
        return viewModel->artboards().size() - before;
    }

    // What the canvas holds against a fresh read of every board.
    void expectFresh(const std::string &when) const
    {
        const auto &all = viewModel->artboards();
        const QSet<QUuid> shown = CanvasVisibleArtboards(*viewModel).visibleArtboardIDs(languages->activeLanguage());
        EXPECT_EQ(canvas->visibleArtboardIDs(), shown) << when;
        EXPECT_EQ(canvas->boardInputs().layoutInputsHash(), CanvasSpanPlan::layoutInputsHash(all)) << when;
        EXPECT_EQ(canvas->boardInputs().renderInputsHash(), CanvasPanoramaPrefetch::renderInputsHash(all)) << when;
        FakeRenderEngine planned;
        CanvasSpanPlan::push(planned, all, shown);
        const QStringList registered = engine->callsNamed(QStringLiteral("registerBoard"));
        for (const QUuid &id : shown) {
            EXPECT_EQ(engine->spanAspects.value(id), planned.spanAspects.value(id)) << when;
            EXPECT_EQ(engine->spanSources.value(id), planned.spanSources.value(id)) << when;
            EXPECT_TRUE(registered.contains(FakeRenderEngine::key(id))) << when;
        }
    }

    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::unique_ptr<VXCanvasExperimental> canvas;
};

TEST_F(CanvasLoadingBatchesTest, EachBatchIsReadAloneAndLeavesWhatAFreshReadGives)
{
    for (const std::optional<QString> &language : { std::optional<QString>(), std::optional(QStringLiteral("de")) }) {
        engine->calls.clear();
        engine->spanAspects.clear();
        engine->spanSources.clear();
        open(language);
        const std::string layer = language ? "de" : "source";
        int appends = 0;
        for (int batch = 1; viewModel->isLoading() && batch < 100; ++batch) {
            const size_t grown = step();
            const std::string when = layer + " batch " + std::to_string(batch);
            expectFresh(when);
            // The translations hide bases already shown, which a read of every board tells.
            const bool hidesShown = language && viewModel->artboards().size() > loadingBases;
            if (grown > 0 && batch > 1 && !hidesShown) {
                EXPECT_EQ(canvas->boardInputs().lastBoardsRead(), grown) << when;
                ++appends;
            }
        }
        EXPECT_FALSE(viewModel->isLoading());
        EXPECT_GE(appends, 2) << layer;
        expectFresh(layer + " loaded");
        if (language)
            EXPECT_FALSE(canvas->visibleArtboardIDs().contains(viewModel->artboards().front()->id()));
        canvas.reset();
        viewModel->tearDown();
        scheduler->runPending();
    }
}

// A change of a board read before, or of the list other than at its end, between two
// batches: the next reaction reads every board.
TEST_F(CanvasLoadingBatchesTest, AnyOtherChangeReadsEveryBoardAgain)
{
    const std::vector<std::pair<std::string, std::function<void(VXCanvasViewModel &)>>> changes {
        { "size group", [](VXCanvasViewModel &vm) { vm.artboards()[1]->setSizePresetID(loadingIpad); } },
        { "span devices", [](VXCanvasViewModel &vm) { vm.artboards()[0]->setSpanDevicesEnabled(true); } },
        { "size",
            [](VXCanvasViewModel &vm) {
                vm.artboards()[2]->setSize({ 1.2f, 2.6f });
            } },
        { "removed", [](VXCanvasViewModel &vm) { ArtboardWrites(vm).removeArtboard(vm.artboards()[4]->id()); } },
        { "reordered",
            [](VXCanvasViewModel &vm) {
                auto list = vm.artboards();
                std::swap(list[0], list[5]);
                vm.setArtboards(std::move(list));
            } },
    };
    for (const auto &[name, change] : changes) {
        engine->calls.clear();
        engine->spanAspects.clear();
        engine->spanSources.clear();
        open();
        for (int batch = 0; batch < 3; ++batch)
            step();
        change(*viewModel);
        QCoreApplication::sendPostedEvents();
        expectFresh(name + " at once");
        EXPECT_EQ(canvas->boardInputs().lastBoardsRead(), viewModel->artboards().size()) << name;
        for (int batch = 0; viewModel->isLoading() && batch < 100; ++batch) {
            step();
            expectFresh(name + " then batch " + std::to_string(batch));
        }
        expectFresh(name + " loaded");
        canvas.reset();
        viewModel->tearDown();
        scheduler->runPending();
    }
}

} // namespace
