#pragma once

// What may be edited on an artboard or on the selection as a whole.
enum class EditingCapabilities {
    full, // a base artboard
    textOnly, // a localization variant: only its texts are its own
    none, // no artboard
};
