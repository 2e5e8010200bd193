// Reading outside JSON (an agent's line, an App Store Connect or a cloud model's reply): a
// container of many empty objects, whose cost once grew with their square, and the largest
// line and reply the caps let through, all small values, refused for their number or read.
#include "platform/BoundedJson.h"
#include "platform/mcp/MCPLineFramer.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// An array of `count` copies of `element`.
std::string arrayOf(const std::string &element, std::size_t count)
{
    std::string text = "[";
    text.reserve(count * (element.size() + 1) + 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += element;
    }
    return text + ']';
}

// As many copies of `element` as an array of at most `bytes` characters holds.
std::string filling(const std::string &element, std::size_t bytes)
{
    return arrayOf(element, (bytes - 1) / (element.size() + 1));
}

void parse(benchmark::State &state, const std::string &text, BoundedJson::Result::Failure expected)
{
    for (auto _ : state) {
        const auto result = BoundedJson::parse(text);
        if (result.failure != expected)
            state.SkipWithError("unexpected outcome");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_ManyEmptyObjects(benchmark::State &state)
{
    parse(state, arrayOf("{}", std::size_t(state.range(0))), BoundedJson::Result::Failure::none);
}
BENCHMARK(BM_ManyEmptyObjects)->Arg(2'000)->Arg(10'000)->Arg(40'000)->Arg(160'000)->Unit(benchmark::kMillisecond);

constexpr std::size_t largestReply = 32 * 1024 * 1024;
constexpr std::size_t largestLine = MCPLineFramer::defaultMaxLineBytes;

// All empty objects: refused once their number passes the bound.
void BM_LargestLineOfEmptyObjects(benchmark::State &state)
{
    parse(state, filling("{}", largestLine), BoundedJson::Result::Failure::tooMany);
}
BENCHMARK(BM_LargestLineOfEmptyObjects)->Unit(benchmark::kMillisecond);

void BM_LargestReplyOfEmptyObjects(benchmark::State &state)
{
    parse(state, filling("{}", largestReply), BoundedJson::Result::Failure::tooMany);
}
BENCHMARK(BM_LargestReplyOfEmptyObjects)->Unit(benchmark::kMillisecond);

// As many values as the bound takes, each as long as fills the cap: the costliest text read.
std::string fullestWithinBound(std::size_t bytes)
{
    // Each string with its comma takes `slot` characters; the array counts as one value.
    const std::size_t slot = (bytes - 1 + BoundedJson::valueLimit - 2) / (BoundedJson::valueLimit - 1);
    return filling('"' + std::string(slot - 3, 'x') + '"', bytes);
}

void BM_LargestLineRead(benchmark::State &state)
{
    parse(state, fullestWithinBound(largestLine), BoundedJson::Result::Failure::none);
}
BENCHMARK(BM_LargestLineRead)->Unit(benchmark::kMillisecond);

void BM_LargestReplyRead(benchmark::State &state)
{
    parse(state, fullestWithinBound(largestReply), BoundedJson::Result::Failure::none);
}
BENCHMARK(BM_LargestReplyRead)->Unit(benchmark::kMillisecond);

} // namespace
