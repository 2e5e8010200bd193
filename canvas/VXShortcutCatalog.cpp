/*
 * Keeps the document and canvas shortcuts in one static table and answers lookups by enumerator,
 * by identifier and in list order. A lookup by enumerator indexes the table directly, whereas
 * fromRawValue walks it and compares identifiers. Titles stay English in the table and are
 * translated when title is called. The inspector's tab shortcuts are not in the table; they are
 * computed from a section's position in the list the caller passes.
 */
#include "canvas/VXShortcutCatalog.h"

#include <QCoreApplication>
#include <array>

namespace {

// One row of the table. The two pointers refer to string literals, so a row owns no text and can
// be handed out by reference.
struct Entry {
    VXShortcutCatalog shortcut;
    const char *rawValue;
    const char *title;
    QKeyCombination keys;
};

// Titles are the English texts; the translation context keeps them together.
const std::array<Entry, 18> &entries()
{
    using S = VXShortcutCatalog;
    // A new enumerator needs a row at the same position and a larger array size, since entry()
    // uses the enumerator's value as the index. Rows missing at the end would be
    // value-initialized, with null strings and the first enumerator. QT_TRANSLATE_NOOP only marks
    // a title for extraction and leaves the literal as it is.
    static const std::array<Entry, 18> table { {
        { S::newArtboard, "newArtboard", QT_TRANSLATE_NOOP("VXShortcutCatalog", "New Artboard"),
            Qt::CTRL | Qt::SHIFT | Qt::Key_N },
        { S::newDocument, "newDocument", QT_TRANSLATE_NOOP("VXShortcutCatalog", "New Document"), Qt::CTRL | Qt::Key_N },
        { S::saveDocument, "saveDocument", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Save Document"),
            Qt::CTRL | Qt::Key_S },
        { S::settings, "settings", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Open Settings"), Qt::CTRL | Qt::Key_Comma },
        { S::preview, "preview", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Preview"), Qt::CTRL | Qt::ALT | Qt::Key_P },
        { S::saveImages, "saveImages", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Save Images\u2026"),
            Qt::CTRL | Qt::SHIFT | Qt::Key_E },
        { S::toggleInspector, "toggleInspector", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Show or Hide Inspector"),
            Qt::CTRL | Qt::ALT | Qt::Key_I },
        { S::zoomIn, "zoomIn", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Zoom In"), Qt::CTRL | Qt::Key_Equal },
        { S::zoomOut, "zoomOut", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Zoom Out"), Qt::CTRL | Qt::Key_Minus },
        { S::actualSize, "actualSize", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Actual Size"), Qt::CTRL | Qt::Key_0 },
        { S::zoomToFit, "zoomToFit", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Zoom to Fit"),
            Qt::CTRL | Qt::SHIFT | Qt::Key_0 },
        { S::cut, "cut", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Cut"), Qt::CTRL | Qt::Key_X },
        { S::copy, "copy", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Copy"), Qt::CTRL | Qt::Key_C },
        { S::paste, "paste", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Paste"), Qt::CTRL | Qt::Key_V },
        { S::selectAll, "selectAll", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Select All"), Qt::CTRL | Qt::Key_A },
        { S::duplicate, "duplicate", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Duplicate Selection"),
            Qt::CTRL | Qt::Key_D },
        { S::deleteSelection, "delete", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Delete Selection"),
            QKeyCombination(Qt::Key_Backspace) },
        { S::deselect, "deselect", QT_TRANSLATE_NOOP("VXShortcutCatalog", "Deselect Artboard"),
            Qt::CTRL | Qt::Key_Return },
    } };
    return table;
}

// saveDocument has the value 2 and so gets the third row. The argument must be a declared
// enumerator, as its value goes straight into the index.
const Entry &entry(VXShortcutCatalog shortcut)
{
    // The table is in declaration order.
    return entries()[static_cast<size_t>(shortcut)];
}

} // namespace

const QList<VXShortcutCatalog> &VXShortcuts::allCases()
{
    // Filled from the table on the first call, so the list and its order follow the table without
    // a second place to edit.
    static const QList<VXShortcutCatalog> cases = [] {
        QList<VXShortcutCatalog> all;
        for (const auto &item : entries())
            all.append(item.shortcut);
        return all;
    }();
    return cases;
}

QString VXShortcuts::rawValue(VXShortcutCatalog shortcut)
{
    return QLatin1String(entry(shortcut).rawValue);
}

std::optional<VXShortcutCatalog> VXShortcuts::fromRawValue(const QString &rawValue)
{
    for (const auto &item : entries()) {
        if (rawValue == QLatin1String(item.rawValue))
            return item.shortcut;
    }
    return std::nullopt;
}

QString VXShortcuts::title(VXShortcutCatalog shortcut)
{
    // The context must equal the one given to QT_TRANSLATE_NOOP, or the lookup finds no
    // translation and returns the English text.
    return QCoreApplication::translate("VXShortcutCatalog", entry(shortcut).title);
}

std::optional<QKeySequence> VXShortcuts::inspectorTabShortcut(
    VXDetailSection section, const QList<VXDetailSection> &visibleSections)
{
    const qsizetype position = visibleSections.indexOf(section);
    // indexOf gives -1 for a section that isn't shown, and position 9 would go past Key_9.
    if (position < 0 || position >= 9)
        return std::nullopt;
    // The digit key codes are consecutive. With artboardTabs, text is at position 3 and gets
    // Ctrl+4; with variantTabs it is at 2 and gets Ctrl+3.
    return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + position));
}

QKeySequence keyboardShortcut(VXShortcutCatalog shortcut)
{
    return QKeySequence(entry(shortcut).keys);
}
