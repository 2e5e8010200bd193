#pragma once

#include "ui/RichTipContent.h"

#include <QPointer>
#include <QWidget>

// Ties one tipped widget to the tip controller of its window. A new anchor is suppressed
// and disabled, so it can show nothing before its modifier has pushed a tip once.
struct RichTipAnchor {
    QPointer<QWidget> view;
    RichTipContent tip { .suppressed = true };
    bool isEnabled = false;
};
