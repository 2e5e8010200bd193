#pragma once

#include <optional>

class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;
struct VXTextBlock;

// The three lists a variant cannot simply copy from its base, because it holds content
// of its own in them: text blocks (translations), devices (screenshots) and callouts
// (crops of those screenshots). Each merge pairs the base's elements with the variant's
// by identity, writes the base's fields as the link flags allow, makes what is missing
// and drops what the base no longer has; the result follows the base's order.
class VariantContentMerge
{
public:
    explicit VariantContentMerge(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // True when the variant's texts changed so that it needs translating again.
    bool syncVariantTextBlocks(const VXArtboard &base, VXArtboard &variant) const;
    void syncVariantDevices(const VXArtboard &base, VXArtboard &variant) const;
    // `linked`: whether the callouts' style follows the base; their place always does.
    static void syncVariantCallouts(const VXModelInstance &base, VXModelInstance &variant, bool linked);
    // The hinge angle a new variant device takes from its base device: within 0…180
    // degrees, absent when not finite.
    [[nodiscard]] static std::optional<float> variantHingeAngle(std::optional<float> degrees);

private:
    // A language translated by hand keeps its translation when the source changes; the
    // view model remembers which source it was written for.
    void keepOutOfDate(const VXArtboard &variant, const VXTextBlock &own) const;

    VXCanvasViewModel &m_viewModel;
};
