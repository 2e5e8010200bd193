#include "inspector/variant/VariantInspectorController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/TextEdits.h"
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
    const VXDetailSection current = m_viewModel->inspectorActiveSection();
    if (validSection(current) != current)
        m_viewModel->setInspectorActiveSection(validSection(current));
}

std::vector<std::shared_ptr<VXArtboard>> VariantInspectorController::variants() const
{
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
    return v && v->parentID() ? m_viewModel->artboard(*v->parentID()) : nullptr;
}

bool VariantInspectorController::isLinked(Link link) const
{
    const auto v = variant();
    if (!v)
        return false;
    const LangPayload &payload = v->langPayload();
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
    return false;
}

QString VariantInspectorController::linkTitle(Link link)
{
    switch (link) {
    case Link::textStyles:
        return QStringLiteral("Link Text Styles");
    case Link::images:
        return QStringLiteral("Link Images");
    case Link::callouts:
        return QStringLiteral("Link Callouts");
    case Link::background:
        return QStringLiteral("Link Background");
    }
    return {};
}

void VariantInspectorController::setLinked(Link link, bool linked)
{
    for (const auto &v : variants()) {
        if (!m_undo) {
            // Without undo only the flag: the source's values arrive with the next propagation.
            switch (link) {
            case Link::textStyles:
                v->setLinkTextStyles(linked);
                break;
            case Link::images:
                v->setLinkImages(linked);
                break;
            case Link::callouts:
                v->setLinkCallouts(linked);
                break;
            case Link::background:
                v->setLinkBackground(linked);
                break;
            }
            continue;
        }
        VariantLinkToggles toggles(*m_undo);
        switch (link) {
        case Link::textStyles:
            toggles.setLinkTextStyles(v->id(), linked);
            break;
        case Link::images:
            toggles.setLinkImages(v->id(), linked);
            break;
        case Link::callouts:
            toggles.setLinkCallouts(v->id(), linked);
            break;
        case Link::background:
            toggles.setLinkBackground(v->id(), linked);
            break;
        }
    }
}

std::vector<VXTextBlock> VariantInspectorController::textBlocks() const
{
    const auto v = variant();
    if (!v)
        return {};
    std::vector<VXTextBlock> blocks = v->textBlocks();
    std::ranges::stable_sort(blocks, {}, &VXTextBlock::index);
    return blocks;
}

void VariantInspectorController::editTranslation(const QUuid &blockID, const QString &text)
{
    const auto v = variant();
    if (!v || !m_undo)
        return;
    TextEdits(*m_undo).recordVariantTextEdit(v->id(), blockID, text.isEmpty() ? std::nullopt : std::optional(text));
}

void VariantInspectorController::commitTranslation(const QUuid &blockID)
{
    if (const auto v = variant(); v && m_undo)
        TextEdits(*m_undo).commitVariantTextEdit(v->id(), blockID);
}
