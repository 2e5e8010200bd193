#pragma once

#include "model/devices/VXScreenRole.h"

#include <QGroupBox>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UndoCoordinator;
class VXCanvasViewModel;

// A group box of the Devices tabs. The style draws a group's frame by stretching a small
// picture, which costs a pass through the thread pool on every paint; equal groups share
// one drawing instead.
class DevicesGroupBox : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A box of the Devices tabs, named "inspector.devices.<name>".
[[nodiscard]] QGroupBox *makeDevicesGroup(const QString &name, const QString &title);

// The foldable's inner and cover screens, each with its own card (pick, drop, remove) and,
// on a language variant, "Inherit from source"; on a base artboard the apply-to-all
// button. Shared by the base artboard's and the variant's Devices tabs.
class VXDuoScreenControls : public QWidget
{
    Q_OBJECT

public:
    // Asks for an image file; none when the user cancels.
    using FilePicker = std::function<std::optional<QUrl>(QWidget *parent)>;

    VXDuoScreenControls(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QUuid artboardID, QUuid modelID, FilePicker chooseImageFile, QWidget *parent = nullptr);

    // Brings the cards and buttons up to the model.
    void refresh();

private:
    QWidget *makeScreenInput(VXScreenRole role);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QUuid m_artboardID;
    QUuid m_modelID;
    FilePicker m_chooseImageFile;
    std::vector<std::function<void()>> m_refreshers;
};
