/*
 * Exercises the template chooser sheet, its cards' preview strip and the blank canvas drawing with
 * synthetic events sent straight to the widgets. The sheet's fixture supplies a catalog built in
 * memory, reports no thumbnails, and records creations, cancels and folder reveals through
 * callbacks that write to its members. A test seeds those members, calls makeSheet(), then brings
 * the catalog in by showing the sheet and turning the event loop, or at once with finishLoading().
 * The strip's fixture collects delayed actions for the test to run itself, and animations are
 * moved with setCurrentTime(), so these checks wait on no real clock.
 */
#include "ChooserCatalogFixtures.h"
#include "templates/ui/TemplateChooserCards.h"
#include "templates/ui/TemplateChooserSheet.h"
#include "templates/ui/TemplateChooserSidebarRow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Delivers one left-button event to the widget's centre. sendEvent() calls the handlers before it
// returns, so a test can check the outcome on the next line.
void sendMouse(QWidget *widget, QEvent::Type type)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // The fifth argument is the button that caused the event, the sixth the buttons still held
    // after it. On release the left button is the cause but is no longer down, hence NoButton.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Both halves land on the same point inside the widget, so a handler that acts on release still
// finds the pointer over it.
void click(QWidget *widget)
{
    sendMouse(widget, QEvent::MouseButtonPress);
    sendMouse(widget, QEvent::MouseButtonRelease);
}

// As the window system delivers one: press, release, double click, release.
void doubleClick(QWidget *widget)
{
    click(widget);
    sendMouse(widget, QEvent::MouseButtonDblClick);
    sendMouse(widget, QEvent::MouseButtonRelease);
}

// Sends the press alone, without a release. It goes to the given widget whether or not that widget
// has focus.
void keyClick(QWidget *widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The built-in sets cover the cases the tests need: "phones" mixes two iPhone templates with an
// iPad one, "free" holds a template made for no size, and "set-10" comes before "set-2" so that
// sorting has something to put right. That is four sets, or five with the user's own.
VXTemplateCatalog catalog(bool withUserSet)
{
    VXTemplateCatalog result;
    result.templates = { templ("phone-0", QStringList { "app_store_iphone_medium" }),
        templ("phone-1", QStringList { "app_store_iphone_medium" }),
        templ("tablet-0", QStringList { "app_store_ipad" }), templ("free-0", std::nullopt) };
    result.sets
        = { set("phones", "Phones", { "phone-0", "phone-1", "tablet-0" }), set("free", "Free Size", { "free-0" }),
              set("set-10", "Set 10", { "phone-0" }), set("set-2", "Set 2", { "phone-1" }) };
    if (withUserSet) {
        result.templates.push_back(templ("mine-0", QStringList { "app_store_mac" }, TemplateSource::user));
        result.sets.push_back(set("mine", "Mine", { "mine-0" }));
    }
    return result;
}

// One call of the sheet's create callback. The number of sets shows which catalog came with the
// plan: 0 before loading, 5 after loading with the user set.
struct Created {
    TemplateCreationPlan plan;
    qsizetype catalogSets = 0;
};

class TemplateChooserSheetTest : public ::testing::Test
{
protected:
    // Seeded before makeSheet() and read back afterwards, because the sheet's changes to the
    // favorites are written here.
    QSet<QString> favorites;
    // Like extraPhoneSets, this is read when the catalog loads, not when the sheet is built, so it
    // has to be set before loading.
    bool withUserSet = true;
    // iPhone sets beyond the catalog's, so the grid runs past the sheet's height.
    int extraPhoneSets = 0;
    int loads = 0;
    int cancels = 0;
    int folderReveals = 0;
    std::vector<Created> created;
    // Declared before the sheet because members are destroyed in reverse order: the sheet goes
    // first, while the window and the records its callbacks write to still exist.
    QWidget window;
    std::unique_ptr<TemplateChooserSheet> sheet;

    // Builds the sheet without loading anything. The callbacks capture the fixture, so whatever
    // the sheet does later shows up in the members above.
    void makeSheet()
    {
        TemplateChooserSheet::Services services;
        services.loadCatalog = [this] {
            ++loads;
            VXTemplateCatalog loaded = catalog(withUserSet);
            // The extra sets all point at "phone-0", so they fit the iPhone destination without
            // adding any templates.
            for (int i = 0; i < extraPhoneSets; ++i)
                loaded.sets.push_back(
                    set(QStringLiteral("more-%1").arg(i), QStringLiteral("More %1").arg(i), { "phone-0" }));
            return loaded;
        };
        services.favorites = favoriteStore(favorites);
        // No set has a picture here. A strip that has asked and got nothing still counts as having
        // read its thumbnails, which the scrolling test relies on.
        services.thumbnail = [](const QString &) { return std::optional<QImage>(); };
        services.openTemplatesFolder = [this] { ++folderReveals; };
        sheet = std::make_unique<TemplateChooserSheet>(
            [this](const TemplateCreationPlan &plan, const VXTemplateCatalog &used) {
                created.push_back({ plan, qsizetype(used.sets.size()) });
            },
            [this] { ++cancels; }, std::move(services), &window);
    }

    // Searches all descendants by type and object name, and gives null if either does not match.
    template <typename T> T *find(const QString &name) const { return sheet->findChild<T *>(name); }
    // Titles of the cards now in the grid, in the sheet's order. The "Start from scratch" card is
    // not among them; it is reached through scratchCard().
    QStringList cardTitles() const
    {
        QStringList titles;
        for (auto *card : sheet->setCards())
            titles << card->title();
        return titles;
    }
    // Finds a card in the grid as it stands now; null when the chosen sidebar entry does not list
    // that set.
    TemplateChooserSetCard *card(const QString &id) const
    {
        for (auto *candidate : sheet->setCards()) {
            if (candidate->setID() == id)
                return candidate;
        }
        return nullptr;
    }
    // Separators become "-", so one list comparison covers the grouping of the menu as well as its
    // texts.
    QStringList menuTexts(TemplateChooserSetCard *setCard) const
    {
        std::unique_ptr<QMenu> menu(setCard->makeContextMenu(nullptr));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    // Runs the matching action while the menu is still alive. The loop goes on reading the menu's
    // actions after the match, so the menu has to outlast a handler that takes the card out of the
    // grid. A text that matches nothing triggers nothing.
    void trigger(TemplateChooserSetCard *setCard, const QString &text)
    {
        std::unique_ptr<QMenu> menu(setCard->makeContextMenu(nullptr));
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                action->trigger();
        }
    }
};

} // namespace

// Follows the sheet from before its first show, when it has no catalog, through the load and a
// second show that must not load again.
TEST_F(TemplateChooserSheetTest, ShowingLoadsOnceAndTheFooterWorksBeforeThat)
{
    makeSheet();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(find<QLabel>("templateChooser.status")->text(), "\u201CStart from scratch\u201D is selected");
    auto *create = find<QAbstractButton>("templateChooser.create");
    ASSERT_TRUE(create->isEnabled());
    // Creating while loading hands over a medium iPhone from scratch.
    create->click();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_FALSE(created[0].plan.templateSet);
    EXPECT_EQ(created[0].plan.blankPresetIDs, QStringList { "app_store_iphone_medium" });
    // The catalog handed over is still empty, as nothing has been loaded; a plan from scratch
    // needs no sets.
    EXPECT_EQ(created[0].catalogSets, 0);

    sheet->show();
    EXPECT_EQ(loads, 0); // on the next turn
    // The turn limit makes a load that never comes fail the check below instead of hanging the
    // test.
    for (int turn = 0; turn < 10 && loads == 0; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(loads, 1);
    // Showing the sheet again could queue another load, so the event loop gets a turn before the
    // count is checked once more.
    sheet->hide();
    sheet->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(find<TemplateChooserSidebarRow>("templateChooser.sidebar.iOS App")->isChecked(), true);
    EXPECT_EQ(find<QLabel>("templateChooser.header.title")->text(), "iOS App");
    // Finder order: Set 2 before Set 10; the free-size set is only under Custom, Mine only under My Templates.
    EXPECT_EQ(cardTitles(), (QStringList { "Phones", "Set 2", "Set 10" }));
    EXPECT_EQ(find<QLabel>("templateChooser.header.count")->text(), "3 templates");
    // The card shows what creating it would make: the phones, not the tablet.
    EXPECT_EQ(card("phones")->detail(), "2 Artboards");
    // "Set 2" holds one phone template, which covers the singular wording.
    EXPECT_EQ(card("set-2")->detail(), "1 Artboard");
    EXPECT_EQ(card("set-2")->findChild<QLabel *>("templateChooser.card.detail")->font().pointSizeF(), 12);
    EXPECT_TRUE(sheet->scratchCard()->isSelected());
}

// The sidebar's entries in order, each with its trailing count or text; the count sits at
// the row's trailing edge, 12 in, quieter than the title.
TEST_F(TemplateChooserSheetTest, SidebarRowsShowTheirCountsAtTheTrailingEdge)
{
    // One favorite here and one set of the user's give both "My Templates" and "Favorites" a count
    // of 1.
    favorites = { "set-2" };
    makeSheet();
    // Brings the catalog in before returning, so the rows already have their final counts when the
    // sheet is first shown.
    sheet->finishLoading();
    sheet->resize(960, 640);
    sheet->show();
    using Style = TemplateChooserSidebarRow::TrailingStyle;
    struct Row {
        const char *key;
        const char *title;
        const char *trailing;
        Style style;
        bool enabled;
    };
    // The order matters, since the rows are compared by position with the widgets found in the
    // sidebar. "Recent" is the one entry that is disabled, and it shows a dash in the fainter
    // style instead of a count.
    const Row rows[] = {
        { "iOS App", "iOS App", "", Style::secondary, true },
        { "Mac App", "Mac App", "", Style::secondary, true },
        { "Apple Vision Pro", "Apple Vision Pro", "", Style::secondary, true },
        { "Apple TV", "Apple TV", "", Style::secondary, true },
        { "Google Play", "Google Play", "", Style::secondary, true },
        { "Custom", "Custom", "", Style::secondary, true },
        { "myTemplates", "My Templates", "1", Style::secondary, true },
        { "favorites", "Favorites", "1", Style::secondary, true },
        { "recent", "Recent", "\u2014", Style::tertiary, false },
    };
    auto *sidebar = find<QWidget>("templateChooser.sidebar");
    const auto shown = sidebar->findChildren<TemplateChooserSidebarRow *>();
    // Has to stop the test on a mismatch, because the loop indexes the expected rows by the number
    // of widgets found.
    ASSERT_EQ(shown.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(shown[i]->objectName(), QStringLiteral("templateChooser.sidebar.") + row.key);
        EXPECT_EQ(shown[i]->text(), row.title);
        EXPECT_EQ(shown[i]->trailing(), row.trailing);
        EXPECT_EQ(shown[i]->trailingStyle(), row.style);
        EXPECT_EQ(shown[i]->isEnabled(), row.enabled);
        EXPECT_EQ(shown[i]->width(), 200 - 2 * 4) << "inset by 4 in the sidebar";
    }

    auto *mine = find<TemplateChooserSidebarRow>("templateChooser.sidebar.myTemplates");
    // Black text on opaque white gives the gray levels below a fixed meaning, whatever palette the
    // platform uses: 255 is background and 0 is text at full strength.
    QPalette palette = mine->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    mine->setPalette(palette);
    mine->setAutoFillBackground(true);
    const QImage picture = mine->grab().toImage();
    // Looks for the count's pixels in the last 40 columns. Anything lighter than 200 is taken for
    // a soft glyph edge and skipped. In a row 192 wide the rightmost dark column must fall between
    // 175 and 180; if nothing is drawn, it stays at -1 and fails the lower bound.
    int last = -1;
    int darkestCount = 255;
    for (int x = picture.width() - 40; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            const int gray = qGray(picture.pixel(x, y));
            if (gray < 200) {
                last = std::max(last, x);
                darkestCount = std::min(darkestCount, gray);
            }
        }
    }
    // The digit's own side bearing aside.
    EXPECT_LE(last, picture.width() - 12) << "the count ends 12 before the row's edge";
    EXPECT_GE(last, picture.width() - 12 - 5) << "the count ends 12 before the row's edge";
    // Text in the title's full black would come close to 0, so a darkest pixel above 60 shows that
    // the count is drawn paler.
    EXPECT_GT(darkestCount, 60) << "the count is in the secondary style";

    EXPECT_EQ(find<QLabel>("templateChooser.header.title")->font().pointSizeF(), 22);
    EXPECT_TRUE(find<QLabel>("templateChooser.header.title")->font().bold());
}

// A single click may only move the selection. A double click arrives as a click followed by a
// second press, so it selects the card first and must then create exactly once, despite its two
// releases.
TEST_F(TemplateChooserSheetTest, ClickingSelectsAndDoubleClickingCreatesThatSet)
{
    makeSheet();
    sheet->finishLoading();
    sheet->resize(960, 640);
    sheet->show();
    auto *phones = card("phones");
    click(phones);
    EXPECT_TRUE(phones->isSelected());
    EXPECT_FALSE(sheet->scratchCard()->isSelected());
    EXPECT_EQ(find<QLabel>("templateChooser.status")->text(), "\u201CPhones\u201D is selected");
    EXPECT_TRUE(created.empty());

    doubleClick(card("set-2"));
    ASSERT_EQ(created.size(), 1u);
    ASSERT_TRUE(created[0].plan.templateSet);
    EXPECT_EQ(created[0].plan.templateSet->id, "set-2");
    // After loading, the create callback gets the loaded catalog: the four built-in sets and the
    // user's.
    EXPECT_EQ(created[0].catalogSets, 5);
    EXPECT_TRUE(card("set-2")->isSelected());

    doubleClick(sheet->scratchCard());
    ASSERT_EQ(created.size(), 2u);
    EXPECT_FALSE(created[1].plan.templateSet);
}

TEST_F(TemplateChooserSheetTest, ReturnCreatesOnlyWhenEnabledAndEscapeCancels)
{
    // Without the user's set "My Templates" has nothing to list, which brings up the empty page
    // and disables Create.
    withUserSet = false;
    makeSheet();
    sheet->finishLoading();
    sheet->show();
    find<TemplateChooserSidebarRow>("templateChooser.sidebar.myTemplates")->click();
    // isVisibleTo() asks whether the page would show inside the sheet, apart from whether the
    // sheet's own window is on screen.
    EXPECT_EQ(find<QWidget>("templateChooser.myTemplatesEmpty")->isVisibleTo(sheet.get()), true);
    EXPECT_FALSE(find<QAbstractButton>("templateChooser.create")->isEnabled());
    EXPECT_TRUE(find<QLabel>("templateChooser.status")->text().isEmpty());
    // The key goes to the sheet and not to the button, so the sheet itself has to respect the
    // disabled state.
    keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_TRUE(created.empty());
    find<QAbstractButton>("templateChooser.myTemplatesEmpty.openFolder")->click();
    EXPECT_EQ(folderReveals, 1);

    // Back at an entry with something to create, the same key works again, so the earlier silence
    // came from the disabled state.
    find<TemplateChooserSidebarRow>("templateChooser.sidebar.iOS App")->click();
    keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(created.size(), 1u);
    keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(sheet->isVisible()); // the presenter closes it
}

TEST_F(TemplateChooserSheetTest, MyTemplatesListsUserSetsWithTheFolderButtonAndFinderItem)
{
    makeSheet();
    sheet->finishLoading();
    sheet->show();
    EXPECT_EQ(find<TemplateChooserSidebarRow>("templateChooser.sidebar.myTemplates")->trailing(), "1");
    find<TemplateChooserSidebarRow>("templateChooser.sidebar.myTemplates")->click();
    EXPECT_EQ(cardTitles(), QStringList { "Mine" });
    // The trailing dot leads over to the folder button that follows the count here; other entries
    // show the count without it.
    EXPECT_EQ(find<QLabel>("templateChooser.header.count")->text(), "1 template ·");
    auto *folder = find<QToolButton>("templateChooser.header.openFolder");
    EXPECT_TRUE(folder->isVisibleTo(sheet.get()));
    folder->click();
    EXPECT_EQ(folderReveals, 1);
    // A user's set gets the extra item behind a separator, while a built-in card, checked at the
    // end, offers just the favorite toggle.
    EXPECT_EQ(menuTexts(card("mine")), (QStringList { "Favorite", "-", "Show in Files" }));
    trigger(card("mine"), "Show in Files");
    // The header's button and the card's menu item go through the same service, so one counter
    // tracks both.
    EXPECT_EQ(folderReveals, 2);
    // A Mac-only user set falls through to the Mac destination.
    doubleClick(card("mine"));
    ASSERT_EQ(created.size(), 1u);
    ASSERT_TRUE(created[0].plan.templateSet);
    // "mine-0" is made for the Mac size alone. A plan for an iPhone size would have dropped it and
    // held no items.
    EXPECT_EQ(created[0].plan.templateSet->items.size(), 1u);

    find<TemplateChooserSidebarRow>("templateChooser.sidebar.iOS App")->click();
    EXPECT_FALSE(find<QToolButton>("templateChooser.header.openFolder")->isVisibleTo(sheet.get()));
    EXPECT_EQ(menuTexts(card("phones")), QStringList { "Favorite" });
}

TEST_F(TemplateChooserSheetTest, UnfavoritingTheLastFavoriteFromItsCardEmptiesFavorites)
{
    // "gone" names no set in the catalog, so loading has to remove it from the stored favorites.
    favorites = { "set-2", "gone" };
    makeSheet();
    sheet->finishLoading();
    sheet->show();
    EXPECT_EQ(favorites, QSet<QString> { "set-2" }); // a vanished set drops out
    auto *favoritesRow = find<TemplateChooserSidebarRow>("templateChooser.sidebar.favorites");
    ASSERT_TRUE(favoritesRow->isEnabled());
    favoritesRow->click();
    EXPECT_EQ(cardTitles(), QStringList { "Set 2" });
    // Selecting the card first means that its removal also takes the selection away, which must
    // then fall back to the scratch card.
    click(card("set-2"));
    EXPECT_EQ(menuTexts(card("set-2")), QStringList { "Unfavorite" });
    // The card whose menu removes it goes away safely: out of the grid at once, but
    // deleted only once its menu's action has returned.
    QPointer<TemplateChooserSetCard> sender = card("set-2");
    trigger(sender, "Unfavorite");
    EXPECT_TRUE(cardTitles().isEmpty());
    // Checked with ASSERT because the next line uses the card; the QPointer turns null as soon as
    // the card is deleted.
    ASSERT_TRUE(sender) << "deleted while its own menu action ran";
    EXPECT_FALSE(sender->isVisible());
    // Deferred deletions wait for an event loop, and none is running in the test, so they are
    // delivered here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sender) << "left behind";
    EXPECT_TRUE(favorites.isEmpty());
    EXPECT_TRUE(sheet->scratchCard()->isSelected());
    EXPECT_FALSE(favoritesRow->isEnabled());
    // The emptied Favorites page stays open with its row disabled, so the header has to count down
    // to zero.
    EXPECT_EQ(find<QLabel>("templateChooser.header.count")->text(), "0 templates");

    find<TemplateChooserSidebarRow>("templateChooser.sidebar.iOS App")->click();
    // The favorite is set while another entry is open, so the Favorites row has to update without
    // being visited.
    trigger(card("phones"), "Favorite");
    EXPECT_EQ(favorites, QSet<QString> { "phones" });
    EXPECT_TRUE(favoritesRow->isEnabled());
    EXPECT_EQ(favoritesRow->trailing(), "1");
}

namespace {

// Entries with a width-to-height ratio alone, no ID or picture, since the offset calculation is
// tested on its own.
std::vector<SetPreviewStrip::ThumbEntry> entries(std::initializer_list<double> ratios)
{
    std::vector<SetPreviewStrip::ThumbEntry> result;
    for (double ratio : ratios)
        result.push_back({ QString(), std::nullopt, ratio });
    return result;
}

// A strip whose pictures come from a table and whose delayed work waits in a list until the test
// runs it.
class SetPreviewStripTest : public ::testing::Test
{
protected:
    QHash<QString, QImage> thumbnails;
    std::vector<std::function<void()>> scheduled;
    // Looks the picture up at the moment the strip asks, so a test can add one later and announce
    // it with thumbnailDidGenerate().
    SetPreviewStrip strip { [this](const QString &id) -> std::optional<QImage> {
        if (!thumbnails.contains(id))
            return std::nullopt;
        return thumbnails.value(id);
    } };

    void SetUp() override
    {
        // Takes the place of a real timer and checks the delay of each request: a nudge is meant
        // to let go after 150 ms.
        strip.setScheduler([this](int ms, std::function<void()> action) {
            EXPECT_EQ(ms, 150);
            scheduled.push_back(std::move(action));
        });
        strip.resize(320, 180);
    }
    // Empties the list before running anything, so an action that schedules another adds to a
    // fresh list and not to the one being walked.
    void runScheduled()
    {
        auto actions = std::exchange(scheduled, {});
        for (auto &action : actions)
            action();
    }
};

} // namespace

// Four thumbnails 100 wide have three gaps of 6 and 20 of padding. Index 1 moves the row by one
// thumbnail and its gap, -106. Index 2 would need -212, but the row may go no further than 300 -
// 438 = -138, so indexes 2 and 3 share that offset. An empty row stays at 0 even for an index it
// does not have.
TEST(SetPreviewStripOffset, TheRowStopsAtItsEnds)
{
    const struct {
        std::vector<SetPreviewStrip::ThumbEntry> entries;
        int index;
        double expected;
    } rows[] = {
        { {}, 3, 0 },
        // Narrower than the strip: never moves.
        { entries({ 0.5, 0.5 }), 0, 0 },
        { entries({ 0.5, 0.5 }), 1, 0 },
        // Widths 100 each at t = 200: content 4 × 100 + 20 + 18 = 438 in 300.
        { entries({ 0.5, 0.5, 0.5, 0.5 }), 0, 0 },
        { entries({ 0.5, 0.5, 0.5, 0.5 }), 1, -106 },
        { entries({ 0.5, 0.5, 0.5, 0.5 }), 2, -138 },
        { entries({ 0.5, 0.5, 0.5, 0.5 }), 3, -138 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_DOUBLE_EQ(SetPreviewStrip::galleryOffset(row.entries, row.index, 300, 200), row.expected);
    }
}

// Nothing is drawn or paged between setting the three items and the first checks, so asking for
// the entries must itself bring in the thumbnails. A picture 200 by 400 gives a ratio of 0.5;
// without one, the entry falls back to 0.5625, which is 9:16. Repeated IDs keep separate entries.
TEST_F(SetPreviewStripTest, EntriesFollowTheItemsAndTakeGeneratedThumbnails)
{
    strip.setTemplateSet(set("s", "Set", {}));
    EXPECT_TRUE(strip.entries().empty());
    strip.step(true); // nothing to page
    EXPECT_TRUE(scheduled.empty());

    thumbnails.insert("a", QImage(200, 400, QImage::Format_ARGB32));
    strip.setTemplateSet(set("s", "Set", { "a", "b", "b" }));
    ASSERT_EQ(strip.entries().size(), 3u);
    EXPECT_DOUBLE_EQ(strip.entries()[0].aspectRatio, 0.5);
    EXPECT_DOUBLE_EQ(strip.entries()[1].aspectRatio, 0.5625);
    EXPECT_FALSE(strip.entries()[1].image);

    thumbnails.insert("b", QImage(300, 300, QImage::Format_ARGB32));
    strip.thumbnailDidGenerate("b");
    EXPECT_DOUBLE_EQ(strip.entries()[1].aspectRatio, 1.0);
    EXPECT_TRUE(strip.entries()[1].image);
    EXPECT_FALSE(strip.entries()[2].image); // only the first of the same id
    // An ID that the set does not contain is ignored.
    strip.thumbnailDidGenerate("unknown");

    strip.step(true);
    EXPECT_EQ(strip.galleryIndex(), 1);
    // Changing the device category or the set returns to the first thumbnail, so an index from the
    // old row is not carried into the new one.
    strip.setDeviceCategory(TemplateChooserDeviceCategory::ipad);
    EXPECT_EQ(strip.galleryIndex(), 0);
    strip.step(true);
    strip.setTemplateSet(set("s", "Set", { "a", "b" }));
    EXPECT_EQ(strip.galleryIndex(), 0);
}

// With one template neither direction has anywhere to go. The row is pushed 12 the way a page
// would have moved it, left for forward and right for back, and each push schedules its own
// release. bounceOffset() is the target of the spring, so it reaches 0 as soon as the releases
// run.
TEST_F(SetPreviewStripTest, OneTemplateNudgesEitherWayAndSpringsBack)
{
    strip.setTemplateSet(set("s", "Set", { "a" }));
    strip.setFocus();
    keyClick(&strip, Qt::Key_Right);
    EXPECT_EQ(strip.galleryIndex(), 0);
    EXPECT_DOUBLE_EQ(strip.bounceOffset(), -12);
    keyClick(&strip, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(strip.bounceOffset(), 12);
    ASSERT_EQ(scheduled.size(), 2u);
    runScheduled();
    EXPECT_DOUBLE_EQ(strip.bounceOffset(), 0);
}

TEST_F(SetPreviewStripTest, ArrowsShowOnHoverAndLookQuietWhereTheyCannotMove)
{
    auto *back = strip.findChild<QToolButton *>(QStringLiteral("templateChooser.previewStrip.back"));
    auto *forward = strip.findChild<QToolButton *>(QStringLiteral("templateChooser.previewStrip.forward"));
    // isVisible() is true only for children of a widget that is shown, so the arrows could not be
    // checked on a hidden strip.
    strip.show();
    strip.setTemplateSet(set("s", "Set", {}));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&strip, &enter);
    EXPECT_TRUE(strip.isHovering());
    EXPECT_FALSE(back->isVisible()); // a set without items has no arrows

    // The pointer has not left, so the new set must bring the arrows up without another enter
    // event.
    strip.setTemplateSet(set("s", "Set", { "a", "b" }));
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(forward->isVisible());
    // The quiet look hangs on a property and not on the enabled state, since a disabled button
    // would swallow the click that makes the row nudge.
    EXPECT_FALSE(back->property("canMove").toBool());
    EXPECT_TRUE(forward->property("canMove").toBool());
    forward->click();
    EXPECT_EQ(strip.galleryIndex(), 1);
    EXPECT_TRUE(back->property("canMove").toBool());
    EXPECT_FALSE(forward->property("canMove").toBool());
    forward->click(); // still active: it nudges
    EXPECT_DOUBLE_EQ(strip.bounceOffset(), -12);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&strip, &leave);
    EXPECT_FALSE(back->isVisible());
}

// Six thumbnails of 90, five gaps of 6 and 20 of padding make the 590. A page moves the row by 90
// + 6 = 96, and two pages by 192, still short of the limit at 320 - 590 = -270, so neither target
// is cut off.
TEST_F(SetPreviewStripTest, PagingEasesInAndOutOverAThirdOfASecond)
{
    // 320 × 180: thumbnails 160 high and 90 wide, a row of 590 in 320.
    strip.setTemplateSet(set("s", "Set", { "a", "b", "c", "d", "e", "f" }));
    strip.step(true);
    QVariantAnimation *paging = strip.pagingAnimation();
    ASSERT_EQ(paging->state(), QAbstractAnimation::Running);
    EXPECT_EQ(paging->duration(), 350);
    paging->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(strip.currentOffset(), 0);
    // 70 ms is a fifth of the 350. Steady movement would have covered a fifth of the 96 by now, so
    // easing in means less; at 280 ms, four fifths, easing out means more. Halfway, the curve
    // crosses 48.
    paging->setCurrentTime(70);
    const double early = strip.currentOffset();
    EXPECT_GT(early, -96 * 0.2) << "eases in";
    paging->setCurrentTime(175);
    EXPECT_NEAR(strip.currentOffset(), -48, 0.5);
    paging->setCurrentTime(280);
    EXPECT_LT(strip.currentOffset(), -96 * 0.8) << "eases out";
    // A second page while the first is under way starts from where the row is drawn.
    paging->setCurrentTime(175);
    // The new page runs from the drawn -48 to -192. Starting from the first page's target of -96
    // instead would make the row jump.
    strip.step(true);
    EXPECT_NEAR(paging->startValue().toDouble(), -48, 0.5);
    EXPECT_DOUBLE_EQ(paging->endValue().toDouble(), -192);
    paging->setCurrentTime(350);
    EXPECT_EQ(paging->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(strip.currentOffset(), -192);
}

// Follows the drawn position through the push and its release, where bounceOffset() gives just the
// target.
TEST_F(SetPreviewStripTest, TheNudgeOvershootsOnItsSpringAndSettles)
{
    strip.setTemplateSet(set("s", "Set", { "a" }));
    strip.step(true);
    QVariantAnimation *spring = strip.bounceAnimation();
    ASSERT_EQ(spring->state(), QAbstractAnimation::Running);
    spring->setCurrentTime(0);
    EXPECT_NEAR(strip.currentOffset(), 0, 1e-9) << "from rest";
    // A damping fraction of 0.4 overshoots by e^(-0.4π/√0.84) ≈ 25 % at its first peak.
    const double peak = SetPreviewStrip::springResponse / (2 * std::sqrt(1 - 0.16)) * 1000;
    spring->setCurrentTime(int(std::lround(peak)));
    // The overshoot takes the target of -12 to about -15.05.
    EXPECT_NEAR(strip.currentOffset(), -12 * (1 + std::exp(-0.4 * std::numbers::pi / std::sqrt(0.84))), 0.05);
    // Puts the spring where it would be when the 150 ms delay runs out, already past -12. The
    // release must start from there: its target is 0 at once, yet the first drawn offset is still
    // beyond -12.
    spring->setCurrentTime(150);
    runScheduled(); // the nudge lets go and springs back from where it is
    EXPECT_DOUBLE_EQ(strip.bounceOffset(), 0);
    ASSERT_EQ(spring->state(), QAbstractAnimation::Running);
    spring->setCurrentTime(0);
    EXPECT_LT(strip.currentOffset(), -12);
    spring->setCurrentTime(spring->duration());
    EXPECT_EQ(spring->state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(strip.currentOffset(), 0);
}

// Uses a strip of its own that counts lookups. They all come back empty, so the test also shows
// that a missing picture is not asked for again on the next frame.
TEST_F(SetPreviewStripTest, ThumbnailsAreReadOnlyOnceTheStripIsDrawnOrPaged)
{
    int reads = 0;
    SetPreviewStrip counted([&](const QString &) -> std::optional<QImage> {
        ++reads;
        return std::nullopt;
    });
    counted.resize(320, 180);
    counted.setTemplateSet(set("s", "Set", { "a", "b" }));
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(counted.hasReadThumbnails());
    (void)counted.grab();
    EXPECT_EQ(reads, 2);
    (void)counted.grab();
    EXPECT_EQ(reads, 2) << "read once per set, not per frame";
    // This set is never drawn. Paging alone must read its single thumbnail, which takes the count
    // from 2 to 3.
    counted.setTemplateSet(set("s", "Set", { "c" }));
    counted.step(true);
    EXPECT_EQ(reads, 3);
}

TEST(BlankCanvasPreviewDrawing, HatchesTheCanvasInFaintStripes)
{
    BlankCanvasPreview preview;
    preview.resize(340, 191);
    const QImage image = preview.grab().toImage();
    // Stripes rise from x = -h every 34 points, 18 wide: near the bottom of a 191-high
    // canvas they cover about 14 to 32 and 48 to 66.
    const QColor base = preview.palette().color(QPalette::Base);
    // Both samples are taken two rows above the bottom edge: x = 22 lies inside the first of those
    // stripes and x = 40 in the gap after it. The gap must show the plain base color, and 22 + 34
    // = 56 falls in the next stripe, which confirms the spacing.
    const QColor inStripe = image.pixelColor(22, 189);
    const QColor between = image.pixelColor(40, 189);
    EXPECT_EQ(between.rgb(), base.rgb());
    EXPECT_NE(inStripe.rgb(), base.rgb());
    EXPECT_LT(inStripe.lightness(), base.lightness());
    EXPECT_EQ(image.pixelColor(22 + 34, 189).rgb(), inStripe.rgb());
}

TEST_F(TemplateChooserSheetTest, CardsReadTheirThumbnailsOnlyAsTheyScrollIntoView)
{
    // With the three built-in iPhone sets this makes 11 cards.
    extraPhoneSets = 8;
    makeSheet();
    sheet->resize(860, 580);
    sheet->show();
    sheet->finishLoading();
    // Asks the strips afresh on each call, so the same helper serves before and after scrolling.
    const auto unread = [this] {
        QStringList ids;
        for (auto *setCard : sheet->setCards()) {
            if (!setCard->findChild<SetPreviewStrip *>()->hasReadThumbnails())
                ids << setCard->setID();
        }
        return ids;
    };
    // Laying out and painting take turns of the event loop, and painting is what makes a strip
    // read its thumbnails.
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    // Kept as a snapshot from before scrolling. It must hold some cards but not all of them, or
    // the rest of the test would prove nothing.
    const QStringList belowTheFold = unread();
    ASSERT_FALSE(belowTheFold.isEmpty()) << "every card read its thumbnails before it was in view";
    ASSERT_LT(belowTheFold.size(), sheet->setCards().size()) << "the cards in view read theirs";

    auto *scroll = find<QScrollArea>("templateChooser.cards");
    // Jumps straight to the end, so cards in the middle can be passed without ever being painted.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    // Those now in view have read theirs; those scrolled past never came into view.
    int cameIntoView = 0;
    for (auto *setCard : sheet->setCards()) {
        if (!belowTheFold.contains(setCard->setID()))
            continue;
        // The visible region leaves out what the scroll area clips, so it is empty for a card
        // outside the viewport.
        const bool inView = !setCard->visibleRegion().isEmpty();
        cameIntoView += inView;
        EXPECT_EQ(unread().contains(setCard->setID()), !inView) << setCard->setID().toStdString();
    }
    // Without this the loop would also pass if no further card had come into view and none had
    // read anything.
    EXPECT_GT(cameIntoView, 0);
}
