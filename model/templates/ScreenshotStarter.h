#pragma once

#include "model/core/VXTextBlock.h"

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXModelInstance;

// Starter pieces of new screenshot artboards: a title and a subtitle placed and sized
// for the artboard's size preset, and a generic device below them for a screen image
// dropped on an empty artboard.
class ScreenshotStarter
{
public:
    ScreenshotStarter() = delete;

    // One line of starter text: its size in points and its distance from the top in
    // per cent of the artboard's height.
    struct Line {
        double size = 0;
        double top = 0;
        friend bool operator==(const Line &, const Line &) = default;
    };
    struct Layout {
        Line title;
        std::optional<Line> subtitle;
        friend bool operator==(const Layout &, const Layout &) = default;
    };

    // The layouts of the presets that have one, by preset id.
    [[nodiscard]] static const QHash<QString, Layout> &layouts();

    // The preset is in the catalog and names a preferred device.
    [[nodiscard]] static bool isEligible(const VXArtboard &artboard);
    // The preset's layout; for any other size the medium iPhone's, scaled by area.
    [[nodiscard]] static Layout layout(const VXArtboard &artboard);
    // The starter title ("Name the feature") and, when the layout has one, the subtitle
    // ("One line on why it helps").
    [[nodiscard]] static std::vector<VXTextBlock> makeTextBlocks(const VXArtboard &artboard);
    // A new UI-only generic device whose screen has the image's aspect, sized and placed
    // between the starter texts and 94 % of the height; returned, not inserted.
    [[nodiscard]] static std::shared_ptr<VXModelInstance> placeGenericDevice(
        const VXArtboard &artboard, qint64 imageWidth, qint64 imageHeight);
};
