// A document that loads in batches: after each batch the canvas's shown boards, its span
// plan and its input hashes equal what a fresh read of the whole list gives, and its groups,
// add tiles, titles and picture those of a canvas made afresh, whether the batch only
// appended boards or something else changed meanwhile; and the window shows after each
// batch what a whole paint of the canvas draws.
#include "CanvasPictures.h"
#include "CanvasTestBoards.h"
#include "canvas/ArtboardGroups.h"
#include "canvas/CanvasBoardInputs.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/view/CanvasPanoramaPrefetch.h"
#include "canvas/view/CanvasSpanPlan.h"
#include "canvas/view/CanvasVisibleArtboards.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "tests/canvas/camera/CanvasWidgetServices.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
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

    void open(std::optional<QString> language = std::nullopt, VXCanvasViewModel::ArtboardList list = loadingDocument())
    {
        viewModel = GlimmetDocument::startViewModel(engine, std::move(list), false, { scheduler, queue });
        viewModel->setLanguageManager(languages);
        LanguageLayerWrites(*languages).setActiveLanguage(std::move(language));
        canvas = std::make_unique<VXCanvasExperimental>(viewModel, nullptr, false, nullptr, scheduler);
        canvas->resize(1200, 800);
        canvas->show();
        canvas->evaluateNow();
    }

    // Wide enough that most boards and their titles are on screen.
    void openOnEveryBoard()
    {
        open();
        canvas->resize(4800, 900);
        QCoreApplication::sendPostedEvents();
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
        expectFreshSpanPlan(when);
    }

    // What the engine was told of the shown boards' rows against a plan of every board.
    void expectFreshSpanPlan(const std::string &when) const
    {
        const auto &all = viewModel->artboards();
        const QSet<QUuid> shown = CanvasVisibleArtboards(*viewModel).visibleArtboardIDs(languages->activeLanguage());
        FakeRenderEngine planned;
        CanvasSpanPlan::push(planned, all, shown);
        const QStringList registered = engine->callsNamed(QStringLiteral("registerBoard"));
        for (const QUuid &id : shown) {
            EXPECT_EQ(engine->spanAspects.value(id), planned.spanAspects.value(id)) << when;
            EXPECT_EQ(engine->spanSources.value(id), planned.spanSources.value(id)) << when;
            EXPECT_TRUE(registered.contains(FakeRenderEngine::key(id))) << when;
        }
    }

    // What the canvas shows and tells the engine against a canvas made now over the same
    // boards, with an engine of its own, looking where it looks.
    void expectAsMadeAfresh(const std::string &when) const
    {
        const auto freshEngine = std::make_shared<FakeRenderEngine>();
        VXCanvasExperimental fresh(viewModel, nullptr, false, nullptr, scheduler);
        fresh.setRenderEngine(freshEngine);
        fresh.resize(canvas->size());
        fresh.show();
        fresh.evaluateNow();
        fresh.camera().setScale(canvas->camera().scale());
        fresh.camera().setOffset(canvas->camera().offset());
        ASSERT_EQ(fresh.visibleArtboardIDs(), canvas->visibleArtboardIDs()) << when;
        const auto &groups = canvas->artboardGroups();
        // Grouped at once, not by a cache that took boards in as they came.
        VXCanvasViewModel::ArtboardList shown;
        for (const auto &artboard : viewModel->artboards()) {
            if (fresh.visibleArtboardIDs().contains(artboard->id()))
                shown.push_back(artboard);
        }
        const auto freshGroups = ArtboardGroups::makeArtboardGroups(shown);
        ASSERT_EQ(groups.size(), freshGroups.size()) << when;
        for (size_t g = 0; g < groups.size(); ++g) {
            EXPECT_EQ(groups[g].artboards, freshGroups[g].artboards) << when << " group " << g;
            EXPECT_EQ(groups[g].worldBounds, freshGroups[g].worldBounds) << when << " group " << g;
            EXPECT_EQ(groups[g].addTileWorldRect, freshGroups[g].addTileWorldRect) << when << " group " << g;
            EXPECT_EQ(groups[g].title, freshGroups[g].title) << when << " group " << g;
            EXPECT_EQ(groups[g].resolutionLabel, freshGroups[g].resolutionLabel) << when << " group " << g;
        }
        EXPECT_EQ(canvas->contentWorldBounds(), fresh.contentWorldBounds()) << when;
        EXPECT_EQ(canvas->allGroupAddTargets(), fresh.allGroupAddTargets()) << when;
        EXPECT_EQ(canvas->titleTargets(), fresh.titleTargets()) << when;
        for (const QUuid &id : fresh.visibleArtboardIDs()) {
            EXPECT_EQ(engine->spanAspects.value(id), freshEngine->spanAspects.value(id)) << when;
            EXPECT_EQ(engine->spanSources.value(id), freshEngine->spanSources.value(id)) << when;
        }
        EXPECT_EQ(canvas->grab().toImage(), fresh.grab().toImage()) << when;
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
        if (language) {
            EXPECT_FALSE(canvas->visibleArtboardIDs().contains(viewModel->artboards().front()->id()));
        }
        canvas.reset();
        viewModel->tearDown();
        scheduler->runPending();
    }
}

// The reaction once the load has ended registers every shown board, which each batch
// registered and asked to be drawn already: it asks for no board to be drawn again, as a
// large document was drawn twice, and its second pass left queued for the next edit.
TEST_F(CanvasLoadingBatchesTest, TheEndOfTheLoadDrawsNoBoardAgain)
{
    open();
    QSet<QString> before;
    qsizetype seen = 0;
    for (int batch = 1; viewModel->isLoading() && batch < 100; ++batch) {
        for (const auto &artboard : viewModel->artboards())
            before.insert(FakeRenderEngine::key(artboard->id()));
        seen = engine->calls.size();
        step();
    }
    ASSERT_FALSE(viewModel->isLoading());
    ASSERT_FALSE(before.isEmpty());
    const QStringList last = engine->calls.mid(seen);
    const QString first = FakeRenderEngine::key(viewModel->artboards().front()->id());
    ASSERT_TRUE(before.contains(first));
    EXPECT_TRUE(last.contains(QStringLiteral("registerBoard ") + first)) << "the shown boards are registered";
    for (const QString &call : last)
        EXPECT_FALSE(
            call.startsWith(QStringLiteral("markDirty ")) && before.contains(call.section(QLatin1Char(' '), 1, 1)))
            << qPrintable(call);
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

// Between two batches the user renames, deletes, reorders, switches the language layer
// or adds a board: after every batch the canvas is the one a fresh canvas would be.
TEST_F(CanvasLoadingBatchesTest, AfterEveryBatchTheCanvasIsTheOneMadeAfresh)
{
    const std::vector<std::pair<std::string, std::function<void(VXCanvasViewModel &, LanguageLayerManager &)>>>
        changes {
            { "nothing", [](VXCanvasViewModel &, LanguageLayerManager &) {} },
            { "renamed",
                [](VXCanvasViewModel &vm, LanguageLayerManager &) {
                    ArtboardWrites(vm).renameArtboard(vm.artboards()[1]->id(), QStringLiteral("Aardvark"));
                } },
            { "deleted",
                [](VXCanvasViewModel &vm, LanguageLayerManager &) {
                    ArtboardWrites(vm).removeArtboard(vm.artboards()[2]->id());
                } },
            { "reordered",
                [](VXCanvasViewModel &vm, LanguageLayerManager &) {
                    auto list = vm.artboards();
                    std::swap(list[0], list[6]);
                    vm.setArtboards(std::move(list));
                } },
            { "language",
                [](VXCanvasViewModel &, LanguageLayerManager &languages) {
                    LanguageLayerWrites(languages).setActiveLanguage(QStringLiteral("de"));
                } },
            { "added",
                [](VXCanvasViewModel &vm, LanguageLayerManager &) {
                    vm.appendArtboards({ CanvasTestBoards::board(
                        loadingIphone, { 90, 0, 0 }, { 1.2f, 2.6f }, 0, QStringLiteral("Added")) });
                } },
        };
    for (const auto &[name, change] : changes) {
        engine->calls.clear();
        engine->spanAspects.clear();
        engine->spanSources.clear();
        openOnEveryBoard();
        int batch = 0;
        for (; viewModel->isLoading() && batch < 100; ++batch) {
            step();
            if (batch == 1) {
                change(*viewModel, *languages);
                QCoreApplication::sendPostedEvents();
                expectAsMadeAfresh(name + " at once");
            }
            expectAsMadeAfresh(name + " then batch " + std::to_string(batch));
        }
        EXPECT_GE(batch, 4) << name;
        scheduler->runPending();
        QCoreApplication::sendPostedEvents();
        expectAsMadeAfresh(name + " loaded");
        canvas.reset();
        viewModel->tearDown();
        scheduler->runPending();
        LanguageLayerWrites(*languages).setActiveLanguage(std::nullopt);
    }
}

// A batch repaints only where its boards and their groups' add tiles land: the window,
// read back after each batch, is what a whole paint draws, with boards on screen, beyond
// its edge and far off, in either layer.
TEST_F(CanvasLoadingBatchesTest, AfterEveryBatchTheWindowShowsWhatAWholePaintDraws)
{
    for (const std::optional<QString> &language : { std::optional<QString>(), std::optional(QStringLiteral("de")) }) {
        open(language);
        // The window is exposed, so that each batch's paint reaches it.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        const std::string layer = language ? "de" : "source";
        QImage before = CanvasPictures::expectShownAsPainted(*canvas, layer + " opened");
        int changed = 0;
        int batch = 1;
        for (; viewModel->isLoading() && batch < 100; ++batch) {
            step();
            // The paint the canvas's reaction asked for, as the event loop's next turn.
            QCoreApplication::sendPostedEvents();
            const QImage shown
                = CanvasPictures::expectShownAsPainted(*canvas, layer + " batch " + std::to_string(batch));
            changed += shown != before ? 1 : 0;
            before = shown;
        }
        EXPECT_GE(batch, 5) << layer;
        // Some batches land on screen, so the comparison reads boards drawn by a batch.
        EXPECT_GE(changed, 2) << layer;
        scheduler->runPending();
        QCoreApplication::sendPostedEvents();
        CanvasPictures::expectShownAsPainted(*canvas, layer + " loaded");
        canvas.reset();
        viewModel->tearDown();
        scheduler->runPending();
        LanguageLayerWrites(*languages).setActiveLanguage(std::nullopt);
    }
}

// Unnumbered boards take their places in a row by name, so a rename can give them other
// neighbours: the engine hears of them, whichever way the canvas takes the rename.
TEST_F(CanvasLoadingBatchesTest, ARenameThatReordersUnnumberedBoardsTellsTheEngineTheirNewNeighbours)
{
    const auto unnumbered = [] {
        VXCanvasViewModel::ArtboardList list;
        for (const char *name : { "Alpha", "Bravo", "Charlie", "Delta" }) {
            list.push_back(CanvasTestBoards::board(loadingIphone, { float(list.size()) * 1.8f, 0, 0 },
                { 1.65f, 3.585f }, std::nullopt, QString::fromLatin1(name)));
            list.back()->setSpanDevicesEnabled(true);
        }
        return list;
    };
    const struct {
        std::string name;
        size_t board;
        QString title;
        bool moved; // in the same turn, so that the canvas reads every board again
    } renames[] {
        { "first to last", 0, QStringLiteral("Echo"), false },
        { "last to first", 3, QStringLiteral("Aardvark"), false },
        { "a middle one to the end", 1, QStringLiteral("Zulu"), false },
        { "first to last, and moved", 0, QStringLiteral("Echo"), true },
    };
    for (const auto &c : renames) {
        engine->spanAspects.clear();
        engine->spanSources.clear();
        open(std::nullopt, unnumbered());
        expectFresh(c.name + " opened");
        const auto &board = viewModel->artboards()[c.board];
        ArtboardWrites(*viewModel).renameArtboard(board->id(), c.title);
        if (c.moved)
            board->setPosition(board->position() + Float3 { 0, 0.5f, 0 });
        QCoreApplication::sendPostedEvents();
        expectFreshSpanPlan(c.name);
        canvas.reset();
        viewModel->tearDown();
        scheduler->runPending();
    }
}

} // namespace
