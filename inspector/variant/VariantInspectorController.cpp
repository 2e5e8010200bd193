/*
 * Applies rules to the artboards whose ids it was given, reading them afresh from the view model
 * on each call and caching none. The ids are filtered down to variants, from which come the first
 * variant, its source and the combined link state. Link changes run the other way, through the
 * undo coordinator, artboard by artboard. Some answers look at the first selected artboard of any
 * kind instead, so a base artboard in the selection can decide them.
 */
#include "inspector/variant/VariantInspectorController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/SelectionOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/VariantLinkToggles.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

VariantInspectorController::VariantInspectorController(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs)
    : m_viewModel(std::move(viewModel))
    , m_undo(std::move(undo))
    , m_artboardIDs(std::move(artboardIDs))
{
}

const QList<VXDetailSection> &VariantInspectorController::sections()
{
    // Built once on the first call and shared by later callers, which is why a reference can be
    // returned. The list order is the tab order.
    static const QList<VXDetailSection> list { VXDetailSection::transform, VXDetailSection::appearance,
        VXDetailSection::text, VXDetailSection::images, VXDetailSection::shapes };
    return list;
}

VXDetailSection VariantInspectorController::validSection(VXDetailSection section)
{
    return sections().contains(section) ? section : VXDetailSection::transform;
}

void VariantInspectorController::keepSectionValid()
{
    // The view model is written only when the tab really changes, so a tab already in the list
    // causes no setter call.
    const VXDetailSection current = m_viewModel->inspectorActiveSection();
    if (validSection(current) != current)
        m_viewModel->setInspectorActiveSection(validSection(current));
}

std::vector<std::shared_ptr<VXArtboard>> VariantInspectorController::variants() const
{
    // The outer loop runs over the view model's artboards, so the result has their order and not
    // that of m_artboardIDs. Ids that match no artboard drop out silently.
    std::vector<std::shared_ptr<VXArtboard>> list;
    for (const auto &artboard : m_viewModel->artboards())
        if (m_artboardIDs.contains(artboard->id()) && artboard->variation())
            list.push_back(artboard);
    return list;
}

std::shared_ptr<VXArtboard> VariantInspectorController::variant() const
{
    const auto list = variants();
    return list.empty() ? nullptr : list.front();
}

std::shared_ptr<VXArtboard> VariantInspectorController::source() const
{
    const auto v = variant();
    // The parent id is optional and must be tested before it is dereferenced; a variant without
    // one has no source here.
    return v && v->parentID() ? m_viewModel->artboard(*v->parentID()) : nullptr;
}

bool VariantInspectorController::isLinked(const VXArtboard &artboard, Link link)
{
    if (!artboard.variation())
        return true;
    const LangPayload &payload = artboard.langPayload();
    switch (link) {
    case Link::textStyles:
        return payload.linkTextStyles;
    case Link::images:
        return payload.linkImages;
    case Link::callouts:
        return payload.linkCallouts;
    case Link::background:
        return payload.linkBackground;
    }
    return true;
}

bool VariantInspectorController::isLinked(Link link) const
{
    // With one variant linked and another not, this is false. An empty list gives true, as all_of
    // does.
    return std::ranges::all_of(variants(), [link](const auto &v) { return isLinked(*v, link); });
}

std::shared_ptr<VXArtboard> VariantInspectorController::firstSelected() const
{
    for (const auto &artboard : m_viewModel->artboards())
        if (m_artboardIDs.contains(artboard->id()))
            return artboard;
    return nullptr;
}

std::shared_ptr<VXArtboard> VariantInspectorController::singleSelected() const
{
    return m_artboardIDs.size() == 1 ? m_viewModel->artboard(m_artboardIDs.front()) : nullptr;
}

bool VariantInspectorController::locksImages() const
{
    // Only the first selected artboard counts, unlike isLinked(Link), which asks every variant. A
    // base artboard in first place therefore locks, while an empty selection does not.
    const auto first = firstSelected();
    return first && isLinked(*first, Link::images);
}

void VariantInspectorController::editSource()
{
    if (const auto v = variant())
        SelectionOperations(*m_viewModel).editSource(v->id());
}

void VariantInspectorController::setLinked(Link link, bool linked)
{
    // variants() returns its own vector of shared pointers, so the loop does not walk the view
    // model's list while the toggles run.
    for (const auto &v : variants())
        setLinked(v->id(), link, linked);
}

void VariantInspectorController::setLinked(const QUuid &artboardID, Link link, bool linked)
{
    // No unrecorded path: a link copies values that only an undo step can give back.
    if (!m_undo)
        return;
    VariantLinkToggles toggles(*m_undo);
    switch (link) {
    case Link::textStyles:
        toggles.setLinkTextStyles(artboardID, linked);
        break;
    case Link::images:
        toggles.setLinkImages(artboardID, linked);
        break;
    case Link::callouts:
        toggles.setLinkCallouts(artboardID, linked);
        break;
    case Link::background:
        toggles.setLinkBackground(artboardID, linked);
        break;
    }
}

std::vector<VXTextBlock> VariantInspectorController::textBlocks() const
{
    const auto v = variant();
    if (!v)
        return {};
    std::vector<VXTextBlock> blocks = v->textBlocks();
    // The sort works on a copy, and blocks with equal indexes keep their stored order.
    std::ranges::stable_sort(blocks, {}, &VXTextBlock::index);
    return blocks;
}
