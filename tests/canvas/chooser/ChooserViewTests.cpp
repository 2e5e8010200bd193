/*
 * Drives the chooser, its hero drawing and the add button as real widgets, and checks what they
 * show, where focus goes and which callbacks fire. The fixture puts a chooser in its own window
 * and records its callbacks in members; tests send keys or clicks and usually let events and
 * animations run out before looking. Children are found by object name on the current page, so
 * they have to be looked up again after a page change. The hero and button tests do without the
 * fixture and set the reduced-motion service themselves. Several checks read rendered pixels and
 * so depend on colours and measures too.
 */
#include "canvas/ui/chooser/ArtboardHero.h"
#include "canvas/ui/chooser/ArtboardSizeRow.h"
#include "canvas/ui/chooser/VXArtboardChooser.h"
#include "canvas/ui/chooser/VXArtboardFormatDetail.h"
#include "canvas/ui/chooser/VXCustomArtboardSizeForm.h"
#include "canvas/ui/titles/VXAddArtboardButton.h"
#include "tests/support/InkShare.h"
#include "tests/support/ScopedServices.h"
#include "ui/InkButtonStyle.h"
#include "ui/RichTipModifier.h"
#include "ui/TextStyles.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

// The chooser in a window of its own, with every pick and close recorded.
class ChooserViewTest : public ::testing::Test
{
protected:
    // Declared first and therefore destroyed last, so the replaced service outlasts the window and
    // its widgets.
    ScopedServices<UiServices> services { [](UiServices &s) { s.reduceMotion = [] { return true; }; } };
    QStringList presetsAdded;
    QList<CustomArtboardSize> customAdded;
    int closes = 0;
    // Owns the chooser as its Qt parent; the raw pointer below is valid only as long as this
    // window.
    std::unique_ptr<QWidget> window;
    VXArtboardChooser *chooser = nullptr;

    // Has to run before the other helpers, which use the chooser it creates. The ids passed in
    // stand for presets the project already has.
    void open(QSet<QString> existing = {})
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 720);
        VXArtboardChooser::Inputs inputs;
        inputs.existingPresetIDs = std::move(existing);
        inputs.presets = VXArtboardChooser::catalogPresets();
        // The callbacks capture the fixture, which outlives the window and so the chooser that
        // calls them.
        inputs.onAddPreset = [this](const ArtboardSizePreset &preset) { presetsAdded << preset.id; };
        inputs.onAddCustom = [this](const CustomArtboardSize &size) { customAdded << size; };
        inputs.onClose = [this] { ++closes; };
        chooser = new VXArtboardChooser(std::move(inputs), window.get());
        chooser->resize(400, 720);
        window->show();
        // Qt gives keyboard focus only within the active window; without this the hasFocus()
        // checks would fail and key() would find no focused widget.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        settle();
    }
    // Events go first so that pending work can start its animations, which are then taken to their
    // end. The second round delivers whatever finishing them has posted.
    void settle()
    {
        QApplication::processEvents();
        chooser->finishAnimations();
        QApplication::processEvents();
    }
    template <typename T = QWidget> T *find(const QString &name) const
    {
        // Null means no page, no such name, or a child of another type than T. Tests also use it
        // to show that a control is absent.
        return chooser->page() ? chooser->page()->findChild<T *>(name) : nullptr;
    }
    void key(int k)
    {
        // Keys go where real typing would, to the focused widget, and to the page when nothing has
        // focus.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : chooser->page();
        press(target, k);
        settle();
    }
    // Delivers both events synchronously and does not settle, so a caller can check the direct
    // effect of a key.
    static void press(QWidget *target, int k)
    {
        // The Qt codes for the digit keys equal their character codes, so Key_4 becomes "4". Other
        // keys, such as Escape and Return, are sent without text.
        const QString text = k >= Qt::Key_0 && k <= Qt::Key_9 ? QString(QChar(k)) : QString();
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
    }
    // Saved for review when GLIMMET_GRAB_DIR names a folder.
    static double inkShare(QWidget *control) { return TestSupport::inkShare(*control); }
    // Checks the rendered width even when no picture is saved.
    void grab(const QString &name)
    {
        const QImage image = chooser->grab().toImage();
        // The image is measured in device pixels: at a ratio of 2, the 400 wide chooser gives 800.
        EXPECT_EQ(image.width(), 400 * image.devicePixelRatio());
        const QString dir = qEnvironmentVariable("GLIMMET_GRAB_DIR");
        if (!dir.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(dir).filePath(name)));
        }
    }
};

TEST_F(ChooserViewTest, DigitsOpenFamiliesOnlyFromTheDeviceListAndEscapeClosesOnce)
{
    open();
    for (const char *id : { "iphone", "watch", "duo", "vision", "ipad", "tv", "mac", "android" }) {
        EXPECT_TRUE(find(QStringLiteral("studio.artboardChooser.device.") + QString::fromLatin1(id))) << id;
    }
    ASSERT_TRUE(find(QStringLiteral("studio.artboardChooser.custom")));
    // Focus starts on the first tile, so the keyboard works without a click.
    EXPECT_TRUE(find(QStringLiteral("studio.artboardChooser.device.iphone"))->hasFocus());
    grab(QStringLiteral("chooser-devices.png"));

    // 4 is the digit of the mac family, the seventh in the list.
    key(Qt::Key_4);
    EXPECT_EQ(chooser->state().pageKey(), QStringLiteral("mac"));
    key(Qt::Key_4);
    EXPECT_EQ(chooser->state().pageKey(), QStringLiteral("mac"));
    key(Qt::Key_Escape);
    EXPECT_EQ(chooser->state().pageKey(), QStringLiteral("devices"));
    EXPECT_EQ(closes, 0);
    key(Qt::Key_9);
    EXPECT_EQ(chooser->state().pageKey(), QStringLiteral("custom"));
    // The first Escape returns from the custom page to the list, and only the second reports a
    // close, hence the count of 1.
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(chooser->state().pageKey(), QStringLiteral("devices"));
}

TEST_F(ChooserViewTest, TheIPhonePageListsTheRequiredSizeFirstAndAddsTheSelectedPreset)
{
    open({ QStringLiteral("app_store_iphone_medium") });
    chooser->openFamily(QStringLiteral("iphone"));
    settle();
    const auto rows = chooser->page()->findChildren<ArtboardSizeRow *>();
    // Fatal, because the rows are indexed from here on.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->objectName(), QStringLiteral("studio.artboardChooser.size.app_store_iphone_medium"));
    EXPECT_TRUE(rows[0]->isRowSelected());
    EXPECT_TRUE(rows[0]->statusText().contains(QStringLiteral("In this project")));
    EXPECT_TRUE(find(QStringLiteral("studio.artboardChooser.optionalCaption")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("studio.artboardChooser.deviceName"))->text(), QStringLiteral("iPhone"));
    auto *add = find<QPushButton>(QStringLiteral("studio.artboardChooser.addPreset"));
    ASSERT_TRUE(add);
    // The tip depends on the selected preset: this one was passed to open() as existing.
    EXPECT_EQ(
        RichTipModifier::find(add)->tip().title, QStringLiteral("Already in this project. Add another artboard."));
    grab(QStringLiteral("chooser-format-iphone.png"));

    // The orientation picker shows its choice: the chosen segment is filled with the ink.
    auto *portrait = find<QAbstractButton>(QStringLiteral("studio.artboardChooser.orientation.portrait"));
    auto *landscape = find<QAbstractButton>(QStringLiteral("studio.artboardChooser.orientation.landscape"));
    ASSERT_TRUE(portrait && landscape);
    // Their symbols are the outlines of a tall and a wide card, not two squares alike that
    // read as empty check boxes.
    const auto outline = [](const QAbstractButton *button) {
        const QImage symbol = button->icon().pixmap(QSize(16, 16)).toImage();
        // Starts as a null rectangle. Uniting it with the first pixel yields just that pixel, so
        // the result is the tight box around everything more than half opaque.
        QRect covered;
        for (int y = 0; y < symbol.height(); ++y)
            for (int x = 0; x < symbol.width(); ++x)
                if (symbol.pixelColor(x, y).alpha() > 128)
                    covered |= QRect(x, y, 1, 1);
        // A nearly transparent centre tells an outline from a filled card.
        const bool hollow = symbol.pixelColor(covered.center()).alpha() < 64;
        return std::pair { covered.size(), hollow };
    };
    const auto [tall, tallHollow] = outline(portrait);
    const auto [wide, wideHollow] = outline(landscape);
    // The factor rules out near squares: 14 by 10 passes, 12 by 10 does not.
    EXPECT_GT(tall.height(), tall.width() * 1.3) << tall.width() << "x" << tall.height();
    EXPECT_GT(wide.width(), wide.height() * 1.3) << wide.width() << "x" << wide.height();
    EXPECT_TRUE(tallHollow && wideHollow);
    // The wide gap between the two limits tells filled from unfilled without pinning an exact
    // share.
    EXPECT_GT(inkShare(portrait), 0.4);
    EXPECT_LT(inkShare(landscape), 0.05);
    // Turning the selection keeps the page and its rows, so the pointers fetched above are still
    // used below.
    key(Qt::Key_Right);
    EXPECT_TRUE(landscape->isChecked());
    EXPECT_GT(inkShare(landscape), 0.4);
    EXPECT_LT(inkShare(portrait), 0.05);
    // The turned size's numbers change places by cross-fading (reduced motion here).
    EXPECT_EQ(rows[0]->widthText().from, rows[0]->heightText().to);
    EXPECT_EQ(rows[0]->heightText().from, rows[0]->widthText().to);
    // Without this, the two checks above would also pass if all four numbers were equal.
    EXPECT_NE(rows[0]->widthText().from, rows[0]->widthText().to);
    // Moves to the second size and keeps landscape. Focus has to move along, since the next key
    // goes to the focused widget.
    key(Qt::Key_Down);
    EXPECT_EQ(chooser->state().selectedPresetID(*ArtboardChooserFamily::withID(QStringLiteral("iphone"))),
        QStringLiteral("app_store_iphone_landscape"));
    EXPECT_TRUE(rows[1]->hasFocus());
    // The landscape preset now selected was not among the existing ids, so the tip loses its
    // notice.
    EXPECT_EQ(RichTipModifier::find(add)->tip().title, QStringLiteral("Add Artboard"));
    add->click();
    EXPECT_EQ(presetsAdded, QStringList { QStringLiteral("app_store_iphone_landscape") });

    // A single-size family: a static row and no caption.
    chooser->navigateBack();
    chooser->openFamily(QStringLiteral("watch"));
    settle();
    const auto watchRows = chooser->page()->findChildren<ArtboardSizeRow *>();
    ASSERT_EQ(watchRows.size(), 1);
    EXPECT_FALSE(watchRows[0]->isSelectable());
    EXPECT_EQ(watchRows[0]->focusPolicy(), Qt::NoFocus);
    // The caption does not exist on this page, while the orientation picker exists but is hidden;
    // hence a null check for one and a visibility check for the other.
    EXPECT_FALSE(find(QStringLiteral("studio.artboardChooser.optionalCaption")));
    EXPECT_FALSE(find(QStringLiteral("studio.artboardChooser.orientation"))->isVisible());
    // Coming back to the iPhone page restores its size.
    chooser->navigateBack();
    chooser->openFamily(QStringLiteral("iphone"));
    settle();
    EXPECT_TRUE(chooser->page()->findChildren<ArtboardSizeRow *>()[1]->isRowSelected());
}

TEST_F(ChooserViewTest, TheCustomFormAddsOnlyValidSizesAndKeepsTheLastValidDrawing)
{
    open();
    chooser->openCustomSize();
    settle();
    auto *width = find<QLineEdit>(QStringLiteral("studio.artboardChooser.width"));
    auto *height = find<QLineEdit>(QStringLiteral("studio.artboardChooser.height"));
    auto *add = find<QPushButton>(QStringLiteral("studio.artboardChooser.addCustom"));
    ASSERT_TRUE(width && height && add);
    EXPECT_EQ(width->text(), QStringLiteral("1920"));
    EXPECT_EQ(height->text(), QStringLiteral("1080"));
    EXPECT_TRUE(width->hasFocus());
    EXPECT_TRUE(add->isEnabled());
    // The way back is in the secondary style, text and chevron.
    auto *back = find<QAbstractButton>(QStringLiteral("studio.artboardChooser.back"));
    ASSERT_TRUE(back);
    // Qt stores colour channels as integers, so the alpha can only come close to 0.55.
    EXPECT_NEAR(back->palette().color(QPalette::ButtonText).alphaF(), 0.55, 0.01);
    grab(QStringLiteral("chooser-custom.png"));

    // The page is itself the form, so it is cast and not searched for among the children.
    auto *form = qobject_cast<VXCustomArtboardSizeForm *>(chooser->page());
    ASSERT_TRUE(form);
    // The refused width disables the button but leaves the drawing at 1920 by 1080, the last size
    // that was valid.
    width->setText(QStringLiteral("19200"));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(form->drawnSize(), (CustomArtboardSize { 1920, 1080 }));
    height->clear();
    // Return in a field is a second way to submit and must obey the same validity as the disabled
    // button.
    press(height, Qt::Key_Return);
    EXPECT_TRUE(customAdded.isEmpty());

    width->setText(QStringLiteral("1280"));
    // Space and a line break around the number, as pasted text may carry, do not make it invalid.
    height->setText(QStringLiteral(" 720\n"));
    EXPECT_EQ(form->drawnSize(), (CustomArtboardSize { 1280, 720 }));
    press(height, Qt::Key_Return);
    ASSERT_EQ(customAdded.size(), 1);
    EXPECT_EQ(customAdded[0], (CustomArtboardSize { 1280, 720 }));

    // Back and again: the fields start over.
    chooser->navigateBack();
    chooser->openCustomSize();
    settle();
    // Looked up again, since the earlier pointer belongs to the page that navigateBack() left.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("studio.artboardChooser.width"))->text(), QStringLiteral("1920"));
}

} // namespace

namespace {

TEST(ArtboardHeroView, TurnsThePhoneOnItsSideOrCrossFadesUnderReducedMotion)
{
    // Both modes run through the same change; only the drawings halfway differ.
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ScopedServices<UiServices> services { [reduce](
                                                  UiServices &s) { s.reduceMotion = [reduce] { return reduce; }; } };
        const ArtboardChooserDisplay display { QStringLiteral("6.3\u2033"), 3 };
        // The last value is the longest side. It stays 2796 when width and height swap, so the
        // scale reference does not change during the turn.
        ArtboardHero hero({ ArtboardHeroDevice::phone, 1290, 2796, display, 2796 });
        hero.resize(600, 232);
        hero.setInputs({ ArtboardHeroDevice::phone, 2796, 1290, display, 2796 }, true);
        auto *animation = hero.changeAnimation();
        ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
        // Time is set by hand, so the halfway state is exact and the test need not wait for a
        // clock.
        animation->setCurrentTime(animation->duration() / 2);
        const auto midway = hero.drawnDevices();
        if (!reduce) {
            ASSERT_EQ(midway.size(), 1);
            // Any angle between the ends will do, which leaves the easing curve free to change.
            EXPECT_GT(midway.front().layout.turn, 0);
            EXPECT_LT(midway.front().layout.turn, 90);
            EXPECT_EQ(midway.front().opacity, 1);
        } else {
            // The upright drawing fades out while the one on its side fades in; neither turns.
            ASSERT_EQ(midway.size(), 2);
            EXPECT_EQ(midway.front().layout.turn, 0);
            EXPECT_EQ(midway.back().layout.turn, 90);
            EXPECT_NEAR(midway.front().opacity + midway.back().opacity, 1, 1e-9);
            EXPECT_GT(midway.front().opacity, 0);
        }
        // The pixel labels roll (or cross-fade) with the same change.
        EXPECT_EQ(hero.texts().widthLabel.from, QStringLiteral("1290 px"));
        EXPECT_EQ(hero.texts().widthLabel.to, QStringLiteral("2796 px"));
        // The labels go opposite ways: the width rises from 1290 to 2796 while the height falls
        // from 2796 to 1290.
        EXPECT_TRUE(hero.texts().widthLabel.increasing);
        EXPECT_FALSE(hero.texts().heightLabel.increasing);
        // Points are pixels divided by the scale, in the new orientation: 2796 / 3 = 932 and 1290
        // / 3 = 430.
        EXPECT_EQ(hero.texts().caption.to, QStringLiteral("@3x \u00B7 932 \u00D7 430 pt"));
        EXPECT_GT(hero.changeProgress(), 0);
        EXPECT_LT(hero.changeProgress(), 1);
        // At the full duration just the new drawing is left, fully opaque and on its side in both
        // modes.
        animation->setCurrentTime(animation->duration());
        const auto done = hero.drawnDevices();
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done.front().layout.turn, 90);
        EXPECT_EQ(done.front().opacity, 1);
    }
}

TEST(AddArtboardButton, ShowsTheOwnersThreeFlags)
{
    ScopedServices<UiServices> services { [](UiServices &s) { s.reduceMotion = [] { return true; }; } };
    VXAddArtboardButton button;
    struct Case {
        const char *name;
        bool adding, empty, open;
        double angle;
        const char *accessibleName;
        bool enabled, tip, text;
    };
    // The cases run in this order on one button, so each also tests the change from the one
    // before. Adding or an open chooser turns the plus by 45 degrees into a cross that reads
    // "Close"; only an empty canvas shows the title.
    const Case cases[] = {
        { "idle", false, false, false, 0, "Add Artboard", true, true, false },
        { "empty canvas", false, true, false, 0, "Add Artboard", true, true, true },
        { "chooser open", false, false, true, 45, "Close", true, false, false },
        { "adding", true, false, true, 45, "Close", false, false, false },
        // The owner enables the button before each call; an unchanged state still disables it.
        { "adding again", true, false, true, 45, "Close", false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        button.setEnabled(true);
        button.setState(c.adding, c.empty, c.open);
        // The angle can be compared exactly and at once because reduced motion is on.
        EXPECT_EQ(button.plusAngle(), c.angle);
        EXPECT_EQ(button.accessibleName(), QString::fromLatin1(c.accessibleName));
        EXPECT_EQ(button.isEnabled(), c.enabled);
        EXPECT_EQ(RichTipModifier::find(&button)->isActive(), c.tip);
        EXPECT_EQ(!button.text().isEmpty(), c.text);
        // The height stays the same with and without the title.
        EXPECT_EQ(button.sizeHint().height(), 51);
    }
    // The last case left the tip inactive, yet it can still be found and keeps its shortcut.
    EXPECT_TRUE(RichTipModifier::find(&button)->tip().shortcut.has_value());

    // On an empty canvas the title starts 8 after the icon's 51-point frame and ends 16
    // before the capsule's end.
    button.setEnabled(true);
    button.setState(false, true, false);
    // No layout sizes the button here, so it takes its hinted size before it is drawn.
    button.resize(button.sizeHint());
    const QImage picture = button.grab().toImage();
    // The background is sampled 6 from the right end, inside the 16 the title must leave free.
    const QRgb ground = picture.pixel(picture.width() - 6, picture.height() / 2);
    // Both start at impossible values, so the first match replaces them; if no title pixel is
    // found, the upper limit on first is what fails.
    int first = picture.width();
    int last = -1;
    // Starting at 40 skips most of the icon's frame but still catches a title that begins too
    // early. The top and bottom 10 rows are left out to avoid the capsule's edges.
    for (int x = 40; x < picture.width(); ++x) {
        for (int y = 10; y < picture.height() - 10; ++y) {
            // Only a clear difference in grey counts, so faint smoothed edges do not widen the
            // measured title.
            if (std::abs(qGray(picture.pixel(x, y)) - qGray(ground)) > 60) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    // The title should start at 59; letter shapes and smoothing may shift that to anything from 58
    // to 61.
    EXPECT_GE(first, 51 + 8 - 1);
    EXPECT_LE(first, 51 + 8 + 2);
    EXPECT_LE(last, picture.width() - 16);
}

} // namespace

// Both page headings are in the title-3 size, semibold.
TEST_F(ChooserViewTest, ThePageHeadingsAreTitleThreeSemibold)
{
    open();
    const QFont body = chooser->font();
    // A null family means the page open() shows, so that entry has to come before the one that
    // opens a family.
    const struct {
        const char *family;
        const char *name;
        const char *text;
    } headings[] = {
        { nullptr, "studio.artboardChooser.heading", "Add Artboard" },
        { "watch", "studio.artboardChooser.deviceName", "Apple Watch" },
    };
    for (const auto &heading : headings) {
        if (heading.family) {
            chooser->openFamily(QString::fromLatin1(heading.family));
            settle();
        }
        auto *label = find<QLabel>(QString::fromLatin1(heading.name));
        ASSERT_TRUE(label) << heading.name;
        EXPECT_EQ(label->text(), QString::fromLatin1(heading.text));
        // The expected size is derived from the chooser's own font, so the check holds whatever
        // the base font size is.
        EXPECT_NEAR(label->font().pointSizeF(), body.pointSizeF() * TextStyles::scale(TextStyles::Style::title3), 0.01);
        EXPECT_EQ(label->font().weight(), QFont::DemiBold);
    }
}
