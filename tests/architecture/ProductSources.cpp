/*
 * Walks the top-level folders of a source root and collects the .cpp and .h files of the areas,
 * together with the include directives found in them. The constructor does all the reading, so the
 * lists are complete once the object exists. A folder with sources that is no area is recorded by
 * name only, and its files are not read.
 */
#include "ProductSources.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool isSource(const fs::path &path)
{
    return path.extension() == ".cpp" || path.extension() == ".h";
}

// A CMake build tree may sit inside the source tree; its generated sources are no product code.
bool isBuildTree(const fs::path &folder)
{
    return fs::exists(folder / "CMakeCache.txt");
}

std::vector<fs::path> sourcesBelow(const fs::path &folder)
{
    std::vector<fs::path> sources;
    // Disabling the pending recursion keeps the iterator out of a build tree while the walk goes
    // on with its siblings.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && isBuildTree(it->path()))
            it.disable_recursion_pending();
        else if (it->is_regular_file() && isSource(it->path()))
            sources.push_back(it->path());
    }
    // Directory iteration has no specified order; sorting keeps reports the same from run to run.
    std::sort(sources.begin(), sources.end());
    return sources;
}

} // namespace

ProductSources::ProductSources(const fs::path &root, const std::set<std::string> &areas)
{
    // These are skipped before the area test, so they are not reported as folders outside the
    // areas either.
    static const std::set<std::string> notProduct { "tests", "bench", "resources", "scripts", "cmake" };
    std::vector<fs::path> folders;
    for (const auto &entry : fs::directory_iterator(root)) {
        if (entry.is_directory())
            folders.push_back(entry.path());
    }
    std::sort(folders.begin(), folders.end());
    for (const auto &folder : folders) {
        const auto name = folder.filename().string();
        if (name.starts_with('.') || notProduct.count(name) || isBuildTree(folder))
            continue;
        const auto sources = sourcesBelow(folder);
        if (!areas.count(name)) {
            if (!sources.empty())
                m_foldersOutsideAreas.push_back(name);
            continue;
        }
        for (const auto &file : sources)
            read(root, file);
    }
}

void ProductSources::read(const fs::path &root, const fs::path &file)
{
    // The generic form has '/' on each platform, which the prefix checks on these paths rely on.
    const auto relative = fs::relative(file, root).generic_string();
    m_files.push_back(relative);
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (auto directive = IncludeDirective::parse(text))
            m_includes.push_back({ relative, line, std::move(*directive) });
    }
}
