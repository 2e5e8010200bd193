#pragma once

#include "backgrounds/DynamicBackgroundApplier.h"
#include "platform/Cancellable.h"

#include <QDialog>
#include <memory>
#include <vector>

class BuilderColorRow;
class BuilderPropRow;
class DynamicBackgroundBuilderModel;
class DynamicBackgroundPreviewStrip;
class QLabel;
class QPushButton;
class QScrollArea;

// The window-modal sheet in which a design is tuned for a row before it is baked: the
// design's name and what Save bakes, a live preview of the row, the colour rows by group,
// the properties with Shuffle, and Reset, Cancel and Save. Nothing in the document
// changes until Save, which bakes through the view model as one undo step.
class DynamicBackgroundBuilderSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 780;

    DynamicBackgroundBuilderSheet(std::shared_ptr<DynamicBackgroundBuilderModel> model,
        DynamicBackgroundApplier::Target target, QWidget *parent = nullptr);
    ~DynamicBackgroundBuilderSheet() override;

    [[nodiscard]] const std::shared_ptr<DynamicBackgroundBuilderModel> &model() const { return m_model; }
    [[nodiscard]] bool isSaving() const { return m_applier.isRunning(); }
    [[nodiscard]] const std::optional<QString> &saveError() const { return m_applier.error(); }
    [[nodiscard]] QLabel *summaryLabel() const { return m_summary; }
    [[nodiscard]] QPushButton *resetButton() const { return m_reset; }
    [[nodiscard]] QPushButton *shuffleButton() const { return m_shuffle; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancel; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    [[nodiscard]] QScrollArea *propertiesList() const { return m_propertiesList; }
    [[nodiscard]] DynamicBackgroundPreviewStrip *previewStrip() const { return m_preview; }
    [[nodiscard]] const std::vector<BuilderColorRow *> &colorRows() const { return m_colorRows; }
    [[nodiscard]] const std::vector<BuilderPropRow *> &propRows() const { return m_propRows; }

    void shuffleSeed();
    // Starts one bake of the draft; a second press while it runs does nothing.
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    std::shared_ptr<DynamicBackgroundBuilderModel> m_model;
    DynamicBackgroundApplier m_applier;
    QLabel *m_summary;
    QWidget *m_renderProgress;
    DynamicBackgroundPreviewStrip *m_preview;
    QScrollArea *m_colorsList;
    QScrollArea *m_propertiesList;
    QPushButton *m_shuffle;
    QPushButton *m_reset;
    QLabel *m_error;
    QWidget *m_saveProgress;
    QPushButton *m_cancel;
    QPushButton *m_save;
    std::vector<BuilderColorRow *> m_colorRows;
    std::vector<BuilderPropRow *> m_propRows;
    Cancellable m_observer;
    bool m_firstPreviewStarted = false;
};
