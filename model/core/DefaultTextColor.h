#pragma once

#include "platform/Color.h"

// The colour of a new text block: an opaque mid grey.
const Color &defaultTextColor();
