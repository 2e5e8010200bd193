#include "platform/GlyphCacheLimit.h"

#include <gtest/gtest.h>

namespace {

// Puts the variable back as it was when the test ends.
class SavedVariable
{
public:
    SavedVariable()
        : m_set(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {
    }
    ~SavedVariable()
    {
        if (m_set)
            qputenv(name, m_value);
        else
            qunsetenv(name);
    }
    static constexpr const char *name = "QT_MAX_CACHED_GLYPH_SIZE";

private:
    bool m_set;
    QByteArray m_value;
};

} // namespace

TEST(GlyphCacheLimit, RaisesQtsLimitAboveHeadlineSizesUnlessTheUserSetOne)
{
    const SavedVariable saved;
    struct Case {
        const char *name;
        const char *before; // nullptr: unset
        QByteArray after;
    };
    const Case cases[] = {
        { "unset", nullptr, QByteArray::number(cachedGlyphPixels) },
        { "empty", "", QByteArray::number(cachedGlyphPixels) },
        { "set by the user", "48", "48" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            qputenv(SavedVariable::name, c.before);
        else
            qunsetenv(SavedVariable::name);
        raiseGlyphCacheLimit();
        EXPECT_EQ(qgetenv(SavedVariable::name), c.after);
    }
    // Qt's own limit is 64 pixels; headlines at export size are larger.
    EXPECT_GE(cachedGlyphPixels, 200);
}
