#pragma once

#include "canvas/export/ExportSheetModel.h"
#include "platform/CoalescedCall.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class VXPreviewPane;
class VXPreviewPaneViewModel;

// The export sheet: a window-modal dialog through which the user saves artboards as
// PNG files. The preview pane and the options sit side by side over the export button;
// the progress and any error show in the side column while the run works.
class VXExporter : public QDialog
{
    Q_OBJECT

public:
    // The App Store Connect publish sheet, which lives in a library above this one; it
    // holds the model's publishing state while a run shows.
    using PublishSheetFactory
        = std::function<QWidget *(const std::shared_ptr<ExportSheetModel> &model, QWidget *parent)>;

    VXExporter(std::shared_ptr<ExportSheetModel> model, std::shared_ptr<VXPreviewPaneViewModel> previewModel,
        QWidget *parent = nullptr, const PublishSheetFactory &makePublishSheet = {});
    ~VXExporter() override;

    // Refused while a publish run shows.
    void reject() override;

    [[nodiscard]] const std::shared_ptr<ExportSheetModel> &model() const { return m_model; }
    [[nodiscard]] QPushButton *exportButton() const { return m_exportButton; }
    [[nodiscard]] VXPreviewPane *previewPane() const { return m_pane; }

private:
    QWidget *buildImagesContent();
    QWidget *optionRow(const QString &symbol, const QString &label, const QString &tipTitle, const QString &tipMessage,
        QWidget *control);
    void refresh();

    std::shared_ptr<ExportSheetModel> m_model;
    VXPreviewPane *m_pane = nullptr;
    QComboBox *m_mode = nullptr;
    QCheckBox *m_background = nullptr;
    QCheckBox *m_textAndImages = nullptr;
    QGroupBox *m_options = nullptr;
    QGroupBox *m_progress = nullptr;
    QLabel *m_headline = nullptr;
    // The green check of a finished run.
    QLabel *m_doneMark = nullptr;
    QLabel *m_counts = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_current = nullptr;
    QPushButton *m_cancel = nullptr;
    QGroupBox *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_exportButton = nullptr;
    QToolButton *m_close = nullptr;
    // Runs in the export button while exporting.
    QProgressBar *m_spinner = nullptr;
    CoalescedCall m_queuedRefresh { this, [this] { refresh(); } };
    std::vector<Cancellable> m_observations;
};
