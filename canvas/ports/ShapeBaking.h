#pragma once

#include <QUuid>
#include <optional>

// The document's baker of shape pictures as the editing operations see it: it re-bakes
// every shape whose recipe changed, and a block edited live by a slider drag bakes
// quickly until the drag ends.
class ShapeBaking
{
public:
    virtual ~ShapeBaking() = default;

    [[nodiscard]] virtual const std::optional<QUuid> &interactiveBlockID() const = 0;
    virtual void setInteractiveBlockID(std::optional<QUuid> blockID) = 0;
    // Ends the live edit of the block, when it is the one edited live, and bakes it for good.
    virtual void endInteraction(const QUuid &artboardID, const QUuid &blockID) = 0;
};
