#pragma once

// Opaque ignores opacity; transparent blends with it (over what is behind).
enum class Scene3DBlending { opaque, transparent };
