#pragma once

#include "model/core/VXImageBlock.h"
#include "platform/Color.h"

#include <QString>
#include <QUuid>
#include <memory>
#include <vector>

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
