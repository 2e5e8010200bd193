#pragma once

#include "canvas/undo/TextBlockStyleSnapshot.h"
#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/VXArtboardBackgroundStyle.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXShadowStyle.h"
#include "model/devices/VXCallout.h"

#include <QHash>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

class UndoCoordinator;

// Undo of a language variant's four links to its source ("Link Text Styles", "Unlink
// Text Styles", and the same for images, callouts and background). Linking copies the
// source's present state of that aspect at once; undo gives the variant its own back.
class VariantLinkToggles
{
public:
    enum class Aspect { textStyles, images, callouts, background };
    // What a link saved of the variant's own state, and for text styles the source's.
    struct Saved {
        std::vector<std::pair<QUuid, TextBlockStyleSnapshot>> textBefore;
        std::vector<std::pair<QUuid, TextBlockStyleSnapshot>> textAfter;
        std::optional<std::vector<VXImageBlock>> images;
        std::optional<QHash<QUuid, std::vector<VXCallout>>> callouts;
        struct Background {
            VXArtboardBackgroundStyle style;
            std::optional<VXShadowStyle> shadow;
            std::optional<DynamicBackgroundRecipe> dynamic;
        };
        std::optional<Background> background;
    };

    explicit VariantLinkToggles(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    void setLinkTextStyles(const QUuid &variantID, bool linked) { setLink(Aspect::textStyles, variantID, linked); }
    void setLinkImages(const QUuid &variantID, bool linked) { setLink(Aspect::images, variantID, linked); }
    void setLinkCallouts(const QUuid &variantID, bool linked) { setLink(Aspect::callouts, variantID, linked); }
    void setLinkBackground(const QUuid &variantID, bool linked) { setLink(Aspect::background, variantID, linked); }
    void setLink(Aspect aspect, const QUuid &variantID, bool linked);

private:
    void restore(Aspect aspect, const QUuid &variantID, bool previous, bool linked, const Saved &saved);
    void reapply(Aspect aspect, const QUuid &variantID, bool previous, bool linked, const Saved &saved);

    UndoCoordinator &m_coordinator;
};
