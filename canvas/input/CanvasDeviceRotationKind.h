#pragma once

// The two handles around the selected device: spin turns it about the screen's normal,
// tilt leans it left, right, up or down.
enum class CanvasDeviceRotationKind { spin, tilt };
