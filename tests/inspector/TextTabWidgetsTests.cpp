/*
 * Checks the small widgets of the text tab: the shadow editor's value rules and its form, the row
 * of one text block with its rename field, and the font family browser. The widgets hold no data
 * of their own here. Each test hands them getters and setters bound to locals, so it can change a
 * value behind the widget and see what comes back through the setter. Input arrives as key events,
 * button clicks or hand-emitted signals, and most checks need no event loop. The exceptions show a
 * window, and the form's typing test also needs that window active for keyboard focus.
 */
#include "inspector/text/ui/InspectorFontFamilyBrowserSheet.h"
#include "inspector/text/ui/ShadowEditorPopover.h"
#include "inspector/text/ui/TextBlockRow.h"
#include "tests/support/TextStyleExpectations.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Field = ShadowEditorPopover::Field;

// Delivers the press before returning, so the caller can check the effect on the next line. The
// event goes straight to the target whether or not it has focus. It may live on the stack because
// sendEvent takes no ownership, which postEvent would.
void pressKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
}

} // namespace

// Near white still counts as white: 0.995 in all three channels passes, while a single channel at
// 0.98 is enough to read as black. A channel that is not a number also falls back to black.
TEST(ShadowEditorRules, TheColourReadsAsBlackOrWhiteAndKeepsItsOpacity)
{
    using Choice = ShadowEditorPopover::Choice;
    const struct {
        Color color;
        Choice choice;
    } cases[] = {
        { Color::rgba(0, 0, 0, 0.5), Choice::black },
        { Color::rgba(0.995, 0.995, 0.995, 1), Choice::white },
        { Color::rgba(0.98, 1, 1, 1), Choice::black },
        { Color::rgba(1, 0, 0, 1), Choice::black }, // another hue shows as black
        { Color::rgba(std::nan(""), 0, 0, 1), Choice::black },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.color.r);
        EXPECT_EQ(ShadowEditorPopover::choiceOf(c.color), c.choice);
    }
    // The choice replaces red, green and blue and leaves alpha alone, so a bluish colour at 0.25
    // becomes black at 0.25.
    EXPECT_EQ(ShadowEditorPopover::withChoice(Color::rgba(0, 0, 0, 0.5), Choice::white), Color::rgba(1, 1, 1, 0.5));
    EXPECT_EQ(
        ShadowEditorPopover::withChoice(Color::rgba(0.3, 0.2, 1, 0.25), Choice::black), Color::rgba(0, 0, 0, 0.25));
    EXPECT_EQ(ShadowEditorPopover::opacityPercent(Color::rgba(0, 0, 0, 0.5)), 50);
    // One unreadable channel makes the opacity read 100, even though the alpha beside it is a
    // valid 0.5.
    EXPECT_EQ(ShadowEditorPopover::opacityPercent(Color::rgba(0, std::nan(""), 0, 0.5)), 100);
}

// The editor's row labels read as subheadlines in the secondary colour.
TEST(ShadowEditorRules, TheRowLabelsAreSecondarySubheadlines)
{
    // Both callbacks capture this local by reference, so it is declared before the editor and
    // outlives it.
    VXTextShadow shadow { Color::rgba(0, 0, 0, 0.5), 6, 1, 2 };
    ShadowEditorPopover editor(0, { [&] { return shadow; }, [&](const VXTextShadow &written) { shadow = written; } });
    const auto labels = editor.findChildren<QLabel *>(QStringLiteral("inspector.text.shadowEditor.label"));
    QStringList texts;
    for (const QLabel *label : labels) {
        texts << label->text();
        EXPECT_TRUE(hasTextStyle(label, { "inspector.text.shadowEditor.label", TextStyles::Style::subheadline, true }))
            << label->text().toStdString();
    }
    // The comparison also guards the loop above: if no label matched the object name, the loop
    // would check nothing and pass, but the empty list would fail here.
    EXPECT_EQ(texts, QStringList({ "Color", "Opacity", "Blur", "Position X", "Position Y" }));
}

TEST(ShadowEditorRules, TypedValuesAreHeldToTheirRanges)
{
    // Red, green and blue differ from each other, so an opacity write that disturbed or swapped
    // them would show. Opacity is typed in percent and held to 0 to 100, so 150 stores alpha 1.
    // Blur is held to 0 to 64, so 80 stores 64. The positions take -10 and 500 as typed.
    const VXTextShadow shadow { Color::rgba(0.2, 0.4, 0.6, 0.5), 6, 1, 2 };
    const struct {
        Field field;
        double typed;
        VXTextShadow expected;
    } cases[] = {
        { Field::opacity, 150, { Color::rgba(0.2, 0.4, 0.6, 1), 6, 1, 2 } },
        { Field::opacity, -5, { Color::rgba(0.2, 0.4, 0.6, 0), 6, 1, 2 } },
        { Field::blur, 80, { shadow.color, 64, 1, 2 } },
        { Field::blur, -1, { shadow.color, 0, 1, 2 } },
        { Field::x, -10, { shadow.color, 6, -10, 2 } },
        { Field::y, 500, { shadow.color, 6, 1, 500 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const auto written = ShadowEditorPopover::written(shadow, c.field, c.typed);
        // The result is empty when the value cannot be applied, so it must be tested before it is
        // read. A failed ASSERT leaves the whole test, and the remaining cases do not run.
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, c.expected);
    }
    // An unreadable colour takes no opacity.
    EXPECT_FALSE(ShadowEditorPopover::written({ Color::rgba(std::nan(""), 0, 0, 1), 0, 0, 0 }, Field::opacity, 50));

    EXPECT_EQ(ShadowEditorPopover::step(Qt::NoModifier), 1);
    EXPECT_EQ(ShadowEditorPopover::step(Qt::ShiftModifier), 10);
    // Shift multiplies the step by ten and Option divides it by ten, so both together give 10 *
    // 0.1 = 1. The tolerant comparison allows for 0.1 having no exact binary form.
    EXPECT_DOUBLE_EQ(ShadowEditorPopover::step(Qt::AltModifier), 0.1);
    EXPECT_DOUBLE_EQ(ShadowEditorPopover::step(Qt::ShiftModifier | Qt::AltModifier), 1);
    // The expected text is built with the default locale, since the decimal separator may be a
    // comma. A whole number shows no decimals.
    EXPECT_EQ(ShadowEditorPopover::formatted(3.333333), QLocale().toString(3.3, 'f', 1));
    EXPECT_EQ(ShadowEditorPopover::formatted(50), "50");
}

TEST(ShadowEditorForm, EachKeyAndCommitIsOneWriteOfTheWholeShadow)
{
    // Blur starts at 60 so that one Shift step, 60 + 10 = 70, runs into the upper limit of 64.
    VXTextShadow shadow { Color::rgba(0, 0, 0, 0.5), 60, 0, 0 };
    std::vector<VXTextShadow> writes;
    ShadowEditorPopover form(0,
        { [&] { return shadow; },
            [&](const VXTextShadow &s) {
                shadow = s;
                writes.push_back(s);
            } });
    EXPECT_EQ(form.findChild<QLabel *>("inspector.text.shadowEditor.title")->text(), "Shadow 1");
    EXPECT_EQ(form.field(Field::opacity)->text(), "50");
    EXPECT_TRUE(form.findChild<QToolButton *>("inspector.text.shadowEditor.black")->isChecked());

    pressKey(form.field(Field::blur), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(shadow.radius, 64);
    // Changed behind the form's back: the next key must start from the getter's value, giving 0.5
    // - 0.1 = 0.4, and not from the 64 of the last key.
    shadow.radius = 0.5;
    pressKey(form.field(Field::blur), Qt::Key_Down, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(shadow.radius, 0.4);
    shadow.radius = 0;
    pressKey(form.field(Field::blur), Qt::Key_Down);
    EXPECT_EQ(shadow.radius, 0);
    // Left and Right step a field just as Down and Up do, in the vertical field too. With both
    // modifiers the step is 1.
    pressKey(form.field(Field::x), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(shadow.x, -10);
    pressKey(form.field(Field::y), Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(shadow.y, 1);
    // Five keys make five writes, including the Down at zero, which was held at 0 and so changed
    // nothing.
    EXPECT_EQ(writes.size(), 5u);

    form.findChild<QToolButton *>("inspector.text.shadowEditor.white")->click();
    EXPECT_EQ(shadow.color, Color::rgba(1, 1, 1, 0.5));
    EXPECT_EQ(shadow.x, -10); // the other fields as read

    // Committing the field as it shows writes nothing.
    const size_t before = writes.size();
    // Emitted by hand, because a field without focus would not finish editing by itself.
    emit form.field(Field::x)->editingFinished();
    EXPECT_EQ(writes.size(), before);
    form.field(Field::x)->setText(QStringLiteral("7"));
    emit form.field(Field::x)->editingFinished();
    EXPECT_EQ(shadow.x, 7);

    // Return in the field being typed in commits, and the field then reads the value: text that
    // does not parse goes back to it, and a typed value shows with one decimal at most.
    form.show();
    // Focus is granted only in an active window, and the activation arrives through the event
    // loop. Hence the processEvents call before focus is asserted.
    form.activateWindow();
    QLineEdit *x = form.field(Field::x);
    x->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(x->hasFocus());
    // The stored value keeps its full precision while the field rounds it: 3.333 is stored and 3.3
    // shown. Text that does not parse leaves the 7 committed above.
    const struct {
        const char *typed;
        double stored;
        QString shown;
    } commits[] = {
        { "abc", 7, QStringLiteral("7") },
        { "3.333", 3.333, QLocale().toString(3.3, 'f', 1) },
    };
    for (const auto &c : commits) {
        SCOPED_TRACE(c.typed);
        // With the old text selected, the first character typed replaces it instead of being added
        // to it.
        x->selectAll();
        for (const QChar typed : QString::fromLatin1(c.typed)) {
            // A line edit inserts the text the event carries, so the key code can stay 0.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
            QApplication::sendEvent(x, &press);
        }
        pressKey(x, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(shadow.x, c.stored);
        EXPECT_EQ(x->text(), c.shown);
    }
}

namespace {

// Hosts one row and records what it reports. The focus variable plays the presenter's part: the
// row reads and writes it through the pair of callbacks.
class TextBlockRowTest : public ::testing::Test
{
public:
    // Builds a new row and destroys the previous one, so a reference from an earlier call dangles
    // after the next. The block's id is kept for startRenaming, which therefore needs a row made
    // first.
    TextBlockRow &row(const QString &role)
    {
        VXTextBlock block = VXTextBlock::makeDefault(role, 0, QStringLiteral("x"));
        id = block.id;
        shown = std::make_unique<TextBlockRow>(
            block, TextBlockRow::Focus { [this] { return focus; }, [this](std::optional<QUuid> f) { focus = f; } },
            [this](const QString &name) { renames << name; }, [this] { ++deletes; });
        return *shown;
    }
    void startRenaming()
    {
        // The focus is set first so that a test can later see the row clear it when the renaming
        // ends.
        focus = id;
        shown->setRenaming(true);
    }

    QUuid id;
    std::optional<QUuid> focus;
    QStringList renames;
    int deletes = 0;
    // Declared last and so destroyed first, while the members its callbacks write to still exist.
    std::unique_ptr<TextBlockRow> shown;
};

} // namespace

TEST_F(TextBlockRowTest, AnEmptyNameShowsAsTextAndItsFieldOpensEmpty)
{
    // The fallback belongs to the label alone; the field opens on the stored name, so the user
    // does not have to delete a word never typed. A name of two spaces is not empty and is shown
    // as it is.
    auto &r = row(QString());
    EXPECT_EQ(r.nameLabel()->text(), "Text");
    startRenaming();
    EXPECT_EQ(r.renameField()->text(), "");
    EXPECT_EQ(TextBlockRow::shownName(QStringLiteral("  ")), "  ");
}

TEST_F(TextBlockRowTest, ReturnHandsOverTheTrimmedNameAndEscapeNothing)
{
    // A name that is empty after trimming is dropped without a call: three spaces behave like no
    // text at all.
    const struct {
        const char *typed;
        int key;
        QStringList renames;
    } cases[] = {
        { "  Headline  ", Qt::Key_Return, { "Headline" } },
        { "", Qt::Key_Return, {} },
        { "   ", Qt::Key_Return, {} },
        { "Title", Qt::Key_Return, { "Title" } }, // unchanged names are handed over too
        { "Other", Qt::Key_Escape, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The list is shared by all cases, so it is emptied before each one.
        renames.clear();
        auto &r = row(QStringLiteral("Title"));
        startRenaming();
        EXPECT_EQ(r.renameField()->text(), "Title");
        r.renameField()->setText(QString::fromUtf8(c.typed));
        pressKey(r.renameField(), c.key);
        EXPECT_EQ(renames, c.renames);
        // Return and Escape both give the focus back, whether or not a name was handed over.
        EXPECT_FALSE(focus);
    }
}

TEST_F(TextBlockRowTest, TheDraftSurvivesARenameThatIsAlreadyShownAndDeleteCallsOnce)
{
    // Asking for renaming while it is already on must not refill the field, or a refresh during
    // typing would lose the draft. Turning it off drops the draft without a rename, and turning it
    // on again fills in the stored name.
    auto &r = row(QStringLiteral("Title"));
    startRenaming();
    r.renameField()->setText(QStringLiteral("Typed"));
    r.setRenaming(true);
    EXPECT_EQ(r.renameField()->text(), "Typed");
    r.setRenaming(false);
    r.setRenaming(true);
    EXPECT_EQ(r.renameField()->text(), "Title");

    r.setRenaming(false);
    r.deleteButton()->click();
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(renames.isEmpty());
}

TEST(FontFamilyBrowser, TheQueryKeepsTheNamesThatContainItInAnyCase)
{
    // The query is not trimmed: a single space finds the three names with a space inside. Case is
    // ignored beyond ASCII as well, so a lower-case accented letter finds its capital.
    const QStringList families { "Avenir Next", "Georgia", "DejaVu Sans", "Menlo", "Gill Sans", "Éclat" };
    const struct {
        const char *query;
        QStringList expected;
    } cases[] = {
        { "", families },
        { "san", { "DejaVu Sans", "Gill Sans" } },
        { "SAN", { "DejaVu Sans", "Gill Sans" } },
        { " ", { "Avenir Next", "DejaVu Sans", "Gill Sans" } },
        { "eclat", {} }, // accents are not folded
        { "éc", { "Éclat" } },
        { "zzz", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(InspectorFontFamilyBrowserSheet::filteredFamilies(families, QString::fromUtf8(c.query)), c.expected);
    }
}

TEST(FontFamilyBrowser, TheListWaitsForTheCatalogAndAChoiceClosesTheSheet)
{
    // The query starts as "e", which occurs in all three families loaded below, so the filtered
    // list still has three rows and Menlo is row 1.
    QString family = QStringLiteral("Menlo");
    QString query = QStringLiteral("e");
    InspectorFontFamilyBrowserSheet sheet({ [&] { return family; }, [&](const QString &f) { family = f; } },
        { [&] { return query; }, [&](const QString &q) { query = q; } }, nullptr);
    sheet.show();
    EXPECT_EQ(sheet.searchField()->text(), "e"); // the presenter's query
    EXPECT_FALSE(sheet.familyList()->isVisible());

    FontCatalogData loaded = FontCatalogData::initial();
    loaded.allFontFamilies = { "Georgia", "Menlo", "Zed" };
    loaded.isFullyLoaded = true;
    sheet.showCatalog(loaded);
    ASSERT_TRUE(sheet.familyList()->isVisible());
    ASSERT_EQ(sheet.familyList()->count(), 3);
    EXPECT_TRUE(sheet.familyList()->item(1)->data(Qt::UserRole).toBool()); // the current family
    EXPECT_FALSE(sheet.familyList()->item(0)->data(Qt::UserRole).toBool());

    sheet.searchField()->setText(QStringLiteral("geo"));
    // setText does not emit textEdited, the signal of a user's typing, so it is emitted by hand
    // with the same text.
    emit sheet.searchField()->textEdited(QStringLiteral("geo"));
    EXPECT_EQ(query, "geo");
    ASSERT_EQ(sheet.familyList()->count(), 1);
    // The click does two things: it hands the family to the setter and closes the sheet as
    // accepted.
    emit sheet.familyList()->itemClicked(sheet.familyList()->item(0));
    EXPECT_EQ(family, "Georgia");
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}
