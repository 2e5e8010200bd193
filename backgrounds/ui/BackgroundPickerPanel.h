#pragma once

#include "backgrounds/BackgroundPickerActions.h"
#include "platform/Cancellable.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>

class BackgroundImageGrid;
class BackgroundImageProvider;
class DynamicBackgroundBaking;
class DynamicBackgroundLibrary;
class DynamicBackgroundSection;
class PanoramicBackgroundGrid;
class ProjectBackgroundImageGrid;
class ProjectImageThumbCache;
class QHBoxLayout;
class QLabel;
class Scheduler;
class UndoCoordinator;
class VXBackgroundPaletteSections;
class VXCanvasViewModel;

// Every background picker of the inspector for the edited artboards, wired to their
// background: the place of the dynamic background section (left empty unless asked for),
// the colour and gradient sections, the project's images, the built-in panoramas and the
// legacy presets still in use. Each choice is one undo step; the pickers follow the
// document as it changes.
class BackgroundPickerPanel : public QWidget
{
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<BackgroundImageProvider> provider;
        std::shared_ptr<DynamicBackgroundLibrary> library;
        std::shared_ptr<DynamicBackgroundBaking> baker;
        std::shared_ptr<Scheduler> scheduler;
        ProjectImageThumbCache *thumbCache = nullptr;
        // The folders whose files "Delete from Project…" may move to the trash: the
        // application's own folders when empty; a document adds its "Assets" copy.
        QStringList trashableFolders;
        // Asks before a project image is deleted; true to go ahead.
        std::function<bool(const QString &title, const QString &message)> confirm;
        // The dynamic background section is built but the inspectors keep its place empty.
        bool showsDynamicBackgrounds = false;
        // A language variant's pickers: the image part is headed "Image", the project's
        // images are titled "In this project" (shown only when there are some) and the
        // panoramas "Panoramic Backgrounds".
        bool variantTitles = false;
    };

    BackgroundPickerPanel(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QList<QUuid> artboardIDs, Services services, QWidget *parent = nullptr);

    [[nodiscard]] BackgroundPickerActions actions() const;
    [[nodiscard]] VXBackgroundPaletteSections *paletteSections() const { return m_palette; }
    [[nodiscard]] ProjectBackgroundImageGrid *projectGrid() const { return m_projectGrid; }
    [[nodiscard]] QLabel *noProjectImagesLabel() const { return m_noProjectImages; }
    // The row of the image heading ("My Project Images", a variant's "Image"), where the
    // host puts its import button.
    [[nodiscard]] QHBoxLayout *projectImagesHeader() const { return m_projectHeader; }
    [[nodiscard]] PanoramicBackgroundGrid *panoramaGrid() const { return m_panoramas; }
    [[nodiscard]] BackgroundImageGrid *legacyGrid() const { return m_legacy; }
    [[nodiscard]] DynamicBackgroundSection *dynamicSection() const { return m_dynamic; }

    // The confirmed deletion of a project image; asks first through Services::confirm.
    void requestProjectImageDeletion(const QUrl &url);
    // Reads the document again.
    void refresh();

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
    Services m_services;
    DynamicBackgroundSection *m_dynamic = nullptr;
    VXBackgroundPaletteSections *m_palette;
    ProjectBackgroundImageGrid *m_projectGrid;
    QLabel *m_noProjectImages;
    QWidget *m_projectDivider = nullptr;
    QHBoxLayout *m_projectHeader = nullptr;
    PanoramicBackgroundGrid *m_panoramas;
    QWidget *m_legacyDivider;
    BackgroundImageGrid *m_legacy;
    Cancellable m_changeObserver;
    Cancellable m_artboardObserver;
    Cancellable m_providerObserver;
    bool m_refreshPending = false;
};
