#pragma once

#include <QString>

// Helper threads become batch threads, whose wake-ups do not preempt the main thread,
// and keep its nice value: a nice value weighs a thread against every program on the
// machine, so helpers niced below the main thread drew an export's boards at a third of
// the speed the load explains whenever other programs kept the cores busy.

// Makes this process's threads whose name starts with `prefix` batch threads, and answers
// how many it changed. Threads named by libraries (Mesa's "llvmpipe-N") are reached
// this way.
int lowerPriorityOfThreadsNamed(const QString &prefix);

// How many of this process's threads have a name starting with `prefix`.
int countThreadsNamed(const QString &prefix);

// Makes the calling thread a batch thread, once. Threads it starts afterwards (Mesa's
// rasterisers, band helpers) inherit that. Answers whether the thread now runs as one;
// the main thread is never changed.
bool lowerCurrentThreadPriority();

// The slice the main thread asks for: a tenth of the scheduler's usual one.
inline constexpr unsigned long long mainThreadSliceNs = 300000;

// Asks the scheduler for short slices for the calling main thread, so that when it wakes
// it takes a core from a busy helper at once rather than once the helper's slice ends;
// its share, nice value and policy stay as they were. Threads it starts afterwards keep
// the usual slice. Kernels that keep no slice of a thread's own ignore the ask. False
// for any other thread, and for a main thread given a policy outside the fair ones.
bool shortenMainThreadSlice();
