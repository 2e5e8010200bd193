#pragma once

#include "inspector/basics/ArtboardBasicsController.h"
#include "inspector/templates/ui/TemplateLibrarySection.h"

#include <QWidget>

class InspectorRefresh;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The "Artboard" group: name, size preset, pixel size, camera projection and device
// overflow of the edited artboards, each showing the mixed state where they differ.
// Below it the host may place the template library.
class VXInspectorBasics : public QWidget
{
    Q_OBJECT

public:
    VXInspectorBasics(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QList<QUuid> artboardIDs, TemplateLibrarySection::Services library = {}, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] QComboBox *presetPicker() const { return m_preset; }
    [[nodiscard]] QComboBox *cameraPicker() const { return m_camera; }

    void refresh();

private:
    void fillPresets();

    ArtboardBasicsController m_controller;
    std::shared_ptr<UndoCoordinator> m_controllerUndo;
    QLineEdit *m_name;
    QComboBox *m_preset;
    QLineEdit *m_width;
    QLineEdit *m_height;
    QComboBox *m_camera;
    QCheckBox *m_overflow;
    QLabel *m_overflowMixed;
    QVBoxLayout *m_libraryPlace;
    InspectorRefresh *m_refresh;
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    TemplateLibrarySection::Services m_libraryServices;
    TemplateLibrarySection *m_library = nullptr;
    // The library's inputs when it last followed them.
    QString m_libraryInputs;
    // What the pickers were last filled with: a refill repaints the tab and lays it out again.
    QString m_presetEntries;
    std::optional<bool> m_cameraMixed;
    // What the text fields were last brought in line with: only a change of that replaces
    // what the user is typing, not an edit of anything else the group reads.
    struct ShownText {
        std::optional<QString> text;
        bool mixed = false;
        friend bool operator==(const ShownText &, const ShownText &) = default;
    };
    std::optional<ShownText> m_shownName;
    std::optional<ShownText> m_shownWidth;
    std::optional<ShownText> m_shownHeight;
    bool m_filling = false;
};
