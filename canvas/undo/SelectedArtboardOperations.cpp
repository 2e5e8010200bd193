/*
 * Applies one edit to every selected artboard and then repairs what depends on it. The public
 * setters only supply the edit; the shared loop announces each artboard, and afterwards renumbers
 * the affected groups and lays out the rows if a size changed. No undo step is registered here.
 */
#include "canvas/undo/SelectedArtboardOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "model/templates/ScreenshotStarter.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/overlay/TextBlockFrame.h"

#include <QStringList>
#include <cmath>

namespace {
std::pair<qint64, qint64> pixelSizeOf(const VXArtboard &artboard)
{
    // Sizes are compared in pixels, so a difference in scene units that gives the same pixel
    // counts does not trigger a new layout.
    return { pixelsFromSceneUnits(artboard.size().x), pixelsFromSceneUnits(artboard.size().y) };
}
} // namespace

void SelectedArtboardOperations::updateSelectedArtboards(const std::function<void(VXArtboard &)> &edit)
{
    const QList<QUuid> ids = SelectionReads(m_viewModel).selectedArtboardIDs();
    if (ids.isEmpty())
        return;
    QStringList groups;
    bool sizeChanged = false;
    for (const QUuid &id : ids) {
        const auto artboard = m_viewModel.artboard(id);
        if (!artboard)
            continue;
        // Key and size are taken before the edit because the edit itself may move the artboard to
        // another group.
        const QString groupBefore = SelectionReads::groupKey(*artboard);
        const auto sizeBefore = pixelSizeOf(*artboard);
        edit(*artboard);
        const QString groupAfter = SelectionReads::groupKey(*artboard);
        if (groupBefore != groupAfter) {
            // Both the group left and the group joined need new numbers. Three artboards moving
            // from A to B list each key once, so each group is renumbered once.
            for (const QString &key : { groupBefore, groupAfter }) {
                if (!groups.contains(key))
                    groups << key;
            }
        }
        sizeChanged = sizeChanged || pixelSizeOf(*artboard) != sizeBefore;
        UndoViewModelBridge(m_viewModel).syncAndAnnounce(*artboard, UndoViewModelBridge::Announce::every);
    }
    // Runs after the loop, so numbering and layout see all the edits finished.
    ArtboardRowWrites rows(m_viewModel);
    for (const QString &key : std::as_const(groups))
        rows.renumberGroup(key);
    if (sizeChanged)
        rows.layoutArtboardRows();
}

void SelectedArtboardOperations::regenerateSelectedTextBlocks()
{
    updateSelectedArtboards([](VXArtboard &artboard) {
        // Artboards that already have text are left alone; only empty ones receive starter texts,
        // which are set first because the fitting works on the artboard.
        if (artboard.textBlocks().empty()) {
            artboard.setTextBlocks(ScreenshotStarter::makeTextBlocks(artboard));
            TextBlockFrame::fitStarterTexts(artboard);
        }
    });
}

void SelectedArtboardOperations::setSelectedBackgroundColor(const Color &color)
{
    updateSelectedArtboards(
        [&](VXArtboard &artboard) { artboard.setBackgroundStyle(VXArtboardBackgroundStyle::color(color)); });
}

void SelectedArtboardOperations::setSelectedBackgroundColor(const QString &hex)
{
    // Text that does not parse as a colour gives white.
    setSelectedBackgroundColor(Color::fromHex(hex).value_or(Color::white()));
}

void SelectedArtboardOperations::setCameraProjection(VXCameraProjection projection)
{
    updateSelectedArtboards([&](VXArtboard &artboard) {
        // Derives the height from the field of view: 60 degrees gives 0.6 × tan(30°), about 0.346.
        // Switching to perspective leaves the stored height as it was.
        if (projection == VXCameraProjection::orthographic) {
            // π rounded toward zero, and this order of operations, as the undoable change has it.
            artboard.setOrthoHeight(0.6f * std::tan(artboard.perspectiveFOVDeg() * 3.1415925f / 180.0f * 0.5f));
        }
        artboard.setCameraProjection(projection);
    });
}

void SelectedArtboardOperations::setPixelSize(std::optional<qint64> width, std::optional<qint64> height)
{
    updateSelectedArtboards([&](VXArtboard &artboard) {
        // A missing side keeps each artboard's own value: width 1200 alone turns 1000 × 2000 into
        // 1200 × 2000.
        const auto [currentWidth, currentHeight] = pixelSizeOf(artboard);
        artboard.setPixelSize(width.value_or(currentWidth), height.value_or(currentHeight));
    });
}

void SelectedArtboardOperations::setSpanDevicesEnabled(bool enabled)
{
    updateSelectedArtboards([&](VXArtboard &artboard) { artboard.setSpanDevicesEnabled(enabled); });
}

void SelectedArtboardOperations::setShadowEnabled(bool enabled)
{
    updateSelectedArtboards([&](VXArtboard &artboard) {
        // An existing style keeps its other values when toggled. Switching off an artboard without
        // a style leaves it without one.
        if (auto style = artboard.shadowStyle()) {
            style->enabled = enabled;
            artboard.setShadowStyle(style);
        } else if (enabled) {
            artboard.setShadowStyle(VXShadowStyle::defaultStyle());
        }
    });
}

void SelectedArtboardOperations::updateShadowStyle(const std::function<void(VXShadowStyle &)> &edit)
{
    updateSelectedArtboards([&](VXArtboard &artboard) {
        // A value edit never switches the shadow on: one that had none starts from the
        // default, switched off.
        VXShadowStyle style = artboard.shadowStyle().value_or(VXShadowStyle::defaultStyle());
        if (!artboard.shadowStyle())
            style.enabled = false;
        // The edit works on a copy, and the artboard receives the finished style in one call.
        edit(style);
        artboard.setShadowStyle(style);
    });
}
