#pragma once

#include "inspector/templates/TemplateLibraryController.h"
#include "inspector/templates/TemplateThumbnailLookup.h"

#include <QWidget>
#include <functional>

class FileManagerRevealing;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The "Apply a Template" box: source and device filters, the templates of the shown sets
// as thumbnails (a click applies the template, the context menu only its device
// placement), the messages when nothing shows, and the way to the templates folder.
class TemplateLibrarySection : public QWidget
{
    Q_OBJECT

public:
    struct Services {
        // Opens the templates folder in the file manager; absent: the button does nothing.
        std::shared_ptr<FileManagerRevealing> fileManager;
        std::function<void(const QUrl &)> openURL;
        // Hands the installed templates to `done` on the main thread; by default the shared
        // loader reads them off it and then lets the shared thumbnail queue render on this
        // document's engine.
        std::function<void(std::function<void(VXTemplateCatalog)> done)> load;
        // Where the tiles find their pictures; the shared thumbnails by default.
        std::optional<TemplateThumbnailLookup::Services> thumbnails;
    };

    TemplateLibrarySection(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        std::optional<QString> sharedSizePresetID, double artboardAspectRatio, Services services = {},
        QWidget *parent = nullptr);

    [[nodiscard]] TemplateLibraryController &controller() { return m_controller; }
    [[nodiscard]] QComboBox *devicePicker() const { return m_device; }
    [[nodiscard]] QLabel *stateLabel() const { return m_stateLabel; }
    // The inputs from the host; a change of the shared preset re-chooses the device filter.
    void update(const std::optional<QString> &sharedSizePresetID, double artboardAspectRatio);
    void showTemplates();

private:
    void finishLoading(VXTemplateCatalog catalog);
    void openTemplatesFolder();

    TemplateLibraryController m_controller;
    Services m_services;
    std::optional<QString> m_sharedSizePresetID;
    double m_aspect;
    QToolButton *m_source;
    QComboBox *m_device;
    QLabel *m_stateLabel;
    QLabel *m_deviceSymbol = nullptr;
    QWidget *m_stateArea = nullptr;
    QLabel *m_stateSymbol = nullptr;
    QLabel *m_stateDetail = nullptr;
    QPushButton *m_stateFolder = nullptr;
    QProgressBar *m_stateSpinner = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_column;
};
