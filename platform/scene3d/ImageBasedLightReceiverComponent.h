#pragma once

#include <memory>

class Scene3DEntity;

// Makes this entity and its descendants take their light from the image-based light
// of the given entity. Without a receiver, the first image-based light in the drawn
// tree lights everything, and the studio environment when there is none.
struct ImageBasedLightReceiverComponent {
    std::weak_ptr<const Scene3DEntity> imageBasedLight;
};
