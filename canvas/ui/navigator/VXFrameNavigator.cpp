/*
 * Shows the document's artboards as a two-level list, section headers with their rows beneath, and
 * hands clicks, keys, drops and menus to the controller. Data comes in through readModel(), which
 * reads the view model under observation, gives the result to the row plan, tells the controller
 * what differs and rebuilds. Later changes reach noteChange(), which queues the cheapest follow-up
 * that covers them: appending boards, retitling rows or a full read. Rebuilding ends in
 * showRows(), which applies selection, row frames and add buttons. While m_applyingSelection is
 * set, selection changes come from this code and are not reported as the user's.
 */
#include "canvas/ui/navigator/VXFrameNavigator.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/operations/ContextMenuOperations.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/ui/CanvasContextMenu.h"
#include "canvas/ui/navigator/NavigatorHeaderAddButton.h"
#include "canvas/ui/navigator/SidebarHoverFade.h"
#include "canvas/ui/navigator/SidebarListClickAnchor.h"
#include "canvas/ui/navigator/SidebarRowBackground.h"
#include "model/core/VXArtboard.h"
#include "platform/Observation.h"
#include "platform/ObservationEachTracking.h"
#include "ui/InkButtonStyle.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"
#include "ui/UiServices.h"

#include <QAccessible>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

constexpr int navigatorHeaderHeight = 32;
constexpr int navigatorRowHeight = 28;
constexpr int navigatorMissingHeight = 54;
// The header's painting and headerClicked() both measure with this, so the chevron and the area
// that toggles its section stay in step: in a header at x 0 a press left of 4 + 19 = 23 toggles.
constexpr int navigatorChevronWidth = 19;

// The opacity replaces the palette colour's own alpha and is not multiplied with it.
QColor navigatorPrimary(const QWidget &widget, double opacity)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(float(opacity));
    return color;
}

// An invalid index, or one without this data, reads as 0 and so as the kind numbered 0; where that
// matters, validity has to be tested apart.
VXFrameNavigator::RowKind rowKind(const QModelIndex &index)
{
    return VXFrameNavigator::RowKind(index.data(VXFrameNavigator::KindRole).toInt());
}

} // namespace

// The list: Return and Delete, the drop of rows inside one section, and no selection
// highlight of its own (the delegate draws the sidebar fill).
class NavigatorTreeView : public QTreeView
{
public:
    explicit NavigatorTreeView(VXFrameNavigator &navigator)
        : QTreeView(&navigator)
        , m_navigator(navigator)
    {
    }

    // Rows' data changes repaint their rows, but not while a layout is pending: the layout
    // repaints the whole list instead.
    [[nodiscard]] quint64 dataChanges() const { return m_dataChanges; }
    // While set, a layout of the rows leaves repainting them to the navigator.
    void setQuietLayouts(bool quiet) { m_quietLayouts = quiet; }
    // When updates are already off, the plain layout runs: clearing the attribute afterwards would
    // otherwise switch on repaints that someone else is holding back.
    void doItemsLayout() override
    {
        if (!m_quietLayouts || !viewport()->updatesEnabled())
            return QTreeView::doItemsLayout();
        // The layout makes no widgets, so none takes the held-back repaints for its own.
        viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
        QTreeView::doItemsLayout();
        // The attribute is cleared directly because setUpdatesEnabled(true) would itself schedule
        // a repaint of the whole viewport, the very thing a quiet layout holds back.
        viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    }

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override
    {
        // appendJoinedBoards() compares this count before and after its work. Rows off screen
        // count too, so it may repaint once too often but does not miss a changed row.
        ++m_dataChanges;
        QTreeView::dataChanged(topLeft, bottomRight, roles);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        auto &controller = m_navigator.controller();
        // During a rename neither shortcut acts, so a Delete that reaches the list cannot remove
        // the board whose name is being edited.
        const bool renaming = controller.renamingArtboardID().has_value();
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && !(event->modifiers() & Qt::ControlModifier) && !renaming) {
            controller.beginRenamingSelection();
            event->accept();
            return;
        }
        // Linux keyboards have both keys; either deletes.
        if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && !renaming) {
            controller.deleteSelectedArtboards();
            event->accept();
            return;
        }
        // Reached with Control held or during a rename. Ignoring the event sends it on to the
        // parent widget and keeps it from the base class's own handling of Return.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore();
            return;
        }
        QTreeView::keyPressEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        // The base class goes first, for its auto-scroll and drop indicator, and may accept the
        // move; the test below then takes that back. Only the current row is tested here, and
        // dropSelectedRows() checks the whole selection when the drop comes.
        QTreeView::dragMoveEvent(event);
        const QModelIndex target = indexAt(event->position().toPoint());
        const QModelIndex source = currentIndex();
        // Rows move only among the artboard rows of their own section.
        if (!target.isValid() || !source.isValid() || target.parent() != source.parent()
            || rowKind(target) != VXFrameNavigator::RowKind::artboard)
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override
    {
        const QModelIndex target = indexAt(event->position().toPoint());
        // The half of the row under the pointer decides the side. A row 28 high with its top at
        // 100 has its centre at 113, so a drop at 120 goes below it and one at 105 above it.
        const bool below = target.isValid() && event->position().y() > visualRect(target).center().y();
        // The base class is not called, since the controller does the reordering. With a move
        // action the view would remove the dragged rows from the model once the drag ended, so the
        // action is set to ignore before the event is accepted.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        m_navigator.dropSelectedRows(target, below);
    }

private:
    VXFrameNavigator &m_navigator;
    quint64 m_dataChanges = 0;
    bool m_quietLayouts = false;
};

// Paints headers and rows with the sidebar's own fills; artboard titles edit in place.
class NavigatorRowDelegate : public QStyledItemDelegate
{
public:
    explicit NavigatorRowDelegate(VXFrameNavigator &navigator)
        : QStyledItemDelegate(&navigator)
        , m_navigator(navigator)
    {
    }

    // The height depends on the row's kind, which is why the tree is set up without uniform row
    // heights. Metadata, add and artboard rows share the default height.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        switch (rowKind(index)) {
        case VXFrameNavigator::RowKind::header:
            return { option.rect.width(), navigatorHeaderHeight };
        case VXFrameNavigator::RowKind::missing:
            return { option.rect.width(), navigatorMissingHeight };
        default:
            return { option.rect.width(), navigatorRowHeight };
        }
    }

    // Paints from the model's data together with the navigator's live state: hover, fade, chevron
    // angle and rename. None of that state is in the model, so whoever changes it has to update
    // the viewport for the change to show.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget &widget = *m_navigator.m_tree;
        const QRect rect = option.rect;
        // Pencil and grip follow this exact match, while the fill follows the fade's amount: a row
        // the pointer has left loses its controls at once and its fill gradually.
        const bool hovered = index == m_navigator.m_hoveredIndex;
        const auto kind = rowKind(index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor primary = widget.palette().color(QPalette::WindowText);
        const QColor secondary = navigatorPrimary(widget, 0.55);
        switch (kind) {
        case VXFrameNavigator::RowKind::header: {
            const QString sectionID = index.data(VXFrameNavigator::SectionIDRole).toString();
            SidebarRowBackground::paint(
                *painter, QRectF(rect).adjusted(4, 1, -8, -1), primary, false, m_navigator.m_hoverFade->amount(index));
            painter->setPen(secondary);
            // The origin moves to the chevron's centre so that the glyph turns about itself: 0
            // degrees points right for a closed section, 90 points down for an open one.
            painter->translate(rect.left() + 4 + navigatorChevronWidth / 2.0, rect.center().y());
            painter->rotate(m_navigator.chevronAngle(sectionID));
            QFont small = widget.font();
            small.setPointSizeF(small.pointSizeF() * 0.8);
            painter->setFont(small);
            painter->drawText(QRectF(-6, -8, 12, 16), Qt::AlignCenter, QStringLiteral("\u203A"));
            // The title's rectangle is in viewport coordinates, so the chevron's shift and turn
            // have to be gone before it is drawn.
            painter->resetTransform();
            QFont title = widget.font();
            title.setWeight(QFont::DemiBold);
            painter->setFont(title);
            // In a header 240 wide at x 0 the title starts at 25 and is 240 - 19 - 40 = 181 wide,
            // so it ends before 206. The add button from addButtonRect() starts at 211, and this
            // gap of 5 holds at other widths too.
            const QRect titleRect(rect.left() + 4 + navigatorChevronWidth + 2, rect.top(),
                rect.width() - navigatorChevronWidth - 40, rect.height());
            painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                elided(*painter, index.data().toString(), titleRect.width()));
            break;
        }
        case VXFrameNavigator::RowKind::metadata:
        case VXFrameNavigator::RowKind::add:
        case VXFrameNavigator::RowKind::artboard: {
            const bool selected = option.state & QStyle::State_Selected;
            const QString artboardID = index.data(VXFrameNavigator::ArtboardIDRole).toString();
            // The row being renamed gets no hover fill, title, pencil or grip, because the edit
            // field lies over it. Its selection fill is still drawn.
            const bool renaming = m_navigator.m_controller->renamingArtboardID()
                && m_navigator.m_controller->renamingArtboardID()->toString(QUuid::WithoutBraces) == artboardID;
            // For a row 240 wide and 28 high at the origin, the content runs from x 15 to 228 and
            // the fill from 9 to 234, with y from 1 to 27.
            SidebarRowBackground::paint(*painter,
                SidebarRowBackground::wrappedFillRect(QRectF(rect).adjusted(15, 0, -12, 0)), primary, selected,
                renaming ? 0.0 : m_navigator.m_hoverFade->amount(index));
            QRect text = rect.adjusted(15, 0, -8, 0);
            painter->setPen(kind == VXFrameNavigator::RowKind::artboard ? primary : secondary);
            if (kind == VXFrameNavigator::RowKind::add) {
                painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("+"));
                text.adjust(14, 0, 0, 0);
            }
            if (kind == VXFrameNavigator::RowKind::metadata) {
                const QIcon icon = SymbolIcon::icon(QStringLiteral("text.rectangle.page"), secondary);
                if (!icon.isNull())
                    icon.paint(painter, QRect(text.left(), text.center().y() - 8, 16, 16));
                // The title moves over even when no icon was found, so it keeps its place either
                // way.
                text.adjust(22, 0, 0, 0);
                painter->setPen(primary);
            }
            if (!renaming) {
                const bool base = index.data(Qt::UserRole).toBool();
                const bool reorderHint = !m_navigator.m_controller->activeLanguage();
                // Room taken from the title for the controls drawn on the hovered row. In a row
                // 240 wide the text's right edge is 231; with grip and pencil 26 + 22 = 48 go off,
                // so the title ends at 183 and the pencil starts at 185.
                int reserved = 0;
                if (kind == VXFrameNavigator::RowKind::artboard && hovered) {
                    if (reorderHint) {
                        painter->setPen(navigatorPrimary(widget, 0.3));
                        painter->drawText(QRect(text.right() - 16, text.top(), 16, text.height()), Qt::AlignCenter,
                            QStringLiteral("\u2261"));
                        reserved += 26;
                    }
                    if (base) {
                        painter->setPen(secondary);
                        painter->drawText(m_navigator.pencilRect(rect), Qt::AlignCenter, QStringLiteral("\u270E"));
                        reserved += 22;
                    }
                    painter->setPen(primary);
                }
                text.adjust(0, 0, -reserved, 0);
                painter->drawText(
                    text, Qt::AlignLeft | Qt::AlignVCenter, elided(*painter, index.data().toString(), text.width()));
            }
            break;
        }
        case VXFrameNavigator::RowKind::missing: {
            QFont caption = widget.font();
            caption.setPointSizeF(caption.pointSizeF() * 0.85);
            painter->setFont(caption);
            painter->setPen(secondary);
            // The text keeps to the upper half of the row, since rowsRebuilt() lays a widget with
            // a button over the same row.
            painter->drawText(
                rect.adjusted(15, 4, 0, -rect.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            break;
        }
        }
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The field starts with the board's display name, not with the title the row shows. A
        // board that can no longer be found gives an empty field, and setModelData() then commits
        // nothing.
        auto *field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("studio.artboardRow.renameField"));
        field->setFrame(false);
        const auto artboard = m_navigator.m_viewModel->artboard(
            QUuid::fromString(index.data(VXFrameNavigator::ArtboardIDRole).toString()));
        field->setText(artboard ? artboard->displayName() : QString());
        field->selectAll();
        return field;
    }
    // Empty on purpose of the draft: the view calls this again when the row's data changes under
    // an open editor, and filling the field then would overwrite what was typed.
    void setEditorData(QWidget *, const QModelIndex &) const override { }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The field begins 2 left of the title's inset of 15 and ends at the same right inset of
        // 8.
        editor->setGeometry(option.rect.adjusted(13, 3, -8, -3));
    }
    // Nothing is written to the item model: the draft goes to the controller, and row titles
    // follow from what the navigator observes.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // Only Return commits: a trimmed, non-empty draft of a base artboard.
        const QString draft = static_cast<QLineEdit *>(editor)->text().trimmed();
        // The board is looked up afresh, as it may have gone while the field was open. A draft of
        // "  Home " is committed as "Home"; one of blanks alone trims to nothing and leaves the
        // name as it was.
        const QUuid id = QUuid::fromString(index.data(VXFrameNavigator::ArtboardIDRole).toString());
        const auto artboard = m_navigator.m_viewModel->artboard(id);
        if (artboard && !artboard->variation() && !draft.isEmpty())
            m_navigator.m_controller->commitRename(draft, id);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        if (event->type() == QEvent::ToolTip) {
            // The controls are drawn and not widgets, so they have no tooltips of their own. An
            // empty answer means the pointer is over neither, and the base class then shows the
            // row's own tip if it has one.
            const QString tip = m_navigator.rowControlTip(index, event->pos());
            if (!tip.isEmpty()) {
                QToolTip::showText(event->globalPos(), tip, view);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        // Only Return commits: Tab leaves the field as a click elsewhere does, and opens no
        // other row.
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                emit const_cast<NavigatorRowDelegate *>(this)->closeEditor(
                    editor, QAbstractItemDelegate::RevertModelCache);
                return true;
            }
        }
        if (editor && event->type() == QEvent::FocusOut) {
            // Losing focus gives the edit up.
            emit const_cast<NavigatorRowDelegate *>(this)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            // The field still receives the event, but the base class does not: it would commit the
            // draft on losing focus.
            return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // A title as the painter's font elides it to `width`. The list paints every row on screen
    // whenever its rows change, as a loading document's every batch makes them: a title is
    // elided once for its font and width, not on every paint.
    QString elided(const QPainter &painter, const QString &text, int width) const
    {
        // The font is part of the key, so it has to be set on the painter before the call. The
        // device's dpi is too, because the same font measures differently on a screen of another
        // density.
        const ElisionKey key { text, painter.font(), width, painter.device() ? painter.device()->logicalDpiY() : 0 };
        if (const auto found = m_elided.constFind(key); found != m_elided.cend())
            return *found;
        if (m_elided.size() >= elisionCacheLimit)
            m_elided.clear();
        return *m_elided.insert(key, painter.fontMetrics().elidedText(text, Qt::ElideRight, width));
    }

    // Equality and hash have to cover the same fields: a field added to one and not to the other
    // would either return a title cut for other conditions or split equal keys.
    struct ElisionKey {
        QString text;
        QFont font;
        int width = 0;
        int dpi = 0;
        bool operator==(const ElisionKey &other) const
        {
            return width == other.width && dpi == other.dpi && text == other.text && font == other.font;
        }
        friend size_t qHash(const ElisionKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.font, key.width, key.dpi);
        }
    };
    // Each width a title is painted at makes its own entry, so resizing the sidebar adds one per
    // title on screen and step: 40 rows over 100 widths come to 4000. At the limit the whole cache
    // is dropped and fills again from the next paints.
    static constexpr qsizetype elisionCacheLimit = 4096;

    VXFrameNavigator &m_navigator;
    mutable QHash<ElisionKey, QString> m_elided;
};

VXFrameNavigator::VXFrameNavigator(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<LanguageLayerManager> languageManager, FrameNavigatorController::Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_languageManager(std::move(languageManager))
    , m_inputs(inputs)
{
    setObjectName(QStringLiteral("studio.frameNavigator"));
    // Deferred work holds this weak handle and locks it before touching the navigator, so a call
    // still queued when the navigator goes does nothing.
    std::weak_ptr<bool> alive = m_alive;
    // A caller may bring its own scheduling; without it, posted work runs on a later turn of the
    // event loop and not inside the call that posted it.
    if (!inputs.post) {
        inputs.post = [this, alive](std::function<void()> work) {
            QTimer::singleShot(0, this, [alive, work = std::move(work)] {
                if (alive.lock())
                    work();
            });
        };
    }
    if (!inputs.postAfter) {
        inputs.postAfter = [this, alive](std::chrono::milliseconds delay, std::function<void()> work) {
            QTimer::singleShot(delay, this, [alive, work = std::move(work)] {
                if (alive.lock())
                    work();
            });
        };
    }
    // Whatever the caller set here is replaced. The rebuild waits a turn, so the controller can
    // report a change from the middle of its own work, and the handle is checked at both ends of
    // the wait.
    inputs.onChange = [this, alive] {
        if (alive.lock())
            QTimer::singleShot(0, this, [this, alive] {
                if (alive.lock())
                    rebuild();
            });
    };
    // The one place that opens an editor, since the tree's own edit triggers are off. A board
    // without a row, as in a collapsed section, is passed over.
    inputs.onBeginRename = [this](const QUuid &id) {
        const QModelIndex index = indexWithIdentifier(artboardRowIdentifier(id));
        if (index.isValid()) {
            m_tree->setCurrentIndex(index);
            m_tree->edit(index);
        }
    };
    // Stored a second time because the copy taken in the initialiser list lacks the callbacks
    // filled in above; navigator and controller then work with the same set.
    m_inputs = inputs;
    m_controller = std::make_unique<FrameNavigatorController>(m_viewModel, m_languageManager, inputs);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_model = new QStandardItemModel(this);
    // These hooks use m_tree and m_hoverFade, which are created further down. The plan must
    // therefore not build rows before the constructor's last line, where observe() starts the
    // first read.
    NavigatorRowPlan::Hooks hooks;
    hooks.sectionInserted = [this](QStandardItem &section) { m_tree->expand(section.index()); };
    hooks.rebuilt = [this](const NavigatorRowPlan::Rows &plan) { rowsRebuilt(plan); };
    hooks.identityRenewed = [this] { m_hoverFade->forget(); };
    m_rows = std::make_unique<NavigatorRowPlan>(*m_viewModel, *m_controller, *m_model, std::move(hooks));
    m_tree = new NavigatorTreeView(*this);
    m_tree->setObjectName(QStringLiteral("studio.frameNavigatorList"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(0);
    // The tree's own folding is switched off: the controller keeps the set of collapsed sections,
    // and a click on the chevron changes it there.
    m_tree->setItemsExpandable(false);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setUniformRowHeights(false);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Internal move gives the dragging and the drop indicator; the move itself is made by the
    // tree's dropEvent() and the controller.
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    // Without tracking, move events arrive only while a button is held, and the hover fill, pencil
    // and add buttons would not follow the pointer.
    m_tree->setMouseTracking(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->viewport()->setAutoFillBackground(false);
    m_tree->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_tree->setItemDelegate(new NavigatorRowDelegate(*this));
    m_tree->viewport()->installEventFilter(this);
    m_hoverFade = new SidebarHoverFade([this] { m_tree->viewport()->update(); }, this);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &VXFrameNavigator::showContextMenu);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateRowFrames(); });
    // The column follows the viewport once the rows need a scroll bar, and tells of it
    // before the rows' places have its width: they are read a turn later.
    connect(
        m_tree->header(), &QHeaderView::sectionResized, this, [this] { updateRowFrames(); }, Qt::QueuedConnection);
    // Emitted for a committed edit and an abandoned one alike, so the controller leaves its
    // renaming state either way. The connection is to the delegate set above and would have to be
    // made again for another one.
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { m_controller->endRenaming(); });
    layout->addWidget(m_tree, 1);
    // Installed after the navigator's own filter on the same viewport, and Qt runs the latest
    // filter first. Focus is thus settled before eventFilter() below sees a press, and a press
    // into empty space that the callback took does not reach it.
    m_clickAnchor = new SidebarListClickAnchor(m_tree, [this] { m_controller->emptySpaceClicked(); });

    // Clicks pass through to the list beneath.
    m_emptyState = new QWidget(m_tree->viewport());
    // The placeholder is in no layout: showRows() and the viewport's resize event place it.
    m_emptyState->setObjectName(QStringLiteral("studio.frameNavigator.emptyState"));
    m_emptyState->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *emptyLayout = new QVBoxLayout(m_emptyState);
    emptyLayout->setSpacing(12);
    auto *emptySymbol = new QLabel(m_emptyState);
    emptySymbol->setAlignment(Qt::AlignCenter);
    const QIcon dashed = SymbolIcon::icon(QStringLiteral("square.dashed"), navigatorPrimary(*this, 0.3));
    if (!dashed.isNull())
        emptySymbol->setPixmap(dashed.pixmap(32, 32));
    emptyLayout->addWidget(emptySymbol);
    auto *emptyText = new QLabel(tr("Add an artboard to get started."), m_emptyState);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyText->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(emptyText, TextStyles::Style::caption);
    emptyLayout->addWidget(emptyText);

    m_hover.onHoveredGroupChanged = [this] {
        refreshAddButtons();
        m_tree->viewport()->update();
    };
    // Comes last, as the first read builds the rows and needs the tree, the hooks and the hover
    // state in place.
    observe();
}

VXFrameNavigator::~VXFrameNavigator()
{
    // Both kinds of watch call noteChange() on this object, so they end here, while its members
    // still stand.
    m_watch.cancel();
    m_joinedWatches.clear();
}

QAbstractItemView *VXFrameNavigator::list() const
{
    return m_tree;
}

QString VXFrameNavigator::artboardRowIdentifier(const QUuid &artboardID)
{
    return NavigatorRowPlan::artboardRowIdentifier(artboardID);
}

// Searches headers and rows from the top and returns the first match, or an invalid index. An
// artboard listed in two sections has the same identifier in both, so this finds its upper row;
// applySelectionToList() searches by section for that reason.
QModelIndex VXFrameNavigator::indexWithIdentifier(const QString &identifier) const
{
    for (int s = 0; s < m_model->rowCount(); ++s) {
        const QModelIndex section = m_model->index(s, 0);
        if (section.data(IdentifierRole).toString() == identifier)
            return section;
        for (int r = 0; r < m_model->rowCount(section); ++r) {
            const QModelIndex row = m_model->index(r, 0, section);
            if (row.data(IdentifierRole).toString() == identifier)
                return row;
        }
    }
    return {};
}

// The pointer leads into the plan's own sections and holds only until the next read replaces them.
// Use it at once, or keep the id or a copy, as the click handlers and the context menu do. Null
// when no section has the id.
const NavigatorSection *VXFrameNavigator::sectionWithID(const QString &id) const
{
    for (const auto &section : m_rows->sections()) {
        if (section.id == id)
            return &section;
    }
    return nullptr;
}

bool VXFrameNavigator::showsAddButton(const QString &sectionID) const
{
    const NavigatorSection *section = sectionWithID(sectionID);
    if (!section || !FrameNavigatorController::addAnchorArtboardID(*section, m_rows->nodes()))
        return false;
    // Headers are the list's top rows.
    QModelIndex header;
    // The loop stops at the first header with this section's id and leaves the index invalid when
    // there is none.
    for (int s = 0; s < m_model->rowCount() && !header.isValid(); ++s) {
        if (m_model->index(s, 0).data(SectionIDRole).toString() == sectionID)
            header = m_model->index(s, 0);
    }
    const NavigatorHeaderAddButton *button = m_addButtons.value(sectionID);
    // The validity test is needed because m_hoveredIndex is invalid while the pointer is outside:
    // two invalid indexes are equal, and a missing header would count as hovered.
    return m_hover.showsAddButton(
        sectionID, header.isValid() && header == m_hoveredIndex, button && button->hasFocus(), QAccessible::isActive());
}

NavigatorHeaderAddButton *VXFrameNavigator::addButton(const QString &sectionID) const
{
    NavigatorHeaderAddButton *button = m_addButtons.value(sectionID);
    // A section scrolled off screen keeps its button hidden, so the answer is null for it as well
    // as for a section that has none.
    return button && !button->isHidden() ? button : nullptr;
}

// During a turn this is the angle of the moment, which lets headerClicked() start a new turn from
// where the old one stood. Otherwise it follows the collapsed set, 0 for closed and 90 for open,
// so a stopped turn shows its final angle at once.
double VXFrameNavigator::chevronAngle(const QString &sectionID) const
{
    if (const QVariantAnimation *turn = m_chevronTurns.value(sectionID);
        turn && turn->state() == QAbstractAnimation::Running)
        return turn->currentValue().toDouble();
    return m_controller->collapsedSections().contains(sectionID) ? 0 : 90;
}

QVariantAnimation *VXFrameNavigator::chevronTurn(const QString &sectionID) const
{
    QVariantAnimation *turn = m_chevronTurns.value(sectionID);
    return turn && turn->state() == QAbstractAnimation::Running ? turn : nullptr;
}

void VXFrameNavigator::syncAddButtons(const std::vector<std::pair<QString, QRect>> &headers)
{
    // One "+" per header on screen whose section has an artboard to add after; a button
    // keeps its section across rebuilds, so its fade and focus carry on.
    QSet<QString> wanted;
    for (const auto &header : headers) {
        const QString &id = header.first;
        const QRect &rect = header.second;
        const NavigatorSection *section = sectionWithID(id);
        if (!section || !FrameNavigatorController::addAnchorArtboardID(*section, m_rows->nodes()))
            continue;
        wanted.insert(id);
        // A reference into the hash, null when the entry has just been made. Nothing may insert
        // into or remove from m_addButtons while it is in use, as that could move the entry.
        NavigatorHeaderAddButton *&button = m_addButtons[id];
        const bool created = !button;
        if (created) {
            button = new NavigatorHeaderAddButton(id, m_tree->viewport());
            connect(button, &NavigatorHeaderAddButton::focusChanged, this, [this] { refreshAddButtons(); });
            // The id is captured, not the section, since every read replaces the sections.
            // Section, permission and anchor are all looked up when the click comes.
            connect(button, &QAbstractButton::clicked, this, [this, id] {
                const NavigatorSection *target = sectionWithID(id);
                if (!target || !m_inputs.canAddArtboard())
                    return;
                if (const auto anchor = m_controller->addAnchorArtboardID(*target))
                    m_inputs.onAddArtboardToGroup(*anchor);
            });
        }
        button->setTitle(section->title);
        button->setGeometry(addButtonRect(rect));
        button->setCanAdd(m_inputs.canAddArtboard());
        // A new button gets its first state here; one that already existed keeps its state until
        // refreshAddButtons() at the end.
        if (created)
            button->setShown(showsAddButton(id), false);
        // Being present and being seen are two things: show() and hide() say whether the header is
        // on screen, which isHidden() tells elsewhere, while setShown() follows hover, focus and
        // accessibility.
        button->show();
    }
    for (auto it = m_addButtons.begin(); it != m_addButtons.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        // Hidden at once, deleted later: it may be the button whose click led here.
        it.value()->hide();
        // A button whose header is merely off screen stays in the hash for when it returns. It is
        // deleted only once its section is gone.
        if (!sectionWithID(it.key())) {
            it.value()->deleteLater();
            it = m_addButtons.erase(it);
        } else {
            ++it;
        }
    }
    refreshAddButtons();
}

void VXFrameNavigator::refreshAddButtons()
{
    // Hidden buttons are skipped; syncAddButtons() shows them again with their header and then
    // comes through here, so they catch up.
    for (NavigatorHeaderAddButton *button : std::as_const(m_addButtons)) {
        if (!button->isHidden())
            button->setShown(showsAddButton(button->sectionID()));
    }
}

void VXFrameNavigator::updateOpenSections()
{
    // A header's accessibility value says which group the canvas shows.
    const bool canvas = m_inputs.isCanvasVisible();
    // Starts at 1: the first top row has no group to compare and is left out, as it is in
    // updateRowFrames().
    for (int s = 1; s < m_model->rowCount(); ++s) {
        QStandardItem *header = m_model->item(s);
        const NavigatorSection *section = sectionWithID(header->data(SectionIDRole).toString());
        const bool open = canvas && section && section->group && m_lastGroup && *section->group == *m_lastGroup;
        const QString value = open ? tr("On canvas") : QString();
        // Written only on a difference. Each write is a data change that the tree counts, and a
        // batch of joined boards would then repaint the list although nothing had changed.
        if (header->data(Qt::AccessibleDescriptionRole).toString() != value)
            header->setData(value, Qt::AccessibleDescriptionRole);
    }
}

// For a header 240 wide and 32 high at the origin the right edge is 239 and the centre 15, so the
// button lies at x 211, y 5 and is 20 by 20.
QRect VXFrameNavigator::addButtonRect(const QRect &header) const
{
    return QRect(header.right() - 8 - 20, header.center().y() - 10, 20, 20);
}

// Tests the same places the delegate paints the controls in, and gives no tip during a rename,
// when they are not drawn. The point is in viewport coordinates, like the row's rectangle.
QString VXFrameNavigator::rowControlTip(const QModelIndex &index, QPoint at) const
{
    // The pencil and the grip show only on the hovered row, as the delegate draws them.
    if (index != m_hoveredIndex || rowKind(index) != RowKind::artboard)
        return {};
    const QRect rect = m_tree->visualRect(index);
    const bool renaming = m_controller->renamingArtboardID()
        && m_controller->renamingArtboardID()->toString(QUuid::WithoutBraces) == index.data(ArtboardIDRole).toString();
    if (renaming)
        return {};
    if (index.data(Qt::UserRole).toBool() && pencilRect(rect).contains(at))
        return tr("Rename");
    // The strip of the grip: x 215 to 230 in a row 240 wide. It is there only without an active
    // language, as in the painting.
    if (!m_controller->activeLanguage() && QRect(rect.right() - 8 - 16, rect.top(), 16, rect.height()).contains(at))
        return tr("Drag rows to reorder");
    return {};
}

// Painting, tooltip and click all take the pencil's place from here, so they cannot drift apart.
// In a row 240 wide at x 0 it starts at 239 - 8 - 26 - 20 = 185, or at 211 with a language active,
// when no grip is drawn.
QRect VXFrameNavigator::pencilRect(const QRect &row) const
{
    const int grip = m_controller->activeLanguage() ? 0 : 26;
    return QRect(row.right() - 8 - grip - 20, row.center().y() - 10, 20, 20);
}

bool VXFrameNavigator::isShowingEmptyState() const
{
    // Asks isHidden() and not isVisible(), so the answer also holds while the navigator itself is
    // not on screen.
    return !m_emptyState->isHidden();
}

void VXFrameNavigator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing tells the controller and rebuilds; later ones find the rows kept up
    // to date by the observed changes.
    if (m_shown)
        return;
    m_shown = true;
    m_controller->viewShown();
    rebuild();
}

void VXFrameNavigator::observe()
{
    readModel(true);
}

// Reads everything the list depends on, compares it with the last read and passes on the
// differences. With subscribe unset it only reads, and the watches made earlier stay in place.
void VXFrameNavigator::readModel(bool subscribe)
{
    // Follows what it reads: the artboards and their sorting fields, the selection, the
    // group on the canvas and the active language.
    std::vector<NavigatorSection> sections;
    std::vector<NavNode> nodes;
    QSet<VXSelection> selection;
    std::optional<QString> group;
    std::optional<QString> language;
    QStringList titles;
    QHash<QUuid, const VXArtboard *> byID;
    // This read answers whatever was queued. Clearing the flags first makes an append or retitle
    // still waiting in the event queue find nothing to do and return.
    m_observeQueued = false;
    m_appendQueued = false;
    m_renamed.clear();
    // While it is tracked, each property read in here is subscribed to. A value the rows come to
    // depend on has to be read inside this lambda, or its changes would go unnoticed.
    const auto read = [&] {
        const auto model = m_controller->model();
        sections = model.sections();
        nodes = model.presetNodes();
        // The rows' titles (name, number, language).
        byID.clear();
        // The pointers are borrowed from the view model's artboards and own nothing. The table
        // spares a search through all boards for each row below.
        for (const auto &artboard : m_viewModel->artboards())
            byID.insert(artboard->id(), artboard.get());
        for (const NavNode &node : nodes) {
            for (const QUuid &id : node.artboardIDs) {
                // Titles are listed in row order, so a changed order shows as a difference too; an
                // id without a board adds none.
                if (const VXArtboard *artboard = byID.value(id))
                    titles << artboard->displayTitle();
            }
        }
        selection = m_viewModel->selection();
        group = SelectionReads(*m_viewModel).currentScreenshotGroupID();
        language = m_controller->activeLanguage();
    };
    // A new watch replaces the last one. It reports after a value was set, so what a follow-up
    // reads is already the new state.
    if (subscribe)
        m_watch = ObservationEachTracking::track(
            read, [this](ObservationKey key, const ObservationRegistrar &object) { noteChange(key, object); },
            ObservationRegistrar::Phase::DidSet);
    else
        read();
    // The new watch has read the boards that joined since the last full read, so their separate
    // watches would report each change twice.
    if (subscribe)
        m_joinedWatches.clear();
    const bool first = m_rows->isUnbuilt();
    const auto changes = m_rows->takeRead(std::move(sections), std::move(nodes), std::move(titles), std::move(byID));
    const bool nodesChanged = changes.nodes;
    const bool sectionsChanged = changes.sections;
    const bool languageChanged = language != m_lastLanguage;
    const bool selectionChanged = selection != m_lastSelection;
    const bool groupChanged = group != m_lastGroup;
    const bool titlesChanged = changes.titles;
    // All comparisons are made above, before the old values are overwritten. The new ones have to
    // be in place before rebuild(), because updateOpenSections() reads m_lastGroup.
    m_lastSelection = selection;
    m_lastLanguage = language;
    m_lastGroup = group;
    // The first read has nothing to be compared with: the rows are built and the controller is
    // told of no change.
    if (first)
        return rebuild();
    // The controller hears of every difference before the one rebuild at the end, since the rows
    // and the selection shown are taken from its state.
    if (languageChanged)
        m_controller->activeLanguageChanged();
    if (nodesChanged)
        m_controller->presetNodesChanged(m_rows->nodes());
    if (groupChanged)
        m_controller->presentationChanged();
    if (selectionChanged)
        m_controller->canvasSelectionChanged();
    // With titles alone changed the sections and nodes still stand, and a plain rebuild could stop
    // at its shortcut. The flag makes it plan the rows with their new titles.
    if (sectionsChanged || nodesChanged || languageChanged || selectionChanged || groupChanged)
        rebuild();
    else if (titlesChanged)
        rebuild(true);
}

// Sorts a change into one of three follow-ups, each queued at most once for a turn's changes.
// Boards added and names changed have cheap ones as long as they come alone. Mixed, or with any
// other key, they become one full read: a rename after a queued append clears m_appendQueued, so
// the append returns at once and observe() covers both.
void VXFrameNavigator::noteChange(ObservationKey key, const ObservationRegistrar &object)
{
    // A full read is already on its way and will see this change as well.
    if (m_observeQueued)
        return;
    if (key == "artboards" && &object == &m_viewModel->registrar() && m_renamed.empty()) {
        // A second change to the artboards in the same turn finds the flag set and joins the call
        // already queued.
        if (!std::exchange(m_appendQueued, true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Another change meanwhile observes the list again instead.
                    if (!std::exchange(m_appendQueued, false))
                        return;
                    if (!appendJoinedBoards())
                        observe();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (key == "name" && !m_appendQueued) {
        // Remembers which object was renamed, so that retitleRenamedRows() can find its row
        // without reading all boards. Only the first of a series queues the call, which then
        // handles them all.
        m_renamed.push_back(&object);
        if (m_renamed.size() == 1) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Another change meanwhile observes the list again instead.
                    if (m_renamed.empty())
                        return;
                    // A rename reads nothing new: a row that moves is read again
                    // without subscribing to every board anew.
                    if (retitleRenamedRows())
                        m_renamed.clear();
                    else
                        readModel(false);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    // Set until readModel() clears it. The two cheaper follow-ups are called off here, so their
    // queued calls do nothing.
    m_observeQueued = true;
    m_renamed.clear();
    m_appendQueued = false;
    QMetaObject::invokeMethod(this, &VXFrameNavigator::observe, Qt::QueuedConnection);
}

// Adds newly joined boards to the rows without a full read. False means the plan could not take
// the change as a mere addition, and the caller then observes the whole list again.
bool VXFrameNavigator::appendJoinedBoards()
{
    // A loading document appends after every batch, mostly below the rows on screen: the list
    // repaints when what it shows changed, not on every layout of its rows.
    m_quietAppend = m_rows->stands(m_controller->activeLanguage().has_value());
    // The state before the change, for the comparison at the end. Without a quiet append it is not
    // needed, and walking the rows is saved.
    const RowsOnScreen before = m_quietAppend ? rowsOnScreen() : RowsOnScreen();
    const quint64 changes = m_tree->dataChanges();
    const bool emptyShown = m_emptyState->isVisible();
    m_tree->setQuietLayouts(m_quietAppend);
    // Runs on every way out, the early return included, so quiet layouts cannot stay on. It
    // repaints if data changed, the empty state came or went, or a row on screen is another one or
    // has moved.
    const auto repaintIfChanged = qScopeGuard([&] {
        m_tree->setQuietLayouts(false);
        // A list planned anew repainted as it was built.
        if (!std::exchange(m_quietAppend, false))
            return;
        if (m_tree->dataChanges() != changes || m_emptyState->isVisible() != emptyShown || rowsOnScreen() != before)
            m_tree->viewport()->update();
    });
    // Inserting rows can shift the tree's selection, and that must not reach the controller as a
    // choice of the user's.
    m_applyingSelection = true;
    const NavigatorRowPlan::Joined joined = m_rows->appendJoinedBoards(m_lastLanguage, m_lastGroup);
    m_applyingSelection = false;
    if (!joined.applied)
        return false;
    // What the full read follows of each board, for the joined ones.
    m_joinedWatches.push_back(ObservationEachTracking::track(
        [&] {
            // Each value is read for the subscription alone and then dropped. The list has to
            // match what the full read depends on, or a change to a joined board would be missed
            // until the next one.
            for (const auto &artboard : joined.boards) {
                if (artboard->variation())
                    continue;
                (void)artboard->languageCode();
                (void)artboard->parentID();
                (void)artboard->sequenceIndex();
                (void)artboard->displayName();
                (void)artboard->displayTitle();
                (void)artboard->size();
                (void)artboard->sizePresetID();
                (void)NavigatorSection::sectionIDs(*artboard);
            }
        },
        [this](ObservationKey key, const ObservationRegistrar &object) { noteChange(key, object); },
        ObservationRegistrar::Phase::DidSet));
    // Only boards that enlarged the nodes matter to controller and rows; otherwise the watch above
    // is all that was needed.
    if (joined.grew) {
        m_controller->presetNodesChanged(m_rows->nodes());
        rebuild();
    }
    return true;
}

bool VXFrameNavigator::retitleRenamedRows()
{
    m_applyingSelection = true;
    const NavigatorRowPlan::Renamed renamed = m_rows->retitleRenamedRows(m_renamed);
    // Cleared before showMovedRow(), which sets and clears the same flag around its own changes.
    m_applyingSelection = false;
    if (renamed.moved)
        showMovedRow(*renamed.moved);
    return renamed.applied;
}

void VXFrameNavigator::showMovedRow(const NavigatorRowPlan::MovedRow &moved)
{
    // The places between show other boards: their selection follows the boards.
    const QStandardItem &section = *moved.section;
    // A row moved from place 5 to place 2 changes what places 2 to 5 show, whichever way it went;
    // the rows outside that range are untouched.
    const int low = std::min(moved.from, moved.to);
    const int high = std::max(moved.from, moved.to);
    const QString sectionID = section.data(SectionIDRole).toString();
    // Stays empty while the canvas is not showing, so that every place in the range is deselected.
    QSet<QString> selected;
    if (m_inputs.isCanvasVisible()) {
        for (const NavigatorSelection &entry : m_controller->listSelection()) {
            if (entry.kind == NavigatorSelection::Kind::canvas && entry.sectionID == sectionID)
                selected.insert(entry.selection.artboardID.toString(QUuid::WithoutBraces));
        }
    }
    const QModelIndex parent = section.index();
    QItemSelection select;
    QItemSelection deselect;
    QItemSelectionModel *selection = m_tree->selectionModel();
    for (int r = low; r <= high; ++r) {
        const QModelIndex index = m_model->index(r, 0, parent);
        const bool wanted = selected.contains(index.data(ArtboardIDRole).toString());
        // Only places whose state is wrong are gathered, which leaves two small changes to the
        // selection model and none at all when everything fits.
        if (wanted != selection->isSelected(index))
            (wanted ? select : deselect).select(index, index);
    }
    m_applyingSelection = true;
    if (!deselect.isEmpty())
        selection->select(deselect, QItemSelectionModel::Deselect);
    if (!select.isEmpty())
        selection->select(select, QItemSelectionModel::Select);
    m_applyingSelection = false;

    // Only the places on screen repaint, and then the frames on screen are reported again.
    QList<QModelIndex> shown;
    // The rows are collected first and announced after the walk, so no view reacts to a data
    // change while it is still being walked.
    forEachRowOnScreen([&](const QModelIndex &row, const QRect &) {
        if (row.parent() == parent && row.row() >= low && row.row() <= high)
            shown << row;
    });
    const std::vector<int> &roles = NavigatorRowPlan::movedRoles();
    for (const QModelIndex &row : std::as_const(shown))
        emit m_model->dataChanged(row, row, QList<int>(roles.begin(), roles.end()));
    // A move wholly off screen leaves the reported frames as they were.
    if (!shown.isEmpty())
        updateRowFrames();
}

void VXFrameNavigator::studioStateChanged()
{
    // The studio refreshes on every step of a loading document; the list follows only what
    // it reads from the studio, as the view model's own changes reach it through observe().
    const std::array<bool, 3> inputs { m_inputs.isCanvasVisible(), m_inputs.isShowingMetadata(),
        m_inputs.canAddArtboard() };
    // The three answers are compared as one; when none differs, neither the controller nor the
    // rows are touched.
    if (m_studioInputs == inputs)
        return;
    m_studioInputs = inputs;
    m_controller->presentationChanged();
    rebuild();
}

// When the rows still fit the model, only their state is shown again through showRows();
// otherwise, or for titles, they are planned anew.
void VXFrameNavigator::rebuild(bool titlesOnly)
{
    const bool languageActive = m_controller->activeLanguage().has_value();
    if (!titlesOnly && m_rows->stands(languageActive)) {
        // During a rename the new token is not taken over, so the next rebuild after it still sees
        // the difference and resets the hover then.
        if (m_rows->builtToken() != m_controller->listRefreshToken() && !m_controller->renamingArtboardID()) {
            // A new list identity starts the rows' view states afresh, as a rebuild does.
            m_hoverFade->forget();
            m_rows->setBuiltToken(m_controller->listRefreshToken());
        }
        return showRows();
    }
    planRows(titlesOnly, languageActive);
}

void VXFrameNavigator::planRows(bool titlesOnly, bool languageActive)
{
    // Planning anew ends a quiet append: showRows() then repaints the whole list, and the guard in
    // appendJoinedBoards() sees the cleared flag and leaves it at that.
    m_quietAppend = false;
    m_tree->setQuietLayouts(false);
    // Changing the rows can change the tree's selection as well; the flag keeps that from the
    // controller until showRows() sets the proper one.
    m_applyingSelection = true;
    const bool show = m_rows->planRows(titlesOnly, languageActive);
    m_applyingSelection = false;
    if (show)
        showRows();
}

void VXFrameNavigator::rowsRebuilt(const NavigatorRowPlan::Rows &plan)
{
    // New items start out folded and the user cannot unfold them in the tree, so all are opened.
    m_tree->expandAll();
    for (const auto &[section, rows] : plan) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].kind != RowKind::missing)
                continue;
            const QModelIndex index = indexWithIdentifier(rows[i].identifier);
            // Has no parent, because setIndexWidget() below takes it over and the view deletes it
            // with its row. It has to be made again for rows built anew.
            auto *holder = new QWidget;
            auto *box = new QVBoxLayout(holder);
            box->setContentsMargins(15, 20, 0, 2);
            auto *button = new QPushButton(tr("View Source"), holder);
            button->setObjectName(QStringLiteral("studio.viewSource.") + section->id);
            button->setFlat(true);
            // The button may outlive the plan passed in here, so it keeps the id and looks the
            // section up when clicked.
            const QString id = section->id;
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (const NavigatorSection *s = sectionWithID(id))
                    m_controller->viewSource(*s);
            });
            box->addWidget(button, 0, Qt::AlignLeft);
            m_tree->setIndexWidget(index, holder);
        }
    }
    // This runs after every build, and a second connection would report each selection change
    // twice. The mark sits on the selection model itself, so another model would be connected
    // afresh.
    if (!m_tree->selectionModel()->property("connected").toBool()) {
        connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VXFrameNavigator::listSelectionChanged);
        m_tree->selectionModel()->setProperty("connected", true);
    }
}

// Brings everything that hangs on the rows up to date without building them. Frames come after the
// selection, and the add buttons are placed along with the frames.
void VXFrameNavigator::showRows()
{
    updateOpenSections();
    m_emptyState->setVisible(m_rows->sections().empty());
    // Centred a little above the middle: in a viewport 600 high it starts at 220 and ends at 328.
    m_emptyState->setGeometry(0, m_tree->viewport()->height() / 2 - 80, m_tree->viewport()->width(), 108);
    applySelectionToList();
    updateRowFrames();
    // During a quiet append the guard in appendJoinedBoards() decides about the repaint.
    if (!m_quietAppend)
        m_tree->viewport()->update();
}

void VXFrameNavigator::applySelectionToList()
{
    const bool showing = m_inputs.isCanvasVisible();
    // A loading document's every batch shows the selection again, and finding its rows
    // walks their sections: a list that shows it already is left as it is.
    QSet<NavigatorSelection> wanted;
    for (const NavigatorSelection &entry : m_controller->listSelection()) {
        // Artboards are shown as selected only while the canvas is visible; the metadata row
        // counts at any time.
        if (entry.kind == NavigatorSelection::Kind::metadata || showing)
            wanted.insert(entry);
    }
    if (listShowsSelection(wanted))
        return;
    m_applyingSelection = true;
    QItemSelection selection;
    for (const NavigatorSelection &entry : m_controller->listSelection()) {
        QModelIndex index;
        if (entry.kind == NavigatorSelection::Kind::metadata) {
            index = indexWithIdentifier(QStringLiteral("studio.metadataButton"));
        } else if (showing) {
            const QString row = artboardRowIdentifier(entry.selection.artboardID);
            // The same artboard may be listed in two sections: the row is looked for in its
            // section alone, as a loading document's every batch shows the selection again.
            for (int s = 0; s < m_model->rowCount() && !index.isValid(); ++s) {
                const QModelIndex section = m_model->index(s, 0);
                if (section.data(SectionIDRole).toString() != entry.sectionID)
                    continue;
                // From the last row upwards, so a board near the end of a long section is found
                // early.
                for (int r = m_model->rowCount(section) - 1; r >= 0 && !index.isValid(); --r) {
                    const QModelIndex candidate = m_model->index(r, 0, section);
                    if (candidate.data(IdentifierRole).toString() == row)
                        index = candidate;
                }
            }
        }
        // A selected board without a row, as in a collapsed section, is left out. The list then
        // shows fewer rows than wanted, so the shortcut above does not apply and the selection is
        // set again the next time.
        if (index.isValid())
            selection.select(index, index);
    }
    // The old selection is replaced in one step, and the flag keeps listSelectionChanged() from
    // handing it back to the controller.
    m_tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applyingSelection = false;
}

bool VXFrameNavigator::listShowsSelection(const QSet<NavigatorSelection> &wanted) const
{
    const QModelIndexList selected = m_tree->selectionModel()->selectedIndexes();
    // Differing counts settle it without reading any row's data.
    if (selected.size() != wanted.size())
        return false;
    // Compared as sets, since the order of selection does not matter. A selected header, add or
    // missing row stands for no entry and makes the answer false, so the selection is set anew.
    QSet<NavigatorSelection> shown;
    for (const QModelIndex &index : selected) {
        if (rowKind(index) == RowKind::metadata)
            shown.insert(NavigatorSelection::metadata());
        else if (rowKind(index) == RowKind::artboard)
            shown.insert(NavigatorSelection::canvas(
                index.data(SectionIDRole).toString(), QUuid::fromString(index.data(ArtboardIDRole).toString())));
        else
            return false;
    }
    return shown == wanted;
}

void VXFrameNavigator::listSelectionChanged()
{
    if (m_applyingSelection)
        return;
    // Headers, add rows and missing rows may be among the selected ones but stand for nothing the
    // controller knows, so they are left out.
    QSet<NavigatorSelection> entries;
    for (const QModelIndex &index : m_tree->selectionModel()->selectedIndexes()) {
        if (rowKind(index) == RowKind::metadata)
            entries.insert(NavigatorSelection::metadata());
        else if (rowKind(index) == RowKind::artboard)
            entries.insert(NavigatorSelection::canvas(
                index.data(SectionIDRole).toString(), QUuid::fromString(index.data(ArtboardIDRole).toString())));
    }
    m_controller->applyListSelection(entries);
    // The rebuild sets the list to what the controller made of the selection. It waits a turn
    // because the selection model is still in the middle of announcing its change.
    QTimer::singleShot(0, this, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            rebuild();
    });
}

// Visits headers and rows from top to bottom, those partly in view included. An empty viewport, or
// one whose top-left corner is over no row, has no start and visits nothing.
void VXFrameNavigator::forEachRowOnScreen(const std::function<void(const QModelIndex &, const QRect &)> &visit) const
{
    // The walk starts at the top row on screen: the list finds a row's frame by a pass over
    // the rows above it.
    const QRect visible = m_tree->viewport()->rect();
    for (QModelIndex row = visible.isEmpty() ? QModelIndex() : m_tree->indexAt(visible.topLeft()); row.isValid();
         row = m_tree->indexBelow(row)) {
        const QRect rect = m_tree->visualRect(row);
        if (rect.top() > visible.bottom())
            break;
        if (rect.intersects(visible))
            visit(row, rect);
    }
}

VXFrameNavigator::RowsOnScreen VXFrameNavigator::rowsOnScreen() const
{
    // Rows are noted by section, identifier and place and not by index: an index would name the
    // same place after other rows had moved in. A hidden tree gives an empty list, which compares
    // equal and asks for no repaint.
    RowsOnScreen rows;
    if (!m_tree->isVisible())
        return rows;
    forEachRowOnScreen([&](const QModelIndex &row, const QRect &rect) {
        const QModelIndex section = row.parent().isValid() ? row.parent() : row;
        rows.push_back({ section.data(SectionIDRole).toString(), row.data(IdentifierRole).toString(), rect });
    });
    return rows;
}

void VXFrameNavigator::updateRowFrames()
{
    // Rows on screen only, reported together.
    QHash<QString, QHash<QString, QRectF>> frames;
    std::vector<std::pair<QString, QRect>> headers;
    forEachRowOnScreen([&](const QModelIndex &row, const QRect &rect) {
        // A header has no parent and is its own section.
        const QModelIndex section = row.parent().isValid() ? row.parent() : row;
        if (section.row() == 0)
            return;
        const QString sectionID = section.data(SectionIDRole).toString();
        QString rowID;
        switch (rowKind(row)) {
        case RowKind::header:
            rowID = QStringLiteral("header");
            headers.emplace_back(sectionID, rect);
            break;
        case RowKind::add:
            rowID = QStringLiteral("add");
            break;
        case RowKind::missing:
            rowID = QStringLiteral("missing");
            break;
        default:
            // Other rows are keyed by their artboard id in capitals, so a lookup in these frames
            // has to use the same form.
            rowID = row.data(ArtboardIDRole).toString().toUpper();
            break;
        }
        frames[sectionID].insert(rowID, QRectF(rect));
    });
    // The frames replace the earlier ones as a whole, so rows scrolled away lose theirs. This
    // comes before the buttons, whose showing is asked of the same hover state.
    m_hover.setRowFrames(std::move(frames));
    syncAddButtons(headers);
}

void VXFrameNavigator::headerClicked(const QModelIndex &index, const QPoint &position)
{
    const QString sectionID = index.data(SectionIDRole).toString();
    const QRect rect = m_tree->visualRect(index);
    if (position.x() < rect.left() + 4 + navigatorChevronWidth) {
        // Read before the section is toggled; the target angle is read after it. A click in the
        // middle of a turn thus turns back from the angle on screen, say from 40, without a jump.
        const double from = chevronAngle(sectionID);
        m_controller->toggleSection(sectionID);
        const double to = m_controller->collapsedSections().contains(sectionID) ? 0 : 90;
        QVariantAnimation *&turn = m_chevronTurns[sectionID];
        // One animation per section, made at its first toggle and used again afterwards.
        if (!turn) {
            turn = new QVariantAnimation(this);
            turn->setEasingCurve(QEasingCurve::InOutQuad);
            turn->setDuration(160);
            connect(turn, &QVariantAnimation::valueChanged, m_tree->viewport(), qOverload<>(&QWidget::update));
        }
        turn->stop();
        // Without a start the animation stays stopped, and chevronAngle() gives the final angle at
        // the next paint.
        if (!UiServices::isMotionReduced() && from != to) {
            turn->setStartValue(from);
            turn->setEndValue(to);
            turn->start();
        }
        m_tree->viewport()->update();
        return;
    }
    // This header has no artboards to open and leads to the metadata instead.
    if (sectionID == QStringLiteral("appInformation")) {
        m_inputs.onOpenMetadata();
        return;
    }
    const NavigatorSection *section = sectionWithID(sectionID);
    if (!section)
        return;
    m_controller->openSection(*section);
}

bool VXFrameNavigator::dropSelectedRows(const QModelIndex &target, bool below)
{
    QList<int> rows;
    QModelIndex parent;
    // Selected rows of other kinds are passed over and do not stop the move.
    for (const QModelIndex &index : m_tree->selectionModel()->selectedIndexes()) {
        if (rowKind(index) != RowKind::artboard)
            continue;
        // Rows of several sections move nowhere.
        if (parent.isValid() && index.parent() != parent)
            return false;
        parent = index.parent();
        rows << index.row();
    }
    if (rows.isEmpty() || !target.isValid() || target.parent() != parent)
        return false;
    // The destination is a gap between rows: a drop below row 3 gives 4, one above it gives 3.
    return dropRows(rows, parent.data(SectionIDRole).toString(), target.row() + (below ? 1 : 0));
}

bool VXFrameNavigator::dropRows(const QList<int> &rows, const QString &sectionID, int destination)
{
    const NavigatorSection *section = sectionWithID(sectionID);
    if (!section || !section->group)
        return false;
    // The node's artboard ids are the order that the offsets below refer to.
    const auto node = m_controller->model().presetNode(*section);
    if (!node)
        return false;
    // Offsets count the section's artboard rows only.
    const QModelIndex header = indexWithIdentifier(QStringLiteral("studio.section.") + sectionID);
    // With one add row on top of a section, rows 3 and 4 become offsets 2 and 3, and a drop above
    // row 1 becomes destination 0.
    int leading = 0;
    for (int r = 0; r < m_model->rowCount(header); ++r) {
        if (rowKind(m_model->index(r, 0, header)) != RowKind::artboard)
            ++leading;
    }
    std::set<int> offsets;
    for (int row : rows)
        offsets.insert(row - leading);
    // The destination is not lowered for moved rows that lie above it: it counts places as they
    // are before the move. A gap above the first artboard would come out negative and is held at
    // 0.
    m_controller->moveRows(offsets, std::max(destination - leading, 0), node->artboardIDs, *section->group);
    return true;
}

void VXFrameNavigator::showContextMenu(const QPoint &position)
{
    const QModelIndex index = m_tree->indexAt(position);
    if (!index.isValid())
        return;
    if (rowKind(index) == RowKind::header) {
        const NavigatorSection *section = sectionWithID(index.data(SectionIDRole).toString());
        if (!section)
            return; // the App Information header has no menu
        QMenu menu(this);
        // The menu runs its own event loop while open, during which a read may replace the
        // sections and leave the pointer dangling. The copy also goes into each action.
        const NavigatorSection copy = *section;
        for (const auto &item : m_controller->groupMenu(copy)) {
            if (item.kind == FrameNavigatorController::MenuItem::Kind::divider) {
                menu.addSeparator();
                continue;
            }
            QAction *action = menu.addAction(item.title);
            action->setEnabled(item.enabled);
            const auto kind = item.kind;
            connect(action, &QAction::triggered, this, [this, copy, kind] { m_controller->runMenuItem(copy, kind); });
        }
        menu.exec(m_tree->viewport()->mapToGlobal(position));
        return;
    }
    if (rowKind(index) != RowKind::artboard)
        return;
    const QUuid id = QUuid::fromString(index.data(ArtboardIDRole).toString());
    CanvasContextMenu::Handlers handlers;
    handlers.beginLabelEdit = [this](const QUuid &artboardID) { m_controller->beginRenaming(artboardID); };
    // No menu may come back, and then nothing is opened. Editing a label from this menu becomes a
    // rename in the list through the handler above.
    const auto menu
        = CanvasContextMenu::make(ContextMenuOperations(*m_viewModel).contextMenuActions(id), id, handlers, this);
    if (menu)
        menu->exec(m_tree->viewport()->mapToGlobal(position));
}

// Sees the viewport's events before the tree does. Returning true keeps an event from the tree;
// what falls out of the switch goes on to it, so its selecting, dragging and scrolling work as
// usual.
bool VXFrameNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_tree->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_tree->indexAt(position);
        m_hover.setLocation(QPointF(position));
        // The location is reported on every move, but fade, buttons and repaint are needed only
        // when the pointer enters another row.
        if (index != m_hoveredIndex) {
            m_hoveredIndex = index;
            m_hoverFade->setHovered(index);
            refreshAddButtons();
            m_tree->viewport()->update();
        }
        break;
    }
    case QEvent::Leave:
        // No further move follows once the pointer is outside, so the hovered row and the location
        // are cleared here.
        m_hoveredIndex = QModelIndex();
        m_hoverFade->setHovered(QModelIndex());
        m_hover.setLocation(std::nullopt);
        refreshAddButtons();
        m_tree->viewport()->update();
        break;
    case QEvent::Resize:
        // Width and height may both have changed, so the placeholder is centred again and the
        // rows' frames are reported with their new width.
        m_emptyState->setGeometry(0, m_tree->viewport()->height() / 2 - 80, m_tree->viewport()->width(), 108);
        updateRowFrames();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton)
            break;
        const QPoint position = press->position().toPoint();
        const QModelIndex index = m_tree->indexAt(position);
        if (!index.isValid())
            break;
        switch (rowKind(index)) {
        case RowKind::header:
            // The second press of a double-click arrives as its own event type. It is swallowed
            // without acting, so a double-click toggles or opens once. Since the tree gets neither
            // press, headers are not selected by clicking.
            if (event->type() == QEvent::MouseButtonPress)
                headerClicked(index, position);
            return true;
        case RowKind::add:
            // A row without a section id does nothing. When no section has the id, the id itself
            // is passed on in place of the family.
            if (const auto purpose = index.data(SectionIDRole).toString(); !purpose.isEmpty())
                m_inputs.onAddCreative(sectionWithID(purpose) ? sectionWithID(purpose)->family : purpose);
            return true;
        case RowKind::artboard:
            // The pencil takes the press only where it is drawn, on the hovered row of a board
            // that can be renamed; elsewhere the press goes on to select or drag the row.
            if (index == m_hoveredIndex && index.data(Qt::UserRole).toBool()
                && pencilRect(m_tree->visualRect(index)).contains(position)) {
                m_controller->beginRenaming(QUuid::fromString(index.data(ArtboardIDRole).toString()));
                return true;
            }
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
