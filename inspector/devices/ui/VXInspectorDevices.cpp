/*
 * Builds the Devices tab as a column of group boxes for the artboard and device its controller
 * reports, and keeps them in step with the model. A refresh compares two strings: structure()
 * covers what decides which widgets are built, identity() covers which artboard and devices they
 * stand for. A new structure rebuilds the content; a new identity alone runs the retargeters and
 * then the refreshers; otherwise just the refreshers run. Callbacks such as those of the slider
 * rows ask the controller for its current device when they run, which lets the same widgets serve
 * another artboard.
 */
#include "inspector/devices/ui/VXInspectorDevices.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/devices/SourceScreenshotApplyAllButton.h"
#include "canvas/undo/DevicePoseOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/devices/ui/DeviceColorSelectorWithHex.h"
#include "inspector/devices/ui/DevicePoseGrid.h"
#include "inspector/devices/ui/DevicePoseThumbnail.h"
#include "inspector/devices/ui/DevicePoseTile.h"
#include "inspector/devices/ui/VXDeviceFinishControl.h"
#include "inspector/devices/ui/VXDuoScreenControls.h"
#include "inspector/devices/ui/VXImageSelectorCard.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/frame/ui/InspectorTabContent.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "inspector/rows/ui/InspectorRowHeading.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXDevicePosePreset.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/ProductLinks.h"
#include "platform/UserDefaults.h"
#include "ui/ChooserFolders.h"
#include "ui/MeasuredLabel.h"
#include "ui/RichTip.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"
#include "ui/TipInline.h"
#include "ui/TipStore.h"
#include "ui/VXArtboardInteractionSlider.h"
#include "ui/illustrations/IllustrationView.h"
#include "ui/illustrations/LinkedFolderIllustration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// One device of the list: its ink fill and border when it is the active device.
class DeviceRow final : public QWidget
{
public:
    // The flag is fixed for the row's life. When another device becomes active, structure()
    // changes and the whole list is built again, so no setter is needed.
    explicit DeviceRow(bool selected)
        : m_selected(selected)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_selected)
            return;
        QColor ink = StudioChrome::primaryInkColor(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half pixel inset centres the one pixel border on the pixel grid, so that it is not
        // cut off at the row's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        ink.setAlphaF(0.12f);
        painter.fillPath(shape, ink);
        ink.setAlphaF(0.3f);
        painter.setPen(QPen(ink, 1));
        painter.drawPath(shape);
    }

private:
    bool m_selected;
};

// The rows draw their own selection, so the list paints no item backgrounds; this in place
// of a style sheet, which would restyle every row widget as it is placed in the list.
class DeviceRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints nothing but the keyboard focus frame. Calling the base class here would bring back
    // the style's own selection background and text underneath the row widgets.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        if (!(option.state & QStyle::State_HasFocus))
            return;
        QStyleOptionFocusRect focus;
        // Copies the part common to all style options, such as the rectangle, state and palette.
        // The background colour belongs to the focus option alone and is set by hand.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = option.palette.color(QPalette::Window);
        // The option may come without a widget; the application's style then draws the frame.
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
};

// A tool button that opens its menu on a press and draws no menu arrow: the icon says it.
class MenuOnlyToolButton final : public QToolButton
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Clearing the flag affects this painting only. The button still has its menu and still
        // opens it.
        option.features &= ~QStyleOptionToolButton::HasMenu;
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

// The device list: Delete and Backspace delete the selected rows.
class DeviceList final : public QListWidget
{
public:
    explicit DeviceList(std::function<void(const QList<int> &rows)> onDelete)
        : m_onDelete(std::move(onDelete))
    {
    }

protected:
    // The rows span the list, whatever their own widths ask for.
    void resizeEvent(QResizeEvent *event) override
    {
        // The base class lays out the viewport first, so the width read below is the new one.
        QListWidget::resizeEvent(event);
        // The height in each hint is kept and only the width is replaced. Rows are created with a
        // width of 0 and get their real width here.
        for (int row = 0; row < count(); ++row)
            item(row)->setSizeHint(QSize(viewport()->width(), item(row)->sizeHint().height()));
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Both keys are taken even when no row is selected, so they go no further than the list.
        if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
            QList<int> rows;
            for (const QModelIndex &index : selectionModel()->selectedRows())
                rows << index.row();
            // The selection model promises no order, so the rows are sorted to hand the callback
            // an ascending list.
            std::sort(rows.begin(), rows.end());
            if (!rows.isEmpty())
                m_onDelete(rows);
            event->accept();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
    // A row's context menu acts on its device and leaves the active one as it is: the right
    // button selects no row.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        QListWidget::mousePressEvent(event);
    }

private:
    std::function<void(const QList<int> &rows)> m_onDelete;
};

// The hinge's degrees field. A click on a pose, or a menu opened to choose one, takes the
// focus here where it would not on the Mac, so an angle typed up to then still counts as
// being typed.
class HingeAngleField final : public QLineEdit
{
public:
    // Typed and neither committed nor refreshed since, with the focus here or lost to a click or menu.
    [[nodiscard]] bool isTyping() const { return isModified() && (hasFocus() || m_lostToPointer); }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        // Once the focus is back, hasFocus() answers for isTyping() and the memory of the earlier
        // loss is out of date.
        m_lostToPointer = false;
        QLineEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        // Leaving by Tab or by clearFocus() carries another reason, so text abandoned that way
        // does not count as being typed. Typing 95 and then clicking a pose leaves this true until
        // the field gets the focus again or loses it in another way.
        m_lostToPointer = event->reason() == Qt::MouseFocusReason || event->reason() == Qt::PopupFocusReason;
        QLineEdit::focusOutEvent(event);
    }

private:
    bool m_lostToPointer = false;
};

// The number fields of the Devices tab are wider than the image and shape rows' own.
constexpr int devicesFieldWidth = 80;

// A row's explanation, shown from the info glyph after its title.
RichTipContent infoTip(const QString &title, const QString &message, const QString &icon)
{
    // The title and message are passed on as they are, so callers translate them first. An empty
    // icon name leaves the tip's icon at its default rather than setting an empty one.
    RichTipContent tip;
    tip.title = title;
    tip.message = message;
    if (!icon.isEmpty())
        tip.icon = icon;
    tip.eager = true;
    return tip;
}

std::optional<QUrl> chooseDeviceImageWithDialog(QWidget *parent)
{
    // The picker offers what a drop takes: PNG, JPEG and HEIC.
    return ChooserFolders::chooseImage(parent, QObject::tr("Choose Image"));
}

} // namespace

// Shares the view model and undo coordinator with the controllers, prepares an empty column and
// then starts the refresh that fills it. The arguments are copied into several members first; the
// last use of viewModel moves it, so code added after that must use m_viewModel.
VXInspectorDevices::VXInspectorDevices(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs, Services services, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undo(undo)
    , m_services(std::move(services))
    , m_controller(viewModel, undo, std::move(artboardIDs))
    , m_column(new QVBoxLayout(this))
    , m_screenImage(viewModel, undo, m_controller)
{
    setObjectName(QStringLiteral("inspector.devices"));
    // Filled in before the first refresh, because the boxes built there call the picker or receive
    // a copy of it without checking that it is set.
    if (!m_services.chooseImageFile)
        m_services.chooseImageFile = chooseDeviceImageWithDialog;
    m_column->setContentsMargins(0, 0, 0, 0);
    // Coming on screen, the canvas's text and image blocks stop claiming its controls.
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
    m_refresh = new InspectorRefresh(
        std::move(viewModel), [this] { refresh(); }, this);
    // Has to come last: refresh() reads the controller, the services and the column, which must
    // all be ready by then.
    m_refresh->run();
}

// Describes everything that decides which widgets are built or what is fixed in them at build
// time. Two equal strings mean the present widgets can stay. One selected device on a base
// artboard gives thirteen digits, then "|base", then "|", its asset name, "/", its label and "*".
// Whatever a make function reads once and does not refresh belongs in here.
QString VXInspectorDevices::structure() const
{
    const auto sections = m_controller.sections();
    QString key;
    // One digit per section, in a fixed order, so that any section appearing or going away changes
    // the key.
    for (bool shown : { sections.devices, sections.screenImages, sections.duoScreens, sections.posePresets,
             sections.hinge, sections.callouts, sections.deviceStyle, sections.cameraCutout, sections.finish,
             sections.clayColor, sections.cornerRadius, sections.bezelSize, sections.shadow })
        key += shown ? u'1' : u'0';
    const auto board = m_controller.artboard();
    const auto device = m_controller.selectedModel();
    if (board) {
        // Only a base artboard offers its screenshot to its localizations.
        key += board->variation() ? QStringLiteral("|variant") : QStringLiteral("|base");
        // The asset name and label of each device are listed in order, so adding, removing or
        // reordering different devices rebuilds the rows. The star marks the active one: moving it
        // to another row changes the key, since the row's bold name, checkmark and fill are made
        // once.
        for (const auto &model : board->models()) {
            key += u'|' + model->assetName() + u'/' + model->instanceLabel();
            if (model == device)
                key += QStringLiteral("*");
        }
    }
    if (device) {
        // The pose pictures follow the screen's proportions.
        if (sections.posePresets) {
            // The tiles hold pictures rendered for these proportions when the box was built, so a
            // change of the overlay size has to rebuild them.
            const Float2 plane = device->effectiveOverlayConfig().size;
            key += QStringLiteral("|%1x%2").arg(plane.x).arg(plane.y);
        }
        // The hinge and the duo screens are made for one device.
        if (sections.duoScreens || sections.hinge)
            key += u'|' + device->id().toString();
    }
    // The shadow box builds its sliders and colour row only while the shadow is on, so the switch
    // itself counts as structure.
    key += m_controller.castsShadow() ? QStringLiteral("|shadow") : QString();
    return key;
}

// Names the artboard and its devices by id, in order. It is empty without an artboard. Two
// artboards with the same kinds of devices can share a structure but differ here, which is the
// case the retargeters handle. The active device is not in this key, because structure() already
// marks its position.
QString VXInspectorDevices::identity() const
{
    QString key;
    if (const auto board = m_controller.artboard()) {
        key += board->id().toString();
        for (const auto &model : board->models())
            key += model->id().toString();
    }
    return key;
}

// Translates a list row into the device it shows at present. Row callbacks keep the index and ask
// here, so they follow when m_rowIDs is filled for another artboard. An index past the end gives
// no device, and so does -1 converted to size_t.
std::optional<QUuid> VXInspectorDevices::rowDevice(size_t row) const
{
    return row < m_rowIDs.size() ? std::optional<QUuid>(m_rowIDs[row]) : std::nullopt;
}

// Chooses the cheapest way to bring the tab up to date: rebuild, retarget and refresh, or refresh
// alone. Going from one artboard to another with the same kinds of devices, labels and sections
// keeps the widgets, along with their layout.
void VXInspectorDevices::refresh()
{
    const QString now = structure();
    // The second test covers the first run, when there is no content yet whatever the key says.
    if (now != m_structure || !m_content) {
        m_structure = now;
        m_identity = identity();
        // Read before the rebuild hides the old content, since a hidden widget loses the keyboard
        // focus. The answer is then used to give the keyboard to the new content.
        const QString keyboardList = InspectorTabContent::keyboardList(m_content);
        rebuild();
        InspectorTabContent::giveKeyboardBack(m_content, keyboardList);
        return;
    }
    if (const QString bound = identity(); bound != m_identity) {
        m_identity = bound;
        // Retargeters come before the refreshers, because they replace the row ids and widgets
        // that the refreshers then fill with values.
        for (const auto &retarget : m_retargeters)
            retarget();
    }
    for (const auto &refresher : m_refreshers)
        refresher();
}

// Points the existing tab at other artboards instead of having it replaced. The comparison
// respects order, so the same ids in another order count as a change. With an equal list it
// returns at once and leaves the focus and any typed text alone.
bool VXInspectorDevices::showArtboards(const QList<QUuid> &artboardIDs)
{
    if (artboardIDs == m_controller.artboardIDs())
        return true;
    // A value being typed belongs to the artboards shown so far, as when the tab was replaced.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // The ids change only after the focused field has let go, so a field that commits on losing
    // the focus still writes to the previous artboards.
    m_controller.setArtboardIDs(artboardIDs);
    // The same release as in the constructor, needed again because this tab stays in place while
    // what it shows changes.
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
    m_refresh->run();
    return true;
}

// Puts fresh into the layout position of held and updates the caller's pointer. On success the old
// widget is hidden and deleted later. If held is in no layout, fresh is deleted, held is untouched
// and the result is false, so in either case the caller has no widget left to free.
bool VXInspectorDevices::swapIn(QWidget *&held, QWidget *fresh)
{
    QLayout *layout = held->parentWidget() ? held->parentWidget()->layout() : nullptr;
    QLayoutItem *replaced = layout ? layout->replaceWidget(held, fresh) : nullptr;
    if (!replaced) {
        delete fresh;
        return false;
    }
    // replaceWidget() hands back the old layout item, which the caller then owns. Deleting it does
    // not delete the old widget.
    delete replaced;
    // Shown now, not on the next turn as a layout would: the tab then lays out and paints once.
    if (!(fresh->isHidden() && fresh->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        fresh->show();
    held->hide();
    // Deferred, because the swap may be running inside a signal of the very widget being replaced.
    held->deleteLater();
    held = fresh;
    return true;
}

// Throws away the current content and builds the boxes that the sections ask for, from top to
// bottom. The make functions register their own refreshers and retargeters as they go, so both
// lists must start empty.
void VXInspectorDevices::rebuild()
{
    // These callbacks hold plain pointers to widgets of the old content. They are dropped before
    // those widgets are scheduled for deletion, so a later refresh cannot reach them.
    m_refreshers.clear();
    m_retargeters.clear();
    m_hinge.reset();
    if (m_content) {
        m_content->hide();
        // The old content is deleted on a later turn, since the rebuild may have been set off by
        // one of its own buttons. Hiding it first takes it off the screen at once.
        m_content->deleteLater();
    }
    // Built without a parent and added to the tab's column at the end, so the half-built boxes do
    // not appear in the visible tab.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    const auto sections = m_controller.sections();
    if (sections.devices)
        column->addWidget(makeDevicesBox());
    // The screen image controller outlives the content. Without this section it is told to watch
    // nothing, so that it does not go on following a device whose card is gone.
    if (sections.screenImages)
        column->addWidget(makeScreenImage());
    else
        m_screenImage.watch(nullptr);
    // The artboard and device ids are fixed at construction, so no retargeter is registered.
    // structure() includes the device's id while this section is on, which makes another device
    // cause a rebuild.
    if (sections.duoScreens) {
        auto *duo = new VXDuoScreenControls(m_viewModel, m_undo, m_controller.artboard()->id(),
            m_controller.selectedModel()->id(), m_services.chooseImageFile);
        m_refreshers.push_back([duo] { duo->refresh(); });
        column->addWidget(duo);
    }
    if (sections.posePresets)
        column->addWidget(makePosePresets());
    if (sections.hinge)
        column->addWidget(makeHinge());
    // The factory is optional, and it may also return null, in which case the section is left out
    // without an empty place or a retargeter.
    if (sections.callouts && m_services.makeCallouts) {
        if (QWidget *callouts = m_services.makeCallouts(
                m_viewModel, m_undo, m_controller.artboard()->id(), m_controller.selectedModel()->id())) {
            column->addWidget(callouts);
            // Other callouts have other rows: the area is made anew for the device shown.
            m_retargeters.push_back([this, held = callouts]() mutable {
                const auto board = m_controller.artboard();
                const auto device = m_controller.selectedModel();
                if (!board || !device)
                    return;
                // held lives inside the lambda, which is why the lambda is mutable: swapIn() moves
                // it to the fresh widget so that the next retarget replaces that one. If the
                // factory gives nothing, the old area stays.
                if (QWidget *fresh = m_services.makeCallouts(m_viewModel, m_undo, board->id(), device->id()))
                    swapIn(held, fresh);
            });
        }
    }
    // The camera, finish, clay colour, corner and bezel rows live inside this box, so their own
    // flags have an effect only while deviceStyle is on.
    if (sections.deviceStyle)
        column->addWidget(makeStyleBox(sections));
    if (sections.shadow)
        column->addWidget(makeShadowBox());
    // Adding the finished content gives it its parent, and with that its place in the tab.
    m_column->addWidget(m_content);
}

// Makes the add button and, below it, either one large add button for an empty artboard or the
// list with one row per device. The artboard is used without a null check, so the section must be
// on only when there is one. Rows are built for their present kind and selection; the ids behind
// them can be replaced later through the retargeter.
QWidget *VXInspectorDevices::makeDevicesBox()
{
    auto *box = makeDevicesGroup(QStringLiteral("devices"), tr("Devices"));
    // Relies on makeDevicesGroup() giving the box a QVBoxLayout, as the other make functions do
    // too. With another kind of layout the cast would be wrong without any warning.
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    RichTipContent addTip;
    addTip.title = tr("Add Device");
    // Called once for each button, because setMenu() does not take ownership: the menu is a child
    // of its own button and goes away with it.
    const auto makeAddMenu = [this](QWidget *owner) {
        auto *menu = new QMenu(owner);
        // Each entry carries its asset name by value and hands it to addDevice(), so the
        // translated text shown plays no part in what is added.
        for (const QString &asset : VXModelTransforms::knownAssetNames()) {
            QAction *item = menu->addAction(SymbolIcon::icon(VXModelTransforms::symbolName(asset)),
                VXModelTransforms::displayName(asset), this, [this, asset] { m_controller.addDevice(asset); });
            item->setObjectName(QStringLiteral("inspector.addDevice.") + asset);
        }
        return menu;
    };
    auto *add = new MenuOnlyToolButton;
    add->setObjectName(QStringLiteral("inspector.addDevice"));
    add->setIcon(SymbolIcon::icon(QStringLiteral("plus"), palette().color(QPalette::PlaceholderText)));
    add->setAccessibleName(tr("Add Device"));
    add->setAutoRaise(true);
    add->setPopupMode(QToolButton::InstantPopup);
    add->setMenu(makeAddMenu(add));
    RichTipModifier::attach(add, addTip);
    auto *header = new QHBoxLayout;
    header->addStretch(1);
    header->addWidget(add);
    column->addLayout(header);
    const auto board = m_controller.artboard();
    const auto selected = m_controller.selectedModel();
    if (board->models().empty()) {
        // The empty state is the add menu itself.
        auto *empty = new MenuOnlyToolButton;
        empty->setObjectName(QStringLiteral("inspector.addDeviceEmpty"));
        empty->setText(tr("Add a Device"));
        QFont caption = empty->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        empty->setFont(caption);
        empty->setForegroundRole(QPalette::PlaceholderText);
        empty->setIcon(
            SymbolIcon::icon(QStringLiteral("arrow.turn.right.up"), palette().color(QPalette::PlaceholderText)));
        empty->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Reversing the direction puts the icon after the text, where the style would otherwise
        // place it in front.
        empty->setLayoutDirection(Qt::RightToLeft);
        empty->setAutoRaise(true);
        empty->setPopupMode(QToolButton::InstantPopup);
        empty->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        empty->setFixedHeight(80);
        empty->setMenu(makeAddMenu(empty));
        RichTipModifier::attach(empty, addTip);
        column->addWidget(empty);
        return box;
    }
    // Filled before the rows are made, in the order of the artboard's models, so that row n of the
    // list and m_rowIDs[n] mean the same device.
    m_rowIDs.clear();
    for (const auto &model : board->models())
        m_rowIDs.push_back(model->id());
    auto *list = new DeviceList([this](const QList<int> &rows) {
        // The ids are collected before anything is deleted. Looking them up between deletions
        // would go wrong, because the first deletion can change which device a row stands for.
        QList<QUuid> doomed;
        for (int row : rows) {
            if (const auto id = row >= 0 ? rowDevice(size_t(row)) : std::nullopt)
                doomed << *id;
        }
        m_controller.deleteDevices(doomed);
    });
    list->setObjectName(QStringLiteral("inspector.devicesList"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->viewport()->setAutoFillBackground(false);
    list->setAttribute(Qt::WA_TranslucentBackground);
    // Parented to the list, since a view does not take ownership of its delegate.
    list->setItemDelegate(new DeviceRowDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is worked out from the number of rows once. That number is part of structure(),
    // so a different one brings a new list.
    list->setFixedHeight(DevicesInspectorController::deviceListHeight(int(m_rowIDs.size())));
    QFont regular = list->font();
    QFont semibold = regular;
    semibold.setWeight(QFont::DemiBold);
    const auto rowName = [](const QUuid &id) {
        return QStringLiteral("inspector.device.") + id.toString(QUuid::WithoutBraces).toUpper();
    };
    for (const auto &model : board->models()) {
        const QUuid id = model->id();
        const size_t index = size_t(list->count());
        const bool isSelected = selected && selected->id() == id;
        auto *item = new QListWidgetItem(list);
        // The width of 0 is a placeholder that DeviceList::resizeEvent() replaces; the height is
        // the one deviceListHeight() goes with.
        item->setSizeHint(QSize(0, DevicesInspectorController::deviceRowHeight));
        auto *row = new DeviceRow(isSelected);
        row->setObjectName(rowName(id));
        row->setAccessibleName(VXModelTransforms::displayName(model->assetName()));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(6);
        auto *icon = new QLabel;
        icon->setPixmap(SymbolIcon::icon(
            VXModelTransforms::symbolName(model->assetName()), palette().color(QPalette::PlaceholderText))
                            .pixmap(16, 16));
        auto *name = new QLabel(VXModelTransforms::displayName(model->assetName()));
        name->setObjectName(QStringLiteral("inspector.device.name"));
        name->setFont(isSelected ? semibold : regular);
        name->setTextFormat(Qt::PlainText);
        name->setMinimumWidth(0);
        // The ignored width lets a long name be cut short instead of pushing the checkmark and the
        // delete button out of the row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The label is present in every row, empty when the device is not active, so the names and
        // delete buttons line up whichever row is checked.
        auto *check = new QLabel;
        check->setObjectName(QStringLiteral("inspector.device.checkmark"));
        check->setFixedSize(14, 14);
        if (isSelected)
            check->setPixmap(
                SymbolIcon::icon(QStringLiteral("checkmark"), palette().color(QPalette::WindowText)).pixmap(14, 14));
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("inspector.deleteDevice"));
        remove->setIcon(
            SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), palette().color(QPalette::PlaceholderText)));
        remove->setAccessibleName(tr("Delete device"));
        remove->setAutoRaise(true);
        RichTipContent deleteTip;
        deleteTip.title = tr("Delete device");
        RichTipModifier::attach(remove, deleteTip);
        // Captures the row's position rather than its id. After a retarget the same button must
        // delete the device now shown in that row, not the one it was built for.
        connect(remove, &QToolButton::clicked, this, [this, index] {
            if (const auto id = rowDevice(index))
                m_controller.deleteDevice(*id);
        });
        line->addWidget(icon);
        line->addWidget(name, 1);
        line->addWidget(check);
        line->addWidget(remove);
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        // Looks up the device as the menu opens and then keeps that id. exec() runs its own event
        // loop, during which the rows could be given to other devices; the chosen action still
        // applies to the device the menu was opened on.
        connect(row, &QWidget::customContextMenuRequested, row, [this, row, index](const QPoint &at) {
            const auto shown = rowDevice(index);
            if (!shown)
                return;
            const QUuid id = *shown;
            QMenu context;
            context.addAction(tr("Duplicate"), this, [this, id] { m_controller.duplicateDevice(id); });
            QMenu *copyTo = context.addMenu(tr("Copy to"));
            const auto groups = m_controller.destinationGroups();
            // A disabled entry explains the empty submenu, instead of leaving one that opens on
            // nothing.
            if (groups.empty())
                copyTo->addAction(tr("No destination artboards"))->setEnabled(false);
            for (const auto &group : groups) {
                copyTo->addSection(group.title);
                for (const auto &destination : group.artboards) {
                    const QUuid target = destination->id();
                    copyTo->addAction(
                        destination->displayTitle(), this, [this, id, target] { m_controller.copyDevice(id, target); });
                }
            }
            context.addAction(tr("Delete"), this, [this, id] { m_controller.deleteDevice(id); });
            context.exec(row->mapToGlobal(at));
        });
        list->setItemWidget(item, row);
        // Done while the selection signal is not yet connected, so marking the active row during
        // the build does not activate a device.
        if (isSelected) {
            item->setSelected(true);
            // The arrow keys go on from the selected row of the new rows.
            list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    }
    // A click always reaches activateDevice(), even on the row that is already active, where no
    // selection change would be reported.
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem *item) {
        if (const auto id = rowDevice(size_t(list->row(item))))
            m_controller.activateDevice(*id);
    });
    // A row chosen with the arrow keys is the active device, as a clicked one is.
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
        const auto items = list->selectedItems();
        const auto id = items.isEmpty() ? std::nullopt : rowDevice(size_t(list->row(items.front())));
        const auto active = m_controller.selectedModel();
        if (id && (!active || active->id() != *id))
            m_controller.activateDevice(*id);
    });
    // The same kinds of devices on another artboard: the rows stay and take its devices.
    m_retargeters.push_back([this, list, rowName] {
        const auto shown = m_controller.artboard();
        if (!shown)
            return;
        m_rowIDs.clear();
        for (const auto &model : shown->models())
            m_rowIDs.push_back(model->id());
        // Both bounds are tested, so neither the list nor the ids can be read past their end
        // should the two counts differ.
        for (int row = 0; row < list->count() && size_t(row) < m_rowIDs.size(); ++row) {
            if (QWidget *widget = list->itemWidget(list->item(row)))
                widget->setObjectName(rowName(m_rowIDs[size_t(row)]));
        }
        // A fresh list: no row current from the other artboard, scrolled to its top.
        list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        list->scrollToTop();
    });
    column->addWidget(list);
    return box;
}

// Builds the card for picking, dropping or removing the device's screen image, the apply-to-all
// button on a base artboard, and the linked folder tip. It reads the artboard and the device
// without null checks, so the section has to imply both.
QWidget *VXInspectorDevices::makeScreenImage()
{
    auto *box = makeDevicesGroup(QStringLiteral("screenImages"), tr("Screen Image"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    const auto board = m_controller.artboard();
    const auto device = m_controller.selectedModel();
    // The controller must watch the device before the card's callbacks can use it, since
    // importFiles() and removeImage() are called without naming a device.
    m_screenImage.watch(device);
    VXImageSelectorCard::Content content;
    content.emptyIcon = QStringLiteral("photo");
    content.selectedIcon = QStringLiteral("photo.badge.checkmark");
    content.emptyTitle = tr("Click to select an image");
    content.selectedTitle = tr("Image selected");
    // The text depends on the asset name and is set once. That is enough because the asset name is
    // part of structure().
    content.emptyMessage = ScreenImageSectionController::recommendationText(device->assetName());
    content.removeHelp = tr("Remove image");
    // Cancelling the picker returns no file and leaves the present image as it is.
    content.onSelect = [this] {
        if (const auto file = m_services.chooseImageFile(this))
            m_screenImage.importFiles({ *file });
    };
    content.onRemove = [this] { m_screenImage.removeImage(); };
    content.onDropURLs = [this](const QList<QUrl> &urls) { m_screenImage.importFiles(urls); };
    auto *card = new VXImageSelectorCard(std::move(content), device->screenImageURL().has_value());
    card->setObjectName(QStringLiteral("inspector.screenImageCard"));
    column->addWidget(card);
    m_refreshers.push_back([this, card] {
        const auto model = m_controller.selectedModel();
        // An undo may bring the device back as a new instance: watch that one.
        m_screenImage.watch(model);
        // Without a device the card falls back to its empty look. setSelected() ignores an
        // unchanged value, so running this on each refresh is cheap.
        card->setSelected(model && model->screenImageURL().has_value());
    });
    if (!board->variation()) {
        // Made in its group, so that it hides at once where there are no localizations.
        auto *applyAll = new SourceScreenshotApplyAllButton(
            m_viewModel, m_undo, board->id(), device->id(), VXScreenRole::primary, box);
        // The refresher and the retargeter share this one pointer. When the retargeter puts a new
        // button in place, the refresher reaches the new one and not the button waiting to be
        // deleted.
        auto held = std::make_shared<SourceScreenshotApplyAllButton *>(applyAll);
        m_refreshers.push_back([held] { (*held)->refresh(); });
        m_retargeters.push_back([this, held] {
            const auto shown = m_controller.artboard();
            const auto model = m_controller.selectedModel();
            if (!shown || !model)
                return;
            QWidget *slot = *held;
            // The button is tied to ids at construction, so another artboard needs another button.
            // It gets the same parent as the old one, for the same reason as in the first build.
            auto *fresh = new SourceScreenshotApplyAllButton(
                m_viewModel, m_undo, shown->id(), model->id(), VXScreenRole::primary, slot->parentWidget());
            // swapIn() updates the local slot only, so the shared pointer is set here. If the swap
            // fails, fresh has been deleted and the shared pointer has to go on naming the old
            // button.
            if (swapIn(slot, fresh))
                *held = fresh;
        });
        column->addWidget(applyAll);
    }
    column->addWidget(makeLinkedFolderTip(box));
    return box;
}

QWidget *VXInspectorDevices::makeLinkedFolderTip(QWidget *parent)
{
    // Created on the first call and shared by every tab from then on. It is the fallback: a store
    // given through the services takes its place.
    static TipStore userTips(UserDefaults::standard());
    TipInline::Content tip;
    tip.id = QStringLiteral("vx.screenshots.link-folder");
    tip.title = tr("Link a folder of images");
    tip.message = tr("Point Glimmet at a folder of screenshots to automatically apply images across languages and "
                     "devices. Compatible with Fastlane and more.");
    tip.messagePlain = tip.message;
    tip.learnMoreURL = ProductLinks::shipped().url(ProductLinks::Link::LinkedFolderHelp);
    tip.learnMoreLabel = tr("Learn more");
    tip.learnMoreLabelPlain = tip.learnMoreLabel;
    tip.linkPresentation = TipInline::LinkStyle::arrow;
    // Ownership of the scene passes to the view below, so its settings must be made before the
    // move.
    auto scene = std::make_unique<LinkedFolderIllustration>();
    scene->presentation = IllustrationScene::Presentation::square;
    scene->animated = true;
    tip.illustration = new IllustrationView(std::move(scene), QSize(52, 52));
    tip.illustration->setObjectName(QStringLiteral("inspector.linkedFolderIllustration"));
    // Made inside its group: a tip without a parent would show as a window of its own first.
    auto *tipCard = new TipInline(std::move(tip), m_services.tips ? *m_services.tips : userTips, parent);
    tipCard->setObjectName(QStringLiteral("inspector.linkFolderTip"));
    tipCard->setContentsMargins(0, 2, 0, 0);
    return tipCard;
}

// Builds the style chooser and the optional rows for camera, finish and colours, followed by
// corner and bezel sliders where they apply and the position, scale and rotation rows for every
// device. The sections argument is the one rebuild() used, so the rows match the boxes around
// them. Controls read through the controller and register a refresher, which lets them survive a
// change of artboard.
QWidget *VXInspectorDevices::makeStyleBox(const DevicesInspectorController::Sections &sections)
{
    auto *box = makeDevicesGroup(QStringLiteral("deviceStyle"), tr("Device Style"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    const auto device = m_controller.selectedModel();

    auto *styleRow = new QHBoxLayout;
    styleRow->setSpacing(8);
    addInspectorRowHeading(styleRow, QStringLiteral("paintbrush"), tr("Device Style"),
        infoTip(tr("Device Style Options"),
            tr("Realistic: Full 3D device model with realistic lighting and materials. Clay: Simplified flat "
               "appearance without lighting effects, perfect for clean mockups. UI Only: Shows just your interface "
               "design with 3D rotation capabilities, no device frame."),
            QStringLiteral("paintbrush")),
        InspectorTipForm::infoGlyph);
    styleRow->addStretch(1);
    auto *style = new QComboBox;
    style->setObjectName(QStringLiteral("inspector.deviceStyle"));
    style->setAccessibleName(tr("Device Style"));
    // The item shows a translated label and stores the style's own string as data. Lookups go by
    // that data, so neither the language nor the order of the list matters.
    for (VXDeviceStyle each : allDeviceStyles())
        style->addItem(displayLabel(each), toString(each));
    // Without a device the last style stays displayed. The same function fills the box now and
    // serves as its refresher.
    const auto showStyle = [this, style] {
        if (const auto model = m_controller.selectedModel())
            style->setCurrentIndex(style->findData(toString(model->deviceStyle())));
    };
    showStyle();
    m_refreshers.push_back(showStyle);
    // activated() is sent when the user chooses an entry, not when showStyle() sets the index, so
    // a refresh does not write the style back to the model.
    connect(style, &QComboBox::activated, this, [this, style](int index) {
        if (const auto chosen = deviceStyleFromString(style->itemData(index).toString()))
            m_controller.setDeviceStyle(*chosen);
    });
    styleRow->addWidget(style);
    column->addLayout(styleRow);
    column->addWidget(inspectorDivider());

    if (sections.cameraCutout) {
        auto *cutoutRow = new QWidget;
        cutoutRow->setObjectName(QStringLiteral("inspector.devices.cameraCutout"));
        auto *cutoutLine = new QHBoxLayout(cutoutRow);
        cutoutLine->setContentsMargins(0, 0, 0, 0);
        cutoutLine->setSpacing(8);
        const QString notch = tr("Camera Cutout (Notch)");
        // The explanation is chosen once from the asset name, which structure() contains, so a
        // device of another kind gets its own text through a rebuild.
        addInspectorRowHeading(cutoutLine, QStringLiteral("camera"), notch,
            infoTip(notch,
                device && device->assetName() == QLatin1String("iPhoneDuo")
                    ? tr(
                        "Show or hide the camera cutout on the cover screen, also known as the notch. UI Only hides it "
                        "while preserving this setting.")
                    : tr("Show or hide the camera cutout on the display, also known as the notch. UI Only hides it "
                         "while preserving this setting."),
                QStringLiteral("camera")),
            InspectorTipForm::infoGlyph);
        cutoutLine->addStretch(1);
        auto *cutout = new QCheckBox;
        cutout->setObjectName(QStringLiteral("inspector.cameraCutout"));
        cutout->setAccessibleName(notch);
        cutoutLine->addWidget(cutout);
        const auto show = [this, cutout] {
            const auto model = m_controller.selectedModel();
            // A device that has no stored choice counts as showing the cutout; without any device
            // the box is unchecked.
            cutout->setChecked(model && model->showsDisplayCutout().value_or(true));
        };
        show();
        m_refreshers.push_back(show);
        // clicked() reports the user's clicks but not setChecked(), so refreshing the box does not
        // create a change.
        connect(cutout, &QCheckBox::clicked, this, [this](bool on) { m_controller.setCameraCutout(on); });
        column->addWidget(cutoutRow);
        column->addWidget(inspectorDivider());
    }
    if (sections.finish) {
        // The control gets functions instead of a device, so it asks for the selected model each
        // time and needs no retargeter.
        auto *finish = new VXDeviceFinishControl(
            [this] { return m_controller.selectedModel(); }, [this](const QString &id) { m_controller.setFinish(id); });
        m_refreshers.push_back([finish] { finish->refresh(); });
        column->addWidget(finish);
        column->addWidget(inspectorDivider());
    }
    if (sections.clayColor) {
        auto *row = new QHBoxLayout;
        row->setObjectName(QStringLiteral("inspector.devices.clayColor"));
        addInspectorRowHeading(row, QStringLiteral("paintpalette"), tr("Clay Color"));
        row->addStretch(1);
        auto *selector = new DeviceColorSelectorWithHex(
            false, QStringLiteral("inspector.clayColorHex"), [this] { return m_controller.clayColor(); },
            [this](const Color &color) { m_controller.setClayColor(color); });
        selector->setObjectName(QStringLiteral("inspector.devices.clayColor"));
        m_refreshers.push_back([selector] { selector->refresh(); });
        row->addWidget(selector);
        column->addLayout(row);
        column->addWidget(inspectorDivider());
    }

    // Captures by reference, which is sound because it is called only before makeStyleBox()
    // returns. The read and write functions passed in live as long as the row and must capture by
    // value. The row is returned so that a caller can add to it, as the bezel row does with its
    // tip.
    const auto addPlaneRow
        = [&](const QString &title, const QString &icon, const QString &name, InspectorSliderRowRules::Range range,
              double step, std::function<double()> read, std::function<void(double)> write) {
              VXInspectorSliderRow::Config config;
              config.title = title;
              config.icon = icon;
              config.range = range;
              config.arrowStep = step;
              // Three decimals are what the finest step here needs: steps of 0.005 and 0.001 would
              // disappear with fewer.
              config.fractionDigits = 3;
              config.placeholder = QStringLiteral("0.000");
              config.fieldWidth = devicesFieldWidth;
              auto *row = new VXInspectorSliderRow(config, std::move(read), std::move(write));
              row->setObjectName(name);
              m_refreshers.push_back([row] { row->refresh(); });
              column->addWidget(row);
              return row;
          };
    if (sections.cornerRadius) {
        // With a range of 0 to 0.5 and a step of 0.005, the two ends are 100 steps apart.
        addPlaneRow(
            tr("Corner radius"), QStringLiteral("button.roundedtop.horizontal"),
            QStringLiteral("inspector.devices.cornerRadius"), { 0, 0.5 }, 0.005,
            [this] { return m_controller.cornerRadius(); },
            [this](double value) { m_controller.setCornerRadius(value); });
        column->addWidget(inspectorDivider());
    }
    if (sections.bezelSize) {
        // The range starts at 0.002 rather than 0, and with a step of 0.001 its ends are 18 steps
        // apart. The icon is left empty on purpose of the call, as this row has only a title and a
        // tip on its slider.
        auto *row = addPlaneRow(
            tr("Bezel Size"), QString(), QStringLiteral("inspector.devices.bezelSize"), { 0.002, 0.02 }, 0.001,
            [this] { return m_controller.bezelSize(); }, [this](double value) { m_controller.setBezelSize(value); });
        RichTip::attach(row->slider(), tr("Adjust the bezel (border) size around the screen"));
        column->addSpacing(8);
    }

    const auto addAxisRow = [&](const QString &title, const QString &icon, const QString &message,
                                InspectorSliderRowRules::Range range, double step, std::function<double()> read,
                                std::function<void(double)> write, std::optional<int> digits = std::nullopt) {
        VXInspectorSliderRow::Config config;
        config.title = title;
        config.icon = icon;
        config.range = range;
        config.arrowStep = step;
        config.fractionDigits = digits;
        config.tip = infoTip(title, message, icon);
        config.tipForm = InspectorTipForm::infoGlyph;
        config.fieldWidth = devicesFieldWidth;
        auto *row = new VXInspectorSliderRow(config, std::move(read), std::move(write));
        // The object name comes from the title, lowered and without spaces: "Position X" becomes
        // "inspector.devices.positionx". The titles passed in are untranslated literals, so the
        // names are the same in every language.
        row->setObjectName(QStringLiteral("inspector.devices.") + title.toLower().remove(u' '));
        m_refreshers.push_back([row] { row->refresh(); });
        column->addWidget(row);
    };
    const char *axes[] = { "X", "Y", "Z" };
    const char *positionSymbols[] = { "arrow.left.and.right", "arrow.up.and.down", "view.3d" };
    // QT_TR_NOOP only marks the texts for translation; tr() looks up the right one in the loop, in
    // the language then in use.
    const char *positionHelp[] = { QT_TR_NOOP("Moves the device left or right on the canvas."),
        QT_TR_NOOP("Moves the device up or down on the canvas."),
        QT_TR_NOOP("Controls depth. Use this to move the device closer to the camera or farther away.") };
    for (int axis = 0; axis < 3; ++axis) {
        // The axis is captured by value, so each row keeps its own index after the loop has moved
        // on. A range of -0.5 to 0.5 in steps of 0.001 makes 1000 steps.
        addAxisRow(
            QStringLiteral("Position ") + QLatin1String(axes[axis]), QLatin1String(positionSymbols[axis]),
            tr(positionHelp[axis]), { -0.5, 0.5 }, 0.001, [this, axis] { return m_controller.shownPosition(axis); },
            [this, axis](double value) { m_controller.setShownPosition(axis, value); }, 3);
    }
    column->addWidget(inspectorDivider());
    // The rotation and scale rows: at most four significant digits, typed values held to the range.
    const auto addTurnRow
        = [&](const QString &title, const QString &icon, const QString &message, InspectorSliderRowRules::Range range,
              bool turns, double step, std::function<double()> read, std::function<void(double)> write) {
              VXInspectorSliderRow::Config config;
              config.title = title;
              config.icon = icon;
              config.range = range;
              config.arrowStep = step;
              config.significantDigits = 4;
              config.clampTyped = true;
              config.placeholder = QStringLiteral("0");
              config.roundWhileScrubbing = turns;
              if (turns) {
                  // Rotations get stops 45 degrees apart with a tolerance of 3. The scale has no
                  // such stops, so its tolerance is set to 0.
                  config.dragSnap = 45;
                  config.snapTolerance = 3;
              } else {
                  config.snapTolerance = 0;
              }
              config.tip = infoTip(title, message, icon);
              config.tipForm = InspectorTipForm::infoGlyph;
              config.fieldWidth = devicesFieldWidth;
              auto *row = new VXInspectorSliderRow(config, std::move(read), std::move(write));
              row->setObjectName(QStringLiteral("inspector.devices.") + title.toLower().remove(u' '));
              m_refreshers.push_back([row] { row->refresh(); });
              column->addWidget(row);
          };
    // The lower end is 0.1 and typed values are clamped, so this row does not offer a scale of 0
    // or a negative one.
    addTurnRow(
        QStringLiteral("Scale"), QStringLiteral("arrow.up.left.and.arrow.down.right"),
        tr("Makes the whole device bigger or smaller without changing its rotation. For distance, use Position Z."),
        { 0.1, 5 }, false, 0.01, [this] { return m_controller.shownScale(); },
        [this](double value) { m_controller.setShownScale(value); });
    column->addWidget(inspectorDivider());
    const char *turnHelp[] = { QT_TR_NOOP("Tilts the device forward or backward."),
        QT_TR_NOOP("Turns the device left or right."), QT_TR_NOOP("Spins the device clockwise or counterclockwise.") };
    for (int axis = 0; axis < 3; ++axis) {
        // The Z row reaches a full turn either way, from -360 to 360, while X and Y stop at half a
        // turn.
        addTurnRow(
            QStringLiteral("Rotation ") + QLatin1String(axes[axis]), QStringLiteral("rotate.3d"), tr(turnHelp[axis]),
            axis == 2 ? InspectorSliderRowRules::Range { -360, 360 } : InspectorSliderRowRules::Range { -180, 180 },
            true, 1, [this, axis] { return m_controller.shownRotation(axis); },
            [this, axis](double value) { m_controller.setShownRotation(axis, value); });
    }
    return box;
}

// Shows one tile for each preset of the device's kind and marks the one the device is in. The list
// of presets and their pictures are fixed at build time; structure() covers the asset name and
// screen size they depend on. It needs a selected device and reads it without a check.
QWidget *VXInspectorDevices::makePosePresets()
{
    auto *box = makeDevicesGroup(QStringLiteral("posePresets"), tr("Device Pose"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    const auto device = m_controller.selectedModel();
    const auto presets = VXDevicePoseCatalog::presets(device->assetName());
    QList<QWidget *> tiles;
    std::vector<std::pair<QPushButton *, QString>> buttons;
    const Float2 plane = device->effectiveOverlayConfig().size;
    // A height of zero or less gives an aspect of 0 instead of a division by zero. A plane 1 wide
    // and 2 high gives 0.5.
    const float screenAspect = plane.y > 0 ? plane.x / plane.y : 0;
    // Lightness runs from 0 to 255, so a window colour in the lower half selects the dark
    // pictures.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    for (size_t i = 0; i < presets.size(); ++i) {
        const QString id = presets[i].id();
        // The device pixel ratio is passed on so that the 60 by 60 picture can be rendered for the
        // screen's real resolution.
        auto *button = new DevicePoseTile(VXDevicePosePreset::title(presets[i].kind),
            DevicePoseThumbnail::render(presets[i], screenAspect, QSize(60, 60), dark, false, devicePixelRatioF()));
        button->setObjectName(QStringLiteral("inspector.devicePose.") + id);
        button->setToolTip(VXDevicePosePreset::helpText(presets[i].kind));
        button->setAccessibleName(VXDevicePosePreset::title(presets[i].kind));
        // Holds only the preset's id and finds the artboard and device at the click, so the tiles
        // still act on the right device after a retarget.
        connect(button, &QPushButton::clicked, this, [this, id] {
            const auto board = m_controller.artboard();
            const auto model = m_controller.selectedModel();
            if (board && model)
                DevicePoseOperations(*m_viewModel).applyPosePreset(id, { board->id(), model->id() }, m_undo);
        });
        tiles.append(button);
        buttons.emplace_back(button, id);
    }
    auto *grid = new DevicePoseGrid(tiles);
    grid->setObjectName(QStringLiteral("inspector.devicePose.grid"));
    column->addWidget(grid);
    // The first preset speaks for the whole list. The emptiness test has to come first, since
    // front() on an empty list is undefined; an empty list gets the text without the fold.
    const bool folds = !presets.empty() && presets.front().family == VXDevicePoseCatalog::Family::duo;
    auto *help = new QLabel(folds ? tr("Apply a rotation and fold angle. Keeps size and placement.")
                                  : tr("Change the device's orientation. Keeps size and placement."));
    help->setObjectName(QStringLiteral("inspector.devicePose.help"));
    help->setWordWrap(true);
    asInspectorCaption(help);
    column->addWidget(help);
    // The box reads out the pose in use, "Custom" when none matches.
    box->setObjectName(QStringLiteral("inspector.devicePose.current"));
    box->setAccessibleName(tr("Device Pose"));
    // The tile list is copied into the lambda, because the refresher outlives this function. Each
    // tile is set on every run, so the previous one loses its mark, and setChecked() does not send
    // the clicked() signal that would apply a pose.
    const auto show = [this, buttons, box] {
        const auto model = m_controller.selectedModel();
        const auto current = model ? VXDevicePoseCatalog::currentPreset(*model) : std::nullopt;
        for (const auto &[button, id] : buttons) {
            button->setChecked(current && current->id() == id);
            button->setAccessibleDescription(button->isChecked() ? tr("Selected") : QString());
        }
        box->setAccessibleDescription(current ? VXDevicePosePreset::title(current->kind) : tr("Custom"));
    };
    show();
    m_refreshers.push_back(show);
    return box;
}

// Ties a text field, a slider and a reset button to one DuoHingeController. The controller holds
// the ids of this artboard and device and is replaced on rebuild; structure() includes the
// device's id while the section is on, so another device gets its own. The controls show the angle
// through one shared function, which keeps the field and the slider in agreement.
QWidget *VXInspectorDevices::makeHinge()
{
    auto *section = makeDevicesGroup(QStringLiteral("hinge"), tr("Hinge"));
    // Created before the widgets below, since their callbacks take a plain pointer to it. m_hinge
    // owns it, so it must not be reset while these controls are still in use.
    m_hinge = std::make_unique<DuoHingeController>(
        m_viewModel, m_undo, m_controller.artboard()->id(), m_controller.selectedModel()->id());
    auto *column = static_cast<QVBoxLayout *>(section->layout());
    column->setSpacing(10);
    auto *line = new QHBoxLayout;
    line->addWidget(new MeasuredLabel(tr("Hinge angle")));
    line->addStretch(1);
    auto *field = new HingeAngleField;
    field->setObjectName(QStringLiteral("inspector.hingeAngle"));
    field->setPlaceholderText(tr("Degrees"));
    field->setFixedWidth(60);
    auto *degrees = new MeasuredLabel(QStringLiteral("°"));
    degrees->setForegroundRole(QPalette::PlaceholderText);
    auto *reset = new QPushButton(tr("Reset"));
    reset->setObjectName(QStringLiteral("inspector.hingeReset"));
    line->addWidget(field);
    line->addWidget(degrees);
    line->addWidget(reset);
    column->addLayout(line);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("inspector.hingeSlider"));
    slider->setAccessibleName(tr("Hinge angle"));
    // The slider counts in tenths of a degree, because QSlider holds whole numbers: 0 to 1800
    // stands for 0 to 180 degrees, and 905 for 90.5.
    slider->setRange(0, 1800);
    column->addWidget(slider);
    auto *ends = new QHBoxLayout;
    ends->addWidget(asInspectorCaption(new MeasuredLabel(tr("Closed · 0°"))));
    ends->addStretch(1);
    ends->addWidget(asInspectorCaption(new MeasuredLabel(tr("Open · 180°"))));
    column->addLayout(ends);
    DuoHingeController *hinge = m_hinge.get();
    const auto show = [hinge, field, slider] {
        // setText() also clears the field's modified mark, so after this isTyping() is false until
        // the user types again.
        field->setText(hinge->displayedText());
        // While the user holds the handle the slider is left alone, so a refresh caused by the
        // drag does not pull it from under the pointer.
        if (!slider->isSliderDown()) {
            // Without the blocker, setting the value would send valueChanged() and pass the
            // displayed angle back to setAngle() as if the user had moved the slider.
            const QSignalBlocker quiet(slider);
            slider->setValue(int(std::lround(hinge->displayedAngle() * 10)));
        }
    };
    show();
    m_refreshers.push_back(show);
    // Text that does not parse, or that changes nothing, still goes back to the angle.
    const auto commit = [hinge, field, show] {
        hinge->commitTyped(field->text());
        show();
        field->clearFocus();
    };
    connect(field, &QLineEdit::returnPressed, this, commit);
    // Lets the controller have pending text committed first. Checking isTyping() makes the call do
    // nothing when the field holds just the displayed angle, which may be rounded and should not
    // be written back.
    hinge->setCommitTyping([field, commit] {
        if (field->isTyping())
            commit();
    });
    // show() comes last, so whatever was in the field gives way to the angle the reset left
    // behind.
    connect(reset, &QPushButton::clicked, this, [hinge, field, show] {
        field->clearFocus();
        hinge->reset();
        show();
    });
    // Press and release mark the start and end of a drag. Moves by keyboard change the value
    // without either, so setAngle() also has to work outside a drag.
    connect(slider, &QSlider::sliderPressed, this, [hinge] { hinge->beginDrag(); });
    connect(slider, &QSlider::sliderReleased, this, [hinge] { hinge->endDrag(); });
    // Dividing by 10.0 rather than 10 keeps the tenths: 905 gives 90.5, where whole number
    // division would give 90.
    connect(slider, &QSlider::valueChanged, this, [hinge](int value) { hinge->setAngle(value / 10.0); });
    return section;
}

// Holds the shadow switch and, while the shadow is on, its angle, three percentage sliders and
// colour. These values are read through the controller without asking for the selected device.
QWidget *VXInspectorDevices::makeShadowBox()
{
    auto *box = makeDevicesGroup(QStringLiteral("shadow"), tr("Shadow"));
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    addInspectorRowHeading(header, QStringLiteral("shadow"), tr("Cast Shadow"),
        infoTip(tr("Device Shadow"),
            tr("Casts a soft shadow from the devices onto the background. Applies to all devices on this artboard."),
            QStringLiteral("shadow")),
        InspectorTipForm::infoGlyph);
    header->addStretch(1);
    auto *cast = new QCheckBox;
    cast->setObjectName(QStringLiteral("inspector.castShadow"));
    cast->setAccessibleName(tr("Cast Shadow"));
    // Set once with no refresher, because turning the shadow on or off changes structure() and
    // brings a new box with a new checkbox.
    cast->setChecked(m_controller.castsShadow());
    connect(cast, &QCheckBox::clicked, this, [this](bool on) { m_controller.setCastsShadow(on); });
    header->addWidget(cast);
    column->addLayout(header);
    // With the shadow off the box ends after the switch. The rows below come with the rebuild that
    // follows turning it on.
    if (!m_controller.castsShadow())
        return box;
    column->addWidget(inspectorDivider());
    VXInspectorSliderRow::Config angle;
    angle.title = tr("Angle");
    angle.icon = QStringLiteral("arrow.down");
    // The range covers one full turn, with 0 in the middle for straight down. Stops, digits and
    // clamping match the rotation rows.
    angle.range = { -180, 180 };
    angle.arrowStep = 1;
    angle.dragSnap = 45;
    angle.snapTolerance = 3;
    angle.significantDigits = 4;
    angle.clampTyped = true;
    angle.roundWhileScrubbing = true;
    angle.placeholder = QStringLiteral("0");
    angle.tip = infoTip(
        tr("Shadow Angle"), tr("The direction the shadow falls. 0 is straight down."), QStringLiteral("arrow.down"));
    angle.tipForm = InspectorTipForm::infoGlyph;
    angle.fieldWidth = devicesFieldWidth;
    auto *angleRow = new VXInspectorSliderRow(
        angle, [this] { return double(m_controller.shownShadow().angleDeg); },
        [this](double value) { m_controller.setShadowAngle(value); });
    angleRow->setObjectName(QStringLiteral("inspector.shadowAngle"));
    column->addWidget(angleRow);
    m_refreshers.push_back([angleRow] { angleRow->refresh(); });
    using Field = DevicesInspectorController::ShadowField;
    // The three rows differ only in their texts, names and the field they edit, so a table feeds
    // one loop. The tip texts are marked here and translated when the row is made.
    const struct {
        Field field;
        const char *title;
        const char *icon;
        const char *name;
        const char *tipTitle;
        const char *tipMessage;
    } rows[] = {
        { Field::distance, "Distance", "arrow.up.left.and.arrow.down.right", "inspector.shadowDistance",
            QT_TR_NOOP("Shadow Distance"),
            QT_TR_NOOP("How far the shadow is offset from the devices. Larger values read as the device floating "
                       "further from the background.") },
        { Field::softness, "Softness", "circle.dashed", "inspector.shadowSoftness", QT_TR_NOOP("Shadow Softness"),
            QT_TR_NOOP("How diffuse the shadow edge is, like a bigger, softer light source.") },
        { Field::opacity, "Opacity", "circle.lefthalf.filled", "inspector.shadowOpacity", QT_TR_NOOP("Shadow Opacity"),
            QT_TR_NOOP("How dark the shadow is.") },
    };
    for (const auto &each : rows) {
        VXInspectorSliderRow::Config config;
        config.title = tr(each.title);
        config.icon = QLatin1String(each.icon);
        // Whole percentages are shown and edited here. shadowPercent() converts from the stored
        // shadow and setShadowPercent() back, so this code does not need to know the stored units.
        config.range = { 0, 100 };
        config.arrowStep = 1;
        config.fractionDigits = 0;
        config.placeholder = QStringLiteral("0");
        config.tip = infoTip(tr(each.tipTitle), tr(each.tipMessage), config.icon);
        config.tipForm = InspectorTipForm::infoGlyph;
        config.fieldWidth = devicesFieldWidth;
        // Copied out of the table because the table is local to this function, while the row's
        // callbacks go on running after it has returned.
        const Field field = each.field;
        auto *row = new VXInspectorSliderRow(
            config,
            [this, field] { return DevicesInspectorController::shadowPercent(m_controller.shownShadow(), field); },
            [this, field](double value) { m_controller.setShadowPercent(field, value); });
        row->setObjectName(QLatin1String(each.name));
        column->addWidget(row);
        m_refreshers.push_back([row] { row->refresh(); });
    }
    column->addWidget(inspectorDivider());
    auto *colorRow = new QHBoxLayout;
    colorRow->setSpacing(8);
    addInspectorRowHeading(colorRow, QStringLiteral("paintpalette"), tr("Shadow Color"));
    colorRow->addStretch(1);
    // Reads and writes through functions, so the selector follows the controller to another
    // artboard; its refresher brings the displayed colour up to date.
    auto *color = new DeviceColorSelectorWithHex(
        false, QStringLiteral("inspector.colorHex"), [this] { return m_controller.shownShadow().color; },
        [this](const Color &value) { m_controller.setShadowColor(value); });
    m_refreshers.push_back([color] { color->refresh(); });
    colorRow->addWidget(color);
    column->addLayout(colorRow);
    return box;
}
