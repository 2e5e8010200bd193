#pragma once

#include "canvas/navigator/FrameNavigatorModel.h"
#include "canvas/navigator/NavigatorSelection.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class LanguageLayerManager;
class UndoCoordinator;
class VXCanvasViewModel;
class AssetPurpose;

// The frame navigator's state and rules apart from its widgets: the list selection kept in
// step with the canvas (with the guarded two-turn resync), revealing and collapsing
// sections, opening groups, and the group and artboard commands. The view feeds it what
// the list reports and redraws from it; `post` runs work on a later turn of the main loop.
class FrameNavigatorController
{
public:
    struct Inputs {
        std::function<bool()> isCanvasVisible = [] { return true; };
        std::function<bool()> canAddArtboard = [] { return true; };
        std::function<bool()> isShowingMetadata = [] { return false; };
        std::function<void(const QUuid &)> onAddArtboardToGroup = [](const QUuid &) {};
        std::function<void(const QString &purpose)> onAddCreative = [](const QString &) {};
        std::function<void()> onOpenMetadata = [] {};
        std::function<void()> onOpenScreenshots = [] {};
        // The focused window's coordinator; none: the view model's own.
        std::function<std::shared_ptr<UndoCoordinator>()> undoCoordinator = [] { return nullptr; };
        // The next turn of the main loop, and a deadline after a delay.
        std::function<void(std::function<void()>)> post;
        std::function<void(std::chrono::milliseconds, std::function<void()>)> postAfter;
        // The list's selection or its structure changed: redraw.
        std::function<void()> onChange = [] {};
        // A rename began: the row shows its field with focus.
        std::function<void(const QUuid &)> onBeginRename = [](const QUuid &) {};
    };

    FrameNavigatorController(std::shared_ptr<VXCanvasViewModel> viewModel,
        std::shared_ptr<LanguageLayerManager> languageManager, Inputs inputs);

    [[nodiscard]] FrameNavigatorModel model() const;
    [[nodiscard]] std::optional<QString> activeLanguage() const;
    [[nodiscard]] VXCanvasViewModel &viewModel() const { return *m_viewModel; }

    // --- Selection sync ---
    [[nodiscard]] const QSet<NavigatorSelection> &listSelection() const { return m_listSelection; }
    [[nodiscard]] bool isSelectionResyncInProgress() const { return m_resyncInProgress; }
    [[nodiscard]] const QSet<QString> &expandedPresets() const { return m_expandedPresets; }
    [[nodiscard]] const QSet<QString> &collapsedSections() const { return m_collapsedSections; }
    [[nodiscard]] int listRefreshToken() const { return m_listRefreshToken; }
    [[nodiscard]] QSet<NavigatorSelection> desiredListSelection() const;
    [[nodiscard]] QSet<NavigatorSelection> listSelections(const VXSelection &selection) const;
    // What the list reports as its new selection (a user's click).
    void applyListSelection(const QSet<NavigatorSelection> &selection);
    void resyncListSelection();
    void revealSelection();
    // The same among `nodesNow`, the preset nodes as the model gives them now; none: read.
    void revealSelection(const std::vector<NavNode> *nodesNow);
    void openSection(const NavigatorSection &section);
    void activateGroup(const QString &groupKey);
    // A click into empty list space.
    void emptySpaceClicked();

    // --- Change handlers of the view ---
    void viewShown();
    void presetNodesChanged();
    // The same with the nodes the model gives now, read already.
    void presetNodesChanged(const std::vector<NavNode> &nodes);
    // The nodes now, where only one group's boards changed their order: the same boards
    // in the same groups select and reveal as before, so the list's selection stands.
    void presetNodesReordered(const std::vector<NavNode> &nodes);
    void activeLanguageChanged();
    void presentationChanged(); // canvas visibility, metadata, the group on the canvas
    void canvasSelectionChanged();

    // --- Commands ---
    void toggleSection(const QString &sectionID);
    [[nodiscard]] std::optional<QUuid> addAnchorArtboardID(const NavigatorSection &section) const;
    // The same among `nodes`, the preset nodes as last read.
    [[nodiscard]] static std::optional<QUuid> addAnchorArtboardID(
        const NavigatorSection &section, const std::vector<NavNode> &nodes);
    struct MenuItem {
        enum class Kind { open, fitGroup, divider, deleteGroup };
        Kind kind;
        QString title;
        bool enabled = true;
        friend bool operator==(const MenuItem &, const MenuItem &) = default;
    };
    [[nodiscard]] QList<MenuItem> groupMenu(const NavigatorSection &section) const;
    void runMenuItem(const NavigatorSection &section, MenuItem::Kind kind);
    void fitGroup(const QString &groupKey, const QList<QUuid> &artboardIDs);
    void deleteGroup(const QString &groupKey);
    void deleteSelectedArtboards();
    void beginRenaming(const QUuid &artboardID);
    void beginRenamingSelection();
    void commitRename(const QString &name, const QUuid &artboardID);
    // The rename field gave up or lost focus.
    void endRenaming();
    [[nodiscard]] const std::optional<QUuid> &renamingArtboardID() const { return m_renamingArtboardID; }
    void moveRows(
        const std::set<int> &offsets, int destination, const QList<QUuid> &artboardIDs, const QString &groupKey);
    // "View Source" of a section whose group the active language lacks.
    void viewSource(const NavigatorSection &section);

private:
    [[nodiscard]] std::shared_ptr<UndoCoordinator> coordinator() const;
    void setListSelection(QSet<NavigatorSelection> selection);
    // The selected boards listed in one group in the last nodes and another in `nodes`.
    [[nodiscard]] QSet<VXSelection> selectedBoardsThatChangedGroup(const std::vector<NavNode> &nodes) const;
    void postTurn(std::function<void()> work);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<LanguageLayerManager> m_languageManager;
    Inputs m_inputs;
    QSet<NavigatorSelection> m_listSelection;
    bool m_resyncInProgress = false;
    QSet<QString> m_expandedPresets;
    QSet<QString> m_collapsedSections;
    std::vector<NavNode> m_lastPresetNodes;
    int m_listRefreshToken = 0;
    std::optional<QUuid> m_renamingArtboardID;
    bool m_switchedBySourceView = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
