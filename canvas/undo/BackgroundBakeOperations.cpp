/*
 * Groups artboards by the whole-pixel size their background must cover, has the baker write one
 * HEIC file per group, and installs each file on the group's artboards when its bake reports back.
 * bakeDynamicBackground() prepares a shared BakeRun, and bakeNext() walks its groups by calling
 * itself from each completion callback. The states captured before the first bake serve twice:
 * they reveal artboards whose background changed meanwhile, and they supply the undo step. An
 * early exit, a failed bake and the end of the list each report through the caller's done
 * callback.
 */
#include "canvas/undo/BackgroundBakeOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/DynamicBackgroundBaking.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "render/board/PanoramaMath.h"
#include "render/engine/RenderEngineAPI.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <map>

namespace {
// Artboards that share one baked image. The size is the unrounded pixel size of the first artboard
// put into the group.
struct Group {
    QSizeF giant;
    QList<QUuid> ids;
};

// "2560x1440": each side rounded half away from zero.
QString sizeKey(QSizeF size)
{
    return QStringLiteral("%1x%2").arg(std::llround(size.width())).arg(std::llround(size.height()));
}

// State of one bake, shared by its callbacks. It owns the view model and the baker, so both
// outlive the asynchronous work, but holds the coordinator weakly, so a pending bake does not keep
// that alive.
struct BakeRun {
    std::shared_ptr<VXCanvasViewModel> viewModel;
    std::shared_ptr<DynamicBackgroundBaking> baker;
    QString designID;
    DynamicBackgroundRecipe recipe;
    std::weak_ptr<UndoCoordinator> undoCoordinator;
    bool hasCoordinator = false;
    QString actionName;
    QString folder;
    std::vector<Group> groups;
    std::vector<DynamicBackgroundState> before;
    // Holds installed artboards only; its keys decide which earlier states go into the undo step.
    QHash<QUuid, QUrl> result;
    std::function<void(BackgroundBakeOperations::BakeResult)> done;
};

// A background chosen while the bake ran is the user's later choice: it stays, and the
// bake's step leaves that artboard out.
bool changedSinceCapture(const BakeRun &run, const VXArtboard &artboard)
{
    // An artboard without a captured state counts as changed, so the bake leaves alone what undo
    // could not put back. An id listed twice is also skipped the second time, because the first
    // install already changed its style.
    const auto it = std::ranges::find(run.before, artboard.id(), &DynamicBackgroundState::artboardID);
    return it == run.before.end() || it->style != artboard.backgroundStyle()
        || it->recipe != artboard.dynamicBackground();
}

// One step for whatever was installed; the step reaches the coordinator weakly.
void registerUndo(const BakeRun &run)
{
    const auto coordinator = run.undoCoordinator.lock();
    if (!coordinator || run.result.isEmpty())
        return;
    std::vector<DynamicBackgroundState> before;
    // Artboards the bake skipped are dropped here, so undoing it cannot overwrite a background
    // chosen while it ran.
    for (const auto &state : run.before) {
        if (run.result.contains(state.artboardID))
            before.push_back(state);
    }
    const std::weak_ptr<UndoCoordinator> weak = coordinator;
    coordinator->registerUndoStep(run.actionName, [weak, before, name = run.actionName] {
        if (const auto undo = weak.lock())
            undo->restoreDynamicBackgroundStates(before, name);
    });
}

// Bakes the group at the index and goes on from the completion callback. With two groups, the call
// with index 2 finds the list used up, registers one undo step covering both and reports the
// result.
void bakeNext(const std::shared_ptr<BakeRun> &run, size_t index)
{
    if (index == run->groups.size()) {
        registerUndo(*run);
        run->done(run->result);
        return;
    }
    const Group &group = run->groups[index];
    // A fresh UUID in each name keeps a new bake from overwriting an earlier file that an undo
    // step may bring back.
    const QString name = QStringLiteral("dynamic-%1-%2.heic")
                             .arg(run->designID, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const QString path = QDir(run->folder).filePath(name);
    run->baker->bake(
        run->recipe, run->designID, group.giant, path, [run, index, path, name](std::optional<QString> error) {
            if (error) {
                // Installed groups stay; their earlier states still become the undo step.
                registerUndo(*run);
                run->done(*error);
                return;
            }
            const Group &baked = run->groups[index];
            // Copied for each group, because the asset name and size differ between groups. The
            // size stored here is what dynamicBackgroundNeedsRebake() later compares with the
            // current one.
            DynamicBackgroundRecipe installed = run->recipe;
            installed.designID = run->designID;
            installed.bakedAssetName = name;
            installed.bakedGiant = DynamicBackgroundRecipe::Size { baked.giant.width(), baked.giant.height() };
            const QUrl url = QUrl::fromLocalFile(path);
            auto &viewModel = *run->viewModel;
            for (const QUuid &id : baked.ids) {
                // Looked up again by id, since the artboard may have been deleted while the bake
                // ran.
                const auto artboard = viewModel.artboard(id);
                if (!artboard || changedSinceCapture(*run, *artboard))
                    continue;
                artboard->setBackgroundStyle(VXArtboardBackgroundStyle::image(ImageRef::fromUrl(url), FillMode::fill));
                artboard->setDynamicBackground(installed);
                UndoViewModelBridge(viewModel).syncAndAnnounce(*artboard, UndoViewModelBridge::Announce::every);
                run->result.insert(id, url);
            }
            bakeNext(run, index + 1);
        });
}
} // namespace

// The artboard's own size is converted from scene units to pixels first, because the slice
// calculation takes it as input. It is also the answer when no slice is found.
QSizeF BackgroundBakeOperations::backgroundRenderSize(const VXArtboard &artboard) const
{
    const QSizeF own(double(pixelsFromSceneUnits(artboard.size().x)), double(pixelsFromSceneUnits(artboard.size().y)));
    if (const auto slice = PanoramaMath::slice(artboard, m_viewModel.artboards(), own))
        return slice->plan.giantSizePx;
    return own;
}

// Compares whole pixels, so small fractions do not ask for a new bake: a baked width of 2560 still
// matches 2560.4, while 2560.5 rounds to 2561 and does not. Without an active recipe or a recorded
// baked size the answer is false.
bool BackgroundBakeOperations::dynamicBackgroundNeedsRebake(const VXArtboard &artboard) const
{
    const auto recipe = artboard.activeDynamicBackground();
    if (!recipe || !recipe->bakedGiant)
        return false;
    const QSizeF now = backgroundRenderSize(artboard);
    return std::llround(recipe->bakedGiant->width) != std::llround(now.width())
        || std::llround(recipe->bakedGiant->height) != std::llround(now.height());
}

// Ids keep the order in which they are first added, and unknown ids are dropped. Two artboards of
// the same row add that row once, because add() skips ids already in the list.
QList<QUuid> BackgroundBakeOperations::expandedToPanoramaRows(const QList<QUuid> &artboardIDs) const
{
    QList<QUuid> expanded;
    const auto add = [&](const QUuid &id) {
        if (!expanded.contains(id))
            expanded << id;
    };
    for (const QUuid &id : artboardIDs) {
        const auto artboard = m_viewModel.artboard(id);
        if (!artboard)
            continue;
        // A variation is not expanded to a row; it is added alone under its own id.
        const auto row
            = artboard->variation() ? std::nullopt : PanoramaMath::panoramaRow(*artboard, m_viewModel.artboards());
        if (!row) {
            add(id);
            continue;
        }
        // A row member that is a variation is listed under its parent's id, or its own if it has
        // no parent. A row of artboard A and a variation of B therefore yields A and B.
        for (const auto &member : row->members)
            add(member->variation() ? member->parentID().value_or(member->id()) : member->id());
    }
    return expanded;
}

// Artboards that are not found are left out, so the result can be shorter than the list and must
// be matched by id, not by position.
std::vector<DynamicBackgroundState> BackgroundBakeOperations::dynamicBackgroundStates(
    const QList<QUuid> &artboardIDs) const
{
    std::vector<DynamicBackgroundState> states;
    for (const QUuid &id : artboardIDs) {
        if (const auto artboard = m_viewModel.artboard(id))
            states.push_back({ id, artboard->backgroundStyle(), artboard->dynamicBackground() });
    }
    return states;
}

// Registers no undo itself and passes over artboards deleted since the capture.
void BackgroundBakeOperations::restoreDynamicBackgroundStates(const std::vector<DynamicBackgroundState> &states)
{
    for (const auto &state : states) {
        const auto artboard = m_viewModel.artboard(state.artboardID);
        if (!artboard)
            continue;
        artboard->setBackgroundStyle(state.style);
        artboard->setDynamicBackground(state.recipe);
        UndoViewModelBridge(m_viewModel).syncAndAnnounce(*artboard, UndoViewModelBridge::Announce::every);
    }
}

void BackgroundBakeOperations::bakeDynamicBackground(const std::shared_ptr<DynamicBackgroundBaking> &baker,
    const QString &designID, const DynamicBackgroundRecipe &recipe, const QList<QUuid> &artboardIDs,
    const std::shared_ptr<UndoCoordinator> &undoCoordinator, const QString &actionName, bool expandToRows,
    const std::optional<QString> &destinationFolder, std::function<void(BakeResult)> done)
{
    const QList<QUuid> ids = expandToRows ? expandedToPanoramaRows(artboardIDs) : artboardIDs;
    QList<QUuid> present;
    for (const QUuid &id : ids) {
        if (m_viewModel.artboard(id))
            present << id;
    }
    // Having nothing to bake, or no baker, is reported as an empty result and not as an error. The
    // check must come before the folder is chosen, which dereferences the baker.
    if (present.isEmpty() || !baker) {
        done(QHash<QUuid, QUrl> {});
        return;
    }
    auto run = std::make_shared<BakeRun>();
    // The argument of value_or() is evaluated even when a destination folder is given, so the
    // baker is asked for its directory either way.
    run->folder = destinationFolder.value_or(baker->importedImagesDirectory());
    if (run->folder.isEmpty() || !QDir().mkpath(run->folder)) {
        done(QStringLiteral("The folder for baked backgrounds could not be made."));
        return;
    }
    // Needs a view model owned by a shared pointer; otherwise shared_from_this() throws.
    run->viewModel = m_viewModel.shared_from_this();
    run->baker = baker;
    run->designID = designID;
    run->recipe = recipe;
    run->undoCoordinator = undoCoordinator;
    run->actionName = actionName;
    // The callback is moved into the run, so from here on it must be called through the run and
    // not through the parameter.
    run->done = std::move(done);
    std::map<QString, Group> groups;
    for (const QUuid &id : std::as_const(present)) {
        const QSizeF size = backgroundRenderSize(*m_viewModel.artboard(id));
        // Sizes that round to the same pixels share a group: 2559.6 x 1440.2 and 2560 x 1440 both
        // give the key 2560x1440. Keys sort as text, so 1000x500 is baked before 900x500.
        auto &group = groups[sizeKey(size)];
        if (group.ids.isEmpty())
            group.giant = size;
        group.ids << id;
    }
    for (auto &[key, group] : groups)
        run->groups.push_back(std::move(group));
    // Must come before bakeNext(): a baker that finishes at once would install its image first,
    // and the capture would then hold the new background as the earlier one.
    run->before = dynamicBackgroundStates(present);
    bakeNext(run, 0);
}
