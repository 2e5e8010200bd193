#pragma once

#include <QLoggingCategory>

// The platform area's logging categories, "glimmet.platform.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// The 3D scene's GL context and programs.
Q_DECLARE_LOGGING_CATEGORY(lcScene3D)

// Agent connections' flow control: reading paused while a peer's lines wait.
Q_DECLARE_LOGGING_CATEGORY(lcMcpTransport)
