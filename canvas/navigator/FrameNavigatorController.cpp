/*
 * Keeps the navigator's list selection and the canvas selection in step, and carries out the
 * navigator's commands. A click in the list is written to the canvas; a change on the canvas, in
 * the groups or in the language is turned back into the list selection it calls for. Where the
 * list has to be set afresh, it is cleared and refilled over two later turns, and reports from it
 * are ignored meanwhile. The nodes last seen are kept, so that a board which changed its group can
 * be told from one that is new.
 */
#include "canvas/navigator/FrameNavigatorController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/ArtboardRowOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <utility>

namespace {

QString navigatorCommandText(const char *text)
{
    return QCoreApplication::translate("VXFrameNavigator", text);
}

// A family that AssetPurpose doesn't know counts as not creative, just like the screenshot family.
bool isCreativeFamily(const QString &family)
{
    const auto purpose = AssetPurpose::fromRawValue(family);
    return purpose && *purpose != AssetPurpose::screenshot;
}

} // namespace

FrameNavigatorController::FrameNavigatorController(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<LanguageLayerManager> languageManager, Inputs inputs)
    : m_viewModel(std::move(viewModel))
    , m_languageManager(std::move(languageManager))
    , m_inputs(std::move(inputs))
{
}

// Built anew on each call from the view model and the active language. Code that has already read
// the nodes passes them on rather than calling this again.
FrameNavigatorModel FrameNavigatorController::model() const
{
    return FrameNavigatorModel(*m_viewModel, activeLanguage());
}

// Without a language manager there is no active language, so commands barred under a language stay
// available.
std::optional<QString> FrameNavigatorController::activeLanguage() const
{
    return m_languageManager ? m_languageManager->activeLanguage() : std::nullopt;
}

void FrameNavigatorController::postTurn(std::function<void()> work)
{
    // The work usually captures this. The controller holds the only lasting reference to the flag,
    // so work that comes due after its destruction finds the weak pointer expired and does
    // nothing.
    std::weak_ptr<bool> alive = m_alive;
    auto guarded = [alive, work = std::move(work)] {
        if (alive.lock())
            work();
    };
    // Without a poster the work runs at once, and a resync is then finished before it returns.
    if (m_inputs.post)
        m_inputs.post(std::move(guarded));
    else
        guarded();
}

void FrameNavigatorController::setListSelection(QSet<NavigatorSelection> selection)
{
    // An unchanged selection causes no redraw, so handlers can call this freely.
    if (selection == m_listSelection)
        return;
    m_listSelection = std::move(selection);
    m_inputs.onChange();
}

// --- Selection sync ---

QSet<NavigatorSelection> FrameNavigatorController::desiredListSelection() const
{
    // The metadata row excludes the others: while metadata shows, selected boards are not marked
    // in the list.
    if (m_inputs.isShowingMetadata())
        return { NavigatorSelection::metadata() };
    QSet<NavigatorSelection> desired;
    // With the canvas hidden the set stays empty, though the view model keeps its selection.
    if (m_inputs.isCanvasVisible()) {
        for (const VXSelection &selection : m_viewModel->selection())
            desired += listSelections(selection);
    }
    return desired;
}

QSet<NavigatorSelection> FrameNavigatorController::listSelections(const VXSelection &selection) const
{
    const auto artboard = m_viewModel->artboard(selection.artboardID);
    // A board the view model can't find still gets an entry, under a section named "selection".
    if (!artboard)
        return { NavigatorSelection::canvas(QStringLiteral("selection"), selection.artboardID) };
    QSet<NavigatorSelection> entries;
    // A board listed in several sections is selected in each of them.
    for (const QString &sectionID : NavigatorSection::sectionIDs(*artboard))
        entries.insert(NavigatorSelection::canvas(sectionID, selection.artboardID));
    return entries;
}

void FrameNavigatorController::applyListSelection(const QSet<NavigatorSelection> &selection)
{
    // During a resync the list may report its own clearing. Taken for a click, that would empty
    // the canvas selection.
    if (m_resyncInProgress)
        return;
    setListSelection(selection);
    // The list already matches the canvas, so nothing is written back. This also ends the echo of
    // a selection set from here.
    if (selection == desiredListSelection())
        return;
    // Only the metadata row on its own opens metadata. Selected along with boards, it is dropped
    // below.
    if (selection == QSet<NavigatorSelection> { NavigatorSelection::metadata() }) {
        m_inputs.onOpenMetadata();
        return;
    }
    // Rows of the same board in different sections can merge here, as this is a set of canvas
    // selections.
    QSet<VXSelection> canvas;
    for (const NavigatorSelection &entry : selection) {
        if (entry.kind == NavigatorSelection::Kind::canvas)
            canvas.insert(entry.selection);
    }
    // An empty set still clears the canvas selection, but doesn't bring up the screenshots.
    if (!canvas.isEmpty())
        m_inputs.onOpenScreenshots();
    SelectionWrites(*m_viewModel).setSelection(canvas);
    revealSelection();
    // The click may cover only part of what belongs together. For a board with rows in two
    // sections, a click on one row leaves the list short of the other, and the resync selects
    // both.
    if (m_inputs.isCanvasVisible() && m_listSelection != desiredListSelection())
        resyncListSelection();
    if (canvas.size() == 1 && m_viewModel->focusCallback())
        m_viewModel->focusCallback()(canvas.begin()->artboardID);
}

void FrameNavigatorController::resyncListSelection()
{
    // The guard goes up before the list is cleared and comes down one turn after it is refilled,
    // so that reports caused by either step are ignored. The wanted selection is read on the later
    // turn, and so includes changes made in between.
    m_resyncInProgress = true;
    setListSelection({});
    postTurn([this] {
        setListSelection(desiredListSelection());
        postTurn([this] {
            m_resyncInProgress = false;
            // Redraws even if the refill changed nothing, since the guard itself is state the view
            // can read.
            m_inputs.onChange();
        });
    });
}

void FrameNavigatorController::revealSelection()
{
    revealSelection(nullptr);
}

void FrameNavigatorController::revealSelection(const std::vector<NavNode> *nodesNow)
{
    const QList<QUuid> selectedList = SelectionReads(*m_viewModel).selectedArtboardIDs();
    const QSet<QUuid> selected(selectedList.begin(), selectedList.end());
    if (selected.isEmpty())
        return;
    bool changed = false;
    std::vector<NavNode> read;
    // Declared outside the block because nodesNow points to it throughout the loop below.
    if (!nodesNow) {
        read = model().presetNodes();
        nodesNow = &read;
    }
    for (const NavNode &node : *nodesNow) {
        const bool holds = std::any_of(
            node.artboardIDs.begin(), node.artboardIDs.end(), [&](const QUuid &id) { return selected.contains(id); });
        if (!holds)
            continue;
        // Expanding is by node, while collapsed sections are reopened by the section ids of a
        // board in that node.
        m_expandedPresets.insert(node.id());
        for (const auto &artboard : m_viewModel->artboards()) {
            if (!node.artboardIDs.contains(artboard->id()))
                continue;
            for (const QString &sectionID : NavigatorSection::sectionIDs(*artboard))
                changed |= m_collapsedSections.remove(sectionID);
            // One board is enough: the first in the view model's order that belongs to the node,
            // whether or not it is the selected one.
            break;
        }
    }
    if (changed)
        m_inputs.onChange();
}

void FrameNavigatorController::openSection(const NavigatorSection &section)
{
    // A section without a group has nothing to open. A creative family starts adding instead;
    // other families do nothing.
    if (!section.group) {
        if (isCreativeFamily(section.family))
            m_inputs.onAddCreative(section.family);
        return;
    }
    // The group is already current, so the selection on the canvas is kept. Going through
    // activateGroup() could clear it.
    if (SelectionReads(*m_viewModel).currentScreenshotGroupID() == section.group) {
        m_inputs.onOpenScreenshots();
        return;
    }
    activateGroup(*section.group);
}

void FrameNavigatorController::activateGroup(const QString &groupKey)
{
    const auto nodes = model().presetNodes();
    const bool hasNode
        = std::any_of(nodes.begin(), nodes.end(), [&](const NavNode &node) { return node.groupKey == groupKey; });
    if (!hasNode)
        return;
    // The preferred group changes only if the artboards really form a group of that key. The
    // selection and the active blocks are then dropped, as they may belong to the group being
    // left.
    if (AssetPurpose::groupArtboards(m_viewModel->artboards()).contains(groupKey)) {
        m_viewModel->setPreferredScreenshotGroupID(groupKey);
        SelectionWrites(*m_viewModel).setSelection({});
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
    }
    m_inputs.onOpenScreenshots();
    // Read after the selection was cleared; earlier, it would mark the boards of the former group.
    setListSelection(desiredListSelection());
}

void FrameNavigatorController::emptySpaceClicked()
{
    // If metadata is showing, its row stays selected, because the wanted selection still asks for
    // it.
    SelectionWrites(*m_viewModel).setSelection({});
    setListSelection(desiredListSelection());
}

// --- Change handlers ---

void FrameNavigatorController::viewShown()
{
    revealSelection();
    ++m_listRefreshToken;
    // The starting point against which presetNodesChanged() compares.
    m_lastPresetNodes = model().presetNodes();
    resyncListSelection();
}

void FrameNavigatorController::presetNodesChanged()
{
    presetNodesChanged(model().presetNodes());
}

void FrameNavigatorController::presetNodesChanged(const std::vector<NavNode> &nodes)
{
    QSet<QString> present;
    for (const NavNode &node : nodes)
        present.insert(node.id());
    // Forgets expanded nodes that are gone, so the set doesn't grow with every node ever shown.
    m_expandedPresets.intersect(present);
    // Comes before the comparison, so the selection is revealed even when the nodes are the same.
    revealSelection(&nodes);
    if (nodes == m_lastPresetNodes)
        return;
    // Only a selected board that changes its group owes a reselection: a loading
    // document's batches, with nothing selected, skip the tables.
    const QSet<VXSelection> movedSelected
        = m_viewModel->selection().isEmpty() ? QSet<VXSelection>() : selectedBoardsThatChangedGroup(nodes);
    // Has to be worked out before m_lastPresetNodes is replaced below, since that holds the former
    // groups.
    if (!movedSelected.isEmpty()) {
        // Re-selected a moment later, so that the view model resolves their new group.
        SelectionWrites(*m_viewModel).setSelection({});
        std::weak_ptr<bool> alive = m_alive;
        auto reselect = [this, alive, movedSelected] {
            if (alive.lock())
                SelectionWrites(*m_viewModel).setSelection(movedSelected);
        };
        // The set was copied into the closure, so it outlasts the clearing above. Without a timer
        // the boards are selected again at once.
        if (m_inputs.postAfter)
            m_inputs.postAfter(std::chrono::milliseconds(10), std::move(reselect));
        else
            reselect();
    }
    ++m_listRefreshToken;
    m_lastPresetNodes = nodes;
    // With nothing selected in the list nor owed to it, the rows shown for the new nodes
    // are right as they are: each batch of a loading document built and painted them twice.
    if (m_resyncInProgress || !m_listSelection.isEmpty() || !desiredListSelection().isEmpty())
        resyncListSelection();
}

QSet<VXSelection> FrameNavigatorController::selectedBoardsThatChangedGroup(const std::vector<NavNode> &nodes) const
{
    // The selected boards' groups alone: a loading document's nodes are read for each batch.
    QSet<QUuid> selected;
    for (const VXSelection &selection : m_viewModel->selection())
        selected.insert(selection.artboardID);
    // Maps each selected board to its group; boards that aren't selected are left out of the
    // table.
    const auto groupsByArtboard = [&](const std::vector<NavNode> &list) {
        QHash<QUuid, QString> table;
        for (const NavNode &node : list) {
            for (const QUuid &id : node.artboardIDs) {
                if (selected.contains(id))
                    table.insert(id, node.groupKey);
            }
        }
        return table;
    };
    const auto before = groupsByArtboard(m_lastPresetNodes);
    const auto after = groupsByArtboard(nodes);
    QSet<VXSelection> movedSelected;
    for (const VXSelection &selection : m_viewModel->selection()) {
        const auto was = before.constFind(selection.artboardID);
        const auto is = after.constFind(selection.artboardID);
        // A board has to be in both tables. One that went from group A to group B is returned; one
        // just added or just removed is not.
        if (was != before.constEnd() && is != after.constEnd() && *was != *is)
            movedSelected.insert(selection);
    }
    return movedSelected;
}

void FrameNavigatorController::presetNodesReordered(const std::vector<NavNode> &nodes)
{
    // With the new order stored, a later presetNodesChanged() with the same nodes finds them equal
    // and stops before any resync.
    m_lastPresetNodes = nodes;
}

void FrameNavigatorController::activeLanguageChanged()
{
    // The switch made by "View Source" keeps the source artboard it selects.
    if (!std::exchange(m_switchedBySourceView, false))
        SelectionWrites(*m_viewModel).setSelection({});
    // Reached on either path: the token and the resync don't depend on whether the selection was
    // kept.
    ++m_listRefreshToken;
    resyncListSelection();
}

void FrameNavigatorController::presentationChanged()
{
    setListSelection(desiredListSelection());
}

void FrameNavigatorController::canvasSelectionChanged()
{
    // The resync in progress fills the list itself; setting it here would interfere with its
    // cleared turn.
    if (m_resyncInProgress)
        return;
    if (!m_viewModel->selection().isEmpty())
        revealSelection();
    setListSelection(desiredListSelection());
}

// --- Commands ---

void FrameNavigatorController::toggleSection(const QString &sectionID)
{
    // remove() tells whether the id was there, so one call both tests and reopens. An id that was
    // absent is inserted, which collapses the section.
    if (!m_collapsedSections.remove(sectionID))
        m_collapsedSections.insert(sectionID);
    m_inputs.onChange();
    resyncListSelection();
}

std::optional<QUuid> FrameNavigatorController::addAnchorArtboardID(const NavigatorSection &section) const
{
    return addAnchorArtboardID(section, model().presetNodes());
}

std::optional<QUuid> FrameNavigatorController::addAnchorArtboardID(
    const NavigatorSection &section, const std::vector<NavNode> &nodes)
{
    // Creative sections have no anchor, even when they carry a group.
    if (!section.group || isCreativeFamily(section.family))
        return std::nullopt;
    const auto node = std::find_if(
        nodes.begin(), nodes.end(), [&](const NavNode &candidate) { return candidate.groupKey == *section.group; });
    if (node == nodes.end() || node->artboardIDs.isEmpty())
        return std::nullopt;
    // The last board of the node: for boards A, B and C the anchor is C.
    return node->artboardIDs.last();
}

QList<FrameNavigatorController::MenuItem> FrameNavigatorController::groupMenu(const NavigatorSection &section) const
{
    QList<MenuItem> items { { MenuItem::Kind::open, navigatorCommandText("Open") } };
    if (!section.group)
        return items;
    // Fitting needs a node with boards to frame, so the entry is left out for a group that has
    // none.
    if (model().presetNode(section))
        items.append({ MenuItem::Kind::fitGroup, navigatorCommandText("Fit Group") });
    items.append({ MenuItem::Kind::divider, QString() });
    // Shown but disabled under an active language, in line with the check in deleteGroup().
    items.append({ MenuItem::Kind::deleteGroup, navigatorCommandText("Delete Group"), !activeLanguage() });
    return items;
}

void FrameNavigatorController::runMenuItem(const NavigatorSection &section, MenuItem::Kind kind)
{
    switch (kind) {
    case MenuItem::Kind::open:
        openSection(section);
        break;
    case MenuItem::Kind::fitGroup:
        // The node is looked up again when the command runs, as it may have gone since the menu
        // was built.
        if (const auto node = model().presetNode(section))
            fitGroup(node->groupKey, node->artboardIDs);
        break;
    case MenuItem::Kind::deleteGroup:
        if (section.group)
            deleteGroup(*section.group);
        break;
    case MenuItem::Kind::divider:
        break;
    }
}

void FrameNavigatorController::fitGroup(const QString &groupKey, const QList<QUuid> &artboardIDs)
{
    // The group is activated first, so that its boards are the current ones when the view is asked
    // to frame them.
    activateGroup(groupKey);
    if (!artboardIDs.isEmpty() && m_viewModel->groupFocusCallback())
        m_viewModel->groupFocusCallback()(artboardIDs);
}

std::shared_ptr<UndoCoordinator> FrameNavigatorController::coordinator() const
{
    // Callers use the result without a check, so if the window offers none, the view model has to
    // have one.
    if (auto window = m_inputs.undoCoordinator())
        return window;
    return m_viewModel->undoCoordinator();
}

void FrameNavigatorController::deleteGroup(const QString &groupKey)
{
    // Checked here as well as in the menu, because this can be called directly.
    if (activeLanguage())
        return;
    QList<QUuid> ids;
    for (const auto &artboard : m_viewModel->artboards()) {
        // Variations are passed over; only boards that are not variations are handed on for
        // deletion.
        if (!artboard->variation() && FrameNavigatorModel::groupKey(*artboard) == groupKey)
            ids << artboard->id();
    }
    if (ids.isEmpty())
        return;
    // All ids go in a single call under one title, after the loop, so the artboards aren't changed
    // while they are being walked.
    coordinator()->deleteArtboards(ids, navigatorCommandText("Delete Group"));
}

void FrameNavigatorController::deleteSelectedArtboards()
{
    if (m_viewModel->selection().isEmpty())
        return;
    const QList<QUuid> ids = SelectionReads(*m_viewModel).selectedArtboardIDs();
    coordinator()->deleteArtboards(ids, navigatorCommandText("Delete Screenshot"));
}

void FrameNavigatorController::beginRenaming(const QUuid &artboardID)
{
    const auto artboard = m_viewModel->artboard(artboardID);
    // Variations can't be renamed, and a board that no longer exists is ignored.
    if (!artboard || artboard->variation())
        return;
    m_renamingArtboardID = artboardID;
    m_inputs.onBeginRename(artboardID);
}

void FrameNavigatorController::beginRenamingSelection()
{
    // With several selected, the first in the view model's artboard order.
    for (const auto &artboard : m_viewModel->artboards()) {
        if (m_viewModel->selection().contains(VXSelection::artboard(artboard->id()))) {
            if (!artboard->variation())
                beginRenaming(artboard->id());
            // Stops at the first selected board even if it is a variation; the command then does
            // nothing rather than move on to another.
            return;
        }
    }
}

void FrameNavigatorController::commitRename(const QString &name, const QUuid &artboardID)
{
    // Leaves the renaming state as it is; endRenaming() clears that.
    ArtboardListEdits(*coordinator()).renameArtboard(artboardID, name);
}

void FrameNavigatorController::endRenaming()
{
    // A second call finds no id and causes no redraw, so it may follow both a commit and a loss of
    // focus.
    if (!m_renamingArtboardID)
        return;
    m_renamingArtboardID.reset();
    m_inputs.onChange();
}

void FrameNavigatorController::moveRows(
    const std::set<int> &offsets, int destination, const QList<QUuid> &artboardIDs, const QString &groupKey)
{
    // Rows keep their order while a language is active.
    if (activeLanguage())
        return;
    ArtboardRowOperations(*m_viewModel).moveArtboards(artboardIDs, offsets, destination, groupKey);
}

void FrameNavigatorController::viewSource(const NavigatorSection &section)
{
    const auto source = model().sourceArtboard(section);
    if (!source)
        return;
    if (m_languageManager && m_languageManager->activeLanguage()) {
        // Set before the switch, so that activeLanguageChanged() finds it even if it runs inside
        // the call. It is set only when a language is active; otherwise no switch would follow to
        // use it up, and the next real one would wrongly keep its selection.
        m_switchedBySourceView = true;
        LanguageLayerWrites(*m_languageManager).setActiveLanguage(std::nullopt);
    }
    m_inputs.onOpenScreenshots();
    // Selected after the switch, once the source boards are the ones in view.
    SelectionWrites(*m_viewModel).setSelection({ VXSelection::artboard(source->id()) });
}
