#pragma once

#include <QHash>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class ObservationRegistrar;
class QWidget;
class VXArtboard;
class VXCanvasViewModel;
struct ArtboardGroup;
struct CanvasViewState;

// What a reaction to the view model repaints: the changed titles alone when only artboard
// names changed and the groups are drawn as before, where appended boards and their add
// tiles land when boards were only appended, else the whole canvas; with any part, the
// cards of entering boards, which every frame moves on. It keeps each artboard's title
// and what each group drew beside its boards at the last reaction. The canvas view owns
// one and repaints itself through it. Main thread only.
class CanvasReactionRepaint
{
public:
    struct Host {
        std::function<const std::vector<ArtboardGroup> &()> artboardGroups;
        // The add tiles follow their groups' last boards.
        std::function<void()> syncChrome;
    };

    CanvasReactionRepaint(
        std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state, QWidget &view, Host host);

    // Repaints the titles of the boards renamed since the last reaction, without reading
    // every board again; false where a rename owes more (groups drawn otherwise, an object
    // that is no shown board), for a whole reaction. Sorts `renamed`.
    [[nodiscard]] bool repaintRenames(std::vector<const ObservationRegistrar *> &renamed);
    // Repaints what the change since the last reaction owes: the changed titles when only
    // artboard names changed, else everything. `appended`: boards appended alone changed,
    // so the titles kept for the others stand and only the new boards' are read, and
    // only where they and what their groups draw beside them land is repainted.
    void repaint(bool namesOnly, bool appended = false);
    // Where a frame draws the boards in a moving stage of their entrance: each card at its
    // largest, and the title and outline it ends with. Empty when none is on the canvas.
    [[nodiscard]] QRegion entranceDamage() const;

private:
    using DrawnGroup = std::tuple<QRectF, QRectF, QString, QString, size_t>;

    [[nodiscard]] QRect titleDamage(const VXArtboard &artboard, const QString &before, const QString &after) const;
    // What each group draws beside its boards, as the reaction compares it.
    [[nodiscard]] std::vector<DrawnGroup> drawnGroups();
    // Where boards appended from `from` on and their groups' changes since the last
    // reaction draw; none where the whole canvas is owed.
    [[nodiscard]] std::optional<QRegion> appendedDamage(size_t from, const std::vector<DrawnGroup> &groups) const;
    void noteLook();

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    QWidget &m_view;
    const CanvasViewState &m_state;
    Host m_host;
    // Each artboard's title at the last reaction, and what each group draws beside its
    // boards: its frame, its add tile, its header's texts and its number of boards.
    QHash<QUuid, QString> m_reactedTitles;
    // The boards in the list at the last reaction.
    size_t m_reactedBoards = 0;
    std::vector<DrawnGroup> m_reactedGroups;
    // Where the canvas looked, and the boards it showed, at the last reaction.
    double m_reactedScale = 0;
    QPointF m_reactedOffset;
    QSizeF m_reactedViewSize;
    QSet<QUuid> m_reactedShown;
};
