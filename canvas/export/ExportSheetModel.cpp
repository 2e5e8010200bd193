/*
 * Drives the export sheet from the choice of artboards to the written files. primaryAction opens a
 * file or folder panel, whose answer starts runExport; that checks the destination, waits for the
 * artboards to have a size, renders through the pipeline port and ends in one of three ways:
 * completed, failed or cancelled. The observed flags, progress and message are what the sheet's
 * texts are derived from. m_runToken exists just while a run can be cancelled, and cancel works
 * through it, so each way out of a run clears it along with the exporting flag.
 */
#include "canvas/export/ExportSheetModel.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/ExportPanelPresenting.h"
#include "canvas/export/FileManagerRevealing.h"
#include "canvas/export/SchedulerSleep.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/ExclusiveFile.h"
#include "platform/FileLocations.h"
#include "platform/TaskOutcome.h"
#include "render/RenderServices.h"
#include "render/core/LiveExportError.h"
#include "render/export/VXRenderExporter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <stdexcept>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A folder we may create files in: it exists and is writable, or its nearest existing
// ancestor is a writable folder.
bool isWritableFolder(const QString &path)
{
    QFileInfo info(path);
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        // The root is its own parent, so without this test the climb would not end for a path with
        // no existing ancestor.
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    if (!info.isDir())
        return false;
    // Creating a file in a folder takes both write and search permission on it.
    return ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK | X_OK) == 0;
}

// The PNG files below a folder (two levels of preset folders at most), by path.
QSet<QString> pngFiles(const QString &folder)
{
    QSet<QString> files;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return files;
    QDirIterator it(folder, { QStringLiteral("*.png") }, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slashes of the relative path give the depth: "a/b/c.png" has two and counts,
        // "a/b/c/d.png" has three and does not.
        if (QDir(folder).relativeFilePath(path).count(QLatin1Char('/')) <= 2)
            files.insert(path);
    }
    return files;
}

QString errorText(const std::exception_ptr &error)
{
    // The pointer must hold an exception, as there is nothing to rethrow otherwise; the caller
    // tests it first. The specific types are caught ahead of std::exception so that their own
    // descriptions are used.
    try {
        std::rethrow_exception(error);
    } catch (const LiveExportError &e) {
        return e.description();
    } catch (const ExportFileError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

ExportSheetModel::ExportSheetModel(
    std::shared_ptr<VXCanvasViewModel> viewModel, Destination destination, Environment environment)
    : m_viewModel(std::move(viewModel))
    , m_destination(destination)
    , m_environment(std::move(environment))
{
}

bool ExportSheetModel::includeBackground() const
{
    return m_includeBackground.get();
}

void ExportSheetModel::setIncludeBackground(bool include)
{
    m_includeBackground.set(include);
}

bool ExportSheetModel::includeTextAndImages() const
{
    return m_includeTextAndImages.get();
}

void ExportSheetModel::setIncludeTextAndImages(bool include)
{
    m_includeTextAndImages.set(include);
}

ExportSheetModel::ExportMode ExportSheetModel::exportMode() const
{
    return m_exportMode.get();
}

void ExportSheetModel::setExportMode(ExportMode mode)
{
    m_exportMode.set(mode);
}

bool ExportSheetModel::isExporting() const
{
    return m_isExporting.get();
}

bool ExportSheetModel::isPublishing() const
{
    return m_isPublishing.get();
}

void ExportSheetModel::setIsPublishing(bool publishing)
{
    m_isPublishing.set(publishing);
}

const std::optional<ExportProgress> &ExportSheetModel::exportProgress() const
{
    return m_exportProgress.get();
}

const std::optional<QString> &ExportSheetModel::errorMessage() const
{
    return m_errorMessage.get();
}

bool ExportSheetModel::isCompleted() const
{
    return m_isCompleted.get();
}

double ExportSheetModel::applicationProgress() const
{
    return m_applicationProgress.get();
}

ExportSheetModel::DisplayState ExportSheetModel::displayState() const
{
    // Exporting wins while both flags are set, as they are for a moment when a run starts on a
    // sheet that had completed.
    if (isExporting())
        return DisplayState::exporting;
    return isCompleted() ? DisplayState::completed : DisplayState::choosing;
}

void ExportSheetModel::setExporting(bool exporting)
{
    m_isExporting.set(exporting);
}

void ExportSheetModel::setProgress(std::optional<ExportProgress> progress)
{
    m_exportProgress.set(std::move(progress));
}

void ExportSheetModel::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage.set(std::move(message));
}

void ExportSheetModel::setCompleted(bool completed)
{
    m_isCompleted.set(completed);
}

// Keeps the observed value and the optional outside display in step. A run reports 0 whichever way
// it ends, so no partial progress stays behind.
void ExportSheetModel::setApplicationProgress(double value)
{
    m_applicationProgress.set(value);
    if (m_environment.applicationProgress)
        m_environment.applicationProgress(value);
}

ExportSheetModel::Artboards ExportSheetModel::selectedArtboards() const
{
    Artboards result;
    const auto &selection = m_viewModel->selection();
    if (selection.isEmpty())
        return result;
    // A selection can hold several items of one artboard, and the set reduces them to one. The
    // result follows the order of the canvas, not that of the selection, and an identifier with no
    // artboard on the canvas drops out.
    QSet<QUuid> ids;
    for (const auto &item : selection)
        ids.insert(item.artboardID);
    for (const auto &artboard : m_viewModel->artboards())
        if (ids.contains(artboard->id()))
            result.push_back(artboard);
    return result;
}

ExportSheetModel::Artboards ExportSheetModel::allArtboards() const
{
    const auto &artboards = m_viewModel->artboards();
    return Artboards(artboards.begin(), artboards.end());
}

ExportSheetModel::Artboards ExportSheetModel::exportArtboards() const
{
    return exportMode() == ExportMode::single ? selectedArtboards() : allArtboards();
}

QString ExportSheetModel::title() const
{
    return m_destination == Destination::appStoreConnect ? QStringLiteral("Upload to App Store Connect")
                                                         : QStringLiteral("Save Images");
}

QString ExportSheetModel::allItemTitle() const
{
    return QStringLiteral("All (%1)").arg(m_viewModel->artboards().size());
}

QString ExportSheetModel::selectedItemTitle() const
{
    return QStringLiteral("Selected (%1)").arg(selectedArtboards().size());
}

bool ExportSheetModel::isExportEnabled() const
{
    // Completed comes first because the button then reads "Done" and must stay usable to close the
    // sheet.
    if (isCompleted())
        return true;
    if (isExporting())
        return false;
    return exportMode() == ExportMode::all ? !m_viewModel->artboards().empty() : !selectedArtboards().empty();
}

QString ExportSheetModel::buttonText() const
{
    if (isCompleted())
        return QStringLiteral("Done");
    // The count also chooses the plural: 1 gives "Export 1 Artboard", 3 gives "Export 3
    // Artboards".
    const qsizetype n
        = exportMode() == ExportMode::all ? qsizetype(m_viewModel->artboards().size()) : selectedArtboards().size();
    return QStringLiteral("Export %1 Artboard%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

QString ExportSheetModel::buttonTip() const
{
    if (isCompleted())
        return QStringLiteral("Close");
    if (exportMode() == ExportMode::single && selectedArtboards().empty())
        return QStringLiteral("Select one or more artboards to export");
    return QStringLiteral("Export screenshots");
}

QString ExportSheetModel::progressGroupTitle() const
{
    return isCompleted() ? QStringLiteral("Export Complete") : QStringLiteral("Export Progress");
}

QString ExportSheetModel::progressHeadline() const
{
    if (isCompleted())
        return QStringLiteral("Voilà! Export complete");
    const auto &progress = exportProgress();
    // The headline stays at "Preparing…" until the first artboard is finished, even though
    // progress has been reported before that.
    return progress && progress->completedArtboards > 0 ? QStringLiteral("Exporting...") : QStringLiteral("Preparing…");
}

QString ExportSheetModel::progressCounts() const
{
    const auto &progress = exportProgress();
    if (!progress)
        return {};
    return QStringLiteral("%1/%2").arg(progress->completedArtboards).arg(progress->totalArtboards);
}

double ExportSheetModel::progressValue() const
{
    const auto &progress = exportProgress();
    // A total below 1 gives 0 and avoids a division by zero; 3 of 12 gives 0.25.
    if (!progress || progress->totalArtboards < 1)
        return 0;
    return double(progress->completedArtboards) / double(progress->totalArtboards);
}

std::optional<QString> ExportSheetModel::currentLine() const
{
    const auto &progress = exportProgress();
    // "Done" is the text runExport puts into the name field of its last report, so it is not shown
    // as an artboard.
    if (isCompleted() || !progress || progress->currentArtboardName.isEmpty()
        || progress->currentArtboardName == QStringLiteral("Done"))
        return std::nullopt;
    return QStringLiteral("Current: ") + progress->currentArtboardName;
}

QString ExportSheetModel::suggestedFileName(const VXArtboard &artboard)
{
    // Reserved characters are replaced before the name is shortened, so the length is measured on
    // the text that is really used.
    return VXRenderExporter::truncatedPNGName(VXRenderExporter::replacingReservedCharacters(artboard.displayName()));
}

bool ExportSheetModel::hasPixelSize(const VXArtboard &artboard)
{
    const Float2 size = artboard.size();
    // Both sides must come to at least one whole pixel. waitForArtboardSizes uses this test to
    // tell artboards that are ready from those still without a size.
    return pixelsFromSceneUnits(size.x) >= 1 && pixelsFromSceneUnits(size.y) >= 1;
}

void ExportSheetModel::primaryAction()
{
    // After a completed run the same button closes the sheet, so this test has to come before a
    // panel is opened.
    if (isCompleted()) {
        if (dismiss)
            dismiss();
        return;
    }
    if (exportMode() == ExportMode::all)
        chooseFolderForAll();
    else
        chooseDestinationForSelection();
}

void ExportSheetModel::chooseDestinationForSelection()
{
    // The selection is taken before the panel opens, and the answer exports exactly these
    // artboards even if the user selects others meanwhile.
    const Artboards selected = selectedArtboards();
    if (selected.isEmpty() || !m_environment.panels)
        return;
    const std::weak_ptr<ExportSheetModel> weak = weak_from_this();
    if (selected.size() == 1) {
        ExportPanelPresenting::Request request { QStringLiteral("Export Screenshot"),
            QStringLiteral("Choose where to save this screenshot"), {}, suggestedFileName(*selected.first()) };
        // The callback holds the model weakly: an answer that arrives after the sheet's model is
        // gone, a cancelled panel and an empty path all start nothing. The task that runExport
        // returns is dropped here, and the run goes on because QCoro starts tasks at once and lets
        // them finish without their handle.
        m_environment.panels->chooseFile(request, [weak, selected](const std::optional<QString> &path) {
            if (const auto self = weak.lock(); self && path && !path->isEmpty())
                self->runExport(selected, *path, true);
        });
        return;
    }
    ExportPanelPresenting::Request request { QStringLiteral("Export Selected Screenshots"),
        QStringLiteral("Choose a folder to save the selected screenshots"), QStringLiteral("Choose Folder"), {} };
    m_environment.panels->chooseFolder(request, [weak, selected](const std::optional<QString> &path) {
        if (const auto self = weak.lock(); self && path && !path->isEmpty())
            self->runExport(selected, *path, false);
    });
}

void ExportSheetModel::chooseFolderForAll()
{
    if (m_viewModel->artboards().empty() || !m_environment.panels)
        return;
    const std::weak_ptr<ExportSheetModel> weak = weak_from_this();
    ExportPanelPresenting::Request request { QStringLiteral("Export All Screenshots"),
        QStringLiteral("Choose a folder to save all exported screenshots: one folder per display size, the language in "
                       "each file name"),
        QStringLiteral("Choose Folder"), {} };
    m_environment.panels->chooseFolder(request, [weak](const std::optional<QString> &path) {
        // The artboards as they are when the run starts, not when the panel opened.
        if (const auto self = weak.lock(); self && path && !path->isEmpty())
            self->runExport(self->allArtboards(), *path, false);
    });
}

// Takes one export from start to end and is the one place that decides its outcome. The parameters
// are taken by value because the coroutine uses them after its caller has returned. Checks that
// need no rendering come first, then the size wait, then the pipeline; problems found on the way
// end up in the error message instead of being thrown to the panel callback, which does not await
// the task.
QCoro::Task<void> ExportSheetModel::runExport(Artboards artboards, QString destination, bool toFile)
{
    // The run outlives a closed sheet: its files are still written and revealed.
    const auto self = shared_from_this();
    const qsizetype n = artboards.size();
    setExporting(true);
    setCompleted(false);
    setProgress(std::nullopt);
    setErrorMessage(std::nullopt);
    const CancellationToken token;
    // cancel() acts on this copy while the pauses, the size wait and the pipeline look at theirs,
    // so the copies have to share one state.
    m_runToken = token;

    // Judged by number alone: five selected artboards on a canvas of five are reported as "all".
    const bool everyArtboard = n == qsizetype(m_viewModel->artboards().size());
    AppAnalytics::capture(QStringLiteral("export_started"),
        { { QStringLiteral("mode"), everyArtboard ? QStringLiteral("all") : QStringLiteral("selected") },
            { QStringLiteral("artboard_count"), QString::number(n) } });
    // An empty list shows 0/1 instead of 0/0.
    const int total = n > 0 ? int(n) : 1;
    // Until the pipeline reports, the name field carries the phase of the run instead of an
    // artboard's name.
    setProgress(ExportProgress { 0, total, QStringLiteral("Preparing…") });

    // Ends the run for problems found before rendering. Capturing the bare pointer is enough
    // because self lives as long as the coroutine.
    const auto fail = [this](const QString &text) {
        setErrorMessage(QStringLiteral("Export failed: ") + text);
        setExporting(false);
        setCompleted(false);
        setApplicationProgress(0);
        m_runToken.reset();
    };
    // For a single file the folder around it is checked; a folder export checks the destination
    // itself, which need not exist yet.
    const QString folder = toFile ? QFileInfo(destination).absolutePath() : destination;
    // Before anything renders: an export that cannot be written would only waste the wait.
    if ((toFile && QFileInfo(destination).isDir()) || !isWritableFolder(folder)) {
        fail(QStringLiteral("The folder “%1” cannot be written.").arg(QDir::toNativeSeparators(folder)));
        co_return;
    }

    // Awaitables stay named: GCC 12 destroys temporaries of a co_await operand twice.
    SchedulerSleep pause { m_environment.scheduler, 200ms, token };
    co_await pause;
    setProgress(ExportProgress { 0, total, QStringLiteral("Validating artboards…") });
    auto sizeCheck = waitForArtboardSizes(artboards, sizeWaitTimeout);
    const SizeCheck sizes = co_await sizeCheck;
    // A cancelled wait returns early with a partial result, so this comes before the look at
    // sizes.ready; otherwise a cancelled run could be reported as one with no exportable
    // artboards. Nothing has been rendered yet, hence the fixed count of 0.
    if (token.isCancelled()) {
        setErrorMessage(QStringLiteral("Export cancelled: 0 file(s) written."));
        setExporting(false);
        setApplicationProgress(0);
        m_runToken.reset();
        co_return;
    }
    if (sizes.ready.isEmpty()) {
        fail(QStringLiteral("No exportable artboards (all had zero size)"));
        co_return;
    }
    // From here on the totals count the ready artboards: with 10 chosen and 2 still without a
    // size, the progress runs to 8 and the 2 are mentioned at the end.
    const qsizetype m = sizes.ready.size();
    setProgress(ExportProgress {
        0, int(m), QStringLiteral("Queuing %1 artboard%2…").arg(m).arg(m == 1 ? QString() : QStringLiteral("s")) });

    // Looked up before rendering, because a translation may finish during the run and would then
    // be missing from the note although its image was made without it.
    const auto stale = StaleTranslations(*m_viewModel).find({ sizes.ready.begin(), sizes.ready.end() });
    VXLiveExportPipeline::ExportOptions options;
    options.includeBackground = includeBackground();
    options.includeTextAndImages = includeTextAndImages();
    options.languageCode = m_viewModel->baseLanguageCode();
    options.scale = 1.0;
    // The callback goes into the pipeline with the options, and a weak pointer keeps it from
    // extending the model's life.
    const std::weak_ptr<ExportSheetModel> weak = self;
    options.progress = [weak](const ExportProgress &progress) {
        if (const auto model = weak.lock())
            model->applyProgress(progress);
    };
    // The context is the whole canvas even when just a few artboards are exported.
    options.context = allArtboards();
    // For a single file the pipeline sees just a scratch folder, so its own notification is turned
    // off and exportToFile sends one with the real folder.
    options.notifyOnCompletion = !toFile;
    options.forceOpaque = false;
    options.cancellation = token;

    // The PNG files present beforehand are remembered so that a cancelled or failed run can count
    // the new ones: 4 before and 7 after, with the 4 still there, make 3. A single file needs no
    // such count.
    const QSet<QString> before = toFile ? QSet<QString>() : pngFiles(destination);
    QStringList written;
    // The outcome is captured instead of thrown, so cancellation, failure and success are told
    // apart below and each resets the state of the sheet.
    auto work = captured(toFile ? exportToFile(sizes.ready, destination, std::move(options))
                                : exportToFolder(sizes.ready, destination, std::move(options)));
    std::exception_ptr error = (co_await work).into(written);
    const bool cancelled = failureAs<CancellationError>(error) != nullptr;
    // Cancelling is the user's choice and not a failure, so it gets its own message with the
    // number of new files.
    if (cancelled)
        error = nullptr;
    // Rendering is over, so a later cancel() finds no token and does nothing.
    m_runToken.reset();

    if (cancelled) {
        qsizetype count = 0;
        if (!toFile)
            for (const QString &path : pngFiles(destination))
                count += before.contains(path) ? 0 : 1;
        setErrorMessage(QStringLiteral("Export cancelled: %1 file(s) written.").arg(count));
        setExporting(false);
        setCompleted(false);
        setApplicationProgress(0);
        co_return;
    }
    if (error) {
        // Which artboard failed, why, and what is on disk now, so the user knows what to redo.
        QString text = QStringLiteral(": ") + errorText(error);
        // The last reported name tells where the run stopped. With "Home" and the cause "disk
        // full", after 3 of 8 files, the message becomes: Export failed while writing “Home”: disk
        // full. 3 of 8 file(s) written.
        if (const auto shown = exportProgress(); shown && !shown->currentArtboardName.isEmpty())
            text = QStringLiteral(" while writing \u201c%1\u201d").arg(shown->currentArtboardName) + text;
        if (!toFile) {
            qsizetype count = 0;
            for (const QString &path : pngFiles(destination))
                count += before.contains(path) ? 0 : 1;
            // Some causes already end in a full stop, and a second one is not added.
            if (!text.endsWith(QLatin1Char('.')))
                text += QLatin1Char('.');
            text += QStringLiteral(" %1 of %2 file(s) written.").arg(count).arg(m);
        }
        setErrorMessage(QStringLiteral("Export failed") + text);
        setExporting(false);
        setCompleted(false);
        setApplicationProgress(0);
        co_return;
    }
    // The final report is made here, so the bar reaches m of m whatever the pipeline reported
    // last.
    setProgress(ExportProgress { int(m), int(m), QStringLiteral("Done") });
    setExporting(false);
    setCompleted(true);
    setApplicationProgress(0);
    revealExportedFiles(written);
    // Notes use the error message field although the run succeeded; the completed state stays, and
    // each note gets its own line.
    QStringList notes;
    if (!stale.empty())
        notes.append(staleTranslationNote(stale));
    if (!sizes.zeroSized.isEmpty())
        notes.append(QStringLiteral("Skipped %1 artboard(s) that were still initializing (zero size). Try again in "
                                    "a moment if you expected more.")
                         .arg(sizes.zeroSized.size()));
    if (!notes.isEmpty())
        setErrorMessage(notes.join(u'\n'));
}

QString ExportSheetModel::staleTranslationNote(const std::vector<StaleTranslations::Entry> &stale)
{
    return QStringLiteral("Exported before these translations were current: ") + StaleTranslations::describe(stale)
        + QStringLiteral(". Their images may show source text; export them again once translation has finished.");
}

// Exports one artboard to a path the user chose. The rendering goes through exportToFolder like
// any other, and just the first written file is moved, so the list must hold a single artboard.
// The result names the chosen path, not the scratch file, because the caller reveals what is
// returned here.
QCoro::Task<QStringList> ExportSheetModel::exportToFile(
    Artboards ready, QString filePath, VXLiveExportPipeline::ExportOptions options)
{
    // The pipeline names files itself, so it writes into a private folder and the one
    // file is moved to the chosen path, replacing what the user chose to replace there.
    const QString working = FileLocations::privateWorkingFolder(QStringLiteral("Export"));
    // An empty path means that the working folder could not be prepared.
    if (working.isEmpty())
        throw std::runtime_error("Could not prepare a working folder for the export.");
    // The folder is removed with everything in it when the coroutine ends, also after an error, so
    // the file has to be moved out before the return.
    QTemporaryDir scratch(QDir(working).filePath(QStringLiteral("run-XXXXXX")));
    if (!scratch.isValid())
        throw std::runtime_error("Could not prepare a working folder for the export.");
    auto work = exportToFolder(std::move(ready), scratch.path(), std::move(options));
    const QStringList written = co_await work;
    // With nothing written there is nothing to move, and a file already at the chosen path stays
    // as it is.
    if (written.isEmpty())
        co_return written;
    const QString finalPath = QFileInfo(filePath).absoluteFilePath();
    const QString folder = QFileInfo(finalPath).absolutePath();
    if (ExclusiveFile::replace(written.first(), finalPath) != ExclusiveFile::Outcome::written)
        throw ExportFileError(QStringLiteral("VXPNGExporter"), 21, QStringLiteral("Failed to write PNG"));
    // Sent after the replacement has succeeded, so that the file is in place when the notification
    // goes out. The count is 1, as one file was moved.
    if (const auto post = RenderServices::current().postExportComplete)
        post(1, folder);
    co_return QStringList { finalPath };
}

QCoro::Task<QStringList> ExportSheetModel::exportToFolder(
    Artboards ready, QString folder, VXLiveExportPipeline::ExportOptions options)
{
    // A port may come without this call. Calling an empty std::function would throw a general
    // error, while this one has a description that errorText can show.
    if (!m_environment.pipeline.exportArtboards)
        throw LiveExportError::coreUnavailable();
    auto work = m_environment.pipeline.exportArtboards(std::move(ready), std::move(folder), std::move(options));
    co_return co_await work;
}

// Gives artboards that have no size yet up to timeout seconds to get one, then splits the list
// into ready and zeroSized. It returns normally on a timeout and on cancellation, so the caller
// has to look at the token itself.
QCoro::Task<ExportSheetModel::SizeCheck> ExportSheetModel::waitForArtboardSizes(Artboards artboards, double timeout)
{
    const auto self = shared_from_this();
    // Outside a run there is no token to share, and the wait gets a fresh one that nobody cancels.
    const CancellationToken token = m_runToken.value_or(CancellationToken());
    Artboards pending;
    for (const auto &artboard : artboards)
        if (!hasPixelSize(*artboard))
            pending.push_back(artboard);
    const auto deadline
        = m_environment.scheduler->now() + std::chrono::duration_cast<Scheduler::Duration>(timeout * 1s);
    // With nothing pending the loop is skipped and costs no pause. The deadline is checked between
    // pauses, so the wait can run over by one: with a timeout of 1 second, the eighth pause ends
    // at 960 ms, a ninth begins, and the loop ends at about 1080 ms.
    while (!pending.isEmpty() && m_environment.scheduler->now() < deadline && !token.isCancelled()) {
        SchedulerSleep poll { m_environment.scheduler, 120ms, token };
        co_await poll;
        // Just the artboards still without a size are looked at again in the next round.
        pending.removeIf([](const auto &artboard) { return hasPixelSize(*artboard); });
    }
    SizeCheck check;
    // All artboards are measured again, in their original order. One that got its size during the
    // last pause is still ready, and one that has lost its size meanwhile is skipped.
    for (const auto &artboard : artboards)
        (hasPixelSize(*artboard) ? check.ready : check.zeroSized).push_back(artboard);
    co_return check;
}

void ExportSheetModel::applyProgress(const ExportProgress &progress)
{
    // Applied at once: a report queued for later could land after the run's final one.
    setProgress(progress);
    // A report with a total of 0 counts as no progress and is not divided.
    setApplicationProgress(
        progress.totalArtboards > 0 ? double(progress.completedArtboards) / double(progress.totalArtboards) : 0);
}

void ExportSheetModel::cancel()
{
    // This just asks the run to stop. The flags and the message change when runExport notices, so
    // the sheet shows the export as running until then.
    if (m_runToken)
        m_runToken->cancel();
}

void ExportSheetModel::revealExportedFiles(const QStringList &paths)
{
    if (paths.isEmpty() || !m_environment.fileManager)
        return;
    // A single file is pointed out itself. For several, the folder of the first one is opened,
    // which is the subfolder when the pipeline has sorted the files into subfolders.
    if (paths.size() == 1)
        m_environment.fileManager->revealFile(paths.first());
    else
        m_environment.fileManager->openFolder(QFileInfo(paths.first()).absolutePath());
}
