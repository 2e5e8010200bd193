/*
 * Defines the two logging categories once for the header's declarations.
 */
#include "appstore/AppStoreLogging.h"

Q_LOGGING_CATEGORY(lcASCEndpoint, "glimmet.appstore.endpoint")
Q_LOGGING_CATEGORY(lcASCRecovery, "glimmet.appstore.recovery")
