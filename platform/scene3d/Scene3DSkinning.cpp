/*
 * Turns the local transforms of a skeleton's joints into the matrices that move bound vertices.
 * Joint names are slash-separated paths, and the hierarchy is read from those paths alone. Model
 * matrices are built from parent to child, then each is multiplied by its joint's inverse bind
 * matrix, in the order of the joint list.
 */
#include "platform/scene3d/Scene3DSkinning.h"

#include "platform/scene3d/Mesh3D.h"

#include <QHash>
#include <functional>
#include <optional>

std::vector<Float4x4> scene3DJointModelMatrices(
    const std::vector<QString> &jointNames, const std::vector<Scene3DTransform> &localTransforms)
{
    const std::size_t count = std::min(jointNames.size(), localTransforms.size());
    QHash<QString, std::size_t> indexOf;
    for (std::size_t i = 0; i < count; ++i)
        indexOf.insert(jointNames[i], i);
    // A parent's path is shorter than its child's, so the recursion ends.
    std::vector<std::optional<Float4x4>> done(count);
    // Each result is kept in `done`, so a shared ancestor is worked out once and a child may be
    // listed before its parent.
    std::function<Float4x4(std::size_t)> modelMatrix = [&](std::size_t i) -> Float4x4 {
        if (done[i])
            return *done[i];
        QStringList chunks = jointNames[i].split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!chunks.isEmpty())
            chunks.removeLast();
        const auto parent = indexOf.find(chunks.join(QLatin1Char('/')));
        const Float4x4 parentMatrix
            = chunks.isEmpty() || parent == indexOf.end() ? Float4x4::identity() : modelMatrix(parent.value());
        done[i] = parentMatrix * localTransforms[i].matrix();
        return *done[i];
    };
    std::vector<Float4x4> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(modelMatrix(i));
    return result;
}

std::vector<Float4x4> scene3DSkinningMatrices(
    const Mesh3DSkin &skin, const std::vector<Scene3DTransform> &localTransforms)
{
    const std::size_t count = skin.jointNames.size();
    if (localTransforms.size() != count || skin.inverseBindMatrices.size() != count)
        return std::vector<Float4x4>(count);
    std::vector<Float4x4> result = scene3DJointModelMatrices(skin.jointNames, localTransforms);
    // The inverse bind matrix stands on the right and so acts first, taking a vertex from the bind
    // pose into the joint's own space.
    for (std::size_t i = 0; i < count; ++i)
        result[i] = result[i] * skin.inverseBindMatrices[i];
    return result;
}
