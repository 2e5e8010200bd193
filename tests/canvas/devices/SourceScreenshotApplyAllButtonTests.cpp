/*
 * Tests the button that copies the screenshot of a base artboard's device onto the devices of its
 * language variants. The fixture opens five artboards, and two tests build the button for one of
 * them. A table of cases decides when it is offered and when it is enabled, and a press is
 * followed through the copies, the toast and the undo step. The screenshots on the devices are the
 * shared state: they are set before the button is made, and posted events are processed before the
 * results are read.
 */
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/ui/devices/SourceScreenshotApplyAllButton.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Home with German, French and Spanish variants, and List without any.
class ApplyAllButtonTest : public UndoTest
{
public:
    void SetUp() override
    {
        auto home = board(QStringLiteral("Home"), 1, 0);
        // The order of this list gives the indices the tests use: 0 is Home, 1 to 3 are its
        // German, French and Spanish variants, and 4 is List.
        open({ home, variant(home, QStringLiteral("de")), variant(home, QStringLiteral("fr")),
            variant(home, QStringLiteral("es")), board(QStringLiteral("List"), 2, 2) });
        // Both files hold the same blue picture, so a device showing de.png counts as outdated by
        // its URL and not by its pixels.
        for (const char *name : { "en.png", "de.png" }) {
            QImage image(20, 40, QImage::Format_RGB32);
            image.fill(Qt::blue);
            ASSERT_TRUE(image.save(files.filePath(QLatin1String(name)), "PNG"));
        }
    }
    QUrl file(const char *name) const { return QUrl::fromLocalFile(files.filePath(QLatin1String(name))); }
    std::shared_ptr<VXModelInstance> device(int artboard) const { return at(artboard)->models().front(); }
    std::unique_ptr<SourceScreenshotApplyAllButton> button(
        int artboard, VXScreenRole role = VXScreenRole::primary, bool withUndo = true)
    {
        // The widget has `parent` as its Qt parent but belongs to the unique_ptr, which destroys
        // it first; a QObject takes itself off its parent's list when it goes, so it is not
        // deleted twice.
        auto made = std::make_unique<SourceScreenshotApplyAllButton>(viewModel,
            withUndo ? std::shared_ptr<UndoCoordinator>(coordinator) : nullptr, at(artboard)->id(),
            device(artboard)->id(), role, &parent);
        QApplication::processEvents();
        return made;
    }

    QTemporaryDir files;
    QWidget parent;
};

TEST_F(ApplyAllButtonTest, ShownOnlyWithVariantsToCopyToAndEnabledOnlyWithSomethingToChange)
{
    struct Case {
        const char *name;
        int artboard;
        VXScreenRole role;
        std::optional<const char *> source;
        bool variantsMatch;
        bool offered;
        bool enabled;
    };
    const Case cases[] = {
        { "a variant", 1, VXScreenRole::primary, "en.png", false, false, false },
        { "no variants", 4, VXScreenRole::primary, "en.png", false, false, false },
        { "cover screen of a phone that does not fold", 0, VXScreenRole::cover, "en.png", false, false, false },
        { "no source screenshot", 0, VXScreenRole::primary, std::nullopt, false, true, false },
        { "every variant up to date", 0, VXScreenRole::primary, "en.png", true, true, false },
        { "variants with their own", 0, VXScreenRole::primary, "en.png", false, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device(0)->setScreenImageURL(c.source ? std::optional(file(*c.source)) : std::nullopt);
        for (int i : { 1, 2, 3 })
            device(i)->setScreenImageURL(c.variantsMatch ? file("en.png") : file("de.png"));
        const auto made = button(c.artboard, c.role);
        EXPECT_EQ(made->isOffered(), c.offered);
        // `parent` is never shown, so isVisible() would be false in each case; isVisibleTo() tells
        // whether the button itself is hidden.
        EXPECT_EQ(made->isVisibleTo(&parent), c.offered);
        EXPECT_EQ(made->button()->isEnabled(), c.enabled);
        EXPECT_EQ(made->button()->objectName().toStdString(),
            c.role == VXScreenRole::primary ? "inspector.screen.primary.applyToAllLocalizations"
                                            : "inspector.screen.cover.applyToAllLocalizations");
    }
}

TEST_F(ApplyAllButtonTest, APressCopiesOntoTheOutdatedVariantsAsOneStepAndAnnouncesTheCount)
{
    QStringList toasts;
    const auto observer = StudioToastRequest::observe([&](const StudioToastRequest &toast) { toasts << toast.title; });
    for (const bool withUndo : { true, false }) {
        SCOPED_TRACE(withUndo ? "with undo" : "without undo");
        toasts.clear();
        device(0)->setScreenImageURL(file("en.png"));
        device(1)->setScreenImageURL(file("de.png"));
        device(2)->setScreenImageURL(file("en.png"));
        device(3)->setScreenImageURL(std::nullopt);
        // The round with undo may leave earlier steps behind, so the round without it compares
        // with the state just before its press.
        const bool hadStep = manager->canUndo();
        const auto made = button(0, VXScreenRole::primary, withUndo);
        made->button()->click();
        turn();
        QApplication::processEvents();
        for (int i : { 1, 2, 3 })
            EXPECT_EQ(device(i)->screenImageURL(), file("en.png"));
        // German shows de.png and Spanish shows nothing, while French has en.png already: two of
        // the three variants are changed.
        EXPECT_EQ(toasts, QStringList { "Updated 2 localizations" });
        EXPECT_FALSE(made->button()->isEnabled());
        if (!withUndo) {
            EXPECT_EQ(manager->canUndo(), hadStep);
            continue;
        }
        EXPECT_EQ(manager->undoActionName(), SourceScreenshotApplyAllButton::actionName);
        // A single undo has to bring back both changed variants, which shows that the press was
        // registered as one step.
        manager->undo();
        turn();
        QApplication::processEvents();
        EXPECT_EQ(device(1)->screenImageURL(), file("de.png"));
        EXPECT_EQ(device(3)->screenImageURL(), std::nullopt);
        EXPECT_TRUE(made->button()->isEnabled());
    }
}

} // namespace
