// Dialogs that quote a server's reply, a journal or a file show its text as written: markup
// in it is no heading and no link.
#include "app/services/AppServices.h"
#include "app/shell/QtDocumentDialogs.h"
#include "app/welcome/OnboardingController.h"
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "appstore/AppASCSettings.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "tests/support/FakeAppStoreConnect.h"
#include "tests/support/SpinUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What one message box showed: each of its labels' text and whether it was shown as written.
struct Shown {
    QStringList texts;
    // Starts true and is and-ed with each recorded label, so one label in another format turns it
    // false for good. It also stays true when nothing was recorded, which is why the tests check
    // `texts` as well.
    bool plain = true;
};

// Watches for the next modal message box, records it and presses the button named `press`
// (or the first one).
void answerNextBox(Shown &shown, bool &answered, const QString &press = {})
{
    // Polling from a timer works even while the tested call sits in the box's own event loop,
    // where the test body cannot run. The timer holds `shown` and `answered` by reference, so both
    // have to live until a box has been answered.
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &shown, &answered, press] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->deleteLater();
        for (QLabel *label : box->findChildren<QLabel *>()) {
            // Empty labels and the icon's label carry no text to judge, so their format must not
            // count against `plain`.
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            shown.texts << label->text();
            shown.plain = shown.plain && label->textFormat() == Qt::PlainText;
        }
        // The first button stands when `press` matches none of the texts.
        QAbstractButton *chosen = box->buttons().value(0);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == press)
                chosen = button;
        }
        // Set before the click, because the click can end the box and let the waiting test go on.
        answered = true;
        chosen->click();
    });
    timer->start(20);
}

// A label left to guess its format would take this for rich text and draw a heading and a link.
const QString markup = QStringLiteral("<h1 style=\"color:red\">Sign in</h1><a href=\"https://example.com\">again</a>");

TEST(OutsideTextDialogs, TheInterruptedPublishDialogShowsTheJournalAndTheServerAsWritten)
{
    const std::shared_ptr<Clock> clock = Clock::system();
    FakeAppStoreConnect fake { clock, FakeAppStoreConnect::forTheProcessSession() };
    FakeAppStoreConnect::Account &account = fake.addAccount();
    qputenv("GLIMMET_ASC_BASE_URL", fake.baseURL().toString().toUtf8());
    qputenv("GLIMMET_ASC_CA_FILE", fake.authorityFile().toUtf8());
    // The journal below names this localization by its id "loc", so the markup in the locale
    // reaches the question from the server, while `groupID` brings its markup from the journal.
    fake.localizations = { { "loc", "ver", "<b>en-US</b>" } };
    AppASCSettings &accounts = AppServices::ascSettings();
    const QString accountID
        = accounts.addAccount("Dialogs", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem)).id;
    accounts.setActiveAccount(accountID);

    // Emptied first, so that the journal saved below is the only one to recover.
    QDir(ASCLibraryRecoveryJournal::folder()).removeRecursively();
    ASCLibraryRecoveryJournal journal;
    journal.startedAt = clock->wallNow();
    journal.localizationID = "loc";
    journal.placementType = "APP_SCREENSHOT";
    journal.groupID = markup;
    journal.phase = "replacing-placements";
    journal.save();

    Shown shown;
    bool answered = false;
    // Armed before the recovery starts, as the box can open at any turn of the event loop after
    // that.
    answerNextBox(shown, answered, "Finish Publishing");
    // The question waits for the first-start sheet, which this user has passed.
    UserDefaults::standard().setValue(OnboardingController::seenVersionKey, OnboardingController::currentVersion);
    AppServices::recoverInterruptedPublishes();
    EXPECT_TRUE(TestSupport::spinUntil([&] { return answered; }));
    // The wait above is an EXPECT, so the account and the journal are removed even when no box
    // came.
    accounts.removeAccount(accountID);
    QDir(ASCLibraryRecoveryJournal::folder()).removeRecursively();

    EXPECT_TRUE(shown.texts.contains("Publishing the screenshots for " + markup + " in <b>en-US</b> was interrupted."))
        << shown.texts.join('\n').toStdString();
    EXPECT_TRUE(shown.plain);
}

TEST(OutsideTextDialogs, DocumentAlertsShowNamesAndMessagesAsWritten)
{
    Shown error;
    bool answered = false;
    answerNextBox(error, answered);
    QtDocumentDialogs().showError(nullptr, "Could Not Open", "The file " + markup + " is damaged.");
    // Checked without spinning: showError has to return only after its box was answered.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(error.texts.contains("The file " + markup + " is damaged.")) << error.texts.join('\n').toStdString();
    EXPECT_TRUE(error.plain);

    Shown save;
    // Reset, or the first box's answer would satisfy the check below.
    answered = false;
    answerNextBox(save, answered, "Cancel");
    EXPECT_EQ(QtDocumentDialogs().askToSaveChanges(nullptr, markup), DocumentDialogs::CloseChoice::cancel);
    EXPECT_TRUE(answered);
    // The curly quotes belong to the question; what stands between them is the name as it was
    // passed in.
    EXPECT_TRUE(save.texts.contains("Do you want to save the changes made to the document \u201C" + markup + "\u201D?"))
        << save.texts.join('\n').toStdString();
    EXPECT_TRUE(save.plain);
}

} // namespace
