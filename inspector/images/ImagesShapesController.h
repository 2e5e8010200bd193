#pragma once

#include "model/core/VXImageBlock.h"
#include "model/core/VXShapeKind.h"
#include "platform/Color.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct BlockCopyGroup;

class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// The rules of the "Images" and "Shapes" tabs of one artboard: which layers each lists,
// the limits of the transform rows and what each row writes. Transform rows are one undo
// step per committed value; a shape's style and size go through the canvas's shape
// edits, which merge a burst under one action name.
class ImagesShapesController
{
public:
    using Field = double VXImageBlock::*;
    static constexpr VXShapeColor defaultFill { 1, 209.0 / 255, 73.0 / 255, 1 };

    ImagesShapesController(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QUuid artboardID, bool showsShapes);

    // Scale 0.1…200, rotation 0…360, position −100…200, opacity 0…100.
    [[nodiscard]] static double clampedTransform(Field field, double value);

    [[nodiscard]] std::shared_ptr<VXArtboard> artboard() const;
    // The tab's layers by index: the shapes for Shapes, every other layer for Images.
    [[nodiscard]] std::vector<VXImageBlock> blocks() const;
    [[nodiscard]] int artboardWidthPx() const;
    [[nodiscard]] int artboardHeightPx() const;
    [[nodiscard]] bool showsShapes() const { return m_showsShapes; }

    // The list grows by 33 points a row between 66 and its cap (120 for images, 132 for
    // shapes), then scrolls.
    [[nodiscard]] int listHeight(int rows) const;
    // The row's name: the role, else the kind's title ("Image" for a picture).
    [[nodiscard]] static QString rowName(const VXImageBlock &block);
    [[nodiscard]] static QString rowSymbol(const VXImageBlock &block);

    // The active id when it names a layer of this tab.
    [[nodiscard]] std::optional<QUuid> selectedBlockID() const;
    void select(const std::optional<QUuid> &blockID);
    // The tab came on screen (or its artboard changed): an active id of another tab's
    // layer gives way to this tab's first.
    void keepActiveBlockValid();
    // The number of listed layers went from `before` to `after`.
    void listCountChanged(qsizetype before, qsizetype after);

    void rename(const QUuid &blockID, const QString &role);
    // Images: afterwards the first remaining layer by index (shapes too) is active.
    void deleteBlock(const QUuid &blockID);
    void duplicate(const QUuid &blockID);
    [[nodiscard]] std::vector<BlockCopyGroup> copyTargets() const;
    void copyTo(const QUuid &blockID, const QUuid &targetArtboardID);
    // The listed layers in their new display order; the other tab's layers keep their places.
    void reorder(const QList<QUuid> &order);

    // Imports the picked file and adds it on top of the artboard as "Add Image", then
    // makes it active. `done` (may be empty) gets the new block's id, none on failure.
    void addImage(const QUrl &file, std::function<void(std::optional<QUuid>)> done = {});
    void replaceImage(const QUuid &blockID, const QUrl &file);
    // Disarms the canvas's drawing tool, then adds the shape as "Add Shape".
    void addShape(VXShapeKind kind, std::function<void(std::optional<QUuid>)> done = {});
    void disarmDrawingTool();

    // Half the shorter side, rounded down, at least 1.
    [[nodiscard]] static double cornerLimit(double widthPx, double heightPx);
    [[nodiscard]] double shapeWidthPx(const VXImageBlock &block) const;
    [[nodiscard]] double shapeHeightPx(const VXImageBlock &block) const;
    void beginShapeInteraction(const QUuid &blockID);
    void endShapeInteraction(const QUuid &blockID, const QString &actionName);

    // An unchanged value writes nothing and leaves no step.
    void setTransform(const QUuid &blockID, Field field, double value, const QString &actionName);
    void resetImage(const QUuid &blockID);

    void setFillEnabled(const QUuid &blockID, bool on);
    // The alpha is the block's opacity, never the fill's.
    void setFillColor(const QUuid &blockID, const Color &color);
    void setBorderEnabled(const QUuid &blockID, bool on);
    void setBorderColor(const QUuid &blockID, const Color &color);
    void setBorderWidth(const QUuid &blockID, double width);
    void setCornerRadius(const QUuid &blockID, double radius);
    void setShapeWidth(const QUuid &blockID, double widthPx);
    void setShapeHeight(const QUuid &blockID, double heightPx);

private:
    void editShape(const QUuid &blockID, const QString &actionName, const std::function<void(VXImageBlock &)> &change);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QUuid m_artboardID;
    bool m_showsShapes;
};
