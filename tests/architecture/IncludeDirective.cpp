#include "IncludeDirective.h"

#include <regex>

std::optional<IncludeDirective> IncludeDirective::parse(const std::string &line)
{
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::smatch match;
    if (!std::regex_search(line, match, directive))
        return std::nullopt;
    return IncludeDirective { match[2].str(), match[1].str() == "<" };
}
