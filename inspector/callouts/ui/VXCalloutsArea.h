#pragma once

#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>

class QPushButton;
class UndoCoordinator;
class VXCalloutCropSheet;
class VXCanvasViewModel;

// The callouts of the selected device: one row per callout with its removal, and the
// button that opens the crop sheet over the device's screen image to add one.
class VXCalloutsArea : public QWidget
{
    Q_OBJECT

public:
    // Shows the sheet; window-modal by default. Tests confirm it themselves.
    using Presenter = std::function<void(VXCalloutCropSheet *)>;

    VXCalloutsArea(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QUuid artboardID, QUuid modelID, Presenter present = {}, QWidget *parent = nullptr);

    [[nodiscard]] QPushButton *addButton() const { return m_add; }
    // Opens the sheet for a new callout; none when the screen has no image.
    VXCalloutCropSheet *requestCallout();
    // One axis of a callout's place, merged with the moves that follow within 0.7 s.
    void moveCallout(const QUuid &calloutID, int axis, double value);

private:
    void addCallout(const struct VXCallout &callout);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QUuid m_artboardID;
    QUuid m_modelID;
    Presenter m_present;
    QPushButton *m_add;
};
