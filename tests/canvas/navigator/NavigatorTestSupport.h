/*
 * Wires a navigator controller to a view model and an undo coordinator, and records what the
 * controller asks of its host. A test calls open() with its artboards first, since the view model,
 * coordinator and controller are null until then. Work the controller posts lands in a queue and
 * delayed work goes to the scheduler the other objects also use, so a test decides when either
 * runs. The static helpers build the artboards to open.
 */
#pragma once

#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/navigator/FrameNavigatorController.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <QLocale>
#include <deque>
#include <gtest/gtest.h>

// A view model over fakes with a real coordinator bound to an undo manager, a language
// manager, and a navigator controller whose later turns wait in a queue until turn().
class NavigatorTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::shared_ptr<VXCanvasViewModel> vm;
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    std::unique_ptr<FrameNavigatorController> navigator;
    std::deque<std::function<void()>> turns;
    std::vector<Cancellable> delayed;
    QStringList calls;
    // How often the controller asked its view to show the list again.
    int changes = 0;
    bool showingMetadata = false;
    std::vector<StudioToastRequest> toasts;
    // Declared after toasts, so it is destroyed before the vector its callback fills.
    Cancellable toastToken = StudioToastRequest::observe([this](const auto &toast) { toasts.push_back(toast); });
    // Default-constructed with the fixture, before SetUp() runs, so it holds the locale that was
    // the default until then.
    QLocale previousLocale;

    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override
    {
        // The controller goes before the view model it was built on. Turns still queued are not
        // run, and a test that never called open() passes through with both pointers null.
        navigator.reset();
        if (vm)
            vm->tearDown();
        scheduler->runPending();
        QLocale::setDefault(previousLocale);
    }

    void open(VXCanvasViewModel::ArtboardList artboards)
    {
        vm = GlimmetDocument::startViewModel(engine, std::move(artboards), false, { scheduler, queue });
        vm->setLanguageManager(languages);
        coordinator = UndoCoordinator::make(vm, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        vm->setUndoCoordinator(coordinator);
        // Nothing selected to begin with.
        SelectionWrites(*vm).setSelection({});
        FrameNavigatorController::Inputs inputs;
        // Read at each call, so a test can flip the flag after open().
        inputs.isShowingMetadata = [this] { return showingMetadata; };
        inputs.onOpenMetadata = [this] { calls << QStringLiteral("openMetadata"); };
        inputs.onOpenScreenshots = [this] { calls << QStringLiteral("openScreenshots"); };
        inputs.onAddCreative = [this](const QString &purpose) { calls << QStringLiteral("addCreative ") + purpose; };
        inputs.undoCoordinator = [this] { return coordinator; };
        inputs.onChange = [this] { ++changes; };
        inputs.post = [this](std::function<void()> work) { turns.push_back(std::move(work)); };
        inputs.postAfter = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            delayed.push_back(scheduler->schedule(delay, std::move(work)));
        };
        navigator = std::make_unique<FrameNavigatorController>(vm, languages, std::move(inputs));
    }
    // Runs the main loop's pending turns, and those they post, in order.
    void turn()
    {
        while (!turns.empty()) {
            // Taken off the queue before it runs, so work that calls turn() itself does not meet
            // its own entry again.
            auto work = std::move(turns.front());
            turns.pop_front();
            work();
        }
        // Runs after the queue is empty: a turn posted from here waits for the next turn().
        scheduler->runPending();
    }

    static std::shared_ptr<VXArtboard> board(const QString &name, std::optional<QString> preset, qint64 width,
        qint64 height, std::optional<qint64> index = std::nullopt, std::optional<QString> purpose = std::nullopt)
    {
        VXArtboard::Init init;
        init.name = name;
        init.sizePresetID = std::move(preset);
        init.assetPurpose = std::move(purpose);
        init.sequenceIndex = index;
        // Canvas size is pixels over 800, converted before dividing to keep the fraction: 1206 x
        // 2622 gives 1.5075 x 3.2775.
        init.size = { float(width) / 800.f, float(height) / 800.f };
        return VXArtboard::make(std::move(init));
    }
    static std::shared_ptr<VXArtboard> iphone(const QString &name, qint64 index)
    {
        // One shared preset puts these boards in one group, where the index orders them and equal
        // indexes fall back to the name.
        return board(name, QStringLiteral("app_store_iphone_medium"), 1206, 2622, index);
    }
    // Copies the base's values as they are now; a later rename or renumbering of the base does not
    // reach the variant. The base must not be null.
    static std::shared_ptr<VXArtboard> variant(const std::shared_ptr<VXArtboard> &base, const QString &language)
    {
        VXArtboard::Init init;
        init.name = base->name();
        init.parentID = base->id();
        init.variation = VXVariation { VXVariationKind::language, language };
        init.sequenceIndex = base->sequenceIndex();
        init.sizePresetID = base->sizePresetID();
        init.assetPurpose = base->assetPurpose();
        init.size = base->size();
        return VXArtboard::make(std::move(init));
    }
    static QString group(const VXArtboard &artboard) { return FrameNavigatorModel::groupKey(artboard); }
    QSet<QUuid> selectedIDs() const
    {
        QSet<QUuid> ids;
        // Several selections on one artboard collapse into one ID, and their order is lost.
        for (const auto &selection : vm->selection())
            ids.insert(selection.artboardID);
        return ids;
    }
};
