#pragma once

#include <QKeyCombination>
#include <QString>
#include <optional>

// What one hover tip says. Compared by value over every field: the tip machinery notices
// a change by comparing the last content it was given with the new one.
struct RichTipContent {
    QString title {};
    std::optional<QString> message {};
    // A symbol name (ui/SymbolIcon) shown before the text.
    std::optional<QString> icon {};
    std::optional<QKeyCombination> shortcut {};
    // Shows after a shorter delay.
    bool eager = false;
    // Turns the tip off: no bubble, no plain tooltip, an empty accessibility hint.
    bool suppressed = false;

    bool operator==(const RichTipContent &) const = default;

    // The accessibility hint of a tipped control: the message (else the title), followed
    // by ". Shortcut: " and the spoken shortcut and a full stop when there is a shortcut.
    [[nodiscard]] QString accessibleText() const;
};
