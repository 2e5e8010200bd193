#include "appstore/AppStoreLogging.h"

Q_LOGGING_CATEGORY(lcASCEndpoint, "glimmet.appstore.endpoint")
