/*
 * Looks up one stored switch, with true as the fallback.
 */
#include "canvas/CaptureAutoAttachment.h"

#include "platform/UserDefaults.h"

bool CaptureAutoAttachment::isEnabled()
{
    return UserDefaults::standard().boolValue(key, true);
}
