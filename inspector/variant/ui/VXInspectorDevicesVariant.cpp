/*
 * Shows an artboard's devices in a list and, for the selected one, its screen image and its
 * callouts with an editor for the chosen callout. refresh() condenses the state that decides which
 * widgets exist into a signature and hands it to m_tab together with rebuild(), which replaces the
 * column and runs the build methods from the top down. Values that can change while the same
 * widgets stay are shown by updaters registered with m_tab during the build. Selection handlers
 * store the choice in m_controller first and then queue a refresh, so the list is not replaced
 * while it is still sending its signal.
 */
#include "inspector/variant/ui/VXInspectorDevicesVariant.h"

#include "canvas/VXCanvasViewModel.h"
#include "inspector/callouts/CalloutListController.h"
#include "inspector/callouts/ui/CalloutPositionControls.h"
#include "inspector/devices/ui/VXDuoScreenControls.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "inspector/rows/ui/LinkedToSourceLock.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "inspector/rows/ui/VariantColorSelectorWithHex.h"
#include "inspector/variant/VariantInspectorController.h"
#include "inspector/variant/ui/VariantGroup.h"
#include "inspector/variant/ui/VariantScreenCard.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "ui/ChooserFolders.h"
#include "ui/RichTip.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used when the constructor gets no picker of its own. The result is optional, and an empty one
// means that no image is to be imported.
std::optional<QUrl> pickScreenImageWithPanel(QWidget *parent)
{
    return ChooserFolders::chooseImage(
        parent, QObject::tr("Screen Image"), QObject::tr("Images (*.png *.jpg *.jpeg *.heic *.gif *.tiff)"));
}

// In logical pixels: the list's icon size uses it as it stands, while the thumbnail multiplies it
// by the screen's ratio.
constexpr int variantCalloutThumbnailSize = 28;

// The callout's picture fitted into its square, its corners rounded; none when the file
// is not an image.
QPixmap variantCalloutThumbnail(const std::optional<QUrl> &url, qreal ratio)
{
    // A missing or remote URL gives a null pixmap, just as an unreadable file does; the caller
    // tests isNull() and then leaves the row without an icon.
    if (!url || !url->isLocalFile())
        return {};
    const QImage image(url->toLocalFile());
    if (image.isNull())
        return {};
    // The picture is drawn in device pixels. At ratio 2 the square is 56 wide, and a 200 by 100
    // image is fitted to 56 by 28 and starts 14 down, so the transparent rest of the square
    // centres it.
    const int side = qRound(variantCalloutThumbnailSize * ratio);
    QPixmap thumb(side, side);
    thumb.fill(Qt::transparent);
    QPainter painter(&thumb);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QSizeF fitted = QSizeF(image.size()).scaled(side, side, Qt::KeepAspectRatio);
    const QRectF frame((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted.width(), fitted.height());
    QPainterPath clip;
    // The radius grows with the ratio too, so the corners look equally round on each screen. The
    // clip follows the fitted picture, not the square, or a wide image would keep its sharp
    // corners.
    clip.addRoundedRect(frame, 4 * ratio, 4 * ratio);
    painter.setClipPath(clip);
    painter.drawImage(frame, image);
    // The painter has to let go of the pixmap before the pixmap is changed and returned.
    painter.end();
    // Set after the drawing: with the ratio set earlier the painter would scale its coordinates by
    // it, and the sizes above, already multiplied, would come out too large.
    thumb.setDevicePixelRatio(ratio);
    return thumb;
}

} // namespace

// m_undo takes its copy before the pointer is moved into m_controller, because members are
// initialized in the order of their declaration; swapping the two in the header would leave m_undo
// empty. m_links is kept as a reference, so the links controller must outlive this widget. An
// empty pickFile is replaced by the file panel, which lets the later code call m_pickFile without
// testing it.
VXInspectorDevicesVariant::VXInspectorDevicesVariant(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, VariantInspectorController &links, FilePicker pickFile, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undo(undo)
    , m_links(links)
    , m_controller(viewModel, std::move(undo), links.artboardIDs())
    , m_pickFile(pickFile ? std::move(pickFile) : FilePicker(pickScreenImageWithPanel))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("variant.devices"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The selection is settled before the first run, so the first build already has a valid device
    // to show.
    m_controller.keepSelectionValid();
    m_refresh = new InspectorRefresh(
        m_viewModel, [this] { refresh(); }, this);
    m_refresh->run();
}

// Builds a text from everything that rebuild() reads once and bakes into its widgets. Whoever adds
// a control whose presence or fixed state depends on something new must add that to the signature,
// or give the control an updater.
void VXInspectorDevicesVariant::refresh()
{
    // A refresh that arrives while m_tab is changing the widgets is dropped, not queued; otherwise
    // it could replace them in the middle of that change.
    if (m_tab.isUpdating())
        return;
    // Runs before the signature is put together, since the device and callout ids below are taken
    // from the selection.
    m_controller.keepSelectionValid();
    QString signature;
    // Without an artboard the signature stays empty, and rebuild() then leaves an empty column.
    if (const auto board = m_controller.artboard()) {
        signature = board->id().toString();
        for (const auto &model : board->models())
            signature += model->id().toString();
        // The part after the bar describes the selected device. With an image of its own, none in
        // the source, two callouts and no link it reads "|", the device's id, "1020" and the
        // selected callout's id. A null id stands in when no callout is selected.
        if (const auto device = m_controller.selectedDevice())
            signature += QStringLiteral("|") + device->id().toString()
                + QString::number(device->screenImageURL().has_value())
                + QString::number(m_controller.sourceScreenImage().has_value())
                + QString::number(device->callouts().size()) + QString::number(m_controller.calloutsLocked())
                + m_controller.selectedCalloutID().value_or(QUuid()).toString();
    }
    m_tab.refresh(signature, [this] { rebuild(); });
}

// Stops early at three points: without an artboard nothing is added, without devices a hint takes
// the list's place, and without a selected device the list stands alone. The methods called
// further down rely on this and use the artboard and the device without testing them again.
void VXInspectorDevicesVariant::rebuild()
{
    // Cleared before the old widgets go, so deviceList() does not hand out a replaced list and the
    // selection handler finds null. It stays null when there are no devices.
    m_list = nullptr;
    auto *column = m_tab.replace(m_layout, 20);
    const auto board = m_controller.artboard();
    if (!board)
        return;
    auto *devices = variantGroup(column, tr("Devices"), 12);
    if (board->models().empty()) {
        auto *none = new QLabel(tr("No devices on this artboard."));
        none->setObjectName(QStringLiteral("variant.devices.none"));
        none->setAlignment(Qt::AlignCenter);
        auto *hint = asInspectorCaption(new QLabel(tr("Add one in the source localization.")));
        hint->setObjectName(QStringLiteral("variant.devices.noneHint"));
        hint->setAlignment(Qt::AlignCenter);
        devices->setSpacing(8);
        devices->setContentsMargins(8, 16, 8, 16);
        devices->addWidget(none);
        devices->addWidget(hint);
        return;
    }
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("variant.devices.list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    // One or two devices get the minimum of 66, three get 99, and from four on (132) the height
    // stays at 120 and the list scrolls.
    m_list->setFixedHeight(std::max(66, std::min(120, 33 * int(board->models().size()))));
    for (const auto &model : board->models()) {
        auto *item = new QListWidgetItem(SymbolIcon::icon(VXModelTransforms::symbolName(model->assetName())),
            VXModelTransforms::displayName(model->assetName()), m_list);
        // The row carries the model's id, so the handler finds the device without relying on row
        // order or on names, which two devices may share.
        item->setData(Qt::UserRole, model->id());
        if (model->id() == m_controller.selectedModelID()) {
            item->setSelected(true);
            // The arrow keys go on from the selected row of the new rows.
            m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    }
    devices->addWidget(m_list);
    // Connected after the rows are filled, so restoring the selection above is not taken for a
    // choice by the user.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_tab.isUpdating() || !m_list)
            return;
        const auto items = m_list->selectedItems();
        m_controller.select(
            items.isEmpty() ? std::nullopt : std::optional<QUuid>(items.front()->data(Qt::UserRole).toUuid()));
        // Queued because the refresh may replace the very list whose signal is being handled. With
        // this widget as the context, the call is dropped if the widget is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    });

    const auto device = m_controller.selectedDevice();
    if (!device)
        return;
    // This model gets its own screen controls in place of the single card. They are tied to the
    // ids of the artboard and the device, which holds because both ids are in the signature.
    if (device->assetName() == QLatin1String("iPhoneDuo")) {
        auto *duo = new VXDuoScreenControls(m_viewModel, m_undo, board->id(), device->id(), m_pickFile);
        m_tab.addUpdater([duo] { duo->refresh(); });
        column->addWidget(duo);
    } else {
        buildScreen(column, *device);
    }
    // The number of callouts is in the signature, so the first one added and the last one removed
    // both change it and bring this section in or out.
    if (!device->callouts().empty())
        buildCallouts(column);
}

// Whether the device and its source have an image is read here once, for the card and for the
// button. Both facts are in the signature, so neither widget needs an updater.
void VXInspectorDevicesVariant::buildScreen(QVBoxLayout *column, const VXModelInstance &shownDevice)
{
    const VXModelInstance *device = &shownDevice;
    auto *screen = variantGroup(column, tr("Screen Image"), 12);
    auto *card = new VariantScreenCard(
        device->screenImageURL().has_value(), VariantDevicesController::recommendationText(device->assetName()),
        [this] {
            // No file from the picker leaves the present image untouched.
            if (const auto file = m_pickFile(this))
                m_controller.importScreenImage(*file);
        },
        [this] { m_controller.removeScreenImage(); });
    card->setObjectName(QStringLiteral("variant.devices.screenCard"));
    screen->addWidget(card);
    auto *inherit = new QPushButton(tr("Inherit from source"));
    inherit->setObjectName(QStringLiteral("variant.devices.inherit"));
    const bool canInherit = m_controller.sourceScreenImage().has_value();
    inherit->setEnabled(canInherit);
    // The tip describes what the button does, so it is attached just when there is a source image
    // to inherit.
    if (canInherit) {
        RichTipContent tip;
        tip.title = tr("Use the source localization's screenshot for this device.");
        RichTipModifier::attach(inherit, tip);
    }
    connect(inherit, &QPushButton::clicked, this, [this] { m_controller.inheritFromSource(); });
    screen->addWidget(inherit, 0, Qt::AlignLeft);
}

// Expects an artboard and a selected device, which rebuild() has checked. The link's row goes into
// a group of its own and the callouts into a box under a lock, so the link can still be switched
// off while the callouts are locked.
void VXInspectorDevicesVariant::buildCallouts(QVBoxLayout *column)
{
    using Link = VariantInspectorController::Link;
    const auto board = m_controller.artboard();
    const QUuid artboardID = board->id();
    auto *style = variantGroup(column, tr("Callout Style"), 12);
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(new QLabel(tr("Link callouts to source")));
    linkRow->addStretch(1);
    auto *link = new QCheckBox;
    link->setObjectName(QStringLiteral("variant.linkCallouts"));
    linkRow->addWidget(link);
    style->addLayout(linkRow);
    // clicked comes from the user and not from setChecked, so neither the correction below nor the
    // updater writes the link again.
    connect(link, &QCheckBox::clicked, this, [this, artboardID, link](bool on) {
        m_links.setLinked(artboardID, Link::callouts, on);
        // What the flag says: without undo nothing changed.
        link->setChecked(m_controller.calloutsLocked());
    });
    m_tab.addUpdater([this, link] { link->setChecked(m_controller.calloutsLocked()); });

    // Read once for the title's tip and for the lock below; the signature contains the same flag,
    // so a change of the link reaches both through a rebuild.
    const bool locked = m_controller.calloutsLocked();
    auto *title = asInspectorCaption(new QLabel(tr("Callouts")));
    title->setObjectName(QStringLiteral("variant.callouts.title"));
    if (locked) {
        RichTipContent tip;
        tip.title = tr("Linked to Source");
        tip.message
            = tr("Callout styles are linked to the source localization. Turn off “Link callouts to source” to edit.");
        tip.icon = QStringLiteral("link");
        tip.eager = true;
        column->addWidget(RichTip::withInfoGlyph(title, tip));
    } else {
        column->addWidget(title);
    }
    auto *box = new QGroupBox;
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 12, 8, 8);
    inner->setSpacing(12);
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("variant.callouts.list"));
    list->setFrameShape(QFrame::NoFrame);
    list->viewport()->setAutoFillBackground(false);
    list->setIconSize(QSize(variantCalloutThumbnailSize, variantCalloutThumbnailSize));
    const QFont rowFont = TextStyles::font(TextStyles::Style::subheadline, list->font());
    const auto callouts = m_controller.callouts();
    list->setFixedHeight(VariantDevicesController::calloutListHeight(int(callouts.size())));
    // Rows are numbered from 1 for the reader, but the id stored in each row is what identifies
    // the callout. "Callout 2" may be a different one after a deletion.
    for (size_t i = 0; i < callouts.size(); ++i) {
        auto *item = new QListWidgetItem(tr("Callout %1").arg(i + 1), list);
        item->setFont(rowFont);
        if (const QPixmap thumb = variantCalloutThumbnail(callouts[i].imageURL, list->devicePixelRatioF());
            !thumb.isNull())
            item->setIcon(QIcon(thumb));
        item->setData(Qt::UserRole, callouts[i].id);
        // An empty selection equals no id, so in that case no row is marked.
        if (callouts[i].id == m_controller.selectedCalloutID()) {
            item->setSelected(true);
            list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    }
    inner->addWidget(list);
    // Works like the device list's handler, but captures its own list, because that list is not
    // kept in a member.
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
        if (m_tab.isUpdating())
            return;
        const auto items = list->selectedItems();
        m_controller.selectCallout(
            items.isEmpty() ? std::nullopt : std::optional<QUuid>(items.front()->data(Qt::UserRole).toUuid()));
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    });
    // The id alone is not enough: the editor is built when the id still leads to a callout of the
    // selected device.
    if (const auto selected = m_controller.selectedCalloutID(); selected && m_controller.callout(*selected)) {
        inner->addWidget(inspectorDivider());
        auto *editor = new QVBoxLayout;
        editor->setSpacing(8);
        inner->addLayout(editor);
        buildCalloutEditor(editor, *selected);
    }
    // Wraps the finished box, so the list and the editor are covered together by one lock.
    auto *lock = new LinkedToSourceLock(box, tr("Disable “Link callouts to source” to customize these controls."));
    lock->setObjectName(QStringLiteral("variant.callouts.lock"));
    lock->setLocked(locked);
    column->addWidget(lock);
}

// calloutID refers to a local of the caller, so the lambdas that outlive this call capture it by
// value. They look the callout up again each time they run and keep no pointer to it, since an
// edit, an undo or a deletion may have changed it meanwhile.
void VXInspectorDevicesVariant::buildCalloutEditor(QVBoxLayout *column, const QUuid &calloutID)
{
    const auto divider = [column] { column->addWidget(inspectorDivider()); };
    // Each row pairs its texts and limits with a pointer to the float it edits, so one lambda
    // serves all four. "Altitude", for example, edits magnification between 0.001 and 0.15, in
    // arrow steps of 0.005 with three decimals.
    const struct {
        const char *name, *title, *placeholder;
        float VXCallout::*field;
        double lower, upper, step;
        int digits;
    } rows[] = {
        { "variant.callouts.altitude", "Altitude", "0.04", &VXCallout::magnification, 0.001, 0.15, 0.005, 3 },
        { "variant.callouts.cornerRadius", "Corner Radius", "0.08", &VXCallout::cornerRadius, 0, 0.5, 0.01, 3 },
        { "variant.callouts.scale", "Scale", "1.0", &VXCallout::scale, 0.5, 3, 0.05, 2 },
        { "variant.callouts.borderThickness", "Border Thickness", "0.003", &VXCallout::borderWidth, 0.001, 0.014, 0.001,
            4 },
    };
    const auto numberRow = [&](const auto &entry) {
        const auto field = entry.field;
        const auto read = [this, calloutID, field] {
            const auto c = m_controller.callout(calloutID);
            // A callout that is gone reads as 0, so a late refresh has a value to show instead of
            // an empty optional to follow.
            return c ? double((*c).*field) : 0.0;
        };
        const auto write = [this, calloutID, field](double v) { m_controller.setCalloutFloat(calloutID, field, v); };
        VXInspectorSliderRow::Config config;
        config.title = tr(entry.title);
        config.range = { entry.lower, entry.upper };
        config.arrowStep = entry.step;
        config.fractionDigits = entry.digits;
        config.placeholder = QString::fromLatin1(entry.placeholder);
        config.fieldWidth = 80;
        auto *row = new VXInspectorSliderRow(config, read, write);
        row->setObjectName(QString::fromLatin1(entry.name));
        column->addWidget(row);
        m_tab.addUpdater([row] { row->refresh(); });
    };
    // The order of the table matters: the first three rows stand on top, and the last, the
    // thickness, is added at the end beside the other border controls. A new entry must be placed
    // in both spots with that in mind.
    for (int i = 0; i < 3; ++i)
        numberRow(rows[i]);
    divider();
    // The offset goes through the undo front end, merged into "Move Callout".
    const auto board = m_controller.artboard();
    const auto device = m_controller.selectedDevice();
    // Shared by the two lambdas below, which keep this controller alive for as long as the
    // position controls hold them. It is bound to the current artboard and device, both present by
    // the time this method is reached.
    auto positions = std::make_shared<CalloutListController>(m_viewModel, m_undo, board->id(), device->id());
    auto *position
        = new CalloutPositionControls([positions, calloutID](int axis) { return positions->position(calloutID, axis); },
            [positions, calloutID](int axis, double value) { positions->setPosition(calloutID, axis, value); });
    column->addWidget(position);
    m_tab.addUpdater([position] { position->refresh(); });
    divider();
    auto *styleRow = new QHBoxLayout;
    styleRow->setSpacing(8);
    auto *styleLabel = new QLabel(tr("Border Style"));
    styleLabel->setFixedWidth(110);
    styleRow->addWidget(styleLabel);
    auto *borderStyle = new QComboBox;
    borderStyle->setObjectName(QStringLiteral("variant.callouts.borderStyle"));
    const std::pair<VXCalloutBorderStyle, QString> styles[] = { { VXCalloutBorderStyle::none, QStringLiteral("None") },
        { VXCalloutBorderStyle::solid, QStringLiteral("Solid") },
        { VXCalloutBorderStyle::glow, QStringLiteral("Glow") },
        { VXCalloutBorderStyle::liquidGlass, QStringLiteral("Liquid Glass") } };
    for (const auto &[value, text] : styles)
        borderStyle->addItem(text, int(value));
    styleRow->addWidget(borderStyle);
    styleRow->addStretch(1);
    column->addLayout(styleRow);
    // activated reports a choice by the user, so the updater's setCurrentIndex does not write the
    // style back. The style is taken from the item's data, which leaves the order of the entries
    // free.
    connect(borderStyle, &QComboBox::activated, this, [this, calloutID, borderStyle](int index) {
        m_controller.setCalloutBorderStyle(calloutID, VXCalloutBorderStyle(borderStyle->itemData(index).toInt()));
    });
    m_tab.addUpdater([this, calloutID, borderStyle] {
        const auto c = m_controller.callout(calloutID);
        // A missing callout shows "Solid". A style that is not in the list would give index -1 and
        // leave the box blank.
        borderStyle->setCurrentIndex(borderStyle->findData(int(c ? c->borderStyle : VXCalloutBorderStyle::solid)));
    });
    divider();
    auto *colorRow = new QHBoxLayout;
    colorRow->setSpacing(8);
    auto *colorLabel = new QLabel(tr("Border Color"));
    colorLabel->setFixedWidth(110);
    colorRow->addWidget(colorLabel);
    auto *color = new VariantColorSelectorWithHex(
        true,
        [this, calloutID] {
            const auto c = m_controller.callout(calloutID);
            // White stands in for the colour once the callout is gone.
            return c ? c->borderColor : Color::white();
        },
        [this, calloutID](const Color &c) { m_controller.setCalloutBorderColor(calloutID, c); });
    color->setObjectName(QStringLiteral("variant.callouts.borderColor"));
    colorRow->addWidget(color);
    colorRow->addStretch(1);
    column->addLayout(colorRow);
    m_tab.addUpdater([color] { color->refresh(); });
    divider();
    numberRow(rows[3]);
}
