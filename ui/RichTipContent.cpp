/*
 * Builds the accessibility text of a tip; a message that is present but empty still replaces the
 * title.
 */
#include "ui/RichTipContent.h"

#include "ui/KeyboardShortcut.h"

#include <QCoreApplication>

QString RichTipContent::accessibleText() const
{
    const QString base = message.value_or(title);
    if (!shortcut)
        return base;
    // Both values go in with one call, so a "%2" inside the message is not taken for a
    // placeholder.
    return QCoreApplication::translate("RichTipContent", "%1. Shortcut: %2.")
        .arg(base, KeyboardShortcut::spokenDescription(*shortcut));
}
