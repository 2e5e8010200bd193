#include "platform/scene3d/Scene3DEntity.h"

#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Mesh3D.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
std::atomic<std::uint64_t> nextEntityID{1};

Float3 normalized(Float3 v)
{
    const float length = v.length();
    return length > 0 ? v * (1 / length) : v;
}

// The rotation whose columns are the given orthonormal axes.
Quatf quaternionFromAxes(Float3 x, Float3 y, Float3 z)
{
    const float trace = x.x + y.y + z.z;
    Quatf q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, s / 4};
    } else if (x.x > y.y && x.x > z.z) {
        const float s = std::sqrt(1 + x.x - y.y - z.z) * 2;
        q = {s / 4, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (y.y > z.z) {
        const float s = std::sqrt(1 + y.y - x.x - z.z) * 2;
        q = {(y.x + x.y) / s, s / 4, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const float s = std::sqrt(1 + z.z - x.x - y.y) * 2;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, s / 4, (x.y - y.x) / s};
    }
    return q.normalized();
}
} // namespace

Scene3DEntity::Scene3DEntity()
    : m_id(nextEntityID++)
{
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
    const Float3 back = normalized(from - target);
    if (back.length() == 0) {
        m_transform.translation = from;
        return;
    }
    Float3 right = normalized(up.cross(back));
    if (right.length() == 0) // up parallel to the view: any perpendicular will do
        right = normalized(Float3{0, 0, 1}.cross(back).length() > 0 ? Float3{0, 0, 1}.cross(back) : Float3{1, 0, 0});
    const Float3 trueUp = back.cross(right);
    m_transform.translation = from;
    m_transform.rotation = quaternionFromAxes(right, trueUp, back);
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
    if (!child)
        return;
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
    for (const Pointer &child : m_children) {
        if (child->m_name == name)
            return child;
        if (Pointer found = child->findEntity(name))
            return found;
    }
    return nullptr;
}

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
    const Float4x4 toTarget = relativeTo ? relativeTo->worldMatrix().inverted() * worldMatrix() : worldMatrix();
    accumulateBounds(toTarget, bounds);
    return bounds;
}

void Scene3DEntity::accumulateBounds(const Float4x4 &toTarget, Scene3DBounds &bounds) const
{
    if (model && model->mesh)
        bounds = bounds.united(model->mesh->bounds().transformed(toTarget));
    for (const Pointer &child : m_children)
        if (child->m_enabled)
            child->accumulateBounds(toTarget * child->localMatrix(), bounds);
}
