#include "ui/SymbolIcon.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SymbolIcon, EverySymbolTheSharedWidgetsUseHasAThemeIcon)
{
    for (const QString &symbol : { u"info.circle"_s, u"xmark.circle.fill"_s, u"character.cursor.ibeam"_s,
             u"camera.viewfinder"_s, u"paintbrush.pointed.fill"_s, u"bolt.fill"_s }) {
        EXPECT_FALSE(SymbolIcon::themeName(symbol).isEmpty()) << symbol.toStdString();
        EXPECT_FALSE(SymbolIcon::icon(symbol).isNull()) << symbol.toStdString();
    }
    EXPECT_TRUE(SymbolIcon::themeName(u"no.such.symbol"_s).isEmpty());
}

} // namespace
