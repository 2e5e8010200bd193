/*
 * Keeps a tree of nodes: edits its links, runs timed moves and works out matrices and bounds. A
 * transform is stored relative to the parent; world matrices are multiplied out on demand along
 * the weak parent links, so there is nothing to invalidate after a change. move() only records a
 * start and a target, and updateAnimations() later writes the values in between into the
 * transform. Beginning or ending a move also adjusts one process-wide count, which must stay exact
 * for updates to be skipped correctly.
 */
#include "platform/scene3d/Scene3DEntity.h"

#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Mesh3D.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
std::atomic<std::uint64_t> nextEntityID { 1 };
// Moves begun and not ended, in every scene of the process: with none an update has nothing
// to advance, and each draw walked every node of a scene that holds every board's devices.
std::atomic<std::int64_t> runningMoves { 0 };

// Moves are cleared only here, so the count falls once per move; an entity without a move leaves
// it alone.
void endMove(std::optional<Scene3DTransformAnimation> &animation)
{
    if (!animation)
        return;
    animation.reset();
    runningMoves.fetch_sub(1, std::memory_order_relaxed);
}

// A zero vector comes back unchanged, so callers can test for length 0 to learn that there is no
// direction.
Float3 normalized(Float3 v)
{
    const float length = v.length();
    return length > 0 ? v * (1 / length) : v;
}

} // namespace

Scene3DEntity::Scene3DEntity()
    : m_id(nextEntityID++)
{
}

Scene3DEntity::~Scene3DEntity()
{
    // An entity destroyed in mid-move gives its count back; otherwise the count would never reach
    // zero again and updates would keep walking idle trees.
    endMove(m_transformAnimation);
}

Scene3DEntity::Pointer Scene3DEntity::make(QString name)
{
    auto entity = std::make_shared<Scene3DEntity>();
    entity->m_name = std::move(name);
    return entity;
}

bool Scene3DEntity::isEnabledInHierarchy() const
{
    for (const Scene3DEntity *e = this; e; e = e->m_parent.lock().get())
        if (!e->m_enabled)
            return false;
    return true;
}

void Scene3DEntity::look(Float3 target, Float3 from, Float3 up)
{
    endMove(m_transformAnimation);
    // The entity looks along -z, so its +z axis points from the target back to the eye. From (0,
    // 0, 5) to the origin with y up, back is (0, 0, 1), right (1, 0, 0) and trueUp (0, 1, 0): no
    // rotation.
    const Float3 back = normalized(from - target);
    // With eye and target in one place there is no direction to face, so the rotation stays as it
    // was.
    if (back.length() == 0) {
        m_transform.translation = from;
        return;
    }
    Float3 right = normalized(up.cross(back));
    if (right.length() == 0) // up parallel to the view: any perpendicular will do
        right = normalized(
            Float3 { 0, 0, 1 }.cross(back).length() > 0 ? Float3 { 0, 0, 1 }.cross(back) : Float3 { 1, 0, 0 });
    // Both inputs are unit length and perpendicular, so the product needs no normalizing.
    const Float3 trueUp = back.cross(right);
    m_transform.translation = from;
    m_transform.rotation = quaternionFromAxes(right, trueUp, back);
}

void Scene3DEntity::setTransform(const Scene3DTransform &transform)
{
    endMove(m_transformAnimation);
    m_transform = transform;
}

void Scene3DEntity::setPosition(Float3 translation)
{
    endMove(m_transformAnimation);
    m_transform.translation = translation;
}

void Scene3DEntity::setOrientation(Quatf rotation)
{
    endMove(m_transformAnimation);
    m_transform.rotation = rotation;
}

void Scene3DEntity::setScale(Float3 scale)
{
    endMove(m_transformAnimation);
    m_transform.scale = scale;
}

void Scene3DEntity::move(const Scene3DTransform &target, const Scene3DEntity *relativeTo, double duration,
    const Scene3DTimingFunction &timing)
{
    const Pointer parent = m_parent.lock();
    Scene3DTransform local = target;
    // A target already given in the parent's space, or in world space for a root, is used as it
    // is. Otherwise it goes from the reference space to world and then into the parent's: under an
    // unrotated, unscaled parent at x = 10, world x = 12 becomes local x = 2.
    if (relativeTo != parent.get()) {
        const Float4x4 reference = relativeTo ? relativeTo->worldMatrix() : Float4x4::identity();
        const Float4x4 toParent = parent ? parent->worldMatrix().inverted() : Float4x4::identity();
        const Float4x4 change = toParent * reference;
        // Spaces that coincide keep the target exact, free of a decomposition's rounding.
        if (!(change == Float4x4::identity()))
            local = Scene3DTransform::fromMatrix(change * target.matrix());
    }
    // A move that replaces another is already counted, so this test has to come before the
    // assignment.
    if (!m_transformAnimation)
        runningMoves.fetch_add(1, std::memory_order_relaxed);
    m_transformAnimation = Scene3DTransformAnimation { m_transform, local, duration, timing, std::nullopt };
}

Scene3DTimingFunction Scene3DEntity::animateTransformTiming()
{
    return Scene3DTimingFunction::cubicBezier({ 0.3f, 1.32f }, { 0.5f, 1.0f });
}

void Scene3DEntity::animateTransform(const Scene3DTransform &target, const Scene3DEntity *relativeTo, double duration)
{
    move(target, relativeTo, duration, animateTransformTiming());
}

void Scene3DEntity::updateAnimations(double now)
{
    if (runningMoves.load(std::memory_order_relaxed) <= 0)
        return;
    if (m_transformAnimation) {
        auto &animation = *m_transformAnimation;
        // The first update sets the start, so time between move() and that update costs nothing.
        // First updated at 12.0, a 0.5 second move is halfway through its time at 12.25.
        if (!animation.startTime)
            animation.startTime = now;
        const double elapsed = now - *animation.startTime;
        // The value is stored before the end is tested, so the final one remains after the move is
        // dropped. endMove() destroys what `animation` refers to, so nothing may use it
        // afterwards.
        m_transform = animation.valueAt(elapsed);
        if (animation.isFinished(elapsed))
            endMove(m_transformAnimation);
    }
    for (const Pointer &child : m_children)
        child->updateAnimations(now);
}

void Scene3DEntity::stopAllAnimations()
{
    endMove(m_transformAnimation);
    for (const Pointer &child : m_children)
        child->stopAllAnimations();
}

Float4x4 Scene3DEntity::localMatrix() const
{
    return m_transform.matrix();
}

Float4x4 Scene3DEntity::worldMatrix() const
{
    if (const Pointer p = m_parent.lock())
        return p->worldMatrix() * localMatrix();
    return localMatrix();
}

void Scene3DEntity::addChild(const Pointer &child)
{
    // Adopting an ancestor would close a loop that every walk of the tree follows forever.
    for (const Scene3DEntity *e = this; e; e = e->m_parent.lock().get())
        if (e == child.get())
            return;
    // A null child passes the loop above, which compares only with real nodes, and is turned away
    // here.
    if (!child)
        return;
    // Leaving the old parent first keeps a child in one list at a time. Adding a child again to
    // the same parent moves it to the end.
    child->removeFromParent();
    child->m_parent = weak_from_this();
    m_children.push_back(child);
}

void Scene3DEntity::removeChild(const Pointer &child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    (*it)->m_parent.reset();
    // The parent link is cleared before this, while the list still holds the child, since erasing
    // may destroy it.
    m_children.erase(it);
}

void Scene3DEntity::removeFromParent()
{
    if (const Pointer p = m_parent.lock())
        p->removeChild(shared_from_this());
    m_parent.reset();
}

Scene3DEntity::Pointer Scene3DEntity::findEntity(const QString &name) const
{
    // A child's whole subtree is searched before its next sibling, so a deep match under the first
    // child wins over a direct second child.
    for (const Pointer &child : m_children) {
        if (child->m_name == name)
            return child;
        if (Pointer found = child->findEntity(name))
            return found;
    }
    return nullptr;
}

// The copy has no parent and stands still at the transform the source has reached. Components are
// copied one by one, so a new component member needs its own line here.
Scene3DEntity::Pointer Scene3DEntity::clone() const
{
    auto copy = std::make_shared<Scene3DEntity>();
    copy->m_name = m_name;
    copy->m_enabled = m_enabled;
    copy->m_transform = m_transform;
    copy->model = model;
    copy->camera = camera;
    copy->imageBasedLight = imageBasedLight;
    copy->imageBasedLightReceiver = imageBasedLightReceiver;
    copy->environmentLightingConfiguration = environmentLightingConfiguration;
    copy->directionalLight = directionalLight;
    copy->pointLight = pointLight;
    copy->spotLight = spotLight;
    for (const Pointer &child : m_children)
        copy->addChild(child->clone());
    return copy;
}

Scene3DBounds Scene3DEntity::visualBounds(const Scene3DEntity *relativeTo) const
{
    Scene3DBounds bounds;
    if (!m_enabled)
        return bounds;
    // Only this entity's own flag was tested; a disabled ancestor does not empty the bounds.
    const Float4x4 toTarget = relativeTo ? relativeTo->worldMatrix().inverted() * worldMatrix() : worldMatrix();
    accumulateBounds(toTarget, bounds);
    return bounds;
}

// The matrix to the target space is handed down and extended by each child's local matrix, which
// saves walking up to the root for every node. A disabled child cuts off its whole subtree.
void Scene3DEntity::accumulateBounds(const Float4x4 &toTarget, Scene3DBounds &bounds) const
{
    if (model && model->mesh)
        bounds = bounds.united(model->mesh->bounds().transformed(toTarget));
    for (const Pointer &child : m_children)
        if (child->m_enabled)
            child->accumulateBounds(toTarget * child->localMatrix(), bounds);
}
