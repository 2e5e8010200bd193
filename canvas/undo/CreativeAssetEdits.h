#pragma once

#include "model/catalogs/AssetPurpose.h"

#include <memory>

class UndoCoordinator;
class VXArtboard;

// "Create Blank" of the optional App Store artwork as one undo step ("Add Header", ...).
class CreativeAssetEdits
{
public:
    explicit CreativeAssetEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // The purpose's artboard with its starter layout, selected and focused; an artboard
    // that was already there is only selected, and registers no step.
    std::shared_ptr<VXArtboard> addCreativeAsset(AssetPurpose purpose);

private:
    UndoCoordinator &m_coordinator;
};
