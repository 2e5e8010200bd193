#pragma once

#include <set>
#include <string>

// The headers of the Qt Widgets module, read from its include folder, so a new class
// of the module is known without a list kept by hand.
class QtWidgetsHeaders
{
public:
    explicit QtWidgetsHeaders(const std::string &includeFolder);

    // Whether an <…> include names a header of the module ("QWidget", "QtWidgets/QLabel").
    [[nodiscard]] bool contains(const std::string &header) const;
    [[nodiscard]] std::size_t size() const { return m_names.size(); }

private:
    std::set<std::string> m_names;
};
