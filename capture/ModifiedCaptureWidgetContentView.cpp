/*
 * Takes simulator screenshots and places them on the canvas. A notification leads to a guarded
 * start, the command runs in the background, and its result returns through the scheduler. A
 * successful screenshot then either fills the chosen artboard or, once any starter templates are
 * loaded, goes into a new one; afterwards the artboard is focused and the outcome reported. The
 * capturing flag stays set from the start until placement or an error, which keeps a second
 * request out. The settings must have been resolved first, because a capture needs both cached
 * folder paths.
 */
#include "capture/ModifiedCaptureWidgetContentView.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/VXSelection.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/ActiveViewModelProviding.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/undo/DevicePoseOperations.h"
#include "canvas/undo/DroppedFileOperations.h"
#include "canvas/undo/SelectedArtboardOperations.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/DeviceWrites.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/SizePresetWrites.h"
#include "canvas/writes/TemplateWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "capture/CaptureServices.h"
#include "capture/CaptureWidgetCaptureRequested.h"
#include "capture/DidTakeScreenshot.h"
#include "capture/SecurityManager.h"
#include "capture/SecurityScopedAccess.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/DevicesForScreenshots.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "model/templates/ScreenshotStarter.h"
#include "model/templates/VXTemplate.h"
#include "platform/AppAnalytics.h"
#include "platform/Scheduler.h"
#include "render/engine/RenderEngineAPI.h"

#include <QLocale>
#include <QThreadPool>

namespace {

// Long side over short side, the form bestMatchingDevice compares; it stands in when the
// screenshot matches no device.
constexpr float captureGenericAspect = 13.0f / 6.0f;
const QString captureFallbackPreset = QStringLiteral("app_store_iphone_medium");
const QString captureDuoGroup = QStringLiteral("app_store_iphone_duo");

// Returns a copy of the preset, or nothing for an unknown id; the callers choose their own
// fallback.
std::optional<ArtboardSizePreset> capturePreset(const QString &id)
{
    for (const ArtboardSizePreset &p : ArtboardSizePreset::all()) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

// The language layer that shows the artboard: its own language, or the source layer.
void captureShowLanguageOf(VXCanvasViewModel &viewModel, const VXArtboard &artboard)
{
    const auto &manager = viewModel.languageManager();
    if (!manager)
        return;
    const std::optional<QString> active = manager->activeLanguage();
    const std::optional<QString> own = artboard.languageCode();
    // Writes only when the layer differs, so showing an artboard that is already in its layer
    // leaves the language state untouched.
    if (own && own != active)
        LanguageLayerWrites(*manager).setActiveLanguage(own);
    else if (!own && active)
        LanguageLayerWrites(*manager).setActiveLanguage(std::nullopt);
}

} // namespace

QString ModifiedCaptureWidgetContentView::TargetChoice::id() const
{
    // An upper-case id without braces can never equal "new", so the two kinds of choice cannot
    // collide.
    return artboard ? artboard->toString(QUuid::WithoutBraces).toUpper() : QStringLiteral("new");
}

// Instances must be owned by a shared pointer: startCapture calls shared_from_this, which throws
// otherwise, and the observers and timers rely on weak_from_this.
std::shared_ptr<ModifiedCaptureWidgetContentView> ModifiedCaptureWidgetContentView::make(
    CaptureWidgetAttachment attachment, Environment environment)
{
    return std::shared_ptr<ModifiedCaptureWidgetContentView>(
        new ModifiedCaptureWidgetContentView(std::move(attachment), std::move(environment)));
}

ModifiedCaptureWidgetContentView::ModifiedCaptureWidgetContentView(CaptureWidgetAttachment a, Environment environment)
    : attachment(std::move(a))
    , m_env(std::move(environment))
{
    // A replacement scheduler must run its work on the thread that owns the canvas, because
    // capture results are placed through it.
    if (!m_env.scheduler)
        m_env.scheduler = Scheduler::mainThread();
    if (!m_env.commands)
        m_env.commands = std::make_shared<SimulatorCommands>();
}

ModifiedCaptureWidgetContentView::~ModifiedCaptureWidgetContentView()
{
    // Ends access to the paths still cached; those replaced earlier were already stopped in
    // resolveSettings.
    if (xcodeURLCached)
        SecurityScopedAccess::stop(*xcodeURLCached);
    if (developerURLCached)
        SecurityScopedAccess::stop(*developerURLCached);
}

void ModifiedCaptureWidgetContentView::observeCaptureRequests()
{
    // The observer is stored in this object, so a strong reference in its handler would form a
    // cycle and keep the object alive.
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    m_requestObserver = CaptureWidgetCaptureRequested::observe([weak] {
        if (auto self = weak.lock())
            self->handleCaptureRequest();
    });
}

void ModifiedCaptureWidgetContentView::resolveSettings()
{
    auto replace = [](std::optional<QString> &cached, std::optional<QString> resolved) {
        // The old path has to be stopped before it is overwritten, since afterwards nothing here
        // remembers it and its access would stay open.
        if (cached)
            SecurityScopedAccess::stop(*cached);
        cached = std::move(resolved);
    };
    replace(xcodeURLCached, SecurityManager::shared().resolveXcodeURL());
    replace(developerURLCached, SecurityManager::shared().resolveDeveloperFolderURL());
    changed();
    autoLoadAppsIfNeeded();
    refreshSimulatorState();
}

void ModifiedCaptureWidgetContentView::changed()
{
    // The view's plain fields share this one "state" key and do not announce themselves, so a
    // method that alters them must call this afterwards or observers keep showing old values.
    m_observation.withMutation("state", [] {});
}

std::shared_ptr<VXCanvasViewModel> ModifiedCaptureWidgetContentView::activeViewModel() const
{
    // An injected source wins even when it returns null; the shared registry is asked only when
    // there is no such source.
    if (m_env.activeViewModel)
        return m_env.activeViewModel();
    const auto registry = ActiveViewModelProviding::shared();
    return registry ? registry->activeViewModel() : nullptr;
}

bool ModifiedCaptureWidgetContentView::canCapture() const
{
    // The folder paths are not part of this test; startCapture checks them itself.
    return attachment.isAttached && activeViewModel() && !captureButtonDisabled && !isCapturing;
}

// Goes through the notification instead of calling startCapture, so the button passes the same
// canCapture test as any other sender.
void ModifiedCaptureWidgetContentView::requestCapture()
{
    AppAnalytics::capture(
        QStringLiteral("CaptureWidget.Capture.requested"), { { QStringLiteral("source"), QStringLiteral("button") } });
    CaptureWidgetCaptureRequested::post();
}

void ModifiedCaptureWidgetContentView::handleCaptureRequest()
{
    if (canCapture())
        startCapture();
}

void ModifiedCaptureWidgetContentView::startCapture()
{
    const auto viewModel = activeViewModel();
    // Returns before any state changes, so a refused start cannot leave the capturing flag set.
    if (!xcodeURLCached || !developerURLCached || !viewModel)
        return;
    showCaptureSuccess = false;
    captureErrorMessage.reset();
    isCapturing = true;
    changed();
    // A strong reference on purpose, unlike in the observer: the object has to live until the
    // result has been handled.
    const auto self = shared_from_this();
    // The background work uses these copies, so it never reads fields that the main thread may be
    // changing. Keeping the view model as well means the screenshot lands in the document that was
    // active at the start, even if another becomes active meanwhile.
    const QString udid = attachment.simulatorUDID;
    const QString xcode = *xcodeURLCached;
    const QString developer = *developerURLCached;
    const std::optional<QString> localization = selectedLocalization;
    auto commands = m_env.commands;
    auto scheduler = m_env.scheduler;
    auto work = [self, commands, scheduler, udid, xcode, developer, localization, viewModel] {
        auto result
            = std::make_shared<CommandResult<QString>>(commands->takeScreenshot(udid, xcode, developer, localization));
        // Placement changes the canvas and observed state, so the result is handed to the
        // scheduler instead of being handled on the worker thread.
        scheduler->runSoon([self, result, viewModel] { self->handleCaptureResult(*result, viewModel); });
    };
    if (m_env.runInBackground)
        m_env.runInBackground(std::move(work));
    else
        QThreadPool::globalInstance()->start(std::move(work));
}

QString ModifiedCaptureWidgetContentView::languageLabel(const std::optional<QString> &localization)
{
    // No localization and an empty one both read "Default". If the name for "de" is "German", the
    // label is "German (de)"; a code without a name is shown as it is.
    if (!localization || localization->isEmpty())
        return QStringLiteral("Default");
    const auto name = LanguageDisplayName::languageName(*localization);
    return name ? *name + QStringLiteral(" (") + *localization + QLatin1Char(')') : *localization;
}

void ModifiedCaptureWidgetContentView::handleCaptureResult(
    const CommandResult<QString> &result, const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    // An error never reaches placeCapture, so the capturing flag has to be cleared here or
    // canCapture would stay false.
    if (const auto *error = std::get_if<CommandError>(&result)) {
        isCapturing = false;
        captureErrorMessage = error->message;
        changed();
        return;
    }
    const QString path = std::get<QString>(result);
    const auto &templates = CaptureServices::current().templates;
    // Only a new artboard uses templates. Without a loader the empty list makes
    // applyStarterTemplate return false, and createArtboardForCapture goes on with its layout
    // without a template.
    if (!targetChoice.isNew() || !templates) {
        placeCapture(path, {}, viewModel);
        return;
    }
    // The starter layout's templates are read off the main thread; the capture stays under
    // way until they are in.
    templates([self = shared_from_this(), path, viewModel](
                  std::vector<VXTemplate> starters) { self->placeCapture(path, starters, viewModel); });
}

void ModifiedCaptureWidgetContentView::placeCapture(
    const QString &path, const std::vector<VXTemplate> &templates, const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    isCapturing = false;
    const QUrl url = QUrl::fromLocalFile(path);
    std::optional<QUuid> targetID;
    // A capture is no undo step, so it writes below the undo layer directly; the screenshot
    // file stays in its folder whatever happens to the artboard next.
    if (targetChoice.isNew()) {
        targetID = createArtboardForCapture(url, templates, *viewModel);
    } else {
        updateArtboardForCapture(*targetChoice.artboard, url, *viewModel);
        targetID = targetChoice.artboard;
    }
    // Looked up again by id because a chosen artboard may be gone by now; target is then null and
    // the name stays empty.
    std::shared_ptr<VXArtboard> target = targetID ? viewModel->artboard(*targetID) : nullptr;
    const std::optional<QString> name = target ? std::optional(target->displayTitle()) : std::nullopt;
    const QString label = languageLabel(selectedLocalization);

    DidTakeScreenshot { path }.post();
    // A target that went away while the screenshot was taken received nothing: the file
    // is kept, but the capture is not reported as placed.
    const bool placed = target && !target->models().empty();
    if (targetID)
        focusCapturedArtboard(*targetID, *viewModel);
    if (placed) {
        if (const auto &post = CaptureServices::current().postCaptureComplete)
            post(name, label);
    } else {
        captureErrorMessage = QStringLiteral(
            "The screenshot was saved, but Glimmet couldn’t place it in an artboard. It is in the screenshots "
            "folder.");
    }
    AppAnalytics::capture(QStringLiteral("capture_completed"));
    changed();
}

std::optional<QUuid> ModifiedCaptureWidgetContentView::createArtboardForCapture(
    const QUrl &screenshot, const std::vector<VXTemplate> &templates, VXCanvasViewModel &viewModel)
{
    // Without a match the asset is "Generic", the aspect is 13:6 and there is no pixel size, which
    // also skips the fitting step further down.
    const auto match = DevicesForScreenshots::bestDeviceMatch(screenshot);
    const QString asset = match ? match->assetName : QStringLiteral("Generic");
    const float aspect = match ? match->aspectRatio : captureGenericAspect;
    const std::optional<ImagePixelSize> pixelSize = match ? match->pixelSize : std::nullopt;
    const std::optional<ArtboardSizePreset> preset
        = capturePreset(DevicesForScreenshots::defaultSizePresetID(asset, pixelSize, aspect));
    // The base language needs no variant, since the base artboard itself shows it. With base "en",
    // choosing "en" or nothing leaves this empty, while "de" asks for a "de" variant.
    const std::optional<QString> language = selectedLocalization && selectedLocalization != viewModel.baseLanguageCode()
        ? selectedLocalization
        : std::nullopt;
    float x = 0;
    // Places the new artboard 0.08 beyond the largest x: positions 0, 0.5 and 0.3 give 0.58.
    // Starting from the first artboard rather than from 0 keeps this right when all positions are
    // negative; an empty canvas uses 0.
    if (!viewModel.artboards().empty()) {
        x = viewModel.artboards().front()->position().x;
        for (const auto &a : viewModel.artboards())
            x = std::max(x, a->position().x);
        x += 0.08f;
    }
    // The number is the current artboard count plus one, so three artboards give "Capture 4". It
    // is a label, not an identity, and can repeat after a deletion.
    const QString name = QStringLiteral("Capture ") + QString::number(viewModel.artboards().size() + 1);
    const auto board = ArtboardWrites(viewModel).insertArtboard(
        name, VXArtboardBackgroundStyle::color(Color::white()), { x, 0, 0 }, [](VXArtboard &) {});
    // With no id returned, placeCapture reports that the file was saved but not placed.
    if (!board)
        return std::nullopt;
    const QUuid baseID = board->id();
    // The size is applied before the text blocks are made, because makeTextBlocks works from the
    // board as it stands at that moment.
    if (const auto chosen = preset ? preset : capturePreset(captureFallbackPreset))
        SizePresetWrites(viewModel).applySizePreset(*chosen, { baseID });
    if (pixelSize)
        (void)DevicePoseOperations(viewModel).fitDuoDevice(
            baseID, QSize(int(pixelSize->width), int(pixelSize->height)));
    board->setTextBlocks(ScreenshotStarter::makeTextBlocks(*board));
    VariantWrites(viewModel).propagateToVariants(baseID);
    UndoViewModelBridge(viewModel).syncAndAnnounce(*board);
    // The result can be ignored: captureTarget looks the variant up again and falls back to the
    // base if there is none.
    if (language)
        VariantWrites(viewModel).variant(baseID, *language);

    const auto target = captureTarget(board, language, viewModel);
    const bool duo = AssetPurpose::pairedGroupID(board->sizePresetID(), board->assetPurpose()) == captureDuoGroup;
    // The earlier propagation ran before this variant was requested, so the base is propagated
    // once more to reach it.
    if (duo && target != board)
        VariantWrites(viewModel).propagateToVariants(baseID);
    const QUuid targetID = target->id();
    // The last condition does work as well as testing: when it returns true the template has
    // already been applied. The preset check must stay in front of it because the optional is
    // dereferenced in the call.
    if (!duo && target->sizePresetID()
        && applyStarterTemplate(targetID, *target->sizePresetID(), templates, viewModel)) {
        // The template may have brought devices of its own, so the closest one is reused and a
        // device is added only when there is none.
        std::optional<QUuid> device = bestMatchingDevice(targetID, asset, aspect, viewModel);
        if (!device)
            device = addCaptureDevice(targetID, asset, viewModel);
        if (device)
            DroppedFileOperations(viewModel).importDroppedScreenImage({ screenshot }, device, targetID, std::nullopt);
        // Selects again after the import, so the artboard ends up as the sole selection whatever
        // the steps before it selected.
        selectOnly(viewModel, targetID);
        return targetID;
    }
    // The next call takes no artboard and works on the selection, so the target must be selected
    // first.
    selectOnly(viewModel, targetID);
    SelectedArtboardOperations(viewModel).regenerateSelectedTextBlocks();
    const auto &models = target->models();
    // A paired target whose single device is already an iPhoneDuo keeps it, and with it any pose
    // fitted earlier; replacing the device would lose that.
    const bool keepDuo = duo && models.size() == 1 && models.front()->assetName() == QLatin1String("iPhoneDuo");
    if (!keepDuo)
        replaceDevices(targetID, asset, viewModel);
    // Fetched anew because replaceDevices may have changed the devices; the image goes to the
    // first one.
    if (const auto current = viewModel.artboard(targetID); current && !current->models().empty()) {
        DroppedFileOperations(viewModel).importDroppedScreenImage(
            { screenshot }, current->models().front()->id(), targetID, std::nullopt);
        selectOnly(viewModel, targetID);
    }
    // The id is returned even if no device could be added; placeCapture checks for devices before
    // it calls the capture placed.
    return targetID;
}

void ModifiedCaptureWidgetContentView::updateArtboardForCapture(
    const QUuid &artboardID, const QUrl &screenshot, VXCanvasViewModel &viewModel)
{
    const auto board = viewModel.artboard(artboardID);
    // Nothing is written for an artboard that has gone; placeCapture finds that out through its
    // own lookup.
    if (!board)
        return;
    // Only an artboard without devices gets this one, whatever the screenshot's size; existing
    // devices are kept.
    if (board->models().empty())
        DeviceWrites(viewModel).addDevice(QStringLiteral("iPhone15ProMax"), artboardID);
    // If the image size cannot be read, the fitting is skipped and the import still goes ahead.
    if (const auto size = imagePixelSize(screenshot))
        (void)DevicePoseOperations(viewModel).fitDuoDevice(artboardID, QSize(int(size->width), int(size->height)));
    const auto current = viewModel.artboard(artboardID);
    if (current && !current->models().empty()) {
        DroppedFileOperations(viewModel).importDroppedScreenImage(
            { screenshot }, current->models().front()->id(), artboardID, std::nullopt);
        selectOnly(viewModel, artboardID);
    }
}

bool ModifiedCaptureWidgetContentView::focusCapturedArtboard(const QUuid &artboardID, VXCanvasViewModel &viewModel)
{
    // Raised before the focus callback runs, so a selection change made by that callback already
    // finds it set.
    suppressAutoTargetSyncForNextSelection = true;
    if (const auto &focus = viewModel.focusCallback())
        focus(artboardID);
    const auto board = viewModel.artboard(artboardID);
    // An artboard that no longer exists gets no success flash.
    if (!board)
        return false;
    captureShowLanguageOf(viewModel, *board);
    flashCaptureSuccess();
    return true;
}

void ModifiedCaptureWidgetContentView::flashCaptureSuccess()
{
    showCaptureSuccess = true;
    // For the one second of the flash canCapture is false, so requests arriving in that time are
    // dropped, not queued.
    captureButtonDisabled = true;
    changed();
    std::weak_ptr<ModifiedCaptureWidgetContentView> weak = weak_from_this();
    // The weak reference lets the view go away during the flash without the timer keeping it
    // alive.
    m_successReset = m_env.scheduler->schedule(Clock::fromSeconds(1.0), [weak] {
        if (auto self = weak.lock()) {
            self->showCaptureSuccess = false;
            self->captureButtonDisabled = false;
            self->changed();
        }
    });
}

void ModifiedCaptureWidgetContentView::applyTargetToCanvas()
{
    const auto viewModel = activeViewModel();
    // The "new" choice has no artboard id, so this test has to come before the id is dereferenced
    // below.
    if (!viewModel || targetChoice.isNew())
        return;
    const auto board = viewModel->artboard(*targetChoice.artboard);
    if (!board)
        return;
    if (const auto &focus = viewModel->focusCallback())
        focus(board->id());
    captureShowLanguageOf(*viewModel, *board);
}

void ModifiedCaptureWidgetContentView::selectOnly(VXCanvasViewModel &viewModel, const QUuid &artboardID)
{
    SelectionWrites(viewModel).setSelection({ VXSelection::artboard(artboardID) });
}

std::optional<QString> ModifiedCaptureWidgetContentView::simulatorFamily(const QString &name)
{
    const QString n = name.toLower();
    // Tested before the plain iPhone case, which would match these names too. "iPhone 15 Pro"
    // falls through to "iphone", and a name with none of these words gives nothing.
    if (n.contains(QLatin1String("iphone")) && n.contains(QLatin1String("duo")))
        return QStringLiteral("iphoneDuo");
    if (n.contains(QLatin1String("iphone")))
        return QStringLiteral("iphone");
    if (n.contains(QLatin1String("ipad")))
        return QStringLiteral("ipad");
    if (n.contains(QLatin1String("watch")))
        return QStringLiteral("watch");
    if (n.contains(QLatin1String("apple tv")))
        return QStringLiteral("tv");
    if (n.contains(QLatin1String("vision")))
        return QStringLiteral("vision");
    return std::nullopt;
}

std::shared_ptr<VXArtboard> ModifiedCaptureWidgetContentView::captureTarget(const std::shared_ptr<VXArtboard> &base,
    const std::optional<QString> &languageCode, VXCanvasViewModel &viewModel) const
{
    if (!languageCode)
        return base;
    // A variant of another kind is passed over even if its code is equal; without a language match
    // the base is used.
    for (const auto &v : VariantReads(viewModel).variants(base->id())) {
        if (v->variation() && v->variation()->kind == VXVariationKind::language
            && v->variation()->code == *languageCode)
            return v;
    }
    return base;
}

bool ModifiedCaptureWidgetContentView::applyStarterTemplate(const QUuid &artboardID, const QString &sizePresetID,
    const std::vector<VXTemplate> &templates, VXCanvasViewModel &viewModel)
{
    std::vector<VXTemplate> candidates;
    for (const VXTemplate &t : templates) {
        // Ignores case and surrounding spaces, so " Minimalist Starter 1" counts as well.
        if (t.label.trimmed().toLower() == QLatin1String("minimalist starter 1"))
            candidates.push_back(t);
    }
    const VXTemplate *chosen = nullptr;
    // A template that names this size preset wins over a general one, even if the general one is
    // listed earlier.
    for (const VXTemplate &t : candidates) {
        if (t.sizePresetIDs && t.sizePresetIDs->contains(sizePresetID)) {
            chosen = &t;
            break;
        }
    }
    // General templates have no preset list or an empty one. The test on chosen keeps an exact
    // match, or else the first general template.
    for (const VXTemplate &t : candidates) {
        if (!chosen && (!t.sizePresetIDs || t.sizePresetIDs->isEmpty()))
            chosen = &t;
    }
    if (!chosen)
        return false;
    // applyTemplate is given no artboard, so the selection has to point at the right one
    // beforehand.
    selectOnly(viewModel, artboardID);
    TemplateWrites(viewModel).applyTemplate(*chosen);
    return true;
}

std::optional<QUuid> ModifiedCaptureWidgetContentView::bestMatchingDevice(
    const QUuid &artboardID, const QString &assetName, double aspectRatio, VXCanvasViewModel &viewModel) const
{
    const auto board = viewModel.artboard(artboardID);
    if (!board || board->models().empty())
        return std::nullopt;
    // An exact asset name wins outright, and its aspect ratio is not considered.
    for (const auto &m : board->models()) {
        if (m->assetName() == assetName)
            return m->id();
    }
    std::optional<QUuid> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto &m : board->models()) {
        const Float2 size = VXModelTransforms::overlayPlaneConfig(m->assetName()).size;
        // Devices without a usable screen plane are skipped, which also prevents a division by
        // zero below.
        if (size.x <= 0 || size.y <= 0)
            continue;
        // Long side over short side makes orientation irrelevant. For an aspect of 13:6, about
        // 2.167, a 1 by 2 plane gives 2 and a distance of 0.083, while a 3 by 4 plane gives 1.333
        // and 0.625, so the first wins. On a tie the earlier device stays.
        const double r = double(std::max(size.x, size.y)) / double(std::min(size.x, size.y));
        const double distance = std::abs(r - aspectRatio) / r;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = m->id();
        }
    }
    // If every device was skipped, the first one is used, so an artboard with devices always
    // yields an id.
    return best ? best : std::optional(board->models().front()->id());
}

std::optional<QUuid> ModifiedCaptureWidgetContentView::addCaptureDevice(
    const QUuid &artboardID, const QString &assetName, VXCanvasViewModel &viewModel)
{
    DeviceWrites(viewModel).addDevice(assetName, artboardID);
    const auto board = viewModel.artboard(artboardID);
    if (!board || board->models().empty())
        return std::nullopt;
    // The first device is the added one because the caller comes here only after
    // bestMatchingDevice found the artboard without devices.
    return board->models().front()->id();
}

void ModifiedCaptureWidgetContentView::replaceDevices(
    const QUuid &artboardID, const QString &assetName, VXCanvasViewModel &viewModel)
{
    const auto board = viewModel.artboard(artboardID);
    if (!board)
        return;
    // The ids are collected first because removing devices while looping over the artboard's own
    // list could invalidate the loop.
    std::vector<QUuid> ids;
    for (const auto &m : board->models())
        ids.push_back(m->id());
    DeviceWrites devices(viewModel);
    for (const QUuid &id : ids)
        devices.removeDevice(id, artboardID);
    // A known size preset supplies rotation, offset, scale and hinge angle for the new device;
    // without one, addDevice uses its defaults.
    const auto preset = board->sizePresetID() ? capturePreset(*board->sizePresetID()) : std::nullopt;
    if (preset) {
        const auto placement = ArtboardSizePreset::preferredModelPlacement(*preset);
        devices.addDevice(
            assetName, artboardID, placement.rotation, placement.offset, placement.scale, placement.hingeAngle);
    } else {
        devices.addDevice(assetName, artboardID);
    }
}
