/*
 * Builds the Text tab of the inspector and keeps its controls in step with the selected text
 * block. Edits go from a control to m_controller; the way back is refresh, which follows the
 * canvas selection, compares a signature of the layout and then rebuilds the sections or just
 * brings the existing widgets up to date. For that, the build methods register updaters with
 * m_tab, which read the selected block anew each time instead of keeping the one they were built
 * for. Handlers that may cause a rebuild of the widget they were called from queue the refresh
 * through refreshLater. m_lastCanvasBlock is shared by the constructor, refresh and the list's
 * selection handler, and tells a pick on the canvas from one made here.
 */
#include "inspector/text/ui/VXInspectorText.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/rows/ui/BlockCopyTargets.h"
#include "inspector/rows/ui/ColorSelectorWithHex.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "inspector/rows/ui/InspectorPlaceholder.h"
#include "inspector/rows/ui/InspectorRowHeading.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "inspector/text/ui/FontFamilyMenu.h"
#include "inspector/text/ui/ShadowEditorPopover.h"
#include "inspector/text/ui/TextBlockRow.h"
#include "model/core/VXArtboard.h"
#include "model/fonts/FontCatalogLoader.h"
#include "ui/GMCharacterCountIndicator.h"
#include "ui/InkToggleStyle.h"
#include "ui/RichTip.h"
#include "ui/RichTipModifier.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Converts to RGB first, so that a colour kept in another form, such as HSV, gives its red, green
// and blue. The parts are fractions and the opacity is kept: opaque pure red becomes 1, 0, 0, 1.
Color textInspectorColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return Color::rgba(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

// Appends a titled box to the column and returns the layout inside it, which belongs to the box.
// Callers add their rows to the returned layout, not to the column.
QVBoxLayout *textInspectorGroup(QVBoxLayout *column, const QString &name, const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(name);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(8);
    column->addWidget(box);
    return inner;
}

// The count includes nested layouts as well as widgets, so a header line counts as a first row. In
// an empty group nothing is added, which keeps a divider from standing directly under the title.
void addTextInspectorDivider(QVBoxLayout *group)
{
    if (group->count() > 0)
        group->addWidget(inspectorDivider());
}

// A style row: symbol, label (with an info glyph when it has a tip), a spacer, then the
// caller's control; a divider above every row but the first.
QHBoxLayout *textInspectorRow(QVBoxLayout *group, const QString &symbol, const QString &label,
    const std::optional<RichTipContent> &infoTip = std::nullopt)
{
    addTextInspectorDivider(group);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    addInspectorRowHeading(row, symbol, label, infoTip, InspectorTipForm::infoGlyph);
    row->addStretch(1);
    group->addLayout(row);
    return row;
}

// Goes to the end of the row: after the stretch that textInspectorRow puts in, the switch stands
// at the far side from the label.
QCheckBox *textInspectorSwitch(QHBoxLayout *row, const QString &name)
{
    auto *toggle = new QCheckBox;
    toggle->setObjectName(name);
    row->addWidget(toggle);
    return toggle;
}

// The rows are widgets over the items: the items keep the names for the list's own use.
class TextBlockListDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the option from the item, text included, so the clearing has to
        // come after it. Without the clearing the name would be painted behind the row widget a
        // second time.
        QStyledItemDelegate::initStyleOption(option, index);
        option->text.clear();
    }
};

const QString textInspectorPointUnit = QStringLiteral("pt");
constexpr int textInspectorNumericFieldWidth = 72;

} // namespace

VXInspectorText::VXInspectorText(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
    QList<QUuid> artboardIDs, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undo(undo)
    , m_controller(viewModel, undo, std::move(artboardIDs))
    , m_layout(new QVBoxLayout(this))
    , m_fontMenu(
          [this] {
              // Looked up at each call, so the menu follows the selection; with no block selected
              // the family is empty.
              const auto block = m_controller.selectedTextBlock();
              return block ? block->fontFamily : QString();
          },
          [this](const QString &family) {
              m_controller.setFontFamily(family);
              refreshLater();
          },
          this)
{
    setObjectName(QStringLiteral("inspector.text"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    FontCatalogLoader::shared()->loadIfNeeded();
    m_controller.adoptCanvasSelection();
    // Taken after the controller has adopted the canvas selection, so the first refresh sees no
    // difference and does not treat the starting block as a new pick.
    m_lastCanvasBlock = m_viewModel->activeTextBlockID();
    m_refresh = new InspectorRefresh(
        m_viewModel, [this] { refresh(); }, this);
    m_refresh->run();
}

VXInspectorText::~VXInspectorText()
{
    // A merged edit of the edited block becomes its step now, not after the pause.
    if (m_undo)
        m_undo->flushPendingEdits();
}

// Describes what decides which widgets exist: the number of artboards, the blocks with their names
// in order, whether a block is selected and how many shadows it has. Two named blocks on one
// artboard, the selected one with a single shadow, give "1|{id}title|{id}caption|selected|1";
// adding a shadow turns the last part into 2. The selected block's id is left out on purpose of
// the scheme: choosing another block with as many shadows gives the same signature, and the
// updaters do the rest. A new section whose widgets depend on other data needs that data here.
QString VXInspectorText::layoutSignature() const
{
    QStringList parts;
    parts << QString::number(m_controller.artboardIDs().size());
    const auto board = m_controller.artboard();
    // Without an artboard the parts are dropped for a fixed word, which cannot equal a real
    // signature because those start with a number.
    if (!board)
        return QStringLiteral("none");
    for (const VXTextBlock &block : m_controller.blocksInIndexOrder())
        parts << block.id.toString() + block.role;
    const auto block = m_controller.selectedTextBlock();
    if (block) {
        parts << QStringLiteral("selected") << QString::number(block->textShadows.size());
    }
    return parts.join(u'|');
}

void VXInspectorText::refresh()
{
    // Updaters set values on widgets, and the signals of those widgets can lead back here; a
    // refresh inside a refresh is cut off.
    if (m_tab.isUpdating())
        return;
    // The canvas picked another block: the inspector follows.
    if (m_viewModel->activeTextBlockID() != m_lastCanvasBlock) {
        m_lastCanvasBlock = m_viewModel->activeTextBlockID();
        m_controller.followCanvasSelection();
    }
    // Comes before the signature is taken, so that the signature and the widgets describe the
    // selection after both follow steps.
    m_controller.followArtboard();
    // Read a second time because the follow steps may themselves move the canvas's active block.
    // With the older value, the next refresh would take the inspector's own change for a pick on
    // the canvas.
    m_lastCanvasBlock = m_viewModel->activeTextBlockID();
    const QString signature = layoutSignature();
    m_tab.refresh(signature, [this] { rebuild(); });
    // The open shadow form shows what an undo or an agent changed, so a field left without
    // typing holds no old value to write back.
    if (m_shadowEditor)
        m_shadowEditor->refresh();
}

void VXInspectorText::rebuild()
{
    // Dropped before the old column is replaced: the selection and context menu handlers test this
    // pointer and so do nothing for a list that is going away. It stays null when the new layout
    // has no list, as with several artboards.
    m_blockList = nullptr;
    auto *column = m_tab.replace(m_layout, 20);

    const auto board = m_controller.artboard();
    if (!board)
        return;
    const auto block = m_controller.selectedTextBlock();
    // With one artboard the block list is shown, and the other sections follow once a block is
    // selected. With several, the list and the preview are left out: if the controller still
    // yields a block, its style sections are built alone, otherwise a placeholder takes their
    // place.
    if (!m_controller.several()) {
        buildBlockList(column);
        if (!block) {
            // The placeholder appears just when there is something to select; an artboard without
            // blocks already shows the list's own button for adding one.
            if (!board->textBlocks().empty())
                addInspectorPlaceholder(column, QStringLiteral("inspector.text.placeholder"),
                    QStringLiteral("character.cursor.ibeam"), QStringLiteral("Select a text block above to edit it"));
            column->addStretch(1);
            return;
        }
        buildContent(column);
    } else if (!block) {
        addInspectorPlaceholder(column, QStringLiteral("inspector.text.placeholder"),
            QStringLiteral("square.on.square"),
            QStringLiteral("Multiple artboards selected — select one artboard at a time to edit its text"));
        column->addStretch(1);
        return;
    }
    // The block passed on is a copy from this moment. Of the sections below, buildShadows is the
    // one that reads it; the others ignore it and fetch the current block in their updaters,
    // because the selection can change without a rebuild.
    buildStyle(column, *block);
    buildBackground(column, *block);
    buildShadows(column, *block);
    buildPosition(column, *block);
    buildTranslation(column, *block);
    column->addStretch(1);
}

void VXInspectorText::buildContent(QVBoxLayout *column)
{
    auto *content
        = textInspectorGroup(column, QStringLiteral("inspector.text.content"), QStringLiteral("Text Content"));
    content->setSpacing(4);
    auto *preview = new QLabel;
    preview->setObjectName(QStringLiteral("inspector.text.preview"));
    preview->setWordWrap(true);
    // The user's text is shown letter for letter; a string such as "<b>New</b>" would otherwise be
    // taken for rich text and lose its tags.
    preview->setTextFormat(Qt::PlainText);
    preview->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    preview->setForegroundRole(QPalette::PlaceholderText);
    QFont small = preview->font();
    small.setPixelSize(12);
    preview->setFont(small);
    // Three lines at most; a long line that wraps is cut at the third.
    preview->setMaximumHeight(QFontMetrics(small).lineSpacing() * 3 + 14);
    // The padding of 6 and the border of 1, at top and bottom, make up the 14 added to the height
    // limit above: a line spacing of 15 gives 3 × 15 + 14 = 59. If either changes here, the limit
    // has to change with it, or the third line is cut.
    preview->setStyleSheet(QStringLiteral(
        "QLabel { background: palette(window); border: 1px solid palette(mid); border-radius: 8px; padding: 6px; }"));
    content->addWidget(preview);
    auto *hint = new QHBoxLayout;
    hint->setContentsMargins(4, 0, 4, 0);
    auto *where = new QLabel(QStringLiteral("Double-click on canvas to edit"));
    where->setObjectName(QStringLiteral("inspector.text.editHint"));
    asInspectorCaption(where);
    hint->addWidget(where);
    hint->addStretch(1);
    auto *gauge = new GMCharacterCountIndicator(QStringLiteral("Under 50 characters recommended"),
        QStringLiteral("Treat screenshot text like a billboard: it should land in a second. For best results, try to "
                       "keep it to 5–10 words, put the main benefit first, and stick to one clear message per "
                       "screenshot."));
    gauge->setObjectName(QStringLiteral("inspector.text.characterCount"));
    hint->addWidget(gauge);
    content->addLayout(hint);
    // Preview and count come from the same block, read once per run, so the two cannot disagree.
    // Without a block the count is 0.
    m_tab.addUpdater([this, preview, gauge] {
        const auto shown = m_controller.selectedTextBlock();
        preview->setText(
            shown ? TextInspectorController::previewText(shown->string) : QStringLiteral("No text block selected"));
        gauge->setCounts(shown ? TextInspectorController::characterCount(shown->string) : 0,
            TextInspectorController::recommendedCharacters);
    });
}

void VXInspectorText::buildBlockList(QVBoxLayout *column)
{
    auto *group = textInspectorGroup(column, QStringLiteral("inspector.text.blocks"), QStringLiteral("Text Blocks"));
    group->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addStretch(1);
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("inspector.text.addBlock"));
    add->setAutoRaise(true);
    add->setIcon(SymbolIcon::icon(QStringLiteral("plus"), palette().color(QPalette::PlaceholderText)));
    add->setAccessibleName(QStringLiteral("Add Text Block"));
    RichTip::attach(add, QStringLiteral("Add Text Block"));
    header->addWidget(add);
    group->addLayout(header);
    connect(add, &QToolButton::clicked, this, [this] {
        m_controller.addTextBlock();
        refreshLater();
    });

    // The order of this list is also the order of the rows, and the row numbers later passed to
    // the controller for moves and deletions count in it.
    const auto blocks = m_controller.blocksInIndexOrder();
    if (blocks.empty()) {
        auto *hint = new QPushButton(QStringLiteral("Add a Text Block"));
        hint->setObjectName(QStringLiteral("inspector.text.addHint"));
        hint->setFlat(true);
        QFont caption = hint->font();
        // Scaled from the button's own font rather than fixed: at 13 points the hint gets about
        // 11.
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        hint->setFont(caption);
        hint->setForegroundRole(QPalette::PlaceholderText);
        hint->setIcon(
            SymbolIcon::icon(QStringLiteral("arrow.turn.right.up"), palette().color(QPalette::PlaceholderText)));
        hint->setLayoutDirection(Qt::RightToLeft); // the symbol after the words
        hint->setFixedHeight(80);
        hint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        RichTip::attach(hint, QStringLiteral("Add Text Block"));
        group->addWidget(hint);
        connect(hint, &QPushButton::clicked, this, [this] {
            m_controller.addTextBlock();
            refreshLater();
        });
        return;
    }

    m_blockList = new QListWidget;
    m_blockList->setObjectName(QStringLiteral("inspector.text.blockList"));
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    m_blockList->setItemDelegate(new TextBlockListDelegate(m_blockList));
    m_blockList->setDragDropMode(QAbstractItemView::InternalMove);
    m_blockList->setDefaultDropAction(Qt::MoveAction);
    m_blockList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_blockList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_blockList->setFrameShape(QFrame::NoFrame);
    m_blockList->viewport()->setAutoFillBackground(false);
    // At 33 a row the list grows with its content between 66 and 120: one block still gets 66,
    // three get 99, and four would need 132, so they get 120 and the list scrolls. The 33 must
    // match the size hint given to the items below.
    m_blockList->setFixedHeight(std::max(66, std::min(120, 33 * int(blocks.size()))));
    m_blockList->installEventFilter(this);
    // One binding serves all rows: it holds the id of the block whose field has the focus, and
    // each row compares that with its own. The refresh is queued, since a row writes the focus
    // from inside its field's key and focus events, where a rebuild would delete the field under
    // them.
    const TextBlockRow::Focus focus { [this] { return m_controller.focusID(); },
        [this](std::optional<QUuid> id) {
            m_controller.setFocusID(id);
            refreshLater();
        } };
    std::vector<TextBlockRow *> rows;
    for (const VXTextBlock &block : blocks) {
        auto *item = new QListWidgetItem(block.role, m_blockList);
        // The id travels with the item, so the handlers below find the block from the item itself
        // even after rows have been moved.
        item->setData(Qt::UserRole, block.id);
        // Rows can be dragged but not dropped onto, so a drop lands between two rows and moves the
        // dragged one instead of replacing the one under the pointer.
        item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
        const QUuid id = block.id;
        // The rename callback queues no refresh of its own: the row clears the focus right after
        // handing the name over, and the focus binding queues one. The id is captured by value
        // because the loop variable is gone when the callbacks run.
        auto *row = new TextBlockRow(
            block, focus, [this, id](const QString &name) { m_controller.commitRename(id, name); },
            [this, id] {
                m_controller.deleteTextBlock(id);
                refreshLater();
            });
        // Here the height matters: it gives the row widget its 33, and the width of 0 asks for no
        // more than the list offers.
        item->setSizeHint(QSize(0, 33));
        m_blockList->setItemWidget(item, row);
        rows.push_back(row);
        // Done before the selection signal is connected further down, so marking the selected row
        // during the build does not count as a choice by the user. With no block selected the
        // comparison is false for each row.
        if (block.id == m_controller.selectedTextBlockID()) {
            item->setSelected(true);
            // The arrow keys go on from the selected row of the new rows.
            m_blockList->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    }
    group->addWidget(m_blockList);
    // The row pointers belong to this build of the list, and the updater is registered together
    // with it. It writes the controller's state into the list and never the other way.
    m_tab.addUpdater([this, rows] {
        for (int row = 0; row < m_blockList->count(); ++row) {
            QListWidgetItem *item = m_blockList->item(row);
            const bool selected = item->data(Qt::UserRole).toUuid() == m_controller.selectedTextBlockID();
            // Changed just where it differs, which spares needless selection signals; those that
            // do come are dropped by the isUpdating test in the handler.
            if (item->isSelected() != selected)
                item->setSelected(selected);
            // NoUpdate moves the keyboard position alone. Without it the call could also alter the
            // selection that was set just before.
            if (selected && m_blockList->currentItem() != item)
                m_blockList->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
        // setRenaming returns early when the row's state is unchanged, so applyFocus is called on
        // its own as well: the focus can change while the same row stays in renaming.
        for (TextBlockRow *row : rows) {
            row->setRenaming(m_controller.renamingTextBlockID() == row->textBlock().id);
            row->applyFocus();
        }
    });
    connect(m_blockList, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_tab.isUpdating() || !m_blockList)
            return;
        // An empty selection is not passed on, so the controller keeps its block, and the next run
        // of the updater marks that row again.
        const auto items = m_blockList->selectedItems();
        if (items.isEmpty())
            return;
        m_controller.selectTextBlock(items.front()->data(Qt::UserRole).toUuid());
        // Choosing a row can also change the active block on the canvas. Recording it here keeps
        // the next refresh from taking that for a pick made on the canvas.
        m_lastCanvasBlock = m_viewModel->activeTextBlockID();
        refreshLater();
    });
    connect(m_blockList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QListWidgetItem *item = m_blockList ? m_blockList->itemAt(at) : nullptr;
        if (!item)
            return;
        // The menu acts on the block under the pointer, which need not be the selected one.
        QMenu *menu = textBlockContextMenu(item->data(Qt::UserRole).toUuid());
        // popup returns at once and the menu's parent is the inspector, so without this attribute
        // each right-click would leave another menu behind until the inspector goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_blockList->viewport()->mapToGlobal(at));
    });
    // The destination counts rows as they stood before the move: dragging the first of three rows
    // to the end reports start 0, end 0 and destination 3. The numbers are copied into the queued
    // call, because the model indexes in this signal do not outlast it.
    connect(m_blockList->model(), &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex &, int start, int end, const QModelIndex &, int destination) {
            QList<int> moved;
            for (int row = start; row <= end; ++row)
                moved << row;
            // After the list has finished its own move; the model then renumbers the blocks.
            QMetaObject::invokeMethod(
                this,
                [this, moved, destination] {
                    m_controller.moveTextBlocks(moved, destination);
                    refresh();
                },
                Qt::QueuedConnection);
        });
}

// Returns a new menu for one block; the caller shows it and sees to its deletion. What is enabled
// is decided now, so the menu has to be made afresh for each opening. The id is captured by value
// since the actions run after this method has returned.
QMenu *VXInspectorText::textBlockContextMenu(const QUuid &blockID)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("inspector.text.blockMenu"));
    menu->addAction(QStringLiteral("Rename"), this, [this, blockID] {
        m_controller.beginRenaming(blockID);
        refreshLater();
    });
    menu->addAction(QStringLiteral("Duplicate"), this, [this, blockID] {
        m_controller.duplicateTextBlock(blockID);
        refreshLater();
    });
    menu->addAction(QStringLiteral("Delete"), this, [this, blockID] {
        m_controller.deleteTextBlock(blockID);
        refreshLater();
    });
    QMenu *style = menu->addMenu(QStringLiteral("Copy Style to"));
    style->addAction(QStringLiteral("All text blocks with same name"), this,
        [this, blockID] { m_controller.copyStyleToBlocksWithSameName(blockID); });
    style->addAction(
        QStringLiteral("All text blocks"), this, [this, blockID] { m_controller.copyStyleToAllBlocks(blockID); });
    // A submenu is greyed out through the action that stands for it in the parent menu; its
    // entries are left as they are.
    style->menuAction()->setEnabled(m_controller.canCopyStyle());
    QMenu *copy = menu->addMenu(QStringLiteral("Copy Text Block to"));
    const auto groups = m_controller.copyTargetGroups();
    copy->menuAction()->setEnabled(!groups.empty());
    // Says why there is nothing to choose. The entry is disabled, so it can never be triggered as
    // a target.
    if (groups.empty())
        copy->addAction(QStringLiteral("No other artboards in this language"))->setEnabled(false);
    addBlockCopyTargets(
        copy, groups, this, [this, blockID](const QUuid &targetID) { m_controller.copyTextBlock(blockID, targetID); });
    return menu;
}

// Handles keys for two widgets: the arrow keys in the stroke width field, and Return, Delete and
// Backspace in the block list. Returning true consumes the key; returning false or falling through
// lets the widget treat it as usual.
bool VXInspectorText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_strokeWidthField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Zero stands for a key that is no step, so typing and editing in the field go on
        // undisturbed.
        const int direction = InspectorSliderRowRules::arrowDirection(key->key());
        if (direction == 0 || !m_controller.selectedTextBlock())
            return false;
        // The typed text is handed over first, so the step starts from the number the user sees
        // and not from the last one committed.
        m_controller.setStrokeWidthInput(m_strokeWidthField->text());
        m_controller.stepStrokeWidth(direction, key->modifiers().testFlag(Qt::ShiftModifier));
        m_strokeWidthField->setText(m_controller.strokeWidthInput());
        // The field now shows the controller's value and not a draft. Marked as unmodified, it may
        // be reloaded by the updater in buildStyle even while it has the focus, for instance after
        // an undo.
        m_strokeWidthField->setModified(false);
        return true;
    }
    if (watched == m_blockList && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The controller decides whether the key means anything at this point; when it
            // declines, the list gets the key. On macOS Qt reports the Command key as
            // ControlModifier.
            if (!m_controller.handleReturnKey(key->modifiers().testFlag(Qt::ControlModifier)))
                return false;
            refreshLater();
            return true;
        }
        // Left alone while a block is being renamed, so that a Backspace meant for the name cannot
        // delete the block.
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && !m_controller.renamingTextBlockID()) {
            // The row numbers are collected before anything is deleted, because the deletion
            // changes the rows they refer to.
            QList<int> rows;
            for (const QModelIndex &index : m_blockList->selectionModel()->selectedRows())
                rows << index.row();
            m_controller.deleteTextBlocks(rows);
            refreshLater();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs refresh from the event loop, after the current handler has returned. A rebuild replaces the
// widgets of the tab, among them the button or field whose signal is being handled, so calling
// refresh directly from such a handler could delete the sender in the middle of its own signal.
// With this widget as the context, a call still waiting when the inspector is destroyed is
// dropped.
void VXInspectorText::refreshLater()
{
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

InspectorFontFamilyBrowserSheet *VXInspectorText::fontBrowser() const
{
    return m_fontMenu.browser();
}

ShadowEditorPopover *VXInspectorText::shadowEditor() const
{
    return m_shadowEditor;
}

void VXInspectorText::openShadowEditor(size_t position, QWidget *anchor)
{
    if (m_shadowEditor)
        m_shadowEditor->close();
    m_controller.setEditingShadowIndex(position);
    // The form receives a position instead of a shadow: each read asks the controller for the
    // displayed shadow there, and each write goes back to the same place. The refresh queued after
    // a write also reaches the open form, which then shows the value as the controller holds it.
    m_shadowEditor = ShadowEditorPopover::open(anchor, int(position),
        { [this, position] { return m_controller.displayedShadow(position); },
            [this, position](const VXTextShadow &shown) {
                m_controller.updateShadow(shown, position);
                refreshLater();
            } });
    connect(m_shadowEditor, &QObject::destroyed, this, [this] { m_controller.setEditingShadowIndex(std::nullopt); });
}

void VXInspectorText::buildStyle(QVBoxLayout *column, const VXTextBlock &)
{
    auto *group = textInspectorGroup(column, QStringLiteral("inspector.text.style"), QStringLiteral("Style"));
    group->setSpacing(16);

    auto *fontRow = textInspectorRow(group, QStringLiteral("character"), QStringLiteral("Font"));
    auto *font = m_fontMenu.makeMenu(QStringLiteral("inspector.text.font"));
    fontRow->addWidget(font);
    m_tab.addUpdater([this, font] { m_fontMenu.refreshMenu(font); });

    auto *weightRow = textInspectorRow(group, QStringLiteral("dial.high"), QStringLiteral("Weight"));
    auto *weight = new QComboBox;
    weight->setObjectName(QStringLiteral("inspector.text.weight"));
    weightRow->addWidget(weight);
    // activated fires for a choice by the user and not when the updater fills the menu or sets its
    // index, so refreshing writes nothing back. The weight is taken from the item's data, because
    // the position in the menu need not match the weight's number.
    connect(weight, &QComboBox::activated, this,
        [this, weight](int index) { m_controller.setFontWeight(FontWeight(weight->itemData(index).toInt())); });
    m_tab.addUpdater([this, weight] {
        if (const auto block = m_controller.selectedTextBlock())
            FontFamilyMenu::refreshWeightMenu(weight, block->fontFamily, block->weight);
    });

    // Size and line height show up to three significant digits: 1.25 and 1.05 as typed.
    const auto numberRow = [&](VXInspectorSliderRow::Config config, const char *name, std::function<double()> read,
                               std::function<void(double)> write) {
        config.significantDigits = 3;
        config.fieldWidth = textInspectorNumericFieldWidth;
        auto *row = new VXInspectorSliderRow(std::move(config), std::move(read), std::move(write));
        row->setObjectName(QLatin1String(name));
        addTextInspectorDivider(group);
        group->addWidget(row);
        // The updater captures the row pointer by value. numberRow itself captures by reference
        // and may be used just within this method, so nothing that runs later may lean on its
        // variables.
        m_tab.addUpdater([row] { row->refresh(); });
    };
    // Reading and writing both go through the controller's displayed size, so the range of 8 to
    // 288 applies to the number the user sees.
    numberRow(
        { QStringLiteral("Size"), QStringLiteral("textformat.size"), textInspectorPointUnit, { 8, 288 }, 1 },
        "inspector.text.size", [this] { return m_controller.displayedFontSize(); },
        [this](double value) { m_controller.setDisplayedFontSize(value); });

    auto *fillRow = textInspectorRow(group, QStringLiteral("paintpalette"), QStringLiteral("Fill Color"));
    auto *fill = new ColorSelectorWithHex(
        true,
        [this] {
            const auto block = m_controller.selectedTextBlock();
            return block ? block->color : Color::black();
        },
        [this](const Color &c) { m_controller.setFillColor(c); });
    fill->setObjectName(QStringLiteral("inspector.text.fill"));
    fillRow->addWidget(fill);
    m_tab.addUpdater([fill] { fill->refresh(); });

    RichTipContent fitTip;
    fitTip.title = QStringLiteral("Fit on 1 Line");
    fitTip.message = QStringLiteral(
        "Automatically scales the text down so the full string fits on a single line within the available width. "
        "Great for when you want to limit how translated localizations affect the final layout.");
    fitTip.eager = true;
    auto *fit = textInspectorSwitch(
        textInspectorRow(group, QStringLiteral("arrow.left.and.right"), QStringLiteral("Fit on 1 Line"), fitTip),
        QStringLiteral("inspector.text.fitOnOneLine"));
    // clicked comes from the user alone, while toggled would also fire when the updater calls
    // setChecked and would write the value straight back as an edit. The other switches of this
    // tab are connected the same way.
    connect(fit, &QCheckBox::clicked, this, [this](bool on) { m_controller.setFitOnOneLine(on); });
    m_tab.addUpdater([this, fit] {
        if (const auto block = m_controller.selectedTextBlock())
            fit->setChecked(block->scaleToSingleLine);
    });

    numberRow(
        { QStringLiteral("Line Height"), QStringLiteral("text.justify"), QString(), { 0.5, 2 }, 0.05 },
        "inspector.text.lineHeight", [this] { return m_controller.lineHeight(); },
        [this](double value) { m_controller.setLineHeight(value); });

    auto *decorationRow = textInspectorRow(group, QStringLiteral("textformat.alt"), QStringLiteral("Decoration"));
    auto *toggles = new QHBoxLayout;
    toggles->setSpacing(12);
    // Each entry pairs the flag to read with the setter to call, so one loop serves all three
    // buttons. The two must name the same property, or a button would show one flag and change
    // another.
    const struct {
        const char *symbol;
        const char *tip;
        const char *name;
        bool VXTextBlock::*field;
        void (TextInspectorController::*set)(bool);
    } decorations[] = {
        { "italic", "Italic", "inspector.text.italic", &VXTextBlock::isItalic, &TextInspectorController::setItalic },
        { "underline", "Underline", "inspector.text.underline", &VXTextBlock::isUnderlined,
            &TextInspectorController::setUnderline },
        { "f.cursive", "Ligatures: combines letter pairs like \"fi\" into single glyphs (font support varies)",
            "inspector.text.ligatures", &VXTextBlock::areLigaturesEnabled, &TextInspectorController::setLigatures },
    };
    for (const auto &d : decorations) {
        auto *toggle = new QPushButton(SymbolIcon::icon(QString::fromLatin1(d.symbol)), QString());
        InkToggleStyle::apply(toggle);
        toggle->setObjectName(QLatin1String(d.name));
        // The accessible name is the tip up to its first colon: the long ligature tip yields
        // "Ligatures", while "Italic" has no colon and is used whole.
        toggle->setAccessibleName(QString::fromLatin1(d.tip).section(u':', 0, 0));
        RichTip::attach(toggle, QString::fromLatin1(d.tip));
        toggles->addWidget(toggle);
        // Copied out of the entry, because the table is local to this method and the click handler
        // runs long after it has ended.
        const auto set = d.set;
        connect(toggle, &QPushButton::clicked, this, [this, set](bool on) { (m_controller.*set)(on); });
        const auto field = d.field;
        m_tab.addUpdater([this, toggle, field] {
            if (const auto block = m_controller.selectedTextBlock())
                toggle->setChecked((*block).*field);
        });
    }
    decorationRow->addLayout(toggles);

    auto *alignRow = textInspectorRow(group, QStringLiteral("text.alignleft"), QStringLiteral("Align"));
    // The group is exclusive by default, so checking one button releases the others. As a child of
    // the row's layout it goes away together with the row on a rebuild.
    auto *alignments = new QButtonGroup(alignRow);
    const struct {
        VXHorizontalAlignment alignment;
        const char *title;
        const char *symbol;
    } aligns[] = { { VXHorizontalAlignment::leading, "Left", "text.alignleft" },
        { VXHorizontalAlignment::center, "Center", "text.aligncenter" },
        { VXHorizontalAlignment::trailing, "Right", "text.alignright" } };
    for (const auto &align : aligns) {
        // Segments of symbols; the active one is filled with the ink.
        auto *button = new QPushButton(SymbolIcon::icon(QString::fromLatin1(align.symbol)), QString());
        InkToggleStyle::apply(button);
        button->setAccessibleName(tr(align.title));
        button->setObjectName(QStringLiteral("inspector.text.align.") + QString::fromLatin1(align.title).toLower());
        // The alignment's own number serves as the button's id. The click handler turns the id
        // back into the alignment, and the updater uses the number to find the button, so no
        // separate table is needed.
        alignments->addButton(button, int(align.alignment));
        alignRow->addWidget(button);
    }
    connect(alignments, &QButtonGroup::idClicked, this,
        [this](int id) { m_controller.setHorizontalAlignment(VXHorizontalAlignment(id)); });
    // An alignment without a button here leaves the buttons as they are, which is why the lookup
    // is tested.
    m_tab.addUpdater([this, alignments] {
        if (const auto block = m_controller.selectedTextBlock())
            if (auto *button = alignments->button(int(block->horizontalAlignment)))
                button->setChecked(true);
    });

    auto *strokeColorRow
        = textInspectorRow(group, QStringLiteral("paintbrush.pointed"), QStringLiteral("Stroke Color"));
    auto *strokeColor = new ColorSelectorWithHex(
        true, [this] { return m_controller.strokeColor(); },
        [this](const Color &c) { m_controller.setStrokeColor(c); });
    strokeColor->setObjectName(QStringLiteral("inspector.text.strokeColor"));
    strokeColorRow->addWidget(strokeColor);

    auto *strokeWidthRow = textInspectorRow(group, QStringLiteral("pencil.tip"), QStringLiteral("Stroke Width"));
    auto *strokeWidth = new QLineEdit;
    strokeWidth->setObjectName(QStringLiteral("inspector.text.strokeWidth"));
    strokeWidth->setPlaceholderText(QStringLiteral("0"));
    strokeWidth->setFixedWidth(50);
    // Sends the field's keys through eventFilter first, where Up and Down and the like are turned
    // into steps.
    strokeWidth->installEventFilter(this);
    auto *strokeField = new QHBoxLayout;
    strokeField->setSpacing(6);
    strokeField->addWidget(strokeWidth);
    auto *strokeUnit = new QLabel(textInspectorPointUnit);
    strokeUnit->setForegroundRole(QPalette::PlaceholderText);
    strokeField->addWidget(strokeUnit);
    strokeWidthRow->addLayout(strokeField);
    // Fires on Return as well as on leaving the field, and hasFocus tells the controller which of
    // the two it was. The text is then replaced by the controller's version of the input, so the
    // field does not go on showing something that was not taken.
    connect(strokeWidth, &QLineEdit::editingFinished, this, [this, strokeWidth] {
        m_controller.setStrokeWidthInput(strokeWidth->text());
        m_controller.commitStrokeWidthInput(strokeWidth->hasFocus());
        strokeWidth->setText(m_controller.strokeWidthInput());
    });
    // eventFilter recognises the field by this pointer, so each rebuild has to set it to the new
    // field.
    m_strokeWidthField = strokeWidth;
    m_tab.addUpdater([this, strokeWidth, strokeColor] {
        // A focused field shows an undone width too, unless the user is typing in it: leaving
        // it commits what it shows.
        if (!strokeWidth->hasFocus() || !strokeWidth->isModified()) {
            // The controller's input is loaded first and the field copies it, so both hold the
            // same text when editingFinished hands it back. A field with the focus and typed text
            // is skipped, and its draft survives the refresh.
            m_controller.loadStrokeInputs();
            strokeWidth->setText(m_controller.strokeWidthInput());
        }
        strokeColor->refresh();
    });

    RichTipContent copyTip;
    copyTip.title = QStringLiteral("Copy Text Style");
    copyTip.message
        = QStringLiteral("Copy this style to other text blocks. For advanced control, name your text blocks "
                         "(like \"title\" or \"caption\") to apply styles selectively by name.");
    copyTip.icon = QStringLiteral("square.on.square");
    copyTip.eager = true;
    auto *copyRow = textInspectorRow(group, QStringLiteral("square.on.square"), QStringLiteral("Copy Style"), copyTip);
    auto *copy = new QPushButton(QStringLiteral("Copy Style to…"));
    copy->setObjectName(QStringLiteral("inspector.text.copyStyle"));
    auto *copyMenu = new QMenu(copy);
    // The selected block is looked up when the entry is chosen, since the button stays in place
    // while the selection moves to other blocks. With nothing selected the entry does nothing.
    copyMenu->addAction(QStringLiteral("All text blocks with same name"), this, [this] {
        if (const auto id = m_controller.selectedTextBlockID())
            m_controller.copyStyleToBlocksWithSameName(*id);
    });
    copyMenu->addAction(QStringLiteral("All text blocks"), this, [this] {
        if (const auto id = m_controller.selectedTextBlockID())
            m_controller.copyStyleToAllBlocks(*id);
    });
    copy->setMenu(copyMenu);
    copyRow->addWidget(copy);
    auto *copyHover = RichTip::attach(copy, QStringLiteral("Copy this text style to other base artboards."));
    // The tip is switched together with the button, so a disabled button does not offer an
    // explanation of something it cannot do.
    m_tab.addUpdater([this, copy, copyHover] {
        const bool can = m_controller.canCopyStyle() && m_controller.selectedTextBlock();
        copy->setEnabled(can);
        copyHover->setEnabled(can);
    });
}

void VXInspectorText::buildBackground(QVBoxLayout *column, const VXTextBlock &)
{
    auto *group
        = textInspectorGroup(column, QStringLiteral("inspector.text.background"), QStringLiteral("Text Background"));
    auto *enabledRow = textInspectorRow(group, QStringLiteral("rectangle.inset.filled"), QStringLiteral("Enabled"));
    auto *enabled = textInspectorSwitch(enabledRow, QStringLiteral("inspector.text.background.enabled"));
    connect(enabled, &QCheckBox::clicked, this, [this](bool on) {
        // The yellow goes along with each click, also with one that turns the background off.
        m_controller.setTextBackgroundEnabled(on, textInspectorColor(StudioChrome::standardYellow()));
    });
    // The rows below the switch exist only while the block has a box: shown and hidden
    // rather than rebuilt, so that choosing another block stays cheap.
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("inspector.text.background.rows"));
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(8);
    group->addWidget(rows);
    // The switch and the rows below it take their state from the same test, so the rows are
    // visible exactly when the switch is on. Without a selected block both are off.
    m_tab.addUpdater([this, enabled, rows] {
        const auto shown = m_controller.selectedTextBlock();
        const bool on = shown && shown->textBackground;
        enabled->setChecked(on);
        rows->setVisible(on);
    });
    // From here on the name stands for the inner layout, so everything added below is hidden and
    // shown together with the switch. The container itself had to go into the outer group before
    // this line.
    group = rowsLayout;
    // Added directly because the inner layout is still empty: addTextInspectorDivider would take
    // this for the top of a group and leave the divider out.
    group->addWidget(inspectorDivider());
    // Built by hand, since textInspectorRow would find the divider just added and put a second one
    // below it.
    auto *colorRow = new QHBoxLayout;
    colorRow->setSpacing(8);
    addInspectorRowHeading(colorRow, QStringLiteral("paintbrush.fill"), QStringLiteral("Background Color"));
    colorRow->addStretch(1);
    group->addLayout(colorRow);
    // Hidden or not, the control is refreshed with the others, so a block without a background
    // needs a colour here too; it gets black.
    auto *color = new ColorSelectorWithHex(
        true,
        [this] {
            const auto shown = m_controller.selectedTextBlock();
            return shown && shown->textBackground ? shown->textBackground->color : Color::black();
        },
        [this](const Color &c) { m_controller.setTextBackgroundColor(c); });
    color->setObjectName(QStringLiteral("inspector.text.background.color"));
    colorRow->addWidget(color);
    m_tab.addUpdater([color] { color->refresh(); });
    // Each length names its member of the background, the top of its slider range and the action
    // text that goes along with each write. The members are all doubles, so one pair of controller
    // calls reads and writes any of them.
    const struct {
        const char *title;
        const char *symbol;
        const char *name;
        double VXTextBackground::*field;
        double upper;
        const char *action;
    } lengths[] = {
        { "Horizontal Padding", "arrow.left.and.right", "inspector.text.background.hPadding",
            &VXTextBackground::hPadding, 60, "Change Background H Padding" },
        { "Vertical Padding", "arrow.up.and.down", "inspector.text.background.vPadding", &VXTextBackground::vPadding,
            60, "Change Background V Padding" },
        { "Corner Radius", "squareshape.dotted.squareshape", "inspector.text.background.cornerRadius",
            &VXTextBackground::cornerRadius, 40, "Change Background Corner Radius" },
    };
    for (const auto &l : lengths) {
        // Member and action text are copied, as the callbacks outlive the table they come from.
        const auto field = l.field;
        const QString action = QString::fromLatin1(l.action);
        VXInspectorSliderRow::Config config { QString::fromLatin1(l.title), QString::fromLatin1(l.symbol),
            textInspectorPointUnit, { 0, l.upper }, 1 };
        config.significantDigits = 3;
        config.fieldWidth = textInspectorNumericFieldWidth;
        addTextInspectorDivider(group);
        auto *row = new VXInspectorSliderRow(
            config, [this, field] { return m_controller.displayedBackgroundLength(field); },
            [this, field, action](double value) { m_controller.setBackgroundLength(field, value, action); });
        row->setObjectName(QString::fromLatin1(l.name));
        group->addWidget(row);
        m_tab.addUpdater([row] { row->refresh(); });
    }
}

// Unlike its neighbours this section reads the block it is given and registers no updater. That
// works because it shows just the number of shadows and their positions, and the number is part of
// the layout signature: adding or removing a shadow leads to a rebuild. A tile that also showed a
// shadow's values would need an updater.
void VXInspectorText::buildShadows(QVBoxLayout *column, const VXTextBlock &block)
{
    auto *group = textInspectorGroup(column, QStringLiteral("inspector.text.shadows"), QStringLiteral("Shadows"));
    group->setSpacing(8);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    auto *header = new QHBoxLayout;
    header->addStretch(1);
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("inspector.text.shadow.add"));
    add->setAutoRaise(true);
    add->setIcon(SymbolIcon::icon(QStringLiteral("plus"), secondary));
    add->setAccessibleName(QStringLiteral("Add Shadow"));
    RichTip::attach(add, QStringLiteral("Add Shadow"));
    connect(add, &QToolButton::clicked, this, [this] { m_controller.addShadow(); });
    header->addWidget(add);
    group->addLayout(header);
    if (block.textShadows.empty()) {
        auto *hint = new QPushButton(QStringLiteral("Add a shadow"));
        hint->setObjectName(QStringLiteral("inspector.text.shadow.addHint"));
        hint->setFlat(true);
        hint->setFixedHeight(80);
        hint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont caption = hint->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        hint->setFont(caption);
        hint->setForegroundRole(QPalette::PlaceholderText);
        connect(hint, &QPushButton::clicked, this, [this] { m_controller.addShadow(); });
        group->addWidget(hint);
        return;
    }
    for (size_t i = 0; i < block.textShadows.size(); ++i) {
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("inspector.text.shadow.%1").arg(i));
        // The rule is tied to the tile's object name because QLabel is a QFrame too, and a plain
        // QFrame rule would give the title its own background. The dots of the name are escaped,
        // as a style sheet would otherwise read them as class selectors: tile 0 is matched by
        // "inspector\.text\.shadow\.0".
        tile->setStyleSheet(QStringLiteral("QFrame#inspector\\.text\\.shadow\\.%1 { background: rgba(128, 128, "
                                           "128, 13); border-radius: 6px; }")
                                .arg(i));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        // Shadows are counted from 0 in the code and from 1 for the user: index 0 reads "Shadow
        // 1".
        auto *title = new QLabel(QStringLiteral("Shadow %1").arg(i + 1));
        auto *edit = new QToolButton;
        edit->setObjectName(QStringLiteral("inspector.text.shadow.%1.edit").arg(i));
        edit->setAutoRaise(true);
        edit->setIcon(SymbolIcon::icon(QStringLiteral("pencil"), secondary));
        edit->setAccessibleName(QStringLiteral("Edit Shadow"));
        RichTip::attach(edit, QStringLiteral("Edit Shadow"));
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("inspector.text.shadow.%1.remove").arg(i));
        remove->setAutoRaise(true);
        remove->setIcon(SymbolIcon::icon(QStringLiteral("trash"), secondary));
        remove->setAccessibleName(QStringLiteral("Delete Shadow"));
        RichTip::attach(remove, QStringLiteral("Delete Shadow"));
        row->addWidget(title);
        row->addStretch(1);
        row->addWidget(edit);
        row->addWidget(remove);
        group->addWidget(tile);
        // The index is captured by value and the edit button becomes the anchor the form opens
        // next to. Indexes hold as long as the tiles do, since a change in the number of shadows
        // builds new tiles.
        connect(edit, &QToolButton::clicked, this, [this, i, edit] { openShadowEditor(i, edit); });
        connect(remove, &QToolButton::clicked, this, [this, i] { m_controller.removeShadow(i); });
    }
}

void VXInspectorText::buildPosition(QVBoxLayout *column, const VXTextBlock &)
{
    auto *group = textInspectorGroup(column, QStringLiteral("inspector.text.position"), QStringLiteral("Position"));
    // A row with the divider above it, both shown only in their padding mode.
    const auto addRow = [&](const QString &title, const QString &symbol, const QString &name, double upper,
                            std::function<double(const VXTextBlock &)> read, std::function<void(double)> write,
                            std::optional<VXSidePaddingMode> onlyIn = std::nullopt) {
        // Stays null for the first row, which has no divider. It is kept by pointer because a
        // hidden row has to take its divider along, or two lines would stand one above the other;
        // addTextInspectorDivider does not return it.
        QWidget *divider = nullptr;
        if (group->count() > 0) {
            divider = inspectorDivider();
            group->addWidget(divider);
        }
        VXInspectorSliderRow::Config config { title, symbol, QStringLiteral("%"), { 0, upper }, 1 };
        config.significantDigits = 3;
        config.fieldWidth = textInspectorNumericFieldWidth;
        // Reads go through the member lambda passed in and give 0 without a selected block. The
        // lambda is copied into the callback, because addRow's parameters are gone when the slider
        // asks.
        auto *row = new VXInspectorSliderRow(
            config,
            [this, read] {
                const auto shown = m_controller.selectedTextBlock();
                return shown ? read(*shown) : 0.0;
            },
            std::move(write));
        row->setObjectName(name);
        group->addWidget(row);
        // A row without a mode is visible at all times. The others compare their mode with the
        // block's: in the individual mode Left and Right are shown, in the uniform mode Both
        // sides. Hidden rows are refreshed as well, so they hold the right value when a change of
        // mode brings them up.
        m_tab.addUpdater([this, row, divider, onlyIn] {
            const auto shown = m_controller.selectedTextBlock();
            const bool visible = !onlyIn || (shown && shown->sidePaddingMode == *onlyIn);
            row->setVisible(visible);
            if (divider)
                divider->setVisible(visible);
            row->refresh();
        });
    };
    addRow(
        QStringLiteral("From Top"), QStringLiteral("arrow.up.to.line.compact"),
        QStringLiteral("inspector.text.fromTop"), 100, [](const VXTextBlock &b) { return b.paddingTop; },
        [this](double v) { m_controller.setFromTop(v); });

    auto *modeRow = textInspectorRow(group, QStringLiteral("rectangle.lefthalf.inset.filled"), QStringLiteral("Type"));
    auto *mode = new QComboBox;
    mode->setObjectName(QStringLiteral("inspector.text.paddingMode"));
    // The mode is stored as the item's data and found again by it, so the order of the entries is
    // free to change. The handler listens to activated, which setCurrentIndex in the updater does
    // not fire.
    mode->addItem(QStringLiteral("Centered"), int(VXSidePaddingMode::uniform));
    mode->addItem(QStringLiteral("Custom"), int(VXSidePaddingMode::individual));
    modeRow->addWidget(mode);
    connect(mode, &QComboBox::activated, this,
        [this, mode](int index) { m_controller.setSidePaddingMode(VXSidePaddingMode(mode->itemData(index).toInt())); });
    m_tab.addUpdater([this, mode] {
        if (const auto shown = m_controller.selectedTextBlock())
            mode->setCurrentIndex(mode->findData(int(shown->sidePaddingMode)));
    });
    addRow(
        QStringLiteral("Left"), QStringLiteral("arrow.left.to.line.compact"), QStringLiteral("inspector.text.left"),
        100, [](const VXTextBlock &b) { return b.paddingLeft; }, [this](double v) { m_controller.setLeftPadding(v); },
        VXSidePaddingMode::individual);
    addRow(
        QStringLiteral("Right"), QStringLiteral("arrow.right.to.line.compact"), QStringLiteral("inspector.text.right"),
        100, [](const VXTextBlock &b) { return b.paddingRight; }, [this](double v) { m_controller.setRightPadding(v); },
        VXSidePaddingMode::individual);
    // One value for both sides, so its range ends at 40 where the single sides go to 100: at the
    // top, the two sides together take 80.
    addRow(
        QStringLiteral("Both sides"), QStringLiteral("arrow.right.and.line.vertical.and.arrow.left"),
        QStringLiteral("inspector.text.sides"), 40, [](const VXTextBlock &b) { return b.paddingSides; },
        [this](double v) { m_controller.setSidePadding(v); }, VXSidePaddingMode::uniform);
}

void VXInspectorText::buildTranslation(QVBoxLayout *column, const VXTextBlock &)
{
    auto *group
        = textInspectorGroup(column, QStringLiteral("inspector.text.translation"), QStringLiteral("Translation"));
    // Put together by hand instead of through textInspectorRow, because here the tip is attached
    // to the icon and the label is a plain one. The switch is added last and so lands behind the
    // stretch.
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("inspector.text.doNotTranslate.icon"));
    icon->setPixmap(SymbolIcon::icon(QStringLiteral("character.book.closed")).pixmap(16, 16));
    RichTipContent tip;
    tip.title = QStringLiteral("Exclude this text from automatic translation.");
    tip.message = QStringLiteral("Use for product names, brand terms, or text that should stay the same in every "
                                 "language.");
    tip.eager = true;
    row->addWidget(RichTip::withInfoGlyph(icon, tip));
    row->addWidget(new QLabel(QStringLiteral("Do Not Translate")));
    row->addStretch(1);
    group->addLayout(row);
    auto *toggle = textInspectorSwitch(row, QStringLiteral("inspector.text.doNotTranslate"));
    connect(toggle, &QCheckBox::clicked, this, [this](bool on) { m_controller.setDoNotTranslate(on); });
    // With no block selected the switch keeps its last state; the section is taken away by the
    // rebuild that a lost selection brings.
    m_tab.addUpdater([this, toggle] {
        if (const auto block = m_controller.selectedTextBlock())
            toggle->setChecked(block->doNotTranslate);
    });
}
