#pragma once

#include "capture/ProjectSettingsPanelModel.h"
#include "platform/Cancellable.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class GMPopover;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Scheduler;
class VXCanvasViewModel;

// The project settings panel of the inspector column: the linked screenshots folder with
// the counts of its last refresh, and the document's cloud translation instructions.
class VXMetadataInfoView : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        // The hover delay's clock; the main thread's when absent.
        std::shared_ptr<Scheduler> scheduler;
        // The folder chooser; a file dialog when absent. None: cancelled.
        std::function<std::optional<QString>()> chooseFolder;
        // Asks before screens are replaced; a message box when absent.
        std::function<bool(const ProjectSettingsPanelModel::ReplaceQuestion &)> askReplace;
    };
    static constexpr std::chrono::milliseconds popoverHoverDelay { 120 };

    VXMetadataInfoView(std::shared_ptr<VXCanvasViewModel> viewModel, Inputs inputs = {}, QWidget *parent = nullptr);
    ~VXMetadataInfoView() override;

    [[nodiscard]] ProjectSettingsPanelModel &model() { return m_model; }
    // Links the folder, asking first when device screens already show images.
    void handleFolderSelection(const QString &folder);
    void refresh();
    [[nodiscard]] bool isPopoverShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void track();
    void hoverChanged(bool inside);
    void showPopover();
    // Where the details popover opens: near the info icon, clear of the panel's buttons.
    [[nodiscard]] QRect popoverFrame() const;
    [[nodiscard]] QWidget *buildPopoverContent(QWidget *parent) const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    Inputs m_inputs;
    ProjectSettingsPanelModel m_model;
    QPushButton *m_linkTile = nullptr;
    QLabel *m_tileSymbol = nullptr;
    QLabel *m_tileText = nullptr;
    QWidget *m_statusRow = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_linkedPath = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPlainTextEdit *m_instructions = nullptr;
    GMPopover *m_popover = nullptr;
    Cancellable m_hoverTask;
    Cancellable m_tracking;
    bool m_refreshQueued = false;
};
