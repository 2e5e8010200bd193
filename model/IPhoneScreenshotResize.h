#pragma once

#include "model/VXImageBlock.h"
#include "model/VXTextBlock.h"
#include "platform/SimdTypes.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
struct ArtboardSizePreset;

// Rescaling of artboards whose stored scale does not match the one the rest of
// the application expects (a document saved at another pixels-per-metre value,
// or an artboard stored at twice its size preset).
class IPhoneScreenshotResize
{
public:
    // What a resize changes of an artboard.
    struct State {
        QUuid id;
        std::optional<QString> presetID;
        std::optional<QString> assetPurpose;
        Float2 size;
        Float3 position;
        std::vector<VXTextBlock> text;
        std::vector<VXImageBlock> images;
        float fov = 0;
        float orthoHeight = 0;

        static State capturing(const VXArtboard &artboard);
        // Writes size, position, preset, purpose, text blocks, image blocks and camera back.
        void apply(VXArtboard &artboard) const;
    };

    // Text sizes and text decorations × s; percent values pulled toward the
    // centre by the fill fractions fx and fy; the camera widened when fy ≠ 1.
    [[nodiscard]] static State scaled(State state, double s, double fx, double fy);

    // The factor each artboard needs, by identifier; artboards without an entry stay as they are.
    [[nodiscard]] static QHash<QUuid, double> scaleFactors(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
                                                           std::optional<float> pixelsPerMeter);
    // As above, against a given list of size presets.
    [[nodiscard]] static QHash<QUuid, double> scaleFactors(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
                                                           std::optional<float> pixelsPerMeter,
                                                           const QList<ArtboardSizePreset> &presets);

    // Rescales in place; returns the identifiers of the changed artboards, in input order.
    static std::vector<QUuid> repairScale(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
                                          std::optional<float> pixelsPerMeter);
    static std::vector<QUuid> repairScale(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
                                          std::optional<float> pixelsPerMeter,
                                          const QList<ArtboardSizePreset> &presets);

    // Each component × 800, rounded half away from zero.
    [[nodiscard]] static std::pair<long long, long long> pixelSize(Float2 sceneSize);
};
