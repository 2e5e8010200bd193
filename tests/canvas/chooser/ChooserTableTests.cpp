/*
 * Checks the table of device families, the state behind the chooser's pages, and the format choice
 * worked out from a family, a catalog and a selected id. Preset ids tie the three together: a
 * family lists them, the state remembers one for each family, and the choice looks them up in the
 * hash it is given. The table tests compare exact ids and texts, so a changed table entry needs a
 * matching change here. Everything runs on plain values, without a widget.
 */
#include "canvas/chooser/ArtboardChooserFamily.h"
#include "canvas/chooser/ArtboardChooserState.h"
#include "canvas/chooser/ArtboardFormatChoice.h"
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Insertion replaces an entry with the same key, so two presets sharing an id would end up as one
// here, the later of them.
QHash<QString, ArtboardSizePreset> catalogByID()
{
    QHash<QString, ArtboardSizePreset> presets;
    for (const auto &preset : ArtboardSizePreset::all())
        presets.insert(preset.id, preset);
    return presets;
}

// Hands out a reference, not a copy, so callers can keep it and take the address of one of its
// sizes, as heroFor() needs. The id has to be one from the table.
const ArtboardChooserFamily &family(const char *id)
{
    const auto *found = ArtboardChooserFamily::withID(QString::fromLatin1(id));
    EXPECT_TRUE(found) << id;
    return *found;
}

TEST(ChooserFamilyTable, FamiliesComeInTileOrderWithTheirColumnDigits)
{
    const auto &all = ArtboardChooserFamily::all();
    // Both calls have to yield the same object, because references and pointers to families are
    // held across calls.
    EXPECT_EQ(&all, &ArtboardChooserFamily::all());
    QStringList ids;
    QString shortcuts;
    for (const auto &f : all) {
        ids << f.id;
        shortcuts += f.shortcut;
    }
    EXPECT_EQ(ids,
        QStringList(
            { QStringLiteral("iphone"), QStringLiteral("watch"), QStringLiteral("duo"), QStringLiteral("vision"),
                QStringLiteral("ipad"), QStringLiteral("tv"), QStringLiteral("mac"), QStringLiteral("android") }));
    // Joined in list order: iphone 1, watch 5, duo 2, vision 6, and so on. Every other family
    // counts 1 to 4 and those between count 5 to 8, as numbering down two columns gives.
    EXPECT_EQ(shortcuts, QStringLiteral("15263748"));
    // The custom page's key must stay out of the family digits, or one key would stand for two
    // pages.
    EXPECT_FALSE(shortcuts.contains(ArtboardChooserState::customShortcut));
}

TEST(ChooserFamilyTable, SizesNameTheirPresetsAndDevices)
{
    // The order matters: sizes follow each other as in the table, each with its portrait id before
    // its landscape one. The first id is also what the state selects by default.
    EXPECT_EQ(family("iphone").allPresetIDs(),
        QStringList({ QStringLiteral("app_store_iphone_medium"), QStringLiteral("app_store_iphone_medium_landscape"),
            QStringLiteral("app_store_iphone"), QStringLiteral("app_store_iphone_landscape"),
            QStringLiteral("app_store_iphone_6_5"), QStringLiteral("app_store_iphone_6_5_landscape") }));
    EXPECT_EQ(family("android").allPresetIDs(), QStringList { QStringLiteral("google_play_store") });

    // Counted across all families, so the test fails when a second size becomes required as well
    // as when none is.
    int required = 0;
    for (const auto &f : ArtboardChooserFamily::all()) {
        for (const auto &size : f.sizes) {
            if (size.isRequired()) {
                ++required;
                EXPECT_EQ(size.title, QStringLiteral("iPhone for App Store (Medium)"));
            }
        }
    }
    EXPECT_EQ(required, 1);

    const auto &duo = family("duo");
    // A size goes by its first preset id. The two duo sizes share a family but get different hero
    // drawings, which is why heroFor() takes the size.
    EXPECT_EQ(duo.sizes[1].id(), QStringLiteral("app_store_iphone_duo_closed"));
    EXPECT_EQ(duo.heroFor(&duo.sizes[1]), ArtboardHeroDevice::foldableClosed);
    EXPECT_EQ(duo.heroFor(&duo.sizes[0]), ArtboardHeroDevice::foldable);

    const auto &android = family("android").sizes[0];
    EXPECT_FALSE(android.detail || android.display.diagonal || android.display.scale);
    // These have a scale but no diagonal, so the two display facts are optional independently of
    // each other.
    for (const char *id : { "tv", "mac" }) {
        const auto &size = family(id).sizes[0];
        EXPECT_EQ(size.display.scale, 2) << id;
        EXPECT_FALSE(size.display.diagonal) << id;
    }
    EXPECT_EQ(family("iphone").sizes[1].display.diagonal, QStringLiteral("6.7\u2033"));
    // The hero says the size its presets are: the 13-inch iPad's 2064 × 2752.
    EXPECT_EQ(family("ipad").sizes[0].id(), QStringLiteral("app_store_ipad"));
    EXPECT_EQ(family("ipad").sizes[0].display.diagonal, QStringLiteral("13\u2033"));
}

// The hero reads a size's display facts from its first preset; a landscape preset that
// said otherwise would show other facts once chosen on its own.
TEST(ChooserFamilyTable, EachSizesPresetsStateTheDisplayFactsTheHeroShows)
{
    for (const auto &f : ArtboardChooserFamily::all()) {
        for (const auto &size : f.sizes) {
            for (const auto &id : size.presetIDs) {
                const auto preset = ArtboardSizePreset::withID(id);
                // Fatal, because the next lines dereference the preset.
                ASSERT_TRUE(preset) << id.toStdString();
                EXPECT_EQ(preset->displayDiagonal, size.display.diagonal) << id.toStdString();
                EXPECT_EQ(preset->displayScale, size.display.scale) << id.toStdString();
            }
        }
    }
    // The loop only compares the two tables with each other; these two lines pin actual values.
    EXPECT_EQ(family("watch").sizes[0].display, (ArtboardChooserDisplay { QStringLiteral("49mm"), 2 }));
    EXPECT_EQ(family("iphone").sizes[0].display, (ArtboardChooserDisplay { QStringLiteral("6.3\u2033"), 3 }));
}

// A missing catalog id would silently drop a chooser row, a section title or the required chip.
TEST(ChooserFamilyTable, EveryNamedPresetIDIsInTheCatalog)
{
    const auto presets = catalogByID();
    // A set, so an id named by several sources is checked and reported once.
    QSet<QString> named;
    for (const auto &f : ArtboardChooserFamily::all()) {
        for (const auto &id : f.allPresetIDs())
            named.insert(id);
    }
    named += ascRequiredMediumIPhoneTypes();
    named += ascIPhoneDisplayTypes();
    named += AssetPurpose::closedDuoDisplayTypes();
    for (const auto &id : named)
        EXPECT_TRUE(presets.contains(id)) << id.toStdString();
}

TEST(ChooserSheetState, OpensFamiliesRemembersTheirSizeAndClosesOnEscapeOnlyFromTheDeviceList)
{
    ArtboardChooserState state;
    EXPECT_EQ(state.pageKey(), QStringLiteral("devices"));
    // With nothing chosen yet, the answer is the family's first id.
    EXPECT_EQ(state.selectedPresetID(family("watch")), QStringLiteral("app_store_apple_watch"));
    EXPECT_EQ(state.selectedPresetID(family("iphone")), QStringLiteral("app_store_iphone_medium"));

    state.openFamily(QStringLiteral("iphone"));
    EXPECT_TRUE(state.isMovingForward());
    state.setSelectedPresetID(QStringLiteral("iphone"), QStringLiteral("app_store_iphone_landscape"));
    // The result says whether the sheet should close. From a family page the command only goes
    // back to the device list, so it is false.
    EXPECT_FALSE(state.handleExitCommand());
    EXPECT_EQ(state.page(), ArtboardChooserState::Page::devices);
    EXPECT_FALSE(state.isMovingForward());
    // Choosing a size in another family in between shows that the selections are kept per family.
    state.openFamily(QStringLiteral("mac"));
    state.setSelectedPresetID(QStringLiteral("mac"), QStringLiteral("app_store_mac"));
    state.navigateBack();
    EXPECT_EQ(state.selectedPresetID(family("iphone")), QStringLiteral("app_store_iphone_landscape"));

    state.openCustomSize();
    EXPECT_EQ(state.pageKey(), QStringLiteral("custom"));
    // The first call leaves the custom page; the second, now on the device list, asks for closing
    // and leaves the page as it is.
    EXPECT_FALSE(state.handleExitCommand());
    EXPECT_TRUE(state.handleExitCommand());
    EXPECT_EQ(state.page(), ArtboardChooserState::Page::devices);

    // A new opening starts afresh.
    EXPECT_EQ(ArtboardChooserState().selectedPresetID(family("iphone")), QStringLiteral("app_store_iphone_medium"));
}

class FormatChoiceTest : public ::testing::Test
{
protected:
    // GoogleTest constructs the fixture anew for each test, so no test sees changes another made
    // to this hash.
    QHash<QString, ArtboardSizePreset> presets = catalogByID();
};

TEST_F(FormatChoiceTest, RequiredSizesComeFirstAndOnlyMixedFamiliesShowTheOptionalCaption)
{
    const ArtboardFormatChoice iphone(family("iphone"), presets, QStringLiteral("app_store_iphone_medium"));
    ASSERT_EQ(iphone.orderedSizes().size(), 3);
    EXPECT_EQ(iphone.orderedSizes()[0]->id(), QStringLiteral("app_store_iphone_medium"));
    // One required size beside optional ones makes the family mixed. The families below have no
    // required size, so nothing needs setting apart.
    EXPECT_TRUE(iphone.showsOptionalCaption());
    for (const char *id : { "ipad", "duo", "watch" }) {
        const ArtboardFormatChoice other(family(id), presets, family(id).allPresetIDs()[0]);
        EXPECT_FALSE(other.showsOptionalCaption()) << id;
        EXPECT_TRUE(other.requiredSizes().isEmpty()) << id;
    }
}

TEST_F(FormatChoiceTest, OrientationCarriesOverAndArrowsFollowTheRules)
{
    const auto &iphone = family("iphone");
    const ArtboardFormatChoice landscape(iphone, presets, QStringLiteral("app_store_iphone_medium_landscape"));
    EXPECT_TRUE(landscape.hasOrientationChoice());
    // select() returns the id to choose next and leaves the choice itself unchanged. Landscape is
    // kept: the second size answers with its landscape preset.
    EXPECT_EQ(landscape.select(iphone.sizes[1]), QStringLiteral("app_store_iphone_landscape"));
    EXPECT_EQ(landscape.arrowLeft(), QStringLiteral("app_store_iphone_medium"));
    // An arrow towards the orientation already selected gives nothing.
    EXPECT_FALSE(landscape.arrowRight());

    const ArtboardFormatChoice portrait(iphone, presets, QStringLiteral("app_store_iphone_6_5"));
    EXPECT_FALSE(portrait.arrowLeft());
    EXPECT_EQ(portrait.arrowRight(), QStringLiteral("app_store_iphone_6_5_landscape"));

    // One orientation only: no picker, the arrows pass on, a landscape wish falls back.
    const ArtboardFormatChoice watch(family("watch"), presets, QStringLiteral("app_store_apple_watch"));
    EXPECT_FALSE(watch.hasOrientationChoice());
    EXPECT_FALSE(watch.arrowLeft() || watch.arrowRight());
    EXPECT_EQ(watch.selectOrientation(true), QStringLiteral("app_store_apple_watch"));
    // With a single size there is no move at all, unlike the ends of a longer list, where a move
    // to the same size comes back.
    EXPECT_FALSE(watch.moveSelection(1));
    EXPECT_EQ(watch.heroLongestSide(),
        std::max(presets[QStringLiteral("app_store_apple_watch")].width,
            presets[QStringLiteral("app_store_apple_watch")].height));
}

TEST_F(FormatChoiceTest, UpAndDownClampWithoutWrapping)
{
    const auto &iphone = family("iphone");
    struct Case {
        const char *selected;
        int step;
        const char *expected;
        const char *focused;
    };
    // Selection and focus differ in the third case: the selection stays landscape, while focus
    // names the row by its size's first, portrait id. The first and last cases are clamped at the
    // ends and still return a move.
    const Case cases[] = {
        { "app_store_iphone_medium", -1, "app_store_iphone_medium", "app_store_iphone_medium" },
        { "app_store_iphone_medium", 1, "app_store_iphone", "app_store_iphone" },
        { "app_store_iphone_landscape", 1, "app_store_iphone_6_5_landscape", "app_store_iphone_6_5" },
        { "app_store_iphone_6_5", 1, "app_store_iphone_6_5", "app_store_iphone_6_5" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected);
        const ArtboardFormatChoice choice(iphone, presets, QString::fromLatin1(c.selected));
        const auto move = choice.moveSelection(c.step);
        ASSERT_TRUE(move);
        EXPECT_EQ(move->selectedPresetID, QString::fromLatin1(c.expected));
        EXPECT_EQ(move->focusedSizeID, QString::fromLatin1(c.focused));
    }
}

TEST_F(FormatChoiceTest, UnknownSelectionsSelectNothingAndPassTheKeysOn)
{
    const auto &iphone = family("iphone");
    const ArtboardFormatChoice foreign(iphone, presets, QStringLiteral("app_store_mac"));
    EXPECT_FALSE(foreign.selectedSize());
    EXPECT_TRUE(foreign.selectedPreset()); // in the catalog, but no size of the family lists it
    EXPECT_FALSE(foreign.moveSelection(1) || foreign.arrowLeft() || foreign.arrowRight());

    // A family whose presets the catalog lacks keeps its first id but offers no preset.
    const QHash<QString, ArtboardSizePreset> none;
    // The state needs no catalog to name the default, so the id is valid for the family although
    // the lookup in the empty hash fails.
    const ArtboardFormatChoice empty(iphone, none, ArtboardChooserState().selectedPresetID(iphone));
    EXPECT_FALSE(empty.selectedPreset());
    EXPECT_FALSE(empty.preset(iphone.sizes[0], false));
    // The fallback is 1 and not 0, which keeps a division by it defined.
    EXPECT_EQ(empty.heroLongestSide(), 1);
}

} // namespace
