// The Translate page's widgets over a real model: what shows for a selection, and typing
// that stores at once without the page rebuilding under the user's hands.
#include "MemoryKeychain.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/support/SpinUntil.h"
#include "translation/AppTranslationSettings.h"
#include "translation/CloudTranslationSession.h"
#include "translation/ui/TranslationsTab.h"
#include "ui/RichTipModifier.h"
#include "ui/TextStyles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Typed as the user types it: each character an edit of the field.
void typeInto(QLineEdit *field, const QString &text)
{
    for (const QChar character : text) {
        field->insert(character);
        emit field->textEdited(field->text());
    }
}

struct PageFixture {
    UserDefaults defaults { QStringLiteral("translations-page-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    CloudTranslationSession session { scheduler };
    bool hasOnDeviceTranslator = true;
    AppTranslationSettings settings { defaults, keychain, hasOnDeviceTranslator };
    TranslationsTab *page = nullptr;
    std::unique_ptr<QWidget> holder;

    explicit PageFixture(bool onDevice = true)
        : hasOnDeviceTranslator(onDevice)
    {
        settings.saveCloudConfigs({});
        settings.setDefaultCloudConfigID(std::nullopt);
        defaults.remove(AppTranslationSettings::defaultEngineKey);
        holder = std::make_unique<QWidget>();
        holder->resize(533, 560);
        page = new TranslationsTab(
            std::make_unique<TranslationsTabModel>(settings, keychain, session, scheduler), {}, holder.get());
        page->resize(533, 560);
        holder->show();
    }
    template <typename T> T *find(const char *name) const { return page->findChild<T *>(QString::fromLatin1(name)); }
};

TEST(TranslationsTabView, ShowsTheDetailsOfTheSelectionAndStoresWhatIsTyped)
{
    PageFixture fixture;
    EXPECT_EQ(fixture.page->listRows().size(), 1);
    auto *useAsDefault = fixture.find<QCheckBox>("translations.useAsDefault");
    ASSERT_TRUE(useAsDefault) << "the on-device details show";
    EXPECT_TRUE(useAsDefault->isChecked());
    useAsDefault->click();
    EXPECT_TRUE(fixture.find<QCheckBox>("translations.useAsDefault")->isChecked()) << "the on-device switch stays on";

    fixture.page->model().addPresetConfig(TranslationsTabModel::Preset::custom);
    EXPECT_EQ(fixture.page->listRows().size(), 2);
    auto *description = fixture.find<QLineEdit>("translations.description");
    ASSERT_TRUE(description);
    EXPECT_EQ(description->text(), "Custom");
    description->setFocus();
    description->end(false);
    typeInto(description, " EU");
    EXPECT_EQ(fixture.settings.cloudConfigs().front().name, "Custom EU");
    EXPECT_EQ(fixture.find<QLineEdit>("translations.description"), description) << "typing rebuilt nothing";
    EXPECT_EQ(description->text(), "Custom EU");

    // A plain http address of another computer is refused, and the field says why.
    auto *url = fixture.find<QLineEdit>("translations.url");
    auto *urlError = fixture.find<QLabel>("translations.urlError");
    ASSERT_TRUE(url && urlError);
    url->setFocus();
    url->selectAll();
    typeInto(url, "http://models.example.com");
    EXPECT_FALSE(urlError->isHidden());
    EXPECT_TRUE(urlError->text().contains("only for a model server on this computer"));
    EXPECT_FALSE(fixture.settings.cloudConfigs().front().baseURL.startsWith("http://models"));
    url->selectAll();
    typeInto(url, "http://localhost:11434");
    EXPECT_TRUE(urlError->isHidden());
    EXPECT_EQ(fixture.settings.cloudConfigs().front().baseURL, "http://localhost:11434");

    auto *temperature = fixture.find<QLineEdit>("translations.temperature");
    ASSERT_TRUE(temperature);
    temperature->setFocus();
    typeInto(temperature, "-.5");
    EXPECT_EQ(temperature->text(), "0.5");
    EXPECT_EQ(fixture.settings.cloudConfigs().front().temperature, 0.5);

    // The introduction in the callout size; the add menu and the log menu as their
    // secondary symbols with a tip and no arrow; the status as a coloured dot and its word.
    const double body = fixture.page->font().pointSizeF();
    EXPECT_NEAR(fixture.find<QLabel>("translations.intro")->font().pointSizeF(),
        TextStyles::scale(TextStyles::Style::callout) * body, 0.01);
    auto *add = fixture.find<QToolButton>("translations.addProvider");
    ASSERT_TRUE(RichTipModifier::find(add));
    EXPECT_EQ(RichTipModifier::find(add)->tip().title, "Add Model Provider");
    EXPECT_EQ(add->iconSize(), QSize(14, 14));
    auto *logMenu = fixture.find<QToolButton>("translations.logMenu");
    ASSERT_TRUE(logMenu);
    EXPECT_TRUE(logMenu->menu()->toolTipsVisible());
    auto *word = fixture.find<QLabel>("translations.statusWord");
    ASSERT_TRUE(word);
    EXPECT_EQ(word->text(), "Waiting");
    EXPECT_EQ(word->foregroundRole(), QPalette::PlaceholderText);
    EXPECT_NEAR(word->font().pointSizeF(), TextStyles::scale(TextStyles::Style::caption) * body, 0.01);
    const auto *dot = fixture.find<QWidget>("translations.statusDot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->size(), QSize(8, 8));
    EXPECT_EQ(fixture.find<QWidget>("translations.status")->accessibleName(), "Status Waiting");

    const QString folder = qEnvironmentVariable("GLIMMET_GRABS_DIR");
    if (!folder.isEmpty()) {
        fixture.holder->resize(533, 900);
        fixture.page->resize(533, 900);
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QDir().mkpath(folder);
        EXPECT_TRUE(fixture.holder->grab().save(folder + "/translate.png"));
    }
}

} // namespace

// Without an on-device translator the entry says so, its default switch is off and cannot
// be turned on, and nothing names the other platform's models.
TEST(TranslationsTabView, TheOnDeviceEntrySaysItIsNotAvailableOnThisSystem)
{
    PageFixture fixture(false);
    QCoreApplication::processEvents();
    auto *notice = fixture.find<QLabel>("translations.onDeviceUnavailable");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains("not available on this system"));
    auto *useAsDefault = fixture.find<QCheckBox>("translations.useAsDefault");
    ASSERT_TRUE(useAsDefault);
    EXPECT_FALSE(useAsDefault->isChecked());
    EXPECT_FALSE(useAsDefault->isEnabled());
    for (const QLabel *label : fixture.page->findChildren<QLabel *>()) {
        EXPECT_FALSE(label->text().contains("Apple")) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains("macOS")) << label->text().toStdString();
    }
    EXPECT_EQ(fixture.settings.defaultEngine(), TranslationEngine::manual);
}

namespace {

// A model's fields, each with its prompt and the room it may take; the log's lines keep
// their time 8 apart; a running test shows the accent's dot.
TEST(TranslationsTabView, TheModelFieldsWearTheirPromptsAndWidthsAndTheLogItsSpacing)
{
    PageFixture fixture;
    fixture.page->model().addPresetConfig(TranslationsTabModel::Preset::custom);
    QCoreApplication::processEvents();
    struct Field {
        const char *name;
        const char *prompt;
        int minimumWidth;
        int maximumWidth;
    };
    for (const Field &field : { Field { "translations.description", "Description", 0, 280 },
             Field { "translations.url", "https://...", 0, 360 }, Field { "translations.apiKey", "", 0, 300 },
             Field { "translations.keyHeader", "optional", 120, 200 },
             Field { "translations.temperature", "0.0 - 2.0", 0, 140 } }) {
        SCOPED_TRACE(field.name);
        const auto *edit = fixture.find<QLineEdit>(field.name);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->placeholderText(), QString::fromUtf8(field.prompt));
        EXPECT_EQ(edit->maximumWidth(), field.maximumWidth);
        EXPECT_GE(edit->width(), field.minimumWidth);
        EXPECT_LE(edit->width(), field.maximumWidth);
    }

    fixture.page->model().appendStatus("Custom: Enter API key");
    QCoreApplication::processEvents();
    const auto *log = fixture.find<QWidget>("translations.statusLog");
    ASSERT_TRUE(log);
    const QString shownTime = TranslationsTabModel::formatStatusTime(fixture.page->model().statusLog().front().date);
    const QLabel *line = nullptr;
    const QLabel *time = nullptr;
    for (const QLabel *label : log->findChildren<QLabel *>()) {
        if (label->text() == "Custom: Enter API key")
            line = label;
        else if (label->text() == shownTime)
            time = label;
    }
    ASSERT_TRUE(line && time);
    EXPECT_EQ(time->geometry().left() - line->geometry().right() - 1, 8);

    // A test under way: the dot takes the accent until the refused connection ends it.
    auto *url = fixture.find<QLineEdit>("translations.url");
    url->setFocus();
    url->selectAll();
    typeInto(url, "http://127.0.0.1:1");
    auto *key = fixture.find<QLineEdit>("translations.apiKey");
    key->setFocus();
    typeInto(key, "sk-test");
    auto *dot = fixture.find<QWidget>("translations.statusDot");
    fixture.find<QPushButton>("translations.testConnection")->click();
    EXPECT_EQ(fixture.find<QLabel>("translations.statusWord")->text(), QString::fromUtf8("Testing\u2026"));
    EXPECT_EQ(dot->grab().toImage().pixelColor(4, 4).rgb(), dot->palette().color(QPalette::Highlight).rgb());
    const QUuid id = fixture.settings.cloudConfigs().front().id;
    EXPECT_TRUE(TestSupport::spinUntil([&] { return !fixture.page->model().isTesting(id); }));
}

} // namespace

namespace {

// Closing the window right after a key was pasted saves the key at once; the page makes
// no widget while its window goes away.
TEST(TranslationsTabView, ClosingTheWindowWithAKeySavePendingStoresItAndDoesNotCrash)
{
    auto fixture = std::make_unique<PageFixture>();
    fixture->page->model().addPresetConfig(TranslationsTabModel::Preset::custom);
    QCoreApplication::processEvents();
    const QUuid id = fixture->settings.cloudConfigs().front().id;
    auto *key = fixture->find<QLineEdit>("translations.apiKey");
    ASSERT_TRUE(key);
    key->insert("sk-pasted"); // one edit, as a paste is
    EXPECT_EQ(fixture->settings.apiKey(id), std::nullopt) << "the save waits for the typing to pause";
    fixture->holder.reset();
    EXPECT_EQ(fixture->settings.apiKey(id), std::optional<QString>("sk-pasted"));
}

} // namespace

namespace {

// A stored key is never shown: focusing its masked field empties it, leaving the field
// without typing puts the mask back, the key unchanged, and a key typed there is the key.
TEST(TranslationsTabView, FocusingAMaskedKeyFieldEmptiesItAndLeavingItMasksItAgain)
{
    PageFixture fixture;
    fixture.page->model().addPresetConfig(TranslationsTabModel::Preset::custom);
    fixture.page->model().addPresetConfig(TranslationsTabModel::Preset::custom);
    QCoreApplication::processEvents();
    const QUuid id = fixture.settings.cloudConfigs().front().id;
    fixture.settings.setAPIKey(QStringLiteral("sk-stored"), id);
    fixture.page->model().select(fixture.settings.cloudConfigs().back().id);
    QCoreApplication::processEvents();
    fixture.page->model().select(id);
    QCoreApplication::processEvents();
    fixture.holder->activateWindow();
    // The field on screen, not one of a details panel that is going.
    const auto shown = [&](const char *name) -> QLineEdit * {
        for (auto *field : fixture.page->findChildren<QLineEdit *>(QString::fromLatin1(name)))
            if (field->isVisible())
                return field;
        return nullptr;
    };
    QLineEdit *key = shown("translations.apiKey");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->text(), TranslationsTabModel::maskedPlaceholder);
    key->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(key->hasFocus());
    EXPECT_EQ(key->text(), QString()) << "the user starts from an empty field";
    shown("translations.description")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(key->text(), TranslationsTabModel::maskedPlaceholder);
    EXPECT_EQ(fixture.settings.apiKey(id), std::optional<QString>("sk-stored"));

    // A key typed into the field replaces the stored one, without the mask before it.
    key->setFocus();
    QCoreApplication::processEvents();
    typeInto(key, "sk-new");
    EXPECT_EQ(key->text(), "sk-new");
    fixture.scheduler->advance(std::chrono::milliseconds(400));
    EXPECT_EQ(fixture.settings.apiKey(id), std::optional<QString>("sk-new"));
}

} // namespace
