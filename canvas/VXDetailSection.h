#pragma once

// The inspector's tabs, in order.
enum class VXDetailSection { basics, transform, appearance, text, images, shapes, exportSection };
