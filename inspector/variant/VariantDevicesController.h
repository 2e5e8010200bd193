#pragma once

#include "model/devices/VXCallout.h"
#include "platform/Color.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;

// The rules of a variant's "Devices" tab: which of the variant's devices is edited and
// its own screen image: a picked file, removed, or the source device's taken over.
class VariantDevicesController
{
public:
    VariantDevicesController(
        std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs);

    [[nodiscard]] std::shared_ptr<VXArtboard> artboard() const;
    // The chosen device, else the first; an id no longer on the artboard gives none.
    [[nodiscard]] std::shared_ptr<VXModelInstance> selectedDevice() const;
    [[nodiscard]] const std::optional<QUuid> &selectedModelID() const { return m_selected; }
    void select(const std::optional<QUuid> &modelID);
    // The tab came on screen, the devices changed or nothing is chosen: the first device
    // stands in for a missing one. Whenever the device changes, its first callout is the
    // one edited.
    void keepSelectionValid();
    // The screen image of the source device this one mirrors; none for a base artboard.
    [[nodiscard]] std::optional<QUrl> sourceScreenImage() const;
    // Under the empty picker: the recommended size, else the capture tip.
    [[nodiscard]] static QString recommendationText(const QString &assetName);
    // A picked file goes through the screen drop's import, which refuses other types.
    void importScreenImage(const QUrl &file);
    void removeScreenImage();
    void inheritFromSource();

    // The chosen device's callouts, their style written in place: no step, no
    // announcement; while the variant's callouts are linked the editor is locked.
    [[nodiscard]] std::vector<VXCallout> callouts() const;
    [[nodiscard]] std::optional<VXCallout> callout(const QUuid &calloutID) const;
    [[nodiscard]] const std::optional<QUuid> &selectedCalloutID() const { return m_selectedCallout; }
    void selectCallout(const std::optional<QUuid> &calloutID) { m_selectedCallout = calloutID; }
    [[nodiscard]] bool calloutsLocked() const;
    [[nodiscard]] static int calloutListHeight(int count);
    void setCalloutFloat(const QUuid &calloutID, float VXCallout::*field, double value);
    void setCalloutBorderStyle(const QUuid &calloutID, VXCalloutBorderStyle style);
    void setCalloutBorderColor(const QUuid &calloutID, const Color &color);

private:
    // Picks the first device when the chosen one is missing; a device other than `before`
    // brings its first callout into the editor.
    void keepSelectionValid(const std::optional<QUuid> &before);
    void writeCallout(const QUuid &calloutID, const std::function<void(VXCallout &)> &change);
    void setScreenImage(const std::optional<QUrl> &url);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
    std::optional<QUuid> m_selected;
    std::optional<QUuid> m_selectedCallout;
    // The callout selection has been set for the device first shown.
    bool m_calloutsFollowed = false;
};
