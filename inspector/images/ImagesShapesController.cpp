/*
 * Turns user actions on one artboard's image or shape layers into view model and undo calls, with
 * one flag choosing which kind of layer is listed. No block data is held between calls: the
 * artboard is looked up again by id every time, so an edit on a removed artboard simply does
 * nothing. Selection is the view model's active block id, read through a filter that hides an id
 * belonging to the other kind. Shape edits pass through one guarded helper, while adding an image
 * or a shape finishes later and reports through a callback.
 */
#include "inspector/images/ImagesShapesController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/blocks/BlockCopyGroup.h"
#include "canvas/blocks/ImageBlockGeometry.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/ImageBlockEdits.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/ShapeBlockOperations.h"
#include "canvas/undo/TextBlockOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXShapeKind.h"
#include "model/templates/IPhoneScreenshotResize.h"
#include "render/overlay/OverlayTextureFactory.h"

#include <algorithm>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace {

// The parameters are taken by value so that they live in the coroutine's frame. The view model
// therefore stays alive across the suspension even if the controller that started it is gone; a
// reference would dangle.
QCoro::Task<> addShapeAndReport(std::shared_ptr<VXCanvasViewModel> viewModel, VXShapeKind kind, QUuid artboardID,
    std::function<void(std::optional<QUuid>)> done)
{
    // The temporary operations object lasts until the whole co_await expression is finished, so it
    // is still there when the coroutine resumes.
    const auto id = co_await ShapeBlockOperations(*viewModel).addShape(kind, artboardID);
    if (done)
        done(id);
}

} // namespace

// The coordinator is made from the member `m_viewModel`, not from the parameter, which has already
// been moved from. That relies on `m_viewModel` being declared before `m_undo` in the class.
ImagesShapesController::ImagesShapesController(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QUuid artboardID, bool showsShapes)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_artboardID(artboardID)
    , m_showsShapes(showsShapes)
{
}

// The field is recognised by comparing member pointers, and any field not named here gets the
// position range. Values stop at the limits and don't wrap: a rotation of -10 becomes 0, not 350,
// and a scale of 0 becomes 0.1.
double ImagesShapesController::clampedTransform(Field field, double value)
{
    if (field == &VXImageBlock::scalePct)
        return std::clamp(value, 0.1, 200.0);
    if (field == &VXImageBlock::rotationDeg)
        return std::clamp(value, 0.0, 360.0);
    if (field == &VXImageBlock::opacity)
        return std::clamp(value, 0.0, 100.0);
    return std::clamp(value, -100.0, 200.0);
}

// May be null once the artboard is gone, so callers check the result before using it.
std::shared_ptr<VXArtboard> ImagesShapesController::artboard() const
{
    return m_viewModel->artboard(m_artboardID);
}

std::vector<VXImageBlock> ImagesShapesController::blocks() const
{
    const auto board = artboard();
    if (!board)
        return {};
    // The list holds copies: changing an entry doesn't change the document.
    std::vector<VXImageBlock> list;
    for (const VXImageBlock &block : board->imageBlocks())
        if (block.isShape() == m_showsShapes)
            list.push_back(block);
    // A stable sort keeps layers that share an index in the artboard's own order, so rows don't
    // swap places between two calls.
    std::ranges::stable_sort(list, {}, &VXImageBlock::index);
    return list;
}

int ImagesShapesController::artboardWidthPx() const
{
    const auto board = artboard();
    // Without an artboard the width is 0, and the sizes derived from it become 0 too.
    return board ? int(IPhoneScreenshotResize::pixelSize(board->size()).first) : 0;
}

int ImagesShapesController::artboardHeightPx() const
{
    const auto board = artboard();
    return board ? int(IPhoneScreenshotResize::pixelSize(board->size()).second) : 0;
}

int ImagesShapesController::listHeight(int rows) const
{
    // Two rows or fewer give 66 and three give 99. Four would need 132, which the shapes list
    // allows, while the images list stops at 120.
    return std::max(66, std::min(m_showsShapes ? 132 : 120, 33 * rows));
}

QString ImagesShapesController::rowName(const VXImageBlock &block)
{
    if (!block.role.isEmpty())
        return block.role;
    if (!block.isShape())
        return QStringLiteral("Image");
    // The kind is stored as raw text, so it may fail to parse; such a layer still gets a generic
    // name. The shape is only dereferenced after the isShape() test above.
    const auto kind = shapeKindFromString(block.shape->kindRaw);
    if (!kind)
        return QStringLiteral("Shape");
    switch (*kind) {
    case VXShapeKind::rectangle:
        return QStringLiteral("Rectangle");
    case VXShapeKind::ellipse:
        return QStringLiteral("Ellipse");
    }
    return QStringLiteral("Shape");
}

// Follows the same order of cases as rowName(), except that the role plays no part: a renamed
// layer keeps the symbol of its kind.
QString ImagesShapesController::rowSymbol(const VXImageBlock &block)
{
    if (!block.isShape())
        return QStringLiteral("photo");
    const auto kind = shapeKindFromString(block.shape->kindRaw);
    if (!kind)
        return QStringLiteral("square.on.circle");
    switch (*kind) {
    case VXShapeKind::rectangle:
        return QStringLiteral("rectangle.fill");
    case VXShapeKind::ellipse:
        return QStringLiteral("circle.fill");
    }
    return QStringLiteral("square.on.circle");
}

// An active id that belongs to the other tab counts as no selection here, which is what lets the
// two methods below notice it and choose a replacement.
std::optional<QUuid> ImagesShapesController::selectedBlockID() const
{
    const auto &active = m_viewModel->activeImageBlockID();
    if (!active)
        return std::nullopt;
    for (const VXImageBlock &block : blocks())
        if (block.id == *active)
            return active;
    return std::nullopt;
}

void ImagesShapesController::select(const std::optional<QUuid> &blockID)
{
    // Writing only on a real change keeps a view that echoes the current selection from setting it
    // again.
    if (m_viewModel->activeImageBlockID() != blockID)
        m_viewModel->setActiveImageBlockID(blockID);
}

void ImagesShapesController::keepActiveBlockValid()
{
    if (selectedBlockID())
        return;
    const auto list = blocks();
    // With nothing listed this clears the active id, even if it named a layer of the other tab.
    select(list.empty() ? std::nullopt : std::optional<QUuid>(list.front().id));
}

void ImagesShapesController::listCountChanged(qsizetype before, qsizetype after)
{
    if (selectedBlockID())
        return;
    // With nothing active, a list that grew or kept its size leaves it that way, so going from 2
    // to 3 selects nothing, while going from 3 to 2 selects the first row. An active id from
    // outside this tab gets past this test whatever the counts are.
    if (!m_viewModel->activeImageBlockID() && after >= before)
        return;
    const auto list = blocks();
    select(list.empty() ? std::nullopt : std::optional<QUuid>(list.front().id));
}

void ImagesShapesController::rename(const QUuid &blockID, const QString &role)
{
    const auto board = artboard();
    if (!board)
        return;
    ImageBlockEdits(*m_undo).renameImageBlock(board->id(), blockID, role);
}

void ImagesShapesController::deleteBlock(const QUuid &blockID)
{
    const auto board = artboard();
    if (!board)
        return;
    // The delete comes before the reselection, since the code below picks from the layers that
    // remain.
    ImageBlockOperations(*m_viewModel).deleteImageBlock(blockID, board->id());
    if (m_showsShapes) {
        // The active shape went: the first remaining one takes its place.
        listCountChanged(1, 0);
        return;
    }
    std::vector<VXImageBlock> rest = board->imageBlocks();
    std::ranges::stable_sort(rest, {}, &VXImageBlock::index);
    // This choice covers both kinds. If a shape has index 0 and a picture index 1, the shape
    // becomes active here and the call below moves on to the picture. If only shapes remain, that
    // call ends with nothing active. Its arguments 1 and 0 just signal a shrinking list and aren't
    // real counts.
    select(rest.empty() ? std::nullopt : std::optional<QUuid>(rest.front().id));
    // A shape that came first gives way to the first picture.
    listCountChanged(1, 0);
}

void ImagesShapesController::duplicate(const QUuid &blockID)
{
    if (const auto board = artboard())
        ImageBlockOperations(*m_viewModel).duplicateImageBlock(blockID, board->id());
}

std::vector<BlockCopyGroup> ImagesShapesController::copyTargets() const
{
    const auto board = artboard();
    if (!board)
        return {};
    return TextBlockOperations::artboardRows(ImageBlockOperations(*m_viewModel).imageBlockCopyTargets(board->id()));
}

void ImagesShapesController::copyTo(const QUuid &blockID, const QUuid &targetArtboardID)
{
    if (const auto board = artboard())
        ImageBlockOperations(*m_viewModel).copyImageBlock(blockID, board->id(), targetArtboardID);
}

void ImagesShapesController::reorder(const QList<QUuid> &order)
{
    if (const auto board = artboard())
        ImageBlockOperations(*m_viewModel).reorderImageBlocks(board->id(), order);
}

void ImagesShapesController::addImage(const QUrl &file, std::function<void(std::optional<QUuid>)> done)
{
    const auto board = artboard();
    if (!board) {
        if (done)
            done(std::nullopt);
        return;
    }
    const QUuid artboardID = board->id();
    // The import's callback holds the view model weakly, so a pending import doesn't keep a closed
    // document alive.
    const std::weak_ptr<VXCanvasViewModel> weakViewModel = m_viewModel;
    // Held for the import: a coordinator of this controller's own would be gone by its end.
    const std::shared_ptr<UndoCoordinator> undo = m_undo;
    ScreenImageOperations(*m_viewModel)
        .importImageFile(file, ImageBlockOperations::imageMaxPixels,
            [weakViewModel, undo, artboardID, done](ImageImportProcessor::Result result) {
                // Each way out of the callback goes through this helper, so a caller that passed
                // `done` hears about failures as well as success.
                const auto finish = [&done](std::optional<QUuid> id) {
                    if (done)
                        done(id);
                };
                const auto viewModel = weakViewModel.lock();
                if (!viewModel)
                    return finish(std::nullopt);
                // The error has to be ruled out before std::get<QUrl> below, which would throw if
                // the result held an error.
                if (const auto *error = std::get_if<ImageProcessingError>(&result)) {
                    viewModel->presentImageProcessingError(*error);
                    return finish(std::nullopt);
                }
                OverlayTextureFactory::shared().clearImageCache();
                // The artboard is looked up again by id because it may have been removed while the
                // import ran.
                const auto target = viewModel->artboard(artboardID);
                if (!target)
                    return finish(std::nullopt);
                VXImageBlock block;
                block.role = target->nextImageBlockRole();
                // The index is the current number of layers: on an artboard with three layers
                // numbered 0 to 2, the new one gets 3.
                block.index = qint64(target->imageBlocks().size());
                block.ref = ImageRef::fromUrl(std::get<QUrl>(result));
                block.xPct = 50;
                block.yPct = 50;
                block.scalePct = 30;
                block.opacity = 100;
                block.rotationDeg = 0;
                undo->addImageBlock(block, block.index, artboardID, QStringLiteral("Add Image"));
                // The block is activated after it was added, so that the active id names a layer
                // the artboard already has.
                viewModel->setActiveImageBlockID(block.id);
                finish(block.id);
            });
}

void ImagesShapesController::replaceImage(const QUuid &blockID, const QUrl &file)
{
    // The id must name a layer of this artboard; otherwise the last line would make a block active
    // that isn't there.
    const auto board = artboard();
    if (!board || std::ranges::find(board->imageBlocks(), blockID, &VXImageBlock::id) == board->imageBlocks().end())
        return;
    ImageBlockOperations(*m_viewModel).replaceImageBlockImage(blockID, board->id(), file);
    m_viewModel->setActiveImageBlockID(blockID);
}

void ImagesShapesController::disarmDrawingTool()
{
    if (m_viewModel->armedShapeTool())
        m_viewModel->setArmedShapeTool(std::nullopt);
}

void ImagesShapesController::addShape(VXShapeKind kind, std::function<void(std::optional<QUuid>)> done)
{
    // The tool is disarmed even when the artboard turns out to be missing and no shape is added.
    disarmDrawingTool();
    const auto board = artboard();
    if (!board) {
        if (done)
            done(std::nullopt);
        return;
    }
    // The task outlives the tab: it adds to the artboard chosen now.
    auto adding = addShapeAndReport(m_viewModel, kind, board->id(), std::move(done));
    // Letting go of a QCoro task doesn't cancel it; the coroutine runs on to its end and then
    // calls `done`.
    Q_UNUSED(adding);
}

// For 300 by 101 the half is 50.5, which gives 50. For 1 by 1 it rounds down to 0 and is raised to
// 1, so a range that starts at 0 is never empty.
double ImagesShapesController::cornerLimit(double widthPx, double heightPx)
{
    return std::max(1.0, std::floor(std::min(widthPx, heightPx) * 0.5));
}

// The scale is a percentage of the artboard's width: 30 on a 1000-pixel artboard gives 300 pixels.
double ImagesShapesController::shapeWidthPx(const VXImageBlock &block) const
{
    return artboardWidthPx() * block.scalePct / 100;
}

// The aspect is height over width, so a 300-pixel-wide shape with aspect 0.5 is 150 pixels high. A
// block without a shape counts as square.
double ImagesShapesController::shapeHeightPx(const VXImageBlock &block) const
{
    return shapeWidthPx(block) * (block.shape ? block.shape->aspect : 1.0);
}

void ImagesShapesController::beginShapeInteraction(const QUuid &blockID)
{
    if (const auto board = artboard())
        ShapeBlockOperations(*m_viewModel).beginShapeInteraction(board->id(), blockID);
}

void ImagesShapesController::endShapeInteraction(const QUuid &blockID, const QString &actionName)
{
    if (const auto board = artboard())
        ShapeBlockOperations(*m_viewModel).endShapeInteraction(board->id(), blockID, actionName);
}

void ImagesShapesController::setTransform(const QUuid &blockID, Field field, double value, const QString &actionName)
{
    const auto board = artboard();
    // NaN has to be refused here because std::clamp would hand it back unchanged, all its
    // comparisons being false. Infinities do get clamped.
    if (!board || std::isnan(value))
        return;
    ImageBlockEdits(*m_undo).changeImageTransform(
        board->id(), blockID, field, clampedTransform(field, value), actionName);
}

void ImagesShapesController::resetImage(const QUuid &blockID)
{
    const auto board = artboard();
    if (!board)
        return;
    ImageBlockEdits(*m_undo).resetImage(board->id(), blockID);
}

void ImagesShapesController::editShape(
    const QUuid &blockID, const QString &actionName, const std::function<void(VXImageBlock &)> &change)
{
    const auto board = artboard();
    if (!board)
        return;
    // The test for a shape lets the setters below dereference `block.shape` without checking it
    // themselves. `change` is captured by copy, so the wrapper doesn't depend on the caller's
    // reference.
    const auto guarded = [change](VXImageBlock &block) {
        if (block.shape)
            change(block);
    };
    ShapeBlockOperations(*m_viewModel).setShapeProperty(board->id(), blockID, actionName, guarded);
}

// Turning the fill on keeps a colour that is already set. Turning it off discards the colour, so
// off and on again ends with the default fill.
void ImagesShapesController::setFillEnabled(const QUuid &blockID, bool on)
{
    editShape(blockID, QStringLiteral("Change Fill"), [on](VXImageBlock &block) {
        if (!on)
            block.shape->fill.reset();
        else if (!block.shape->fill)
            block.shape->fill = defaultFill;
    });
}

// Setting a colour also turns the fill on if it was off.
void ImagesShapesController::setFillColor(const QUuid &blockID, const Color &color)
{
    editShape(blockID, QStringLiteral("Change Fill"), [color](VXImageBlock &block) {
        block.shape->fill = VXShapeColor { color.r, color.g, color.b, 1 };
    });
}

// A width of 0 means no border. Turning it on raises the width to at least 8: 0 and 3 both become
// 8, while 12 stays. The earlier width isn't remembered once the border is off.
void ImagesShapesController::setBorderEnabled(const QUuid &blockID, bool on)
{
    editShape(blockID, QStringLiteral("Change Border"),
        [on](VXImageBlock &block) { block.shape->strokeWidthPx = on ? std::max(8.0, block.shape->strokeWidthPx) : 0; });
}

// The width is left alone, so choosing a colour doesn't make a hidden border appear.
void ImagesShapesController::setBorderColor(const QUuid &blockID, const Color &color)
{
    editShape(blockID, QStringLiteral("Change Border"), [color](VXImageBlock &block) {
        block.shape->strokeColor = VXShapeColor { color.r, color.g, color.b, 1 };
    });
}

// The minimum of 1 means this can't switch the border off: 0.4 rounds to 0 and is raised to 1, and
// 2.5 becomes 3.
void ImagesShapesController::setBorderWidth(const QUuid &blockID, double width)
{
    editShape(blockID, QStringLiteral("Change Border"),
        [width](VXImageBlock &block) { block.shape->strokeWidthPx = std::max(1.0, std::round(width)); });
}

// Rounds to whole pixels and stops at 0, so 12.4 gives 12 and -3 gives 0.
void ImagesShapesController::setCornerRadius(const QUuid &blockID, double radius)
{
    editShape(blockID, QStringLiteral("Change Corner Radius"),
        [radius](VXImageBlock &block) { block.shape->cornerRadiusPx = std::max(0.0, std::round(radius)); });
}

void ImagesShapesController::setShapeWidth(const QUuid &blockID, double widthPx)
{
    // The artboard's width is read before the edit and captured as a plain number. It is 0 without
    // an artboard, but then editShape() returns before using it.
    const int width = artboardWidthPx();
    editShape(blockID, QStringLiteral("Resize Shape"), [widthPx, width](VXImageBlock &block) {
        ImageBlockGeometry::setShapeWidth(block, std::max(1.0, widthPx), width);
    });
}

// Uses the same action name as the width, and the geometry helper likewise needs the artboard's
// width, not its height.
void ImagesShapesController::setShapeHeight(const QUuid &blockID, double heightPx)
{
    const int width = artboardWidthPx();
    editShape(blockID, QStringLiteral("Resize Shape"), [heightPx, width](VXImageBlock &block) {
        ImageBlockGeometry::setShapeHeight(block, std::max(1.0, heightPx), width);
    });
}
