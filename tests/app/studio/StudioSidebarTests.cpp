/*
 * Checks the studio's sidebar pieces and its framed canvas card: the backdrop colour chosen from
 * workspace and scheme, the add button's turn into a cross, and the clipping of the card's
 * corners. The button is driven by a ManualScheduler, so its turn can be stopped part way by
 * advancing the clock in steps. The card is laid out in a real, shown window instead, and its
 * shape is probed with childAt, which tells which child lies at a point.
 */
#include "app/studio/StudioNavigatorColumn.h"
#include "app/studio/StudioSidebarAddButton.h"
#include "app/studio/StudioWorkspaceSurface.h"
#include "platform/ManualScheduler.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Framed, the chrome that surrounds the card; classic, the light grey or the dark sidebar.
TEST(StudioSidebar, TheColumnsBackdropIsTheFramedChromeOrTheClassicSidebar)
{
    using StudioChrome::ColorScheme;
    const struct {
        bool framed;
        ColorScheme scheme;
        std::optional<QColor> backdrop;
    } cases[] = {
        { true, ColorScheme::light, QColor(236, 236, 236) },
        { true, ColorScheme::dark, QColor(28, 28, 28) },
        { false, ColorScheme::light, QColor(236, 236, 236) },
        { false, ColorScheme::dark, QColor(28, 28, 28) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(StudioNavigatorColumn::backdropColor(c.framed, c.scheme), c.backdrop)
            << c.framed << " " << int(c.scheme);
}

TEST(StudioSidebar, TheAddButtonTurnsToACrossWhileItsPanelShows)
{
    for (const bool reduceMotion : { false, true }) {
        SCOPED_TRACE(reduceMotion ? "reduced motion" : "motion");
        // The reduced motion setting comes from UiServices, so the override is in place before the
        // button is made and opened.
        ScopedServices<UiServices> services { [reduceMotion](UiServices &ui) {
            ui.reduceMotion = [reduceMotion] { return reduceMotion; };
        } };
        const auto scheduler = std::make_shared<ManualScheduler>();
        StudioSidebarAddButton button("Add Localization", scheduler);
        int presses = 0;
        QObject::connect(&button, &QToolButton::clicked, [&] { ++presses; });
        EXPECT_EQ(button.accessibleName(), "Add Localization");
        EXPECT_EQ(button.size(), QSize(28, 28));

        button.setOpen(true);
        EXPECT_EQ(button.accessibleName(), "Close");
        if (!reduceMotion) {
            EXPECT_EQ(button.angle(), 0);
            // The turn is complete within 0.35 s: at 0.1 s it is past half but short of openAngle,
            // and the further 0.25 s finishes it. Reduced motion skips this block because the
            // angle is already full right after setOpen.
            scheduler->advance(Clock::fromSeconds(0.1));
            // Eased: well past a third of the turn after a third of the time.
            EXPECT_GT(button.angle(), 0.5 * StudioSidebarAddButton::openAngle);
            EXPECT_LT(button.angle(), StudioSidebarAddButton::openAngle);
            scheduler->advance(Clock::fromSeconds(0.25));
        }
        EXPECT_DOUBLE_EQ(button.angle(), StudioSidebarAddButton::openAngle);
        button.click();
        EXPECT_EQ(presses, 1);
        // A press reports the click but does not close the button; its state follows setOpen, so
        // the handler of the click decides what happens to the panel.
        EXPECT_TRUE(button.isOpen());

        button.setOpen(false);
        scheduler->advance(Clock::fromSeconds(0.35));
        EXPECT_DOUBLE_EQ(button.angle(), 0);
        EXPECT_EQ(button.accessibleName(), "Add Localization");
        button.click();
        EXPECT_EQ(presses, 2);
    }
}

TEST(StudioWorkspace, TheFramedCardClipsItsContentToRoundedTopCornersUnderAOnePixelBorder)
{
    // The width is in points for a given pixel ratio: 1 / 2 = 0.5 points at ratio 2 is still one
    // device pixel.
    EXPECT_DOUBLE_EQ(StudioWorkspaceSurface::borderWidth(2), 0.5);
    EXPECT_DOUBLE_EQ(StudioWorkspaceSurface::borderWidth(1), 1);

    for (const bool framed : { true, false }) {
        SCOPED_TRACE(framed ? "framed" : "classic");
        QWidget window;
        auto *content = new QWidget;
        auto *surface = new StudioWorkspaceSurface(framed, content, &window);
        surface->setGeometry(0, 0, 600, 400);
        window.resize(600, 400);
        window.show();
        QApplication::processEvents();
        const QPoint origin = content->geometry().topLeft();
        // Two points in from both edges lies inside a square corner but outside a rounded one, so
        // this point tells the two shapes apart.
        const QPoint topCorner = origin + QPoint(2, 2);
        const QPoint bottomCorner = origin + QPoint(2, content->height() - 2);
        const QPoint inside = origin + QPoint(content->width() / 2, 4);
        // Clicks in the rounded-off corners miss the content; the square bottom corners and
        // the top edge away from the corners reach it.
        EXPECT_EQ(surface->childAt(topCorner) == content, !framed);
        EXPECT_EQ(surface->childAt(bottomCorner), content);
        EXPECT_EQ(surface->childAt(inside), content);
        const auto *border = surface->findChild<QWidget *>("studio.workspaceBorder");
        EXPECT_EQ(border != nullptr, framed);
        if (border) {
            EXPECT_TRUE(border->testAttribute(Qt::WA_TransparentForMouseEvents));
            // The border spans the whole card, so it would take the clicks meant for the content
            // if it were not transparent to the mouse.
            EXPECT_EQ(border->geometry(), content->geometry()) << "the border lies over the card";
        }
        // A resized card keeps its corners clipped.
        surface->setColumns(false, false);
        QApplication::processEvents();
        EXPECT_EQ(surface->childAt(content->geometry().topLeft() + QPoint(2, 2)) == content, !framed);
    }
}

} // namespace
