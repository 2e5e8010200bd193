/*
 * Checks the short font menu by flattening its items into strings and comparing whole lists, so
 * that order, dividers, titles and tags are pinned together. Each case pairs a block's family with
 * a catalog that is either still loading or fully loaded. The items come from a plain call on
 * those two values, so no widget or document is set up.
 */
#include "inspector/text/ui/FontFamilyMenu.h"
#include "model/fonts/FontCatalogData.h"
#include "render/overlay/TextTextureFactory.h"

#include <gtest/gtest.h>

namespace {

// One string per item, "—" for a divider, "title=tag" otherwise; "<system>" is the title
// of "System Default", the family the renderer draws it with.
QStringList shownItems(const QString &family, const FontCatalogData &catalog)
{
    QStringList shown;
    for (const auto &item : FontFamilyMenu::commonItems(family, catalog)) {
        if (item.divider) {
            shown << QStringLiteral("—");
            continue;
        }
        // The system family's name is asked for at run time, so the expected lists hold whatever
        // that call returns.
        QString title = item.title == TextTextureFactory::systemFamily() ? QStringLiteral("<system>") : item.title;
        shown << title + u'=' + item.tag;
    }
    return shown;
}

} // namespace

TEST(FontFamilyMenuRules, TheCommonMenuListsTheBlocksFamilyTheCommonFamiliesAndTheBrowser)
{
    // As returned by initial() the catalog counts as still loading; setting isFullyLoaded is what
    // removes the loading row from the menu.
    FontCatalogData loaded = FontCatalogData::initial();
    // The first string becomes the item's tag and the second its title, which is why this font is
    // expected as "Helvetica=Helvetica Neue".
    loaded.commonFonts.append({ QStringLiteral("Helvetica Neue"), QStringLiteral("Helvetica") });
    loaded.commonFonts.append({ QStringLiteral("Avenir Next"), QStringLiteral("Avenir") });
    loaded.isFullyLoaded = true;
    FontCatalogData alone = FontCatalogData::initial();
    alone.isFullyLoaded = true;
    const QString browse = QStringLiteral("Browse All Fonts…=") + FontFamilyMenu::browseAllFontsTag;
    // The loading row's tag is the block's own family, "System Default" in one case and "Papyrus"
    // in another.
    const struct {
        const char *name;
        QString family;
        FontCatalogData catalog;
        QStringList items;
    } cases[] = {
        { "the system font while loading", QStringLiteral("System Default"), FontCatalogData::initial(),
            { "<system>=System Default", "Loading fonts…=System Default", "—", browse } },
        { "a common family", QStringLiteral("Avenir Next"), loaded,
            { "<system>=System Default", "Helvetica=Helvetica Neue", "Avenir=Avenir Next", "—", browse } },
        { "a family the menu lacks leads it", QStringLiteral("Papyrus"), loaded,
            { "Papyrus=Papyrus", "—", "<system>=System Default", "Helvetica=Helvetica Neue", "Avenir=Avenir Next", "—",
                browse } },
        { "an unlisted family while loading", QStringLiteral("Papyrus"), FontCatalogData::initial(),
            { "Papyrus=Papyrus", "—", "<system>=System Default", "Loading fonts…=Papyrus", "—", browse } },
        { "no common family but the system's", QStringLiteral("System Default"), alone,
            { "<system>=System Default", "—", browse } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(shownItems(c.family, c.catalog), c.items) << c.name;
}
