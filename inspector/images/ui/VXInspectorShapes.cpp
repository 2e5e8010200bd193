/*
 * Shows the shape blocks of one artboard and edits the selected one through the controller.
 * refresh() hands m_tab a layout signature together with rebuild(), which makes the list, the add
 * menus and, through buildControls(), the settings. The controls hold no shape data: their readers
 * look the block up by ID, their writers call the controller, and updaters registered with m_tab
 * bring the widgets in line with the model. Which rows exist depends on the shape's kind and on
 * whether it has a border, so both are part of the signature. Hiding or destroying the tab disarms
 * the drawing tool.
 */
#include "inspector/images/ui/VXInspectorShapes.h"

#include "canvas/VXCanvasViewModel.h"
#include "inspector/images/ui/ImageBlockList.h"
#include "inspector/images/ui/InspectorBlockGroup.h"
#include "inspector/rows/ui/ColorSelectorWithHex.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXShapeKind.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

Color shapeColorAsColor(const VXShapeColor &c)
{
    return Color::rgba(c.r, c.g, c.b, c.a);
}

// The switch's label: a click on it flips the switch, as on the switch itself.
class ShapeToggleLabel final : public QLabel
{
public:
    ShapeToggleLabel(const QString &text, QCheckBox *toggle)
        : QLabel(text)
        , m_toggle(toggle)
    {
    }

protected:
    // Accepting the left press makes the label receive the matching release. Presses of other
    // buttons stay unaccepted and go on to the parent widget.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release counts only inside the label, so dragging off it cancels the click as on a
        // real button. click() emits clicked with the new state, which is the signal toggleRow
        // listens to; setChecked() would not emit it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_toggle->isEnabled())
            m_toggle->click();
        event->accept();
    }

private:
    // Not owned. toggleRow places the switch and its label in the same row of the same column.
    QCheckBox *m_toggle;
};

} // namespace

VXInspectorShapes::VXInspectorShapes(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("inspector.shapes"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_refresh = openImagesShapesTab(
        this, m_layout, m_controller, m_viewModel, std::move(undo), artboardIDs, true, [this] { refresh(); });
}

VXInspectorShapes::~VXInspectorShapes()
{
    // Needed besides hideEvent(): once QWidget's own destructor runs, a hide no longer reaches
    // this class's override. The controller is still alive here, as members are destroyed after
    // this body.
    if (m_controller)
        m_controller->disarmDrawingTool();
}

void VXInspectorShapes::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A tab opened without a single artboard has no controller, and so no tool to disarm.
    if (m_controller)
        m_controller->disarmDrawingTool();
}

QString VXInspectorShapes::layoutSignature() const
{
    // Reads m_controller unchecked, so callers must have tested it, as refresh() does.
    const auto blocks = m_controller->blocks();
    QString signature = QString::number(blocks.empty());
    if (const auto selected = m_controller->selectedBlockID()) {
        signature += selected->toString();
        // Adds what decides the optional rows. A selected shape with a 2 px border gives "0", its
        // ID, "1" and its kind. Going from 2 to 3 px keeps that text, so a border drag does not
        // alter the signature; going to 0 changes the "1" to "0", and the Border Width row has to
        // go.
        for (const VXImageBlock &b : blocks)
            if (b.id == *selected && b.shape)
                signature += QString::number(b.shape->strokeWidthPx > 0) + b.shape->kindRaw;
    }
    return signature;
}

void VXInspectorShapes::refresh()
{
    if (m_tab.isUpdating() || !m_controller || !m_controller->artboard())
        return;
    const qsizetype count = qsizetype(m_controller->blocks().size());
    // The first pass finds m_count at -1 and only stores the count. Later differences are reported
    // before the signature is made, because the report may affect the selection that goes into it.
    if (m_count >= 0 && count != m_count)
        m_controller->listCountChanged(m_count, count);
    m_count = count;
    const QString signature = layoutSignature();
    m_tab.refresh(signature, [this] { rebuild(); });
}

QMenu *VXInspectorShapes::makeAddMenu(QWidget *parent)
{
    // QToolButton::setMenu() does not take ownership, so the menu gets the button as its parent
    // and is deleted with it. That is also why each button has a menu of its own.
    auto *menu = new QMenu(parent);
    menu->addAction(SymbolIcon::icon(QStringLiteral("rectangle.fill")), tr("Rectangle"), this,
        [this] { m_controller->addShape(VXShapeKind::rectangle); });
    menu->addAction(SymbolIcon::icon(QStringLiteral("circle.fill")), tr("Ellipse"), this,
        [this] { m_controller->addShape(VXShapeKind::ellipse); });
    return menu;
}

void VXInspectorShapes::rebuild()
{
    // The old list goes with the replaced content, so the pointer is dropped before anything can
    // read it. It stays null while there are no shapes.
    m_list = nullptr;
    auto *column = m_tab.replace(m_layout, 20);

    auto *plus = new QToolButton;
    plus->setObjectName(QStringLiteral("inspector.addShape"));
    // A click opens the menu straight away, so no clicked handler is connected; the choice arrives
    // through the menu's actions.
    plus->setPopupMode(QToolButton::InstantPopup);
    plus->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    plus->setMenu(makeAddMenu(plus));
    RichTipContent tip;
    tip.title = tr("Add Shape");
    RichTipModifier::attach(plus, tip);
    auto *list = inspectorBlockGroup(column, tr("Shapes"), plus);
    if (m_controller->blocks().empty()) {
        // The empty function means that no click is connected. The button opens the same kind of
        // menu as the header's plus.
        auto *first = inspectorAddBlockButton(
            tr("Add a Shape"), tr("Add Shape"), QStringLiteral("inspector.shapes.addFirst"), this, {});
        first->setPopupMode(QToolButton::InstantPopup);
        first->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        first->setMenu(makeAddMenu(first));
        list->addWidget(first);
    } else {
        // The images tab passes its file picker for replacing here; shapes do not come from a
        // file, so the callback stays empty.
        m_list = new ImageBlockList(*m_controller, {});
        list->addWidget(m_list);
        m_tab.addUpdater([this] { m_list->refresh(); });
    }
    if (const auto selected = m_controller->selectedBlockID()) {
        // The settings box is made inside the loop, so a selected ID that is not among the blocks
        // leaves no empty box behind.
        for (const VXImageBlock &block : m_controller->blocks()) {
            if (block.id == *selected) {
                buildControls(inspectorBlockGroup(column, tr("Shape Settings")), block);
                break;
            }
        }
    }
}

// Expects shown.shape to be set, since it is dereferenced below. shown only decides which rows are
// built and is not kept: the callbacks outlive this call, so they capture the ID and read the
// block anew.
void VXInspectorShapes::buildControls(QVBoxLayout *column, const VXImageBlock &shown)
{
    column->setSpacing(16);
    const QUuid id = shown.id;
    // Every read takes the block as it stands now.
    const auto current = [this, id]() -> std::optional<VXImageBlock> {
        // Gives a copy, or nothing once the block is gone or has no shape. Each reader below
        // therefore needs a fallback value for that case.
        for (const VXImageBlock &b : m_controller->blocks())
            if (b.id == id && b.shape)
                return b;
        return std::nullopt;
    };

    // Fill and border: a switch, its label, and the colour (dimmed while off).
    const auto toggleRow
        = [&](const QString &name, const QString &label, std::function<bool()> isOn, std::function<void(bool)> setOn,
              std::function<Color()> read, std::function<void(const Color &)> write) {
              auto *row = new QHBoxLayout;
              row->setSpacing(10);
              auto *toggle = new QCheckBox;
              toggle->setObjectName(QStringLiteral("inspector.shapes.") + name);
              toggle->setAccessibleName(label);
              auto *text = new ShapeToggleLabel(label, toggle);
              text->setObjectName(QStringLiteral("inspector.shapes.") + name + QStringLiteral("Label"));
              text->setMinimumWidth(50);
              auto *color = new ColorSelectorWithHex(false, std::move(read), std::move(write));
              // The effect belongs to the colour selector once it is set. The raw pointer is kept
              // for the updater, which changes the opacity later.
              auto *dim = new QGraphicsOpacityEffect(color);
              color->setGraphicsEffect(dim);
              color->setObjectName(QStringLiteral("inspector.shapes.") + name + QStringLiteral("Color"));
              row->addWidget(toggle);
              row->addWidget(text);
              row->addWidget(color);
              row->addStretch(1);
              column->addLayout(row);
              // Listens to clicked, not toggled: the updater's setChecked() would emit toggled and
              // write the model's own state back to it.
              connect(toggle, &QCheckBox::clicked, this, [setOn](bool on) { setOn(on); });
              // Captures by value, because the updater runs long after toggleRow and its arguments
              // are gone. The switch follows isOn() and not the last click, so it also shows
              // changes made elsewhere, such as by undo.
              m_tab.addUpdater([toggle, color, dim, isOn] {
                  const bool on = isOn();
                  toggle->setChecked(on);
                  color->setEnabled(on);
                  dim->setOpacity(on ? 1.0 : 0.5);
                  color->refresh();
              });
          };
    // The fill is on when the optional colour holds a value. There is no separate flag, so
    // switching it off leaves no colour in the block to show.
    toggleRow(
        //: Shape fill toggle
        QStringLiteral("fill"), tr("Fill"), [current] { return current() && current()->shape->fill.has_value(); },
        [this, id](bool on) { m_controller->setFillEnabled(id, on); },
        [current] {
            // Without a fill, the dimmed selector shows the controller's default colour.
            const auto b = current();
            return shapeColorAsColor(
                b && b->shape->fill ? *b->shape->fill : VXShapeColor(ImagesShapesController::defaultFill));
        },
        [this, id](const Color &c) { m_controller->setFillColor(id, c); });
    // The border is on when its width is above 0. Its colour is stored apart from the width, so
    // the selector can still show it while the border is off; white appears only when the block is
    // gone.
    toggleRow(
        //: Shape border toggle
        QStringLiteral("border"), tr("Border"), [current] { return current() && current()->shape->strokeWidthPx > 0; },
        [this, id](bool on) { m_controller->setBorderEnabled(id, on); },
        [current] {
            const auto b = current();
            return b ? shapeColorAsColor(b->shape->strokeColor) : Color::white();
        },
        [this, id](const Color &c) { m_controller->setBorderColor(id, c); });

    // Makes one slider row and registers its updater. This helper captures locals by reference, so
    // it may be called only within buildControls(); the callbacks it stores capture by value.
    const auto slider = [&](const QString &name, VXInspectorSliderRow::Config config, std::function<double()> read,
                            std::function<void(double)> write, const QString &dragAction) {
        config.arrowStep = 1;
        std::function<void(bool)> dragging;
        // With an action name, a drag is enclosed by beginShapeInteraction() and
        // endShapeInteraction(), and the name goes in at the end. With an empty name the callback
        // stays empty, and the writer has to name the action itself.
        if (!dragAction.isEmpty())
            dragging = [this, id, dragAction](bool began) {
                if (began)
                    m_controller->beginShapeInteraction(id);
                else
                    m_controller->endShapeInteraction(id, dragAction);
            };
        auto *row = new VXInspectorSliderRow(config, std::move(read), std::move(write), std::move(dragging));
        row->setObjectName(QStringLiteral("inspector.shapes.") + name);
        column->addWidget(row);
        m_tab.addUpdater([row] { row->refresh(); });
        return row;
    };
    // The size comes from the controller in pixels for the block as it stands. A missing block
    // gives 1 by 1, so the limit can still be worked out.
    const auto widthPx = [this, current] { return current() ? m_controller->shapeWidthPx(*current()) : 1.0; };
    const auto heightPx = [this, current] { return current() ? m_controller->shapeHeightPx(*current()) : 1.0; };
    const auto limit = [widthPx, heightPx] { return ImagesShapesController::cornerLimit(widthPx(), heightPx()); };
    const double W = m_controller->artboardWidthPx();
    const double H = m_controller->artboardHeightPx();

    // The range starts at 1, so the slider does not reach 0, which would mean no border; that is
    // the switch's task. The upper end is at least 2, so a tiny shape with a limit of 0.5 still
    // gets the range 1 to 2.
    if (shown.shape->strokeWidthPx > 0)
        slider(
            QStringLiteral("borderWidth"),
            { tr("Border Width"), QStringLiteral("square.dashed"), QStringLiteral("px"),
                { 1, std::max(2.0, limit()) } },
            [current] { return current() ? current()->shape->strokeWidthPx : 1.0; },
            [this, id](double v) { m_controller->setBorderWidth(id, v); }, QStringLiteral("Change Border"));
    // A kind text that is not recognised gives no row, and neither does a kind without corners.
    // The reader caps the stored radius without changing it: 40 stored with a limit of 25 is shown
    // as 25.
    if (const auto kind = shapeKindFromString(shown.shape->kindRaw); kind && hasCornerRadius(*kind))
        slider(
            QStringLiteral("cornerRadius"),
            { tr("Corner Radius"), QStringLiteral("square.on.square.dashed"), QStringLiteral("px"), { 0, limit() } },
            [current, limit] { return current() ? std::min(current()->shape->cornerRadiusPx, limit()) : 0.0; },
            [this, id](double v) { m_controller->setCornerRadius(id, v); }, QStringLiteral("Change Corner Radius"));
    column->addWidget(inspectorDivider());
    // Goes up to twice the artboard's width: 1 to 2000 for 1000 px. The reader rounds for display
    // only, so a width of 120.4 shows as 120 and stays as it is.
    slider(
        QStringLiteral("width"),
        { tr("Width"), QStringLiteral("arrow.left.and.right"), QStringLiteral("px"), { 1, std::max(2.0, 2 * W) } },
        [widthPx] { return std::round(widthPx()); }, [this, id](double v) { m_controller->setShapeWidth(id, v); },
        QStringLiteral("Resize Shape"));
    // The upper end also covers the shape's present height. With an artboard 500 px high and a
    // shape of 1200.4 px it is 1201 and not 1000, so the current value lies within the range.
    slider(
        QStringLiteral("height"),
        { tr("Height"), QStringLiteral("arrow.up.and.down"), QStringLiteral("px"),
            { 1, std::max({ 2.0, 2 * H, std::ceil(heightPx()) }) } },
        [heightPx] { return std::round(heightPx()); }, [this, id](double v) { m_controller->setShapeHeight(id, v); },
        QStringLiteral("Resize Shape"));
    column->addWidget(inspectorDivider());

    // name gives the object name and title the visible label. Only the rotation has snaps: 1, or
    // 15 and 45 with the modifier keys.
    const struct {
        const char *name;
        const char *title;
        const char *icon;
        const char *unit;
        ImagesShapesController::Field field;
        InspectorSliderRowRules::Range range;
        std::optional<double> dragSnap, shiftSnap, shiftOptionSnap;
        const char *action;
    } placement[] = {
        { "x", "X", "arrow.left.and.right", "%", &VXImageBlock::xPct, { -100, 200 }, {}, {}, {}, "Move Shape" },
        { "y", "Y", "arrow.up.and.down", "%", &VXImageBlock::yPct, { -100, 200 }, {}, {}, {}, "Move Shape" },
        { "rotation", "Rotation", "rotate.right", "°", &VXImageBlock::rotationDeg, { 0, 360 }, 1, 15, 45,
            "Rotate Shape" },
        { "opacity", "Opacity", "circle.lefthalf.filled", "%", &VXImageBlock::opacity, { 0, 100 }, {}, {}, {},
            "Adjust Shape Opacity" },
    };
    for (const auto &entry : placement) {
        VXInspectorSliderRow::Config config;
        config.title = tr(entry.title);
        config.icon = QString::fromLatin1(entry.icon);
        config.unit = QString::fromUtf8(entry.unit);
        config.range = entry.range;
        config.dragSnap = entry.dragSnap;
        config.shiftSnap = entry.shiftSnap;
        config.shiftOptionSnap = entry.shiftOptionSnap;
        // The table is local and ends with this function, so the member pointer and the action
        // text are copied for the callbacks.
        const auto field = entry.field;
        const QString action = QString::fromLatin1(entry.action);
        // The last argument is empty because setTransform() already gets the action name with each
        // value.
        slider(
            QString::fromLatin1(entry.name), config, [current, field] { return current() ? (*current()).*field : 0.0; },
            [this, id, field, action](double v) { m_controller->setTransform(id, field, v, action); }, {});
    }
}
