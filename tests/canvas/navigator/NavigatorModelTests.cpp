/*
 * Checks how a list of artboards turns into navigator sections, with their titles, size details
 * and ordered rows, and how a pointer position picks a group. Most section tests pass boards
 * straight to the static NavigatorSection functions, so they need no open document. The node test
 * opens one and reads it through navigator->model(), because the active language changes which
 * boards get a row. The hover test stands alone on a bare NavigatorGroupHoverState, which needs
 * its row frames before a position can match a group. The case tables run under SCOPED_TRACE, so a
 * failure names the case it came from.
 */
#include "NavigatorTestSupport.h"
#include "canvas/navigator/NavigatorGroupHoverState.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "model/catalogs/AssetPurpose.h"

namespace {

// Order and duplicates are kept, so comparing the result checks the sequence of the sections as
// well as which ones exist.
QStringList sectionIDs(const std::vector<NavigatorSection> &sections)
{
    QStringList ids;
    for (const auto &section : sections)
        ids << section.id;
    return ids;
}

class NavigatorSectionsTest : public NavigatorTest
{
};

TEST_F(NavigatorSectionsTest, SectionsComeInFamilyOrderWithPlaceholdersOnlyForAppStoreFamilies)
{
    const auto medium = iphone(QStringLiteral("Home"), 1);
    const auto mac = board(QStringLiteral("Mac"), QStringLiteral("app_store_mac"), 2880, 1800, 1);
    const auto custom = board(QStringLiteral("Free"), std::nullopt, 1000, 1000, 1);
    const auto universal = board(QStringLiteral("Art"), QStringLiteral("app_store_creative_universal"), 4320, 1080, 1);
    struct Case {
        const char *name;
        VXCanvasViewModel::ArtboardList artboards;
        QStringList ids;
    };
    // A filled section's ID is the family, a slash and the group, while a placeholder has the bare
    // family name. One iPhone board therefore gives three sections: two placeholders, then its own
    // group. Mac and custom boards alone bring no placeholders, and a variant without its base
    // brings no section.
    const Case cases[] = {
        { "nothing", {}, {} },
        { "variants only", { variant(medium, QStringLiteral("de")) }, {} },
        { "one iPhone", { medium },
            { QStringLiteral("header"), QStringLiteral("searchResults"), QStringLiteral("iphone/") + group(*medium) } },
        { "Mac only", { mac }, { QStringLiteral("mac/") + group(*mac) } },
        { "custom", { custom }, { QStringLiteral("custom/custom") } },
        { "universal in both creative sections", { universal },
            { QStringLiteral("header/") + group(*universal), QStringLiteral("searchResults/") + group(*universal) } },
        { "iPhone before custom", { custom, medium },
            { QStringLiteral("header"), QStringLiteral("searchResults"), QStringLiteral("iphone/") + group(*medium),
                QStringLiteral("custom/custom") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sectionIDs(NavigatorSection::sections(c.artboards)), c.ids);
    }
    const auto customSections = NavigatorSection::sections({ custom });
    EXPECT_EQ(customSections[0].title, QStringLiteral("Custom"));
    const auto placeholders = NavigatorSection::sections({ medium });
    // A placeholder has neither a group nor a detail, so code that reads either has to test for it
    // first.
    EXPECT_FALSE(placeholders[0].group || placeholders[0].detail);
    EXPECT_EQ(placeholders[1].title, QStringLiteral("Search Results"));
    // One board can belong to several sections, so this returns a list, in the order in which the
    // sections are shown.
    EXPECT_EQ(NavigatorSection::sectionIDs(*universal),
        QStringList(
            { QStringLiteral("header/") + group(*universal), QStringLiteral("searchResults/") + group(*universal) }));
}

TEST_F(NavigatorSectionsTest, TwoIPhoneSizesTakeTheirLabelsAndOneSizeTheFamilyTitleAlone)
{
    const auto medium = iphone(QStringLiteral("Home"), 1);
    const auto large = board(QStringLiteral("Big"), QStringLiteral("app_store_iphone"), 1320, 2868, 1);
    const auto both = NavigatorSection::sections({ medium, large });
    // Two placeholders and one section for each size make four. The loop below starts at 2 to pass
    // over the placeholders, and this has to be an ASSERT because the loop indexes up to 3.
    ASSERT_EQ(both.size(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        // The label is looked up in AssetPurpose, not written out here, so the test follows the
        // catalog. A group without a label is expected to show the plain family title.
        const auto expected = AssetPurpose::sectionTitle(*both[i].group, QStringLiteral("iphone"));
        EXPECT_EQ(both[i].title,
            expected ? QStringLiteral("iPhone Screenshots (%1)").arg(*expected) : QStringLiteral("iPhone Screenshots"));
    }
    EXPECT_EQ(NavigatorSection::sections({ large })[2].title, QStringLiteral("iPhone Screenshots"));
}

TEST_F(NavigatorSectionsTest, SizeDetailsGroupDigitsAndTellWhatAppStoreConnectNeeds)
{
    struct Case {
        const char *name;
        VXCanvasViewModel::ArtboardList artboards;
        QString detail;
    };
    const QString medium = QStringLiteral("app_store_iphone_medium");
    // The App Store Connect note depends on the preset, not on the pixels: the "custom" case has
    // the same 1290 by 2796 size as "required" but gets no note. Boards of differing sizes lose
    // the numbers. Swapped sides, 1206 by 2622 and 2622 by 1206, read as portrait and landscape,
    // while 100 by 200 with 300 by 200 is merely mixed.
    const Case cases[] = {
        { "required", { board(QStringLiteral("a"), medium, 1290, 2796) },
            QStringLiteral("1,290 \u00D7 2,796 px \u00B7 Required by App Store Connect") },
        { "optional", { board(QStringLiteral("a"), QStringLiteral("app_store_iphone_6_5"), 1284, 2778) },
            QStringLiteral("1,284 \u00D7 2,778 px \u00B7 Optional") },
        { "no iPhone preset", { board(QStringLiteral("a"), QStringLiteral("app_store_ipad"), 2064, 2752) },
            QStringLiteral("2,064 \u00D7 2,752 px") },
        { "custom", { board(QStringLiteral("a"), std::nullopt, 1290, 2796) }, QStringLiteral("1,290 \u00D7 2,796 px") },
        { "portrait and landscape",
            { board(QStringLiteral("a"), medium, 1206, 2622),
                board(QStringLiteral("b"), QStringLiteral("app_store_iphone_medium_landscape"), 2622, 1206) },
            QStringLiteral("Portrait and landscape") },
        { "mixed",
            { board(QStringLiteral("a"), std::nullopt, 100, 200), board(QStringLiteral("b"), std::nullopt, 300, 200) },
            QStringLiteral("Mixed sizes") },
        { "open and closed",
            { board(QStringLiteral("a"), QStringLiteral("app_store_iphone_duo"), 2000, 2400),
                board(QStringLiteral("b"), QStringLiteral("app_store_iphone_duo_closed"), 1000, 2400) },
            QStringLiteral("Open and closed sizes") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NavigatorSection::detailFor(c.artboards), c.detail);
    }
    // With no boards there is no detail at all, which is distinct from an empty text.
    EXPECT_FALSE(NavigatorSection::detailFor({}));
}

TEST_F(NavigatorSectionsTest, NodesSortByIndexThenTrimmedNameAndTheLanguageLayerDecidesTheRows)
{
    const auto b2 = iphone(QStringLiteral("B"), 2);
    const auto z1 = iphone(QStringLiteral("  Z "), 1);
    const auto none = iphone(QStringLiteral("A"), 0);
    // Takes away the 0 set by the helper. A board without an index sorts after the numbered ones,
    // even though its name "A" would put it early.
    none->setSequenceIndex(std::nullopt);
    const auto a2 = iphone(QStringLiteral("A"), 2);
    const auto mac = board(QStringLiteral("Mac"), QStringLiteral("app_store_mac"), 2880, 1800, 1);
    open({ b2, z1, none, a2, mac, variant(z1, QStringLiteral("de")) });
    const auto nodes = navigator->model().presetNodes();
    ASSERT_EQ(nodes.size(), 2u);
    // z1 leads with index 1, a2 and b2 tie on 2 and are ordered by name, and the board without an
    // index ends the list. The German variant adds no row in the source language.
    EXPECT_EQ(nodes[0].artboardIDs, (QList<QUuid> { z1->id(), a2->id(), b2->id(), none->id() }));
    EXPECT_EQ(nodes[0].id(), QStringLiteral("preset-") + group(*b2));
    EXPECT_EQ(nodes[1].displayName, ArtboardSizePreset::withID(QStringLiteral("app_store_mac"))->label);

    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    const auto german = navigator->model().presetNodes();
    // The German layer: the variant stands for its base; the other bases stand in.
    EXPECT_EQ(german[0].artboardIDs.size(), 4);
    // The count stays at four because the variant takes the place of z1 and is not added beside
    // it.
    EXPECT_FALSE(german[0].artboardIDs.contains(z1->id()));
    const auto sections = navigator->model().sections();
    EXPECT_FALSE(navigator->model().sourceArtboard(sections.back()));

    open({ iphone(QStringLiteral("Only"), 1) });
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("fr"));
    // A base without a French variant stands in, so the group keeps its node.
    EXPECT_EQ(navigator->model().presetNodes().size(), 1u);
}

TEST(NavigatorHoverBand, TheNearerGroupWinsAndOnlyYCounts)
{
    NavigatorGroupHoverState hover;
    int announcements = 0;
    hover.onHoveredGroupChanged = [&] { ++announcements; };
    // The frames are x, y, width and height, so group a covers y 100 to 150 over its two rows and
    // b covers 156 to 176. With a margin of 4 the bands overlap between 152 and 154, where the
    // nearer group wins: at 152, a is 2 away and b is 4. The upper end is exclusive, so 96 hits a
    // but 180 misses b.
    hover.updateRowFrame(QRectF(0, 100, 200, 20), QStringLiteral("a"), QStringLiteral("header"));
    hover.updateRowFrame(QRectF(0, 120, 200, 30), QStringLiteral("a"), QStringLiteral("row"));
    hover.updateRowFrame(QRectF(0, 156, 200, 20), QStringLiteral("b"), QStringLiteral("header"));
    struct Case {
        QPointF point;
        std::optional<QString> group;
    };
    const Case cases[] = {
        { { 10, 96 }, QStringLiteral("a") }, // minY - 4
        { { 10, 95.9 }, std::nullopt }, { { 10, 152 }, QStringLiteral("a") }, // in the gap, nearer to a
        { { 10, 154.5 }, QStringLiteral("b") }, // past a's band
        { { 10, 155 }, QStringLiteral("b") }, { { 10, 176 }, QStringLiteral("b") },
        { { 10, 180 }, std::nullopt }, // maxY + 4
        { { 5000, 110 }, QStringLiteral("a") }, { { 10, 157 }, QStringLiteral("b") }, // inside b, within a's margin
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point.y());
        EXPECT_EQ(hover.groupID(c.point), c.group);
    }
    hover.setLocation(QPointF(10, 110));
    EXPECT_EQ(hover.hoveredGroupID(), QStringLiteral("a"));
    hover.setLocation(QPointF(20, 115));
    // The move stays within a, so only the first location was announced. The count also shows that
    // neither the earlier frame updates nor the groupID() queries announced anything.
    EXPECT_EQ(announcements, 1);
    hover.updateRowFrame(QRectF(0, 120, 200, 30), QStringLiteral("a"), QStringLiteral("row"));
    EXPECT_EQ(announcements, 1);
    // The group's last rows go: the hovered group is worked out again without it.
    hover.updateRowFrame(std::nullopt, QStringLiteral("a"), QStringLiteral("row"));
    // The pointer is still held at y 115, outside b's band, so once a has lost both rows nothing
    // is hovered. The emptied group's entry has to go as well.
    hover.updateRowFrame(std::nullopt, QStringLiteral("a"), QStringLiteral("header"));
    EXPECT_FALSE(hover.rowFrames().contains(QStringLiteral("a")));
    EXPECT_FALSE(hover.hoveredGroupID());
    // Removing a row of an unknown group must not leave an empty entry behind.
    hover.updateRowFrame(std::nullopt, QStringLiteral("zzz"), QStringLiteral("row"));
    EXPECT_FALSE(hover.rowFrames().contains(QStringLiteral("zzz")));

    // With no pointer location, the flags alone decide: all false hides the button, and either the
    // second or the third is enough to show it.
    hover.setLocation(std::nullopt);
    EXPECT_FALSE(hover.showsAddButton(QStringLiteral("b"), false, false, false));
    EXPECT_TRUE(hover.showsAddButton(QStringLiteral("b"), false, false, true));
    EXPECT_TRUE(hover.showsAddButton(QStringLiteral("b"), false, true, false));
}

} // namespace
