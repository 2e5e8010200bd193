#pragma once

#include "model/core/FontWeight.h"

#include <QString>
#include <QUuid>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ImageRef;
class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;
struct VXImageBlock;
struct VXTextBlock;

// The JSON descriptions of artboards and their parts, shared by the listing tools and
// the editing tools' replies. Key order is not significant; array order is.
namespace MCPDesignTools {

// The weight names agents use, each with its weight, in the order of fontWeightNames().
inline const std::array<std::pair<QString, FontWeight>, 9> namedFontWeights {
    std::pair { QStringLiteral("ultralight"), FontWeight::ultraLight },
    std::pair { QStringLiteral("thin"), FontWeight::thin },
    std::pair { QStringLiteral("light"), FontWeight::light },
    std::pair { QStringLiteral("regular"), FontWeight::regular },
    std::pair { QStringLiteral("medium"), FontWeight::medium },
    std::pair { QStringLiteral("semibold"), FontWeight::semibold },
    std::pair { QStringLiteral("bold"), FontWeight::bold },
    std::pair { QStringLiteral("heavy"), FontWeight::heavy },
    std::pair { QStringLiteral("black"), FontWeight::black },
};
// "regular" for a weight outside the table.
[[nodiscard]] QString weightName(FontWeight weight);
// Exact name; regular for any other.
[[nodiscard]] FontWeight fontWeight(const QString &name);

// A built-in panorama: its id is the file name without extension.
struct BuiltInPanorama {
    QString id;
    QString path;
};
[[nodiscard]] std::vector<BuiltInPanorama> builtInPanoramas();
// By id or file name, letter case ignored.
[[nodiscard]] std::optional<BuiltInPanorama> builtInPanorama(const QString &name);

// Texts as the agents read them.
[[nodiscard]] std::string utf8(const QString &text);
// Canonical upper-case 8-4-4-4-12 form.
[[nodiscard]] QString uuidText(const QUuid &id);
// The reference as an enumeration value prints: `url(file:///a.png)`, `bundle(name: "x")`.
[[nodiscard]] QString imageRefText(const ImageRef &ref);
[[nodiscard]] qint64 widthPx(const VXArtboard &artboard);
[[nodiscard]] qint64 heightPx(const VXArtboard &artboard);

[[nodiscard]] nlohmann::json artboardSummary(const VXArtboard &artboard);
[[nodiscard]] nlohmann::json artboardDescription(const VXArtboard &artboard, const VXCanvasViewModel &viewModel);
[[nodiscard]] nlohmann::json backgroundDescription(const VXArtboard &artboard);
[[nodiscard]] std::optional<nlohmann::json> panoramaDescription(
    const VXArtboard &artboard, const VXCanvasViewModel &viewModel);
[[nodiscard]] nlohmann::json textBlockDescription(const VXTextBlock &block);
[[nodiscard]] nlohmann::json imageBlockDescription(const VXImageBlock &block, std::optional<qint64> artboardWidthPx);
[[nodiscard]] nlohmann::json imageRefDescription(const ImageRef &ref);
[[nodiscard]] nlohmann::json deviceDescription(const VXModelInstance &device);

} // namespace MCPDesignTools
