// The Devices tab of the inspector: how long it takes the studio's inspector to show and
// paint another artboard's devices after a selection change (three devices, five callouts),
// and what confirming a callout crop on a 1320 × 2868 screenshot costs (cut, encode, write).

#include "app/studio/StudioSelectionPane.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/SelectionWrites.h"
#include "inspector/callouts/CalloutCropModel.h"
#include "inspector/devices/ui/VXInspectorDevices.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "platform/gui/ProcessDefaults.h"
#include "tests/support/StillRenderEngine.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

// Builds a board with three devices that all show the same screenshot. The callouts come from one
// budget of five shared by the devices, at most two each, so they end up with 2, 2 and 1.
std::shared_ptr<VXArtboard> devicesBoard(const QString &name, qint64 index, const QUrl &screen)
{
    VXArtboard::Init init;
    init.name = name;
    init.sizePresetID = QStringLiteral("app_store_iphone");
    init.size = { 1290.0f / 800, 2796.0f / 800 };
    init.sequenceIndex = index;
    // Boards are 1290 / 800 = 1.6125 wide and stand 2 apart, so neighbouring indexes never
    // overlap.
    init.position = { float(index) * 2, 0, 0 };
    int callouts = 5;
    for (const char *asset : { "iPhone16Pro", "iPhone18ProMax", "Generic" }) {
        auto device = std::make_shared<VXModelInstance>(QString::fromLatin1(asset));
        device->setScreenImageURL(screen);
        std::vector<VXCallout> own;
        for (int i = 0; i < 2 && callouts > 0; ++i, --callouts) {
            VXCallout callout;
            callout.sourceRect = QRectF(0.1 * i, 0.2, 0.3, 0.2);
            own.push_back(callout);
        }
        device->setCallouts(own);
        init.models.push_back(device);
    }
    return VXArtboard::make(std::move(init));
}

// Holds a two-board document on a still engine and a hand-driven scheduler. Members are built in
// declaration order, so `scheduler` must stay above `manager`, whose initializer uses it; `files`
// comes first and is destroyed last, which keeps the screenshot on disk as long as the view model
// lives.
struct DevicesTabFixture {
    QTemporaryDir files;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<StillRenderEngine> engine = std::make_shared<StillRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    QUrl screen;
    UiServices previous;

    DevicesTabFixture()
    {
        UiServices services;
        services.scheduler = scheduler;
        services.reduceMotion = [] { return true; };
        // The services that were installed before are kept, so the destructor can put them back
        // for the next benchmark in the process.
        previous = UiServices::install(std::move(services));
        // A real PNG at full screenshot size, because the crop benchmark passes its URL to the
        // code it times.
        QImage image(1320, 2868, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        const QString path = files.filePath(QStringLiteral("screen.png"));
        image.save(path, "PNG");
        screen = QUrl::fromLocalFile(path);
        viewModel = GlimmetDocument::startViewModel(engine,
            { devicesBoard(QStringLiteral("One"), 1, screen), devicesBoard(QStringLiteral("Two"), 2, screen) }, false,
            { scheduler, nullptr });
        coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);
    }
    ~DevicesTabFixture() { UiServices::install(previous); }
};

// Counts the paints the Devices tabs receive, to be sure each turn shows a painted tab.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    // Installed on the application, this sees events of every widget, so the cast picks out the
    // tab itself; paints of its child widgets are not counted. Returning false lets each event go
    // on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<VXInspectorDevices *>(watched))
            ++paints;
        return false;
    }
};

void BM_DevicesTabAfterSelectionChange(benchmark::State &state)
{
    DevicesTabFixture fixture;
    // The studio's own inspector, with the editors the application installs.
    QWidget window;
    window.resize(320, 1200);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *pane = new StudioSelectionPane(fixture.viewModel, true, &window);
    layout->addWidget(pane);
    pane->setUndoCoordinator(fixture.coordinator);
    fixture.viewModel->setInspectorActiveSection(VXDetailSection::transform);
    window.show();
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    // Scheduled work runs only when told to, and it can post Qt events whose handlers schedule
    // more work. Hence two rounds: a single one could leave the second batch waiting for the next
    // turn.
    const auto settle = [&] {
        fixture.scheduler->runPending();
        QApplication::processEvents();
        fixture.scheduler->runPending();
        QApplication::processEvents();
    };
    const auto select = [&](int which) {
        const auto &artboard = fixture.viewModel->artboards().at(size_t(which));
        SelectionWrites(*fixture.viewModel).selectArtboards({ artboard->id() }, true);
        settle();
    };
    // Showing both boards once keeps first-time construction out of the timing. The count restarts
    // between the two, so the check below proves that a change of selection alone paints the tab.
    select(1);
    counter.paints = 0;
    select(0);
    if (counter.paints == 0 || !pane->findChild<VXInspectorDevices *>()) {
        state.SkipWithError("the Devices tab was not shown and painted after a selection change");
        return;
    }
    // Board 0 is selected at this point, so starting with 1 and alternating 1, 0, 1 makes every
    // timed turn a real change.
    int which = 1;
    for (auto _ : state) {
        select(which);
        which = 1 - which;
    }
    qApp->removeEventFilter(&counter);
    state.counters["paints"] = benchmark::Counter(double(counter.paints), benchmark::Counter::kAvgIterations);
}

void BM_CalloutCropConfirm(benchmark::State &state)
{
    DevicesTabFixture fixture;
    // The view rectangle is a quarter of the 1320 × 2868 screenshot on both axes, so at that scale
    // the 120 × 140 selection spans 480 × 560 pixels. It lies wholly inside the image.
    const QRectF image(0, 0, 330, 717);
    const QRectF selection(60, 200, 120, 140);
    for (auto _ : state) {
        const auto callout = CalloutCropModel::confirm(fixture.screen, selection, image, 1, std::nullopt);
        if (!callout)
            state.SkipWithError("the crop was not written");
        // Deleting the written crop is left out of the timing, and keeps files from piling up over
        // the iterations.
        state.PauseTiming();
        if (callout && callout->imageURL)
            QFile::remove(callout->imageURL->toLocalFile());
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_DevicesTabAfterSelectionChange)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CalloutCropConfirm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A main of its own is needed because the platform and the folders must be in the environment
// before QApplication is constructed. A platform chosen by the caller is kept.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The callout crops go to a private folder of a home of their own.
    QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", home.path().toUtf8() + "/cache");
    qputenv("XDG_DATA_HOME", home.path().toUtf8() + "/data");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8() + "/config");
    applyProcessDefaultsBeforeApplication();
    QApplication app(argc, argv);
    applyProcessDefaults();
    // QApplication has already taken Qt's own options out of the shared argc and argv, which
    // leaves the rest for the benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
