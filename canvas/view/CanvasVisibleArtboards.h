#pragma once

#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class VXArtboard;
class VXCanvasViewModel;

// Which artboards the canvas shows: those of the current screenshot group on one
// language layer (none: the source layer). Reads the view model; changes nothing.
class CanvasVisibleArtboards
{
public:
    explicit CanvasVisibleArtboards(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    [[nodiscard]] QSet<QUuid> visibleArtboardIDs(const std::optional<QString> &languageCode) const;
    [[nodiscard]] bool isVisibleOnCanvas(const VXArtboard &artboard, const std::optional<QString> &languageCode) const;
    // A base artboard stands in for its missing translation.
    [[nodiscard]] bool belongsToLanguageLayer(
        const VXArtboard &artboard, const std::optional<QString> &languageCode) const;
    // The same rule, where `isTranslated` tells whether a base has a translation on the layer.
    [[nodiscard]] static bool belongsToLanguageLayer(const VXArtboard &artboard,
        const std::optional<QString> &languageCode, const std::function<bool(const QUuid &)> &isTranslated);

private:
    VXCanvasViewModel &m_viewModel;
};
