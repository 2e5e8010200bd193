#pragma once

#include "platform/Color.h"
#include "platform/SimdTypes.h"

#include <QString>

#include <memory>
#include <variant>

class Scene3DTexture;

enum class Scene3DFaceCulling { back, front, none };

// Opaque ignores opacity; transparent blends with it (over what is behind).
enum class Scene3DBlending { opaque, transparent };

// Maps texture coordinates before lookup: scale, then rotation (radians), then offset.
struct Scene3DTextureTransform {
    Float2 offset;
    Float2 scale{1, 1};
    float rotation = 0;
    friend bool operator==(const Scene3DTextureTransform &, const Scene3DTextureTransform &) = default;
};

// Metallic-roughness shading lit by the scene's image-based light.
struct PhysicallyBasedMaterial {
    QString name;
    Color baseColor = Color::white();
    std::shared_ptr<const Scene3DTexture> baseColorTexture;
    float metallic = 0;
    float roughness = 0.5f;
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

// Colour (times texture) as it stands, without lighting.
struct UnlitMaterial {
    QString name;
    Color color = Color::white();
    std::shared_ptr<const Scene3DTexture> texture;
    Scene3DTextureTransform textureTransform;
    Scene3DBlending blending = Scene3DBlending::opaque;
    float opacity = 1;
    Scene3DFaceCulling faceCulling = Scene3DFaceCulling::back;
    friend bool operator==(const UnlitMaterial &, const UnlitMaterial &) = default;
};

using Scene3DMaterial = std::variant<PhysicallyBasedMaterial, UnlitMaterial>;
