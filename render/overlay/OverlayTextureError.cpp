/*
 * Gives each overlay error its message, translated at the time of the call under the context
 * "OverlayTextureFactory", so a change of language shows in the next message.
 */
#include "render/overlay/OverlayTextureError.h"

#include <QCoreApplication>

QString description(OverlayTextureError error)
{
    // There is no default label, so a compiler that checks enum switches can report an enumerator
    // added without a message.
    switch (error) {
    case OverlayTextureError::noDescriptors:
        return QCoreApplication::translate("OverlayTextureFactory", "No overlay descriptors provided.");
    case OverlayTextureError::imageCreationFailed:
        return QCoreApplication::translate("OverlayTextureFactory", "Failed to render composite overlay CGImage.");
    case OverlayTextureError::colorConversionFailed:
        return QCoreApplication::translate("OverlayTextureFactory", "Failed to convert CGImage to sRGB color space.");
    case OverlayTextureError::colorSpaceUnavailable:
        return QCoreApplication::translate("OverlayTextureFactory", "Failed to create sRGB color space.");
    case OverlayTextureError::contextUnavailable:
        return QCoreApplication::translate("OverlayTextureFactory", "Failed to create canvas CGContext.");
    case OverlayTextureError::applicationQuitting:
        return QCoreApplication::translate("OverlayTextureFactory", "The application is quitting.");
    case OverlayTextureError::overtaken:
        return QCoreApplication::translate("OverlayTextureFactory", "A later request took the place of this one.");
    }
    // Reached by a value that is no enumerator, such as 9 cast to the type; the result is then a
    // null string.
    return {};
}
