/*
 * Builds the callout part of the inspector and keeps it in step with the device through a
 * controller. A refresh compares a key of the structural state with the key of the last build: a
 * different key replaces the whole content widget, an equal one runs the refresh functions that
 * the editor rows registered. Controls are bound to a callout by its id, not to a copy of it.
 * Adding and editing go through a crop sheet, shown by a replaceable presenter, whose callback
 * passes the result to the controller. The outer layout has to exist before the first refresh,
 * since each rebuild adds its content there.
 */
#include "inspector/callouts/ui/VXCalloutsArea.h"

#include "inspector/callouts/ui/CalloutPositionControls.h"
#include "inspector/callouts/ui/VXCalloutCropSheet.h"
#include "inspector/devices/ui/DeviceColorSelectorWithHex.h"
#include "inspector/devices/ui/VXDuoScreenControls.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/frame/ui/InspectorTabContent.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "inspector/rows/ui/InspectorRowHeading.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "model/devices/CalloutScreenQuarterTurns.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ProductLinks.h"
#include "ui/MeasuredLabel.h"
#include "ui/RichTip.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"
#include "ui/TipInline.h"
#include "ui/illustrations/CalloutIllustration.h"
#include "ui/illustrations/IllustrationView.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Has the reader deliver a reduced image, so that the pixmap stays small however large the
// screenshot is. The longer side becomes 56, twice what a row shows: 1000 x 2000 is read as 28 x
// 56, and the row brings that to 14 x 28. A missing or remote URL and an unreadable image all give
// a null pixmap, for which the row leaves the picture out.
QPixmap calloutThumbnail(const std::optional<QUrl> &url)
{
    if (!url || !url->isLocalFile())
        return {};
    QImageReader reader(url->toLocalFile());
    // The size can be unknown before decoding. The image is then read unscaled and the row's own
    // scaling brings it down.
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(56, 56, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

// The combo box lists these in this order but stores the enum value with each entry, so reordering
// them changes nothing else. A style without an entry here would leave the box with no choice
// shown.
const struct {
    VXCalloutBorderStyle style;
    const char *title;
} calloutBorderOptions[] = {
    { VXCalloutBorderStyle::none, "None" },
    { VXCalloutBorderStyle::solid, "Solid" },
    { VXCalloutBorderStyle::glow, "Glow" },
    { VXCalloutBorderStyle::liquidGlass, "Liquid Glass" },
};

} // namespace

// The controller is initialised with a copy of viewModel because the body still needs the pointer
// for the refresher, which takes it over at the end.
VXCalloutsArea::VXCalloutsArea(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
    QUuid artboardID, QUuid modelID, Presenter present, QWidget *parent)
    : QWidget(parent)
    , m_controller(viewModel, std::move(undo), artboardID, modelID)
    , m_present(std::move(present))
{
    setObjectName(QStringLiteral("inspector.devices.callouts"));
    // open() returns at once, so the two functions that present a sheet come back while it is
    // still up, and the result arrives later through the sheet's callback.
    if (!m_present)
        m_present = [](VXCalloutCropSheet *sheet) { sheet->open(); };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_controller.showGroup();
    m_refresh = new InspectorRefresh(
        std::move(viewModel), [this] { refresh(); }, this);
    m_refresh->run();
}

// Style values, position and border are left out of the key. A change to them therefore keeps the
// widgets, and a slider is not replaced in the middle of a drag.
QString VXCalloutsArea::shape() const
{
    // What needs new widgets: the callouts, their order, their pictures and displays, the
    // selection and the device's screen images.
    QString key;
    const auto device = m_controller.device();
    if (device) {
        for (const auto role : allScreenRoles())
            key += device->screenImageURL(role).value_or(QUrl()).toString() + u'|';
    }
    for (const VXCallout &callout : m_controller.callouts())
        key += callout.id.toString() + toString(callout.screenRole) + callout.imageURL.value_or(QUrl()).toString();
    // No selection adds the text of the null id, so gaining or losing a selection changes the key
    // as well.
    key += u'#' + m_controller.selectedCalloutID().value_or(QUuid()).toString();
    return key;
}

// Brings the widgets up to date at the lowest cost: new widgets when the key differs or nothing
// has been built yet, otherwise new values in the existing ones.
void VXCalloutsArea::refresh()
{
    const int count = int(m_controller.callouts().size());
    // A changed count, such as 3 to 2 after a deletion, can leave the selection on a callout that
    // is gone. The repair has to come before shape(), because the key contains the selection. The
    // initial count of -1 skips this on the first run.
    if (m_count >= 0 && count != m_count)
        m_controller.repairCalloutSelection();
    m_count = count;
    const QString now = shape();
    if (now != m_shape || !m_content) {
        m_shape = now;
        // Asked of the old content before rebuild() replaces m_content; the answer is then applied
        // to the new content, so that keyboard use can go on across the exchange.
        const QString keyboardList = InspectorTabContent::keyboardList(m_content);
        rebuild();
        InspectorTabContent::giveKeyboardBack(m_content, keyboardList);
        return;
    }
    // With no callouts or no selected one this loop is empty, because buildEditor alone registers
    // refreshers.
    for (const auto &refresher : m_refreshers)
        refresher();
}

void VXCalloutsArea::rebuild()
{
    // The refreshers hold plain pointers to rows of the old content, so they have to go before
    // those rows do. The two widget pointers are cleared for the same reason; m_list stays null in
    // the empty state.
    m_refreshers.clear();
    m_add = nullptr;
    m_list = nullptr;
    if (m_content) {
        // A rebuild can start from a signal of a widget inside this content, so deletion waits for
        // the event loop. Hiding it first keeps the old and the new content from showing together
        // until then.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (m_controller.callouts().empty())
        buildEmptyState(column);
    else
        buildList(column);
    layout()->addWidget(m_content);
}

// Turns either kind of button into the add control: a click asks for a callout directly on a
// device with one screen, while a foldable device gets a menu to choose the screen. The enabled
// state is worked out here once and stays current because the screen image URLs are part of
// shape(), so a new or removed image builds a new button.
QAbstractButton *VXCalloutsArea::makeAddControl(QAbstractButton *button)
{
    button->setObjectName(QStringLiteral("inspector.addCallout"));
    const auto device = m_controller.device();
    const bool foldable = m_controller.isFoldable();
    const bool inner = device && device->screenImageURL(VXScreenRole::primary).has_value();
    // A cover image counts on a foldable device alone. Elsewhere the button depends on the primary
    // image.
    const bool cover = foldable && device->screenImageURL(VXScreenRole::cover).has_value();
    const bool any = inner || cover;
    button->setEnabled(any);
    button->setToolTip(any ? tr("Add Callout") : tr("Add a screen image first."));
    // With a menu set, the button opens it instead of acting on a click, so clicked is not
    // connected here. The menu is a child of the button and goes with it at the next rebuild.
    if (foldable) {
        auto *menu = new QMenu(button);
        QAction *innerAction = menu->addAction(tr("Inner screen"));
        innerAction->setEnabled(inner);
        connect(innerAction, &QAction::triggered, this, [this] { requestCallout(VXScreenRole::primary); });
        QAction *coverAction = menu->addAction(tr("Cover screen"));
        coverAction->setEnabled(cover);
        connect(coverAction, &QAction::triggered, this, [this] { requestCallout(VXScreenRole::cover); });
        // QAbstractButton has no setMenu, so the concrete type has to be found. The tool button
        // also needs InstantPopup, as its default mode opens the menu after a held press.
        if (auto *tool = qobject_cast<QToolButton *>(button)) {
            tool->setMenu(menu);
            tool->setPopupMode(QToolButton::InstantPopup);
        } else if (auto *push = qobject_cast<QPushButton *>(button)) {
            push->setMenu(menu);
        }
    } else {
        connect(button, &QAbstractButton::clicked, this, [this] { requestCallout(VXScreenRole::primary); });
    }
    return button;
}

// Shown while the device has no callouts. There is no list and no editor here, so the add button
// is the one way on; the first callout changes the key and brings buildList instead.
void VXCalloutsArea::buildEmptyState(QVBoxLayout *column)
{
    auto *box = new DevicesGroupBox(tr("Callouts"));
    box->setObjectName(QStringLiteral("inspector.calloutsEmpty"));
    auto *inner = new QVBoxLayout(box);
    inner->setSpacing(16);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    auto scene = std::make_unique<CalloutIllustration>();
    scene->presentation = IllustrationScene::Presentation::square;
    scene->cropped = false;
    scene->animated = true;
    scene->frame = 2.5;
    auto *picture = new IllustrationView(std::move(scene), QSize(52, 52));
    picture->setObjectName(QStringLiteral("inspector.calloutIllustration"));
    line->addWidget(picture, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *title = new MeasuredLabel(tr("Call out a detail"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    const QString message
        = QStringLiteral("Draw attention to what matters most with floating callouts that highlight UI details.");
    auto *explanation = new MeasuredLabel;
    explanation->setObjectName(QStringLiteral("inspector.calloutsExplanation"));
    explanation->setWordWrap(true);
    // The link is optional. Without one the same message stands alone as plain text, so that
    // nothing in it is read as markup.
    if (const auto help = ProductLinks::shipped().url(ProductLinks::Link::CalloutsHelp)) {
        explanation->setOpenExternalLinks(true);
        TipInline::showArrowLink(explanation, message, *help, tr("Learn more"));
    } else {
        explanation->setTextFormat(Qt::PlainText);
        explanation->setText(message);
        explanation->setForegroundRole(QPalette::PlaceholderText);
        TextStyles::apply(explanation, TextStyles::Style::subheadline);
    }
    texts->addWidget(explanation);
    line->addLayout(texts, 1);
    inner->addLayout(line);
    m_add = makeAddControl(new QPushButton(tr("Add Callout")));
    QFont addFont = TextStyles::font(TextStyles::Style::subheadline, m_add->font());
    addFont.setWeight(QFont::Medium);
    m_add->setFont(addFont);
    inner->addWidget(m_add);
    column->addWidget(box);
}

// Fills the list completely before connecting its selection signal. Selecting the current row
// during the fill would otherwise run the handler while rows are still being added.
void VXCalloutsArea::buildList(QVBoxLayout *column)
{
    auto *box = new DevicesGroupBox;
    auto *inner = new QVBoxLayout(box);
    inner->setSpacing(12);
    auto *header = new QHBoxLayout;
    auto *caption = asInspectorCaption(new MeasuredLabel(tr("Callouts")));
    caption->setObjectName(QStringLiteral("inspector.calloutsCaption"));
    header->addWidget(caption);
    header->addStretch(1);
    auto *plus = new QToolButton;
    plus->setIcon(SymbolIcon::icon(QStringLiteral("plus"), palette().color(QPalette::PlaceholderText)));
    plus->setAutoRaise(true);
    m_add = makeAddControl(plus);
    header->addWidget(m_add);
    inner->addLayout(header);

    const auto device = m_controller.device();
    const bool foldable = m_controller.isFoldable();
    const auto callouts = m_controller.callouts();
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("inspector.calloutList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The height follows the number of callouts and is set at build time. That is enough, since
    // adding or removing one changes the key.
    m_list->setFixedHeight(CalloutListController::listHeight(int(callouts.size())));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    int number = 0;
    for (const VXCallout &callout : callouts) {
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, callout.id);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("inspector.calloutRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 2, 4, 2);
        const QPixmap thumbnail = calloutThumbnail(callout.imageURL);
        if (!thumbnail.isNull()) {
            auto *picture = new QLabel;
            picture->setObjectName(QStringLiteral("inspector.calloutThumbnail"));
            picture->setFixedSize(28, 28);
            picture->setAlignment(Qt::AlignCenter);
            picture->setPixmap(thumbnail.scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            line->addWidget(picture);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new MeasuredLabel(tr("Callout %1").arg(++number));
        title->setObjectName(QStringLiteral("inspector.calloutTitle"));
        TextStyles::apply(title, TextStyles::Style::subheadline);
        texts->addWidget(title);
        const auto addCaption = [&](const QString &text, const char *name) {
            auto *label = asInspectorCaption(new MeasuredLabel(text));
            label->setObjectName(QLatin1String(name));
            texts->addWidget(label);
        };
        // The screen is named where it could be in doubt: for each callout of a foldable device,
        // and for a cover callout on a device that is not foldable. A primary callout on an
        // ordinary device shows its number alone.
        if (foldable || callout.screenRole == VXScreenRole::cover)
            addCaption(CalloutListController::displayLabel(callout.screenRole), "inspector.calloutDisplay");
        if (callout.screenRole == VXScreenRole::cover && !m_controller.sourceImageAvailable(callout))
            addCaption(tr("Hidden · cover screen unavailable"), "inspector.calloutHidden");
        line->addLayout(texts, 1);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("inspector.removeCallout"));
        remove->setIcon(
            SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), palette().color(QPalette::PlaceholderText)));
        remove->setAutoRaise(true);
        remove->setAccessibleName(tr("Remove callout"));
        RichTip::attach(remove, tr("Remove callout"));
        // Copied because callout refers into a local vector that no longer exists when the button
        // is clicked.
        const QUuid id = callout.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { m_controller.deleteCallout(id); });
        line->addWidget(remove);
        item->setSizeHint(QSize(0, 36));
        m_list->setItemWidget(item, row);
        if (m_controller.selectedCalloutID() == id) {
            item->setSelected(true);
            // The arrow keys go on from the selected row of the new rows.
            m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    }
    // An empty selection is ignored, so the controller keeps its callout. A row that is already
    // the controller's choice is ignored too, which avoids a needless rebuild. Should another
    // refresh run before the queued one, the queued one finds an equal key and just rereads the
    // values.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const auto items = m_list->selectedItems();
        if (items.isEmpty())
            return;
        const QUuid id = items.front()->data(Qt::UserRole).toUuid();
        if (m_controller.selectedCalloutID() == id)
            return;
        m_controller.select(id);
        // Rebuilt once the selection signal has returned: the list is being deleted.
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    });
    // The position arrives in the viewport's coordinates, which is why both itemAt and the mapping
    // to the screen use it that way. A click below the last row opens nothing. popup() does not
    // block, so the menu deletes itself on closing.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (QListWidgetItem *item = m_list->itemAt(at)) {
            QMenu *menu = rowMenu(item->data(Qt::UserRole).toUuid(), m_list);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_list->viewport()->mapToGlobal(at));
        }
    });
    inner->addWidget(m_list);

    if (const auto selected = m_controller.selectedCallout()) {
        inner->addWidget(inspectorDivider());
        buildEditor(inner, selected->id);
    }
    (void)device;
    column->addWidget(box);
}

// Each action carries the id by value and acts on that callout, whatever the controller's
// selection is by the time it is triggered. The menu belongs to the given parent unless the caller
// arranges an earlier deletion.
QMenu *VXCalloutsArea::rowMenu(const QUuid &calloutID, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("inspector.calloutMenu"));
    connect(menu->addAction(tr("Copy Style to All Callouts")), &QAction::triggered, this,
        [this, calloutID] { m_controller.copyCalloutStyleToAll(calloutID); });
    connect(menu->addAction(tr("Set as Default for New Callouts")), &QAction::triggered, this,
        [this, calloutID] { m_controller.saveDefaultCalloutStyle(calloutID); });
    menu->addSeparator();
    connect(menu->addAction(tr("Delete")), &QAction::triggered, this,
        [this, calloutID] { m_controller.deleteCallout(calloutID); });
    return menu;
}

// Builds the controls for one callout. Each control that shows a value also leaves a refresher, so
// that a change made elsewhere, such as an undo, can reach it without a rebuild.
void VXCalloutsArea::buildEditor(QVBoxLayout *column, const QUuid &calloutID)
{
    auto *editor = new QWidget;
    editor->setObjectName(QStringLiteral("inspector.calloutStyle"));
    auto *rows = new QVBoxLayout(editor);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    auto *area = new QHBoxLayout;
    addInspectorRowHeading(area, QStringLiteral("crop"), tr("Callout Area"));
    area->addStretch(1);
    auto *edit = new QPushButton(tr("Edit"));
    edit->setObjectName(QStringLiteral("inspector.editCalloutCrop"));
    const auto selected = m_controller.callout(calloutID);
    edit->setEnabled(selected && m_controller.sourceImageAvailable(*selected));
    connect(edit, &QPushButton::clicked, this, [this] { editSelectedCallout(); });
    area->addWidget(edit);
    rows->addLayout(area);
    rows->addWidget(inspectorDivider());

    // Makes a slider row that reads and writes one field through the controller. The field is
    // copied into the callbacks, as they outlive this call. The object name drops the spaces of
    // the untranslated title: Corner Radius gives inspector.callout.CornerRadius.
    const auto addField = [&](const CalloutListController::FieldRow &fieldRow) {
        VXInspectorSliderRow::Config config;
        config.title = tr(fieldRow.title);
        config.range = { fieldRow.lower, fieldRow.upper };
        config.arrowStep = fieldRow.arrowStep;
        config.placeholder = QLatin1String(fieldRow.placeholder);
        config.fractionDigits = fieldRow.fractionDigits;
        config.fieldWidth = 80;
        const auto field = fieldRow.field;
        auto *row = new VXInspectorSliderRow(
            config, [this, calloutID, field] { return m_controller.fieldValue(calloutID, field); },
            [this, calloutID, field](double value) { m_controller.setFieldValue(calloutID, field, value); });
        row->setObjectName(QStringLiteral("inspector.callout.") + QString::fromLatin1(fieldRow.title).remove(u' '));
        m_refreshers.push_back([row] { row->refresh(); });
        rows->addWidget(row);
    };
    const auto &fields = CalloutListController::fieldRows();
    // Stops one short, because the last field is placed below the border color. With four fields,
    // 0 to 2 come here and 3 comes later. The table needs at least one entry for that last row.
    for (size_t i = 0; i + 1 < fields.size(); ++i)
        addField(fields[i]);

    rows->addWidget(inspectorDivider());
    auto *position
        = new CalloutPositionControls([this, calloutID](int axis) { return m_controller.position(calloutID, axis); },
            [this, calloutID](int axis, double value) { m_controller.setPosition(calloutID, axis, value); });
    m_refreshers.push_back([position] { position->refresh(); });
    rows->addWidget(position);

    rows->addWidget(inspectorDivider());
    auto *borderLine = new QHBoxLayout;
    borderLine->setSpacing(8);
    borderLine->addWidget(new MeasuredLabel(tr("Border Style")));
    borderLine->addStretch(1);
    auto *border = new QComboBox;
    border->setObjectName(QStringLiteral("inspector.calloutBorderStyle"));
    for (const auto &option : calloutBorderOptions)
        border->addItem(QLatin1String(option.title), int(option.style));
    // Blocks the box's signals while the model's value is shown. Writing back hangs on activated,
    // which Qt emits for a user's choice and not for setCurrentIndex, so a refresh does not turn
    // into an edit.
    const auto showBorder = [this, border, calloutID] {
        const QSignalBlocker blocker(border);
        border->setCurrentIndex(border->findData(int(m_controller.borderStyle(calloutID))));
    };
    showBorder();
    m_refreshers.push_back(showBorder);
    connect(border, &QComboBox::activated, this, [this, border, calloutID](int index) {
        m_controller.setBorderStyle(calloutID, VXCalloutBorderStyle(border->itemData(index).toInt()));
    });
    borderLine->addWidget(border);
    rows->addLayout(borderLine);

    rows->addWidget(inspectorDivider());
    auto *colorLine = new QHBoxLayout;
    colorLine->setSpacing(8);
    colorLine->addWidget(new MeasuredLabel(tr("Border Color")));
    colorLine->addStretch(1);
    auto *color = new DeviceColorSelectorWithHex(
        true, QStringLiteral("inspector.colorHex"), [this, calloutID] { return m_controller.borderColor(calloutID); },
        [this, calloutID](const Color &value) { m_controller.setBorderColor(calloutID, value); });
    m_refreshers.push_back([color] { color->refresh(); });
    colorLine->addWidget(color);
    rows->addLayout(colorLine);
    rows->addWidget(inspectorDivider());
    addField(fields.back());

    rows->addWidget(inspectorDivider());
    auto *copy = new QPushButton(SymbolIcon::icon(QStringLiteral("paintbrush")), tr("Copy Style to All Callouts"));
    copy->setObjectName(QStringLiteral("inspector.copyCalloutStyle"));
    TextStyles::apply(copy, TextStyles::Style::subheadline);
    RichTip::attach(copy,
        tr("Apply this callout's Altitude, Corner Radius, Scale, and Border settings to every callout in the "
           "document"));
    connect(copy, &QPushButton::clicked, this, [this, calloutID] { m_controller.copyCalloutStyleToAll(calloutID); });
    rows->addWidget(copy);
    column->addWidget(editor);
}

// Gives null when the controller refuses the request or there is no device. The sheet deletes
// itself on closing, so the returned pointer is good until then.
VXCalloutCropSheet *VXCalloutsArea::requestCallout(VXScreenRole role)
{
    const auto request = m_controller.requestNewCallout(role);
    const auto device = m_controller.device();
    if (!request || !device)
        return nullptr;
    const int turns = calloutScreenQuarterTurns(device->rotationEuler()).quarterTurns;
    const QString label = m_controller.isFoldable() ? CalloutListController::displayLabel(role) : QString();
    // The request is captured by value, since the callback runs after this function has returned.
    // The sheet is a child of this area and goes with it, which keeps the captured this valid.
    auto *sheet = new VXCalloutCropSheet(
        request->imageURL, std::nullopt, label, turns,
        [this, request = *request](const VXCallout &callout) { m_controller.addCallout(callout, request); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_present(sheet);
    return sheet;
}

// Unlike a new callout, this passes the existing one to the sheet and returns the result through
// updateCalloutRegion. The image check comes first because the screen image URL is dereferenced
// below without another test.
VXCalloutCropSheet *VXCalloutsArea::editSelectedCallout()
{
    const auto selected = m_controller.selectedCallout();
    const auto device = m_controller.device();
    if (!selected || !device || !m_controller.sourceImageAvailable(*selected))
        return nullptr;
    const int turns = calloutScreenQuarterTurns(device->rotationEuler()).quarterTurns;
    const QString label
        = m_controller.isFoldable() ? CalloutListController::displayLabel(selected->screenRole) : QString();
    auto *sheet = new VXCalloutCropSheet(
        *device->screenImageURL(selected->screenRole), selected, label, turns,
        [this](const VXCallout &edited) { m_controller.updateCalloutRegion(edited); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_present(sheet);
    return sheet;
}
