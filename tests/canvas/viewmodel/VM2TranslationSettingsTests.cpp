/*
 * Checks how a view model's translation choices for each language are stored, looked up, restored
 * and loaded, against application-wide settings faked in memory. Writes go through
 * TranslationSettingsWrites into two string maps on the view model, one for engines and one for
 * cloud models. Reads go through TranslationSettingsReads, which consults those maps before the
 * application settings. Tests change the fake's public fields directly, even midway, to alter what
 * the application answers.
 */
#include "VM2Support.h"
#include "canvas/CanvasServices.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "tests/support/ScopedServices.h"

namespace {
// Gives the stored form of an identifier, upper case and without braces, as the values of the
// cloud map are expected to hold it.
QString text(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Application-wide settings as a test sets them up.
class FakeTranslationSettings final : public TranslationSettingsProviding
{
public:
    TranslationEngine engine(const QString &language) const override
    {
        // Only the incoming code is lowered, so keys in overrides must already be lower case: "FR"
        // finds an entry "fr", but an entry "FR" would never be found.
        return overrides.value(language.toLower(), defaultEngineValue);
    }
    TranslationEngine defaultEngine() const override { return defaultEngineValue; }
    std::optional<CloudModelConfig> cloudConfig(const QUuid &id) const override
    {
        // Only identifiers listed in configured resolve; one that a test leaves out behaves like a
        // deleted model.
        if (configured.contains(id))
            return CloudModelConfig { id };
        return std::nullopt;
    }
    std::optional<CloudModelConfig> defaultCloudConfig() const override
    {
        return defaultModel ? cloudConfig(*defaultModel) : std::nullopt;
    }
    std::optional<CloudModelConfig> cloudConfigForLanguage(const QString &language) const override
    {
        // An override decides alone: if its model is not configured the answer is nullopt, not the
        // default model. The default serves only languages without an override.
        if (const auto id = cloudConfigOverrideID(language))
            return cloudConfig(*id);
        return defaultCloudConfig();
    }
    std::optional<QUuid> cloudConfigOverrideID(const QString &language) const override
    {
        const auto it = cloudOverrides.constFind(language.toLower());
        return it == cloudOverrides.cend() ? std::nullopt : std::optional(*it);
    }
    QHash<QString, TranslationEngine> engineOverrides() const override { return overrides; }
    QHash<QString, QUuid> cloudOverridesPerLanguage() const override { return cloudOverrides; }

    TranslationEngine defaultEngineValue = TranslationEngine::apple;
    QHash<QString, TranslationEngine> overrides;
    QHash<QString, QUuid> cloudOverrides;
    QSet<QUuid> configured;
    std::optional<QUuid> defaultModel;
};

class VM2TranslationTest : public VM2Test
{
protected:
    std::shared_ptr<FakeTranslationSettings> settings = std::make_shared<FakeTranslationSettings>();
    // The order of these members matters: settings must exist before this copies its pointer, and
    // vm is opened only once the fake is in place. Destruction runs in reverse, so the fixture
    // lets go of vm first.
    const ScopedServices<CanvasServices> installed { [this](CanvasServices &canvas) {
        canvas.translationSettings = settings;
    } };
    std::shared_ptr<VXCanvasViewModel> vm = open({});
    // Random identifiers that resolve to nothing until a test adds them to settings->configured.
    const QUuid defaultModel = QUuid::createUuid();
    const QUuid frenchModel = QUuid::createUuid();
};
} // namespace

TEST_F(VM2TranslationTest, CodesInAnyCaseShareOneLowerCaseEntry)
{
    // The writers lower the code, so "PT-br" and "Pt-BR" both land on "pt-br"; the readers lower
    // theirs too, so "PT-BR" finds that entry.
    TranslationSettingsWrites(*vm).setTranslationEngine(TranslationEngine::openAI, "PT-br");
    TranslationSettingsWrites(*vm).setTranslationCloudConfigID(frenchModel, "Pt-BR");
    EXPECT_EQ(vm->translationEngineByLanguage(), (QHash<QString, QString> { { "pt-br", "openAI" } }));
    EXPECT_EQ(vm->translationCloudConfigIDByLanguage(), (QHash<QString, QString> { { "pt-br", text(frenchModel) } }));
    EXPECT_EQ(TranslationSettingsReads(*vm).translationEngine("pt-br"), TranslationEngine::openAI);
    EXPECT_EQ(TranslationSettingsReads(*vm).translationCloudConfigID("PT-BR"), frenchModel);

    // Passing nullopt erases the entry, so the map ends up empty rather than holding a blank
    // value.
    TranslationSettingsWrites(*vm).setTranslationCloudConfigID(std::nullopt, "pt-BR");
    EXPECT_TRUE(vm->translationCloudConfigIDByLanguage().isEmpty());
    TranslationSettingsWrites(*vm).removeTranslationSettings("PT-BR");
    EXPECT_TRUE(vm->translationEngineByLanguage().isEmpty());
}

TEST_F(VM2TranslationTest, LookUpsFallBackToTheApplicationSettings)
{
    settings->configured = { defaultModel, frenchModel };
    settings->defaultModel = defaultModel;
    settings->defaultEngineValue = TranslationEngine::openAI;
    settings->overrides = { { "fr", TranslationEngine::manual } };
    settings->cloudOverrides = { { "fr", frenchModel } };

    // Empty maps: the application's per-language choices, else its defaults.
    EXPECT_EQ(TranslationSettingsReads(*vm).translationEngine("FR"), TranslationEngine::manual);
    EXPECT_EQ(TranslationSettingsReads(*vm).translationEngine("de"), TranslationEngine::openAI);
    EXPECT_EQ(TranslationSettingsReads(*vm).cloudModelConfig("fr"), CloudModelConfig { frenchModel });
    // "de" has no override and gets the default model, while "fr" above got its own.
    EXPECT_EQ(TranslationSettingsReads(*vm).cloudModelConfig("de"), CloudModelConfig { defaultModel });
    EXPECT_EQ(TranslationSettingsReads(*vm).translationCloudConfigID("fr"), frenchModel);

    // An engine chosen without a cloud model: the default model, and no identifier shown.
    TranslationSettingsWrites(*vm).setTranslationEngine(TranslationEngine::manual, "fr");
    // The stored engine alone marks "fr" as chosen in this view model, so the application's
    // override to frenchModel no longer applies, although it is still set.
    EXPECT_EQ(TranslationSettingsReads(*vm).cloudModelConfig("fr"), CloudModelConfig { defaultModel });
    EXPECT_EQ(TranslationSettingsReads(*vm).translationCloudConfigID("fr"), std::nullopt);

    // An unknown engine name counts as no choice.
    TranslationSettingsWrites(*vm).restoreTranslationSettings(QStringLiteral("deepl"), std::nullopt, "de");
    // "de" has no application override either, so the look-up ends at the default engine set
    // above.
    EXPECT_EQ(TranslationSettingsReads(*vm).translationEngine("de"), TranslationEngine::openAI);
}

TEST_F(VM2TranslationTest, StaleAndMalformedCloudEntries)
{
    settings->configured = { defaultModel, frenchModel };
    settings->defaultModel = defaultModel;
    settings->cloudOverrides = { { "fr", frenchModel } };
    // Never added to configured, so the fake finds no model for it.
    const QUuid deleted = QUuid::createUuid();

    // A model that no longer exists resolves like a missing entry but is still shown.
    TranslationSettingsWrites(*vm).restoreTranslationSettings(std::nullopt, text(deleted), "fr");
    // No engine is stored for "fr" here, so the application's override supplies the model. With a
    // stored engine and no cloud entry, as in the fall-back test, the default model is used
    // instead.
    EXPECT_EQ(TranslationSettingsReads(*vm).cloudModelConfig("fr"), CloudModelConfig { frenchModel });
    EXPECT_EQ(TranslationSettingsReads(*vm).translationCloudConfigID("fr"), deleted);

    // Text that is no identifier shows nothing and does not fall through.
    TranslationSettingsWrites(*vm).restoreTranslationSettings(std::nullopt, QStringLiteral("not-an-id"), "fr");
    EXPECT_EQ(TranslationSettingsReads(*vm).translationCloudConfigID("fr"), std::nullopt);
    EXPECT_EQ(TranslationSettingsReads(*vm).cloudModelConfig("fr"), CloudModelConfig { frenchModel });
    // The raw text is handed back unparsed, so a snapshot of the stored pair keeps even malformed
    // entries.
    EXPECT_EQ(TranslationSettingsReads(*vm).storedTranslationSettings("fr").cloudConfigID, QStringLiteral("not-an-id"));
}

TEST_F(VM2TranslationTest, RestoringAnEarlierPairBringsBackAbsentEntries)
{
    TranslationSettingsWrites(*vm).setTranslationEngine(TranslationEngine::apple, "es");
    // Taken under "ES" and put back under "es": the snapshot holds the stored strings themselves,
    // with nullopt for a map that has no entry.
    const auto before = TranslationSettingsReads(*vm).storedTranslationSettings("ES");
    EXPECT_EQ(before, (TranslationSettingsReads::StoredTranslationSettings { QStringLiteral("apple"), std::nullopt }));

    TranslationSettingsWrites(*vm).setTranslationEngine(TranslationEngine::openAI, "es");
    TranslationSettingsWrites(*vm).setTranslationCloudConfigID(frenchModel, "es");
    // Both halves are written back, and an absent one erases: the engine returns to "apple", and
    // the cloud entry made since the snapshot is removed.
    TranslationSettingsWrites(*vm).restoreTranslationSettings(before.engine, before.cloudConfigID, "es");
    EXPECT_EQ(TranslationSettingsReads(*vm).storedTranslationSettings("es"), before);
    // The key itself must be gone, not just read back as nullopt.
    EXPECT_FALSE(vm->translationCloudConfigIDByLanguage().contains("es"));
}

TEST_F(VM2TranslationTest, SingleEntryWritesAlwaysAnnounceWhileLoadingAnnouncesOnlyChanges)
{
    ChangeRecorder seen(vm->registrar());
    TranslationSettingsWrites(*vm).setTranslationEngine(TranslationEngine::apple, "de");
    TranslationSettingsWrites(*vm).setTranslationEngine(TranslationEngine::apple, "de");
    TranslationSettingsWrites(*vm).removeTranslationSettings("it");
    // Two equal sets and one removal make three engine announcements, although the second set
    // changes nothing and "it" had no entry. Only the removal touches the cloud map, hence one
    // there.
    EXPECT_EQ(seen.count("translationEngineByLanguage"), 3);
    EXPECT_EQ(seen.count("translationCloudConfigIDByLanguage"), 1);

    // From here on the recorder counts only what the load announces.
    seen.keys.clear();
    TranslationSettingsWrites(*vm).loadTranslationSettings(
        QHash<QString, QString> { { "de", "apple" } }, std::nullopt, { "de" });
    // The load produces "de" with "apple" and no cloud entries, which is what both maps already
    // hold, so neither is announced.
    EXPECT_TRUE(seen.keys.empty());
}

TEST_F(VM2TranslationTest, LoadingPinsTheApplicationChoiceForLanguagesWithoutOne)
{
    // No saved maps and no application settings: every language gets the on-device engine.
    TranslationSettingsWrites(*vm).loadTranslationSettings(std::nullopt, std::nullopt, { "de", "fr" });
    EXPECT_EQ(vm->translationEngineByLanguage(), (QHash<QString, QString> { { "de", "apple" }, { "fr", "apple" } }));
    EXPECT_TRUE(vm->translationCloudConfigIDByLanguage().isEmpty());

    settings->defaultEngineValue = TranslationEngine::openAI;
    settings->overrides = { { "ja", TranslationEngine::manual } };
    settings->cloudOverrides = { { "fr", frenchModel }, { "ja", defaultModel } };
    const QUuid savedModel = QUuid::createUuid();
    // "fr" and "it" keep their saved engines. "JA" is lowered and takes the application's
    // override, manual; "ko" has no override and takes the default, openAI. The maps are replaced,
    // not merged: "de" from the first load is gone.
    TranslationSettingsWrites(*vm).loadTranslationSettings(
        QHash<QString, QString> { { "fr", "manual" }, { "it", "apple" } },
        QHash<QString, QString> { { "it", text(savedModel) } }, { "fr", "JA", "it", "ko" });
    EXPECT_EQ(vm->translationEngineByLanguage(),
        (QHash<QString, QString> { { "fr", "manual" }, { "it", "apple" }, { "ja", "manual" }, { "ko", "openAI" } }));
    // fr keeps exactly what was saved, despite the application's cloud override.
    EXPECT_EQ(vm->translationCloudConfigIDByLanguage(),
        (QHash<QString, QString> { { "it", text(savedModel) }, { "ja", text(defaultModel) } }));

    // A later change of the application default leaves the pinned languages alone.
    settings->defaultEngineValue = TranslationEngine::apple;
    // The load wrote "openAI" into the view model's own map for "ko", so the look-up never reaches
    // the changed default.
    EXPECT_EQ(TranslationSettingsReads(*vm).translationEngine("ko"), TranslationEngine::openAI);
}
