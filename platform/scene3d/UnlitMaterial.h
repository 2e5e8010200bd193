/*
 * Describes an unlit surface as a plain value that can be copied and compared.
 */
#pragma once

#include "platform/Color.h"
#include "platform/scene3d/Scene3DBlending.h"
#include "platform/scene3d/Scene3DFaceCulling.h"
#include "platform/scene3d/Scene3DTextureTransform.h"

#include <QString>
#include <memory>

class Scene3DTexture;

// Colour (times texture) as it stands, without lighting or tone mapping.
struct UnlitMaterial {
    QString name;
    Color color = Color::white();
    std::shared_ptr<const Scene3DTexture> texture;
    Scene3DTextureTransform textureTransform;
    Scene3DBlending blending = Scene3DBlending::opaque;
    float opacity = 1;
    Scene3DFaceCulling faceCulling = Scene3DFaceCulling::back;
    // Textures compare by pointer, so two materials whose textures were made separately from the
    // same image are unequal. The name counts too.
    friend bool operator==(const UnlitMaterial &, const UnlitMaterial &) = default;
};
