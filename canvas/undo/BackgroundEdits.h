#pragma once

#include "model/core/DynamicBackgroundRecipe.h"
#include "model/core/VXArtboardBackgroundStyle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <tuple>

class UndoCoordinator;

// Undo of artboard backgrounds: colour bursts of the inspectors merged into one step per
// artboard and action name ("Background Color", "Gradient Top Color", "Gradient Bottom
// Color"), and the steps of callers that captured whole styles ("Background Image",
// "Panoramic Background") or generated backgrounds with their recipes ("Dynamic
// Background", "Re-bake Background", "Reset Dynamic Background").
class BackgroundEdits
{
public:
    struct Key {
        QUuid artboardID;
        QString actionName;
        friend bool operator<(const Key &a, const Key &b)
        {
            return std::tie(a.artboardID, a.actionName) < std::tie(b.artboardID, b.actionName);
        }
    };
    // What a generated-background step keeps of one artboard: the style (the image of
    // the bake) and the recipe, absent when the artboard had no generated background.
    struct DynamicBackgroundState {
        VXArtboardBackgroundStyle style;
        std::optional<DynamicBackgroundRecipe> recipe;
        friend bool operator==(const DynamicBackgroundState &, const DynamicBackgroundState &) = default;
    };
    using StyleMap = QHash<QUuid, VXArtboardBackgroundStyle>;
    using DynamicMap = QHash<QUuid, DynamicBackgroundState>;

    explicit BackgroundEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Records only. Callers call it with the same identifiers and name before and after
    // writing each change: the first call of a burst keeps the style from before it.
    void recordBackgroundEdit(const QList<QUuid> &artboardIDs, const QString &actionName);
    // Registers the burst's step when the style really changed.
    void commitBackgroundEdit(const QUuid &artboardID, const QString &actionName);
    void commitAll();

    // Step bodies of callers that changed the styles themselves: write `apply` and
    // register the inverse that writes `inverse`.
    void restoreBackgroundStates(const StyleMap &apply, const QString &actionName, const StyleMap &inverse);
    void restoreDynamicBackgroundStates(const DynamicMap &apply, const QString &actionName, const DynamicMap &inverse);
    // Without undo.
    void applyBackgroundStates(const StyleMap &states);
    void applyDynamicBackgroundStates(const DynamicMap &states);

private:
    UndoCoordinator &m_coordinator;
};
