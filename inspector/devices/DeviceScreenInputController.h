#pragma once

#include "model/devices/VXScreenRole.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>

class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;

// One display's image slot of the foldable device, on a base artboard or a language
// variant. An import registers its undo step itself once it has set the image.
class DeviceScreenInputController
{
public:
    DeviceScreenInputController(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QUuid artboardID, QUuid modelID, VXScreenRole role);

    [[nodiscard]] static QString groupTitle(VXScreenRole role);
    [[nodiscard]] static QString emptyMessage(VXScreenRole role);
    [[nodiscard]] static QString roleWord(VXScreenRole role);

    [[nodiscard]] VXScreenRole role() const { return m_role; }
    [[nodiscard]] std::shared_ptr<VXArtboard> artboard() const;
    [[nodiscard]] std::shared_ptr<VXModelInstance> device() const;
    [[nodiscard]] bool isVariant() const;
    [[nodiscard]] std::optional<QUrl> currentImage() const;
    // The same display's image on the variant's source device; none on a base artboard.
    [[nodiscard]] std::optional<QUrl> sourceImage() const;

    // The first file URL of the list; the import itself refuses what it cannot read.
    void importFiles(const QList<QUrl> &urls);
    void applyURL(const std::optional<QUrl> &url);
    void inheritFromSource();

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QUuid m_artboardID;
    QUuid m_modelID;
    VXScreenRole m_role;
};
