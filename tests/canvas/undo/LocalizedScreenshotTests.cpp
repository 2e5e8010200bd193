/*
 * Gives a base screenshot's screen image to its language variants and checks which devices are
 * targets, what the call counts, and what undo and redo leave on the variants. The tests first ask
 * the operations for targets, then hand these to the coordinator, which makes the change and its
 * undo step; one test also calls the writes directly to look at the raw result. Real picture files
 * in a temporary folder back the URLs, because a missing file changes the outcome. The last test
 * turns to copying a text style between artboards of different size presets.
 */
#include "UndoTestSupport.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/operations/LocalizedScreenOperations.h"
#include "canvas/undo/TextStyleEdits.h"
#include "canvas/writes/LocalizedScreenWrites.h"
#include "model/catalogs/AssetPurpose.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

// The home screenshot with German, French and Spanish variants and a tone variant; the
// variants' devices follow the home device.
class LocalizedScreens : public UndoTest
{
public:
    void SetUp() override
    {
        auto home = board(QStringLiteral("Home"), 1, 0);
        auto tone = variant(home, QStringLiteral("dark"));
        tone->setVariation(VXVariation { VXVariationKind::tone, QStringLiteral("dark") });
        // The tests use the numbers of this list: 0 is Home, 1 to 3 are its German, French and
        // Spanish variants, 4 is the tone variant and 5 is List, which has no variants.
        open({ home, variant(home, QStringLiteral("de")), variant(home, QStringLiteral("fr")),
            variant(home, QStringLiteral("es")), tone, board(QStringLiteral("List"), 2, 2) });
        for (const char *name : { "en.png", "de.png", "fr.png" }) {
            QImage image(20, 40, QImage::Format_RGB32);
            image.fill(Qt::blue);
            ASSERT_TRUE(image.save(files.filePath(QLatin1String(name)), "PNG"));
        }
    }
    QUrl file(const char *name) const { return QUrl::fromLocalFile(files.filePath(QLatin1String(name))); }
    std::shared_ptr<VXModelInstance> device(int artboard) const { return at(artboard)->models().front(); }
    std::vector<std::optional<QUrl>> variantImages() const
    {
        // German, French and Spanish, in this order. The tone variant at 4 is left out, as it is
        // no localization.
        return { device(1)->screenImageURL(), device(2)->screenImageURL(), device(3)->screenImageURL() };
    }

    QTemporaryDir files;
};

TEST_F(LocalizedScreens, TargetsAreTheLanguageVariantsCounterparts)
{
    struct Case {
        const char *name;
        int artboard;
        VXScreenRole role;
        size_t targets;
    };
    // Home has four variants but three targets, because the tone variant has no language.
    const Case cases[] = {
        { "primary screen", 0, VXScreenRole::primary, 3 },
        { "cover screen of a phone that does not fold", 0, VXScreenRole::cover, 0 },
        { "no variants", 5, VXScreenRole::primary, 0 },
        { "a variant is no base", 1, VXScreenRole::primary, 0 },
    };
    for (const Case &c : cases) {
        const auto targets = LocalizedScreenOperations(*viewModel)
                                 .localizedScreenTargets(at(c.artboard)->id(), device(c.artboard)->id(), c.role);
        EXPECT_EQ(targets.size(), c.targets) << c.name;
        for (const auto &target : targets)
            EXPECT_EQ(viewModel->artboard(target.artboardID)->languageCode().has_value(), true) << c.name;
    }
}

// Three variants, one already up to date and one without an image: the two outdated
// ones change, undo gives each its own image back, redo the base image, any number of
// times; applying again changes nothing and leaves no step.
TEST_F(LocalizedScreens, ApplyingUndoesAndRedoesAsOneStep)
{
    device(0)->setScreenImageURL(file("en.png"));
    device(1)->setScreenImageURL(file("de.png"));
    device(2)->setScreenImageURL(file("en.png"));
    LocalizedScreenOperations screens(*viewModel);
    // German shows another image and Spanish shows none, so both are outdated. French already has
    // en.png and is left out.
    const auto outdated = screens.outdatedLocalizedScreenTargets(at(0)->id(), device(0)->id(), VXScreenRole::primary);
    ASSERT_EQ(outdated.size(), 2u);
    const auto before = variantImages();
    const std::vector<std::optional<QUrl>> applied { file("en.png"), file("en.png"), file("en.png") };

    const QString name = QStringLiteral("Apply Screenshot to Localizations");
    EXPECT_EQ(coordinator->applyScreenshotToLocalizations(
                  at(0)->id(), device(0)->id(), VXScreenRole::primary, outdated, name),
        2);
    turn();
    EXPECT_EQ(variantImages(), applied);
    EXPECT_EQ(manager->undoActionName(), name);
    for (int round = 0; round < 2; ++round) {
        manager->undo();
        EXPECT_EQ(variantImages(), before) << round;
        manager->redo();
        EXPECT_EQ(variantImages(), applied) << round;
    }
    // This time all three targets are offered, not just the outdated ones. Each shows the base
    // image by now, so the count is 0.
    EXPECT_EQ(coordinator->applyScreenshotToLocalizations(at(0)->id(), device(0)->id(), VXScreenRole::primary,
                  screens.localizedScreenTargets(at(0)->id(), device(0)->id(), VXScreenRole::primary), name),
        0);
    turn();
    // One undo has to reach the images from before the first application. Had the call that
    // changed nothing left a step, this undo would take that one and the images would stay as
    // applied.
    manager->undo();
    EXPECT_EQ(variantImages(), before) << "a second step was registered";
}

TEST_F(LocalizedScreens, AnAbsentBaseImageClearsTheTargets)
{
    device(1)->setScreenImageURL(file("de.png"));
    // French and Spanish have no image, just like the base, so German is the single outdated
    // target.
    const auto outdated = LocalizedScreenOperations(*viewModel)
                              .outdatedLocalizedScreenTargets(at(0)->id(), device(0)->id(), VXScreenRole::primary);
    ASSERT_EQ(outdated.size(), 1u);
    // Clearing a target because the base has no image counts as an update, unlike clearing it
    // because the base's file is missing.
    EXPECT_EQ(coordinator->applyScreenshotToLocalizations(
                  at(0)->id(), device(0)->id(), VXScreenRole::primary, outdated, QStringLiteral("Apply")),
        1);
    EXPECT_EQ(device(1)->screenImageURL(), std::nullopt);
    manager->undo();
    EXPECT_EQ(device(1)->screenImageURL(), file("de.png"));
}

// The base's file has gone: the setter clears each target that had an image instead of
// showing the base image. None counts as updated, yet undo gives each its image back and
// redo clears them again without asking for the missing file.
TEST_F(LocalizedScreens, AMissingBaseFileClearsTheTargetsAndUndoBringsTheirImagesBack)
{
    QImage gone(20, 40, QImage::Format_RGB32);
    gone.fill(Qt::red);
    // The picture has to exist while it is set on the base, since the setter clears an image whose
    // file is missing. It is removed only after that.
    ASSERT_TRUE(gone.save(files.filePath(QStringLiteral("gone.png")), "PNG"));
    device(0)->setScreenImageURL(file("gone.png"));
    device(1)->setScreenImageURL(file("de.png"));
    device(2)->setScreenImageURL(file("fr.png"));
    ASSERT_TRUE(QFile::remove(files.filePath(QStringLiteral("gone.png"))));
    const auto outdated = LocalizedScreenOperations(*viewModel)
                              .outdatedLocalizedScreenTargets(at(0)->id(), device(0)->id(), VXScreenRole::primary);
    // Spanish is outdated too: it has no image, while the base still has a URL although the file
    // behind it is gone.
    ASSERT_EQ(outdated.size(), 3u);
    const auto before = variantImages();
    const std::vector<std::optional<QUrl>> cleared(3, std::nullopt);

    EXPECT_EQ(coordinator->applyScreenshotToLocalizations(
                  at(0)->id(), device(0)->id(), VXScreenRole::primary, outdated, QStringLiteral("Apply")),
        0);
    turn();
    EXPECT_EQ(variantImages(), cleared);
    EXPECT_TRUE(viewModel->criticalAlert()) << "the missing file is reported";
    manager->undo();
    EXPECT_EQ(variantImages(), before);
    // The alert of the first application is taken away, so that one seen after the redo could come
    // only from the redo.
    viewModel->setCriticalAlert(std::nullopt);
    manager->redo();
    EXPECT_EQ(variantImages(), cleared);
    EXPECT_FALSE(viewModel->criticalAlert());

    // Without a coordinator the result still lists both, for whoever records the step.
    manager->undo();
    const auto applied = LocalizedScreenWrites(*viewModel)
                             .applyScreenToLocalizations(at(0)->id(), device(0)->id(), VXScreenRole::primary, outdated);
    // The count is 0 but two replaced images are listed: German and French lost one, Spanish had
    // none to lose. A step must be recorded by that list, since going by the count would leave
    // this change without an undo.
    EXPECT_EQ(applied.updatedCount, 0);
    ASSERT_EQ(applied.replaced.size(), 2u);
    EXPECT_EQ(applied.replaced[0].second, file("de.png"));
    EXPECT_EQ(applied.replaced[1].second, file("fr.png"));
}

TEST_F(LocalizedScreens, TheToastCountsTheLocalizations)
{
    QStringList titles;
    // The observer is called before the post returns, as the titles are compared without a turn()
    // in between.
    const auto observer = StudioToastRequest::observe([&](const StudioToastRequest &toast) {
        titles << toast.title;
        EXPECT_TRUE(toast.showsUndoHint);
        EXPECT_EQ(toast.symbol, QStringLiteral("photo.on.rectangle"));
    });
    LocalizedScreenOperations::postLocalizationsUpdatedToast(1);
    LocalizedScreenOperations::postLocalizationsUpdatedToast(3);
    EXPECT_EQ(titles, (QStringList { "Updated 1 localization", "Updated 3 localizations" }));
}

// A copied text style keeps the target's paddings, scales between members of a paired
// size group, and is one step whose undo restores every target.
TEST_F(LocalizedScreens, ACopiedTextStyleKeepsThePaddingsAndScales)
{
    const auto &groups = AssetPurpose::pairedGroupMembers();
    // Looks for a group whose first two presets differ in scale: with equal ones the ratio would
    // be 1, and a copy that forgot to scale would pass. The size is checked first because the
    // second member is read.
    const auto group = std::ranges::find_if(groups, [](const auto &g) {
        return g.second.size() >= 2
            && AssetPurpose::pairedGroupScale(g.second[0], std::nullopt)
            != AssetPurpose::pairedGroupScale(g.second[1], std::nullopt);
    });
    ASSERT_NE(group, groups.end());
    const auto source = at(5);
    const auto target = at(0);
    source->setSizePresetID(group->second[0]);
    target->setSizePresetID(group->second[1]);
    // The ratio is source over target. With scales of 1.5 and 1, for example, it is 1.5 and a size
    // of 40 arrives as 60.
    const double ratio = TextStyleEdits::pairedGroupScaleRatio(*source, *target);
    EXPECT_DOUBLE_EQ(ratio,
        double(AssetPurpose::pairedGroupScale(group->second[0], std::nullopt))
            / double(AssetPurpose::pairedGroupScale(group->second[1], std::nullopt)));

    // A copy, so the source's own block stays as it was. The top padding of 300 is set to be
    // noticed on the target if the style carried it over.
    VXTextBlock styled = source->textBlocks().front();
    styled.sizePt = 40;
    styled.fontFamily = QStringLiteral("Avenir");
    styled.paddingTop = 300;
    const TextBlockStyleSnapshot copied = TextBlockStyleSnapshot::of(styled);
    const VXTextBlock original = target->textBlocks().front();
    // Taken after the presets are set, since these changes are made directly and are not part of
    // the step to be undone.
    const DocumentState before = DocumentState::of(*viewModel);
    TextStyleEdits(*coordinator)
        .copyTextStyleToAll(QStringLiteral("Copy Style (All)"), { { target->id(), original.id } }, copied, *source);
    turn();
    const VXTextBlock after = target->textBlocks().front();
    EXPECT_EQ(after.fontFamily, QStringLiteral("Avenir"));
    EXPECT_DOUBLE_EQ(after.sizePt, 40 * ratio);
    EXPECT_EQ(after.paddingTop, original.paddingTop);
    EXPECT_EQ(after.paddingLeft, original.paddingLeft);
    EXPECT_EQ(manager->undoActionName(), "Copy Style (All)");
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
}

} // namespace
