#pragma once

#include <QUuid>
#include <memory>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// A base artboard's variants, for anyone who only asks: VariantWrites makes, fills and
// removes them.
class VariantReads
{
public:
    explicit VariantReads(const VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The artboards whose parent is this one, in canvas order (language and tone).
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> variants(const QUuid &baseID) const;
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> languageVariants(const QUuid &baseID) const;

private:
    const VXCanvasViewModel &m_viewModel;
};
