#pragma once

#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QImage;
class VXArtboard;

// Rules for one wide image spread over a row of artboards, each showing its own slice:
// which artboards form the row, where a slice lies in the row's giant image, and how a
// slice is cut. Pure functions over the document model; nothing fails, answers are absent.
class PanoramaMath
{
public:
    // Where one artboard's slice lies in the giant image of its row, in pixels of the
    // target canvas.
    struct SlicePlan {
        // 1-based position in the row.
        int index = 0;
        // Artboards in the row, at least 2.
        int total = 0;
        double gapPx = 0;
        double offsetPx = 0;
        QSizeF giantSizePx;

        // "pano:<index>/<total>@<offset×100>|<width×100>x<height×100>".
        [[nodiscard]] QString cacheKey() const;
        friend bool operator==(const SlicePlan &, const SlicePlan &) = default;
    };

    struct Slice {
        SlicePlan plan;
        // Width of the whole row over its height.
        double rowAspect = 0;
    };

    struct Row {
        std::vector<std::shared_ptr<VXArtboard>> members;
        int position = 0;
    };

    // The gap between neighbouring artboards in the giant image, in scene units.
    static constexpr float gapUnits = 0.08f;

    // The identity an artboard shares with its language and tone variants.
    [[nodiscard]] static QUuid baseID(const VXArtboard &artboard);
    // One representative per base design of the artboard's screenshot group, in order.
    [[nodiscard]] static std::optional<Row> panoramaRow(
        const VXArtboard &artboard, const std::vector<std::shared_ptr<VXArtboard>> &artboards);
    [[nodiscard]] static std::optional<Slice> slice(
        const VXArtboard &artboard, const std::vector<std::shared_ptr<VXArtboard>> &artboards, QSizeF canvasSize);
    // The slice of the picture at `url`, mirrored left to right as the compositor expects
    // of installed backgrounds; reads only the plan's offset and giant size.
    [[nodiscard]] static std::optional<QImage> sliceImage(const QUrl &url, const SlicePlan &plan, QSizeF pixelSize);
};
