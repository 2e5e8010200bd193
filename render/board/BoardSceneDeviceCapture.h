#pragma once

#include "model/devices/VXDeviceFinishCatalog.h"
#include "model/devices/VXDuoConfiguration.h"
#include "platform/scene3d/Scene3DTransform.h"

#include <QString>
#include <optional>

// What the population pass reads of one device as its iteration begins; later steps
// compare against it after every wait, since the device may change meanwhile.
struct BoardSceneDeviceCapture {
    QString assetName;
    // Only for the realistic style with a textured finish.
    std::optional<VXDeviceFinishCatalog::Finish> finish;
    // Only for the foldable device while its source ships.
    std::optional<VXDuoConfiguration> configuration;
    Scene3DTransform target;
    // The transform of the entity this iteration replaced.
    std::optional<Scene3DTransform> previous;
};
