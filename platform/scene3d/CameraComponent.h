#pragma once

enum class CameraProjection { perspective, orthographic };

// A camera looks along its entity's -z with +y up.
struct CameraComponent {
    CameraProjection projection = CameraProjection::perspective;
    float fieldOfViewDegrees = 60; // vertical, perspective only
    float viewHeight = 2; // visible height in scene units, orthographic only
    float nearClip = 0.01f;
    float farClip = 100;
    friend bool operator==(const CameraComponent &, const CameraComponent &) = default;
};
