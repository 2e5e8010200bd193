#pragma once

#include "platform/scene3d/PhysicallyBasedMaterial.h"
#include "platform/scene3d/UnlitMaterial.h"

#include <variant>

using Scene3DMaterial = std::variant<PhysicallyBasedMaterial, UnlitMaterial>;
