#pragma once

#include <QList>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class BackgroundPickerPanel;
class QLabel;
class QPushButton;
class UndoCoordinator;
class VXCanvasViewModel;

// The Background section's editor: the background pickers of the edited artboards with
// the import of an image of the user's own ("Add Image…" or a dropped file), and the link
// to more backgrounds.
class AppearanceSection : public QWidget
{
    Q_OBJECT

public:
    struct Services {
        // The picker services of the background area.
        std::function<BackgroundPickerPanel *(
            const std::shared_ptr<VXCanvasViewModel> &, const std::shared_ptr<UndoCoordinator> &, const QList<QUuid> &)>
            makePicker;
        // Asks for one image file; none when the user cancels. A file dialog by default.
        std::function<std::optional<QUrl>(QWidget *parent)> chooseImageFile;
        // Opens a web page; the desktop's browser by default.
        std::function<void(const QUrl &)> openURL;
        // The link to more backgrounds, which a language variant's tab leaves out.
        bool showsMoreLink = true;
    };

    AppearanceSection(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QList<QUuid> artboardIDs, Services services, QWidget *parent = nullptr);

    [[nodiscard]] BackgroundPickerPanel *picker() const { return m_picker; }
    [[nodiscard]] QPushButton *addImageButton() const { return m_addImage; }
    [[nodiscard]] QLabel *moreLink() const { return m_moreLink; }
    // "Changes apply to N selected artboards.", only when it edits two or more.
    [[nodiscard]] QLabel *selectionNote() const { return m_selectionNote; }
    // The chosen or dropped files: the first local one is imported.
    void importImages(const QList<QUrl> &urls);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
    Services m_services;
    BackgroundPickerPanel *m_picker = nullptr;
    QPushButton *m_addImage;
    QLabel *m_moreLink = nullptr;
    QLabel *m_selectionNote = nullptr;
};
