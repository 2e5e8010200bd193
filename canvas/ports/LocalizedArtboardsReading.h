#pragma once

#include <memory>
#include <vector>

class LanguageLayerManager;
class VXArtboard;

// The document's artboards with the language layer the canvas shows, as the areas that
// sort them by language read them (the capture panel's target list). VXCanvasViewModel
// holds them.
class LocalizedArtboardsReading
{
public:
    virtual ~LocalizedArtboardsReading() = default;

    [[nodiscard]] virtual const std::vector<std::shared_ptr<VXArtboard>> &artboards() const = 0;
    // None until the document window sets it.
    [[nodiscard]] virtual const std::shared_ptr<LanguageLayerManager> &languageManager() const = 0;

protected:
    LocalizedArtboardsReading() = default;
    LocalizedArtboardsReading(const LocalizedArtboardsReading &) = default;
    LocalizedArtboardsReading &operator=(const LocalizedArtboardsReading &) = default;
};
