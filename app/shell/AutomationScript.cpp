/*
 * Plays a list of text steps against the running application, one at a time from the event loop.
 * start() queues runNext(), which hands the head of m_steps to run() and drops it once run()
 * returns true; a wait step returns false while its condition does not hold and is tried again
 * shortly after. run() splits a step into name and argument and calls the document controller, the
 * application or the front window's view model. Results go to standard output and errors to
 * standard error, so another process can follow the run.
 */
#include "app/shell/AutomationScript.h"

#include "app/shell/DocumentController.h"
#include "app/shell/DocumentDialogs.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/GlimmetApp.h"
#include "app/welcome/WelcomeWindowContent.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "model/catalogs/DefaultArtboardSize.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngineAPI.h"

#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace {

// Answers at once, so no step blocks on a modal dialog. With no save location,
// DocumentController::saveAs() returns false, so a "save" step on a document without a file writes
// nothing; "save-as:PATH" passes its path directly. Discard lets a modified document's window
// close with its changes dropped.
class UnattendedDialogs final : public DocumentDialogs
{
public:
    std::optional<QString> chooseDocumentToOpen(QWidget *) override { return std::nullopt; }
    std::optional<QString> chooseSaveLocation(QWidget *, const QString &) override { return std::nullopt; }
    CloseChoice askToSaveChanges(QWidget *, const QString &) override { return CloseChoice::discard; }
    bool confirmRevert(QWidget *, const QString &) override { return false; }
    void showError(QWidget *, const QString &title, const QString &message) override
    {
        std::fprintf(stderr, "error: %s %s\n", qPrintable(title), qPrintable(message));
    }
    void showWarning(QWidget *, const QString &title, const QString &message) override
    {
        std::fprintf(stderr, "warning: %s %s\n", qPrintable(title), qPrintable(message));
    }
};

// Flushed per line because standard output into a pipe is buffered in blocks: a process waiting
// for "shown" or "drawn" would otherwise see nothing until the buffer fills or the program ends.
void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// isVisible() is true as soon as show() was called; isExposed() tells whether the window system
// really shows the window. The handle is null until the widget has a native window, so it is
// tested in between.
bool isOnScreen(const QWidget &widget)
{
    return widget.isVisible() && widget.windowHandle() && widget.windowHandle()->isExposed();
}

// Whether every artboard of the window has its picture from the engine.
bool everyArtboardDrawn(const DocumentRoot &window)
{
    const auto &engine = window.viewModel()->engine();
    if (!engine)
        return false;
    // A null image means the engine has not delivered that board yet. An empty artboard list
    // counts as drawn, since all_of is true for it, so the caller must rule out a document that is
    // still loading.
    const ArtboardImageStore &store = engine->artboardImageStore();
    const auto &artboards = window.viewModel()->artboards();
    return std::all_of(artboards.begin(), artboards.end(),
        [&](const auto &artboard) { return !store.image(artboard->id()).isNull(); });
}

} // namespace

namespace {

enum class Holding { background, device, turnedDevice, text };

// Numbering and position go on from the boards already there: with two present, adding three gives
// "Screen 3" to "Screen 5" at x = 4, 6 and 8. All boards are collected first and appended in one
// call. A count of zero or less creates none.
void addArtboards(VXCanvasViewModel &viewModel, int count, Float2 size, Holding holding)
{
    VXCanvasViewModel::ArtboardList artboards;
    const auto first = viewModel.artboards().size();
    for (int i = 0; i < count; ++i) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(first + i + 1);
        init.position = { float(2 * (first + i)), 0, 0 };
        init.size = size;
        if (holding == Holding::device || holding == Holding::turnedDevice)
            init.models = VXModelInstance::defaultDeviceList();
        if (holding == Holding::turnedDevice) {
            // From -0.4 to 0.4 radians about the vertical over a thousand boards.
            const float turn = -0.4f + 0.8f * float((first + i) % 1000) / 999.0f;
            for (const auto &model : init.models)
                model->setRotationEuler({ 0, turn, 0 });
        }
        if (holding == Holding::text)
            init.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("Title"), 0, QStringLiteral("Plan your week")),
                VXTextBlock::makeDefault(QStringLiteral("Subtitle"), 1, QStringLiteral("Every task in one place")) };
        artboards.push_back(VXArtboard::make(std::move(init)));
    }
    viewModel.appendArtboards(artboards);
}

} // namespace

void AutomationScript::addPlainArtboards(VXCanvasViewModel &viewModel, int count)
{
    addArtboards(viewModel, count, { 1.5075f, 3.2775f }, Holding::background);
}

void AutomationScript::addDeviceArtboards(VXCanvasViewModel &viewModel, int count)
{
    addArtboards(viewModel, count, defaultArtboardSceneSize(), Holding::device);
}

void AutomationScript::addTurnedDeviceArtboards(VXCanvasViewModel &viewModel, int count)
{
    addArtboards(viewModel, count, defaultArtboardSceneSize(), Holding::turnedDevice);
}

void AutomationScript::addTextArtboards(VXCanvasViewModel &viewModel, int count)
{
    addArtboards(viewModel, count, { 1.5075f, 3.2775f }, Holding::text);
}

// An unset variable yields an empty list, and empty parts are skipped, so "new;;quit;" is two
// steps. A semicolon always separates, so a path in a step cannot contain one.
QStringList AutomationScript::stepsFromEnvironment()
{
    return qEnvironmentVariable(environmentVariable).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

std::shared_ptr<DocumentDialogs> AutomationScript::dialogs()
{
    return std::make_shared<UnattendedDialogs>();
}

AutomationScript::AutomationScript(GlimmetApp &app, QStringList steps, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_steps(std::move(steps))
{
}

// The timers name this object as their context, so destroying it also cancels a pending turn.
void AutomationScript::start()
{
    QTimer::singleShot(0, this, &AutomationScript::runNext);
}

void AutomationScript::runNext()
{
    if (m_steps.isEmpty())
        return;
    // run() receives a reference into m_steps, so the step may be removed only after it returns.
    // An unfinished step stays at the head, which holds back the steps behind it and keeps their
    // order.
    if (run(m_steps.first())) {
        m_steps.removeFirst();
        QTimer::singleShot(0, this, &AutomationScript::runNext);
    } else {
        // Waiting for the screen: a short poll, since nothing tells us when a window is exposed.
        QTimer::singleShot(2, this, &AutomationScript::runNext);
    }
}

bool AutomationScript::run(const QString &step)
{
    const QString name = step.section(QLatin1Char(':'), 0, 0);
    // Takes everything after the first colon, so "open:/tmp/a:b.glimmet" keeps the colon in its
    // path.
    const QString argument = step.section(QLatin1Char(':'), 1);
    DocumentController &documents = m_app.documents();
    // The last window in the controller's list, not necessarily the one with the focus. It is null
    // with no document open; steps that need it then fall through to the error at the end, and the
    // script goes on with the next step.
    DocumentRoot *front = documents.windows().isEmpty() ? nullptr : documents.windows().last();

    if (name == QStringLiteral("new")) {
        documents.newDocument();
    } else if (name == QStringLiteral("open")) {
        documents.openDocumentAt(argument);
    } else if (name == QStringLiteral("add-artboards") && front) {
        // toInt() gives 0 for a missing or unreadable number, so such a step adds no boards and
        // still counts as finished.
        addPlainArtboards(*front->viewModel(), argument.toInt());
    } else if (name == QStringLiteral("add-device-artboards") && front) {
        addDeviceArtboards(*front->viewModel(), argument.toInt());
    } else if (name == QStringLiteral("add-turned-device-artboards") && front) {
        addTurnedDeviceArtboards(*front->viewModel(), argument.toInt());
    } else if (name == QStringLiteral("add-text-artboards") && front) {
        addTextArtboards(*front->viewModel(), argument.toInt());
    } else if (name == QStringLiteral("show-middle") && front) {
        // The canvas flies to the middle board of the document's list, as a click on it in
        // the navigator does.
        const auto &artboards = front->viewModel()->artboards();
        // The canvas is looked up among the window's child widgets and may be absent; the step
        // then does nothing. With four boards, index 2, the third, is chosen.
        auto *canvas = front->findChild<VXCanvasExperimental *>();
        if (!artboards.empty() && canvas)
            canvas->focusArtboard(artboards[artboards.size() / 2]->id());
    } else if (name == QStringLiteral("save") && front) {
        documents.save(*front);
    } else if (name == QStringLiteral("save-as") && front) {
        documents.saveTo(*front, argument);
    } else if (name == QStringLiteral("wait-shown")) {
        // The target is chosen anew on each attempt: a document window that appears while the step
        // waits for the welcome window becomes the one waited for.
        if (front) {
            if (!isOnScreen(*front) || front->viewModel()->isLoading())
                return false;
            printLine(QStringLiteral("shown document ") + front->document()->displayName());
        } else {
            if (!m_app.isWelcomeVisible() || !isOnScreen(m_app.welcomeWindow()))
                return false;
            printLine(QStringLiteral("shown welcome"));
        }
    } else if (name == QStringLiteral("wait-drawn") && front) {
        // The loading test must stay in front of everyArtboardDrawn(), which accepts an empty list
        // and could otherwise pass before the boards have arrived.
        if (!isOnScreen(*front) || front->viewModel()->isLoading() || !everyArtboardDrawn(*front))
            return false;
        // The canvas paints what the engine published on its next turn.
        front->repaint();
        printLine(QStringLiteral("drawn document ") + front->document()->displayName());
    } else if (name == QStringLiteral("report")) {
        printLine(QStringLiteral("welcome %1").arg(m_app.isWelcomeVisible() ? 1 : 0));
        for (DocumentRoot *window : documents.windows()) {
            const auto &document = window->document();
            // The path is empty for a document that has never been saved.
            printLine(QStringLiteral("document %1 artboards=%2 modified=%3 path=%4")
                          .arg(document->displayName())
                          .arg(window->viewModel()->artboards().size())
                          .arg(document->isModified() ? 1 : 0)
                          .arg(document->filePath().value_or(QString())));
        }
    } else if (name == QStringLiteral("quit")) {
        m_app.quit();
    } else {
        // Unknown names end here too. The step is reported and then counts as finished, since
        // returning false would retry it forever.
        std::fprintf(stderr, "error: automation step \"%s\" cannot run\n", qPrintable(step));
    }
    return true;
}
