#pragma once

// Device placement shared by catalog templates and artboard presets; included
// by their implementation files only.

#include "model/core/UniqueInstanceLabel.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TemplateDevicePlacement {

// One below the single-precision π: the degree-to-radian factor templates use.
inline constexpr float almostPi = 3.1415925f;

// Restyles one device from an entry with the fields of a template device entry.
// Absent hinge, cutout and finish reset those properties; absent rotation,
// scale, position, style and clay colour leave them.
template <typename Entry> void apply(const Entry &entry, VXModelInstance &device)
{
    const bool sameAsset = device.assetName() == entry.assetName;
    device.setAssetName(entry.assetName);
    if (entry.hingeAngleDeg && std::isfinite(*entry.hingeAngleDeg))
        device.setHingeAngleDeg(std::clamp(*entry.hingeAngleDeg, 0.0f, 180.0f));
    else
        device.setHingeAngleDeg(std::nullopt);
    device.setShowsDisplayCutout(entry.showsDisplayCutout);
    device.setRealisticFinish(entry.realisticFinish);
    if (!sameAsset)
        device.setDynamicOverlayConfig(std::nullopt);
    if (entry.rotationEulerDeg && entry.rotationEulerDeg->size() == 3) {
        const auto &deg = *entry.rotationEulerDeg;
        device.setRotationEuler({ deg[0] * almostPi / 180.0f, deg[1] * almostPi / 180.0f, deg[2] * almostPi / 180.0f });
    }
    if (entry.scale)
        device.setScale({ *entry.scale, *entry.scale, *entry.scale });
    if (entry.positionOffset && entry.positionOffset->size() == 3) {
        const auto &p = *entry.positionOffset;
        device.setPositionOffset({ p[0], p[1], p[2] });
    }
    if (entry.deviceStyle)
        device.setDeviceStyle(*entry.deviceStyle);
    if (entry.clayColorHex)
        if (const auto color = Color::fromHex(*entry.clayColorHex))
            device.setClayColor(*color);
}

// Gives the artboard exactly the entries' devices, by position: existing devices
// are restyled in place (keeping identity, label and screens), missing ones are
// made, and the surplus at the end is removed.
template <typename Entry> void placeDevices(const std::vector<Entry> &entries, VXArtboard &artboard)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::vector<std::shared_ptr<VXModelInstance>> models = artboard.models();
        if (i < models.size()) {
            apply(entries[i], *models[i]);
            continue;
        }
        QStringList labels;
        for (const auto &device : models)
            labels.append(device->instanceLabel());
        VXModelInstance::Properties p;
        p.id = QUuid::createUuid();
        p.sourceModelID = p.id;
        p.assetName = entries[i].assetName;
        p.instanceLabel = uniqueInstanceLabel(VXModelTransforms::displayName(entries[i].assetName), labels);
        p.clayColor = Color::rgba(0.8, 0.8, 0.8, 1);
        auto device = std::make_shared<VXModelInstance>(std::move(p));
        apply(entries[i], *device);
        models.push_back(std::move(device));
        artboard.setModels(std::move(models));
    }
    if (artboard.models().size() > entries.size()) {
        std::vector<std::shared_ptr<VXModelInstance>> models = artboard.models();
        models.resize(entries.size());
        artboard.setModels(std::move(models));
    }
}

} // namespace TemplateDevicePlacement
