/*
 * Builds the rows for a font family combo box and a font weight combo box and keeps them in step
 * with the edited block. The block's family is read through one function and written through
 * another, so nothing here stores it. A refresh computes the wanted rows, compares them with those
 * the menu has and refills only on a difference before it sets the current row. An activated row
 * either writes its tag as the family or, for the browse row, restores the menu and opens a sheet
 * that shares the same two functions. The sheet's search text is held by the menu object, which
 * therefore has to outlive both the sheet and the combo boxes it made.
 */
#include "inspector/text/ui/FontFamilyMenu.h"

#include "inspector/text/ui/InspectorFontFamilyBrowserSheet.h"
#include "model/fonts/FontCatalogData.h"
#include "model/fonts/FontCatalogLoader.h"
#include "render/overlay/TextTextureFactory.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Falls back to the family name itself, so a family that the catalog's common fonts lack still
// gets a readable title.
QString commonDisplayName(const QString &family, const FontCatalogData &catalog)
{
    if (family == FontCatalogData::systemDefaultFamily)
        return TextTextureFactory::systemFamily();
    for (const FontInfo &font : catalog.commonFonts) {
        if (font.familyName == family)
            return font.displayName;
    }
    return family;
}

} // namespace

std::vector<FontFamilyMenu::Item> FontFamilyMenu::commonItems(const QString &family, const FontCatalogData &catalog)
{
    std::vector<Item> items;
    // Works out whether a row further down will carry this family. If none does, the family gets a
    // row of its own at the top, because refreshMenu finds the current row by its tag.
    bool listed = family == FontCatalogData::systemDefaultFamily;
    // Starts at entry 1 just as the loop that adds the rows does; the two have to agree, or a
    // family could be listed twice or not at all.
    for (qsizetype i = 1; i < catalog.commonFonts.size(); ++i)
        listed = listed || catalog.commonFonts[i].familyName == family;
    if (!listed) {
        items.push_back({ commonDisplayName(family, catalog), family });
        items.push_back({ {}, {}, true });
    }
    items.push_back({ TextTextureFactory::systemFamily(), FontCatalogData::systemDefaultFamily });
    if (catalog.isFullyLoaded) {
        for (qsizetype i = 1; i < catalog.commonFonts.size(); ++i)
            items.push_back({ catalog.commonFonts[i].displayName, catalog.commonFonts[i].familyName });
    } else {
        // The loading row carries the block's own family as its tag, so picking it writes the
        // family the block already has.
        items.push_back({ QStringLiteral("Loading fonts…"), family });
    }
    items.push_back({ {}, {}, true });
    items.push_back({ QStringLiteral("Browse All Fonts…"), browseAllFontsTag });
    return items;
}

FontFamilyMenu::FontFamilyMenu(
    std::function<QString()> family, std::function<void(const QString &)> choose, QWidget *owner)
    : m_family(std::move(family))
    , m_choose(std::move(choose))
    , m_owner(owner)
{
}

QComboBox *FontFamilyMenu::makeMenu(const QString &objectName)
{
    auto *menu = new QComboBox;
    menu->setObjectName(objectName);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so a refresh
    // cannot write a family back. The menu is the context object, which ends the connection with
    // it.
    QObject::connect(menu, &QComboBox::activated, menu, [this, menu](int index) {
        const QString tag = menu->itemData(index).toString();
        if (tag == browseAllFontsTag) {
            // The block keeps its family; the menu goes back to showing it.
            refreshMenu(menu);
            openBrowser();
            return;
        }
        // An empty tag names no family and is never passed on.
        if (!tag.isEmpty())
            m_choose(tag);
    });
    refreshMenu(menu);
    return menu;
}

void FontFamilyMenu::refreshMenu(QComboBox *menu) const
{
    const QString family = m_family();
    if (family.isEmpty())
        return;
    // Refilling and selecting both change the current index; listeners on the menu should not take
    // that for a choice.
    const QSignalBlocker quiet(menu);
    const auto items = commonItems(family, FontCatalogLoader::shared()->data());
    // The shape is one string per row, title and tag joined by a tab, so a change in either causes
    // a refill. It is stored as a property on the menu, which lets one object serve several menus.
    QStringList shape;
    for (const Item &item : items)
        shape << (item.divider ? QStringLiteral("—") : item.title + u'\t' + item.tag);
    // Refilled only when the list changed: a menu being read is left alone.
    if (menu->property("fontMenuShape").toStringList() != shape) {
        menu->clear();
        for (const Item &item : items) {
            if (item.divider)
                menu->insertSeparator(menu->count());
            else
                menu->addItem(item.title, item.tag);
        }
        menu->setProperty("fontMenuShape", shape);
    }
    // findData gives -1 for a tag that is not in the list; the first row is shown then instead of
    // an empty box.
    menu->setCurrentIndex(std::max(0, menu->findData(family)));
}

void FontFamilyMenu::openBrowser()
{
    // The sheet deletes itself on closing and the QPointer then turns null, so a second call does
    // nothing while a sheet is open and builds a new one afterwards.
    if (m_browser)
        return;
    // The sheet lists the catalog once it is complete; it loads in the background.
    FontCatalogLoader::shared()->loadIfNeeded();
    m_browser = new InspectorFontFamilyBrowserSheet({ m_family, m_choose },
        { [this] { return m_searchQuery; }, [this](const QString &query) { m_searchQuery = query; } },
        FontCatalogLoader::shared(), m_owner);
    m_browser->setAttribute(Qt::WA_DeleteOnClose);
    m_browser->open();
}

InspectorFontFamilyBrowserSheet *FontFamilyMenu::browser() const
{
    return m_browser;
}

QList<FontWeight> FontFamilyMenu::familyWeights(const QString &family, FontWeight current)
{
    const QString drawn = TextTextureFactory::effectiveFamily(family);
    QList<FontWeight> weights;
    for (const QString &style : QFontDatabase::styles(drawn)) {
        const int openType = QFontDatabase::weight(drawn, style);
        // The database answers -1 for a style it cannot match, which would otherwise be clamped to
        // the lightest weight.
        if (openType <= 0)
            continue;
        // The nine named weights stand at 100, 200, … 900 of the OpenType scale.
        const FontWeight named = allFontWeights[std::clamp((openType + 50) / 100 - 1, 0, 8)];
        if (!weights.contains(named))
            weights << named;
    }
    if (weights.isEmpty())
        return { allFontWeights.begin(), allFontWeights.end() };
    if (!weights.contains(current))
        weights << current;
    // Sorting comes last because the current weight may have been appended at the end.
    std::sort(weights.begin(), weights.end());
    return weights;
}

void FontFamilyMenu::refreshWeightMenu(QComboBox *menu, const QString &family, FontWeight current)
{
    const QList<FontWeight> weights = familyWeights(family, current);
    QList<FontWeight> shown;
    // The menu's own item data serves as the record of what it shows, so the items have to keep
    // the weight's integer value as their data.
    for (int i = 0; i < menu->count(); ++i)
        shown << FontWeight(menu->itemData(i).toInt());
    const QSignalBlocker quiet(menu);
    if (shown != weights) {
        menu->clear();
        for (FontWeight weight : weights)
            menu->addItem(fontWeightTitle(weight), int(weight));
    }
    menu->setCurrentIndex(menu->findData(int(current)));
}
