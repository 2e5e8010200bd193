#pragma once

#include <cstddef>
#include <ctime>
#include <string>

// Text from outside made of many small objects, the shape whose reading once cost the square
// of their number (40,000 took 45 s), and what a test measures it by.
namespace TestSupport {

// The object counts a table reads, each four times the one before.
inline constexpr std::size_t manyObjectCounts[] = { 2'500, 10'000, 40'000 };

// Processor time a read of the most objects may take: some hundred times what a linear read
// takes in an unoptimised or sanitized build, and a tenth of what the quadratic one took.
inline constexpr double manyObjectsSeconds = 3.0;

// `count` empty objects, comma-separated, to go inside an array.
inline std::string emptyObjects(std::size_t count)
{
    std::string text;
    text.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += "{}";
    }
    return text;
}

// As many empty objects as fit an array of at most `bytes` characters.
inline std::string arrayOfEmptyObjects(std::size_t bytes)
{
    return '[' + emptyObjects((bytes - 1) / 3) + ']';
}

// The processor time the whole process used so far, workers included: a busy machine
// stretches the wall clock, not this.
inline double processorSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace TestSupport
