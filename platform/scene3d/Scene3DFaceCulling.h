#pragma once

// Which faces a material leaves out; `none` draws both sides.
enum class Scene3DFaceCulling { back, front, none };
