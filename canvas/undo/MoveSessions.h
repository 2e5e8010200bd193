#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include <optional>
#include <utility>

class UndoCoordinator;

// A drag of text or image layers on the canvas becomes one step when the mouse is
// released ("Move Text", "Move Image"): the session keeps where the layers were when the
// drag began.
class MoveSessions
{
public:
    using TextOffsets = QHash<QUuid, double>;
    using ImagePositions = QHash<QUuid, std::pair<double, double>>;
    struct TextMove {
        QUuid artboardID;
        QList<QUuid> blockIDs;
        TextOffsets originals;
    };
    struct ImageMove {
        QUuid artboardID;
        QList<QUuid> blockIDs;
        ImagePositions originals;
    };
    struct State {
        std::optional<TextMove> text;
        std::optional<ImageMove> image;
    };

    explicit MoveSessions(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // A new session replaces an open one of its kind, which leaves no step.
    void beginTextMove(const QUuid &artboardID, const QList<QUuid> &blockIDs);
    void endTextMove(const QUuid &artboardID);
    void beginImageMove(const QUuid &artboardID, const QList<QUuid> &blockIDs);
    void endImageMove(const QUuid &artboardID);

    // Clamped to the ranges the layers take: 0…100 for text, −100…200 for images.
    void applyTextOffsets(const QUuid &artboardID, const TextOffsets &offsets);
    void applyImagePositions(const QUuid &artboardID, const ImagePositions &positions);

private:
    [[nodiscard]] TextOffsets textOffsets(const QUuid &artboardID, const QList<QUuid> &blockIDs) const;
    [[nodiscard]] ImagePositions imagePositions(const QUuid &artboardID, const QList<QUuid> &blockIDs) const;

    UndoCoordinator &m_coordinator;
};
