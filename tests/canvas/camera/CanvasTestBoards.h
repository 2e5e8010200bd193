#pragma once

#include "model/core/VXArtboard.h"

#include <QString>
#include <memory>
#include <optional>

// Artboards placed by hand for the canvas tests.
struct CanvasTestBoards {
    static std::shared_ptr<VXArtboard> board(std::optional<QString> preset, Float3 position, Float2 size,
        std::optional<qint64> index = std::nullopt, QString name = "Board",
        std::optional<QString> purpose = std::nullopt)
    {
        VXArtboard::Init init;
        init.name = std::move(name);
        init.sizePresetID = std::move(preset);
        init.assetPurpose = std::move(purpose);
        init.position = position;
        init.size = size;
        init.sequenceIndex = index;
        return VXArtboard::make(std::move(init));
    }
};
