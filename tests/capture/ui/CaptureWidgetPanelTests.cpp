/*
 * Drives the complete capture panel against a fake simulator and a real canvas view model. A test
 * makes a content object from an attachment and an environment of scheduler, simulator commands,
 * document getter and work runner, then puts a panel on it. Keys, clicks and menu picks go in;
 * results are read from the artboards, the window manager, the user defaults and child widgets
 * found by object name. Queued captures run when the test calls runPending() on the scheduler. The
 * window manager, bookmarks, defaults and capture services are shared by the whole process, so the
 * fixture prepares them before each test.
 */
#include "../../canvas/editing/EditingSupport.h"
#include "../FakeHostApplications.h"
#include "../FakeSimulator.h"
#include "canvas/CaptureAutoAttachment.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "capture/CaptureServices.h"
#include "capture/CaptureWidgetNavigationPerformed.h"
#include "capture/CaptureWidgetTargetPolicy.h"
#include "capture/ModifiedCaptureWidgetContentView.h"
#include "capture/SecurityManager.h"
#include "capture/SecurityScopedAccess.h"
#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/ui/CaptureWidgetBlocks.h"
#include "capture/ui/CaptureWidgetControls.h"
#include "capture/ui/CaptureWidgetPanel.h"
#include "capture/ui/SharedCaptureWidgetContentView.h"
#include "platform/UserDefaults.h"
#include "ui/RichTipModifier.h"
#include "ui/TextStyles.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

namespace {

class CaptureWidgetPanelTest : public EditingTest
{
protected:
    void SetUp() override
    {
        // macOS sets this variable for sandboxed processes, so code that looks for it behaves here
        // as it would inside the sandbox. TearDown removes it again.
        qputenv("APP_SANDBOX_CONTAINER_ID", "test");
        SharedCaptureWidgetWindowManager::shared().reset();
        // Choosing a simulator stores it as the preferred one, and the tests below leave "SIM-2"
        // there. Without this removal a later test could start with that preference.
        UserDefaults::standard().remove(SharedCaptureWidgetWindowManager::preferredSimulatorKey);
        fake.addDevice("SIM-1");
        QJsonObject png = FakeSimulator::rule({ "io", "*", "screenshot", "*" });
        // The screenshot is answered with a real picture, so the capture test can load the
        // resulting file and check that it is a readable image.
        png["png"] = QJsonObject { { "arg", -1 }, { "width", 1179 }, { "height", 2556 }, { "color", "#2266aa" } };
        fake.installDirect({ FakeSimulator::rule({ "io", "*", "enumerate" }, 1), png });
        // The user chose both locations in the Capture tab.
        QDir().mkpath(fake.developerFolder());
        // With both bookmarks stored, content that resolves its settings finds Xcode and the
        // developer folder. A test that wants an unconfigured panel removes them again before
        // making its content.
        SecurityManager::shared().saveBookmark(fake.xcodePath(), SecurityManager::xcodeBookmarkKey);
        SecurityManager::shared().saveBookmark(fake.developerFolder(), SecurityManager::developerFolderBookmarkKey);
        // install() hands back the services that were in place, and TearDown puts them back. That
        // matters because the callback captures this fixture and must not be called after the test
        // is over. It records the name from each notification.
        previous = CaptureServices::install(
            { [this](const std::optional<QString> &name, const std::optional<QString> &) { notified << name; }, {} });
    }
    void TearDown() override
    {
        CaptureServices::install(previous);
        SharedCaptureWidgetWindowManager::shared().reset();
        qunsetenv("APP_SANDBOX_CONTAINER_ID");
    }
    // Sends the key straight to the panel, so the test needs neither keyboard focus nor an active
    // window. A capture it asks for still waits in the scheduler until runPending().
    void pressSpace(QWidget &panel)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&panel, &press);
    }

    FakeSimulator fake;
    // Holds the captured files and deletes them with the fixture, so they stay readable until the
    // test has ended.
    QTemporaryDir screenshots;
    CaptureServices previous;
    QList<std::optional<QString>> notified;
};

} // namespace

TEST_F(CaptureWidgetPanelTest, SpaceCapturesIntoANewArtboard)
{
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    windows.registerAttachment({ "SIM-1", "iPhone 16" });
    // The last function runs the work it is given at once, on the calling thread. The test
    // therefore has no worker thread to wait for.
    auto content = ModifiedCaptureWidgetContentView::make(*windows.currentAttachment(),
        { scheduler,
            std::make_shared<SimulatorCommands>(
                SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()), screenshots.path() }),
            [this] { return vm; }, [](std::function<void()> work) { work(); } });
    // Both calls come before the first key press. The tests that capture with Space make the
    // content observe requests; the ones that never capture leave this out. Resolving the settings
    // fills the two cached locations checked next.
    content->observeCaptureRequests();
    content->resolveSettings();
    ASSERT_TRUE(content->xcodeURLCached && content->developerURLCached);
    // Held by pointer so that the test can destroy the panel at a chosen moment, ahead of the
    // content, for the access check at the end.
    auto owned = std::make_unique<CaptureWidgetPanel>(content);
    CaptureWidgetPanel &panel = *owned;
    panel.show();

    // Detached: Space is taken but captures nothing.
    pressSpace(panel);
    // Gives a wrongly queued capture the chance to run. Without this the list would be empty
    // simply because nothing had been processed yet.
    scheduler->runPending();
    EXPECT_TRUE(vm->artboards().empty());

    windows.updateAttachment("SIM-1", true, "Attached to iPhone 16");
    // The content keeps its own copy of the attachment. No shared window passes the manager's
    // update on in this test, so the new state is copied over by hand.
    content->attachment = *windows.currentAttachment();
    EXPECT_EQ(panel.captureButtonText(), "Capture");
    pressSpace(panel);
    scheduler->runPending();
    ASSERT_EQ(vm->artboards().size(), 1u);
    const auto board = vm->artboards()[0];
    EXPECT_EQ(board->name(), "Capture 1");
    // The artboard can exist before its picture does, so this waits for the first model to have an
    // image. It must be an assertion, since the next line dereferences both.
    ASSERT_TRUE(settle([&] { return !board->models().empty() && board->models().front()->screenImageURL(); }));
    const QImage shown(board->models().front()->screenImageURL()->toLocalFile());
    EXPECT_FALSE(shown.isNull());
    ASSERT_EQ(notified.size(), 1);
    // One capture sends one notification, and it carries the title of the artboard that received
    // the picture.
    EXPECT_EQ(notified[0], board->displayTitle());
    EXPECT_EQ(panel.captureButtonText(), "Added");

    // The content ends the access its grants kept.
    const QString xcode = *content->xcodeURLCached;
    // One access is running while the content lives. The path was copied out of the content
    // beforehand because it is needed again after the content is gone.
    EXPECT_EQ(SecurityScopedAccess::runningCount(xcode), 1);
    // The panel was given the same shared pointer, so it has to go first. Resetting the test's own
    // pointer then lets the content end, and the count falls from 1 to 0.
    owned.reset();
    content.reset();
    EXPECT_EQ(SecurityScopedAccess::runningCount(xcode), 0);
}

TEST_F(CaptureWidgetPanelTest, ACaptureTargetIsWhatTheActiveLanguageLayerShows)
{
    auto a = base({ "app_store_iphone", 1 });
    auto b = base({ "app_store_iphone", 2 });
    auto aFrench = variant(a, "fr");
    auto aGerman = variant(a, "de");
    auto tone = variant(b, "x");
    // Replaces the language variation with a tone, which leaves an artboard that has a parent but
    // belongs to no language. It must not appear in the results for any layer below.
    tone->setVariation(VXVariation { VXVariationKind::tone, "warm" });
    install({ a, b, aFrench, aGerman, tone });
    // Filters the artboards in document order and asks the policy afresh on each call, so the same
    // lambda shows the effect of each language change.
    const auto targets = [&] {
        QList<QUuid> ids;
        for (const auto &board : vm->artboards())
            if (CaptureWidgetTargetPolicy::isCaptureTarget(*board, *vm))
                ids << board->id();
        return ids;
    };
    // Without a language manager, and with the source layer active: the base artboards.
    EXPECT_EQ(targets(), (QList<QUuid> { a->id(), b->id() }));
    auto languages = std::make_shared<LanguageLayerManager>();
    vm->setLanguageManager(languages);
    EXPECT_EQ(targets(), (QList<QUuid> { a->id(), b->id() }));
    // French: a shows through its variant; b has none and stays.
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("fr"));
    // The order is that of the document, not of the languages: b was installed before the French
    // variant and so comes first.
    EXPECT_EQ(targets(), (QList<QUuid> { b->id(), aFrench->id() }));
    // No artboard has a Japanese variant, so each base stands in for itself and the list equals
    // that of the source layer.
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("ja"));
    EXPECT_EQ(targets(), (QList<QUuid> { a->id(), b->id() }));
}

TEST_F(CaptureWidgetPanelTest, ArrowKeysMoveTheSelectionAmongTheLayersArtboards)
{
    // The three bases stand in a row at x = 0, 1.5 and 3, with equal y and z. Left and Right have
    // neighbours to find, while Up has none.
    auto left = base({ "app_store_iphone", 1, { 1, 2 }, {}, { 0, 0, 0 } });
    auto middle = base({ "app_store_iphone", 2, { 1, 2 }, {}, { 1.5f, 0, 0 } });
    auto right = base({ "app_store_iphone", 3, { 1, 2 }, {}, { 3, 0, 0 } });
    // The German variant of the middle artboard sits beside it; it is no target in the
    // source layer.
    auto middleGerman = variant(middle, "de");
    // At 2.2 the variant lies between the middle artboard (1.5) and the right one (3). If it
    // counted as a target in the source layer, Right from the middle would stop here and the
    // checks would notice.
    middleGerman->setPosition({ 2.2f, 0, 0 });
    install({ left, middle, right, middleGerman });
    QList<QUuid> focused;
    vm->setFocusCallback([&](const QUuid &id) { focused << id; });
    QList<QUuid> announced;
    // The returned observer is kept in a variable so that it lasts for the whole test; the list
    // then records the announcements in order.
    Cancellable observer = CaptureWidgetNavigationPerformed::observe(
        [&](const CaptureWidgetNavigationPerformed &n) { announced << n.artboardID; });

    // Moving the selection needs neither simulator commands nor a work runner, so both are left
    // empty.
    auto content = ModifiedCaptureWidgetContentView::make(
        { "SIM-1", "iPhone 16" }, { scheduler, nullptr, [this] { return vm; }, {} });
    CaptureWidgetPanel panel(content);
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&panel, &event);
        // Each press has to be accepted, also when there is nowhere to go, or the key would travel
        // on to the parent widget.
        EXPECT_TRUE(event.isAccepted());
    };

    // Nothing selected: the outermost artboard on the arrow's side.
    press(Qt::Key_Left);
    EXPECT_EQ(vm->selection(), selecting({ left->id() }));
    // Shift does not extend the selection here: it moves from the left artboard to the middle one,
    // as the plain key would.
    press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(vm->selection(), selecting({ middle->id() }));
    press(Qt::Key_Right);
    EXPECT_EQ(vm->selection(), selecting({ right->id() }));
    EXPECT_EQ(focused, (QList<QUuid> { left->id(), middle->id(), right->id() }));
    EXPECT_EQ(announced, (QList<QUuid> { left->id(), middle->id(), right->id() }));
    // No artboard further right: the key is taken and nothing changes.
    press(Qt::Key_Right);
    // All the artboards share one height, so Up finds nothing. The selection stays put, and the
    // count of announcements stays at three.
    press(Qt::Key_Up);
    EXPECT_EQ(vm->selection(), selecting({ right->id() }));
    EXPECT_EQ(announced.size(), 3);

    // The text block being edited on the artboard left behind is no longer the active one.
    VXTextBlock title;
    title.string = QStringLiteral("Title");
    right->setTextBlocks({ title });
    // The block belongs to the right artboard, which is selected now. Moving to the middle one
    // must clear the active id, or it would point to text outside the selection.
    vm->setActiveTextBlockID(title.id);
    press(Qt::Key_Left);
    EXPECT_EQ(vm->selection(), selecting({ middle->id() }));
    EXPECT_EQ(vm->activeTextBlockID(), std::nullopt);
    press(Qt::Key_Right);

    // In the German layer the variant takes its base's place.
    auto languages = std::make_shared<LanguageLayerManager>();
    // The language is chosen before the view model gets the manager, so the German layer is active
    // from the moment it is set. From the right artboard, Left then reaches the variant at 2.2 in
    // place of its base at 1.5.
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    vm->setLanguageManager(languages);
    press(Qt::Key_Left);
    EXPECT_EQ(vm->selection(), selecting({ middleGerman->id() }));
}

TEST_F(CaptureWidgetPanelTest, TheSectionsFollowTheContentsState)
{
    UserDefaults::standard().setValue(CaptureAutoAttachment::key, false);
    // No grants: the panel starts without Xcode.
    UserDefaults::standard().remove(SecurityManager::xcodeBookmarkKey);
    UserDefaults::standard().remove(SecurityManager::developerFolderBookmarkKey);
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    windows.registerAttachment({ "SIM-1", "iPhone 16" });
    windows.registerAttachment({ "SIM-2", "iPad Air" });
    // Starts out null and is captured by reference below, so assigning it later gives the running
    // content a document without building a new one.
    std::shared_ptr<VXCanvasViewModel> document;
    auto content = ModifiedCaptureWidgetContentView::make(*windows.currentAttachment(),
        { scheduler,
            std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) }),
            [&] { return document; }, [](std::function<void()> work) { work(); } });
    CaptureWidgetPanel panel(content);
    panel.show();
    // Reports a failure when the widget does not exist, so a misspelt name cannot pass as a hidden
    // section. The panel must already be shown, because isVisible() is false for children of a
    // hidden window.
    const auto shown = [&](const char *name) {
        auto *widget = panel.findChild<QWidget *>(name);
        EXPECT_TRUE(widget) << name;
        return widget && widget->isVisible();
    };

    // Auto-attachment off, no Xcode, no document: the hint and the configuration block;
    // no language, target or override rows; the capture button is unavailable.
    EXPECT_FALSE(shown("capture.language"));
    EXPECT_FALSE(shown("capture.target"));
    EXPECT_FALSE(shown("capture.appearance"));
    EXPECT_TRUE(shown("capture.connectionStatus"));
    EXPECT_EQ(panel.findChild<QLabel *>("capture.connectionStatus")->text(), "Select a Glimmet window target…");
    // The configuration block, the status line and the wordmark in their own styles.
    const struct {
        const char *name;
        TextStyles::Style style;
        QFont::Weight weight;
    } styles[] = {
        { "capture.configurationRequired", TextStyles::Style::caption, QFont::Medium },
        { "capture.configureXcode", TextStyles::Style::callout, QFont::Normal },
        { "capture.connectionStatus", TextStyles::Style::caption2, QFont::Normal },
    };
    for (const auto &style : styles) {
        auto *label = panel.findChild<QLabel *>(style.name);
        ASSERT_TRUE(label) << style.name;
        EXPECT_TRUE(label->isVisible()) << style.name;
        // The size follows from the style applied to the parent's font. The weight is listed for
        // each label instead, since the first line is medium.
        EXPECT_DOUBLE_EQ(
            label->font().pointSizeF(), TextStyles::font(style.style, label->parentWidget()->font()).pointSizeF())
            << style.name;
        EXPECT_EQ(label->font().weight(), style.weight) << style.name;
    }
    EXPECT_EQ(panel.findChild<QLabel *>("capture.wordmark")->size(),
        QSize(CaptureWidgetPanel::wordmarkWidth, CaptureWidgetPanel::wordmarkHeight));
    auto *capture = panel.findChild<CaptureWidgetCaptureButton *>("capture.captureButton");
    ASSERT_TRUE(capture);
    // An unavailable button reads "Capture" just like a ready one, so the phase and the enabled
    // state are what tell them apart.
    EXPECT_EQ(capture->phase(), CaptureWidgetCaptureButton::Phase::unavailable);
    EXPECT_EQ(panel.captureButtonText(), "Capture");
    EXPECT_FALSE(capture->isEnabled());
    EXPECT_EQ(panel.width(), 280);
    EXPECT_GE(panel.height(), 160);
    EXPECT_LE(panel.height(), 640);

    // On, with Xcode, a document and one app that is still loading.
    UserDefaults::standard().setValue(CaptureAutoAttachment::key, true);
    // The document getter now returns a view model. With Xcode, an attached simulator and a target
    // also in place, the hidden rows can appear.
    document = vm;
    auto ipad = shot("app_store_ipad", 1);
    install({ ipad });
    content->xcodeURLCached = fake.xcodePath();
    content->installedApps = { { "app.one" } };
    content->isLoadingApps = true;
    content->attachment.isAttached = true;
    // An iPad artboard is chosen as the target while the simulator is an iPhone 16, which is what
    // brings up the mismatch mark checked below.
    content->targetChoice = ModifiedCaptureWidgetContentView::TargetChoice::existing(ipad->id());
    // The fields above were written directly, so the panel has to be told to read them again. One
    // call after the last write is enough.
    content->changed();
    EXPECT_FALSE(shown("capture.app"));
    EXPECT_TRUE(shown("capture.language"));
    auto *language = panel.findChild<CaptureWidgetMenu *>("capture.language");
    EXPECT_EQ(language->title(), "Loading...");
    EXPECT_FALSE(language->isEnabled());
    EXPECT_TRUE(shown("capture.target"));
    EXPECT_TRUE(shown("capture.deviceMismatch"));
    // The mark and the capture button explain themselves in hover tips.
    const struct {
        const char *name;
        QString starts;
        QString ends;
    } tips[] = {
        { "capture.deviceMismatch", "iPhone 16 doesn't match this artboard (",
            "). Screenshots may appear cropped or stretched." },
        { "capture.captureButton", "Capture target: iPhone 16, attached=true", "" },
    };
    for (const auto &tip : tips) {
        const auto *modifier = RichTipModifier::find(panel.findChild<QWidget *>(tip.name));
        ASSERT_TRUE(modifier) << tip.name;
        EXPECT_TRUE(modifier->tip().title.startsWith(tip.starts)) << modifier->tip().title.toStdString();
        EXPECT_TRUE(modifier->tip().title.endsWith(tip.ends)) << modifier->tip().title.toStdString();
        EXPECT_FALSE(modifier->tip().suppressed);
    }
    EXPECT_TRUE(shown("capture.appearance"));
    EXPECT_FALSE(shown("capture.connectionStatus"));
    EXPECT_EQ(panel.captureButtonText(), "Capture");
    content->isLoadingApps = false;
    content->changed();
    // Looked up again and not reused, because the panel can rebuild its sections and an old
    // pointer may then refer to a deleted widget.
    language = panel.findChild<CaptureWidgetMenu *>("capture.language");
    EXPECT_EQ(language->title(), "No app installed");

    // The simulator menu lists both, and choosing one switches the panel's simulator.
    auto *menu = panel.findChild<QToolButton *>("capture.simulatorMenu")->menu();
    ASSERT_EQ(menu->actions().size(), 2);
    // The iPad comes first although it was registered second, so the menu does not list the
    // simulators in order of registration.
    EXPECT_EQ(menu->actions()[0]->text(), "iPad Air");
    menu->actions()[0]->trigger();
    // The choice reaches both the manager's current attachment and the stored preference.
    EXPECT_EQ(windows.currentAttachment()->simulatorUDID, "SIM-2");
    EXPECT_EQ(UserDefaults::standard().stringValue(SharedCaptureWidgetWindowManager::preferredSimulatorKey), "SIM-2");

    // Reset puts the override selections back before any command runs.
    content->selectedStatusBarPresetID = content->statusBarPresets().front().id;
    // Both selections are moved away from their resting values, which are "none" and 3, so that
    // the reset has something to undo.
    content->contentSizeIndex = 5;
    panel.findChild<QAbstractButton *>("capture.resetOverrides")->click();
    // Read straight after the click, with no runPending() in between: the selections return at
    // once and do not wait for the simulator.
    EXPECT_EQ(content->selectedStatusBarPresetID, "none");
    EXPECT_EQ(content->contentSizeIndex, 3);
    EXPECT_EQ(panel.findChild<CaptureWidgetSegmentedControl *>("capture.appearance")->selectedIndex(), 0);

    // A failed capture shows its alert once; closing it clears the failure.
    content->captureErrorMessage = "No booted simulator.";
    content->changed();
    auto *alert = panel.findChild<QMessageBox *>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "No booted simulator.");
    // Rejecting is what Escape does in a dialog. Closing the alert must also empty the message, or
    // the next refresh could bring the same alert back.
    alert->reject();
    EXPECT_FALSE(content->captureErrorMessage);

    // A failed override shows its text in red under the grid, on at most two lines.
    struct Case {
        QString message;
        bool shortened;
    };
    // The first message fits as it is. The second is one sentence repeated six times, far too long
    // for two lines in a panel 280 wide.
    const Case errors[] = {
        { "Status bar override failed.", false },
        { QString("simctl status_bar override failed: the device is not booted or not reachable; ").repeated(6), true },
    };
    for (const Case &c : errors) {
        content->overrideErrorMessage = c.message;
        content->changed();
        // Lets pending layout and resize events run, so that the width and height read below
        // belong to the new message.
        QApplication::processEvents();
        auto *error = panel.findChild<QLabel *>("capture.overrideError");
        ASSERT_TRUE(error && error->isVisible());
        EXPECT_EQ(panel.width(), 280);
        // The label's text contains its line breaks, so the lines can be counted: one break means
        // two lines.
        const int lines = int(error->text().count('\n')) + 1;
        EXPECT_LE(lines, 2);
        EXPECT_LE(error->height(), 2 * error->fontMetrics().lineSpacing());
        // The complete message stays available to assistive technology, even when the visible text
        // is cut and ends in an ellipsis.
        EXPECT_EQ(error->accessibleName(), c.message);
        if (c.shortened) {
            EXPECT_EQ(lines, 2);
            EXPECT_TRUE(error->text().endsWith(u'…')) << error->text().toStdString();
        } else {
            EXPECT_EQ(error->text(), c.message);
        }
    }
    // Takes the setting back out of the shared defaults, so later tests start without the value
    // stored here.
    UserDefaults::standard().remove(CaptureAutoAttachment::key);
}

TEST_F(CaptureWidgetPanelTest, ThePanelServesTheCurrentSimulatorAndCapturesBesideIt)
{
    auto hosts = std::make_shared<FakeHostApplications>();
    auto &windows = SharedCaptureWidgetWindowManager::shared();
    // Points to a window that the manager owns. The factory notes the address just before it hands
    // the window over, so the pointer is good until the widgets are closed.
    SharedCaptureWidgetContentView *shared = nullptr;
    // Collects each content that is made, in order. The size tells how many were built, and the
    // shared pointers keep the first one alive after the panel has moved on.
    QList<std::shared_ptr<ModifiedCaptureWidgetContentView>> made;
    // Two factories are nested here: the manager asks the outer one for the window, and the window
    // asks the inner one for a content to suit the attachment it serves.
    windows.configure({ scheduler, hosts, [&] {
                           auto window = std::make_unique<SharedCaptureWidgetContentView>(
                               windows, [&](const CaptureWidgetAttachment &attachment) {
                                   auto content = ModifiedCaptureWidgetContentView::make(attachment,
                                       { scheduler,
                                           std::make_shared<SimulatorCommands>(SimulatorCommands::Environment {
                                               SimctlInvoker(fake.xcrunPath()), screenshots.path() }),
                                           [this] { return vm; }, [](std::function<void()> work) { work(); } });
                                   content->observeCaptureRequests();
                                   content->resolveSettings();
                                   made << content;
                                   return content;
                               });
                           shared = window.get();
                           return window;
                       } });
    windows.registerAttachment({ "SIM-1", "iPhone 16" });
    // The window is made when the first simulator is registered, so the pointer is still null
    // before that line. It exists hidden at first and appears once the Simulator application
    // becomes active.
    ASSERT_TRUE(shared && shared->panel());
    EXPECT_FALSE(shared->isVisible());
    hosts->activateFromOutside(FakeHostApplications::simulatorApp());
    EXPECT_TRUE(shared->panel()->isVisible());

    // The window search finds the simulator: the panel's content hears of it and Space captures.
    windows.updateAttachment("SIM-1", true, "Attached to iPhone 16");
    ASSERT_EQ(made.size(), 1);
    // The update arrives through the shared window this time; the test does not copy the
    // attachment into the content itself.
    EXPECT_TRUE(made[0]->attachment.isAttached);
    pressSpace(*shared->panel());
    scheduler->runPending();
    ASSERT_EQ(vm->artboards().size(), 1u);
    EXPECT_EQ(vm->artboards()[0]->name(), "Capture 1");
    // Leaves a choice on the first content, to prove below that the second one does not inherit
    // it.
    made[0]->selectedLocalization = "de";

    // Another simulator gets a fresh content, without the first one's choices.
    windows.registerAttachment({ "SIM-2", "iPad Air" });
    windows.selectSimulator("SIM-2");
    ASSERT_EQ(made.size(), 2);
    // The window stays the same and visible, while the panel inside it now serves the content made
    // for the second simulator.
    EXPECT_EQ(shared->panel()->content(), made[1]);
    EXPECT_FALSE(made[1]->selectedLocalization);
    EXPECT_TRUE(shared->panel()->isVisible());
    windows.closeAllWidgets();
    // The factories capture local variables of this test by reference, so the manager has to drop
    // them before the test returns.
    windows.configure({});
}

TEST_F(CaptureWidgetPanelTest, TheTargetMenuListsLanguagesThenSizesAndAPickIsKeptByHand)
{
    auto first = shot("app_store_iphone", 1, "Home");
    auto second = shot("app_store_iphone", 2, "Search");
    auto tablet = shot("app_store_ipad", 1, "Tablet");
    auto german = variant(first, "de");
    install({ first, second, tablet, german });
    // Without a language manager the source group is called "Base", whatever language the document
    // is in.
    vm->setLanguageManager(nullptr);
    auto content = ModifiedCaptureWidgetContentView::make({ "SIM-1", "iPhone 16", true },
        { scheduler,
            std::make_shared<SimulatorCommands>(SimulatorCommands::Environment { SimctlInvoker(fake.xcrunPath()) }),
            [this] { return vm; }, [](std::function<void()> work) { work(); } });
    CaptureWidgetPanel panel(content);
    panel.show();
    auto *target = panel.findChild<CaptureWidgetMenu *>("capture.target");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->title(), "New Artboard");
    const auto actions = target->items()->actions();
    // The four entries are the new artboard, a separator and one submenu for each language. The
    // sizes and artboards sit inside the submenus.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "New Artboard");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Base");
    EXPECT_EQ(actions[3]->text(), "German (de)");

    // The source language: the iPhone size, a divider, the iPad size; titles are disabled.
    const auto base = actions[2]->menu()->actions();
    QStringList rows;
    // Flattens the submenu into strings: a separator becomes a dash and a disabled title gets a
    // star. The expected rows are a starred iPhone title, Home, Search, a dash, a starred iPad
    // title and Tablet.
    for (QAction *action : base)
        rows << (action->isSeparator() ? QStringLiteral("—") : action->text() + (action->isEnabled() ? "" : "*"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(rows[0].endsWith('*'));
    EXPECT_EQ(rows[1], first->displayTitle());
    EXPECT_EQ(rows[2], second->displayTitle());
    EXPECT_EQ(rows[3], "—");
    EXPECT_EQ(rows[5], tablet->displayTitle());
    // Dividers stand between sizes, so a language with a single size must not end in one.
    EXPECT_FALSE(actions[3]->menu()->actions().back()->isSeparator());

    // A pick from the menu is the target, by hand: the next single selection keeps it.
    base[2]->trigger();
    // Row 0 is the size title and row 1 the first artboard, so row 2 is the second one.
    EXPECT_EQ(content->targetChoice, ModifiedCaptureWidgetContentView::TargetChoice::existing(second->id()));
    EXPECT_TRUE(content->userHasManuallyChangedTarget);
    // Fetched again after the pick, in case the sections were rebuilt by the change of target.
    target = panel.findChild<CaptureWidgetMenu *>("capture.target");
    EXPECT_EQ(target->title(), second->displayTitle());
    // Selects a different artboard than the one picked, so following the selection would change
    // the target and fail the next check.
    vm->assignSelection({ VXSelection::artboard(first->id()) });
    EXPECT_EQ(content->targetChoice, ModifiedCaptureWidgetContentView::TargetChoice::existing(second->id()));

    // Losing the simulator renews the content: the panel's sections are built afresh.
    QWidget *button = panel.findChild<QWidget *>("capture.captureButton");
    content->setAttachment({ "SIM-1", "iPhone 16", false, "Connection lost - will retry" });
    EXPECT_NE(panel.findChild<QWidget *>("capture.captureButton"), button);
    // Finding a second button would mean that the old section was still a child of the panel after
    // the rebuild.
    EXPECT_EQ(panel.findChildren<QWidget *>("capture.captureButton").size(), 1);
}
