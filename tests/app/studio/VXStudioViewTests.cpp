/*
 * Drives a whole studio window over a small document and checks what a user would see: columns,
 * toolbar, toasts, alerts, panels, sheets, loading and the adding of artboards. A shared fixture
 * builds the window around one view model, and tests act through the studio's methods, its named
 * children or posted notifications, then look at visibility, geometry, pixels or the document. Two
 * clocks are in play: work given to the ManualScheduler runs when a test calls runPending or
 * advance, while Qt's events and animations need processEvents or an animation time set by hand.
 */
#include "StudioFixture.h"
#include "app/settings/AppearanceCoordinator.h"
#include "app/settings/UserPreferences.h"
#include "app/shell/MainMenuBar.h"
#include "app/studio/StudioAnchoredPanel.h"
#include "app/studio/StudioCanvasColumn.h"
#include "app/studio/StudioPlaceholder.h"
#include "app/studio/StudioToastView.h"
#include "app/studio/VXStudioView.h"
#include "app/studio/WhatsNewBounce.h"
#include "app/welcome/WhatsNewPopover.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/ui/CanvasPanHintOverlay.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/ui/chooser/VXArtboardChooser.h"
#include "canvas/undo/LoadingOperations.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/NotificationCenter.h"
#include "platform/PlatformServices.h"
#include "platform/UserDefaults.h"
#include "render/core/ArtboardDidRender.h"
#include "render/core/RenderingUnavailable.h"
#include "templates/CanvasViewModelService.h"
#include "tests/canvas/undo/UndoTestSupport.h"
#include "tests/support/InkShare.h"
#include "tests/support/ScopedServices.h"
#include "translation/ui/LanguageLayerList.h"
#include "ui/GMPopover.h"
#include "ui/GMTooltip.h"
#include "ui/InkButtonStyle.h"
#include "ui/RichTipModifier.h"
#include "ui/StudioChrome.h"
#include "ui/ThemedPaletteColor.h"
#include "ui/UiServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

// The toolbar's button of one of its actions.
QWidget *toolbarButton(const QAction *action)
{
    // An action lists the objects it was added to, which can be menus and toolbars as well as the
    // buttons made for it, so the first QToolButton among them is taken. An action without a tool
    // button gives null.
    for (QObject *widget : action->associatedObjects()) {
        if (auto *button = qobject_cast<QToolButton *>(widget))
            return button;
    }
    return nullptr;
}

} // namespace

namespace {

class VXStudioViewTest : public StudioFixture
{
protected:
    std::unique_ptr<QMainWindow> window;
    // Owned by the window: setCentralWidget makes it a child, so window.reset() deletes it and
    // leaves this pointer dangling. A test that resets the window early must not use studio or
    // find afterwards.
    VXStudioView *studio = nullptr;

    void SetUp() override
    {
        // The inspector's visibility is kept in the user defaults, so a value left by an earlier
        // test could open this studio without its inspector column. The key is removed before the
        // view is built and again after it is destroyed.
        UserDefaults::standard().remove(VXStudioView::inspectorVisibleKey);
        addArtboards(3);
        window = std::make_unique<QMainWindow>();
        VXStudioView::Environment environment;
        environment.scheduler = scheduler;
        environment.languageManager = std::make_shared<LanguageLayerManager>();
        environment.framedWorkspace = true;
        studio = new VXStudioView(viewModel, engine, environment, window.get());
        coordinator->bindUndoManager(manager);
        studio->setUndoCoordinator(coordinator);
        window->setCentralWidget(studio);
        window->resize(1400, 900);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        UserDefaults::standard().remove(VXStudioView::inspectorVisibleKey);
    }

    // A second studio over the same document in its own window, in the workspace asked for.
    VXStudioView *showSecondStudio(QMainWindow &other, bool framed)
    {
        // This view gets neither a language manager nor an undo coordinator, so it suits checks of
        // its look rather than of editing. The window passed in owns it through setCentralWidget,
        // and the returned pointer is good only while that window lives.
        VXStudioView::Environment environment;
        environment.scheduler = scheduler;
        environment.framedWorkspace = framed;
        auto *view = new VXStudioView(viewModel, engine, environment, &other);
        other.setCentralWidget(view);
        other.resize(1400, 900);
        other.show();
        QApplication::processEvents();
        return view;
    }

    // Searches the whole tree under the studio. QAction is not a QWidget, so an action is found
    // only when T asks for it, and a null name matches on the type alone.
    template <typename T = QWidget> T *find(const QString &name) const { return studio->findChild<T *>(name); }
    bool shown(const QString &name) const
    {
        // False both for a hidden widget and for a name that finds nothing, so a misspelt name
        // would also satisfy an EXPECT_FALSE.
        const auto *widget = find(name);
        return widget && widget->isVisible();
    }
};

} // namespace

TEST_F(VXStudioViewTest, ADocumentOpensInItsColumnsAndBecomesTheRenderingOne)
{
    EXPECT_TRUE(shown("studio.navigatorColumn"));
    EXPECT_TRUE(shown("studio.canvasColumn"));
    EXPECT_TRUE(shown("studio.inspectorColumn"));
    EXPECT_EQ(find<VXCanvasExperimental>("studio.canvas")->visibleArtboardIDs().size(), 3);
    EXPECT_GE(find("studio.navigatorColumn")->width(), 280);
    EXPECT_LE(find("studio.navigatorColumn")->width(), 400);
    EXPECT_GE(find("studio.inspectorColumn")->width(), 400);
    EXPECT_LE(find("studio.inspectorColumn")->width(), 460);
    // With nothing selected the inspector column shows the project settings.
    EXPECT_TRUE(shown("studio.projectSettings"));
    select(1);
    EXPECT_TRUE(shown("studio.inspectorPane"));

    EXPECT_EQ(CanvasViewModelService::shared()->activeViewModel(), viewModel);
    // Restarted first, every board dirty last of the appearance.
    const auto restart = engine->calls.indexOf("restartIfShutDown");
    // indexOf gives -1 for a call that was not made, so this check makes sure the restart
    // happened. The next one then fails both when the boards were marked dirty too early and when
    // they were not marked at all.
    EXPECT_GE(restart, 0);
    EXPECT_GT(engine->calls.indexOf("markAllBoardsDirty"), restart);
    // The fixture still holds the view model after the window and its studio are gone, so the
    // service can be asked about it. Destroying the studio has to end the registration, or the
    // service would go on listing a document that has no studio.
    window.reset();
    EXPECT_FALSE(CanvasViewModelService::shared()->isRegistered(*viewModel));
}

// In the dark scheme the canvas lies on the framed workspace's elevated card colour, and on
// the under-page colour of the classic workspace, never on the other's.
TEST_F(VXStudioViewTest, TheDarkCanvasTakesTheSurfaceOfItsWorkspace)
{
    AppearanceCoordinator::apply(UserPreferences::Theme::dark);
    for (const bool framed : { true, false }) {
        SCOPED_TRACE(framed ? "framed" : "classic");
        QMainWindow other;
        auto *view = showSecondStudio(other, framed);
        auto *canvas = view->findChild<VXCanvasExperimental *>(QStringLiteral("studio.canvas"));
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->isWorkspaceFramed(), framed);
        // RGB32 pixels read back with full alpha, the same as QColor::rgb(), so the counted values
        // can be compared exactly with the surface colours.
        const QImage picture = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QHash<QRgb, int> counts;
        for (int y = 0; y < picture.height(); y += 3) {
            for (int x = 0; x < picture.width(); x += 3)
                ++counts[picture.pixel(x, y)];
        }
        const QRgb ours = StudioChrome::surfaceColor(StudioChrome::ColorScheme::dark, framed).rgb();
        const QRgb theOthers = StudioChrome::surfaceColor(StudioChrome::ColorScheme::dark, !framed).rgb();
        // The shares leave room for boards and controls: out of 30,000 samples the workspace's own
        // surface must cover more than 3,000 and the other workspace's fewer than 300.
        int samples = 0;
        for (const int count : std::as_const(counts))
            samples += count;
        // Around the boards, the surface.
        EXPECT_GT(counts.value(ours), samples / 10) << QColor(ours).name().toStdString();
        EXPECT_LT(counts.value(theOthers), samples / 100) << QColor(theOthers).name().toStdString();
        if (framed) {
            // The side columns lie on the same chrome as the strip above the card.
            const QImage window = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // A grab is in device pixels while widget positions are in points, so each probed
            // point is mapped into the view and multiplied by the ratio: the view's point (40, 3)
            // is read at pixel (80, 6) when the ratio is 2.
            const double ratio = window.devicePixelRatio();
            const auto at = [&](const char *name, QPoint point) {
                const auto *widget = view->findChild<QWidget *>(QString::fromLatin1(name));
                const QPoint p = widget->mapTo(view, point);
                return QColor(window.pixel(int(p.x() * ratio), int(p.y() * ratio)));
            };
            // Three points below the top of the workspace surface lies the strip above the card.
            // It supplies the reference for the column and toolbar probes, and must itself equal
            // the navigator column's dark framed backdrop.
            const QColor chrome = at("studio.workspaceSurface", QPoint(40, 3));
            EXPECT_EQ(chrome, QColor(28, 28, 28));
            EXPECT_EQ(at("studio.navigatorColumn", QPoint(3, 3)), chrome);
            // The toolbar draws no panel and no border over it.
            const auto *toolbar = view->findChild<QWidget *>(QStringLiteral("studio.toolbar"));
            EXPECT_EQ(at("studio.toolbar", QPoint(3, toolbar->height() / 2)), chrome);
            EXPECT_EQ(at("studio.toolbar", QPoint(3, toolbar->height() - 1)), chrome);
        }
    }
    AppearanceCoordinator::apply(UserPreferences::Theme::system);
}

TEST_F(VXStudioViewTest, ColumnsCollapseAndComeBack)
{
    const int canvasWidth = find("studio.canvasColumn")->width();
    studio->setNavigatorVisible(false);
    QApplication::processEvents();
    EXPECT_FALSE(shown("studio.navigatorColumn"));
    EXPECT_GT(find("studio.canvasColumn")->width(), canvasWidth);

    auto *toggle = find<QAction>("studio.toggleInspectorButton");
    const auto tipTitle = [&] { return RichTipModifier::find(toolbarButton(toggle))->tip().title; };
    EXPECT_EQ(tipTitle(), "Hide the inspector");
    toggle->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(shown("studio.inspectorColumn"));
    // The fallback passed here is true, so an absent key would fail the check; only a stored false
    // passes.
    EXPECT_FALSE(UserDefaults::standard().boolValue(VXStudioView::inspectorVisibleKey, true));
    EXPECT_EQ(tipTitle(), "Show the inspector");
    EXPECT_EQ(toolbarButton(toggle)->accessibleName(), "Show Inspector");
    EXPECT_EQ(toggle->text(), "Inspector");

    studio->setNavigatorVisible(true);
    toggle->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(shown("studio.navigatorColumn"));
    EXPECT_TRUE(shown("studio.inspectorColumn"));
    EXPECT_EQ(find("studio.canvasColumn")->width(), canvasWidth);
}

TEST_F(VXStudioViewTest, AToastShowsOverTheCanvasAndGoesAwayOnItsOwn)
{
    ScopedServices<UiServices> ui { UiServices { .scheduler = scheduler, .reduceMotion = [] { return true; } } };
    StudioToastRequest request;
    request.title = "Deleted 2 Artboards";
    request.showsUndoHint = true;
    request.post();
    // Delivered on the next turn, after the poster's own work.
    EXPECT_FALSE(studio->activeToast());
    scheduler->runPending();
    ASSERT_TRUE(shown("studio.toast"));
    EXPECT_EQ(find<QLabel>("studio.toast.title")->text(), "Deleted 2 Artboards");
    EXPECT_EQ(find<QLabel>("studio.toast.secondLine")->text(), "Press Ctrl+Z to undo");
    // 1.8 s is the minimum display time: three title words and the four of the hint would need
    // only 1.75 s. activeToast empties at once while the widget is still on screen, so the two are
    // checked separately.
    scheduler->advance(Clock::fromSeconds(1.8));
    EXPECT_FALSE(studio->activeToast());
    // It fades out before it goes.
    auto *motion = find<StudioToastView>("studio.toast")->motion();
    ASSERT_EQ(motion->state(), QAbstractAnimation::Running);
    // The animation runs on Qt's clock, which the ManualScheduler does not move. Setting its time
    // to the full duration ends it and lets what follows its finish happen, here the hiding of the
    // toast.
    motion->setCurrentTime(motion->duration());
    EXPECT_FALSE(shown("studio.toast"));
}

// The toast as the user sees it: a capsule with a soft shadow below it, 12 points in from the
// trailing edge and 56 up from the bottom, rising from the bottom edge as it fades in and
// leaving the same way; with reduced motion it only fades. The pan hint in that corner is
// hidden while it shows.
TEST_F(VXStudioViewTest, AToastRisesFadingInOverThePanHintAndLeavesTheSameWay)
{
    // The preference, the finished first renders and the 600 ms wait prepare the pan hint, which
    // must be up before the toast or its hiding and return could not be seen.
    UserPreferences::shared().setHasPannedCanvas(false);
    auto *canvas = find<VXCanvasExperimental>("studio.canvas");
    for (const auto &artboard : viewModel->artboards())
        LoadingOperations(*viewModel).markInitialRenderComplete(artboard->id());
    canvas->evaluateNow();
    scheduler->advance(std::chrono::milliseconds(600));
    auto *hint = canvas->panHintOverlay();
    ASSERT_TRUE(hint && hint->isVisible()) << "the hint prompts before the toast";

    auto *column = find("studio.canvasColumn");
    auto *toast = find<StudioToastView>("studio.toast");
    QVariantAnimation *motion = toast->motion();
    const auto opacity = [&] { return qobject_cast<QGraphicsOpacityEffect *>(toast->graphicsEffect())->opacity(); };
    // The toast widget is larger than its capsule by shadowMargin on each side, which leaves room
    // for the shadow. Taking the margin off gives the capsule in the column's coordinates, which
    // the position checks need.
    const auto capsule = [&] {
        const int m = StudioToastView::shadowMargin;
        return toast->geometry().adjusted(m, m, -m, -m);
    };
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced);
        ScopedServices<UiServices> ui { UiServices {
            .scheduler = scheduler, .reduceMotion = [=] { return reduced; } } };
        StudioToastRequest request;
        request.title = "Undid Background Color";
        request.symbol = "arrow.uturn.backward.circle";
        request.post();
        scheduler->runPending();
        ASSERT_TRUE(toast->isVisible());
        ASSERT_EQ(motion->state(), QAbstractAnimation::Running);
        EXPECT_TRUE(hint->isHidden()) << "the toast covers the hint";
        // Setting the motion to 0 and then to its duration samples both ends without waiting for
        // real time: transparent at the start, opaque and in place at the end.
        motion->setCurrentTime(0);
        EXPECT_NEAR(opacity(), 0, 0.01);
        const int startTop = capsule().top();
        motion->setCurrentTime(motion->duration());
        EXPECT_NEAR(opacity(), 1, 0.01);
        // QRect::right() names the last column inside the rectangle, hence the extra 1. In a
        // column 800 wide with an inset of 12 the capsule ends at 787, which leaves 788 to 799,
        // twelve columns, free. The bottom edge is worked out in the same way.
        EXPECT_EQ(capsule().right(), column->width() - StudioCanvasColumn::toastTrailingInset - 1);
        EXPECT_EQ(capsule().bottom(), column->height() - StudioCanvasColumn::toastBottomInset - 1);
        if (reduced) {
            EXPECT_EQ(startTop, capsule().top()) << "a fade alone";
        } else {
            // At the start the capsule's top is no more than the shadow margin above the column's
            // bottom edge, so the capsule is all but out of sight and rises into view.
            EXPECT_GE(startTop, column->height() - StudioToastView::shadowMargin) << "up from the bottom edge";
        }

        if (!reduced) {
            // A capsule: round ends, and a shadow below it that is darker than above it.
            QImage drawn(toast->size(), QImage::Format_ARGB32_Premultiplied);
            // The image starts transparent and only the toast is drawn into it, so a pixel's alpha
            // tells how much of the capsule or its shadow lies there.
            drawn.fill(Qt::transparent);
            toast->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            const QRect body = capsule().translated(-toast->pos());
            EXPECT_GT(qAlpha(drawn.pixel(body.center())), 240);
            EXPECT_LT(qAlpha(drawn.pixel(body.topLeft() + QPoint(1, 1))), 40) << "the corner is rounded off";
            // bottom() is the last row of the body. With the shadow moved 2 down, the lower probe
            // is 4 rows past the body but 2 past the shadow's shape, while the upper one is 2 rows
            // past the body and 4 past the shadow's, so the lower one must be darker.
            const int below = qAlpha(drawn.pixel(body.center().x(), body.bottom() + StudioToastView::shadowOffset + 2));
            const int above = qAlpha(drawn.pixel(body.center().x(), body.top() - 2));
            EXPECT_GT(below, above) << "the shadow falls 2 points down";
            EXPECT_GT(below, 0);
            // The shadow is bounded at 16 % of full alpha plus a small allowance: 0.16 × 255 + 4 =
            // 44.8, so 44 is the largest alpha that passes.
            EXPECT_LT(below, 0.16 * 255 + 4);
        }

        scheduler->advance(Clock::fromSeconds(1.8));
        ASSERT_EQ(motion->state(), QAbstractAnimation::Running) << "it leaves in a motion of its own";
        motion->setCurrentTime(motion->duration());
        EXPECT_NEAR(opacity(), 0, 0.01);
        if (!reduced) {
            EXPECT_GE(capsule().top(), column->height() - StudioToastView::shadowMargin) << "down to the bottom edge";
        }
        // The toast widget is hidden, not deleted, which is why the pointers taken before the loop
        // still serve the second pass.
        EXPECT_FALSE(toast->isVisible());
        EXPECT_TRUE(hint->isVisible()) << "the hint is back";
    }
}

// A toast with a success icon shows its symbol in the brand colour, then 0.45 s after it came
// its completion symbol in green; with reduced motion the completion symbol from the start.
TEST_F(VXStudioViewTest, TheSuccessIconTurnsIntoItsCompletionSymbolAfterAMoment)
{
    // Averages the colour of the icon's solid pixels. Those with an alpha of 200 or less are left
    // out, which drops the soft edges; an icon with no solid pixel gives an invalid colour, which
    // near() then rejects.
    const auto tintOf = [](const QLabel *icon) {
        const QImage image = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        double r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() > 200) {
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                    ++n;
                }
        return n > 0 ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
    };
    // The three channel differences are added and must stay under 60. Against green (52, 199, 89),
    // a tint of (60, 190, 100) differs by 8 + 9 + 11 = 28 and passes.
    const auto near = [](const QColor &a, const QColor &b) {
        return a.isValid()
            && std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
    };
    const QColor green(52, 199, 89);
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced);
        ScopedServices<UiServices> ui { UiServices {
            .scheduler = scheduler, .reduceMotion = [=] { return reduced; } } };
        StudioToastRequest request;
        request.title = "Style copied to 2 artboards";
        request.symbol = "paintbrush";
        request.completionSymbol = "checkmark.circle.fill";
        request.showsUndoHint = true;
        request.post();
        scheduler->runPending();
        auto *toast = find<StudioToastView>("studio.toast");
        const auto *icon = find<QLabel>("studio.toast.icon");
        ASSERT_TRUE(icon && icon->isVisible());
        EXPECT_EQ(toast->showsCompletion(), reduced);
        EXPECT_TRUE(near(tintOf(icon), reduced ? green : StudioChrome::brandTextColor()))
            << tintOf(icon).name().toStdString();
        // Stopping one millisecond short and then taking that last step pins the change to
        // iconCompletionMilliseconds, so neither an early nor a late switch would pass.
        scheduler->advance(std::chrono::milliseconds(StudioToastView::iconCompletionMilliseconds - 1));
        EXPECT_EQ(toast->showsCompletion(), reduced);
        scheduler->advance(std::chrono::milliseconds(1));
        EXPECT_TRUE(toast->showsCompletion());
        EXPECT_TRUE(near(tintOf(icon), green)) << tintOf(icon).name().toStdString();
        // A toast with a completion symbol stays 2.8 s, so three more seconds end this one before
        // the next pass posts its own.
        scheduler->advance(Clock::fromSeconds(3));
    }
}

TEST_F(VXStudioViewTest, AnAlertIsShownAnsweredAndCleared)
{
    QStringList chosen;
    AnyUserAlert alert = AnyUserAlert::make("Translation failed", "We couldn\u2019t translate German.");
    alert.actions
        = VXUserAlertActions { { "Try Again", VXUserAlertActions::Action::Role::none, [&] { chosen << "retry"; } },
              { "Remove Translation", VXUserAlertActions::Action::Role::destructive, [&] { chosen << "remove"; } },
              std::nullopt };
    viewModel->setCriticalAlert(alert);
    QApplication::processEvents();
    QMessageBox *box = studio->alertBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), "Translation failed");
    EXPECT_EQ(box->informativeText(), "We couldn\u2019t translate German.");
    QAbstractButton *remove = nullptr;
    for (auto *button : box->buttons()) {
        if (button->text() == "Remove Translation")
            remove = button;
    }
    ASSERT_TRUE(remove);
    EXPECT_EQ(box->buttons().size(), 2);
    // One click has three effects that belong together: it runs the chosen handler and not the
    // other, clears the document's critical alert and lets go of the box. If the alert stayed set,
    // the document would still carry a question already answered.
    remove->click();
    QApplication::processEvents();
    EXPECT_EQ(chosen, QStringList { "remove" });
    EXPECT_FALSE(viewModel->criticalAlert());
    EXPECT_FALSE(studio->alertBox());
}

TEST_F(VXStudioViewTest, ARendererWithoutOpenGLIsToldOnceInAnAlert)
{
    const auto tell = [] {
        NotificationCenter::defaultCenter().post(RenderingUnavailable::notificationName());
        QApplication::processEvents();
    };
    tell();
    ASSERT_TRUE(studio->alertBox());
    EXPECT_EQ(studio->alertBox()->text(), RenderingUnavailable::title());
    EXPECT_EQ(studio->alertBox()->informativeText(), RenderingUnavailable::message());
    // The first alert is answered before the notification is posted again. Otherwise the last
    // check would find that first box and could not tell whether a second had been opened.
    studio->alertBox()->buttons().first()->click();
    QApplication::processEvents();
    tell();
    EXPECT_FALSE(studio->alertBox()) << "another engine failing alike says nothing new";
}

TEST_F(VXStudioViewTest, AFailedPasteShowsItsTitleAndANewerAlertReplacesTheShownOne)
{
    viewModel->setCriticalAlert(AnyUserAlert::make("Can\u2019t Paste Device", "The clipboard holds no device."));
    QApplication::processEvents();
    ASSERT_TRUE(studio->alertBox());
    EXPECT_EQ(studio->alertBox()->text(), "Can\u2019t Paste Device");
    EXPECT_EQ(studio->alertBox()->buttons().size(), 1);

    viewModel->setCriticalAlert(AnyUserAlert::make("Read-only screenshot", "This is a read-only translation."));
    QApplication::processEvents();
    ASSERT_TRUE(studio->alertBox());
    EXPECT_EQ(studio->alertBox()->text(), "Read-only screenshot");
    // A replaced box may still be a child of the studio until it is deleted, so visible boxes are
    // counted rather than found ones.
    const auto boxes = studio->findChildren<QMessageBox *>();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](const QMessageBox *box) { return box->isVisible(); }), 1);
    // Answering the newer one clears the document's alert.
    studio->alertBox()->buttons().first()->click();
    QApplication::processEvents();
    EXPECT_FALSE(viewModel->criticalAlert());
}

TEST_F(VXStudioViewTest, APanelWithholdsTheDocumentFromTheMenusAndClosesWithTheSidebar)
{
    studio->openArtboardChooser();
    EXPECT_TRUE(shown("studio.artboardChooser"));
    // With a panel open, focus() holds neither the view model nor the undo coordinator, and its
    // presentation actions are off, so the menus have nothing of the document to act on while the
    // panel is in front.
    const auto focus = studio->focus();
    EXPECT_FALSE(focus.viewModel);
    EXPECT_FALSE(focus.undo);
    EXPECT_FALSE(focus.presentation.newArtboard || focus.presentation.preview || focus.presentation.saveImages);
    EXPECT_FALSE(find<QAction>("studio.previewButton")->isEnabled());
    EXPECT_FALSE(find<QAction>("studio.uploadToAppStoreConnect")->isEnabled());
    // Only one panel at a time.
    studio->toggleLocalizationPanel();
    // The toggle is ignored and not queued: the localization panel does not appear now, and the
    // toggle further down starts from a closed panel.
    EXPECT_FALSE(studio->isShowingLocalizationPanel());

    studio->setNavigatorVisible(false);
    EXPECT_FALSE(shown("studio.artboardChooser"));
    studio->setNavigatorVisible(true);
    studio->toggleLocalizationPanel();
    EXPECT_TRUE(shown("studio.localizationPanel"));
    studio->toggleLocalizationPanel();
    EXPECT_FALSE(shown("studio.localizationPanel"));
    EXPECT_TRUE(studio->focus().viewModel);
    EXPECT_EQ(studio->focus().undo, coordinator) << "the document's edits go through the window's coordinator";
}

// In the panel, as outside it, the Add Artboard page's orientation picker fills the chosen
// segment with the ink: the panel's card styles itself alone, not the controls on it.
TEST_F(VXStudioViewTest, TheChooserPanelsOrientationPickerShowsItsChoice)
{
    studio->openArtboardChooser();
    scheduler->advance(Clock::fromSeconds(1));
    auto *chooser = find<VXArtboardChooser>(QString());
    ASSERT_TRUE(chooser);
    chooser->openFamily(QStringLiteral("iphone"));
    scheduler->advance(Clock::fromSeconds(1));
    QApplication::processEvents();
    auto *portrait = find<QPushButton>(QStringLiteral("studio.artboardChooser.orientation.portrait"));
    auto *landscape = find<QPushButton>(QStringLiteral("studio.artboardChooser.orientation.landscape"));
    ASSERT_TRUE(portrait && landscape);
    const auto inkShare = [](QWidget *control) { return TestSupport::inkShare(*control); };
    // Landscape goes first, so the second click is sure to change the choice, whichever segment
    // was chosen to begin with. Both controls are measured each time: the fill has to leave the
    // old segment as well as reach the new one.
    for (QPushButton *chosen : { landscape, portrait }) {
        chosen->click();
        QApplication::processEvents();
        QPushButton *other = chosen == portrait ? landscape : portrait;
        EXPECT_TRUE(chosen->isChecked());
        EXPECT_GT(inkShare(chosen), 0.4) << chosen->objectName().toStdString();
        EXPECT_LT(inkShare(other), 0.05) << other->objectName().toStdString();
    }
}

// The Add Localization panel the toolbar opens is tall enough to choose from: its list shows
// eight languages or more at once in an ordinary window, not a handful.
TEST_F(VXStudioViewTest, TheAddLocalizationPanelShowsEightLanguagesOrMore)
{
    window->resize(1280, 720);
    QApplication::processEvents();
    studio->toggleLocalizationPanel();
    QApplication::processEvents();
    ASSERT_TRUE(shown("studio.localizationPanel"));
    auto *list = find<QStackedWidget>("languageAddSheet.list");
    ASSERT_TRUE(list);
    // The list's own rectangle is the area that can be seen, and each row is mapped into the same
    // coordinates. contains() asks for the whole row, so one cut off at the lower edge does not
    // count.
    const QRect seen = list->rect();
    int whole = 0;
    for (QWidget *row : list->findChildren<QWidget *>()) {
        if (!row->objectName().startsWith("languageAddSheet.row.") || !row->isVisibleTo(list))
            continue;
        whole += seen.contains(QRect(row->mapTo(list, QPoint(0, 0)), row->size())) ? 1 : 0;
    }
    EXPECT_GE(whole, 8) << "list height " << seen.height();
}

TEST_F(VXStudioViewTest, OneArtboardAddIsInFlightUntilABoardHasRendered)
{
    arrangeAsSaved();
    const DocumentState before = DocumentState::of(*viewModel);
    // The metadata editor is opened first to show that adding an artboard leaves it; the editor
    // takes the canvas's place, so the new board would not be seen.
    studio->showMetadataEditor();
    EXPECT_TRUE(shown("studio.metadataEditor"));
    const QUuid group = viewModel->artboards()[0]->id();
    studio->handleNavigatorAddArtboard(group);
    EXPECT_FALSE(studio->isShowingMetadata());
    EXPECT_TRUE(studio->isAddingArtboard());
    EXPECT_FALSE(studio->focus().presentation.newArtboard);
    // This second call falls while the first add is still in flight and is dropped, which is why
    // there are four artboards below and not five.
    studio->handleNavigatorAddArtboard(group);
    scheduler->runPending();
    // The artboard follows no catalog preset: the new one takes its pixel size, once.
    ASSERT_EQ(viewModel->artboards().size(), 4u);
    const auto added = std::ranges::find_if(viewModel->artboards(), [&](const auto &a) {
        return std::ranges::none_of(before.artboards, [&](const auto &b) { return b.id == a->id(); });
    });
    ASSERT_NE(added, viewModel->artboards().end());
    EXPECT_FALSE((*added)->sizePresetID());
    // Sizes are held in units of 800 pixels: 1206 pixels are 1.5075 units and 2622 are 3.2775.
    // Rounding absorbs the floating-point error of the way back.
    EXPECT_EQ(std::lround((*added)->size().x * 800), 1206);
    EXPECT_EQ(std::lround((*added)->size().y * 800), 2622);
    EXPECT_EQ(manager->undoActionName(), "Add Screenshot");
    // Any board's render ends the add, of this document or another.
    NotificationCenter::defaultCenter().post(
        ArtboardDidRender::notificationName(), nullptr, ArtboardDidRender { QUuid::createUuid() }.userInfo());
    EXPECT_FALSE(studio->isAddingArtboard());

    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);

    // An add that produces nothing (a size past the largest artboard) ends at once.
    viewModel->artboards()[0]->setSize({ 30, 30 });
    studio->handleNavigatorAddArtboard(group);
    // No board was added, so no render of one will follow; a flag that waited for it would keep
    // blocking later adds. At 800 pixels a unit, the 30 units set above would make a board of
    // 24,000 pixels a side.
    EXPECT_FALSE(studio->isAddingArtboard());
    EXPECT_EQ(viewModel->artboards().size(), 3u);
}

// The navigator's add flies the canvas to the new artboard; the canvas's own add tile adds it
// where the user looks, leaving the camera where it is.
TEST_F(VXStudioViewTest, OnlyTheNavigatorsAddFliesTheCameraToTheNewArtboard)
{
    arrangeAsSaved();
    auto *canvas = studio->findChild<VXCanvasExperimental *>("studio.canvas");
    ASSERT_TRUE(canvas);
    const struct {
        const char *from;
        bool flies;
    } cases[] = { { "navigator", true }, { "canvas tile", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        const auto before = viewModel->artboards();
        const QUuid group = before.front()->id();
        if (c.flies)
            studio->handleNavigatorAddArtboard(group);
        else
            canvas->handleAddArtboard(group);
        scheduler->runPending();
        ASSERT_EQ(viewModel->artboards().size(), before.size() + 1);
        const auto added = std::ranges::find_if(viewModel->artboards(), [&](const auto &a) {
            return std::ranges::none_of(before, [&](const auto &b) { return b->id() == a->id(); });
        });
        ASSERT_NE(added, viewModel->artboards().end());
        // The set names artboards that the camera must not fly to. The tile's add puts the new id
        // in, the navigator's leaves it out.
        EXPECT_EQ(viewModel->cameraPreservingArtboardIDs().contains((*added)->id()), !c.flies);
        // Reporting the render ends the add in flight; without it the next pass would begin while
        // the studio is still waiting.
        NotificationCenter::defaultCenter().post(
            ArtboardDidRender::notificationName(), nullptr, ArtboardDidRender { (*added)->id() }.userInfo());
    }
}

TEST_F(VXStudioViewTest, TheMenuBarActsOnTheStudioInItsWindow)
{
    auto *menu = new MainMenuBar({}, window.get());
    window->setMenuBar(menu);
    // A board is selected so that there is something to deselect, and the menu's states are
    // refreshed after that, because they are brought up to date on request here.
    select(0);
    menu->refreshEnabledStates();
    for (const auto command : { StudioCommands::Command::zoomIn, StudioCommands::Command::deselect,
             StudioCommands::Command::preview, StudioCommands::Command::newArtboard })
        EXPECT_TRUE(menu->action(command)->isEnabled());
    QList<const void *> senders;
    // The command travels as a notification whose sender is the view model's address, which ties
    // the zoom to the document in this window.
    Cancellable observation = NotificationCenter::defaultCenter().addObserver(
        "CanvasZoomInRequested", nullptr, [&](const Notification &note) { senders << note.sender; });
    menu->action(StudioCommands::Command::zoomIn)->trigger();
    EXPECT_EQ(senders, QList<const void *> { viewModel.get() });

    studio->toggleLocalizationPanel();
    menu->refreshEnabledStates();
    for (const auto &item : StudioCommands::items())
        EXPECT_FALSE(menu->action(item.command)->isEnabled()) << item.objectName.toStdString();
    menu->action(StudioCommands::Command::zoomIn)->trigger();
    EXPECT_EQ(senders.size(), 1);
}

TEST_F(VXStudioViewTest, AGrabOfTheWholeWindowIsKeptForReview)
{
    select(0);
    StudioToastRequest request;
    request.title = "Style copied to 3 artboards";
    request.symbol = "paintbrush";
    request.completionSymbol = "checkmark.circle.fill";
    request.post();
    scheduler->runPending();
    QApplication::processEvents();
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The image is in device pixels; at a ratio of 2 it is 2800 by 1800, and the division brings
    // it back to the window's 1400 by 900.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(1400, 900));
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("studio-window.png");
    EXPECT_TRUE(image.save(path));
}

TEST_F(VXStudioViewTest, ADraggedInspectorWidthIsAdoptedOnceTheReportsSettle)
{
    // Each report in range starts the wait again. At 0.4 s the second report is 0.2 s old and
    // nothing is adopted yet; at 0.5 s it is 0.3 s old and 440 is taken. A drag thus changes the
    // kept width once and not at each step.
    studio->inspectorWidthChanged(430);
    scheduler->advance(Clock::fromSeconds(0.2));
    studio->inspectorWidthChanged(440);
    scheduler->advance(Clock::fromSeconds(0.2));
    EXPECT_DOUBLE_EQ(studio->inspectorWidth(), 400);
    scheduler->advance(Clock::fromSeconds(0.1));
    EXPECT_DOUBLE_EQ(studio->inspectorWidth(), 440);
    // A report out of range cancels a pending adoption.
    studio->inspectorWidthChanged(450);
    // 462 lies past the 460 that the column may reach. It is not clamped, and it also drops the
    // valid 450 still waiting, so the width stays at 440.
    studio->inspectorWidthChanged(462);
    scheduler->advance(Clock::fromSeconds(1));
    EXPECT_DOUBLE_EQ(studio->inspectorWidth(), 440);
}

TEST_F(VXStudioViewTest, AChooserPickAddsOnceAfterThePanelHasClosed)
{
    arrangeAsSaved();
    const DocumentState before = DocumentState::of(*viewModel);
    studio->openArtboardChooser();
    studio->addPresetFromChooser("app_store_iphone");
    // The second pick arrives after the chooser closed and is dropped.
    studio->addPresetFromChooser("app_store_ipad");
    EXPECT_FALSE(studio->isShowingArtboardChooser());
    // The add waits for the panel to go: after 0.21 s the document is unchanged, and at 0.22 s the
    // artboard is there.
    scheduler->advance(Clock::fromSeconds(0.21));
    EXPECT_DOCUMENT(*viewModel, before);
    scheduler->advance(Clock::fromSeconds(0.01));
    ASSERT_EQ(viewModel->artboards().size(), 4u);
    EXPECT_EQ(std::ranges::count(viewModel->artboards(), std::optional<QString>(QStringLiteral("app_store_iphone")),
                  &VXArtboard::sizePresetID),
        1);
    EXPECT_TRUE(studio->isAddingArtboard());
    // The whole chooser is unavailable while the add is in flight.
    studio->openArtboardChooser();
    EXPECT_FALSE(studio->isShowingArtboardChooser());
}

TEST_F(VXStudioViewTest, WhatsNewIsRecordedWhenOpenedAndGoesAwayWhenDismissed)
{
    QStringList events;
    ScopedServices<PlatformServices> analytics { [&events](PlatformServices &services) {
        services.analyticsRecorder = [&events](const QString &event, const AppAnalytics::Properties &properties) {
            events << event + ' ' + properties.value("id");
        };
    } };
    UserPreferences::shared().setDismissedAnnouncementID("");
    auto *button = find<QAction>("studio.whatsNewButton");
    studio->setNavigatorVisible(false);
    studio->setNavigatorVisible(true);
    ASSERT_TRUE(button->isVisible());
    button->trigger();
    auto *popover = find<WhatsNewPopover>("studio.whatsNewPopover");
    ASSERT_TRUE(popover);
    auto *dismiss = popover->findChild<QPushButton *>();
    ASSERT_TRUE(dismiss);
    // The first button found is a fallback; the loop picks the one labelled Dismiss, wherever it
    // sits in the popover.
    for (auto *candidate : popover->findChildren<QPushButton *>()) {
        if (candidate->text() == "Dismiss")
            dismiss = candidate;
    }
    dismiss->click();
    EXPECT_EQ(events, (QStringList { "announcement_viewed shapes-2026", "announcement_dismissed shapes-2026" }));
    EXPECT_FALSE(button->isVisible());
    UserPreferences::shared().setDismissedAnnouncementID("");
}

TEST(WhatsNewBounce, OneHopAndASmallerReboundThatSettle)
{
    EXPECT_EQ(WhatsNewBounce::offsetAt(0), 0);
    // The first hop measures 5 at 0.15 s and the rebound 1.5 at 0.4 s. Past the run, at 2 s for
    // example, the offset is 0, so a late tick cannot leave the button displaced.
    EXPECT_DOUBLE_EQ(WhatsNewBounce::offsetAt(0.15), -5);
    EXPECT_DOUBLE_EQ(WhatsNewBounce::offsetAt(0.4), -1.5);
    EXPECT_EQ(WhatsNewBounce::offsetAt(WhatsNewBounce::duration), 0);
    EXPECT_EQ(WhatsNewBounce::offsetAt(2), 0);
}

TEST_F(VXStudioViewTest, WhatsNewBouncesOnceWhenItFirstShowsInAWindow)
{
    UserPreferences::shared().setDismissedAnnouncementID("");
    studio->setNavigatorVisible(false);
    const auto &bounce = studio->whatsNewBounce();
    ASSERT_TRUE(bounce.hasStarted());
    // At 0.15 s offsetAt gives -5; the looser bound of -4 allows for a tick that falls slightly
    // before or after it.
    scheduler->advance(Clock::fromSeconds(0.15));
    EXPECT_LT(bounce.offset(), -4);
    scheduler->advance(Clock::fromSeconds(1));
    EXPECT_EQ(bounce.offset(), 0);
    // Nothing more is scheduled once it settled, and showing again does not bounce again.
    window->hide();
    window->show();
    QApplication::processEvents();
    // This again probes 0.15 s after showing, where a new bounce would stand near -5, so an offset
    // of 0 means that none began.
    scheduler->advance(Clock::fromSeconds(0.15));
    EXPECT_EQ(bounce.offset(), 0);

    // Another window bounces on its own; a dismissal anywhere hides the button everywhere.
    auto otherModel = GlimmetDocument::startViewModel(
        std::make_shared<FakeRenderEngine>(), { scheduler, std::make_shared<FakeThumbnailQueue>() });
    VXStudioView::Environment environment;
    environment.scheduler = scheduler;
    // This studio has its own document and no engine, and shares the scheduler and the preferences
    // with the first. Its bounce shows that the once-only rule counts per window and not per
    // program.
    VXStudioView other(otherModel, nullptr, environment);
    other.resize(1200, 800);
    other.show();
    scheduler->advance(Clock::fromSeconds(0.15));
    EXPECT_LT(other.whatsNewBounce().offset(), -4);
    UserPreferences::shared().setDismissedAnnouncementID("shapes-2026");
    EXPECT_FALSE(find<QAction>("studio.whatsNewButton")->isVisible());
    EXPECT_FALSE(other.findChild<QAction *>("studio.whatsNewButton")->isVisible());
    UserPreferences::shared().setDismissedAnnouncementID("");
    scheduler->advance(Clock::fromSeconds(1));
}

TEST_F(VXStudioViewTest, TheLoadingBarOnScreenShowsEachStepOnceTheFrameIsPainted)
{
    viewModel->setLoadingStatus("Loaded 0 of 30 artboards");
    viewModel->setLoadingProgress(0);
    viewModel->setIsLoading(true);
    QApplication::processEvents();
    auto *bar = studio->findChild<QProgressBar *>();
    ASSERT_TRUE(bar);
    // What the window shows where the bar is.
    const auto onScreen = [&] {
        // Reads the pixels from the screen and not from a fresh render of the widget, so a frame
        // that was not painted yet shows up as the old one. A grab of the bar would paint it on
        // demand and hide the lag.
        const QRect area(bar->mapTo(window.get(), QPoint(0, 0)), bar->size());
        return window->screen()->grabWindow(window->winId()).copy(area).toImage();
    };
    const QImage empty = onScreen();
    const int y = bar->height() / 2;
    for (const double progress : { 1.0 / 6, 0.5, 1.0 }) {
        viewModel->setLoadingProgress(progress);
        // While loading, a step reaches the card on the turn after it, and the screen on the next.
        QApplication::processEvents();
        QApplication::processEvents();
        const QImage shown = onScreen();
        // Filled up to the step, and empty beyond it.
        const int filled = int(bar->width() * progress * 0.8);
        EXPECT_NE(shown.pixel(filled, y), empty.pixel(filled, y)) << progress;
        if (progress < 1) {
            // The probes keep away from the edge of the fill. For a bar 300 wide at progress 0.5
            // the fill ends at 150: the first probe is at 120, 0.8 of the way, and this one at
            // 225, midway between the fill and the end. A full bar has nothing beyond it.
            const int beyond = int(bar->width() * (1 + progress) / 2);
            EXPECT_EQ(shown.pixel(beyond, y), empty.pixel(beyond, y)) << progress;
        }
    }
}

TEST_F(VXStudioViewTest, WhileLoadingTheOverlayCoversTheCanvasAndNothingOpens)
{
    viewModel->setLoadingStatus("Loading 3 artboards");
    viewModel->setLoadingProgress(0.999);
    viewModel->setIsLoading(true);
    // No events are processed between setting the flag and this check: the overlay has to be up at
    // once, before the user can act on a half-loaded document.
    EXPECT_TRUE(shown("studio.loadingOverlay"));
    EXPECT_EQ(find<QLabel>("studio.loadingOverlay.status")->text(), "Loading 3 artboards");
    // Truncated, not rounded.
    EXPECT_EQ(find<QLabel>("studio.loadingOverlay.percent")->text(), "99%");
    // The status in the headline style, in white; the percentage in the caption style, in
    // white at 80 %.
    const auto *status = find<QLabel>("studio.loadingOverlay.status");
    const auto *percent = find<QLabel>("studio.loadingOverlay.percent");
    EXPECT_GE(status->font().weight(), QFont::DemiBold);
    EXPECT_LT(percent->font().pointSizeF(), status->font().pointSizeF());
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QColor caption = percent->palette().color(QPalette::WindowText);
    EXPECT_EQ(caption.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(caption.alphaF(), 0.8, 0.01);
    EXPECT_FALSE(find("studio.addArtboardButton")->isEnabled());
    EXPECT_FALSE(find<QAction>("studio.previewButton")->isEnabled());
    EXPECT_FALSE(find<QAction>("studio.saveImages")->isEnabled());
    // Uploading needs no loaded document: the item stays on.
    EXPECT_TRUE(find<QAction>("studio.uploadToAppStoreConnect")->isEnabled());
    // Both openers are called directly, past their disabled controls, and must refuse by
    // themselves.
    studio->showPreview();
    studio->openArtboardChooser();
    EXPECT_FALSE(studio->isShowingPreview());
    EXPECT_FALSE(studio->isShowingArtboardChooser());
    // The menus keep the document for zooming but lose the presentation actions.
    const auto focus = studio->focus();
    EXPECT_TRUE(focus.viewModel);
    EXPECT_FALSE(focus.presentation.preview);

    viewModel->setIsLoading(false);
    EXPECT_FALSE(shown("studio.loadingOverlay"));
    studio->showPreview();
    EXPECT_TRUE(studio->isShowingPreview());
    ASSERT_TRUE(studio->sheet());
    EXPECT_TRUE(studio->hasAttachedSheet());
    // A sheet on the window blocks the other openers.
    studio->toggleLocalizationPanel();
    EXPECT_FALSE(studio->isShowingLocalizationPanel());
    // Rejecting the sheet, as Escape does in a QDialog, must also clear the studio's own preview
    // state, or the studio would still count the preview as open.
    studio->sheet()->reject();
    EXPECT_FALSE(studio->isShowingPreview());
}

TEST_F(VXStudioViewTest, TheCanvasColumnSwitchesBetweenCanvasMetadataAndCreativeModes)
{
    select(0);
    studio->showMetadataEditor();
    // Opening the editor empties the selection by itself. That change must not be taken as a
    // reason to leave the editor, which is why an empty selection keeps it and a selected board
    // closes it.
    EXPECT_TRUE(viewModel->selection().isEmpty());
    EXPECT_TRUE(shown("studio.metadataEditor"));
    EXPECT_FALSE(shown("studio.canvas"));
    EXPECT_TRUE(shown("studio.projectSettings"));
    // Emptying the selection keeps the editor; selecting leaves it.
    viewModel->assignSelection({});
    EXPECT_TRUE(studio->isShowingMetadata());
    select(2);
    EXPECT_FALSE(studio->isShowingMetadata());
    EXPECT_TRUE(shown("studio.canvas"));
    EXPECT_TRUE(shown("studio.inspectorPane"));

    studio->beginCreativeAsset("header");
    EXPECT_TRUE(shown("studio.creativeEmptyState"));
    // The project settings show in creative mode even with artboards selected.
    EXPECT_TRUE(shown("studio.projectSettings"));
    arrangeAsSaved();
    const DocumentState before = DocumentState::of(*viewModel);
    find<QPushButton>("studio.creativeEmptyState.createBlank")->click();
    scheduler->runPending();
    ASSERT_EQ(viewModel->artboards().size(), 4u);
    EXPECT_EQ(std::ranges::count(
                  viewModel->artboards(), std::optional<QString>(QStringLiteral("header")), &VXArtboard::assetPurpose),
        1);
    EXPECT_FALSE(studio->pendingCreative());
    const DocumentState created = DocumentState::of(*viewModel);
    studio->beginCreativeAsset("searchResults");
    find<QPushButton>("studio.creativeEmptyState.cancel")->click();
    EXPECT_TRUE(shown("studio.canvas"));
    EXPECT_DOCUMENT(*viewModel, created);
    // One undo goes from four artboards back to the snapshot. Had the cancelled asset left an undo
    // step of its own, this undo would have taken that back instead and the documents would
    // differ.
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
}

TEST_F(VXStudioViewTest, TranslationSuccessesArriveAsOneSummaryToast)
{
    const QUuid base = QUuid::createUuid();
    for (const char *language : { "de", "fr" }) {
        // Both events name the same block in different languages: the block counts once and the
        // languages make two. The artboard's id doubles as the block's, since a UUID is all that
        // is needed here.
        NotificationCenter::defaultCenter().post("GMTranslationArtboardJobSucceeded", nullptr,
            { { "baseArtboardID", base }, { "languageCode", QString(language) },
                { "translatedBlockIDs", QVariant::fromValue(QList<QUuid> { base }) } });
    }
    scheduler->runPending();
    // The summary is held back while more events may come: nothing at 0.89 s, posted by 0.91 s.
    // The request it posts is itself queued, so one more runPending comes before a toast is
    // expected.
    scheduler->advance(Clock::fromSeconds(0.89));
    EXPECT_FALSE(studio->activeToast());
    scheduler->advance(Clock::fromSeconds(0.02));
    scheduler->runPending();
    ASSERT_TRUE(studio->activeToast());
    EXPECT_EQ(studio->activeToast()->title, "Translated 1 block, 2 languages");
    EXPECT_EQ(studio->activeToast()->symbol, "globe");
}

TEST(StudioAnchoredPanelMotion, TheCardComesFromItsControlOrOnlyFades)
{
    StudioPanelPlacement below;
    below.opensBelow = true;
    below.anchorMidX = 300;
    below.anchorMidY = 40;
    StudioPanelPlacement above = below;
    above.opensBelow = false;
    const QRectF card(100, 60, 400, 300);
    struct Case {
        const char *name;
        const StudioPanelPlacement &placement;
        double progress;
        bool fadeOnly;
        double opacity, scale, shift;
    };
    // The card starts at 0.82 of its size and 24 points towards its control, and both run evenly
    // to their rest. Halfway the scale is 0.82 + 0.18 × 0.5 = 0.91 and the shift 24 × 0.5 = 12,
    // negative when the panel opens below. Fading alone keeps scale 1 and shift 0.
    const Case cases[] = {
        { "below, starting", below, 0, false, 0, 0.82, -24 },
        { "above, starting", above, 0, false, 0, 0.82, 24 },
        { "below, halfway", below, 0.5, false, 0.5, 0.91, -12 },
        { "in place", below, 1, false, 1, 1, 0 },
        { "reduced motion", above, 0.5, true, 0.5, 1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto transition = StudioAnchoredPanel::cardTransition(c.placement, card, c.progress, c.fadeOnly);
        EXPECT_DOUBLE_EQ(transition.opacity, c.opacity);
        EXPECT_DOUBLE_EQ(transition.scale, c.scale);
        EXPECT_DOUBLE_EQ(transition.shift, c.shift);
        if (!c.fadeOnly) {
            // The anchor (300, 40) less the card's corner (100, 60) is (200, -20), a point above
            // the card's top edge. Scaling about it makes the card seem to grow out of the
            // control.
            EXPECT_EQ(transition.origin, QPointF(200, -20)); // the control's centre, in the card
        }
    }
}

TEST_F(VXStudioViewTest, TheChooserPanelTransitionsInAndFadesOutAsAPicture)
{
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        ScopedServices<UiServices> services { [reduce](
                                                  UiServices &s) { s.reduceMotion = [reduce] { return reduce; }; } };
        studio->openArtboardChooser();
        auto *panel = find<StudioAnchoredPanel>("studio.artboardChooser");
        ASSERT_TRUE(panel && panel->isVisible());
        QVariantAnimation *in = panel->presentation();
        ASSERT_TRUE(in);
        EXPECT_EQ(in->duration(), reduce ? 120 : 300);
        // Half the time gives a state strictly between hidden and shown without waiting for the
        // event loop. The graphics effect must exist during the motion and be gone at the end,
        // since a card with an effect is drawn through an extra picture at each repaint.
        in->setCurrentTime(in->duration() / 2);
        EXPECT_GT(panel->presentationProgress(), 0);
        EXPECT_LT(panel->presentationProgress(), 1);
        EXPECT_TRUE(panel->card()->graphicsEffect());
        in->setCurrentTime(in->duration());
        EXPECT_EQ(panel->presentationProgress(), 1);
        EXPECT_FALSE(panel->card()->graphicsEffect());

        // Closed at once, with a picture of the card fading out above the window.
        studio->closeArtboardChooser();
        EXPECT_FALSE(panel->isVisible());
        ASSERT_TRUE(panel->dismissal());
        EXPECT_TRUE(panel->dismissal()->isVisible());
        EXPECT_TRUE(panel->dismissal()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Removes the picture by hand, as its fade would take real time, so that the next pass
        // starts without one.
        delete panel->dismissal();
    }
}

TEST_F(VXStudioViewTest, APanelTakesFocusAndGivesItBackAndItsBackdropClosesIt)
{
    auto *field = new QLineEdit(find("studio.frameNavigator"));
    field->show();
    // A widget has the keyboard focus only in the active window, so activation is asked for and
    // also set before the field is given the focus. The assertion ends the test early where that
    // did not work.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());

    studio->openArtboardChooser();
    EXPECT_FALSE(field->hasFocus());
    auto *panel = find("studio.artboardChooser");
    ASSERT_TRUE(panel->isVisible());
    // A click on the dimmed area, away from the card and the control's hole.
    const QPointF corner(panel->width() - 5, 5);
    QMouseEvent press(
        QEvent::MouseButtonPress, corner, panel->mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The point 5 in from the top right is taken as bare backdrop. The press is sent straight to
    // the panel, so no hit testing decides who gets it.
    QApplication::sendEvent(panel, &press);
    EXPECT_FALSE(studio->isShowingArtboardChooser());
    EXPECT_FALSE(panel->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(VXStudioViewTest, EveryOpenStudioShowsEveryToast)
{
    // The two studios show different documents, yet the request names none, so both present it.
    // The second studio is a local without a parent, declared after its view model and so
    // destroyed before this variable lets go of it.
    auto other = GlimmetDocument::startViewModel(
        std::make_shared<FakeRenderEngine>(), { scheduler, std::make_shared<FakeThumbnailQueue>() });
    VXStudioView::Environment environment;
    environment.scheduler = scheduler;
    environment.framedWorkspace = false;
    VXStudioView second(other, nullptr, environment);
    second.resize(1200, 800);
    second.show();
    StudioToastRequest request;
    request.title = "Callout added";
    request.post();
    scheduler->runPending();
    ASSERT_TRUE(studio->activeToast());
    ASSERT_TRUE(second.activeToast());
    EXPECT_EQ(second.activeToast()->title, "Callout added");
    EXPECT_FALSE(second.isFramedWorkspace());
    // Each window has its own panels.
    second.openArtboardChooser();
    EXPECT_FALSE(studio->isShowingArtboardChooser());
}

// The toolbar's tips name the control and its keys; the export items carry their symbols.
TEST_F(VXStudioViewTest, ToolbarTipsHaveTitlesAndShortcutsAndTheExportItemsHaveIcons)
{
    struct Case {
        const char *control;
        QString title;
        std::optional<QString> message;
        std::optional<QKeyCombination> shortcut;
    };
    const std::vector<Case> cases {
        { "studio.previewButton", "Preview", QString("Preview screenshots in virtual devices"),
            QKeyCombination(Qt::CTRL | Qt::ALT | Qt::Key_P) },
        { "studio.whatsNewButton", "See what's new in Glimmet", std::nullopt, std::nullopt },
        { "studio.exportButton", "Export", QString("Save images or upload to App Store Connect"), std::nullopt },
        { "studio.toggleInspectorButton", "Hide the inspector", std::nullopt,
            QKeyCombination(Qt::CTRL | Qt::ALT | Qt::Key_I) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        // A name may belong to a widget or to an action. The widget search returns null for an
        // action, and then the tool button made for it is taken, since the tip hangs on the
        // button.
        QWidget *button = find(c.control);
        if (!button)
            button = toolbarButton(find<QAction>(c.control));
        ASSERT_TRUE(button);
        const auto *tip = RichTipModifier::find(button);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->tip().title, c.title);
        EXPECT_EQ(tip->tip().message, c.message);
        EXPECT_EQ(tip->tip().shortcut, c.shortcut);
    }
    for (const char *item : { "studio.saveImages", "studio.uploadToAppStoreConnect", "studio.toggleInspectorButton" })
        EXPECT_FALSE(find<QAction>(item)->icon().isNull()) << item;

    // The upload item opens the export sheet with the publish sheet in it.
    auto *upload = find<QAction>("studio.uploadToAppStoreConnect");
    EXPECT_TRUE(upload->isEnabled());
    studio->uploadToAppStoreConnect();
    QApplication::processEvents();
    auto *sheet = studio->findChild<QDialog *>("studio.exportSheet");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->findChild<QWidget *>("publishSheet.form"));
    sheet->reject();
    QApplication::processEvents();
}

// Leading to trailing: What's New, Preview, a fixed gap, Export, a fixed gap, the inspector
// toggle; the gift and the inspector show their symbols alone, the popover hangs from the gift.
TEST_F(VXStudioViewTest, TheToolbarRunsFromWhatsNewToTheInspectorWithFixedGaps)
{
    UserPreferences::shared().setDismissedAnnouncementID("");
    studio->setNavigatorVisible(false);
    studio->setNavigatorVisible(true);
    QApplication::processEvents();
    auto *toolbar = find<QToolBar>("studio.toolbar");
    ASSERT_TRUE(toolbar);
    QList<std::pair<int, QString>> items;
    for (QAction *action : toolbar->actions()) {
        QWidget *widget = toolbar->widgetForAction(action);
        const QString name = action->objectName().isEmpty() ? widget->objectName() : action->objectName();
        if (widget && widget->isVisible() && !name.isEmpty())
            items.append({ widget->geometry().left(), name });
    }
    // Sorting by left edge checks the order on screen and not the order in which the actions were
    // added. Items that are hidden or have no name were left out above.
    std::ranges::sort(items);
    QStringList order;
    for (const auto &item : items)
        order << item.second;
    EXPECT_EQ(order,
        (QStringList { "studio.whatsNewButton", "studio.previewButton", "studio.toolbarSpace", "studio.exportButton",
            "studio.toolbarSpace", "studio.toggleInspectorButton" }));
    for (auto *space : toolbar->findChildren<QWidget *>("studio.toolbarSpace"))
        EXPECT_EQ(space->width(), VXStudioView::toolbarFixedSpace);

    auto *gift = qobject_cast<QToolButton *>(toolbarButton(find<QAction>("studio.whatsNewButton")));
    auto *inspector = qobject_cast<QToolButton *>(toolbarButton(find<QAction>("studio.toggleInspectorButton")));
    auto *preview = qobject_cast<QToolButton *>(toolbarButton(find<QAction>("studio.previewButton")));
    ASSERT_TRUE(gift && inspector && preview);
    EXPECT_EQ(gift->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(gift->accessibleName(), "What's New");
    EXPECT_EQ(inspector->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_NE(preview->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Icon-only buttons are no wider than tall enough for their symbol.
    EXPECT_LT(gift->width(), preview->width() + 16);

    find<QAction>("studio.whatsNewButton")->trigger();
    auto *popover = find<WhatsNewPopover>("studio.whatsNewPopover");
    ASSERT_TRUE(popover);
    // Under the gift, centred on it as far as the screen lets it.
    const QRect button(gift->mapToGlobal(QPoint(0, 0)), gift->size());
    // The popover is centred under the gift and then held on the screen. For a popover 300 wide on
    // a screen of 0 to 1279, a gift 30 wide at x 1000 gives 1015 - 150 = 865, while one at 1240
    // would give 1105 and is held at 1280 - 300 = 980.
    const QRect area = gift->screen()->availableGeometry();
    const QRect frame = popover->frameGeometry();
    EXPECT_GE(frame.top(), button.bottom() + 1 + GMPopover::gap);
    EXPECT_LE(frame.top(), button.bottom() + 1 + GMPopover::gap + 4);
    // A window system may nudge a popup by a frame's width.
    EXPECT_NEAR(frame.left(),
        std::clamp(button.x() + button.width() / 2 - frame.width() / 2, area.left(), area.right() + 1 - frame.width()),
        4);
    popover->close();
    QApplication::processEvents();
}

// The localizations header: one 28-point row of a secondary semibold title, the info
// glyph with its titled tip, and the add button.
TEST_F(VXStudioViewTest, TheLocalizationsHeaderIsOneRowWithATitledTip)
{
    auto *row = find("studio.localizationsHeader");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->height(), 28);
    auto *title = find<QLabel>("studio.localizationsTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Localizations");
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    EXPECT_EQ(title->palette().color(QPalette::WindowText),
        StudioChrome::secondaryInkColor(ThemedPaletteColor::currentScheme()));
    auto *info = find("studio.localizationsInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->parentWidget(), row);
    EXPECT_EQ(find("studio.addLocalizationButton")->parentWidget(), row);
    // 4 points under the row, then the language list.
    auto *list = studio->findChild<LanguageLayerList *>();
    ASSERT_TRUE(list);
    // Both points are mapped into the studio, as the row and the list need not share a parent. (0,
    // height) is the first point under the row, so the difference is the bare gap.
    EXPECT_EQ(list->mapTo(studio, QPoint(0, 0)).y() - row->mapTo(studio, QPoint(0, row->height())).y(), 4);
    EXPECT_TRUE(info->findChild<GMTooltip *>());
    // The add button's tip, off while its panel is open.
    const auto *addTip = RichTipModifier::find(find("studio.addLocalizationButton"));
    ASSERT_TRUE(addTip);
    EXPECT_EQ(addTip->tip().title, "Add a new translation for all artboards");
    EXPECT_TRUE(addTip->isActive());
    studio->toggleLocalizationPanel();
    EXPECT_FALSE(addTip->isActive());
    studio->toggleLocalizationPanel();
    EXPECT_TRUE(addTip->isActive());
}

// Classic: a one-device-pixel line of 25/255 ink parts each side column from the canvas;
// framed: none.
TEST_F(VXStudioViewTest, TheClassicSideColumnsCarryAHairlineAtTheirCanvasEdge)
{
    AppearanceCoordinator::apply(UserPreferences::Theme::light);
    for (const bool framed : { false, true }) {
        SCOPED_TRACE(framed ? "framed" : "classic");
        QMainWindow other;
        auto *view = showSecondStudio(other, framed);
        struct Edge {
            const char *column;
            bool trailing;
        };
        for (const Edge edge : { Edge { "studio.navigatorColumn", true }, Edge { "studio.inspectorColumn", false } }) {
            SCOPED_TRACE(edge.column);
            auto *column = view->findChild<QWidget *>(edge.column);
            ASSERT_TRUE(column);
            const QImage picture = column->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const double ratio = picture.devicePixelRatio();
            const int y = int(8 * ratio);
            // The navigator meets the canvas at its right edge and the inspector at its left. The
            // plain background is read 4 points further in at the same height, so the two samples
            // should differ in the line alone.
            const int edgeX = edge.trailing ? picture.width() - 1 : 0;
            const int insideX = edge.trailing ? edgeX - int(4 * ratio) : edgeX + int(4 * ratio);
            const QColor inside = picture.pixelColor(insideX, y);
            const QColor line = picture.pixelColor(edgeX, y);
            if (framed) {
                EXPECT_EQ(line, inside);
                continue;
            }
            // The line darkens what lies under it by 25/255. On the classic light backdrop of 236
            // that is 236 × 230 / 255 = 212.9, and the tolerance of 2 takes up rounding.
            EXPECT_NEAR(line.red(), inside.red() * (255 - 25) / 255.0, 2);
            // Only one device pixel.
            const int next = edge.trailing ? edgeX - 1 : edgeX + 1;
            EXPECT_EQ(picture.pixelColor(next, y), inside);
        }
    }
    AppearanceCoordinator::apply(UserPreferences::Theme::system);
}

// The open panel's card: outlined, casting its shadow 14 points down; a click in the hole
// around its control reaches the control, which closes the panel.
TEST_F(VXStudioViewTest, AnOpenPanelCastsItsShadowAndLetsItsControlTakeClicks)
{
    studio->toggleLocalizationPanel();
    auto *panel = find<StudioAnchoredPanel>("studio.localizationPanel");
    ASSERT_TRUE(panel && panel->isVisible());
    // Brings an opening motion that is still there to its end, so the card is measured in its
    // final place and opacity; with no motion there is nothing to finish.
    if (QVariantAnimation *in = panel->presentation())
        in->setCurrentTime(in->duration());
    QApplication::processEvents();
    EXPECT_TRUE(panel->card()->findChild<QWidget *>("studio.localizationPanel.card.border"));

    // Just under the card the backdrop is darker than far beside it.
    const QImage picture = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = picture.devicePixelRatio();
    const QRect card = panel->card()->geometry();
    ASSERT_LT(card.bottom() + 20, panel->height());
    const auto at = [&](int x, int y) { return QColor(picture.pixel(int(x * ratio), int(y * ratio))).lightness(); };
    // The bottom right corner of the panel stands for the dimmed backdrop without shadow. The
    // probe 14 points under the card must be more than 2 steps darker than that: with 123 here,
    // 120 passes and 121 does not.
    const int farAway = at(panel->width() - 4, panel->height() - 4);
    EXPECT_LT(at(card.center().x(), card.bottom() + 14), farAway - 2);

    auto *button = find("studio.addLocalizationButton");
    // The panel lies over the window, so childAt at the button's centre would return the panel if
    // it had no opening there. It may return a child of the button instead of the button itself,
    // which is accepted.
    const QPoint centre = button->mapTo(window.get(), button->rect().center());
    QWidget *hit = window->childAt(centre);
    EXPECT_TRUE(hit == button || button->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "none");
    const QPointF local = hit->mapFrom(window.get(), centre);
    // Press and release go to the widget found, in its own coordinates. The press reports the left
    // button as held and the release reports none, as Qt does for a real click.
    for (const auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, local, hit->mapToGlobal(local), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(hit, &event);
    }
    EXPECT_FALSE(studio->isShowingLocalizationPanel());
}
