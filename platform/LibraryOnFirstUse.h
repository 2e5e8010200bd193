#pragma once

#include <QLibrary>
#include <type_traits>

// A shared library opened when first needed rather than linked, so that its loading (and
// its own dependencies') stays off the start of the program. Kept for the life of the
// process: the functions found in it are never released.
class LibraryOnFirstUse
{
public:
    LibraryOnFirstUse(const QString &name, int majorVersion)
        : m_library(name, majorVersion)
    {
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        m_complete = m_library.load();
    }

    // Points `function` at the named symbol; a missing one leaves it null and the set
    // incomplete.
    template <typename Function> void find(Function &function, const char *name)
    {
        function = m_complete ? reinterpret_cast<Function>(m_library.resolve(name)) : nullptr;
        m_complete = m_complete && function;
    }

    // True when the library opened and every function asked for was found.
    [[nodiscard]] bool complete() const { return m_complete; }

private:
    QLibrary m_library;
    bool m_complete = false;
};
