#pragma once

#include "platform/SimdTypes.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class VXArtboard;
struct VXArtboardBackgroundStyle;
class VXCanvasViewModel;

// Putting base artboards into the document and back where they stood, for callers that
// record their own undo step, or none (ArtboardWrites, ArtboardPositionWrites).
class ArtboardOperations
{
public:
    explicit ArtboardOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Built with the document's defaults, shaped by `configure`, appended and announced;
    // neither selected, numbered nor laid out.
    std::shared_ptr<VXArtboard> insertArtboard(const QString &name, const VXArtboardBackgroundStyle &background,
        Float3 position, const std::function<void(VXArtboard &)> &configure);
    // A variant of the new base artboard in each language of the document that it lacks,
    // each queued for translation when it has a text to translate.
    void addDocumentLanguages(const std::shared_ptr<VXArtboard> &base);
    // No text, no device; a size preset with its pixels and purpose, else a custom size
    // when both sides are given.
    static void configureAgentArtboard(VXArtboard &artboard, const std::optional<QString> &sizePresetID,
        std::optional<qint64> widthPx, std::optional<qint64> heightPx);
    void setArtboardPositions(const QHash<QUuid, Float3> &positions);

private:
    VXCanvasViewModel &m_viewModel;
};
