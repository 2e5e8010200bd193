/*
 * Checks how variants come into being, where they land in the document, how a language is removed
 * and which artboards a language layer shows. Some tests make a variant without inserting it and
 * place it by hand; others let VariantWrites insert it and then read the document's order. The
 * fixture's engine and translation recorders show what a write set off, and its scheduler lets a
 * test step through delays without waiting. The last test follows the way from a variant back to
 * its source.
 */
#include "VariantTestSupport.h"
#include "canvas/undo/SelectionOperations.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/VariantWrites.h"

namespace {

class VariantCreationTest : public VariantTest
{
protected:
    // One string per artboard, such as "Home/de-DE", lets a single comparison check place, name
    // and language together. A dash stands for an artboard without a language code.
    QStringList order() const
    {
        QStringList names;
        for (const auto &artboard : vm->artboards())
            names << artboard->name() + QLatin1Char('/') + artboard->languageCode().value_or(QStringLiteral("-"));
        return names;
    }
    // The variant is returned but not inserted, so a test decides itself where it stands in the
    // list it opens.
    static std::shared_ptr<VXArtboard> made(
        const std::shared_ptr<VXArtboard> &of, const QString &code, VXVariationKind kind = VXVariationKind::language)
    {
        return VariantWrites::makeVariant(*of, kind, code, of->name());
    }
};

TEST_F(VariantCreationTest, AVariantStartsAsAFullyLinkedCopyWithoutTranslations)
{
    VXTextBlock title = text(QStringLiteral("Hello"));
    // A translation left on the base must not travel into the copy; the loop below expects none on
    // either block.
    title.translatedString = QStringLiteral("stale");
    const auto home = base({ deviceWithCallout(screen(QStringLiteral("s.png"))) }, { title, text("World", "Sub") });
    home->setSequenceIndex(3);
    home->setSizePresetID(QStringLiteral("app_store_iphone"));
    home->setSpanDevicesEnabled(true);
    home->setCameraProjection(VXCameraProjection::orthographic);
    home->setShadowStyle(VXShadowStyle { .enabled = true });
    home->appendImageBlock(VXImageBlock {});
    open({ home });

    const auto variant = VariantWrites::makeVariant(*home, VXVariationKind::language, "fr-FR", "Given");
    EXPECT_NE(variant->id(), home->id());
    EXPECT_EQ(variant->name(), "Given");
    EXPECT_EQ(variant->parentID(), home->id());
    EXPECT_EQ(variant->languageCode(), "fr-FR");
    EXPECT_EQ(variant->sequenceIndex(), 3);
    EXPECT_EQ(variant->sizePresetID(), home->sizePresetID());
    EXPECT_EQ(variant->size(), home->size());
    EXPECT_TRUE(variant->spanDevicesEnabled());
    EXPECT_EQ(variant->cameraProjection(), VXCameraProjection::orthographic);
    EXPECT_EQ(variant->shadowStyle(), home->shadowStyle());
    EXPECT_EQ(variant->imageBlocks(), home->imageBlocks());
    const LangPayload &payload = variant->langPayload();
    EXPECT_TRUE(payload.linkTextStyles && payload.linkBackground && payload.linkImages && payload.linkCallouts);
    ASSERT_EQ(variant->textBlocks().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The ids are shared with the base, which lets later merges find the matching block even
        // after the order changes.
        EXPECT_EQ(variant->textBlocks()[i].id, home->textBlocks()[i].id);
        EXPECT_EQ(variant->textBlocks()[i].index, qint64(i));
        EXPECT_FALSE(variant->textBlocks()[i].translatedString);
    }
    ASSERT_EQ(variant->models().size(), 1u);
    // The device is a new one that points back to the base's; the link is what a merge pairs
    // devices by.
    EXPECT_EQ(variant->models().front()->sourceModelID(), home->models().front()->id());
    EXPECT_EQ(variant->models().front()->screenImageURL(), home->models().front()->screenImageURL());
    // Not inserted: the document is as it was.
    EXPECT_EQ(vm->artboards().size(), 1u);
}

TEST_F(VariantCreationTest, AskingTwiceMakesOneVariantRightAfterItsBaseAndQueuesItsTranslation)
{
    const auto home = base({}, {}, "Home");
    const auto other = base({}, {}, "Other");
    open({ home, other });
    // Opening may leave calls of its own in the record, so it is emptied to show just what making
    // the variant causes.
    engine->calls.clear();

    VariantWrites(*vm).variant(home->id(), "de-DE");
    // The second request finds the German variant already there. It neither inserts another nor
    // queues its translation again, so the record below holds one entry.
    VariantWrites(*vm).variant(home->id(), "de-DE");

    EXPECT_EQ(order(), QStringList({ "Home/-", "Home/de-DE", "Other/-" }));
    const auto german = variantOf(*vm, *home, "de-DE");
    ASSERT_TRUE(german);
    EXPECT_EQ(german->position(), home->position());
    EXPECT_TRUE(vm->recentlyCreatedArtboardIDs().contains(german->id()));
    EXPECT_EQ(translations->calls, QStringList({ home->id().toString(QUuid::WithoutBraces) + " de-DE all" }));
    const QString key = german->id().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(engine->calls.contains("syncBoard " + key));
    EXPECT_TRUE(engine->calls.contains("markDirty " + key));
    // A variant or an unknown id makes nothing.
    VariantWrites(*vm).variant(german->id(), "fr-FR");
    VariantWrites(*vm).variant(QUuid::createUuid(), "fr-FR");
    EXPECT_EQ(vm->artboards().size(), 3u);
}

TEST_F(VariantCreationTest, ANewBaseGetsTheDocumentsLanguagesInOrderRightAfterIt)
{
    const auto home = base({}, {}, "Home");
    const auto fresh = base({}, {}, "Fresh");
    const auto last = base({}, {}, "Last");
    // A language the new base already has is skipped.
    open({ home, made(home, "ja"), made(home, "de"), fresh, made(fresh, "ja"), last });
    QStringList configured;
    // The callback runs once per variant made, here for German alone, because the new base already
    // has Japanese.
    VariantWrites(*vm).addMissingVariants(fresh, [&](VXArtboard &artboard) {
        configured << *artboard.languageCode();
        // Configured before it is inserted.
        EXPECT_FALSE(vm->artboard(artboard.id()));
    });
    EXPECT_EQ(configured, QStringList({ "de" }));
    EXPECT_EQ(order(), QStringList({ "Home/-", "Home/ja", "Home/de", "Fresh/-", "Fresh/de", "Fresh/ja", "Last/-" }));
    // Filling in missing languages queues no translation, unlike asking for a single variant.
    EXPECT_TRUE(translations->calls.isEmpty());

    VariantWrites(*vm).addMissingVariants(last);
    // The first six entries belong to the other two bases, and the new ones follow their own base
    // at the end.
    EXPECT_EQ(order().mid(6), QStringList({ "Last/-", "Last/de", "Last/ja" }));
}

TEST_F(VariantCreationTest, ADocumentWithoutLanguagesGetsNoVariants)
{
    const auto home = base();
    // A tone variant has a code too, but it does not make "warm" a language of the document.
    open({ home, made(home, "warm", VXVariationKind::tone) });
    VariantWrites(*vm).addMissingVariants(home);
    EXPECT_EQ(vm->artboards().size(), 2u);
}

TEST_F(VariantCreationTest, RemovingALanguageTakesItsVariantsOfEveryBase)
{
    const auto home = base({}, {}, "Home");
    const auto other = base({}, {}, "Other");
    open({ home, made(home, "de"), made(home, "fr"), other, made(other, "de") });
    engine->calls.clear();
    VariantWrites(*vm).removeVariants("es");
    // Removing a language nobody has must not touch the engine or the document.
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_EQ(vm->artboards().size(), 5u);

    VariantWrites(*vm).removeVariants("de");
    EXPECT_EQ(order(), QStringList({ "Home/-", "Home/fr", "Other/-" }));
    const auto subscribed = vm->propagationSubscriptionIDs();
    // Both bases stay followed for propagation, even the one that has just lost its last variant.
    EXPECT_EQ(QSet<QUuid>(subscribed.begin(), subscribed.end()), QSet<QUuid>({ home->id(), other->id() }));
}

TEST_F(VariantCreationTest, LanguageLayersShowVariantsAndBasesStandInForMissingOnes)
{
    const auto home = base();
    const auto lone = base();
    const auto german = made(home, "de");
    const auto tone = made(lone, "warm", VXVariationKind::tone);
    open({ home, german, lone, tone });
    const VariantWrites variants(*vm);
    struct Row {
        std::shared_ptr<VXArtboard> artboard;
        bool source, de, fr;
    };
    // The first base gives way to its variant in German but stands in for French. The tone variant
    // belongs to no layer and does not displace its base, which shows on all three.
    const Row rows[] = {
        { home, true, false, true },
        { german, false, true, false },
        { lone, true, true, true },
        { tone, false, false, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.artboard->displayTitle().toStdString());
        EXPECT_EQ(variants.belongsToLanguageLayer(*row.artboard, std::nullopt), row.source);
        EXPECT_EQ(variants.belongsToLanguageLayer(*row.artboard, QStringLiteral("de")), row.de);
        EXPECT_EQ(variants.belongsToLanguageLayer(*row.artboard, QStringLiteral("fr")), row.fr);
    }
}

TEST_F(VariantCreationTest, EditSourceShowsTheSourceLayerThenSelectsTheBase)
{
    const auto home = base();
    const auto german = made(home, "de");
    // Its base is not put in the document, so the parent id leads nowhere.
    const auto orphan = made(base(), "de");
    open({ home, german, orphan });
    QList<QUuid> focused;
    vm->setFocusCallback([&](const QUuid &id) { focused << id; });

    const auto before = vm->selection();
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    // Asked for a base, the call does nothing: the German layer stays active.
    SelectionOperations(*vm).editSource(home->id());
    EXPECT_EQ(languages->activeLanguage(), QStringLiteral("de"));

    // The source layer is shown even though the base cannot be found; what is left out is the
    // selection and the focus.
    SelectionOperations(*vm).editSource(orphan->id());
    EXPECT_FALSE(languages->activeLanguage());
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(vm->selection(), before);
    EXPECT_TRUE(focused.isEmpty());

    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    SelectionOperations(*vm).editSource(german->id());
    EXPECT_FALSE(languages->activeLanguage());
    // The layer switches at once while the selection waits for the delay. One millisecond short of
    // it nothing is selected; the next one brings both selection and focus.
    scheduler->advance(SelectionOperations::editSourceDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(vm->selection(), before);
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(vm->selection(), QSet<VXSelection>({ VXSelection::artboard(home->id()) }));
    EXPECT_EQ(focused, QList<QUuid>({ home->id() }));
}

} // namespace
