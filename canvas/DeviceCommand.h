#pragma once

// The Edit menu's and the Delete key's commands that can target a device.
enum class DeviceCommand { deleteDevice, cut, copy, paste, duplicate };
