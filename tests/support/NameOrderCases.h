#pragma once

#include <QLocale>
#include <QStringList>
#include <vector>

namespace TestSupport {

// Names whose order tells the orders of lists shown to people apart: case aside, accents
// after letters, numbers by value or as text, in the user's locale. The C locale sorts as
// English; Swedish puts Ö after Z.
inline const QStringList mixedNames { "Screen 10", "screen 2", "Émile", "apple", "Ödla" };

struct NameOrderCase {
    QLocale locale;
    QStringList standardOrder; // the file browser's order: numbers by value
    QStringList caseInsensitiveOrder; // numbers as text
};

inline std::vector<NameOrderCase> nameOrderCases()
{
    return {
        { QLocale::c(), { "apple", "Émile", "Ödla", "screen 2", "Screen 10" },
            { "apple", "Émile", "Ödla", "Screen 10", "screen 2" } },
        { QLocale(QLocale::Swedish, QLocale::Sweden), { "apple", "Émile", "screen 2", "Screen 10", "Ödla" },
            { "apple", "Émile", "Screen 10", "screen 2", "Ödla" } },
    };
}

// Makes `locale` the default for a scope.
class ScopedDefaultLocale
{
public:
    explicit ScopedDefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_saved); }
    ScopedDefaultLocale(const ScopedDefaultLocale &) = delete;
    ScopedDefaultLocale &operator=(const ScopedDefaultLocale &) = delete;

private:
    QLocale m_saved;
};

} // namespace TestSupport
