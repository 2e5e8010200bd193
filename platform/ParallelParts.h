#pragma once

#include <system_error>
#include <thread>
#include <vector>

// Runs work(0) … work(parts − 1) at once: part 0 on the calling thread, every other on
// a thread of its own, and returns when all have. A part whose thread cannot be started
// runs on the calling thread instead. For short CPU-bound work that must not queue
// behind the tasks of a shared pool.
template <typename Work> void runParts(int parts, const Work &work)
{
    std::vector<int> leftOver;
    std::vector<std::jthread> helpers;
    for (int i = 1; i < parts; ++i) {
        try {
            helpers.emplace_back([&work, i] { work(i); });
        } catch (const std::system_error &) {
            leftOver.push_back(i);
        }
    }
    if (parts > 0)
        work(0);
    for (const int i : leftOver)
        work(i);
}
