#include "QtWidgetsHeaders.h"

#include <filesystem>

namespace {

std::set<std::string> filesIn(const std::filesystem::path &folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace

QtWidgetsHeaders::QtWidgetsHeaders(const std::string &includeFolder)
    : m_names(filesIn(includeFolder))
{
    // Qt 6 moved a few classes (QAction, QShortcut, QUndoStack) to Qt GUI and left
    // forwarding headers behind; those names are Qt GUI's.
    for (const auto &name : filesIn(std::filesystem::path(includeFolder) / ".." / "QtGui"))
        m_names.erase(name);
}

bool QtWidgetsHeaders::contains(const std::string &header) const
{
    static const std::string module = "QtWidgets";
    if (header == module || header.starts_with(module + '/'))
        return true;
    return m_names.count(header) > 0;
}
