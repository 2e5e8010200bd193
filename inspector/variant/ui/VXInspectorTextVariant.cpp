/*
 * Edits the text blocks of a variant: a card links the styles to the source, a list picks a block,
 * and three sections below edit its content, style and position through m_controller. refresh()
 * first reconciles the selection with the canvas, then passes layoutSignature() and rebuild() to
 * m_tab. The build methods register updaters that read the selected block afresh, so most values
 * can change without new widgets. Typed text goes to the controller as it is entered and is
 * committed when the editor loses focus or this tab is destroyed.
 */
#include "inspector/variant/ui/VXInspectorTextVariant.h"

#include "canvas/VXCanvasViewModel.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "inspector/rows/ui/InspectorPlaceholder.h"
#include "inspector/rows/ui/InspectorRowHeading.h"
#include "inspector/rows/ui/LinkedToSourceLock.h"
#include "inspector/rows/ui/VariantColorSelectorWithHex.h"
#include "inspector/text/ui/FontFamilyMenu.h"
#include "inspector/variant/VariantInspectorController.h"
#include "inspector/variant/ui/VariantCard.h"
#include "inspector/variant/ui/VariantGroup.h"
#include "inspector/variant/ui/VariantNumericField.h"
#include "model/core/VXArtboard.h"
#include "model/fonts/FontCatalogLoader.h"
#include "ui/GMUndoManagedMultilineTextEditor.h"
#include "ui/InkToggleStyle.h"
#include "ui/RichTipContent.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"
#include "ui/UiServices.h"
#include "ui/VXArtboardInteractionSlider.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Shared by the style and the position sections, which are locked by the same flag.
const QString variantTextLockMessage
    = QStringLiteral("Disable “Link text styles to source” to customize these controls.");

// A unit after a number field, in the secondary style.
QLabel *variantUnitLabel(const QString &unit)
{
    // Names a palette role instead of a colour, so the label follows a change of the palette.
    auto *label = new QLabel(unit);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The stroke width field: the arrow keys step the width, by ten with Shift.
class VariantStrokeWidthField final : public QLineEdit
{
public:
    using Step = std::function<QString(const QString &text, int direction, bool shift)>;

    // The step function gets the present text, a direction and the Shift state, writes the new
    // width and returns the text to show.
    explicit VariantStrokeWidthField(Step step)
        : m_step(std::move(step))
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int direction = InspectorSliderRowRules::arrowDirection(event->key());
        // Zero means the key is not a stepping arrow, so typing, deleting and Return keep
        // QLineEdit's own behaviour.
        if (direction == 0) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        setText(m_step(text(), direction, event->modifiers().testFlag(Qt::ShiftModifier)));
        // The step has already written this width. Marked as untouched, the text is not committed
        // a second time when the field loses focus.
        setModified(false);
        event->accept();
    }

private:
    Step m_step;
};

} // namespace

// Taking over the canvas's selection comes before its block is remembered, so the first refresh
// sees no change there and does not follow the canvas again. The font menu's lambdas ask
// m_controller each time they run, which makes them work for whichever block is selected. m_links
// is a reference and must outlive this widget.
VXInspectorTextVariant::VXInspectorTextVariant(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, VariantInspectorController &links, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_links(links)
    , m_controller(viewModel, std::move(undo), links.artboardIDs())
    , m_layout(new QVBoxLayout(this))
    , m_fontMenu(
          [this] {
              const auto block = m_controller.selectedBlock();
              return block ? block->fontFamily : QString();
          },
          [this](const QString &family) { m_controller.setFontFamily(family); }, this)
{
    setObjectName(QStringLiteral("variant.text"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    FontCatalogLoader::shared()->loadIfNeeded();
    m_controller.adoptCanvasSelection();
    m_lastCanvasBlock = m_viewModel->activeTextBlockID();
    m_refresh = new InspectorRefresh(
        m_viewModel, [this] { refresh(); }, this);
    m_refresh->run();
}

InspectorFontFamilyBrowserSheet *VXInspectorTextVariant::fontBrowser() const
{
    return m_fontMenu.browser();
}

VXInspectorTextVariant::~VXInspectorTextVariant()
{
    // Text typed while the editor still has focus has not been committed by the focus handler, so
    // closing the tab at that moment has to do it.
    m_controller.commitText();
}

// Lists what the build methods settle once: the blocks with their roles, the selected block, its
// side padding mode and the lock. Two blocks "Title" and "Body", the second selected and the
// styles linked, give the board's id, id and "Title", id and "Body", a bar, the second id, the
// mode's number and "1". Sizes, colours and similar values are left out because updaters show
// them; including them would tie a rebuild to each step of a slider.
QString VXInspectorTextVariant::layoutSignature() const
{
    const auto board = m_controller.artboard();
    // Several variants and no artboard at all need different contents, so they must not share a
    // signature.
    if (!board)
        return m_controller.severalVariants() ? QStringLiteral("several") : QString();
    QString signature = board->id().toString();
    // The role belongs here because it is the row's label, which buildBlocks() sets once and no
    // updater changes.
    for (const VXTextBlock &b : m_controller.blocks())
        signature += b.id.toString() + b.role;
    if (const auto block = m_controller.selectedBlock()) {
        signature += QStringLiteral("|") + block->id.toString();
        // The mode decides whether buildPosition() makes one side row or two.
        signature += QString::number(int(block->sidePaddingMode));
    }
    signature += QString::number(m_controller.stylesLocked());
    return signature;
}

// Settles the selection before the signature is taken, since the selected block is part of it. The
// canvas wins when its active block has changed since the last look; otherwise the choice made in
// this tab's list stands.
void VXInspectorTextVariant::refresh()
{
    // Signals sent while m_tab updates the widgets must not start another refresh inside the
    // first.
    if (m_tab.isUpdating())
        return;
    if (m_viewModel->activeTextBlockID() != m_lastCanvasBlock) {
        m_lastCanvasBlock = m_viewModel->activeTextBlockID();
        m_controller.followCanvas();
    }
    // A deleted block gives way to the first.
    if (m_controller.selectedID() && !m_controller.selectedBlock()) {
        // The stale id is cleared first, so ensureSelection() starts from no selection and not
        // from a block that is gone.
        m_controller.select(std::nullopt);
        m_controller.ensureSelection();
    }
    // Read again because the calls above may have moved the canvas's active block. Without this,
    // the tab's own move would look like a new choice on the canvas at the next refresh.
    m_lastCanvasBlock = m_viewModel->activeTextBlockID();
    m_tab.refresh(layoutSignature(), [this] { rebuild(); });
}

// Three outcomes besides the full tab: several variants get the card alone, no artboard gives an
// empty column, and blocks without a selected one get the card, the list and a placeholder. The
// three editing sections are built just with a selected block.
void VXInspectorTextVariant::rebuild()
{
    // These point into the widgets about to be replaced, so they are cleared first. Later code may
    // find them null, depending on which sections are built.
    m_list = nullptr;
    m_editor = nullptr;
    m_card = nullptr;
    auto *column = m_tab.replace(m_layout, 20);
    if (m_controller.severalVariants()) {
        buildCard(column);
        return;
    }
    if (!m_controller.artboard())
        return;
    buildCard(column);
    buildBlocks(column);
    if (m_controller.selectedBlock()) {
        buildContent(column);
        buildStyle(column);
        buildPosition(column);
    } else if (!m_controller.blocks().empty()) {
        // Without any blocks buildBlocks() already shows its own message, so the placeholder is
        // kept for a list in which nothing is chosen.
        addInspectorPlaceholder(column, QStringLiteral("variant.text.emptyState"),
            QStringLiteral("character.cursor.ibeam"), tr("Select a text block above to edit it"));
    }
}

void VXInspectorTextVariant::buildCard(QVBoxLayout *column)
{
    const VariantCard::Texts texts { tr("Inherited Style"),
        tr("Style is inherited from the source localization artboard."), tr("Link text styles to source"),
        QStringLiteral("variant.linkTextStyles") };
    m_card = VariantCard::forLink(
        texts, m_links, m_viewModel, VariantInspectorController::Link::textStyles, m_controller.severalVariants());
    column->addWidget(m_card);
    // Reads m_card when it runs, so it needs the member to be set for as long as this updater is
    // registered.
    m_tab.addUpdater([this] { m_card->refresh(); });
}

// Fills the rows without marking one. The selection is set by the updater, so a change that comes
// from the canvas and the first display take the same path.
void VXInspectorTextVariant::buildBlocks(QVBoxLayout *column)
{
    auto *group = variantGroup(column, tr("Text Blocks"), 16);
    const auto blocks = m_controller.blocks();
    if (blocks.empty()) {
        auto *none = new QLabel(tr("No text blocks. Add text in the source localization."));
        none->setObjectName(QStringLiteral("variant.text.noBlocks"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        none->setMinimumHeight(120);
        asInspectorCaption(none);
        group->addWidget(none);
        return;
    }
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("variant.text.blockList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setIconSize(QSize(14, 14));
    // Two blocks give 66, three give 99, and four would give 132 but are held at 120, after which
    // the list scrolls.
    m_list->setFixedHeight(std::max(66, std::min(120, 33 * int(blocks.size()))));
    const QColor symbol = palette().color(QPalette::PlaceholderText);
    for (const VXTextBlock &block : blocks) {
        // A block without a role is listed as "Text", so its row is not blank; the id stored below
        // tells such rows apart.
        auto *item = new QListWidgetItem(SymbolIcon::icon(QStringLiteral("textformat"), symbol),
            block.role.isEmpty() ? tr("Text") : block.role, m_list);
        item->setData(Qt::UserRole, block.id);
    }
    group->addWidget(m_list);
    m_tab.addUpdater([this] {
        for (int row = 0; row < m_list->count(); ++row) {
            QListWidgetItem *item = m_list->item(row);
            const bool on = item->data(Qt::UserRole).toUuid() == m_controller.selectedID();
            // Rows that are already right are skipped, which spares needless selection signals.
            if (item->isSelected() != on)
                item->setSelected(on);
            // The arrow keys go on from the selected row of the new rows.
            if (on && m_list->currentItem() != item)
                m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // Selection changes made while m_tab is updating are not the user's. Passing them on would
        // write the selection back and queue another refresh.
        if (m_tab.isUpdating() || !m_list)
            return;
        const auto items = m_list->selectedItems();
        m_controller.select(
            items.isEmpty() ? std::nullopt : std::optional<QUuid>(items.front()->data(Qt::UserRole).toUuid()));
        // Choosing a block here may change the canvas's active block as well. Remembering it now
        // keeps the queued refresh from treating that as news from the canvas.
        m_lastCanvasBlock = m_viewModel->activeTextBlockID();
        // Queued because the new selection changes the signature, and the rebuild would replace
        // this list while its signal is still being handled.
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    });
}

// The editor works through two pairs of functions, one for the text and one for the focus. Typing
// passes to editText(), and losing focus ends in commitText(). The counter and the frame's outline
// are kept up beside them.
void VXInspectorTextVariant::buildContent(QVBoxLayout *column)
{
    QLabel *title = nullptr;
    auto *group = variantGroup(column, tr("Text Content"), 16, &title);
    group->setSpacing(12);
    const auto note = m_controller.translationNote();
    if (note.shown) {
        RichTipContent tip;
        tip.title = tr("Temporary Translation Override");
        tip.message = note.message;
        tip.icon = note.symbol;
        tip.eager = true;
        giveVariantTitleInfoTip(column, title, tip);
        title->setObjectName(QStringLiteral("variant.text.contentTitle"));
    }
    // The window's undo records the typing: the editor keeps no history of its own, and
    // leaving it commits the text.
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("variant.text.editorFrame"));
    auto *inset = new QVBoxLayout(frame);
    inset->setContentsMargins(6, 6, 6, 6);
    auto *editor = new GMUndoManagedMultilineTextEditor({ [this] { return m_controller.editorText(); },
                                                            [this](const QString &text) {
                                                                // Text that m_tab's update puts into the editor came
                                                                // from the model, so it must not be sent back as an
                                                                // edit.
                                                                if (!m_tab.isUpdating())
                                                                    m_controller.editText(text);
                                                            } },
        { [this] { return m_contentFocused; },
            [this, frame](const bool &focused) {
                // The flag is stored before the rest, so anything that asks for the focus during
                // the commit gets the new state.
                m_contentFocused = focused;
                showEditorFrame(frame, focused);
                if (!focused)
                    m_controller.commitText();
            } });
    m_editor = editor;
    m_editor->setObjectName(QStringLiteral("variant.text.editor"));
    inset->addWidget(m_editor);
    frame->setMinimumHeight(72);
    frame->setMaximumHeight(160);
    // The editor starts without focus, and the focus handler above has not run yet, so the plain
    // outline is set by hand.
    showEditorFrame(frame, false);
    group->addWidget(frame);
    auto *counterRow = new QHBoxLayout;
    counterRow->setContentsMargins(4, 0, 4, 0);
    counterRow->addStretch(1);
    auto *counter = new QLabel;
    counter->setObjectName(QStringLiteral("variant.text.counter"));
    TextStyles::apply(counter, TextStyles::Style::caption);
    counterRow->addWidget(counter);
    group->addLayout(counterRow);
    // Counts the text in the editor, not the stored one, so the number follows each key press.
    // Text over the limit turns the counter orange; the local palette hides the widget's method of
    // that name, hence this->palette().
    const auto showCount = [this, counter] {
        const QString text = m_editor->toPlainText();
        counter->setText(VariantTextController::counterText(text));
        QPalette palette = counter->palette();
        palette.setColor(QPalette::WindowText,
            VariantTextController::counterOverLimit(text) ? QColor(255, 149, 0)
                                                          : this->palette().color(QPalette::PlaceholderText));
        counter->setPalette(palette);
    };
    // textChanged reports later changes, so the text already in the editor needs this first count.
    showCount();
    connect(m_editor, &QPlainTextEdit::textChanged, this, showCount);
    m_tab.addUpdater([editor] {
        // What the user is typing stays as typed until the editor lets go of it.
        if (!editor->hasFocus())
            editor->updateFromBindings();
    });
}

// The dots in the object name are escaped in the selector, since a plain dot would begin a class
// selector there. The selector has to match the name given in buildContent(), or the frame loses
// its outline and background.
void VXInspectorTextVariant::showEditorFrame(QFrame *frame, bool focused)
{
    // The window background in a rounded outline: the accent while typing, else a separator.
    frame->setStyleSheet(QStringLiteral("#variant\\.text\\.editorFrame { background: palette(base); "
                                        "border-radius: 8px; border: %1 solid %2; }")
                             .arg(focused ? QStringLiteral("2px") : QStringLiteral("1px"),
                                 focused ? QStringLiteral("palette(highlight)") : QStringLiteral("palette(mid)")));
}

// Fills a loose box row by row, then puts the box under a lock and the lock into the "Style"
// group. The rows share two helpers: row() makes a heading line with a divider before it, and
// numberRow() adds a field and a slider bound to the same value. Apart from the stroke width, the
// controls get their first value from their updaters or read functions.
void VXInspectorTextVariant::buildStyle(QVBoxLayout *outer)
{
    QLabel *title = nullptr;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 12, 8, 8);
    column->setSpacing(16);
    const auto row = [&](const QString &symbol, const QString &label, int width = 0) {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        QLabel *heading = addInspectorRowHeading(line, symbol, label);
        if (width)
            heading->setFixedWidth(width);
        line->addStretch(1);
        // The first row finds an empty column and gets no divider, so there are lines between rows
        // but none on top.
        if (column->count())
            column->addWidget(inspectorDivider());
        column->addLayout(line);
        return line;
    };
    // The field and the slider use the same read and write functions, so neither holds a value of
    // its own that could drift from the block. An empty unit adds no label, and an empty step is
    // passed on to both controls.
    const auto numberRow = [&](const QString &name, const QString &symbol, const QString &label,
                               std::optional<double> step, const QString &unit, InspectorSliderRowRules::Range range,
                               std::function<double()> read, std::function<void(double)> write) {
        auto *line = row(symbol, label, 120);
        auto *field = new VariantNumericField(step, range, read, write);
        field->setObjectName(name);
        line->addWidget(field);
        if (!unit.isEmpty())
            line->addWidget(variantUnitLabel(unit));
        // The slider sits 4 under its line, closer than the rows are to each other.
        column->removeItem(line);
        // row() has already put the line into the column, and Qt refuses to add a layout that
        // still has a parent. Taking the item out and clearing the parent frees it for the stack;
        // the divider before it stays where it is.
        line->setParent(nullptr);
        auto *stack = new QVBoxLayout;
        stack->setSpacing(4);
        stack->addLayout(line);
        column->addLayout(stack);
        InteractionSliderCore::Configuration config;
        config.lower = range.lower;
        config.upper = range.upper;
        config.arrowStep = step;
        auto *slider = new VXArtboardInteractionSlider(config, read, write, UiServices::currentScheduler());
        slider->setOrientation(Qt::Horizontal);
        stack->addWidget(slider);
        // Both are brought up to date together, so a drag of the slider shows in the field and a
        // typed number moves the slider.
        m_tab.addUpdater([field, slider] {
            field->refresh();
            slider->boundValueChanged();
        });
    };

    // Font: the stored family first when the menu would not list it.
    auto *fontLine = row(QStringLiteral("character"), tr("Font"));
    auto *font = m_fontMenu.makeMenu(QStringLiteral("variant.text.font"));
    font->setMaximumWidth(200);
    fontLine->addWidget(font);
    m_tab.addUpdater([this, font] { m_fontMenu.refreshMenu(font); });

    auto *weightLine = row(QStringLiteral("dial.high"), tr("Weight"));
    auto *weight = new QComboBox;
    weight->setObjectName(QStringLiteral("variant.text.weight"));
    weight->setMaximumWidth(140);
    weightLine->addWidget(weight);
    // The weight comes from the item's data and not from its position, because the entries are
    // refilled for each family.
    connect(weight, &QComboBox::activated, this,
        [this, weight](int index) { m_controller.setWeight(FontWeight(weight->itemData(index).toInt())); });
    m_tab.addUpdater([this, weight] {
        // The family is passed along with the weight, as a change of font can change which weights
        // the menu offers.
        if (const auto block = m_controller.selectedBlock())
            FontFamilyMenu::refreshWeightMenu(weight, block->fontFamily, block->weight);
    });

    // Shows shownSize() and not the block's field directly, so the controller decides which size
    // the user sees. The range is 8 to 288 points, stepped by 1.
    numberRow(
        QStringLiteral("variant.text.size"), QStringLiteral("textformat.size"), tr("Size"), 1.0, QStringLiteral("pt"),
        { 8, 288 }, [this] { return m_controller.shownSize(); }, [this](double v) { m_controller.setSize(v); });

    auto *fitLine = row(QStringLiteral("arrow.left.and.right"), tr("Fit on 1 Line"));
    auto *fit = new QCheckBox;
    fit->setObjectName(QStringLiteral("variant.text.fitOnOneLine"));
    fitLine->addWidget(fit);
    // clicked is sent for the user's action alone, so the updater's setChecked below does not
    // write to the block.
    connect(fit, &QCheckBox::clicked, this, [this](bool on) { m_controller.setFitOnOneLine(on); });
    m_tab.addUpdater([this, fit] {
        if (const auto block = m_controller.selectedBlock())
            fit->setChecked(block->scaleToSingleLine);
    });

    // No arrow step and no unit are given here; the value moves between 0.5 and 2.
    numberRow(
        QStringLiteral("variant.text.lineHeight"), QStringLiteral("text.justify"), tr("Line Height"), std::nullopt, {},
        { 0.5, 2 }, [this] { return m_controller.lineHeight(); }, [this](double v) { m_controller.setLineHeight(v); });

    auto *decoLine = row(QStringLiteral("textformat.alt"), tr("Decoration"));
    auto *decorations = new QHBoxLayout;
    decorations->setSpacing(12);
    decoLine->addLayout(decorations);
    // Each toggle pairs the controller's setter with the block's field, so writing and reading
    // stay matched in one place. An entry without a symbol shows its text instead, as "Ligatures"
    // does.
    const struct {
        const char *name;
        QString symbol, text;
        void (VariantTextController::*set)(bool);
        bool VXTextBlock::*field;
    } toggles[] = {
        { "variant.text.italic", QStringLiteral("italic"), {}, &VariantTextController::setItalic,
            &VXTextBlock::isItalic },
        { "variant.text.underline", QStringLiteral("underline"), {}, &VariantTextController::setUnderlined,
            &VXTextBlock::isUnderlined },
        { "variant.text.ligatures", {}, tr("Ligatures"), &VariantTextController::setLigatures,
            &VXTextBlock::areLigaturesEnabled },
    };
    for (const auto &t : toggles) {
        auto *button = new QPushButton;
        button->setObjectName(QString::fromLatin1(t.name));
        // Nothing here calls setCheckable, so the checked state used below depends on this style
        // making the button checkable.
        InkToggleStyle::apply(button);
        if (!t.symbol.isEmpty())
            button->setIcon(SymbolIcon::icon(t.symbol));
        else
            button->setText(t.text);
        decorations->addWidget(button);
        // Copied out of the entry because the table is gone by the time the lambdas below run.
        const auto set = t.set;
        const auto field = t.field;
        connect(button, &QPushButton::clicked, this, [this, set](bool on) { (m_controller.*set)(on); });
        m_tab.addUpdater([this, button, field] {
            if (const auto block = m_controller.selectedBlock())
                button->setChecked((*block).*field);
        });
    }

    auto *alignLine = row(QStringLiteral("text.alignleft"), tr("Align"));
    // The ids of the buttons are the alignment values themselves, which lets a click be turned
    // back into an alignment by a cast. The group is exclusive, so checking one segment releases
    // the others.
    auto *aligns = new QButtonGroup(box);
    const std::pair<VXHorizontalAlignment, QString> segments[] = {
        { VXHorizontalAlignment::leading, QStringLiteral("text.alignleft") },
        { VXHorizontalAlignment::center, QStringLiteral("text.aligncenter") },
        { VXHorizontalAlignment::trailing, QStringLiteral("text.alignright") },
    };
    for (const auto &[alignment, symbol] : segments) {
        auto *segment = new QPushButton;
        segment->setObjectName(QStringLiteral("variant.text.align.") + symbol);
        InkToggleStyle::apply(segment);
        segment->setIcon(SymbolIcon::icon(symbol));
        aligns->addButton(segment, int(alignment));
        alignLine->addWidget(segment);
    }
    connect(aligns, &QButtonGroup::idClicked, this,
        [this](int id) { m_controller.setAlignment(VXHorizontalAlignment(id)); });
    m_tab.addUpdater([this, aligns] {
        // button() gives null for an id without a segment, so each alignment a block can hold
        // needs an entry in the list above.
        if (const auto block = m_controller.selectedBlock())
            aligns->button(int(block->horizontalAlignment))->setChecked(true);
    });

    auto *fillLine = row(QStringLiteral("paintpalette"), tr("Fill Color"));
    auto *fill = new VariantColorSelectorWithHex(
        true,
        [this] {
            const auto block = m_controller.selectedBlock();
            // Black stands in when no block is selected.
            return block ? block->color : Color::black();
        },
        [this](const Color &c) { m_controller.setFillColor(c); });
    fill->setObjectName(QStringLiteral("variant.text.fillColor"));
    fillLine->addWidget(fill);
    m_tab.addUpdater([fill] { fill->refresh(); });

    auto *strokeLine = row(QStringLiteral("paintbrush.pointed"), tr("Stroke Color"));
    auto *stroke = new VariantColorSelectorWithHex(
        true, [this] { return m_controller.strokeColor(); },
        [this](const Color &c) { m_controller.setStrokeColor(c); });
    stroke->setObjectName(QStringLiteral("variant.text.strokeColor"));
    strokeLine->addWidget(stroke);
    m_tab.addUpdater([stroke] { stroke->refresh(); });

    auto *widthLine = row(QStringLiteral("pencil.tip"), tr("Stroke Width"));
    // Steps from what is in the field, typed but uncommitted text included; text that is no whole
    // number falls back to the displayed width. From "3" Up gives 4, from "20" Shift and Up give
    // 30, which is held at 24, and from "-5" Up gives -4, which becomes 0.
    auto *width = new VariantStrokeWidthField([this](const QString &text, int direction, bool shift) {
        bool ok = false;
        const int typed = text.trimmed().toInt(&ok, 10);
        // Typed numbers may lie close to the limits of int, where adding a step would overflow;
        // 100 either way is far enough out not to affect the final range of 0 to 24.
        const int current = std::clamp(ok ? typed : m_controller.displayedStrokeWidth(), -100, 100);
        const int step = shift ? 10 : 1;
        // Passes true where commitWidth passes the focus, since a key press reaches the field
        // while it is focused.
        return m_controller.commitStrokeWidth(
            QString::number(std::clamp(current + (direction > 0 ? step : -step), 0, 24)), true);
    });
    width->setObjectName(QStringLiteral("variant.text.strokeWidth"));
    width->setPlaceholderText(QStringLiteral("0"));
    width->setFixedWidth(50);
    width->setText(QString::number(m_controller.displayedStrokeWidth()));
    widthLine->addWidget(width);
    widthLine->addWidget(variantUnitLabel(QStringLiteral("pt")));
    // Only typed text is written: untouched, the field shows the block's width again, which
    // an undo may have changed since.
    const auto commitWidth = [this, width] {
        // setText also clears the modified flag. After Return has committed the text, losing focus
        // therefore takes the second branch and does not write the same width twice.
        width->setText(width->isModified() ? m_controller.commitStrokeWidth(width->text(), width->hasFocus())
                                           : QString::number(m_controller.displayedStrokeWidth()));
    };
    connect(width, &QLineEdit::returnPressed, this, commitWidth);
    // Qt sends editingFinished for Return as well as for a lost focus. Return is served by the
    // connection above, so this one acts just when the focus has gone.
    connect(width, &QLineEdit::editingFinished, this, [width, commitWidth] {
        if (!width->hasFocus())
            commitWidth();
    });
    m_tab.addUpdater([this, width] {
        // A focused field shows an undone width too, unless the user is typing in it.
        const QString shown = QString::number(m_controller.displayedStrokeWidth());
        // Text that already matches is not set again, because setText would move the cursor and
        // drop the selection of a focused field.
        if ((!width->hasFocus() || !width->isModified()) && width->text() != shown)
            width->setText(shown);
    });

    // Takes the whole box, so all style rows are locked as one. The flag is read at build time,
    // which works because the signature includes it.
    auto *lock = new LinkedToSourceLock(box, variantTextLockMessage);
    lock->setObjectName(QStringLiteral("variant.text.styleLock"));
    lock->setLocked(m_controller.stylesLocked());
    auto *group = variantGroup(outer, tr("Style"), 16, &title);
    // The box brings its own margins, and the group's would be added to them.
    group->setContentsMargins(0, 0, 0, 0);
    group->addWidget(lock);
    // The tip needs the title label, which variantGroup has just handed back through its pointer;
    // that is why it follows the group and is not set with the rows.
    if (m_controller.stylesLocked()) {
        RichTipContent tip;
        tip.title = tr("Linked to Source");
        tip.message
            = tr("Styles are linked to the source localization. Turn off “Link text styles to source” to edit.");
        tip.icon = QStringLiteral("link");
        tip.eager = true;
        giveVariantTitleInfoTip(outer, title, tip);
    }
}

// Built like the style section: rows in a loose box, the box under a lock, the lock in a group.
// The rows depend on the side padding mode, either one shared value or separate left and right
// ones, and a change of mode brings the other set through the signature.
void VXInspectorTextVariant::buildPosition(QVBoxLayout *outer)
{
    QLabel *title = nullptr;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(16);
    // Unlike numberRow(), this puts the line straight into its stack, so nothing has to be taken
    // out of the column again. Values are percentages and have no arrow step.
    const auto padding
        = [&](const QString &name, const QString &symbol, const QString &label, InspectorSliderRowRules::Range range,
              std::function<double()> read, std::function<void(double)> write) {
              if (column->count())
                  column->addWidget(inspectorDivider());
              auto *stack = new QVBoxLayout;
              stack->setSpacing(4);
              auto *line = new QHBoxLayout;
              QLabel *heading = addInspectorRowHeading(line, symbol, label);
              heading->setFixedWidth(120);
              line->addStretch(1);
              auto *field = new VariantNumericField(std::nullopt, range, read, write);
              field->setObjectName(name);
              line->addWidget(field);
              line->addSpacing(6);
              line->addWidget(variantUnitLabel(QStringLiteral("%")));
              stack->addLayout(line);
              InteractionSliderCore::Configuration config;
              config.lower = range.lower;
              config.upper = range.upper;
              auto *slider = new VXArtboardInteractionSlider(config, read, write, UiServices::currentScheduler());
              slider->setOrientation(Qt::Horizontal);
              stack->addWidget(slider);
              column->addLayout(stack);
              m_tab.addUpdater([field, slider] {
                  field->refresh();
                  slider->boundValueChanged();
              });
          };
    // Makes a read function for one padding field. The inner lambda keeps the field pointer by
    // value, so it stays valid after this helper is gone, and it gives 0 when no block is
    // selected.
    const auto value = [this](double VXTextBlock::*field) {
        return [this, field] {
            const auto block = m_controller.selectedBlock();
            return block ? (*block).*field : 0.0;
        };
    };
    padding(QStringLiteral("variant.text.fromTop"), QStringLiteral("arrow.up.to.line.compact"), tr("From Top"),
        { 0, 100 }, value(&VXTextBlock::paddingTop), [this](double v) { m_controller.setFromTop(v); });
    const auto block = m_controller.selectedBlock();
    column->addWidget(inspectorDivider());
    auto *modeRow = new QHBoxLayout;
    modeRow->setSpacing(8);
    addInspectorRowHeading(modeRow, QStringLiteral("rectangle.lefthalf.inset.filled"), tr("Type"));
    modeRow->addStretch(1);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto *modes = new QButtonGroup(box);
    for (const auto &[mode, text] : { std::pair { VXSidePaddingMode::uniform, tr("Centered") },
             std::pair { VXSidePaddingMode::individual, tr("Custom") } }) {
        auto *segment = new QPushButton(text);
        segment->setObjectName(QStringLiteral("variant.text.sideMode.") + text.toLower());
        InkToggleStyle::apply(segment);
        // Set at build time without an updater. That is enough because the mode is in the
        // signature, so a change made elsewhere also leads to new buttons.
        segment->setChecked(block && block->sidePaddingMode == mode);
        modes->addButton(segment, int(mode));
        segments->addWidget(segment);
    }
    modeRow->addLayout(segments);
    column->addLayout(modeRow);
    // The id is the mode's own value, as given to addButton, so the cast recovers it.
    connect(modes, &QButtonGroup::idClicked, this,
        [this](int id) { m_controller.setSidePaddingMode(VXSidePaddingMode(id)); });
    // Custom sides get a row each from 0 to 100; in the other case a single row edits paddingSides
    // and ends at 40.
    if (block && block->sidePaddingMode == VXSidePaddingMode::individual) {
        padding(QStringLiteral("variant.text.left"), QStringLiteral("arrow.left.to.line.compact"), tr("Left"),
            { 0, 100 }, value(&VXTextBlock::paddingLeft), [this](double v) { m_controller.setLeft(v); });
        padding(QStringLiteral("variant.text.right"), QStringLiteral("arrow.right.to.line.compact"), tr("Right"),
            { 0, 100 }, value(&VXTextBlock::paddingRight), [this](double v) { m_controller.setRight(v); });
    } else {
        padding(QStringLiteral("variant.text.bothSides"),
            QStringLiteral("arrow.right.and.line.vertical.and.arrow.left"), tr("Both sides"), { 0, 40 },
            value(&VXTextBlock::paddingSides), [this](double v) { m_controller.setBothSides(v); });
    }
    // A second lock on the same flag as the style section's, so the two sections open and close
    // together. The link itself sits in the card outside both and stays within reach.
    auto *lock = new LinkedToSourceLock(box, variantTextLockMessage);
    lock->setObjectName(QStringLiteral("variant.text.positionLock"));
    lock->setLocked(m_controller.stylesLocked());
    auto *group = variantGroup(outer, tr("Position"), 16, &title);
    group->setContentsMargins(0, 0, 0, 0);
    group->addWidget(lock);
    if (m_controller.stylesLocked()) {
        RichTipContent tip;
        tip.title = tr("Linked to Source");
        tip.message = tr("Position controls are disabled because styles are linked to the source. Turn off “Link "
                         "text styles to source” to edit.");
        tip.icon = QStringLiteral("link");
        tip.eager = true;
        giveVariantTitleInfoTip(outer, title, tip);
    }
}
