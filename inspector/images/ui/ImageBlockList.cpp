/*
 * Shows a controller's layers as list rows and sends selection, renames, drags, deletes and menu
 * choices back to it. The controller is the source of truth: refresh() compares the listed layers
 * with a stored signature, rebuilds the rows if they differ and then copies the active block into
 * the selection. One flag keeps that copying from being taken for a user's choice, and a stored id
 * holds off rebuilding during a rename started by startRenaming(). Work that could destroy rows in
 * the middle of a Qt event is queued until the event is over.
 */
#include "inspector/images/ui/ImageBlockList.h"

#include "canvas/blocks/BlockCopyGroup.h"
#include "inspector/images/ImagesShapesController.h"
#include "inspector/rows/ui/BlockCopyTargets.h"
#include "model/core/VXArtboard.h"
#include "ui/SymbolIcon.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// Used for the row icons as well as the delete glyph's rectangle, so changing it also changes the
// area that reacts to a click.
constexpr int imageBlockGlyphSize = 14;

// Draws the delete glyph at the row's end and stores every keystroke of a rename.
class ImageBlockRowDelegate final : public QStyledItemDelegate
{
public:
    // The list is passed as the delegate's parent as well as kept in `m_list`, so the delegate is
    // destroyed with it.
    ImageBlockRowDelegate(ImageBlockList *list, std::function<void(const QUuid &, const QString &)> rename)
        : QStyledItemDelegate(list)
        , m_list(list)
        , m_rename(std::move(rename))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The glyph is only painted and is no widget. Clicks and tooltips are matched against this
        // same rectangle, so drawing and hit area stay together.
        const QRect glyph = m_list->deleteGlyphRect(option.rect);
        SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), option.palette.color(QPalette::PlaceholderText))
            .paint(painter, glyph);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("inspector.blockNameField"));
        field->setFrame(false);
        field->setText(index.data(Qt::UserRole + 1).toString());
        const QUuid id = index.data(Qt::UserRole).toUuid();
        // textEdited fires for typing but not for setText(), so filling in the field stores
        // nothing. The id is captured by value and doesn't depend on the index staying valid.
        QObject::connect(field, &QLineEdit::textEdited, field, [this, id](const QString &text) { m_rename(id, text); });
        return field;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The stored role, not the shown fallback name.
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::UserRole + 1).toString());
    }
    // Already stored while typing.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }
    // Runs however the editing ended. Since each keystroke is already stored, leaving with Escape
    // doesn't bring the old name back.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        QStyledItemDelegate::destroyEditor(editor, index);
        m_list->endRenaming();
    }

private:
    ImageBlockList *m_list;
    std::function<void(const QUuid &, const QString &)> m_rename;
};

} // namespace

// The controller is kept by reference and must outlive the list.
ImageBlockList::ImageBlockList(
    ImagesShapesController &controller, std::function<void(const QUuid &)> replace, QWidget *parent)
    : QListWidget(parent)
    , m_controller(controller)
    , m_replace(std::move(replace))
{
    setObjectName(
        m_controller.showsShapes() ? QStringLiteral("inspector.shapes.list") : QStringLiteral("inspector.images.list"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setIconSize(QSize(imageBlockGlyphSize, imageBlockGlyphSize));
    setItemDelegate(new ImageBlockRowDelegate(
        this, [this](const QUuid &id, const QString &text) { m_controller.rename(id, text); }));
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // refresh() clears rows and changes the selection itself; without this test those changes
        // would be written back as the active block.
        if (m_updating)
            return;
        const auto items = selectedItems();
        m_controller.select(
            items.isEmpty() ? std::nullopt : std::optional<QUuid>(items.front()->data(Qt::UserRole).toUuid()));
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QListWidgetItem *item = itemAt(at);
        if (!item)
            return;
        QMenu *menu = makeContextMenu(item->data(Qt::UserRole).toUuid(), this);
        // A new menu is made for each request, so it has to delete itself on closing or they would
        // pile up as children of the list.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(at));
    });
    connect(model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // Queued so that the order is read once the move is complete, and so that the rows aren't
        // rebuilt while the model is still reporting it.
        QMetaObject::invokeMethod(
            this, [this] { commitOrder(); }, Qt::QueuedConnection);
    });
}

// For a 200 by 33 row at the origin, right() is 199 and the centre's y is 16, so the glyph starts
// at x 179 and y 9.
QRect ImageBlockList::deleteGlyphRect(const QRect &row) const
{
    return { row.right() - imageBlockGlyphSize - 6, row.center().y() - imageBlockGlyphSize / 2, imageBlockGlyphSize,
        imageBlockGlyphSize };
}

// Null when no row shows the layer. Don't keep the pointer across a refresh(), which may delete
// every item.
QListWidgetItem *ImageBlockList::itemFor(const QUuid &blockID) const
{
    for (int row = 0; row < count(); ++row)
        if (item(row)->data(Qt::UserRole).toUuid() == blockID)
            return item(row);
    return nullptr;
}

void ImageBlockList::refresh()
{
    const auto blocks = m_controller.blocks();
    QString signature;
    // Each layer adds its id, shown name and symbol in list order, so a reorder changes the
    // signature just as an added or renamed layer does.
    for (const VXImageBlock &block : blocks)
        signature += block.id.toString() + ImagesShapesController::rowName(block)
            + ImagesShapesController::rowSymbol(block) + QLatin1Char('\n');
    m_updating = true;
    // While a name is typed the row stays as it is; its text is what is being stored.
    if (signature != m_signature && !m_renaming) {
        // Stored only when the rows are really rebuilt. A change skipped during a rename still
        // differs from it, and the refresh after the rename picks it up.
        m_signature = signature;
        clear();
        const QColor symbolColor = palette().color(QPalette::PlaceholderText);
        for (const VXImageBlock &block : blocks) {
            auto *row = new QListWidgetItem(SymbolIcon::icon(ImagesShapesController::rowSymbol(block), symbolColor),
                ImagesShapesController::rowName(block), this);
            // The first role carries the layer's id, which the handlers use to find it. The next
            // one holds the stored role for the editor, since the row's text may be a fallback
            // name.
            row->setData(Qt::UserRole, block.id);
            row->setData(Qt::UserRole + 1, block.role);
            row->setFlags(row->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
            // 33 must match the height per row in the controller's listHeight(), or the list would
            // cut rows off or leave a gap.
            row->setSizeHint(QSize(0, 33));
        }
    }
    const auto selected = m_controller.selectedBlockID();
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem *it = item(row);
        const bool on = selected && it->data(Qt::UserRole).toUuid() == *selected;
        // The selection is compared with the active block on every refresh, even when the rows
        // were kept.
        if (it->isSelected() != on)
            it->setSelected(on);
        // The arrow keys go on from the selected row, also after the rows were made anew.
        if (on && currentItem() != it)
            setCurrentItem(it, QItemSelectionModel::NoUpdate);
    }
    setFixedHeight(m_controller.listHeight(int(blocks.size())));
    m_updating = false;
}

void ImageBlockList::startRenaming(const QUuid &blockID)
{
    QListWidgetItem *row = itemFor(blockID);
    if (!row)
        return;
    // Set before the editor opens, because the first keystroke already changes the layer's name
    // and a rebuild then would delete the row being edited.
    m_renaming = blockID;
    editItem(row);
    // The editor is created by the delegate, so it is found by the object name given there.
    if (auto *field = findChild<QLineEdit *>(QStringLiteral("inspector.blockNameField")))
        field->setFocus();
}

void ImageBlockList::endRenaming()
{
    if (!m_renaming)
        return;
    // The id is cleared first, or the refresh would still refuse to rebuild. That refresh is
    // queued because this is called while the view is closing its editor.
    m_renaming.reset();
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

QMenu *ImageBlockList::makeContextMenu(const QUuid &blockID, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("inspector.blockMenu"));
    menu->addAction(tr("Rename"), this, [this, blockID] { startRenaming(blockID); });
    // Without a replace callback the entry is left out altogether.
    if (m_replace)
        menu->addAction(tr("Replace with…"), this, [this, blockID] { m_replace(blockID); });
    menu->addAction(tr("Duplicate"), this, [this, blockID] { m_controller.duplicate(blockID); });
    QMenu *copy = menu->addMenu(tr("Copy to"));
    const auto groups = m_controller.copyTargets();
    if (groups.empty()) {
        // A disabled entry explains why there is nothing to choose, where an empty submenu would
        // not.
        copy->addAction(tr("No other artboards"))->setEnabled(false);
    } else {
        addBlockCopyTargets(
            copy, groups, this, [this, blockID](const QUuid &targetID) { m_controller.copyTo(blockID, targetID); });
    }
    QAction *remove = menu->addAction(tr("Delete"), this, [this, blockID] { m_controller.deleteBlock(blockID); });
    remove->setObjectName(QStringLiteral("inspector.blockMenu.delete"));
    return menu;
}

void ImageBlockList::mouseReleaseEvent(QMouseEvent *event)
{
    if (QListWidgetItem *row = itemAt(event->position().toPoint())) {
        if (deleteGlyphRect(visualItemRect(row)).contains(event->position().toPoint())) {
            // The id is copied now because the row may no longer exist when the queued delete
            // runs.
            const QUuid id = row->data(Qt::UserRole).toUuid();
            // The rows go with the layer: the delete runs once this event is done.
            QMetaObject::invokeMethod(
                this, [this, id] { m_controller.deleteBlock(id); }, Qt::QueuedConnection);
            event->accept();
            // The base class doesn't see this release, so a click on the glyph isn't also handled
            // as an ordinary click on the row.
            return;
        }
    }
    QListWidget::mouseReleaseEvent(event);
}

bool ImageBlockList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // Only the glyph has a tip of its own; anywhere else on the row the event goes on to the
        // base class.
        if (QListWidgetItem *row = itemAt(help->pos());
            row && deleteGlyphRect(visualItemRect(row)).contains(help->pos())) {
            QToolTip::showText(
                help->globalPos(), m_controller.showsShapes() ? tr("Delete shape") : tr("Delete image"), viewport());
            return true;
        }
    }
    return QListWidget::viewportEvent(event);
}

void ImageBlockList::commitOrder()
{
    QList<QUuid> current;
    for (const VXImageBlock &block : m_controller.blocks())
        current << block.id;
    QList<QUuid> wanted;
    for (int row = 0; row < count(); ++row)
        wanted << item(row)->data(Qt::UserRole).toUuid();
    // Dragging the last of A, B, C to the top makes `wanted` C, A, B against a current A, B, C,
    // and the new order is written. A row dropped back in its old place writes nothing and only
    // brings the selection up to date.
    if (wanted != current)
        m_controller.reorder(wanted);
    else
        refresh();
}
