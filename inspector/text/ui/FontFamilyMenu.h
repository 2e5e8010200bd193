#pragma once

#include "model/core/FontWeight.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class InspectorFontFamilyBrowserSheet;
class QComboBox;
class QWidget;
struct FontCatalogData;

// The font menu of the Text tabs, the base artboard's and the variant's: the block's family
// when the common families lack it, the system font, the common families ("Loading
// fonts…" until the catalog is complete) and "Browse All Fonts…", which opens the family
// browser instead of choosing; and that browser, whose search text outlives it while the
// tab is shown.
class FontFamilyMenu
{
public:
    static inline const QString browseAllFontsTag = QStringLiteral("__browse_all_fonts__");

    struct Item {
        QString title;
        QString tag;
        // Not an item: a line between items.
        bool divider = false;
    };

    // The items of a common-families menu for a block whose family is family, browse item
    // included. "System Default" stays the tag; its title names what the renderer draws.
    [[nodiscard]] static std::vector<Item> commonItems(const QString &family, const FontCatalogData &catalog);

    // The weights the family's installed faces have, lightest first, with the block's own
    // weight among them so that the menu shows it; all nine for a family the font
    // database does not know.
    [[nodiscard]] static QList<FontWeight> familyWeights(const QString &family, FontWeight current);
    // Fills a weight menu with familyWeights and checks the current weight; the items are
    // rebuilt only when the list changed.
    static void refreshWeightMenu(QComboBox *menu, const QString &family, FontWeight current);

    // family reads the edited block's family (empty: no block); choose writes one. The
    // browser is a window-modal sheet over owner.
    FontFamilyMenu(std::function<QString()> family, std::function<void(const QString &)> choose, QWidget *owner);

    // A menu of the common families whose activations choose a family or open the browser.
    [[nodiscard]] QComboBox *makeMenu(const QString &objectName);
    // Shows the block's family on a menu made here; nothing without a block.
    void refreshMenu(QComboBox *menu) const;
    void openBrowser();
    [[nodiscard]] InspectorFontFamilyBrowserSheet *browser() const;

private:
    std::function<QString()> m_family;
    std::function<void(const QString &)> m_choose;
    QWidget *m_owner;
    QString m_searchQuery;
    QPointer<InspectorFontFamilyBrowserSheet> m_browser;
};
