#pragma once

#include <QString>

// Lowers the scheduling priority (raises the nice value to the main thread's plus
// `steps`) of this process's threads whose name starts with `prefix`, and answers how
// many it changed. An unprivileged process may lower a priority but never raise it
// again, so helper threads are made to yield to the main thread rather than the
// reverse. Threads named by libraries (Mesa's "llvmpipe-N") are reached this way.
int lowerPriorityOfThreadsNamed(const QString &prefix, int steps);
