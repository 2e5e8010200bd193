#pragma once

#include "canvas/navigator/FrameNavigatorController.h"
#include "canvas/navigator/NavigatorGroupHoverState.h"
#include "canvas/navigator/NavigatorRowPlan.h"
#include "canvas/navigator/NavigatorSelection.h"
#include "platform/Cancellable.h"

#include <QHash>
#include <QModelIndex>
#include <QRect>
#include <QSet>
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
        KindRole = NavigatorRowPlan::KindRole,
        SectionIDRole = NavigatorRowPlan::SectionIDRole,
        ArtboardIDRole = NavigatorRowPlan::ArtboardIDRole,
        IdentifierRole = NavigatorRowPlan::IdentifierRole,
    };
    using RowKind = NavigatorRowPlan::RowKind;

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
    [[nodiscard]] qsizetype rowNameCount() const { return m_rows->rowNameCount(); }
    // The studio's inputs changed (canvas shown, metadata shown, adding possible).
    void studioStateChanged();
    // Drops the selected rows before (or below) the target row; false when refused.
    bool dropSelectedRows(const QModelIndex &target, bool below);
    // Applies the drop of rows within one section; false when refused.
    bool dropRows(const QList<int> &rows, const QString &sectionID, int destination);
    [[nodiscard]] bool isShowingEmptyState() const;
    // Draws the header's "+" for the section now.
    [[nodiscard]] bool showsAddButton(const QString &sectionID) const;
    [[nodiscard]] const std::vector<NavigatorSection> &sections() const { return m_rows->sections(); }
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
    // document's batch) and follows them; false, changing nothing, where the plan refuses.
    [[nodiscard]] bool appendJoinedBoards();
    // Follows the boards renamed since the last observation in place; false, changing
    // nothing, where the plan refuses.
    [[nodiscard]] bool retitleRenamedRows();
    // The places between the ends of a moved row show other boards: selects them as their
    // boards are, repaints and reports the places on screen alone.
    void showMovedRow(const NavigatorRowPlan::MovedRow &moved);
    // Each row on screen by its section, its identifier and its place.
    struct RowOnScreen {
        QString sectionID;
        QString identifier;
        QRect rect;
        bool operator==(const RowOnScreen &) const = default;
    };
    using RowsOnScreen = std::vector<RowOnScreen>;
    [[nodiscard]] RowsOnScreen rowsOnScreen() const;
    // Each row on screen with its frame, top to bottom.
    void forEachRowOnScreen(const std::function<void(const QModelIndex &, const QRect &)> &visit) const;
    // `titlesOnly`: only row titles may have changed since the last rebuild.
    void rebuild(bool titlesOnly = false);
    // Plans every row and brings the list to the plan.
    void planRows(bool titlesOnly, bool languageActive);
    // The list built afresh from `plan`: expanded, with the missing translations' buttons.
    void rowsRebuilt(const NavigatorRowPlan::Rows &plan);
    // The headers' states, the empty state, the selection and the frames of the rows.
    void showRows();
    void applySelectionToList();
    // The list's selected rows are those of `wanted`, one each.
    [[nodiscard]] bool listShowsSelection(const QSet<NavigatorSelection> &wanted) const;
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
    // The rows as planned from the last read, and the model brought to them.
    std::unique_ptr<NavigatorRowPlan> m_rows;
    QSet<VXSelection> m_lastSelection;
    std::optional<QString> m_lastLanguage;
    std::optional<QString> m_lastGroup;
    // The studio's inputs at its last change: canvas visible, metadata shown, adding possible.
    std::optional<std::array<bool, 3>> m_studioInputs;
    bool m_applyingSelection = false;
    // Boards joining while the list stands: it repaints only if the rows on screen changed.
    bool m_quietAppend = false;
    bool m_shown = false;
    QModelIndex m_hoveredIndex;
    SidebarHoverFade *m_hoverFade = nullptr;
    QHash<QString, NavigatorHeaderAddButton *> m_addButtons;
    QHash<QString, QVariantAnimation *> m_chevronTurns;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
