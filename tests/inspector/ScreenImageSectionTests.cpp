/*
 * Drives the screen image cards of the devices inspector from a drop, a click or a button through
 * to the model and the undo stack. The fixture clears the screen images, writes two PNG files to a
 * temporary folder and selects an artboard; each test then builds the tab for that selection.
 * Imports finish later than the gesture that starts them, so the tests wait for the model to
 * change before they look at undo names or card state. Counting the steps while undoing everything
 * shows that a gesture records one step, or none. The card is also tested alone, with counters in
 * place of real actions.
 */
#include "canvas/ui/devices/SourceScreenshotApplyAllButton.h"
#include "inspector/devices/DeviceScreenInputController.h"
#include "inspector/devices/ScreenImageSectionController.h"
#include "inspector/devices/ui/VXImageSelectorCard.h"
#include "inspector/devices/ui/VXInspectorDevices.h"
#include "platform/UserDefaults.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/ScopedServices.h"
#include "ui/TipInline.h"
#include "ui/TipStore.h"
#include "ui/UiServices.h"
#include "ui/illustrations/IllustrationView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

namespace {

// Home (a phone) with its German variant, List and Detail (the foldable); the phone
// starts without a screen image.
class ScreenImageSectionTest : public UndoTest
{
public:
    // A failed assertion here keeps the test body from running, so no test starts with a missing
    // image file.
    void SetUp() override
    {
        openFixture();
        for (const auto &board : viewModel->artboards()) {
            for (const auto &model : board->models()) {
                // Setting images directly on the model records no undo step, which lets tests
                // prepare a state without upsetting the later step counts.
                model->setScreenImageURL(std::nullopt);
                model->setCoverScreenImageURL(std::nullopt);
            }
        }
        select(0);
        for (const char *name : { "one.png", "two.png" }) {
            QImage image(120, 240, QImage::Format_RGB32);
            // The colour follows the first letter of the name, so the two files differ in content
            // as well as in name.
            image.fill(name[0] == 'o' ? Qt::darkGreen : Qt::darkBlue);
            ASSERT_TRUE(image.save(files.filePath(QLatin1String(name)), "PNG"));
        }
    }
    // Keeps the view model's selection and the ids handed to the tab in agreement. Call it before
    // building a tab, which receives the ids held at that moment.
    void select(int index)
    {
        viewModel->assignSelection({ VXSelection::artboard(at(index)->id()) });
        ids = { at(index)->id() };
    }
    QUrl file(const char *name) const { return QUrl::fromLocalFile(files.filePath(QLatin1String(name))); }
    // Takes the first device, so the artboard must have at least one.
    std::shared_ptr<VXModelInstance> device(int artboard) const { return at(artboard)->models().front(); }
    // A file drop on the card.
    static bool drop(VXImageSelectorCard *card, const QList<QUrl> &urls)
    {
        // The mime data goes straight to the card without a drag event and lives only for this
        // call. The result says whether the card took the drop, not whether an import succeeded.
        QMimeData data;
        data.setUrls(urls);
        return card->takeDrop(data);
    }
    VXInspectorDevices *tab(QWidget &window, bool withUndo = true)
    {
        VXInspectorDevices::Services services;
        // The callback reads the chosen file when it is called, so a test may set it after the tab
        // exists. While it is unset the picker returns no file.
        services.chooseImageFile = [this](QWidget *) { return chosen; };
        services.tips = tips;
        // Without undo the tab gets a null coordinator, and edits must still reach the model.
        return new VXInspectorDevices(viewModel, withUndo ? coordinator : nullptr, ids, services, &window);
    }
    // Undoes everything, counting the steps.
    int undoAll()
    {
        int steps = 0;
        // Each undo is followed by a turn of the event loop, so that work it queued is done before
        // the next check. A step registered by an undo itself would keep this loop going or raise
        // the count.
        while (coordinator->canUndo()) {
            coordinator->undo();
            turn();
            ++steps;
        }
        return steps;
    }

    // The folder and its images are deleted with the fixture, so file URLs are good only within
    // one test.
    QTemporaryDir files;
    QList<QUuid> ids;
    std::optional<QUrl> chosen;
    std::shared_ptr<TipStore> tips = std::make_shared<TipStore>(UserDefaults::standard());
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
};

// A left click at `at`, as the window system delivers it.
void clickCard(QWidget *card, QPoint at)
{
    // Press and release are both sent, in that order. The release lists no held buttons, because
    // Qt leaves the button just let go out of that state. Delivery is synchronous and goes
    // directly to the card, whatever child lies under the point.
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, QPointF(at), card->mapToGlobal(QPointF(at)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card, &event);
    }
}

// The counters are optional, and a null pointer means the call is not counted. The lambdas keep
// the raw pointers, so the integers must outlive the card.
VXImageSelectorCard::Content cardContent(int *selects = nullptr, int *removes = nullptr, bool removable = true)
{
    VXImageSelectorCard::Content content;
    content.emptyIcon = QStringLiteral("photo");
    content.selectedIcon = QStringLiteral("photo.badge.checkmark");
    content.emptyTitle = QStringLiteral("Click to select an image");
    content.selectedTitle = QStringLiteral("Image selected");
    content.emptyMessage = QStringLiteral("Tip");
    content.removeHelp = QStringLiteral("Remove image");
    content.onSelect = [selects] {
        if (selects)
            ++*selects;
    };
    // Leaving the remove action unset is how a card is told that its image cannot be removed.
    if (removable) {
        content.onRemove = [removes] {
            if (removes)
                ++*removes;
        };
    }
    return content;
}

} // namespace

// The four rows cover each pairing of the two flags; just the one with both set shows the button.
TEST(VXImageSelectorCard, TheRemoveButtonShowsOnlyForAChosenImageThatCanBeRemoved)
{
    const struct {
        bool selected;
        bool removable;
        bool removeShown;
    } cases[] = { { true, true, true }, { true, false, false }, { false, true, false }, { false, false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", removable " << c.removable);
        QWidget window;
        auto *card = new VXImageSelectorCard(cardContent(nullptr, nullptr, c.removable), c.selected, &window);
        // A child counts as visible only once its window is shown, so without this the visibility
        // checks would fail for the wrong reason.
        window.show();
        // A card may have no remove button at all, so the pointer is tested first; a missing
        // button and a hidden one both count as not shown.
        EXPECT_EQ(card->removeButton() && card->removeButton()->isVisible(), c.removeShown);
        EXPECT_EQ(card->shownIcon(), c.selected ? "photo.badge.checkmark" : "photo");
        EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("imageSelectorCard.message"))->isVisible(), !c.selected)
            << "the chosen state has no message";
    }
}

TEST(VXImageSelectorCard, ARemoveClickRemovesWithoutSelectingAndADropDeliversOneFile)
{
    int selects = 0;
    int removes = 0;
    QWidget window;
    auto *card = new VXImageSelectorCard(cardContent(&selects, &removes), true, &window);
    window.resize(300, 140);
    card->resize(300, 120);
    window.show();
    // The button lies inside a card that is itself clickable, so the select count has to stay at
    // zero until the card gets its own click.
    card->removeButton()->click();
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(selects, 0);
    clickCard(card, QPoint(20, 60));
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(card->removeButton()->toolTip(), "Remove image");

    // The web address is passed over and the first local file wins, so b.png is returned and c.png
    // is ignored. With no local file in the list the result is empty.
    EXPECT_EQ(
        VXImageSelectorCard::droppedFile({ QUrl(QStringLiteral("https://example.com/a.png")),
            QUrl::fromLocalFile(QStringLiteral("/tmp/b.png")), QUrl::fromLocalFile(QStringLiteral("/tmp/c.png")) }),
        QUrl::fromLocalFile(QStringLiteral("/tmp/b.png")));
    EXPECT_FALSE(VXImageSelectorCard::droppedFile({ QUrl(QStringLiteral("https://example.com/a.png")) }));
    EXPECT_FALSE(card->acceptDrops()) << "without a drop action the card refuses drops";
}

TEST_F(ScreenImageSectionTest, TheCardTellsTheRecommendedSizeAndTheBaseOffersApplyToAllAndTheTip)
{
    // A known device gets its pixel size, and the generic one gets a capture tip because it has no
    // size to recommend.
    EXPECT_EQ(ScreenImageSectionController::recommendationText(QStringLiteral("iPhone17ProMax")),
        "1320 x 2868px recommended (PNG/JPG)");
    EXPECT_EQ(ScreenImageSectionController::recommendationText(QStringLiteral("Generic")),
        "Tip: capturing directly from Simulator is fastest");

    // Index 0 is the base and 1 its German variant. Both show the card and the tip, but applying
    // to all is offered on the base alone.
    for (const int index : { 0, 1 }) {
        SCOPED_TRACE(index == 0 ? "base" : "variant");
        select(index);
        QWidget window;
        auto *devices = tab(window);
        auto *card = devices->findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screenImageCard"));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->shownTitle(), "Click to select an image");
        EXPECT_EQ(devices->findChild<SourceScreenshotApplyAllButton *>() != nullptr, index == 0);
        auto *tip = devices->findChild<TipInline *>(QStringLiteral("inspector.linkFolderTip"));
        ASSERT_TRUE(tip);
        EXPECT_TRUE(tip->findChild<IllustrationView *>(QStringLiteral("inspector.linkedFolderIllustration")));
    }
}

TEST_F(ScreenImageSectionTest, ADroppedImageIsOneStepRecordedWhenTheImportEndsAndUndoRegistersNoMore)
{
    QWidget window;
    auto *devices = tab(window);
    auto *card = devices->findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screenImageCard"));
    ASSERT_TRUE(card);
    // Two files are dropped, yet this becomes a single image and a single step.
    EXPECT_TRUE(drop(card, { file("one.png"), file("two.png") }));
    EXPECT_FALSE(coordinator->canUndo()) << "nothing until the import has set the image";
    ASSERT_TRUE(settle([&] { return device(0)->screenImageURL().has_value(); }));
    EXPECT_EQ(coordinator->undoActionName(), "Add Screen Image");
    // The URL is read back from the model instead of being taken as the dropped file's, and serves
    // as the reference for the change and the undo below.
    const auto first = device(0)->screenImageURL();
    EXPECT_TRUE(card->isSelected());

    chosen = file("two.png");
    clickCard(card, QPoint(20, 60));
    // An image is already set, so waiting for any value would end at once; the wait must be for a
    // different URL.
    ASSERT_TRUE(settle([&] { return device(0)->screenImageURL() != first; }));
    // The step is named after the state before it: Add when there was no image, Change when one
    // was replaced.
    EXPECT_EQ(coordinator->undoActionName(), "Change Screen Image");

    coordinator->undo();
    turn();
    EXPECT_EQ(device(0)->screenImageURL(), first);
    EXPECT_EQ(coordinator->undoActionName(), "Add Screen Image") << "the undo registered no step of its own";
    coordinator->redo();
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Change Screen Image");
    EXPECT_FALSE(coordinator->canRedo());
    EXPECT_EQ(undoAll(), 2);
    EXPECT_FALSE(device(0)->screenImageURL());
}

TEST_F(ScreenImageSectionTest, RemovingIsOneStepWithUndoAndNoneWithout)
{
    device(0)->setScreenImageURL(file("one.png"));
    for (const bool withUndo : { true, false }) {
        SCOPED_TRACE(withUndo ? "with undo" : "without");
        // Set again in each round, so both begin with an image whatever the previous round left
        // behind.
        device(0)->setScreenImageURL(file("one.png"));
        QWidget window;
        auto *devices = tab(window, withUndo);
        window.show();
        auto *card = devices->findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screenImageCard"));
        ASSERT_TRUE(card && card->removeButton());
        card->removeButton()->click();
        turn();
        EXPECT_FALSE(device(0)->screenImageURL());
        // The first round undoes everything it recorded, which leaves the stack empty and makes
        // zero a meaningful count for the second.
        EXPECT_EQ(undoAll(), withUndo ? 1 : 0);
        EXPECT_EQ(device(0)->screenImageURL().has_value(), withUndo) << "undo brings the image back";
    }
}

TEST_F(ScreenImageSectionTest, AnUnsupportedDropIsReportedAndChangesNothing)
{
    QFile gif(files.filePath(QStringLiteral("anim.gif")));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write("GIF89a");
    // Closing writes the bytes to disk before the import can read them.
    gif.close();
    QWidget window;
    auto *card = tab(window)->findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screenImageCard"));
    // The card accepts the drop because it is a local file. The unsupported format is found later,
    // so the failure shows as an alert and not as a refused drop.
    EXPECT_TRUE(drop(card, { file("anim.gif") }));
    turn();
    turn();
    EXPECT_TRUE(viewModel->criticalAlert().has_value());
    EXPECT_FALSE(device(0)->screenImageURL());
    EXPECT_FALSE(coordinator->canUndo());
}

TEST_F(ScreenImageSectionTest, TheFoldablesScreensEachRecordTheirOwnStep)
{
    // This artboard holds the foldable, which has a card for each screen in place of the single
    // one.
    select(3);
    QWidget window;
    auto *devices = tab(window);
    auto *inner = devices->findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screen.primary"));
    auto *cover = devices->findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screen.cover"));
    ASSERT_TRUE(inner && cover);
    EXPECT_FALSE(devices->findChild<VXImageSelectorCard *>(QStringLiteral("inspector.screenImageCard")));
    EXPECT_EQ(inner->shownMessage(), "One image spans both inner halves (PNG/JPG)");
    EXPECT_EQ(cover->shownMessage(), "Optional separate image for the cover (PNG/JPG)");

    EXPECT_TRUE(drop(cover, { file("one.png") }));
    ASSERT_TRUE(settle([&] { return device(3)->coverScreenImageURL().has_value(); }));
    EXPECT_EQ(coordinator->undoActionName(), "Cover Screen Image");
    EXPECT_TRUE(cover->isSelected());
    // The cover image must not spill over to the inner screen: each card follows its own URL on
    // the model.
    EXPECT_FALSE(inner->isSelected());
    EXPECT_TRUE(drop(inner, { file("two.png"), file("one.png") }));
    ASSERT_TRUE(settle([&] { return device(3)->screenImageURL().has_value(); }));
    EXPECT_EQ(coordinator->undoActionName(), "Add Screen Image");
    // One step for the cover and one for the inner screen; the second file dropped on the inner
    // card adds none.
    EXPECT_EQ(undoAll(), 2);
    EXPECT_FALSE(device(3)->screenImageURL());
    EXPECT_FALSE(device(3)->coverScreenImageURL());
}

TEST_F(ScreenImageSectionTest, AVariantInheritsTheSourceImageOfTheSameDisplay)
{
    auto base = UndoTest::board(QStringLiteral("Fold"), 5, 8, QStringLiteral("iPhoneDuo"));
    base->models().front()->setScreenImageURL(file("one.png"));
    // The base has an inner image but no cover image, so one inherit button is enabled and the
    // other disabled, each with a tooltip to match.
    base->models().front()->setCoverScreenImageURL(std::nullopt);
    auto german = UndoTest::variant(base, QStringLiteral("de"));
    german->models().front()->setScreenImageURL(std::nullopt);
    auto all = viewModel->artboards();
    all.push_back(base);
    all.push_back(german);
    viewModel->setArtboards(all);
    // The fixture's four artboards come first, so the base lands at index 4 and the German variant
    // at 5. The new list has to be set before this lookup.
    select(5);
    QWidget window;
    auto *devices = tab(window);
    auto *innerInherit = devices->findChild<QPushButton *>(QStringLiteral("inspector.screen.primary.inherit"));
    auto *coverInherit = devices->findChild<QPushButton *>(QStringLiteral("inspector.screen.cover.inherit"));
    ASSERT_TRUE(innerInherit && coverInherit);
    EXPECT_FALSE(devices->findChild<SourceScreenshotApplyAllButton *>());
    EXPECT_TRUE(innerInherit->isEnabled());
    EXPECT_EQ(innerInherit->toolTip(), "Use the source localization's screenshot for this device.");
    EXPECT_FALSE(coverInherit->isEnabled());
    EXPECT_EQ(coverInherit->toolTip(), "The source localization version doesn't have a screenshot image added yet.");

    innerInherit->click();
    turn();
    // The variant takes over the base's own URL, with no import to wait for, so one turn is
    // enough.
    EXPECT_EQ(german->models().front()->screenImageURL(), file("one.png"));
    EXPECT_EQ(coordinator->undoActionName(), "Add Screen Image");
    innerInherit->click();
    turn();
    EXPECT_EQ(undoAll(), 1) << "inheriting the image already shown is no step";
    EXPECT_FALSE(german->models().front()->screenImageURL());
}
