/*
 * Defines the two logging categories that the header declares.
 */
#include "platform/PlatformLogging.h"

Q_LOGGING_CATEGORY(lcScene3D, "glimmet.platform.scene3d")
Q_LOGGING_CATEGORY(lcMcpTransport, "glimmet.platform.mcp")
