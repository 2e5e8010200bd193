/*
 * Holds the shortcut catalog against a hand-written table, so that adding, dropping, reordering or
 * rebinding an entry fails until the table changes with it. Identifiers are looked up in both
 * directions, and two sets catch entries that share an identifier or a key sequence. The other
 * tests cover identifiers that must be refused and the Ctrl+digit shortcuts, which are worked out
 * from a tab's place in the list passed in.
 */
#include "canvas/VXShortcutCatalog.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(ShortcutCatalogTest, EveryEntryHasItsOwnIdentifierTitleAndKeys)
{
    using S = VXShortcutCatalog;
    struct Case {
        S shortcut;
        QString id;
        QString title;
        QKeySequence keys;
    };
    // The rows stand in the catalog's own order, because the loop below pairs them with allCases()
    // by index.
    const Case cases[] = {
        { S::newArtboard, "newArtboard", "New Artboard", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N) },
        { S::newDocument, "newDocument", "New Document", QKeySequence(Qt::CTRL | Qt::Key_N) },
        { S::saveDocument, "saveDocument", "Save Document", QKeySequence(Qt::CTRL | Qt::Key_S) },
        { S::settings, "settings", "Open Settings", QKeySequence(Qt::CTRL | Qt::Key_Comma) },
        { S::preview, "preview", "Preview", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P) },
        { S::saveImages, "saveImages", "Save Images\u2026", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E) },
        { S::toggleInspector, "toggleInspector", "Show or Hide Inspector",
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I) },
        { S::zoomIn, "zoomIn", "Zoom In", QKeySequence(Qt::CTRL | Qt::Key_Equal) },
        { S::zoomOut, "zoomOut", "Zoom Out", QKeySequence(Qt::CTRL | Qt::Key_Minus) },
        { S::actualSize, "actualSize", "Actual Size", QKeySequence(Qt::CTRL | Qt::Key_0) },
        { S::zoomToFit, "zoomToFit", "Zoom to Fit", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_0) },
        { S::cut, "cut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X) },
        { S::copy, "copy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C) },
        { S::paste, "paste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V) },
        { S::selectAll, "selectAll", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A) },
        { S::duplicate, "duplicate", "Duplicate Selection", QKeySequence(Qt::CTRL | Qt::Key_D) },
        // The bare Delete (Backspace) key: no modifier at all.
        { S::deleteSelection, "delete", "Delete Selection", QKeySequence(Qt::Key_Backspace) },
        { S::deselect, "deselect", "Deselect Artboard", QKeySequence(Qt::CTRL | Qt::Key_Return) },
    };
    // This has to stop the test: the loop runs to the catalog's size and would read past the end
    // of the array if the catalog were longer.
    ASSERT_EQ(VXShortcuts::allCases().size(), qsizetype(std::size(cases)));
    QSet<QString> ids;
    QSet<QString> keys;
    for (qsizetype i = 0; i < VXShortcuts::allCases().size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(VXShortcuts::allCases()[i], c.shortcut);
        EXPECT_EQ(VXShortcuts::rawValue(c.shortcut), c.id);
        EXPECT_EQ(VXShortcuts::fromRawValue(c.id), c.shortcut);
        EXPECT_EQ(VXShortcuts::title(c.shortcut), c.title);
        EXPECT_EQ(keyboardShortcut(c.shortcut), c.keys);
        ids.insert(c.id);
        keys.insert(keyboardShortcut(c.shortcut).toString());
    }
    // A set drops repeats, so these sizes equal the number of rows only if no identifier and no
    // key sequence occurs twice.
    EXPECT_EQ(ids.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(keys.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(keyboardShortcut(S::deleteSelection)[0].keyboardModifiers(), Qt::NoModifier);
}

TEST(ShortcutCatalogTest, OnlyExactIdentifiersNameAnEntry)
{
    EXPECT_EQ(VXShortcuts::fromRawValue("toggleInspector"), VXShortcutCatalog::toggleInspector);
    // The lookup is case-sensitive: one capital letter is enough to find nothing.
    EXPECT_FALSE(VXShortcuts::fromRawValue("ToggleInspector"));
    EXPECT_FALSE(VXShortcuts::fromRawValue(""));
    // The enumerator is deleteSelection but its identifier is "delete", so the C++ spelling names
    // no entry.
    EXPECT_FALSE(VXShortcuts::fromRawValue("deleteSelection"));
}

TEST(ShortcutCatalogTest, TheFirstNineVisibleInspectorTabsGetCtrlDigits)
{
    using D = VXDetailSection;
    // The digit is the tab's index in this list plus one: exportSection is at index 6 and gets
    // Ctrl+7.
    const QList<D> all { D::basics, D::transform, D::appearance, D::text, D::images, D::shapes, D::exportSection };
    EXPECT_EQ(VXShortcuts::inspectorTabShortcut(D::basics, all), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(VXShortcuts::inspectorTabShortcut(D::exportSection, all), QKeySequence(Qt::CTRL | Qt::Key_7));
    // A tab's shortcut moves when tabs before it are hidden.
    EXPECT_EQ(VXShortcuts::inspectorTabShortcut(D::text, { D::basics, D::text }), QKeySequence(Qt::CTRL | Qt::Key_2));
    // A tab missing from the list has no place in it, and so no shortcut.
    EXPECT_FALSE(VXShortcuts::inspectorTabShortcut(D::text, { D::basics }));
    EXPECT_FALSE(VXShortcuts::inspectorTabShortcut(D::text, {}));
    // Nine fillers take the places of digits 1 to 9, so shapes lands at index 9, the tenth place,
    // for which there is no digit.
    QList<D> long_;
    for (int i = 0; i < 9; ++i)
        long_.append(D::basics);
    long_.append(D::shapes);
    EXPECT_FALSE(VXShortcuts::inspectorTabShortcut(D::shapes, long_));
    // Index 8 is the last place with a digit: 8 + 1 = 9. The tab that was refused a shortcut stays
    // behind it in the list.
    long_[8] = D::images;
    EXPECT_EQ(VXShortcuts::inspectorTabShortcut(D::images, long_), QKeySequence(Qt::CTRL | Qt::Key_9));
}
