/*
 * Turns symbol names such as "trash" into icons of the desktop's icon theme by way of a fixed
 * table of theme names. A request enters at themeIcon(), which looks the name up, prepares Qt's
 * theme settings on the first hit and then asks QIcon for the picture. The plain name lookups read
 * the table alone and leave the theme settings as they are. The table and the once-only theme
 * set-up are shared by the whole process, and both come into being on first use.
 */
#include "platform/gui/SymbolIcons.h"

#include <QHash>
#include <QStandardPaths>

namespace {

// The one table behind both the lookups and the list of names. Several symbols may share a theme
// name, as "plus", "plus.rectangle" and "plus.circle" share "list-add", so it cannot be read
// backwards to find a symbol. Keys are compared whole and with their case: a variant needs a row
// of its own, and "gift.fill" finds nothing although "gift" is there.
const QHash<QString, QString> &table()
{
    // Built on the first call, not while the program loads; if threads race for it, one builds and
    // the others wait. The groups are for the reader, as the hash keeps no order. A key listed
    // twice is held once, with the value of its later row: "text.alignleft" stands in two groups,
    // with "format-justify-left" in both, and a change to the earlier row alone would have no
    // effect.
    static const QHash<QString, QString> names {
        // Information, alerts and results.
        { QStringLiteral("info.circle"), QStringLiteral("help-about") },
        { QStringLiteral("exclamationmark.triangle"), QStringLiteral("emblem-warning") },
        { QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("emblem-warning") },
        // Not "checkmark": the theme also has an emblem of that name, a filled green square.
        { QStringLiteral("checkmark"), QStringLiteral("dialog-ok-apply") },
        { QStringLiteral("checkmark.circle.fill"), QStringLiteral("dialog-ok") },
        // A location not chosen yet, beside the chosen one's check.
        { QStringLiteral("circle"), QStringLiteral("draw-circle") },
        // The publish sheet's account state and its way to the settings.
        { QStringLiteral("checkmark.seal.fill"), QStringLiteral("dialog-ok") },
        { QStringLiteral("gear"), QStringLiteral("configure") },
        { QStringLiteral("xmark"), QStringLiteral("window-close") },
        { QStringLiteral("xmark.circle.fill"), QStringLiteral("window-close") },
        { QStringLiteral("gift"), QStringLiteral("get-hot-new-stuff") },
        { QStringLiteral("globe"), QStringLiteral("globe") },
        { QStringLiteral("link"), QStringLiteral("link") },
        { QStringLiteral("square.on.circle"), QStringLiteral("shapes") },
        // The settings window.
        { QStringLiteral("gearshape"), QStringLiteral("configure") },
        { QStringLiteral("slider.horizontal.3"), QStringLiteral("settings-configure") },
        { QStringLiteral("lasso.badge.sparkles"), QStringLiteral("preferences-desktop-locale") },
        { QStringLiteral("puzzlepiece.extension"), QStringLiteral("plugins") },
        { QStringLiteral("keyboard"), QStringLiteral("preferences-desktop-keyboard") },
        { QStringLiteral("sparkles"), QStringLiteral("tools-wizard") },
        { QStringLiteral("rectangle.roundedtop"), QStringLiteral("draw-rectangle-rounded") },
        { QStringLiteral("button.roundedtop.horizontal"), QStringLiteral("draw-rectangle-rounded") },
        { QStringLiteral("chart.xyaxis.line"), QStringLiteral("office-chart-line") },
        // The Translate page.
        { QStringLiteral("plus"), QStringLiteral("list-add") },
        { QStringLiteral("cloud.fill"), QStringLiteral("weather-overcast") },
        { QStringLiteral("sun.max"), QStringLiteral("weather-clear") },
        { QStringLiteral("moon"), QStringLiteral("weather-clear-night") },
        { QStringLiteral("pencil.tip"), QStringLiteral("document-edit") },
        { QStringLiteral("key"), QStringLiteral("object-locked") },
        { QStringLiteral("key.viewfinder"), QStringLiteral("password-show-on") },
        { QStringLiteral("cpu"), QStringLiteral("code-context") },
        { QStringLiteral("brain"), QStringLiteral("games-hint") },
        { QStringLiteral("ellipsis.circle"), QStringLiteral("overflow-menu") },
        // The App Store Connect account sheet.
        { QStringLiteral("tag"), QStringLiteral("tag") },
        { QStringLiteral("key.horizontal"), QStringLiteral("view-certificate") },
        { QStringLiteral("doc.badge.plus"), QStringLiteral("document-import") },
        // The Text tab.
        { QStringLiteral("bold"), QStringLiteral("format-text-bold") },
        { QStringLiteral("italic"), QStringLiteral("format-text-italic") },
        { QStringLiteral("underline"), QStringLiteral("format-text-underline") },
        { QStringLiteral("textformat.alt"), QStringLiteral("character-set") },
        { QStringLiteral("line.3.horizontal"), QStringLiteral("format-line-spacing-normal") },
        { QStringLiteral("text.justify"), QStringLiteral("format-justify-fill") },
        { QStringLiteral("f.cursive"), QStringLiteral("font-face") },
        { QStringLiteral("text.aligncenter"), QStringLiteral("format-justify-center") },
        { QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left") },
        { QStringLiteral("text.badge.plus"), QStringLiteral("insert-text-frame") },
        { QStringLiteral("character.textbox"), QStringLiteral("format-stroke-color") },
        { QStringLiteral("paintbrush.fill"), QStringLiteral("format-fill-color") },
        { QStringLiteral("rectangle.inset.filled"), QStringLiteral("draw-rectangle") },
        { QStringLiteral("squareshape.dotted.squareshape"), QStringLiteral("draw-rectangle") },
        { QStringLiteral("arrow.left.and.right"), QStringLiteral("align-horizontal-center") },
        { QStringLiteral("arrow.up.and.down"), QStringLiteral("align-vertical-center") },
        { QStringLiteral("arrow.down"), QStringLiteral("go-down") },
        { QStringLiteral("arrow.down.to.line"), QStringLiteral("go-down") },
        { QStringLiteral("arrow.left.to.line"), QStringLiteral("go-previous") },
        { QStringLiteral("arrow.right.to.line"), QStringLiteral("go-next") },
        { QStringLiteral("arrow.up.to.line.compact"), QStringLiteral("go-up") },
        { QStringLiteral("arrow.left.to.line.compact"), QStringLiteral("go-previous") },
        { QStringLiteral("arrow.right.to.line.compact"), QStringLiteral("go-next") },
        { QStringLiteral("arrow.right.and.line.vertical.and.arrow.left"), QStringLiteral("align-horizontal-center") },
        { QStringLiteral("rectangle.lefthalf.inset.filled"), QStringLiteral("format-indent-more") },
        { QStringLiteral("character.book.closed"), QStringLiteral("languages") },
        // Inspector sections and rows.
        { QStringLiteral("iphone.sizes"), QStringLiteral("smartphone") },
        { QStringLiteral("paintpalette.fill"), QStringLiteral("color-management") },
        { QStringLiteral("photo.badge.plus.fill"), QStringLiteral("insert-image") },
        { QStringLiteral("square.and.arrow.up.fill"), QStringLiteral("document-export") },
        { QStringLiteral("square.on.square"), QStringLiteral("edit-copy") },
        { QStringLiteral("camera"), QStringLiteral("camera-photo") },
        { QStringLiteral("1.circle"), QStringLiteral("help-hint") },
        { QStringLiteral("2.circle"), QStringLiteral("help-hint") },
        { QStringLiteral("shadow"), QStringLiteral("draw-rectangle") },
        { QStringLiteral("chevron.up.chevron.down"), QStringLiteral("arrow-down") },
        { QStringLiteral("square.and.pencil"), QStringLiteral("document-edit") },
        { QStringLiteral("arrow.right.circle.fill"), QStringLiteral("go-next") },
        { QStringLiteral("angle"), QStringLiteral("transform-rotate") },
        { QStringLiteral("move.3d"), QStringLiteral("transform-move") },
        { QStringLiteral("circle.dashed"), QStringLiteral("draw-circle") },
        { QStringLiteral("circle.lefthalf.filled"), QStringLiteral("draw-circle") },
        { QStringLiteral("arrow.up.backward.and.arrow.down.forward.rectangle"), QStringLiteral("transform-scale") },
        { QStringLiteral("rectangle.portrait.on.rectangle.portrait.angled"), QStringLiteral("view-split-left-right") },
        // Onboarding.
        { QStringLiteral("camera.viewfinder"), QStringLiteral("camera-photo") },
        { QStringLiteral("paintbrush.pointed.fill"), QStringLiteral("draw-brush") },
        { QStringLiteral("bolt.fill"), QStringLiteral("run-build") },
        // Editing.
        { QStringLiteral("character.cursor.ibeam"), QStringLiteral("insert-text") },
        { QStringLiteral("textformat"), QStringLiteral("draw-text") },
        { QStringLiteral("textformat.size"), QStringLiteral("format-font-size-more") },
        { QStringLiteral("paintbrush"), QStringLiteral("draw-brush") },
        { QStringLiteral("pin"), QStringLiteral("window-pin") },
        { QStringLiteral("crop"), QStringLiteral("transform-crop") },
        { QStringLiteral("pencil"), QStringLiteral("edit-rename") },
        { QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy") },
        { QStringLiteral("arrow.down.circle"), QStringLiteral("download") },
        { QStringLiteral("translate"), QStringLiteral("languages") },
        { QStringLiteral("trash"), QStringLiteral("edit-delete") },
        { QStringLiteral("arrow.uturn.left"), QStringLiteral("edit-undo") },
        { QStringLiteral("arrow.uturn.backward.circle"), QStringLiteral("edit-undo") },
        { QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo") },
        { QStringLiteral("arrow.uturn.forward.circle"), QStringLiteral("edit-redo") },
        { QStringLiteral("arrow.counterclockwise"), QStringLiteral("edit-reset") },
        { QStringLiteral("arrow.left.arrow.right"), QStringLiteral("exchange-positions") },
        { QStringLiteral("cursorarrow.rays"), QStringLiteral("edit-select") },
        { QStringLiteral("cursorarrow.slash"), QStringLiteral("edit-select-none") },
        { QStringLiteral("hand.draw.fill"), QStringLiteral("transform-browse") },
        // Artboards, images and layers.
        { QStringLiteral("plus.rectangle"), QStringLiteral("list-add") },
        { QStringLiteral("rectangle.badge.plus"), QStringLiteral("document-new") },
        { QStringLiteral("rectangle.portrait"), QStringLiteral("draw-rectangle") },
        { QStringLiteral("rectangle"), QStringLiteral("draw-rectangle") },
        { QStringLiteral("rectangle.portrait.split.2x1"), QStringLiteral("view-split-left-right") },
        { QStringLiteral("text.rectangle.page"), QStringLiteral("view-form") },
        { QStringLiteral("rectangle.stack"), QStringLiteral("view-multiple-objects") },
        { QStringLiteral("checkmark.rectangle.stack"), QStringLiteral("edit-select-all") },
        { QStringLiteral("rectangle.3.group"), QStringLiteral("view-grid") },
        { QStringLiteral("rectangle.on.rectangle"), QStringLiteral("edit-duplicate") },
        { QStringLiteral("rectangle.2.swap"), QStringLiteral("document-swap") },
        { QStringLiteral("photo"), QStringLiteral("insert-image") },
        { QStringLiteral("photo.badge.checkmark"), QStringLiteral("insert-image") },
        { QStringLiteral("photo.badge.exclamationmark"), QStringLiteral("image-missing") },
        { QStringLiteral("rectangle.fill"), QStringLiteral("draw-rectangle") },
        { QStringLiteral("circle.fill"), QStringLiteral("draw-circle") },
        { QStringLiteral("square.on.square.dashed"), QStringLiteral("draw-rectangle-rounded") },
        { QStringLiteral("arrow.turn.right.up"), QStringLiteral("go-up") },
        { QStringLiteral("arrow.right.circle"), QStringLiteral("go-next") },
        { QStringLiteral("arrow.up.right"), QStringLiteral("gnumeric-link-external") },
        { QStringLiteral("character"), QStringLiteral("draw-text") },
        { QStringLiteral("dial.high"), QStringLiteral("format-text-bold") },
        { QStringLiteral("paintbrush.pointed"), QStringLiteral("draw-brush") },
        { QStringLiteral("paintpalette"), QStringLiteral("color-management") },
        { QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left") },
        { QStringLiteral("text.alignright"), QStringLiteral("format-justify-right") },
        { QStringLiteral("photo.on.rectangle"), QStringLiteral("insert-image") },
        { QStringLiteral("photo.stack"), QStringLiteral("view-preview") },
        // View and navigation.
        { QStringLiteral("eye"), QStringLiteral("view-visible") },
        { QStringLiteral("magnifyingglass"), QStringLiteral("zoom-original") },
        { QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoom-in") },
        { QStringLiteral("minus.magnifyingglass"), QStringLiteral("zoom-out") },
        { QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("zoom-fit-best") },
        { QStringLiteral("chevron.left"), QStringLiteral("go-previous") },
        { QStringLiteral("chevron.right"), QStringLiteral("go-next") },
        { QStringLiteral("sidebar.trailing"), QStringLiteral("sidebar-expand-right") },
        { QStringLiteral("app.badge"), QStringLiteral("cloud-upload") },
        // The publish form's rows and the metadata import sheet.
        { QStringLiteral("macbook.and.iphone"), QStringLiteral("computer-laptop") },
        { QStringLiteral("number.square"), QStringLiteral("format-list-ordered") },
        { QStringLiteral("cloud"), QStringLiteral("cloudstatus") },
        { QStringLiteral("ruler"), QStringLiteral("measure") },
        { QStringLiteral("storefront"), QStringLiteral("amarok_cart_view") },
        { QStringLiteral("checkmark.circle"), QStringLiteral("emblem-checked") },
        { QStringLiteral("lock.fill"), QStringLiteral("lock") },
        // Welcome window.
        { QStringLiteral("plus.square"), QStringLiteral("list-add") },
        { QStringLiteral("folder"), QStringLiteral("folder-open") },
        { QStringLiteral("book"), QStringLiteral("documentation") },
        { QStringLiteral("clock.arrow.circlepath"), QStringLiteral("document-open-recent") },
        { QStringLiteral("folder.badge.plus"), QStringLiteral("folder-new") },
        // Languages and the linked screenshots folder.
        { QStringLiteral("folder.badge.gear"), QStringLiteral("folder-sync") },
        { QStringLiteral("xmark.circle"), QStringLiteral("dialog-cancel") },
        { QStringLiteral("arrow.turn.down.right"), QStringLiteral("format-indent-more") },
        // Device handles.
        { QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), QStringLiteral("transform-move") },
        { QStringLiteral("arrow.clockwise"), QStringLiteral("object-rotate-right") },
        { QStringLiteral("rotate.3d"), QStringLiteral("transform-rotate") },
        { QStringLiteral("view.3d"), QStringLiteral("perspective") },
        // Devices.
        { QStringLiteral("iphone"), QStringLiteral("smartphone") },
        { QStringLiteral("ipad"), QStringLiteral("tablet") },
        { QStringLiteral("laptopcomputer"), QStringLiteral("computer-laptop") },
        { QStringLiteral("applewatch"), QStringLiteral("chronometer") },
        { QStringLiteral("tv"), QStringLiteral("video-television") },
        { QStringLiteral("cube"), QStringLiteral("draw-cuboid") },
        { QStringLiteral("rectangle.topthird.inset.filled"), QStringLiteral("view-split-top-bottom") },
        // Template chooser destinations.
        { QStringLiteral("smartphone"), QStringLiteral("smartphone") },
        { QStringLiteral("macbook"), QStringLiteral("computer-laptop") },
        { QStringLiteral("appletv"), QStringLiteral("video-television") },
        { QStringLiteral("visionpro"), QStringLiteral("view-visible") },
        { QStringLiteral("rectangle.dashed"), QStringLiteral("select-rectangular") },
        { QStringLiteral("square.dashed"), QStringLiteral("select-rectangular") },
        // The template chooser.
        { QStringLiteral("star"), QStringLiteral("rating") },
        { QStringLiteral("star.slash"), QStringLiteral("rating-unrated") },
        { QStringLiteral("clock"), QStringLiteral("clock") },
        { QStringLiteral("plus.circle"), QStringLiteral("list-add") },
        { QStringLiteral("person.crop.rectangle.stack"), QStringLiteral("folder-templates") },
    };
    // Returned by reference, so a lookup copies nothing; the hash lives until static objects are
    // destroyed at exit. Being const, it cannot gain a row when someone asks for a missing key.
    return names;
}

} // namespace

// Desktops without a theme of their own (and the offscreen test platform) still find the
// bundled theme in the system's icon folders.

void SymbolIcons::useBundledTheme()
{
    // The initialiser of a local static runs once, so the first call does the set-up and each
    // later one costs a check. A theme that is changed afterwards by other code is therefore left
    // alone. The first call has to come after the application object exists: Qt learns the
    // desktop's theme name through it, and an earlier call would see an empty name, choose breeze
    // and keep it in place of the desktop's own theme.
    static const bool done = [] {
        // Starts from the list Qt already has, because setThemeSearchPaths() replaces the whole
        // list: the folders the platform supplied would otherwise be lost.
        QStringList paths = QIcon::themeSearchPaths();
        // Finds each existing "icons" directory under the generic data locations, the user's own
        // before the system's. LocateDirectory is needed because locateAll() looks for files by
        // default and would pass over these. With no such directory the result is empty and the
        // loop below adds nothing.
        const QStringList systemFolders = QStandardPaths::locateAll(
            QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString &folder : systemFolders) {
            // Keeps a folder from being searched twice and leaves those already listed in their
            // places, ahead of the additions. With "/usr/share/icons" in the list and both
            // "/home/user/.local/share/icons" and "/usr/share/icons" found, just the first is
            // appended, at the end. The comparison is of the text, so another spelling of the same
            // folder counts as a new one.
            if (!paths.contains(folder))
                paths.append(folder);
        }
        // Set once with the finished list rather than folder by folder, since Qt drops what it has
        // already looked up whenever the paths change.
        QIcon::setThemeSearchPaths(paths);
        // A theme that the desktop has named stays, so the icons match those of other programs;
        // breeze steps in as the main theme only where there is no name at all.
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("breeze"));
        // Qt turns to the fallback for names that the main theme and its parents lack, and the
        // table has names outside the freedesktop standard set, such as "draw-cuboid". A fallback
        // of hicolor counts as none: it is the base theme where applications install their own
        // icons, and it seldom holds action icons. So a desktop with its own theme and hicolor
        // behind it keeps the theme and gets breeze behind it, while one that names some other
        // fallback keeps both.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        // The value means nothing; the static needs one so that its initialiser has something to
        // set.
        return true;
    }();
    Q_UNUSED(done);
}

// Reads the table without touching QIcon, so it needs no application object and does not start the
// theme set-up. A name in the answer shows that the table knows the symbol, not that an installed
// theme has a picture for it.
QString SymbolIcons::themeName(const QString &symbolName)
{
    // value() gives a null string for a key that is not there: "cube" yields "draw-cuboid", "Cube"
    // yields nothing. themeIcon() takes an empty name to mean an unknown symbol, so a row with an
    // empty theme name would be the same as no row.
    return table().value(symbolName);
}

// Lists each symbol once, even one that has two rows in the table. The list is the caller's own
// copy, and changing it leaves the table as it was.
QStringList SymbolIcons::symbolNames()
{
    QStringList names = table().keys();
    // A QHash gives its keys in an order that can differ from one run to the next, so sorting is
    // what makes the result repeatable. The order is by character code, with digits before letters
    // and the dot before both: "1.circle" and "2.circle" come first, then "angle", and "app.badge"
    // comes before "appletv".
    names.sort();
    return names;
}

// The full path from symbol to picture: "trash" becomes "edit-delete" in the table, and QIcon
// looks for that name in the current theme and then in the fallback. The icon follows the
// desktop's theme, so the same symbol can look different on two machines. As it works with QIcon's
// process-wide settings, it belongs on the main thread, after the application object is made.
QIcon SymbolIcons::themeIcon(const QString &symbolName)
{
    const QString name = themeName(symbolName);
    // An unknown symbol ends here with a null icon, which callers can test with isNull(). It
    // returns before the set-up, so a wrong name neither changes the theme settings nor uses up
    // their one run.
    if (name.isEmpty())
        return {};
    // Has to precede fromTheme(), which searches with the paths and theme names in force at that
    // moment: without it, the first icon asked for on a desktop with no theme would be looked up
    // before breeze was chosen. Done here, it spares callers a start-up step of their own.
    useBundledTheme();
    return QIcon::fromTheme(name);
}
