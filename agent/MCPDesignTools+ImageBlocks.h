#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUuid>
#include <nlohmann/json.hpp>
#include <vector>

struct MCPToolCall;
class VXArtboard;
struct VXImageBlock;

// Placing, changing and removing an artboard's overlay images, and the one stacking order
// that images and shapes share. Each call is one undo step made of the inspectors' own.
namespace MCPDesignTools {

[[nodiscard]] QCoro::Task<MCPToolResult> designUpsertImageBlock(MCPToolCall call);
[[nodiscard]] MCPToolResult designRemoveImageBlock(const MCPToolCall &call);

// Stable, ascending index; blocks with equal indices keep their order.
void sortByIndex(std::vector<VXImageBlock> &blocks);
// Each block's index set to its position.
[[nodiscard]] std::vector<VXImageBlock> renumbered(std::vector<VXImageBlock> blocks);
// Moves the block to the position (clamped to the list), then renumbers; no block, no change.
void moveImageBlock(VXArtboard &artboard, const QUuid &blockID, qint64 position);
// The identifiers in stacking order as moveImageBlock would leave them.
[[nodiscard]] QList<QUuid> orderWithBlockMoved(const VXArtboard &artboard, const QUuid &blockID, qint64 position);

} // namespace MCPDesignTools
