#pragma once

#include "model/core/VXImageBlock.h"
#include "model/core/VXTextBlock.h"
#include "platform/SimdTypes.h"

#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
struct ArtboardSizePreset;

// "Resize for App Store": iPhone screenshots still at the 6.9-inch presets and 1290 × 2796
// pixels move to the medium presets, their design scaled to keep its proportions. Also
// the repairs of opened documents: rescaling of artboards whose stored scale does not
// match the one the rest of the application expects (a document saved at another
// pixels-per-metre value, or an artboard stored at twice its size preset), and
// re-spacing of iPhone screenshot rows left at the gaps of a former, wider size.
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

    // The new state of every artboard a resize changes; a snapshot nothing keeps current.
    struct Plan {
        // Rows in table order, within a row in document order.
        std::vector<State> states;
        // Distinct language keys over the planned artboards.
        int languageCount = 0;
        // The size App Store Connect requires, of the first row that planned anything.
        QSize targetPixels;
        // The document's first base artboard: only an identity for presenting the plan.
        QUuid id;
    };

    // The plan for the document's artboards (bases and variants, in document order), or
    // none when no row can be resized as a whole. Changes nothing.
    [[nodiscard]] static std::optional<Plan> makePlan(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards, const std::optional<QString> &baseLanguageCode);
    // A medium iPhone screenshot (by preset or required size) in one of the languages:
    // resizing that language's row would leave two screenshot sizes side by side.
    [[nodiscard]] static bool conflictsWithMediumScreenshots(
        const VXArtboard &artboard, const QSet<QString> &languages, const std::optional<QString> &baseLanguageCode);
    // A language variant's code, else the document's base language, else "base".
    [[nodiscard]] static QString languageKey(
        const VXArtboard &artboard, const std::optional<QString> &baseLanguageCode);
    // The medium iPhone sizes App Store Connect takes, either orientation.
    [[nodiscard]] static bool isRequiredMediumIPhoneSize(long long width, long long height);

    // Text sizes and text decorations × s; percent values pulled toward the
    // centre by the fill fractions fx and fy; the camera widened when fy ≠ 1.
    [[nodiscard]] static State scaled(State state, double s, double fx, double fy);

    // The factor each artboard needs, by identifier; artboards without an entry stay as they are.
    [[nodiscard]] static QHash<QUuid, double> scaleFactors(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards, std::optional<float> pixelsPerMeter);
    // As above, against a given list of size presets.
    [[nodiscard]] static QHash<QUuid, double> scaleFactors(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
        std::optional<float> pixelsPerMeter, const QList<ArtboardSizePreset> &presets);

    // Rescales in place; returns the identifiers of the changed artboards, in input order.
    static std::vector<QUuid> repairScale(
        const std::vector<std::shared_ptr<VXArtboard>> &artboards, std::optional<float> pixelsPerMeter);
    static std::vector<QUuid> repairScale(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
        std::optional<float> pixelsPerMeter, const QList<ArtboardSizePreset> &presets);

    // A row of medium iPhone screenshots that still stands at the spacing of the
    // former width is laid out again at its real width; each orientation's row is
    // tried on its own and left untouched as soon as one check fails.
    static void repairRowSpacing(const std::vector<std::shared_ptr<VXArtboard>> &artboards);
    // Whether the artboard stands where its base does, with the same sequence index.
    // A base passes against itself.
    [[nodiscard]] static bool sharesBasePlacement(
        const VXArtboard &artboard, const QHash<QUuid, std::shared_ptr<VXArtboard>> &bases);

    // Sequence index first (artboards without one last), then left to right.
    [[nodiscard]] static bool precedesInRow(const VXArtboard &a, const VXArtboard &b);
    // New centre of each artboard, in the given order from the left edge, 64 pixels apart.
    [[nodiscard]] static QHash<QUuid, Float3> layoutRow(
        const std::vector<std::shared_ptr<VXArtboard>> &row, float width, float left);
    // Carries the preset and counts as a screenshot by its stored purpose, or by the preset without one.
    [[nodiscard]] static bool isScreenshotCandidate(const VXArtboard &artboard, const QString &presetID);

    // Each component in whole pixels (pixelsFromSceneUnits).
    [[nodiscard]] static std::pair<long long, long long> pixelSize(Float2 sceneSize);
};
