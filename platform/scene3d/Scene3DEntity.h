#pragma once

#include "platform/scene3d/CameraComponent.h"
#include "platform/scene3d/DirectionalLightComponent.h"
#include "platform/scene3d/EnvironmentLightingConfigurationComponent.h"
#include "platform/scene3d/ImageBasedLightComponent.h"
#include "platform/scene3d/ImageBasedLightReceiverComponent.h"
#include "platform/scene3d/ModelComponent.h"
#include "platform/scene3d/PointLightComponent.h"
#include "platform/scene3d/Scene3DBounds.h"
#include "platform/scene3d/Scene3DTransform.h"
#include "platform/scene3d/Scene3DTransformAnimation.h"
#include "platform/scene3d/SpotLightComponent.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct Float4x4;

// One node of a retained scene. A parent owns its children; the parent link is weak.
// Main thread only.
class Scene3DEntity : public std::enable_shared_from_this<Scene3DEntity>
{
public:
    using Pointer = std::shared_ptr<Scene3DEntity>;

    Scene3DEntity();
    ~Scene3DEntity();
    // A copy would carry a running move the process-wide count does not know; clone() makes
    // a copy without it.
    Scene3DEntity(const Scene3DEntity &) = delete;
    Scene3DEntity &operator=(const Scene3DEntity &) = delete;
    static Pointer make(QString name = {});

    // Unique within the process; a clone gets new identifiers.
    [[nodiscard]] std::uint64_t id() const { return m_id; }
    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }

    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Enabled itself and every ancestor enabled.
    [[nodiscard]] bool isEnabledInHierarchy() const;

    // While a move runs, the transform it has reached at the last update.
    [[nodiscard]] const Scene3DTransform &transform() const { return m_transform; }
    // Setting the transform, or any component of it, stops a running move: a placement wins.
    void setTransform(const Scene3DTransform &transform);
    void setPosition(Float3 translation);
    void setOrientation(Quatf rotation);
    void setScale(Float3 scale);

    // Moves the entity from where it stands to `target`, given in the space of
    // `relativeTo` (nullptr: world space), over `duration` seconds eased by `timing`.
    // A running move is replaced. The move starts at the next updateAnimations() and
    // advances only there, so whoever draws the scene decides its clock.
    void move(const Scene3DTransform &target, const Scene3DEntity *relativeTo, double duration,
        const Scene3DTimingFunction &timing);
    // move() eased through (0.3, 1.32) and (0.5, 1.0): a slight overshoot, then settling.
    void animateTransform(const Scene3DTransform &target, const Scene3DEntity *relativeTo, double duration);
    [[nodiscard]] static Scene3DTimingFunction animateTransformTiming();
    [[nodiscard]] bool isAnimatingTransform() const { return m_transformAnimation.has_value(); }
    // Brings the moves of this entity and its descendants to media time `now` (seconds);
    // a move that has reached its end lands on its target and stops.
    void updateAnimations(double now);
    // Drops the running moves of this entity and its descendants where they stand.
    void stopAllAnimations();
    // Places the entity at `from`, in its parent's space, with -z towards `target`.
    void look(Float3 target, Float3 from, Float3 up = { 0, 1, 0 });

    [[nodiscard]] Float4x4 localMatrix() const;
    // Parent's world matrix times the local matrix.
    [[nodiscard]] Float4x4 worldMatrix() const;

    [[nodiscard]] Pointer parent() const { return m_parent.lock(); }
    [[nodiscard]] const std::vector<Pointer> &children() const { return m_children; }
    // Takes the child from any former parent; the local transform is kept as it is.
    // The entity itself or one of its ancestors is refused.
    void addChild(const Pointer &child);
    void removeChild(const Pointer &child);
    void removeFromParent();

    // The first descendant (pre-order, the entity itself not included) with this name.
    [[nodiscard]] Pointer findEntity(const QString &name) const;
    // A deep copy with new identifiers; meshes and textures are shared, which is safe as both are immutable.
    [[nodiscard]] Pointer clone() const;

    // Bounds of the enabled meshes of this entity and its enabled descendants,
    // in the space of `relativeTo` (nullptr: world space).
    [[nodiscard]] Scene3DBounds visualBounds(const Scene3DEntity *relativeTo) const;
    [[nodiscard]] Scene3DBounds localBounds() const { return visualBounds(this); }
    [[nodiscard]] Scene3DBounds worldBounds() const { return visualBounds(nullptr); }

    std::optional<ModelComponent> model;
    std::optional<CameraComponent> camera;
    std::optional<ImageBasedLightComponent> imageBasedLight;
    std::optional<ImageBasedLightReceiverComponent> imageBasedLightReceiver;
    std::optional<EnvironmentLightingConfigurationComponent> environmentLightingConfiguration;
    std::optional<DirectionalLightComponent> directionalLight;
    std::optional<PointLightComponent> pointLight;
    std::optional<SpotLightComponent> spotLight;

private:
    void accumulateBounds(const Float4x4 &toTarget, Scene3DBounds &bounds) const;

    std::uint64_t m_id;
    QString m_name;
    bool m_enabled = true;
    Scene3DTransform m_transform;
    std::optional<Scene3DTransformAnimation> m_transformAnimation;
    std::weak_ptr<Scene3DEntity> m_parent;
    std::vector<Pointer> m_children;
};
