#pragma once

#include "inspector/images/ImagesShapesController.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class InspectorRefresh;
class QAbstractButton;
class QObject;
class QToolButton;
class QVBoxLayout;
class QWidget;

// A titled box of the images and shapes tabs (caption title, an optional trailing control
// in the header); answers the box's column.
QVBoxLayout *inspectorBlockGroup(QVBoxLayout *column, const QString &title, QAbstractButton *trailing = nullptr);

// The wide button of an empty list: the text with the "arrow.turn.right.up" symbol, 80
// high, with its hover tip. `clicked` may be empty (a menu button).
QToolButton *inspectorAddBlockButton(const QString &text, const QString &tip, const QString &objectName,
    QObject *receiver, std::function<void()> clicked);

// Opens the images or the shapes tab on the one selected artboard: its controller, with
// the active block kept on one of its list, and the refresh that keeps the tab current.
// Any other selection: "Select a single artboard" in the tab, no controller, no refresh.
InspectorRefresh *openImagesShapesTab(QWidget *tab, QVBoxLayout *layout,
    std::optional<ImagesShapesController> &controller, const std::shared_ptr<VXCanvasViewModel> &viewModel,
    std::shared_ptr<UndoCoordinator> undo, const QList<QUuid> &artboardIDs, bool showsShapes,
    std::function<void()> refresh);
