#include "TranslationWindowTest.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "translation/LanguageLayerRowModel.h"

#include <set>

namespace {

const QStringList languages { QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("ja") };
const QString handWritten = QStringLiteral("Untertitel, von Hand");

class TranslationRecovery;

// A provider's behaviour and what the user does meanwhile, then what was sent and shown.
struct Outcome {
    const char *name;
    std::function<void(TranslationRecovery &)> act;
    // The inputs of every request sent while the user acted, in any order.
    std::multiset<std::string> sent;
    // How many failure alerts came up while the user acted.
    int alerts;
    // Once the model is healthy again: the languages whose alerts are still to answer, each
    // answered with Try Again, and the requests that sends.
    QStringList left;
    std::multiset<std::string> resent;
};

void PrintTo(const Outcome &run, std::ostream *out)
{
    *out << run.name;
}

class TranslationRecovery : public TranslationWindowTest, public ::testing::WithParamInterface<Outcome>
{
public:
    // The failure alerts that came up, by the language they name.
    QList<QUuid> shown;
    QStringList alerted;
    Cancellable watching = watchAlerts();
    std::size_t logged = 0;

    Cancellable watchAlerts()
    {
        return document->viewModel()->registrar().observe(
            { "criticalAlert" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
                const auto &alert = document->viewModel()->criticalAlert();
                if (phase != ObservationRegistrar::Phase::DidSet || !alert || shown.contains(alert->id))
                    return;
                shown.append(alert->id);
                alerted.append(alertedLanguage().value_or(QString()));
            });
    }
    void reopened() override { watching = watchAlerts(); }

    // The named language of the failure alert up now; none when no alert is up.
    std::optional<QString> alertedLanguage() const
    {
        const auto &alert = document->viewModel()->criticalAlert();
        if (!alert)
            return std::nullopt;
        for (const QString &code : languages) {
            if (alert->message().value_or(QString()).contains(QStringLiteral("translate ") + name(code) + "."))
                return code;
        }
        return QStringLiteral("?");
    }
    static QString name(const QString &code)
    {
        return code == "de" ? QStringLiteral("German") : code == "fr" ? QStringLiteral("French") : "Japanese";
    }
    // Try Again on the alerts as they come up, `count` of them (all when negative), waiting
    // for each language's run; the languages they named.
    QStringList tryAgain(int count = -1)
    {
        QStringList named;
        // Bounded: a failure alert that stays after its answer would come up forever.
        for (int answered = 0; answered < 12 && count-- != 0; ++answered) {
            const auto language = alertedLanguage();
            if (!language)
                break;
            named << *language;
            const AnyUserAlert alert = *document->viewModel()->criticalAlert();
            alert.actions->primary.handler();
            EXPECT_TRUE(runUntilIdle());
            const auto &now = document->viewModel()->criticalAlert();
            if (now && now->id == alert.id)
                break;
        }
        return named;
    }
    // The requests sent since the last call, by their inputs.
    std::multiset<std::string> sentSinceLast()
    {
        std::multiset<std::string> sent;
        const auto requests = server.requestsTo(QStringLiteral("/v1/responses"));
        for (std::size_t i = logged; i < requests.size(); ++i)
            sent.insert(Server::userContent(requests[i]).at("inputs").dump());
        logged = requests.size();
        return sent;
    }
    void changeSource(const QString &code)
    {
        const auto &viewModel = document->viewModel();
        LanguageLayerRowModel({ viewModel, viewModel->languageManager(), queue(), document->appStoreMetadata() })
            .setSourceLanguage(code);
        QApplication::processEvents();
    }
};

std::multiset<std::string> times(int count, const std::string &inputs)
{
    std::multiset<std::string> all;
    for (int i = 0; i < count; ++i)
        all.insert(inputs);
    return all;
}

// Every screen into every language, the German one of Screen 1 without its subtitle.
std::multiset<std::string> everyScreenButTheHandCorrection()
{
    std::multiset<std::string> all { R"(["Title 0"])" };
    for (int i = 0; i < 2; ++i)
        all.insert(R"(["Title 0","Subtitle 0"])");
    for (int screen = 1; screen < 3; ++screen) {
        for (int i = 0; i < 3; ++i)
            all.insert(QStringLiteral(R"(["Title %1","Subtitle %1"])").arg(screen).toStdString());
    }
    return all;
}

// The user edits Screen 1's title and opens every language layer while its requests are
// out; then the model answers them.
void editAndOpenEveryLayer(TranslationRecovery &t)
{
    t.slow = true;
    t.editSource(0, 0, QStringLiteral("Fresh title"));
    t.runTimers();
    ASSERT_TRUE(t.runUntil([&] { return t.server.heldCount() == 3; }));
    for (const QString &code : languages) {
        LanguageLayerWrites(t.window->languageManager()).setActiveLanguage(code);
        t.runTimers(500);
    }
    LanguageLayerWrites(t.window->languageManager()).setActiveLanguage(std::nullopt);
    t.runTimers();
    t.slow = false;
    t.server.releaseHeld();
    ASSERT_TRUE(t.runUntilIdle());
}

const Outcome runs[] = {
    { "slow model, source edit", [](TranslationRecovery &t) { editAndOpenEveryLayer(t); },
        times(3, R"(["Fresh title"])"), 0, {}, {} },
    { "failing model, source edit",
        [](TranslationRecovery &t) {
            t.failing = true;
            editAndOpenEveryLayer(t);
        },
        times(3, R"(["Fresh title"])"), 1, { "de", "fr", "ja" }, times(3, R"(["Fresh title"])") },
    { "failing then healthy, Try Again on one alert",
        [](TranslationRecovery &t) {
            t.failing = true;
            editAndOpenEveryLayer(t);
            t.failing = false;
            const QStringList answered = t.tryAgain(1);
            ASSERT_EQ(answered.size(), 1);
            EXPECT_EQ(t.translation(answered.front(), 0, 0), answered.front() + ": Fresh title");
            // The others are still out of date, each with its own alert to come.
            EXPECT_NE(t.alertedLanguage().value_or(answered.front()), answered.front());
        },
        times(4, R"(["Fresh title"])"), 2, { "?", "?" }, times(2, R"(["Fresh title"])") },
    { "failing model, Try Again on every alert",
        [](TranslationRecovery &t) {
            t.failing = true;
            editAndOpenEveryLayer(t);
            QStringList answered = t.tryAgain(3);
            answered.sort();
            EXPECT_EQ(answered, languages);
        },
        times(6, R"(["Fresh title"])"), 4, { "de", "fr", "ja" }, times(3, R"(["Fresh title"])") },
    { "slow model, source language changed",
        [](TranslationRecovery &t) {
            t.slow = true;
            t.changeSource(QStringLiteral("en-GB"));
            t.runTimers();
            t.slow = false;
            t.server.releaseHeld();
        },
        everyScreenButTheHandCorrection(), 0, {}, {} },
    { "failing model, source language changed",
        [](TranslationRecovery &t) {
            t.failing = true;
            t.changeSource(QStringLiteral("en-GB"));
            t.runTimers();
        },
        everyScreenButTheHandCorrection(), 1, { "de", "fr", "ja" }, everyScreenButTheHandCorrection() },
    // Saved in the instant of the edit, before its translation refresh: the reopened window
    // sends what waits, whether or not a language is shown.
    { "model answering, source edit saved at once and reopened",
        [](TranslationRecovery &t) {
            t.editSource(0, 0, QStringLiteral("Fresh title"));
            t.saveQuitAndReopen();
            t.runTimers();
        },
        times(3, R"(["Fresh title"])"), 0, {}, {} },
    // Few enough artboards to open at once rather than in steps.
    { "model answering, a screen deleted, source edit saved at once and reopened",
        [](TranslationRecovery &t) {
            ArtboardListEdits(t.undo()).deleteArtboards({ t.base(2)->id() }, QStringLiteral("Delete Screenshot"));
            t.editSource(0, 0, QStringLiteral("Fresh title"));
            t.saveQuitAndReopen();
            ASSERT_LT(t.document->viewModel()->artboards().size(), 11u);
            t.runTimers();
        },
        times(3, R"(["Fresh title"])"), 0, {}, {} },
    { "failing model, source edit saved at once and reopened",
        [](TranslationRecovery &t) {
            t.failing = true;
            t.editSource(0, 0, QStringLiteral("Fresh title"));
            t.saveQuitAndReopen();
            t.runTimers();
        },
        times(3, R"(["Fresh title"])"), 1, { "de", "fr", "ja" }, times(3, R"(["Fresh title"])") },
};

// One request per block and change, one alert per language and failure, and every
// language ends current, each one left out of date having had its own Try Again.
TEST_P(TranslationRecovery, SendsEachChangeOnceAndEveryLanguageRecovers)
{
    const Outcome &run = GetParam();
    for (const QString &code : languages)
        ASSERT_FALSE(tool("localization_add_language", { { "languageCode", code.toStdString() } }).isError);
    ASSERT_TRUE(runUntil([&] {
        return everyBlockTranslated("de") && everyBlockTranslated("fr") && everyBlockTranslated("ja")
            && !queue()->hasAnyWork();
    }));
    typeTranslation("de", 0, 1, handWritten);
    sentSinceLast();

    run.act(*this);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sentSinceLast(), run.sent);
    EXPECT_EQ(alerted.size(), run.alerts);

    // Healthy again: each language left out of date has its alert, and its Try Again mends it.
    failing = false;
    QStringList left = tryAgain();
    left.sort();
    if (run.left.contains("?"))
        EXPECT_EQ(left.size(), run.left.size());
    else
        EXPECT_EQ(left, run.left);
    EXPECT_EQ(QSet<QString>(left.begin(), left.end()).size(), left.size()) << "one alert per language";
    EXPECT_EQ(sentSinceLast(), run.resent);
    for (const auto &artboard : document->viewModel()->artboards())
        EXPECT_TRUE(StaleTranslations(*document->viewModel()).find({ artboard }).empty())
            << artboard->displayName().toStdString();
    EXPECT_EQ(translation("de", 0, 1), handWritten);
    EXPECT_FALSE(document->viewModel()->criticalAlert());
}

INSTANTIATE_TEST_SUITE_P(Runs, TranslationRecovery, ::testing::ValuesIn(runs),
    [](const ::testing::TestParamInfo<Outcome> &info) { return TranslationWindowTest::caseName(info.param.name); });

} // namespace
