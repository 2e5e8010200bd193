#pragma once

#include <QtGlobal>

// Turns Nagle's algorithm off on this process's TCP connections to `port` that still
// have it on, and answers how many it changed. Qt's HTTP stack keeps its sockets to
// itself and never sets the option, so an upload's request body waits for the
// server's delayed acknowledgement of the headers (about 40 ms) without it.
int setTcpNoDelayOnConnectionsToPort(quint16 port);

// Whether the connected TCP socket `fd` sends without waiting (for tests).
bool hasTcpNoDelay(int fd);
