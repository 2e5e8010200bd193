/*
 * Turns choices in the background pickers into undoable style changes on the edited artboards.
 * Reading goes through static helpers that reduce a style to a selection key or to colours, with
 * palette defaults where the style is of another kind. Writing builds a map from artboard ID to
 * new style and sends it down one of two paths: one for single choices, which skips changes
 * without effect, and one for colour edits, which records before and after applying. Deleting a
 * project image works on all artboards, not just the edited ones, and moves the file along with
 * the styles.
 */
#include "backgrounds/BackgroundPickerActions.h"

#include "backgrounds/BackgroundColorPalette.h"
#include "backgrounds/ProjectImageTrash.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "render/engine/RenderEngineAPI.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString deleteActionName = QStringLiteral("Delete Background Image");

// Lower-case so that the result can be compared with a colour preset's id(). A colour without a
// hex form counts as white.
QString lowerHex(const Color &color)
{
    return color.hexString(false).value_or(QStringLiteral("#FFFFFF")).toLower();
}

// The path two references to one file share, links resolved.
QString samePathKey(const QUrl &url)
{
    const QString path = url.toLocalFile();
    // canonicalFilePath() is empty for a file that does not exist. The cleaned absolute path then
    // serves as the key, so references to a file that has already been moved still match each
    // other.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// Whether an artboard of any language still shows the file otherwise than as its
// background: as an image layer or as a device's screen.
bool showsOtherwise(const VXCanvasViewModel &viewModel, const QString &key)
{
    // An absent or non-local URL never matches, so bundled images cannot hold a project file back.
    const auto same
        = [&key](const std::optional<QUrl> &url) { return url && url->isLocalFile() && samePathKey(*url) == key; };
    for (const auto &artboard : viewModel.artboards()) {
        for (const auto &block : artboard->imageBlocks()) {
            if (same(block.ref.url()))
                return true;
        }
        for (const auto &device : artboard->models()) {
            if (same(device->screenImageURL()) || same(device->coverScreenImageURL()))
                return true;
        }
    }
    return false;
}

// The file goes to the trash unless something still shows it.
std::optional<QString> trashUnlessShown(
    const VXCanvasViewModel *viewModel, const QString &path, const QStringList &folders)
{
    // Backgrounds are not looked at here, because the caller has just reset them. An empty result
    // means that nothing was moved and undo has no file to put back.
    if (viewModel && showsOtherwise(*viewModel, samePathKey(QUrl::fromLocalFile(path))))
        return std::nullopt;
    return ProjectImageTrash::moveToTrash(path, folders);
}

// Resets the artboards and trashes the file; the undo step puts both back and its redo
// runs this again, so the file is only ever moved, never lost.
void runDeletion(UndoCoordinator &coordinator, const QHash<QUuid, VXArtboardBackgroundStyle> &reset,
    const QHash<QUuid, VXArtboardBackgroundStyle> &restore, const QString &path, const QStringList &folders)
{
    // The styles are reset before the file moves, so the artboards in the map no longer point at
    // it by then.
    BackgroundEdits(coordinator).applyBackgroundStates(reset);
    const std::optional<QString> trashed = trashUnlessShown(coordinator.viewModel().get(), path, folders);
    // Everything is captured by value, since the step outlives this call. The trash location
    // belongs to this one run: a redo calls the whole function again, which moves the file anew,
    // gets a new location and registers a fresh undo step for it.
    coordinator.registerStep(deleteActionName, [=](UndoCoordinator &undoing, VXCanvasViewModel &) {
        BackgroundEdits(undoing).applyBackgroundStates(restore);
        if (trashed)
            ProjectImageTrash::putBack(*trashed, path);
        undoing.registerStep(deleteActionName, [=](UndoCoordinator &redoing, VXCanvasViewModel &) {
            runDeletion(redoing, reset, restore, path, folders);
        });
    });
}

} // namespace

// The view model must already be owned by a shared_ptr, because shared_from_this() is called on it
// here. It is also kept as a plain reference, so it has to outlive this object.
BackgroundPickerActions::BackgroundPickerActions(
    VXCanvasViewModel &viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs)
    : m_viewModel(viewModel)
    , m_undo(editingCoordinator(std::move(undo), viewModel.shared_from_this()))
    , m_artboardIDs(std::move(artboardIDs))
{
}

std::optional<QString> BackgroundPickerActions::selectedHex(const VXArtboardBackgroundStyle &style)
{
    if (const auto *solid = style.asColor())
        return lowerHex(solid->color);
    return std::nullopt;
}

// Built from the end colours alone, so two gradients with the same top and bottom share one
// signature.
std::optional<QString> BackgroundPickerActions::selectedGradientSignature(const VXArtboardBackgroundStyle &style)
{
    if (const auto *gradient = style.asLinearGradient())
        return gradientSignature(gradient->topColor, gradient->bottomColor);
    return std::nullopt;
}

Color BackgroundPickerActions::colorValue(const VXArtboardBackgroundStyle &style)
{
    if (const auto *solid = style.asColor())
        return solid->color;
    return BackgroundColorPalette::defaultColor();
}

std::pair<Color, Color> BackgroundPickerActions::gradientValue(const VXArtboardBackgroundStyle &style)
{
    if (const auto *gradient = style.asLinearGradient())
        return { gradient->topColor, gradient->bottomColor };
    return BackgroundColorPalette::defaultGradientColors();
}

// The key is the file name without its folder, so different files of the same name share a key and
// are counted together by imageUsageCounts().
std::optional<QString> BackgroundPickerActions::imageKey(const VXArtboardBackgroundStyle &style)
{
    if (const auto *image = style.asImage())
        return image->ref.fileName();
    return std::nullopt;
}

std::shared_ptr<VXArtboard> BackgroundPickerActions::currentArtboard() const
{
    // With several artboards being edited, the first ID stands for all of them in what the picker
    // shows.
    return m_artboardIDs.isEmpty() ? nullptr : m_viewModel.artboard(m_artboardIDs.front());
}

std::optional<QString> BackgroundPickerActions::currentImageName() const
{
    const auto artboard = currentArtboard();
    return artboard ? imageKey(artboard->backgroundStyle()) : std::nullopt;
}

QList<QUrl> BackgroundPickerActions::projectImageURLs() const
{
    QList<QUrl> urls;
    QSet<QString> seen;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto *image = artboard->backgroundStyle().asImage();
        const auto url = image ? image->ref.url() : std::nullopt;
        // Compared by URL path, so an image used on several artboards is listed once, at the place
        // of its first use.
        if (url && !seen.contains(url->path())) {
            seen.insert(url->path());
            urls << *url;
        }
    }
    return urls;
}

QHash<QString, int> BackgroundPickerActions::imageUsageCounts() const
{
    QHash<QString, int> counts;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (const auto key = imageKey(artboard->backgroundStyle()))
            ++counts[*key];
    }
    return counts;
}

// The result follows the order of the presets passed in, and a preset used by many artboards still
// appears once. The prefix is tested without regard to case, while the name itself must match
// exactly.
std::vector<BackgroundImageProvider::BackgroundImage> BackgroundPickerActions::legacyPresetsInUse(
    const std::vector<BackgroundImageProvider::BackgroundImage> &presetImages) const
{
    QSet<QString> used;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto *image = artboard->backgroundStyle().asImage();
        const auto name = image ? image->ref.bundleName() : std::nullopt;
        if (name && name->toLower().startsWith(BackgroundImageProvider::presetPrefix))
            used.insert(*name);
    }
    std::vector<BackgroundImageProvider::BackgroundImage> inUse;
    for (const auto &image : presetImages) {
        if (used.contains(image.name))
            inUse.push_back(image);
    }
    return inUse;
}

std::vector<std::shared_ptr<VXArtboard>> BackgroundPickerActions::editedArtboards() const
{
    std::vector<std::shared_ptr<VXArtboard>> artboards;
    // IDs whose artboard no longer exists are passed over, so the style maps built from this list
    // only hold artboards that can be looked up.
    for (const QUuid &id : m_artboardIDs) {
        if (auto artboard = m_viewModel.artboard(id))
            artboards.push_back(std::move(artboard));
    }
    return artboards;
}

void BackgroundPickerActions::apply(const StyleMap &styles, const QString &actionName)
{
    if (styles.isEmpty())
        return;
    StyleMap before;
    // Each key must belong to an existing artboard, as the lookup is dereferenced unchecked;
    // building the map from editedArtboards() ensures that.
    for (auto it = styles.cbegin(); it != styles.cend(); ++it)
        before.insert(it.key(), m_viewModel.artboard(it.key())->backgroundStyle());
    // Choosing what is already set everywhere ends here, without adding an undo step. If even one
    // artboard differs, the whole map is applied.
    if (before == styles)
        return;
    BackgroundEdits(*m_undo).restoreBackgroundStates(styles, actionName, before);
}

// Used for colour edits. Unlike apply(), it has no check for an unchanged result. All new styles
// are computed before the first is applied, and the edit is recorded on both sides of the change
// under the same IDs and action name; the first record has to come before the change to see the
// old styles.
void BackgroundPickerActions::applyMerged(
    const std::function<VXArtboardBackgroundStyle(const VXArtboard &)> &style, const QString &actionName)
{
    StyleMap styles;
    for (const auto &artboard : editedArtboards())
        styles.insert(artboard->id(), style(*artboard));
    BackgroundEdits edits(*m_undo);
    edits.recordBackgroundEdit(styles.keys(), actionName);
    edits.applyBackgroundStates(styles);
    edits.recordBackgroundEdit(styles.keys(), actionName);
}

void BackgroundPickerActions::selectColorPreset(const BackgroundColorPreset &preset)
{
    // A preset whose hex cannot be read is applied as white instead of being refused.
    const Color color = Color::fromHex(preset.hex).value_or(Color::white());
    StyleMap styles;
    for (const auto &artboard : editedArtboards())
        styles.insert(artboard->id(), VXArtboardBackgroundStyle::color(color));
    apply(styles, QStringLiteral("Background Color"));
}

void BackgroundPickerActions::selectGradientPreset(const GradientPreset &preset)
{
    const auto [top, bottom] = preset.endColors();
    StyleMap styles;
    for (const auto &artboard : editedArtboards())
        styles.insert(artboard->id(), VXArtboardBackgroundStyle::linearGradient(top, bottom));
    apply(styles, QStringLiteral("Gradient Preset"));
}

void BackgroundPickerActions::swapGradientColors()
{
    const auto current = currentArtboard();
    if (!current)
        return;
    // The pair comes from the first artboard and goes to all edited ones, so they end up alike: if
    // the first runs A to B, each becomes B to A, whatever it had before. If the first has no
    // gradient, the default pair is applied reversed.
    const auto [top, bottom] = gradientValue(current->backgroundStyle());
    StyleMap styles;
    for (const auto &artboard : editedArtboards())
        styles.insert(artboard->id(), VXArtboardBackgroundStyle::linearGradient(bottom, top));
    apply(styles, QStringLiteral("Swap Gradient"));
}

void BackgroundPickerActions::setColor(const Color &color)
{
    applyMerged([&](const VXArtboard &) { return VXArtboardBackgroundStyle::color(color); },
        QStringLiteral("Background Color"));
}

// Each artboard keeps its own bottom colour, so several different gradients stay different. One
// without a gradient becomes one, taking its bottom colour from the default pair.
void BackgroundPickerActions::setTopColor(const Color &color)
{
    applyMerged(
        [&](const VXArtboard &artboard) {
            return VXArtboardBackgroundStyle::linearGradient(color, gradientValue(artboard.backgroundStyle()).second);
        },
        QStringLiteral("Gradient Top Color"));
}

// The counterpart of setTopColor(): the top colour is read per artboard and only the bottom is
// shared.
void BackgroundPickerActions::setBottomColor(const Color &color)
{
    applyMerged(
        [&](const VXArtboard &artboard) {
            return VXArtboardBackgroundStyle::linearGradient(gradientValue(artboard.backgroundStyle()).first, color);
        },
        QStringLiteral("Gradient Bottom Color"));
}

void BackgroundPickerActions::selectBuiltInImage(const BackgroundImageProvider::BackgroundImage &image)
{
    StyleMap styles;
    // Stored by name without extension, the same form that legacyPresetsInUse() compares against.
    for (const auto &artboard : editedArtboards())
        styles.insert(artboard->id(), VXArtboardBackgroundStyle::image(ImageRef::bundle(image.name), FillMode::fill));
    apply(styles, QStringLiteral("Background Image"));
}

void BackgroundPickerActions::selectProjectImage(const QUrl &url)
{
    StyleMap styles;
    for (const auto &artboard : editedArtboards()) {
        // An artboard that already shows an image keeps its fill mode when the picture is
        // exchanged; others start with fill. Built-in images, by contrast, reset the mode to fill.
        const auto *image = artboard->backgroundStyle().asImage();
        styles.insert(artboard->id(),
            VXArtboardBackgroundStyle::image(ImageRef::fromUrl(url), image ? image->fill : FillMode::fill));
    }
    apply(styles, QStringLiteral("Background Image"));
}

QString BackgroundPickerActions::deletionTitle()
{
    return QStringLiteral("Delete Image from Project?");
}

QString BackgroundPickerActions::deletionMessage(const QUrl &url) const
{
    const QString name = lastPathComponent(url);
    // Counted as the deletion resets them: by the file, not by its name.
    const QString key = samePathKey(url);
    int count = 0;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto *image = artboard->backgroundStyle().asImage();
        const auto file = image ? image->ref.url() : std::nullopt;
        if (file && file->isLocalFile() && samePathKey(*file) == key)
            ++count;
    }
    // None and one share the wording that gives no number; three matching artboards give "reset 3
    // artboards".
    if (count <= 1)
        return QStringLiteral("This will remove \"%1\" from My Images and reset any artboard using it to the default "
                              "color.")
            .arg(name);
    return QStringLiteral("This will remove \"%1\" from My Images and reset %2 artboards to the default color.")
        .arg(name)
        .arg(count);
}

// Collects the artboards of the whole project whose background is this file, compared by resolved
// path. Both maps get the same keys, and the old styles are copied before anything changes,
// because undo relies on them. With no match the maps are empty, yet the deletion still runs, so
// an unused file can be removed and brought back too.
void BackgroundPickerActions::deleteProjectImage(const QUrl &url, const QStringList &trashableFolders)
{
    const QString key = samePathKey(url);
    StyleMap reset;
    StyleMap restore;
    const auto defaultStyle = VXArtboardBackgroundStyle::color(BackgroundColorPalette::defaultColor());
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto *image = artboard->backgroundStyle().asImage();
        const auto file = image ? image->ref.url() : std::nullopt;
        if (file && file->isLocalFile() && samePathKey(*file) == key) {
            reset.insert(artboard->id(), defaultStyle);
            restore.insert(artboard->id(), artboard->backgroundStyle());
        }
    }
    runDeletion(*m_undo, reset, restore, url.toLocalFile(), trashableFolders);
}
