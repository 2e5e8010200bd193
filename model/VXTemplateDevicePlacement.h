#pragma once

// Device placement shared by catalog templates and artboard presets; included
// by their implementation files only.

#include "model/UniqueInstanceLabel.h"
#include "model/VXArtboard.h"
#include "model/VXModelInstance.h"
#include "model/VXModelTransforms.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TemplateDevicePlacement {

// One below the single-precision π: the degree-to-radian factor templates use.
inline constexpr float almostPi = 3.1415925f;

// Restyles one device from a spec with the fields of a template device entry.
// Absent hinge, cutout and finish reset those properties; absent rotation,
// scale, position, style and clay colour leave them.
template <typename Spec>
void apply(const Spec &spec, VXModelInstance &device)
{
    const bool sameAsset = device.assetName() == spec.assetName;
    device.setAssetName(spec.assetName);
    if (spec.hingeAngleDeg && std::isfinite(*spec.hingeAngleDeg))
        device.setHingeAngleDeg(std::clamp(*spec.hingeAngleDeg, 0.0f, 180.0f));
    else
        device.setHingeAngleDeg(std::nullopt);
    device.setShowsDisplayCutout(spec.showsDisplayCutout);
    device.setRealisticFinish(spec.realisticFinish);
    if (!sameAsset)
        device.setDynamicOverlayConfig(std::nullopt);
    if (spec.rotationEulerDeg && spec.rotationEulerDeg->size() == 3) {
        const auto &deg = *spec.rotationEulerDeg;
        device.setRotationEuler({deg[0] * almostPi / 180.0f, deg[1] * almostPi / 180.0f, deg[2] * almostPi / 180.0f});
    }
    if (spec.scale)
        device.setScale({*spec.scale, *spec.scale, *spec.scale});
    if (spec.positionOffset && spec.positionOffset->size() == 3) {
        const auto &p = *spec.positionOffset;
        device.setPositionOffset({p[0], p[1], p[2]});
    }
    if (spec.deviceStyle)
        device.setDeviceStyle(*spec.deviceStyle);
    if (spec.clayColorHex)
        if (const auto color = Color::fromHex(*spec.clayColorHex))
            device.setClayColor(*color);
}

// Gives the artboard exactly the specs' devices, by position: existing devices
// are restyled in place (keeping identity, label and screens), missing ones are
// made, and the surplus at the end is removed.
template <typename Spec>
void placeDevices(const std::vector<Spec> &specs, VXArtboard &artboard)
{
    for (std::size_t i = 0; i < specs.size(); ++i) {
        std::vector<std::shared_ptr<VXModelInstance>> models = artboard.models();
        if (i < models.size()) {
            apply(specs[i], *models[i]);
            continue;
        }
        QStringList labels;
        for (const auto &device : models)
            labels.append(device->instanceLabel());
        VXModelInstance::Properties p;
        p.id = QUuid::createUuid();
        p.sourceModelID = p.id;
        p.assetName = specs[i].assetName;
        p.instanceLabel = uniqueInstanceLabel(VXModelTransforms::displayName(specs[i].assetName), labels);
        p.clayColor = Color::rgba(0.8, 0.8, 0.8, 1);
        auto device = std::make_shared<VXModelInstance>(std::move(p));
        apply(specs[i], *device);
        models.push_back(std::move(device));
        artboard.setModels(std::move(models));
    }
    if (artboard.models().size() > specs.size()) {
        std::vector<std::shared_ptr<VXModelInstance>> models = artboard.models();
        models.resize(specs.size());
        artboard.setModels(std::move(models));
    }
}

} // namespace TemplateDevicePlacement
