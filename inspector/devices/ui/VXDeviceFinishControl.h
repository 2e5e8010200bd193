#pragma once

#include "model/devices/VXDeviceFinishCatalog.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QToolButton;
class VXModelInstance;

// The inspector row that picks a realistic device's colour finish: a menu of the finishes
// the catalog lists for the device's asset, shown as the current finish's colour dot and
// name, with a check mark at the current one.
class VXDeviceFinishControl : public QWidget
{
    Q_OBJECT

public:
    // `device` is the edited device when the row refreshes; `choose` stores a finish's
    // identifier, as one undo step when the window has an undo coordinator.
    VXDeviceFinishControl(std::function<std::shared_ptr<VXModelInstance>()> device,
        std::function<void(const QString &finishID)> choose, QWidget *parent = nullptr);

    // Sets the label, the check mark and the accessibility value from the device.
    void refresh();

    // The finish the row shows as current: the stored one; the asset's last one (its stock
    // finish) when none is stored; none for an identifier the catalog does not list.
    [[nodiscard]] static std::optional<VXDeviceFinishCatalog::Finish> currentFinish(
        const std::optional<QString> &stored, const QString &assetName);
    // The label's dot: the finish's swatch, grey without one, ringed inside its edge.
    [[nodiscard]] static QPixmap dot(
        const std::optional<VXDeviceFinishCatalog::Finish> &finish, const QColor &primary, qreal devicePixelRatio);

    static constexpr int dotSide = 14;

private:
    void rebuildMenu(const QString &assetName);

    std::function<std::shared_ptr<VXModelInstance>()> m_device;
    std::function<void(const QString &)> m_choose;
    QToolButton *m_button = nullptr;
    QMenu *m_menu = nullptr;
    // The asset whose finishes the menu lists.
    std::optional<QString> m_menuAsset;
};
