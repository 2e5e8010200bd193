#pragma once

#include "canvas/navigator/FrameNavigatorController.h"
#include "canvas/navigator/NavigatorGroupHoverState.h"
#include "platform/Cancellable.h"

#include <QHash>
#include <QModelIndex>
#include <QUuid>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class LanguageLayerManager;
class NavigatorHeaderAddButton;
class QVariantAnimation;
class QAbstractItemView;
class QLabel;
class QStandardItem;
class QStandardItemModel;
class SidebarHoverFade;
class SidebarListClickAnchor;
class VXArtboard;
class VXCanvasViewModel;
class NavigatorTreeView;
class ObservationRegistrar;

// The studio window's sidebar list: the App Information section and every artboard in
// sections by family and size group, selected in step with the canvas, with collapsible
// headers, a "+" that follows the hovered group, rename, drag reorder and group menus.
class VXFrameNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        SectionIDRole,
        ArtboardIDRole,
        IdentifierRole,
    };
    enum class RowKind { header, metadata, add, missing, artboard };

    VXFrameNavigator(std::shared_ptr<VXCanvasViewModel> viewModel,
        std::shared_ptr<LanguageLayerManager> languageManager, FrameNavigatorController::Inputs inputs,
        QWidget *parent = nullptr);
    ~VXFrameNavigator() override;

    [[nodiscard]] FrameNavigatorController &controller() { return *m_controller; }
    [[nodiscard]] NavigatorGroupHoverState &hover() { return m_hover; }
    [[nodiscard]] QAbstractItemView *list() const;
    // The row with the identifier ("studio.artboardRow.<UUID>", "studio.add.<section>", ...).
    [[nodiscard]] QModelIndex indexWithIdentifier(const QString &identifier) const;
    [[nodiscard]] static QString artboardRowIdentifier(const QUuid &artboardID);
    // How many artboards' row names are kept: those of the document's artboards at most.
    [[nodiscard]] qsizetype rowNameCount() const { return m_rowNames.size(); }
    // The studio's inputs changed (canvas shown, metadata shown, adding possible).
    void studioStateChanged();
    // Drops the selected rows before (or below) the target row; false when refused.
    bool dropSelectedRows(const QModelIndex &target, bool below);
    // Applies the drop of rows within one section; false when refused.
    bool dropRows(const QList<int> &rows, const QString &sectionID, int destination);
    [[nodiscard]] bool isShowingEmptyState() const;
    // Draws the header's "+" for the section now.
    [[nodiscard]] bool showsAddButton(const QString &sectionID) const;
    [[nodiscard]] const std::vector<NavigatorSection> &sections() const { return m_sections; }
    // The header's "+" of a section on screen that has an artboard to add after.
    [[nodiscard]] NavigatorHeaderAddButton *addButton(const QString &sectionID) const;
    // The header's chevron in degrees: 0 collapsed (pointing right), 90 expanded.
    [[nodiscard]] double chevronAngle(const QString &sectionID) const;
    // The running turn of a section's chevron, if any.
    [[nodiscard]] QVariantAnimation *chevronTurn(const QString &sectionID) const;
    // The hover tip of the drawn control of a hovered artboard row under `at` (list
    // viewport points): its rename pencil or its reorder grip; empty elsewhere.
    [[nodiscard]] QString rowControlTip(const QModelIndex &index, QPoint at) const;
    // The rows' hover fills as they fade in and out.
    [[nodiscard]] const SidebarHoverFade &hoverFade() const { return *m_hoverFade; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class NavigatorTreeView;
    friend class NavigatorRowDelegate;

    void observe();
    // Reads the list's model and follows what changed since the last read; `subscribe`:
    // watches what it read, in place of the watch that follows it.
    void readModel(bool subscribe);
    // Follows a change the last observation's reads report: a rename retitles its row
    // alone, anything else observes the list again.
    void noteChange(std::string_view key, const ObservationRegistrar &object);
    // Lists the boards that joined the end of the document since the last read (a loading
    // document's batch) without reading the others again; false, changing nothing, where
    // the list owes more than their rows in groups it lists already.
    [[nodiscard]] bool appendJoinedBoards();
    // Retitles the rows of the boards renamed since the last observation; false, changing
    // nothing, where a rename owes more (a row that moves, an object that is no listed board).
    [[nodiscard]] bool retitleRenamedRows();
    // Moves the one renamed row, at `at` in its node and `title` among the rows' titles, to
    // its new place in its group; false, changing nothing, where its group is listed other
    // than in one section.
    [[nodiscard]] bool moveRenamedRow(size_t node, qsizetype at, qsizetype title);
    // Shows the board of the row at `from` of the section, titled `text`, at `to`, the rows
    // between one place nearer `from`; repaints and reports the places on screen alone.
    void moveRow(QStandardItem &section, int from, int to, const QString &text);
    // Each row on screen with its frame, top to bottom.
    void forEachRowOnScreen(const std::function<void(const QModelIndex &, const QRect &)> &visit) const;
    // `titlesOnly`: only row titles may have changed since the last rebuild.
    void rebuild(bool titlesOnly = false);
    // Plans every row and brings the list to the plan.
    void planRows(bool titlesOnly, bool languageActive);
    // The headers' states, the empty state, the selection and the frames of the rows.
    void showRows();
    // A planned row of a section.
    struct Row {
        RowKind kind;
        QString text;
        QString identifier;
        QString artboardID;
        bool base = true;
    };
    // The sections to show, in order, each with its rows.
    using RowPlan = std::vector<std::pair<const NavigatorSection *, std::vector<Row>>>;
    static QStandardItem *rowItem(const QString &sectionID, const Row &row);
    static QStandardItem *headerItem(const QString &id, const QString &title, const std::optional<QString> &detail);
    // Inserts the sections and rows of `plan` the list lacks; false, changing nothing, when
    // the list holds one that `plan` does not, in another order or of another kind.
    bool insertNewRows(const RowPlan &plan);
    // Moves the rows of `plan` into its order when the list holds its sections and rows in
    // another order; false, changing nothing, when it holds others.
    bool moveRows(const RowPlan &plan);
    void applySelectionToList();
    void listSelectionChanged();
    void updateRowFrames();
    // `headers`: the section headers on screen, in order, with their frames.
    void syncAddButtons(const std::vector<std::pair<QString, QRect>> &headers);
    void refreshAddButtons();
    void updateOpenSections();
    void headerClicked(const QModelIndex &index, const QPoint &position);
    void showContextMenu(const QPoint &position);
    [[nodiscard]] const NavigatorSection *sectionWithID(const QString &id) const;
    [[nodiscard]] QRect addButtonRect(const QRect &header) const;
    [[nodiscard]] QRect pencilRect(const QRect &row) const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<LanguageLayerManager> m_languageManager;
    FrameNavigatorController::Inputs m_inputs;
    std::unique_ptr<FrameNavigatorController> m_controller;
    NavigatorGroupHoverState m_hover;
    NavigatorTreeView *m_tree = nullptr;
    QStandardItemModel *m_model = nullptr;
    QWidget *m_emptyState = nullptr;
    SidebarListClickAnchor *m_clickAnchor = nullptr;
    Cancellable m_watch;
    bool m_observeQueued = false;
    // The objects renamed since the last observation, while names are all that changed.
    std::vector<const ObservationRegistrar *> m_renamed;
    // Boards joined the document's end since the last read, and that is all that changed.
    bool m_appendQueued = false;
    // The watches on the boards listed without reading the list again.
    std::vector<Cancellable> m_joinedWatches;
    // The boards as last read, each by its identifier.
    std::vector<std::shared_ptr<VXArtboard>> m_readBoards;
    QHash<QUuid, const VXArtboard *> m_boardByID;
    // Each listed section's size while all its boards have it; none once they differ.
    QHash<QString, std::optional<std::pair<float, float>>> m_sectionSizes;
    // Counts the reads that change sections, nodes or titles: the last plan stands while
    // the count, the collapsed sections and the language layer do.
    quint64 m_readGeneration = 0;
    struct PlanCache {
        quint64 generation = 0;
        QSet<QString> collapsed;
        bool languageActive = false;
        QString signature;
    };
    std::optional<PlanCache> m_planCache;
    RowPlan m_plan;
    std::vector<NavigatorSection> m_sections;
    std::vector<NavNode> m_nodes;
    QSet<VXSelection> m_lastSelection;
    std::optional<QString> m_lastLanguage;
    std::optional<QString> m_lastGroup;
    QStringList m_titles;
    // Each artboard's row identifier and artboard identifier, as the rows carry them.
    QHash<QUuid, std::pair<QString, QString>> m_rowNames;
    // The studio's inputs at its last change: canvas visible, metadata shown, adding possible.
    std::optional<std::array<bool, 3>> m_studioInputs;
    int m_builtToken = -1;
    bool m_applyingSelection = false;
    bool m_shown = false;
    QModelIndex m_hoveredIndex;
    SidebarHoverFade *m_hoverFade = nullptr;
    QHash<QString, NavigatorHeaderAddButton *> m_addButtons;
    QHash<QString, QVariantAnimation *> m_chevronTurns;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
