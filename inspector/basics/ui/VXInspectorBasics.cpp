/*
 * Builds the rows of the artboard group once and afterwards keeps them in step with the model
 * through refresh(). User input goes from a widget's signal to the controller, which makes the
 * edit; the way back is InspectorRefresh calling refresh(), which reads the controller's shared
 * values. Remembered copies of what was last shown let refresh() skip widgets whose values have
 * not changed, which protects text being typed and avoids needless refills. While the pickers are
 * being filled, m_filling keeps their handlers from treating the change as a choice. The template
 * library below the group is created, updated and removed by the same refresh.
 */
#include "inspector/basics/ui/VXInspectorBasics.h"

#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "inspector/rows/ui/InspectorRowHeading.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "ui/RichTipContent.h"
#include "ui/TextStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

RichTipContent basicsRowTip(const QString &title, const QString &message, const QString &symbol)
{
    RichTipContent tip;
    tip.title = title;
    tip.message = message;
    tip.icon = symbol;
    tip.eager = true;
    return tip;
}

// Starts a row with its heading and tip and returns it for the caller to append the control. The
// first row passes false for divided, so no line is drawn above it.
QHBoxLayout *addBasicsRow(QVBoxLayout *column, const QString &symbol, const QString &label, const QString &tipTitle,
    const QString &tipMessage, bool divided)
{
    if (divided)
        column->addWidget(inspectorDivider());
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    addInspectorRowHeading(row, symbol, label, basicsRowTip(tipTitle, tipMessage, symbol), InspectorTipForm::infoGlyph);
    // The row joins the column before the caller adds to it, so widgets added later get the group
    // box as their parent through the layout.
    column->addLayout(row);
    return row;
}

// Adds an axis letter and its field to the row and returns the field. The letter's object name is
// derived from the field's, for instance "inspector.basics.width.axis".
QLineEdit *sizeField(QHBoxLayout *row, const QString &axis, const QString &name)
{
    auto *letter = new QLabel(axis);
    letter->setObjectName(name + QStringLiteral(".axis"));
    letter->setFixedWidth(12);
    letter->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(letter, TextStyles::Style::callout);
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setFixedWidth(55);
    row->addWidget(letter);
    row->addWidget(field);
    return field;
}

// Shows the text unless the user is typing in the field.
void showBasicsText(QLineEdit *field, const std::optional<QString> &text, bool mixed, const QString &placeholder)
{
    // The placeholder shows through once the field is empty, which is how a mixed state becomes
    // visible: there is no shared text to put in.
    field->setPlaceholderText(mixed ? QStringLiteral("Mixed") : placeholder);
    // A shared text replaces the content even in a focused field. The focus test below guards just
    // the clearing, so a half-typed entry survives when the artboards stop agreeing.
    if (text) {
        // The same text set again would still move the cursor of a field being typed in.
        if (field->text() != *text)
            field->setText(*text);
    } else if (!field->hasFocus())
        field->clear();
}

} // namespace

// Builds the widgets, connects them and starts the first refresh last. The view model and
// coordinator are copied into the controller, not moved, because the body still needs them.
VXInspectorBasics::VXInspectorBasics(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs, TemplateLibrarySection::Services library,
    QWidget *parent)
    : QWidget(parent)
    , m_controller(viewModel, undo, std::move(artboardIDs))
    , m_controllerUndo(undo)
    , m_name(new QLineEdit)
    , m_preset(new QComboBox)
    , m_camera(new QComboBox)
    , m_overflow(new QCheckBox)
    , m_overflowMixed(new QLabel(QStringLiteral("(Mixed)")))
{
    setObjectName(QStringLiteral("inspector.basics"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(20);
    auto *group = new QGroupBox(tr("Artboard"));
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(8, 12, 8, 8);
    column->setSpacing(16);
    outer->addWidget(group);

    auto *nameRow = addBasicsRow(column, QStringLiteral("pencil.tip"), tr("Name"), tr("Artboard Name"),
        tr("This name helps organize your work and becomes part of the filename when exporting."), false);
    nameRow->addStretch(1);
    m_name->setObjectName(QStringLiteral("inspector.basics.name"));
    m_name->setMaximumWidth(180);
    nameRow->addWidget(m_name);
    // editingFinished comes on Return and on loss of focus, so leaving the field commits it too.
    // The controller's refusal of a blank name is not acted on here.
    connect(m_name, &QLineEdit::editingFinished, this, [this] { m_controller.commitName(m_name->text()); });

    auto *presetRow = addBasicsRow(column, QStringLiteral("star"), tr("Preset"), tr("Size Presets"),
        tr("Choose from predefined artboard sizes optimized for specific platforms and use cases. These presets ensure "
           "your screenshots meet the exact requirements for destinations like the App Store."),
        true);
    presetRow->addStretch(1);
    m_preset->setObjectName(QStringLiteral("inspector.basics.preset"));
    m_preset->setMaximumWidth(200);
    presetRow->addWidget(m_preset);
    // activated is emitted for a choice by the user, not for setCurrentIndex. The handler reads
    // m_width and m_height, which are created further down but exist before a user can choose.
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        if (m_filling)
            return;
        const auto size = m_controller.applyPresetSelection(m_preset->itemData(index).toString());
        // Shows the preset's size at once, without waiting for a refresh. Custom returns no size,
        // so the fields keep their text.
        if (size) {
            m_width->setText(QString::number(size->first));
            m_height->setText(QString::number(size->second));
        }
    });

    auto *sizeRow = addBasicsRow(column, QStringLiteral("arrow.up.backward.and.arrow.down.forward.rectangle"),
        tr("Size"), tr("Artboard Size"),
        tr("Set artboard dimensions in pixels. For best compatibility with destinations like the App Store, we "
           "recommend using the Preset options above rather than custom sizes."),
        true);
    sizeRow->addStretch(1);
    // The size fields are not set in the initialiser list. They have to be created before the
    // first refresh, which writes to them.
    m_width = sizeField(sizeRow, QStringLiteral("w"), QStringLiteral("inspector.basics.width"));
    sizeRow->addSpacing(16);
    m_height = sizeField(sizeRow, QStringLiteral("h"), QStringLiteral("inspector.basics.height"));
    // The axes commit separately, so leaving the width field does not send the height.
    connect(m_width, &QLineEdit::editingFinished, this, [this] { m_controller.commitWidth(m_width->text()); });
    connect(m_height, &QLineEdit::editingFinished, this, [this] { m_controller.commitHeight(m_height->text()); });

    auto *cameraRow = addBasicsRow(column, QStringLiteral("camera"), tr("Camera"), tr("Camera Projection"),
        tr("Perspective offers more accuracy for 3D or angled photorealistic renders, while Orthographic is most "
           "accurate for strictly 2D renders."),
        true);
    cameraRow->addStretch(1);
    m_camera->setObjectName(QStringLiteral("inspector.basics.camera"));
    cameraRow->addWidget(m_camera);
    connect(m_camera, &QComboBox::activated, this, [this](int index) {
        if (m_filling)
            return;
        // The "Mixed" entry is added without data, so its QVariant is invalid and choosing it
        // changes nothing.
        const QVariant data = m_camera->itemData(index);
        if (data.isValid())
            m_controller.chooseCamera(VXCameraProjection(data.toInt()));
    });

    auto *overflowRow = addBasicsRow(column, QStringLiteral("rectangle.portrait.on.rectangle.portrait.angled"),
        tr("Device Overflow"), tr("Device Overflow (Experimental)"),
        tr("Allow 3D devices to extend beyond this artboard and appear on neighboring artboards for seamless "
           "multi\u2011panel designs. Increases GPU/RAM usage. Experimental feature, please report any issues."),
        true);
    m_overflowMixed->setObjectName(QStringLiteral("inspector.basics.overflowMixed"));
    asInspectorCaption(m_overflowMixed);
    overflowRow->addWidget(m_overflowMixed);
    overflowRow->addStretch(1);
    m_overflow->setObjectName(QStringLiteral("inspector.basics.overflow"));
    overflowRow->addWidget(m_overflow);
    // clicked is used rather than toggled because setChecked in refresh() emits toggled, which
    // would write the displayed state back to the artboards.
    connect(m_overflow, &QCheckBox::clicked, this, [this](bool on) { m_controller.setDeviceOverflow(on); });

    // An empty slot kept at the end of the outer layout, so the library can come and go without
    // moving the group.
    m_libraryPlace = new QVBoxLayout;
    m_libraryPlace->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_libraryPlace);

    // These have to be in place before the refresh runs, since that may create the library from
    // them. The view model is copied here because the next statement moves the parameter away.
    m_viewModel = viewModel;
    m_undo = m_controllerUndo;
    m_libraryServices = std::move(library);
    m_refresh = new InspectorRefresh(
        std::move(viewModel), [this] { refresh(); }, this);
    m_refresh->run();
}

// Rebuilds the preset list if its content has changed and then selects the current entry. "Mixed"
// is present just while the presets are mixed, and disabled, so it can be displayed but not
// picked.
void VXInspectorBasics::fillPresets()
{
    struct Entry {
        QString label;
        QString tag;
        bool disabled;
    };
    std::vector<Entry> entries;
    if (m_controller.isPresetMixed())
        entries.push_back({ QStringLiteral("Mixed"), ArtboardBasicsController::mixedPresetTag, true });
    for (const ArtboardSizePreset &preset : ArtboardSizePreset::all())
        entries.push_back({ preset.label, preset.id, m_controller.isPresetBlocked(preset.id) });
    entries.push_back({ QStringLiteral("Custom"), ArtboardBasicsController::customPresetTag, false });
    // Label, tag and enabled state are written out as one string to compare with the last fill. An
    // enabled Custom entry contributes "Custom", a tab, "custom+" and a line break; a blocked
    // entry ends in "-". A preset becoming blocked therefore triggers a refill although the labels
    // are the same.
    QString signature;
    for (const Entry &entry : entries)
        signature += entry.label + u'\t' + entry.tag + (entry.disabled ? u'-' : u'+') + u'\n';

    m_filling = true;
    if (signature != m_presetEntries) {
        m_presetEntries = signature;
        m_preset->clear();
        for (const Entry &entry : entries)
            m_preset->addItem(entry.label, entry.tag);
        // Items are disabled through the combo box's standard model. Should the model be of
        // another type, the cast gives null and the entries stay enabled.
        auto *items = qobject_cast<QStandardItemModel *>(m_preset->model());
        for (int i = 0; i < int(entries.size()); ++i) {
            if (items && entries[size_t(i)].disabled)
                items->item(i)->setEnabled(false);
        }
    }
    // Runs even without a refill, because the selection can change while the list stays the same.
    // The controller reports the mixed tag under the same condition that adds the "Mixed" entry,
    // so that lookup finds it.
    m_preset->setCurrentIndex(m_preset->findData(m_controller.presetSelection()));
    m_filling = false;
}

// Brings the widgets in line with the controller and may run as often as wanted: unchanged values
// leave the text fields and the library as they are.
void VXInspectorBasics::refresh()
{
    const auto number = [](std::optional<qint64> value) -> std::optional<QString> {
        return value ? std::optional(QString::number(*value)) : std::nullopt;
    };
    // Compares with what the model last gave, not with the field's text. If the shared width is
    // 1000 and the user has typed "12", a camera change leaves the pair at 1000 and not mixed, so
    // the "12" stays. The remembered value starts empty, so the first run fills the field.
    const auto sync = [](QLineEdit *field, std::optional<ShownText> &shown, ShownText now, const QString &placeholder) {
        if (shown == now)
            return;
        shown = now;
        showBasicsText(field, now.text, now.mixed, placeholder);
    };
    sync(m_name, m_shownName, { m_controller.sharedName(), m_controller.isNameMixed() }, tr("Artboard Name"));
    sync(m_width, m_shownWidth, { number(m_controller.sharedPixelWidth()), m_controller.isWidthMixed() },
        QStringLiteral("1000"));
    sync(m_height, m_shownHeight, { number(m_controller.sharedPixelHeight()), m_controller.isHeightMixed() },
        QStringLiteral("1000"));
    fillPresets();

    m_filling = true;
    const auto projection = m_controller.sharedCameraProjection();
    // An empty m_cameraMixed differs from both true and false, so the first refresh fills the
    // list. Later refills happen just when the list gains or loses its "Mixed" entry.
    if (m_cameraMixed != !projection) {
        m_cameraMixed = !projection;
        m_camera->clear();
        if (!projection)
            m_camera->addItem(QStringLiteral("Mixed"));
        m_camera->addItem(QStringLiteral("Orthographic"), int(VXCameraProjection::orthographic));
        m_camera->addItem(QStringLiteral("Perspective"), int(VXCameraProjection::perspective));
    }
    // Index 0 is the "Mixed" entry when there is no shared projection; otherwise the entry is
    // found by its stored number, independent of its position.
    m_camera->setCurrentIndex(projection ? m_camera->findData(int(*projection)) : 0);
    m_filling = false;

    // Differing artboards show an unchecked box, which looks the same as a shared "off"; the label
    // beside it tells the two apart.
    m_overflow->setChecked(m_controller.sharedSpanDevicesEnabled().value_or(false));
    m_overflowMixed->setVisible(m_controller.isOverflowMixed());

    // The library is made when it first shows and redrawn only when its inputs change.
    if (!m_controller.showsTemplateLibrary()) {
        // deleteLater waits for the event loop, so the widget is hidden first to disappear at
        // once. Clearing the pointer makes a later refresh build a new library.
        if (m_library) {
            m_library->hide();
            m_library->deleteLater();
            m_library = nullptr;
        }
        return;
    }
    const auto presetID = m_controller.sharedSizePresetID();
    const double aspect = m_controller.artboardAspectRatio();
    // Seventeen significant digits tell any two different doubles apart. The signature is part of
    // the key although update() does not receive it, so a changed purpose redraws the library even
    // at the same preset and ratio. One square artboard without purpose or preset gives
    // "|1|inferred:custom".
    const QString inputs = presetID.value_or(QString()) + u'|' + QString::number(aspect, 'g', 17) + u'|'
        + m_controller.selectedIntentSignature().join(u',');
    if (!m_library) {
        m_library = new TemplateLibrarySection(m_viewModel, m_undo, presetID, aspect, m_libraryServices);
        // The library is created without a parent and gets this widget as its parent when it joins
        // the layout.
        m_libraryPlace->addWidget(m_library);
    } else if (inputs != m_libraryInputs) {
        m_library->update(presetID, aspect);
    }
    m_libraryInputs = inputs;
}
