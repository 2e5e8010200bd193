/*
 * Checks which artboards the canvas shows and which screenshot group counts as current. A group is
 * the set of artboards that share a size preset, and within it one language layer is shown at a
 * time. The tests build bases and variants, open them in the fixture's view model, then set a
 * preferred group or a selection and ask the readers for the result. Selecting and preferring act
 * on each other, so the order of the calls within a test matters.
 */
#include "VariantTestSupport.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/view/CanvasVisibleArtboards.h"
#include "canvas/writes/VariantWrites.h"

namespace {

const QString iphone = QStringLiteral("app_store_iphone");
const QString ipad = QStringLiteral("app_store_ipad");

class ScreenshotGroupTest : public VariantTest
{
protected:
    static std::shared_ptr<VXArtboard> board(const QString &preset)
    {
        auto artboard = base();
        artboard->setSizePresetID(preset);
        return artboard;
    }
    static std::shared_ptr<VXArtboard> variant(const std::shared_ptr<VXArtboard> &of, const QString &code)
    {
        return VariantWrites::makeVariant(*of, VXVariationKind::language, code, of->name());
    }
    // The reader is built anew for each call and so answers from the view model as it is then. A
    // missing code asks for the source layer.
    QSet<QUuid> visible(const std::optional<QString> &code) const
    {
        return CanvasVisibleArtboards(*vm).visibleArtboardIDs(code);
    }
};

TEST_F(ScreenshotGroupTest, AnEmptyDocumentShowsNothing)
{
    open({});
    EXPECT_FALSE(SelectionReads(*vm).currentScreenshotGroupID());
    EXPECT_TRUE(visible(std::nullopt).isEmpty());
    // The artboard asked about was never opened, so it belongs to no shown group.
    EXPECT_FALSE(CanvasVisibleArtboards(*vm).isVisibleOnCanvas(*base(), std::nullopt));
}

TEST_F(ScreenshotGroupTest, TheCanvasShowsOneGroupOnOneLanguageLayer)
{
    const auto phone = board(iphone);
    const auto translated = board(iphone);
    const auto german = variant(translated, "de");
    const auto tablet = board(ipad);
    const auto tabletGerman = variant(tablet, "de");
    open({ phone, translated, german, tablet, tabletGerman });
    // Set after opening, this keeps the iPad artboards out of the results below, although the
    // tablet has a German variant as well.
    vm->setPreferredScreenshotGroupID(iphone);

    EXPECT_EQ(visible(std::nullopt), QSet<QUuid>({ phone->id(), translated->id() }));
    // A base with a variant of the language gives way to it; one without stands in.
    EXPECT_EQ(visible(QStringLiteral("de")), QSet<QUuid>({ phone->id(), german->id() }));
    EXPECT_EQ(visible(QStringLiteral("fr")), QSet<QUuid>({ phone->id(), translated->id() }));
    for (const auto &code : { std::optional<QString>(), std::optional(QStringLiteral("de")) }) {
        EXPECT_FALSE(CanvasVisibleArtboards(*vm).isVisibleOnCanvas(*tablet, code));
        EXPECT_FALSE(CanvasVisibleArtboards(*vm).isVisibleOnCanvas(*tabletGerman, code));
    }
    EXPECT_TRUE(CanvasVisibleArtboards(*vm).isVisibleOnCanvas(*german, QStringLiteral("de")));
    EXPECT_FALSE(CanvasVisibleArtboards(*vm).isVisibleOnCanvas(*german, std::nullopt));
}

TEST_F(ScreenshotGroupTest, ASelectionWithinOneGroupMakesItPreferred)
{
    const auto phone = board(iphone);
    const auto tablet = board(ipad);
    open({ phone, tablet });
    // A preferred group no artboard has gives way to the selection, then to the first group.
    vm->assignSelection({ VXSelection::artboard(tablet->id()) });
    // The selection holds just the tablet, so the unmatched preference falls back to the iPad
    // group. With the selection emptied, the phone comes first in the document and its group is
    // the answer.
    vm->setPreferredScreenshotGroupID(QStringLiteral("custom"));
    EXPECT_EQ(SelectionReads(*vm).currentScreenshotGroupID(), ipad);
    vm->assignSelection({});
    EXPECT_EQ(SelectionReads(*vm).currentScreenshotGroupID(), iphone);

    vm->setPreferredScreenshotGroupID(iphone);
    // A selection across two groups names no single one, so the preference stays where it was.
    vm->assignSelection({ VXSelection::artboard(phone->id()), VXSelection::artboard(tablet->id()) });
    EXPECT_EQ(vm->preferredScreenshotGroupID(), iphone);
    vm->assignSelection({ VXSelection::artboard(tablet->id()) });
    EXPECT_EQ(vm->preferredScreenshotGroupID(), ipad);
    EXPECT_EQ(SelectionReads(*vm).currentScreenshotGroupID(), ipad);
    // Emptying the selection does not take the preference back: the iPad group stays preferred.
    vm->assignSelection({});
    EXPECT_EQ(vm->preferredScreenshotGroupID(), ipad);
}

} // namespace
