#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QCoro/QCoroTask>
#include <QSizeF>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>
#include <vector>

struct MCPToolCall;
class VXArtboard;
class VXCanvasViewModel;

// Artboard backgrounds: a colour, a gradient, an image, or one image spread over a row.
namespace MCPDesignTools {

[[nodiscard]] QCoro::Task<MCPToolResult> designSetBackground(MCPToolCall call);
[[nodiscard]] MCPToolResult designListPanoramas();

// The image file's stored pixel size; none when unreadable or empty.
[[nodiscard]] std::optional<QSizeF> imagePixelSize(const QString &path);
// The row's base artboards, or the sentence that says why the image cannot span it.
[[nodiscard]] std::variant<std::vector<std::shared_ptr<VXArtboard>>, QString> validatedPanoramaRow(
    const VXArtboard &artboard, const QString &imageLabel, const VXCanvasViewModel &viewModel, QSizeF imagePixelSize);

} // namespace MCPDesignTools
