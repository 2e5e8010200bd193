#pragma once

#include "platform/Color.h"
#include "platform/scene3d/Scene3DBlending.h"
#include "platform/scene3d/Scene3DFaceCulling.h"
#include "platform/scene3d/Scene3DTextureTransform.h"

#include <QString>
#include <memory>

class Scene3DTexture;

// Metallic-roughness shading lit by the scene's image-based light.
struct PhysicallyBasedMaterial {
    QString name;
    Color baseColor = Color::white();
    std::shared_ptr<const Scene3DTexture> baseColorTexture;
    float metallic = 0;
    float roughness = 0.5f;
    // Reflectance of non-metals: 0.5 reflects 4% head-on, 0 nothing.
    float specular = 0.5f;
    // When set, its red channel multiplies `roughness`.
    std::shared_ptr<const Scene3DTexture> roughnessTexture;
    Color emissiveColor = Color::black();
    std::shared_ptr<const Scene3DTexture> emissiveTexture;
    float emissiveIntensity = 1;
    Scene3DBlending blending = Scene3DBlending::opaque;
    float opacity = 1;
    Scene3DFaceCulling faceCulling = Scene3DFaceCulling::back;
    Scene3DTextureTransform textureTransform;
    friend bool operator==(const PhysicallyBasedMaterial &, const PhysicallyBasedMaterial &) = default;
};
