#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

struct MCPToolCall;

// Writing a document's artboards as PNG files into an agent folder, and a one-off
// preview picture of one artboard.
namespace MCPDesignTools {

[[nodiscard]] QCoro::Task<MCPToolResult> designExportArtboards(MCPToolCall call);
[[nodiscard]] QCoro::Task<MCPToolResult> designExportPreview(MCPToolCall call);

// Read from the file's header, without decoding the pixels.
[[nodiscard]] std::optional<QSize> exportedImagePixelSize(const QString &path);
// A PNG of the picture at most `maxPixelSize` on its long side, orientation applied.
[[nodiscard]] std::optional<QByteArray> thumbnailPNG(const QString &path, int maxPixelSize);

} // namespace MCPDesignTools
