#pragma once

#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Scene3DTransform.h"

#include <QString>
#include <vector>

struct Mesh3DSkin;

// Model-space matrix of every joint: its parent's (the path without its last
// "/" segment; the identity for a top joint or a parent not in the list) times its own.
std::vector<Float4x4> scene3DJointModelMatrices(
    const std::vector<QString> &jointNames, const std::vector<Scene3DTransform> &localTransforms);

// Per joint, model matrix times inverse bind matrix: what moves a bound vertex.
// Identities (the bind pose) when the transforms do not match the skin's joints.
std::vector<Float4x4> scene3DSkinningMatrices(
    const Mesh3DSkin &skin, const std::vector<Scene3DTransform> &localTransforms);
