#include "canvas/ui/boards/CanvasReactionRepaint.h"

#include "canvas/ArtboardGroups.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/boards/CanvasBoardPainter.h"
#include "canvas/view/CanvasCamera.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"

#include <QFontMetricsF>
#include <QRegion>
#include <QWidget>
#include <algorithm>

namespace {

// Room for a tile's shadow, outline and antialiasing.
constexpr double tileMargin = 16;

} // namespace

CanvasReactionRepaint::CanvasReactionRepaint(
    std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state, QWidget &view, Host host)
    : m_viewModel(std::move(viewModel))
    , m_view(view)
    , m_state(state)
    , m_host(std::move(host))
{
}

bool CanvasReactionRepaint::repaintRenames(std::vector<const ObservationRegistrar *> &renamed)
{
    if (!m_state.hasPerformedInitialFrame || !m_state.groupCache.isValid)
        return false;
    std::vector<std::pair<const VXArtboard *, QString>> retitled;
    size_t found = 0;
    bool reordered = false;
    for (const auto &artboard : m_viewModel->artboards()) {
        if (std::find(renamed.begin(), renamed.end(), &artboard->registrar()) == renamed.end())
            continue;
        ++found;
        // A board that takes another place among its group's boards changes the order the
        // groups keep and the add tile's board, not the boards' places.
        const ArtboardGroup *group = nullptr;
        for (const auto &candidate : m_state.groupCache.groups) {
            if (std::any_of(candidate.artboards.begin(), candidate.artboards.end(),
                    [&](const auto &member) { return member == artboard; })) {
                group = &candidate;
                break;
            }
        }
        if (!group)
            return false;
        const auto &members = group->artboards;
        const auto at = std::find(members.begin(), members.end(), artboard);
        if ((at != members.begin() && !ArtboardGroups::artboardOrder(**std::prev(at), *artboard))
            || (std::next(at) != members.end() && !ArtboardGroups::artboardOrder(*artboard, **std::next(at))))
            reordered = true;
        if (!m_reactedTitles.contains(artboard->id()))
            return false;
        retitled.emplace_back(artboard.get(), CanvasGeometry::titleLabelText(*artboard));
    }
    // Each renamed object is a board counted once; anything else owes a whole reaction.
    std::sort(renamed.begin(), renamed.end());
    if (found != size_t(std::unique(renamed.begin(), renamed.end()) - renamed.begin()))
        return false;
    // The groups sort their boards again; drawn alike, they leave the titles to repaint.
    if (reordered && drawnGroups() != m_reactedGroups)
        return false;
    QRegion damage;
    for (auto &[artboard, after] : retitled) {
        QString &before = m_reactedTitles[artboard->id()];
        if (before != after)
            damage += titleDamage(*artboard, before, after);
        before = std::move(after);
    }
    m_view.update(damage + entranceDamage());
    if (reordered)
        m_host.syncChrome();
    return true;
}

void CanvasReactionRepaint::repaint(bool namesOnly, bool appended)
{
    const auto &artboards = m_viewModel->artboards();
    if (appended && !namesOnly && m_reactedBoards <= artboards.size()) {
        for (size_t i = m_reactedBoards; i < artboards.size(); ++i)
            m_reactedTitles.insert(artboards[i]->id(), CanvasGeometry::titleLabelText(*artboards[i]));
        auto groups = drawnGroups();
        if (const auto damage = appendedDamage(m_reactedBoards, groups))
            m_view.update(*damage);
        else
            m_view.update();
        m_reactedBoards = artboards.size();
        m_reactedGroups = std::move(groups);
        noteLook();
        return;
    }
    QHash<QUuid, QString> titles;
    for (const auto &artboard : m_viewModel->artboards())
        titles.insert(artboard->id(), CanvasGeometry::titleLabelText(*artboard));
    // A rename may change the boards' order in their group, not their places: the groups
    // drawn alike leave the titles as all there is to repaint.
    auto groups = drawnGroups();
    const bool titlesOnly = namesOnly && groups == m_reactedGroups && titles.size() == m_reactedTitles.size();
    if (titlesOnly) {
        QRegion damage;
        for (const auto &artboard : m_viewModel->artboards()) {
            const QString before = m_reactedTitles.value(artboard->id());
            const QString after = titles.value(artboard->id());
            if (before != after)
                damage += titleDamage(*artboard, before, after);
        }
        m_view.update(damage + entranceDamage());
    } else {
        m_view.update();
    }
    m_reactedTitles = std::move(titles);
    m_reactedGroups = std::move(groups);
    m_reactedBoards = artboards.size();
    noteLook();
}

void CanvasReactionRepaint::noteLook()
{
    m_reactedScale = m_state.camera.scale();
    m_reactedOffset = m_state.camera.offset();
    m_reactedViewSize = m_state.viewSize;
    m_reactedShown = m_state.visibleArtboardIDs;
}

std::optional<QRegion> CanvasReactionRepaint::appendedDamage(size_t from, const std::vector<DrawnGroup> &groups) const
{
    // Anything that moves every board, or draws over them all, owes the whole canvas.
    const CanvasCamera &camera = m_state.camera;
    if (!m_state.groupCache.isValid || camera.scale() != m_reactedScale || camera.offset() != m_reactedOffset
        || m_state.viewSize != m_reactedViewSize || groups.size() != m_reactedGroups.size())
        return std::nullopt;
    // Boards shown before stay shown, and only new ones join them.
    const QSet<QUuid> &shown = m_state.visibleArtboardIDs;
    if (shown.size() < m_reactedShown.size()
        || !std::all_of(
            m_reactedShown.cbegin(), m_reactedShown.cend(), [&](const QUuid &id) { return shown.contains(id); }))
        return std::nullopt;
    const QRectF canvas(QPointF(0, 0), m_state.viewSize);
    const auto toScreen = [&](const QRectF &world) {
        return QRectF(camera.screenPoint(world.topLeft()), world.size() * camera.scale());
    };
    QRegion damage;
    const auto add = [&](const QRectF &rect) {
        const QRectF area = rect.adjusted(-tileMargin, -tileMargin, tileMargin, tileMargin).intersected(canvas);
        if (!area.isEmpty())
            damage += area.toAlignedRect();
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        const auto &[bounds, addTile, title, label, count] = groups[g];
        const auto &[oldBounds, oldAddTile, oldTitle, oldLabel, oldCount] = m_reactedGroups[g];
        if (addTile != oldAddTile) {
            add(toScreen(oldAddTile));
            add(toScreen(addTile));
        }
        // The header of the group on screen sits at the top left, over the fade.
        if (title != oldTitle || label != oldLabel)
            return std::nullopt;
    }
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    const auto &artboards = m_viewModel->artboards();
    for (size_t i = from; i < artboards.size(); ++i) {
        const VXArtboard &artboard = *artboards[i];
        if (!m_state.visibleArtboardIDs.contains(artboard.id()))
            continue;
        add(geometry.tileScreenRect(artboard));
        damage += titleDamage(artboard, QString(), CanvasGeometry::titleLabelText(artboard));
    }
    // A frame moves the cards still entering on, wherever it was asked for.
    return damage + entranceDamage();
}

QRegion CanvasReactionRepaint::entranceDamage() const
{
    const EntranceAnimationState &entrance = m_state.entrance;
    if (!entrance.needsFrames())
        return {};
    const QRectF canvas(m_view.rect());
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    QRegion damage;
    const auto add = [&](const QUuid &id) {
        const auto artboard = m_viewModel->artboard(id);
        if (!artboard || !m_state.visibleArtboardIDs.contains(id))
            return;
        // The card at its largest with its shadow, and the outline and title its tile gets
        // once the card has played.
        const QRectF tile = geometry.tileScreenRect(*artboard);
        const QSizeF grown = tile.size() * CanvasBoardPainter::entranceLargestScale;
        const QRectF card(tile.center() - QPointF(grown.width(), grown.height()) / 2, grown);
        const QRectF area = card.adjusted(-tileMargin, -tileMargin, tileMargin, tileMargin).intersected(canvas);
        if (!area.isEmpty())
            damage += area.toAlignedRect();
        damage
            += titleDamage(*artboard, QString(), CanvasGeometry::titleLabelText(*artboard)).intersected(m_view.rect());
    };
    for (const auto *stage : { &entrance.pending, &entrance.animating, &entrance.awaitingCommit }) {
        for (auto it = stage->cbegin(); it != stage->cend(); ++it)
            add(it.key());
    }
    return damage;
}

std::vector<CanvasReactionRepaint::DrawnGroup> CanvasReactionRepaint::drawnGroups()
{
    std::vector<DrawnGroup> groups;
    for (const auto &group : m_host.artboardGroups())
        groups.emplace_back(
            group.worldBounds, group.addTileWorldRect, group.title, group.resolutionLabel, group.artboards.size());
    return groups;
}

QRect CanvasReactionRepaint::titleDamage(const VXArtboard &artboard, const QString &before, const QString &after) const
{
    // As the painter lays titles out: the grip, the label and the selection capsule, with
    // room for either label and for antialiasing.
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    const QRectF tile = geometry.tileScreenRect(artboard);
    QFont titleFont = m_view.font();
    titleFont.setPointSizeF(std::max(13 * m_state.camera.scale(), 10.0));
    titleFont.setWeight(QFont::Medium);
    const QFontMetricsF metrics(titleFont, &m_view);
    const double advance = std::max(metrics.horizontalAdvance(before), metrics.horizontalAdvance(after));
    const double y = tile.top() - 6;
    const double h = metrics.height();
    return QRectF(tile.left() - 8, y - h - 8, advance * 1.1 + 48, h + 16).toAlignedRect();
}
