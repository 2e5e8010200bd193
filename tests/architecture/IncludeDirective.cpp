#include "IncludeDirective.h"

#include <cctype>
#include <string_view>

// Read by hand rather than with <regex>: the test programs compile without optimisation,
// where std::regex is slow enough to take seconds over the product's sources.
std::optional<IncludeDirective> IncludeDirective::parse(const std::string &line)
{
    std::size_t at = 0;
    const auto skipSpace = [&] {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
            ++at;
    };
    skipSpace();
    if (at >= line.size() || line[at] != '#')
        return std::nullopt;
    ++at;
    skipSpace();
    constexpr std::string_view keyword = "include";
    if (line.compare(at, keyword.size(), keyword) != 0)
        return std::nullopt;
    at += keyword.size();
    skipSpace();
    if (at >= line.size() || (line[at] != '<' && line[at] != '"'))
        return std::nullopt;
    const bool isAngled = line[at] == '<';
    const std::size_t start = ++at;
    const std::size_t end = line.find_first_of(">\"", start);
    if (end == std::string::npos || end == start)
        return std::nullopt;
    return IncludeDirective { line.substr(start, end - start), isAngled };
}
