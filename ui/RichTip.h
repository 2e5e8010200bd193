#pragma once

#include "ui/RichTipContent.h"

#include <QKeyCombination>
#include <QString>
#include <optional>

class QWidget;
class RichTipModifier;

// The two ways a control gets a hover tip.
namespace RichTip {

// Attaches a tip made of these parts (neither eager nor suppressed) to `target`. Callers
// that need those flags build the content and attach RichTipModifier themselves.
RichTipModifier *attach(QWidget *target, const QString &title, const std::optional<QString> &message = {},
    const std::optional<QString> &icon = {}, const std::optional<QKeyCombination> &shortcut = {},
    bool isEnabled = true);

// Puts `content` and an info glyph carrying `tip` side by side, 5 pixels apart, in a new
// container that takes the content's place in its caller's layout.
QWidget *withInfoGlyph(QWidget *content, const RichTipContent &tip);

} // namespace RichTip
