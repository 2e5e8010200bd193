#pragma once

#include <optional>
#include <string>

// One #include line of a source file.
struct IncludeDirective {
    // As written between the quotes or the angle brackets.
    std::string header;
    bool angled = false;

    // The directive on a line, or none when the line holds no #include.
    static std::optional<IncludeDirective> parse(const std::string &line);
};
