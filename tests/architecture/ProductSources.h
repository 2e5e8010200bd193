#pragma once

#include "IncludeDirective.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The product code below a source root: every C++ file in the folders of the areas,
// with its #include lines. Tests, benchmarks and build trees are not product code.
class ProductSources
{
public:
    struct Include {
        std::string file; // from the source root, with '/' separators
        int line = 0;
        IncludeDirective directive;
    };

    ProductSources(const std::filesystem::path &root, const std::set<std::string> &areas);

    [[nodiscard]] const std::vector<std::string> &files() const { return m_files; }
    [[nodiscard]] const std::vector<Include> &includes() const { return m_includes; }
    // Top-level folders that hold C++ sources but are no area of the graph.
    [[nodiscard]] const std::vector<std::string> &foldersOutsideAreas() const { return m_foldersOutsideAreas; }

private:
    void read(const std::filesystem::path &root, const std::filesystem::path &file);

    std::vector<std::string> m_files;
    std::vector<Include> m_includes;
    std::vector<std::string> m_foldersOutsideAreas;
};
