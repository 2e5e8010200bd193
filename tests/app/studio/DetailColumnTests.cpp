#include "app/settings/AppearanceCoordinator.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/ShellHooks.h"
#include "app/studio/StudioColumnLayout.h"
#include "app/studio/VXStudioView.h"
#include "backgrounds/ui/BackgroundColorSwatch.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "model/devices/VXModelInstance.h"
#include "platform/UndoManager.h"
#include "tests/app/ContrastRatio.h"
#include "tests/app/WidgetEvents.h"
#include "tests/support/SpinUntil.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

// What Qt Test does to make a made-up event pass for one of the window system's: only
// those travel on to the parents when a widget leaves them.
class QSpontaneKeyEvent
{
public:
    static void setSpontaneous(QEvent *event) { event->setSpontaneous(); }
};

namespace {

// How far the text of a grabbed area stands out: the contrast of its most distant pixel
// against the area's commonest colour, its background.
double inkContrast(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double strongest = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        strongest = std::max(strongest, contrastRatio(QColor(it.key()), QColor(background)));
    return strongest;
}

// A document of two iPhone screenshots, each with a device and two text blocks, in its
// window with the inspector column at the narrowest width the splitter allows.
class InspectorColumnTest : public ::testing::Test
{
protected:
    ShellHooks savedHooks = ShellHooks::current();
    std::shared_ptr<GlimmetDocument> document;
    QPointer<DocumentRoot> window;

    void SetUp() override
    {
        ShellHooks::current() = {};
        document = GlimmetDocument::makeNew();
        VXCanvasViewModel::ArtboardList artboards;
        for (int i = 0; i < 2; ++i) {
            VXArtboard::Init init;
            init.name = QStringLiteral("Screen %1").arg(i + 1);
            init.sequenceIndex = i;
            init.position = { float(2 * i), 0, 0 };
            init.size = { 1.5075f, 3.2775f };
            init.sizePresetID = QStringLiteral("app_store_iphone");
            init.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("Title"), 0, QStringLiteral("Hello")),
                VXTextBlock::makeDefault(QStringLiteral("Subtitle"), 1, QStringLiteral("World")) };
            init.models = { std::make_shared<VXModelInstance>(QStringLiteral("iPhone16Pro")) };
            artboards.push_back(VXArtboard::make(std::move(init)));
        }
        document->viewModel()->appendArtboards(artboards);
        window = new DocumentRoot(document, {});
        window->resize(1100, 700);
        window->show();
        settle();
        auto *columns = window->findChild<QSplitter *>(QStringLiteral("studio.columns"));
        ASSERT_TRUE(columns);
        QList<int> sizes = columns->sizes();
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
        sizes.back() = StudioColumnLayout::inspectorMinimumWidth;
        sizes.front() = StudioColumnLayout::navigatorMinimumWidth;
        sizes[1] = total - sizes.front() - sizes.back();
        columns->setSizes(sizes);
        SelectionWrites(*document->viewModel()).selectArtboards({ first()->id() }, true);
        settle();
    }
    void TearDown() override
    {
        if (window)
            window->close();
        delete window.data();
        QApplication::processEvents();
        ShellHooks::current() = savedHooks;
    }
    // Rebuilt rows show a few turns later, once their layouts have run.
    void settle()
    {
        for (int i = 0; i < 12; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    std::shared_ptr<VXArtboard> first() const { return document->viewModel()->artboards().front(); }
    QScrollArea *scroll() const { return window->findChild<QScrollArea *>(QStringLiteral("inspector.sectionScroll")); }
    void show(VXDetailSection section)
    {
        document->viewModel()->setInspectorActiveSection(section);
        settle();
    }
    void wheel(QWidget *target, int steps)
    {
        const QPointF at = QPointF(target->rect().center());
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        // Straight to notify, as sendEvent would mark it synthetic again.
        qApp->notify(target, &event);
        settle();
    }
};

} // namespace

TEST_F(InspectorColumnTest, EveryTabFitsTheNarrowestColumnWithoutScrollingSideways)
{
    for (const VXDetailSection section : { VXDetailSection::basics, VXDetailSection::transform,
             VXDetailSection::appearance, VXDetailSection::text, VXDetailSection::images, VXDetailSection::shapes }) {
        show(section);
        SCOPED_TRACE(int(section));
        QScrollArea *area = scroll();
        ASSERT_TRUE(area);
        ASSERT_LE(window->findChild<QWidget *>(QStringLiteral("studio.inspectorColumn"))->width(),
            StudioColumnLayout::inspectorMinimumWidth + 1);
        QWidget *viewport = area->viewport();
        EXPECT_LE(area->widget()->width(), viewport->width());
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        // Every control shows whole between the column's edges.
        for (QWidget *child : area->widget()->findChildren<QWidget *>()) {
            if (!child->isVisibleTo(area->widget()) || child->width() == 0
                || child->parentWidget()->inherits("QComboBox")
                || child->parentWidget()->inherits("QAbstractScrollArea"))
                continue;
            const QRect shown(child->mapTo(viewport, QPoint(0, 0)), child->size());
            EXPECT_GE(shown.left(), 0) << child->metaObject()->className() << " " << child->objectName().toStdString();
            EXPECT_LE(shown.right(), viewport->width())
                << child->metaObject()->className() << " " << child->objectName().toStdString() << " " << shown.right()
                << " > " << viewport->width();
        }
    }
}

TEST_F(InspectorColumnTest, TheWheelScrollsTheColumnAndReachesOnlyAFocusedControl)
{
    show(VXDetailSection::transform);
    QScrollArea *area = scroll();
    ASSERT_TRUE(area);
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    const auto offset = first()->models().front()->positionOffset();
    const auto *manager = window->undoManager().get();
    const QString undoBefore = manager->undoActionName();
    // Over every slider and menu in turn: the column scrolls, the device stays.
    int scrolled = 0;
    QList<QPointer<QWidget>> controls;
    for (QWidget *control : area->widget()->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractSlider *>(control) || qobject_cast<QComboBox *>(control))
            controls << control;
    }
    ASSERT_GT(controls.size(), 5);
    for (const QPointer<QWidget> &control : controls) {
        // A control that took the wheel may have rebuilt the tab.
        ASSERT_TRUE(control);
        if (!control->isVisibleTo(area->widget()))
            continue;
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
        const int before = area->verticalScrollBar()->value();
        wheel(control, 1);
        scrolled += area->verticalScrollBar()->value() != before;
        EXPECT_FALSE(control->hasFocus()) << control->objectName().toStdString();
    }
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(first()->models().front()->positionOffset(), offset);
    EXPECT_EQ(manager->undoActionName(), undoBefore);

    // A slider the user clicked into takes the wheel.
    auto *row = area->widget()->findChild<QWidget *>(QStringLiteral("inspector.devices.positionx"));
    ASSERT_TRUE(row);
    auto *slider = row->findChild<QAbstractSlider *>();
    ASSERT_TRUE(slider);
    slider->setFocus(Qt::MouseFocusReason);
    const int position = slider->value();
    wheel(slider, 3);
    EXPECT_NE(slider->value(), position);
}

TEST_F(InspectorColumnTest, ASwatchClickKeepsTheScrollPositionAndAnotherTabStartsAtTheTop)
{
    show(VXDetailSection::appearance);
    QScrollArea *area = scroll();
    ASSERT_TRUE(area);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    const auto background = first()->backgroundStyle();
    // Swatches one after another, each with the column scrolled to put it near the top.
    int clicked = 0;
    for (int turn = 0; turn < 3; ++turn) {
        // A click rebuilds the swatch rows a few turns later, the later the busier the
        // machine: wait until the rows stand still before picking one.
        const auto visibleSwatches = [&] {
            QList<QPointer<QWidget>> found;
            for (auto *swatch : area->widget()->findChildren<BackgroundColorSwatch *>()) {
                if (swatch->isVisibleTo(area->widget()))
                    found << swatch;
            }
            return found;
        };
        // A rebuild can still land while the column scrolls to the swatch: then it is
        // picked again from the rows that stand.
        QPointer<QWidget> swatch;
        for (int attempt = 0; attempt < 5 && !swatch; ++attempt) {
            QList<QPointer<QWidget>> swatches;
            TestSupport::spinUntil([&] {
                const auto before = visibleSwatches();
                settle();
                swatches = visibleSwatches();
                return swatches.size() > turn && swatches == before;
            });
            ASSERT_GT(swatches.size(), turn);
            swatch = swatches[turn];
            bar->setValue(std::min(bar->maximum(), swatch->mapTo(area->widget(), QPoint(0, 0)).y() - 30));
            settle();
        }
        ASSERT_TRUE(swatch) << "the rows were rebuilt while scrolling, five times over";
        const int kept = bar->value();
        ASSERT_GT(kept, 0);
        const QPoint pointer = swatch->mapTo(area->viewport(), swatch->rect().center());
        // A real click focuses the swatch first; the rebuild that follows then hides it.
        swatch->setFocus(Qt::MouseFocusReason);
        WidgetEvents::click(swatch, swatch->rect().center());
        settle();
        ++clicked;
        EXPECT_EQ(bar->value(), kept) << turn;
        // What is under the pointer is still a colour swatch.
        QWidget *under = area->viewport()->childAt(pointer);
        EXPECT_TRUE(under && (qobject_cast<BackgroundColorSwatch *>(under) || under->inherits("PresetSwatch"))) << turn;
    }
    EXPECT_EQ(clicked, 3);
    EXPECT_NE(first()->backgroundStyle(), background);
    show(VXDetailSection::text);
    EXPECT_EQ(scroll()->verticalScrollBar()->value(), 0);
}

// A theme chosen while the window is open reaches every label of the inspector: none keeps
// the colour of the theme the window was built in.
TEST_F(InspectorColumnTest, EveryInspectorLabelReadsAfterATheThemeSwitch)
{
    using Theme = UserPreferences::Theme;
    for (const auto &[built, chosen] :
        { std::pair { Theme::dark, Theme::light }, std::pair { Theme::light, Theme::dark } }) {
        SCOPED_TRACE(built == Theme::dark ? "dark, then light" : "light, then dark");
        TearDown();
        AppearanceCoordinator::apply(built);
        SetUp();
        AppearanceCoordinator::apply(chosen);
        settle();
        // The navigator's labels, then each tab of the inspector.
        for (const auto section : { std::optional<VXDetailSection>(), std::optional(VXDetailSection::basics),
                 std::optional(VXDetailSection::transform), std::optional(VXDetailSection::appearance),
                 std::optional(VXDetailSection::text), std::optional(VXDetailSection::images) }) {
            SCOPED_TRACE(section ? int(*section) : -1);
            if (section)
                show(*section);
            auto *column = window->findChild<QWidget *>(
                section ? QStringLiteral("studio.inspectorColumn") : QStringLiteral("studio.navigatorColumn"));
            ASSERT_TRUE(column);
            const QImage image = column->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal ratio = image.devicePixelRatio();
            int checked = 0;
            for (QLabel *label : column->findChildren<QLabel *>()) {
                if (!label->isVisibleTo(column) || label->text().trimmed().isEmpty() || label->width() < 8
                    || label->height() < 6)
                    continue;
                // Only what the scroll area shows of it.
                const QRect shown = label->visibleRegion().boundingRect();
                const QRect at(label->mapTo(column, shown.topLeft()) * ratio, shown.size() * ratio);
                const QRect area = at.intersected(image.rect());
                if (area.width() < 8 || area.height() < 6)
                    continue;
                ++checked;
                EXPECT_GE(inkContrast(image, area), 2.0) << label->text().toStdString();
            }
            EXPECT_GT(checked, 0);
        }
    }
    AppearanceCoordinator::apply(Theme::system);
}
