/*
 * Checks the wording and identity of the alerts and the language codes a translation is configured
 * with. The translation and linked folder alerts are compared with tables of inputs and full
 * expected sentences, so a change of wording must be made here too. The wrapped alert takes its
 * texts from functions, and the test counts the calls to show that nothing is cached.
 */
#include "canvas/alerts/AnyUserAlert.h"
#include "canvas/alerts/LinkedScreenshotsAlert.h"
#include "canvas/translation/TranslationConfiguration.h"
#include "canvas/translation/TranslationServiceErrorAlert.h"

#include <gtest/gtest.h>

TEST(AlertTextTest, ATranslationFailureNamesTheLanguageAndTheReasonWhenThereIsOne)
{
    const QString sentence
        = "We couldn\u2019t translate German. Check your internet connection, API key/limits, and try again.";
    struct Case {
        std::optional<QString> message;
        QString reason;
    };
    // A missing and an empty message both give the plain sentence; other text is appended in
    // brackets. A status is recognised with or without text after it, as "HTTP 400" shows. Among
    // the 4xx codes, 429 and 401 have explanations of their own, while 404 and 400 share the
    // general one. Of the server errors, 500 and 503 replace the advice about connection and key,
    // but 501 keeps it and gets no explanation.
    const Case cases[] = {
        { std::nullopt, sentence },
        { QString(), sentence },
        { "quota exceeded", sentence + " (quota exceeded)" },
        // A 4xx keeps the sentence and says what kind of refusal it was.
        { "HTTP 429: slow down",
            sentence + " Throttled: the translation provider limits how often it is asked. (HTTP 429: slow down)" },
        { "HTTP 401: Incorrect API key provided",
            sentence
                + " Client error: the translation provider refused the key. (HTTP 401: Incorrect API key provided)" },
        { "HTTP 404: Unknown error",
            sentence + " Client error: the translation provider refused the request. (HTTP 404: Unknown error)" },
        { "HTTP 400", sentence + " Client error: the translation provider refused the request. (HTTP 400)" },
        { "HTTP 501: no chat here", sentence + " (HTTP 501: no chat here)" },
        // The provider's server failed: no word of the connection or the key.
        { "HTTP 500: overloaded",
            "We couldn\u2019t translate German. The translation provider\u2019s server failed; try again later. "
            "(HTTP 500: overloaded)" },
        { "HTTP 503: Unknown error",
            "We couldn\u2019t translate German. The translation provider\u2019s server failed; try again later. "
            "(HTTP 503: Unknown error)" },
    };
    for (const auto &c : cases) {
        const auto alert = TranslationServiceErrorAlert::apiFailed("German", c.message);
        EXPECT_EQ(alert.errorDescription(), "Translation failed");
        EXPECT_EQ(alert.failureReason(), c.reason);
    }
    // No identity of its own: each read is a new one.
    const auto alert = TranslationServiceErrorAlert::apiFailed("German", std::nullopt);
    // Both reads are of the same object, so the alert cannot be recognised later by an id read
    // earlier.
    EXPECT_NE(alert.id(), alert.id());
}

TEST(AlertTextTest, ALinkedFolderScanSummarisesItsMatches)
{
    struct Case {
        LinkedScreenshotsAlert alert;
        QString title;
        QString message;
    };
    // Images and localizations are counted separately, and only 1 takes the singular: 5 and 2 are
    // plural, and so is 0, as in "0 localizations".
    const Case cases[] = {
        { LinkedScreenshotsAlert::scanComplete(1, 1), "1 image linked",
            "Successfully matched 1 screenshot across 1 localization." },
        { LinkedScreenshotsAlert::scanComplete(5, 2), "5 images linked",
            "Successfully matched 5 screenshots across 2 localizations." },
        { LinkedScreenshotsAlert::scanComplete(3, 0), "3 images linked",
            "Successfully matched 3 screenshots across 0 localizations." },
        { LinkedScreenshotsAlert::noImagesFound(), "No images found",
            "No matching images were found in the linked folder. Organize screenshots into subfolders by locale "
            "(e.g. en-US) or device name (e.g. iPhone 17 Pro Max)." },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.alert.errorDescription(), c.title);
        EXPECT_EQ(c.alert.failureReason(), c.message);
    }
}

TEST(AlertTextTest, AWrappedAlertReadsItsTextsAfreshAndCarriesItsActions)
{
    int reads = 0;
    // The title function counts its calls through a reference, so `reads` has to outlive the
    // alert. The message function answers nothing, which must come out as no message and not as an
    // empty one.
    AnyUserAlert alert { QUuid::createUuid(),
        [&reads]() -> std::optional<QString> {
            ++reads;
            return QString("Translation failed");
        },
        [] { return std::optional<QString>(); }, std::nullopt };
    EXPECT_EQ(alert.title(), "Translation failed");
    EXPECT_EQ(alert.title(), "Translation failed");
    // Two reads of the title make two calls, so a text that changes while the alert exists would
    // be seen.
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(alert.message());

    QStringList chosen;
    alert.actions
        = VXUserAlertActions { { "Try Again", VXUserAlertActions::Action::Role::none, [&] { chosen << "retry"; } },
              { "Remove Translation", VXUserAlertActions::Action::Role::destructive, [&] { chosen << "remove"; } },
              std::nullopt };
    // Copied after the actions are set, so the copy has the same id and its handlers write to the
    // same `chosen`.
    const AnyUserAlert copy = alert;
    EXPECT_EQ(copy.id, alert.id);
    // The second action given above is the secondary one. Running it adds "remove" alone, which
    // shows that the two handlers are not mixed up.
    copy.actions->secondary.handler();
    EXPECT_EQ(chosen, QStringList { "remove" });
    EXPECT_FALSE(copy.actions->cancel);

    // The same texts from the same producer are still two alerts.
    EXPECT_NE(AnyUserAlert::make("Same", "Text").id, AnyUserAlert::make("Same", "Text").id);
}

TEST(AlertTextTest, ATranslationIsConfiguredByLanguageFamilies)
{
    // The region is dropped on both sides: "en-US" becomes "en" and "de-DE" becomes "de". A
    // missing source language stays missing, as the next line shows.
    EXPECT_EQ(TranslationConfiguration::make("en-US", "de-DE"), (TranslationConfiguration { "en", "de" }));
    EXPECT_EQ(TranslationConfiguration::make(std::nullopt, "fr"), (TranslationConfiguration { std::nullopt, "fr" }));
    // A script is kept and only the region goes, so "zh-Hans-CN" gives "zh-Hans" and remains
    // distinct from "zh-Hant".
    EXPECT_EQ(TranslationConfiguration::familyCode("zh-Hans-CN"), "zh-Hans");
    EXPECT_EQ(TranslationConfiguration::familyCode("zh-Hant"), "zh-Hant");
    // An underscore separates the parts just as a hyphen does.
    EXPECT_EQ(TranslationConfiguration::familyCode("pt_BR"), "pt");
}
