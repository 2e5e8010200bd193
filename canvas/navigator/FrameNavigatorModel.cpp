/*
 * Turns the view model's artboards into navigator groups for the active language. The group key
 * ties the steps together: presetNodes() gathers the visible artboards under it, presetNode()
 * looks a section's group up by it, and sourceArtboard() uses it to find a base artboard when that
 * lookup comes back empty.
 */
#include "canvas/navigator/FrameNavigatorModel.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <limits>

QString FrameNavigatorModel::groupKey(const VXArtboard &artboard)
{
    return AssetPurpose::groupKey(artboard.sizePresetID(), artboard.assetPurpose());
}

bool FrameNavigatorModel::artboardPrecedes(const VXArtboard &a, const VXArtboard &b)
{
    constexpr qint64 last = std::numeric_limits<qint64>::max();
    const qint64 ia = a.sequenceIndex().value_or(last);
    const qint64 ib = b.sequenceIndex().value_or(last);
    // An absent index counts as the largest value, so indices 2, none, 0 sort as 0, 2, none, and
    // artboards that all lack one fall through to their names. This stays a strict ordering, which
    // the standard sorts and binary searches require.
    if (ia != ib)
        return ia < ib;
    return a.displayName() < b.displayName();
}

std::vector<NavigatorSection> FrameNavigatorModel::sections() const
{
    return NavigatorSection::sections(m_viewModel.artboards());
}

std::vector<NavNode> FrameNavigatorModel::presetNodes() const
{
    // The language layer as the view model defines it, decided in one pass: a layer shows
    // its language's variants and the bases that have none in it.
    QSet<QUuid> translatedBases;
    // Without an active language the set stays empty, so every base shows and no variant does.
    if (m_activeLanguage) {
        for (const auto &artboard : m_viewModel.artboards()) {
            if (artboard->variation() && artboard->languageCode() == m_activeLanguage && artboard->parentID())
                translatedBases.insert(*artboard->parentID());
        }
    }
    NavigatorSection::Artboards visible;
    for (const auto &artboard : m_viewModel.artboards()) {
        // With "de" active, a base A that has a "de" variant gives way to it, while a base B
        // without one shows itself. A variant without a parent still shows but hides no base.
        const bool shown = artboard->variation() ? m_activeLanguage && artboard->languageCode() == m_activeLanguage
                                                 : !translatedBases.contains(artboard->id());
        if (shown)
            visible.push_back(artboard);
    }
    // Each artboard's sorting fields are read once, not at every comparison: a loading
    // document sorts its groups again for each batch.
    struct Member {
        qint64 index;
        QString name;
        const VXArtboard *artboard;
    };
    constexpr qint64 last = std::numeric_limits<qint64>::max();
    // The two lists run in parallel: members[i] holds the artboards of order[i]. Groups keep the
    // order in which their first visible artboard appears in the document; only the artboards
    // inside a group are sorted.
    QStringList order;
    std::vector<std::vector<Member>> members;
    for (const auto &artboard : visible) {
        const QString key = groupKey(*artboard);
        qsizetype at = order.indexOf(key);
        if (at < 0) {
            order << key;
            members.emplace_back();
            at = order.size() - 1;
        }
        members[size_t(at)].push_back(
            { artboard->sequenceIndex().value_or(last), artboard->displayName(), artboard.get() });
    }
    std::vector<NavNode> nodes;
    for (qsizetype i = 0; i < order.size(); ++i) {
        auto &group = members[size_t(i)];
        // As artboardPrecedes orders them.
        std::stable_sort(group.begin(), group.end(),
            [](const Member &a, const Member &b) { return a.index != b.index ? a.index < b.index : a.name < b.name; });
        // A group is created together with its first member, so front() exists. The artboard that
        // sorts first names the whole group.
        const VXArtboard &first = *group.front().artboard;
        QString name;
        if (const auto paired = AssetPurpose::pairedGroupID(first.sizePresetID(), first.assetPurpose())) {
            // The order of the cases matters: a paired group's title wins over the family title,
            // and a screenshot purpose falls through to the size preset's label.
            name = AssetPurpose::pairedGroupTitle(*paired);
        } else if (const auto purpose = AssetPurpose::effective(first.sizePresetID(), first.assetPurpose());
                   purpose && *purpose != AssetPurpose::screenshot) {
            name = AssetPurpose::familyTitle(purpose->rawValue());
        } else if (const auto preset = ArtboardSizePreset::withID(first.sizePresetID())) {
            name = preset->label;
        } else {
            name = QCoreApplication::translate("VXFrameNavigator", "Custom");
        }
        NavNode node { order[i], name, {} };
        node.artboardIDs.reserve(qsizetype(group.size()));
        for (const Member &member : group)
            node.artboardIDs << member.artboard->id();
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// Nothing is returned either for a section without a group or for a group with no visible
// artboard. Each call builds and sorts all nodes again, so a loop over sections does better with
// one presetNodes() result.
std::optional<NavNode> FrameNavigatorModel::presetNode(const NavigatorSection &section) const
{
    if (!section.group)
        return std::nullopt;
    for (auto &node : presetNodes()) {
        if (node.groupKey == *section.group)
            return node;
    }
    return std::nullopt;
}

std::shared_ptr<VXArtboard> FrameNavigatorModel::sourceArtboard(const NavigatorSection &section) const
{
    if (!m_activeLanguage || !section.group || presetNode(section))
        return nullptr;
    // The first matching base in document order is returned, which need not be the one that sorts
    // first in the navigator.
    for (const auto &artboard : m_viewModel.artboards()) {
        if (!artboard->variation() && groupKey(*artboard) == *section.group)
            return artboard;
    }
    return nullptr;
}
