/*
 * Shows a device's finish on a button whose menu offers the other finishes. refresh() reads the
 * device through m_device, rebuilds the menu when the asset has changed, then sets the label, dot
 * and check marks. Choosing an entry only calls m_choose; the row itself changes with the next
 * refresh().
 */
#include "inspector/devices/ui/VXDeviceFinishControl.h"

#include "inspector/rows/ui/InspectorRowHeading.h"
#include "model/devices/VXModelInstance.h"
#include "ui/ColorPickerButton.h"
#include "ui/SymbolIcon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

VXDeviceFinishControl::VXDeviceFinishControl(std::function<std::shared_ptr<VXModelInstance>()> device,
    std::function<void(const QString &finishID)> choose, QWidget *parent)
    : QWidget(parent)
    , m_device(std::move(device))
    , m_choose(std::move(choose))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    addInspectorRowHeading(row, QStringLiteral("paintpalette"), tr("Device Finish"));
    row->addStretch(1);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("inspector.deviceFinish"));
    m_button->setAccessibleName(tr("Device Finish"));
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setIconSize(QSize(dotSide, dotSide));
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu = new QMenu(m_button);
    m_button->setMenu(m_menu);
    row->addWidget(m_button);
    // Runs last because it uses both the button and the menu.
    refresh();
}

std::optional<VXDeviceFinishCatalog::Finish> VXDeviceFinishControl::currentFinish(
    const std::optional<QString> &stored, const QString &assetName)
{
    // A stored identifier is looked up without a fallback: if it is not found, the row reads
    // "Original" with a grey dot, not the stock finish.
    if (stored)
        return VXDeviceFinishCatalog::finish(stored, assetName);
    const auto set = VXDeviceFinishCatalog::finishes(assetName);
    if (!set || set->finishes.empty())
        return std::nullopt;
    return set->finishes.back();
}

QPixmap VXDeviceFinishControl::dot(
    const std::optional<VXDeviceFinishCatalog::Finish> &finish, const QColor &primary, qreal devicePixelRatio)
{
    // The pixmap is sized in pixels and drawn in points: at ratio 2 it has 28 by 28 pixels, while
    // the drawing below still works in 14 by 14.
    QPixmap pixmap(QSize(dotSide, dotSide) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(finish ? ColorPickerButton::toQColor(finish->swatch) : QColor(Qt::gray));
    QColor ring = primary;
    ring.setAlphaF(0.18f);
    painter.setPen(QPen(ring, 1));
    // The ring lies inside the edge.
    painter.drawEllipse(QRectF(0.5, 0.5, dotSide - 1, dotSide - 1));
    return pixmap;
}

void VXDeviceFinishControl::rebuildMenu(const QString &assetName)
{
    m_menu->clear();
    // Noted before the lookup, so an asset without finishes is not looked up again for the menu at
    // each refresh.
    m_menuAsset = assetName;
    const auto set = VXDeviceFinishCatalog::finishes(assetName);
    if (!set)
        return;
    for (const auto &finish : set->finishes) {
        QAction *action = m_menu->addAction(finish.label);
        action->setObjectName(QStringLiteral("inspector.deviceFinish.") + finish.id);
        action->setData(finish.id);
        // The identifier is captured by value, as the loop's entry does not outlive this method
        // while the action does.
        connect(action, &QAction::triggered, this, [this, id = finish.id] {
            if (m_choose)
                m_choose(id);
        });
    }
}

void VXDeviceFinishControl::refresh()
{
    const auto device = m_device ? m_device() : nullptr;
    const QString asset = device ? device->assetName() : QString();
    // m_menuAsset starts without a value, so the first refresh always builds the menu, even
    // without a device.
    if (m_menuAsset != asset)
        rebuildMenu(asset);
    const auto current = device ? currentFinish(device->realisticFinish(), asset) : std::nullopt;
    const QString label = current ? current->label : tr("Original");
    m_button->setText(label);
    m_button->setAccessibleDescription(label);
    // Drawn anew each time, since the ring colour and the pixel ratio can change while the finish
    // stays the same.
    m_button->setIcon(dot(current, palette().color(QPalette::WindowText), devicePixelRatioF()));
    const QIcon check = SymbolIcon::icon(QStringLiteral("checkmark"));
    for (QAction *action : m_menu->actions()) {
        const bool chosen = current && action->data().toString() == current->id;
        // The empty icon removes the mark from the entry that was current before.
        action->setIcon(chosen ? check : QIcon());
    }
}
