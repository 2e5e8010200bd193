#pragma once

#include <QString>

// How many nice steps the program's helper threads run below the main thread.
inline constexpr int backgroundNiceSteps = 5;

// Lowers the scheduling priority (raises the nice value to the main thread's plus
// `steps`, and makes it a batch thread) of this process's threads whose name starts with
// `prefix`, and answers how many it changed. An unprivileged process may lower a
// priority but never raise it again, so helper threads are made to yield to the main
// thread rather than the reverse. Threads named by libraries (Mesa's "llvmpipe-N") are
// reached this way.
int lowerPriorityOfThreadsNamed(const QString &prefix, int steps);

// How many of this process's threads have a name starting with `prefix`.
int countThreadsNamed(const QString &prefix);

// Makes the calling thread a background one, once: below the main thread by
// `backgroundNiceSteps` and a batch thread, whose wake-ups do not preempt the main
// thread. Threads it starts afterwards (Mesa's rasterisers, band helpers) inherit both.
// Answers whether the thread now runs lowered; the main thread is never lowered.
bool lowerCurrentThreadPriority();
