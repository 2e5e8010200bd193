#include "platform/scene3d/Scene3DTransform.h"

#include "platform/scene3d/Float4x4.h"

Float4x4 Scene3DTransform::matrix() const
{
    return Float4x4::fromTranslationRotationScale(translation, rotation, scale);
}
