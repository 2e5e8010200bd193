#pragma once

#include "model/core/VXShadowStyle.h"
#include "model/devices/VXDeviceStyle.h"
#include "platform/Color.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;

// The rules of the Devices tab: which sections show for the selection, and every edit
// of the inspected artboard's selected device, its shadow and its device list. Targets
// are resolved when an edit happens; every edit is a verb of the undo layer, which leaves
// no step when the controller is built without a coordinator.
class DevicesInspectorController
{
public:
    // The sections of the tab that show, by their object names' last word.
    struct Sections {
        bool devices = false;
        bool screenImages = false;
        bool duoScreens = false;
        bool posePresets = false;
        bool hinge = false;
        bool callouts = false;
        bool deviceStyle = false;
        bool cameraCutout = false;
        bool finish = false;
        bool clayColor = false;
        bool cornerRadius = false;
        bool bezelSize = false;
        bool shadow = false;
        friend bool operator==(const Sections &, const Sections &) = default;
    };

    // One group of the "Copy to" menu: artboards of one size preset or custom size.
    struct DestinationGroup {
        QString id;
        QString title;
        std::vector<std::shared_ptr<VXArtboard>> artboards;
        qint64 sortOrder = 0;
    };

    enum class ShadowField { distance, softness, opacity };

    // The figures of the placement rows.
    static constexpr float changeTolerance = 0.0001f;
    static constexpr double minimumScale = 0.1;
    static constexpr double maximumScale = 5;

    DevicesInspectorController(
        std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs);

    [[nodiscard]] const QList<QUuid> &artboardIDs() const { return m_artboardIDs; }
    // Edits these artboards from now on.
    void setArtboardIDs(QList<QUuid> artboardIDs) { m_artboardIDs = std::move(artboardIDs); }
    // The first of the edited artboards; none when it is gone.
    [[nodiscard]] std::shared_ptr<VXArtboard> artboard() const;
    // The artboard's active device, else its first.
    [[nodiscard]] std::shared_ptr<VXModelInstance> selectedModel() const;
    [[nodiscard]] Sections sections() const;

    // Stored radians shown as degrees (single precision, π as 3.1415925) and back.
    [[nodiscard]] static double degreesFromRadians(float radians);
    [[nodiscard]] static float radiansFromDegrees(double degrees);

    // Position X is shown negated: the scene mirrors the stored x.
    [[nodiscard]] double shownPosition(int axis) const;
    void setShownPosition(int axis, double value);
    [[nodiscard]] double shownRotation(int axis) const;
    void setShownRotation(int axis, double degrees);
    [[nodiscard]] double shownScale() const;
    void setShownScale(double value);

    // A screen-only device's corner radius, on every selected artboard as "Corner Radius",
    // kept within 0 … 0.5.
    [[nodiscard]] double cornerRadius() const;
    void setCornerRadius(double value);
    // The generic device's bezel, passed on as typed ("Bezel Size").
    [[nodiscard]] double bezelSize() const;
    void setBezelSize(double value);

    // A device other than the generic one starts the new style from its asset's screen plane.
    void setDeviceStyle(VXDeviceStyle style);
    // Light grey (white 0.8) without a device.
    [[nodiscard]] Color clayColor() const;
    void setClayColor(const Color &color);
    void setFinish(const std::optional<QString> &finish);
    void setCameraCutout(bool shows);

    // The shadow of every edited artboard; an artboard without one reads the default.
    [[nodiscard]] bool castsShadow() const;
    void setCastsShadow(bool on);
    [[nodiscard]] VXShadowStyle shownShadow() const;
    [[nodiscard]] static double shadowPercent(const VXShadowStyle &style, ShadowField field);
    [[nodiscard]] static float shadowValue(ShadowField field, double percent);
    [[nodiscard]] static QString shadowActionName(ShadowField field);
    void setShadowPercent(ShadowField field, double percent);
    void setShadowAngle(double degrees);
    void setShadowColor(const Color &color);

    // The device list's rows and its height: 33 per device, from 66 up to 120 (then it scrolls).
    static constexpr int deviceRowHeight = 33;
    [[nodiscard]] static int deviceListHeight(int deviceCount);

    // "Add Device"; the new device becomes the active one.
    void addDevice(const QString &assetName);
    // "Delete Device"; when the deleted device was active, the first remaining one is.
    void deleteDevice(const QUuid &modelID);
    // The list's delete command: each device in turn.
    void deleteDevices(const QList<QUuid> &modelIDs);
    void duplicateDevice(const QUuid &modelID);
    void copyDevice(const QUuid &modelID, const QUuid &destinationID);
    void activateDevice(const QUuid &modelID);
    // Every other base artboard, grouped by size and ordered as the menu lists them.
    [[nodiscard]] std::vector<DestinationGroup> destinationGroups() const;

private:
    void setPlacement(int kind, int axis, float value);
    void editShadow(const QString &actionName, const std::function<void(VXShadowStyle &)> &edit);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QList<QUuid> m_artboardIDs;
};
