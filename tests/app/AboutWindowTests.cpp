/*
 * Checks the About window's text helpers on fixed input, then a whole window over preferences with
 * known values. The helpers are static and take their version, date or path as an argument, so the
 * edge cases need no window. The window test also covers order: the acknowledgements load from the
 * event loop after the window is shown, and later changes to the preferences reach the open window
 * the same way.
 */
#include "app/settings/UserPreferences.h"
#include "app/shell/AboutWindow.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the full path, so that a call can be passed straight to the loader. The folder must
// outlive the use of that path.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

TEST(AboutWindow, AcknowledgementParagraphs)
{
    // Blank lines separate paragraphs, while a single line break stays inside one, as in the
    // second entry. Spaces around a paragraph are dropped, and a paragraph of nothing but white
    // space disappears.
    const QStringList expected { u"# Thanks"_s, u"**Qt** for the\nwidgets."_s, u"QCoro"_s };
    const QString cases[] = {
        u"# Thanks\n\n**Qt** for the\nwidgets.\n\nQCoro\n"_s,
        u"# Thanks\r\n\r\n**Qt** for the\r\nwidgets.\r\n\r\nQCoro\r\n"_s, // Windows line endings
        u"# Thanks\n\n\n\n\n**Qt** for the\nwidgets.\n\n \n\t\n\nQCoro"_s, // many blank lines, blank paragraphs
        u"  # Thanks  \n\n  **Qt** for the\nwidgets.  \n\nQCoro\n\n\n"_s,
    };
    for (const QString &text : cases)
        EXPECT_EQ(AboutWindow::acknowledgementParagraphs(text), expected) << text.toStdString();
}

TEST(AboutWindow, AcknowledgementsTextOrTheMessageInItsPlace)
{
    QTemporaryDir dir;
    EXPECT_EQ(AboutWindow::acknowledgementsText(write(dir, u"ok.md"_s, "Thanks \xE2\x9C\xA8")), u"Thanks \u2728"_s);
    // E9 followed by a space, and FF anywhere, are not valid UTF-8. The whole text is then
    // refused, with the same message as for a missing file, rather than shown with replacement
    // characters.
    EXPECT_EQ(AboutWindow::acknowledgementsText(write(dir, u"latin1.md"_s, "Caf\xE9 \xFF")),
        u"Unable to load acknowledgements."_s);
    EXPECT_EQ(AboutWindow::acknowledgementsText(dir.filePath(u"missing.md"_s)), u"Unable to load acknowledgements."_s);
    EXPECT_EQ(AboutWindow::acknowledgementsText(QString()), u"Unable to load acknowledgements."_s);
    // A folder exists but cannot be read as a file, so it takes the error branch and not the one
    // for a missing file.
    EXPECT_TRUE(AboutWindow::acknowledgementsText(dir.path()).startsWith(u"Error loading acknowledgements: "_s));
}

TEST(AboutWindow, FactTexts)
{
    EXPECT_EQ(AboutWindow::artboardsText(12345), u"12345"_s);
    EXPECT_EQ(AboutWindow::installedVersion(QString()), u"1.0"_s);
    EXPECT_EQ(AboutWindow::installedVersion(u"0.3.1"_s), u"0.3.1"_s);
    // The locale is passed in so that the month's name does not depend on the machine.
    EXPECT_EQ(AboutWindow::memberSinceText(QDate(2025, 3, 14), QLocale(QLocale::English, QLocale::UnitedStates)),
        u"March 2025"_s);
    // The sign, a space, four digits and a space are the 7 characters compared.
    EXPECT_EQ(AboutWindow::copyrightLine(2026).left(7), u"\u00A9 2026 "_s);
}

TEST(AboutWindow, ShowsTheFactsAndLoadsTheShippedAcknowledgements)
{
    // A suite of its own keeps the test away from the application's real settings.
    UserDefaults defaults(u"about-window-tests"_s);
    defaults.setValue(UserPreferences::key("artboardsCreatedCount"), 12345);
    defaults.setValue(UserPreferences::key("firstLaunchDate"), QDateTime(QDate(2025, 3, 14), QTime(12, 0)));
    UserPreferences preferences(defaults);
    AboutWindow window(preferences);
    EXPECT_EQ(window.size(), QSize(450, 805));
    EXPECT_FALSE(window.findChild<QLabel *>(u"about.icon"_s)->pixmap().isNull());
    // The wordmark is the shipped artwork at 22 points high, in its own (not the text's) colours.
    const auto *wordmark = window.findChild<QLabel *>(u"about.wordmark"_s);
    const QImage mark = wordmark->pixmap().toImage();
    ASSERT_FALSE(mark.isNull());
    // The image is measured in device pixels: at a ratio of 2 it is 44 high, which is 22 points.
    EXPECT_EQ(qRound(mark.height() / mark.devicePixelRatio()), 22);
    EXPECT_EQ(wordmark->accessibleName(), u"Glimmet"_s);
    int inked = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            inked += qAlpha(mark.pixel(x, y)) > 128 && qBlue(mark.pixel(x, y)) > qRed(mark.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(inked, 100);
    window.show();
    EXPECT_FALSE(window.acknowledgementsMarkdown()) << "loads after it is shown";
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.acknowledgementsMarkdown());
    EXPECT_TRUE(window.acknowledgementsMarkdown()->contains(u"QCoro"_s));
    EXPECT_NE(window.findChild<QLabel *>(u"about.acknowledgement.0"_s), nullptr);
    // Kept across the changes below, so the window has to update this label in place: 12345, then
    // 12346, then 12350.
    auto *artboards = window.findChild<QLabel *>(u"about.artboardsValue"_s);
    EXPECT_EQ(artboards->text(), u"12345"_s);
    EXPECT_EQ(window.findChild<QLabel *>(u"about.memberSinceValue"_s)->text(),
        AboutWindow::memberSinceText(QDate(2025, 3, 14)));

    // Artboards created in another window show while the About window is open, and
    // keep showing after the first change.
    preferences.addArtboardsCreated();
    QCoreApplication::processEvents();
    EXPECT_EQ(artboards->text(), u"12346"_s);
    preferences.addArtboardsCreated(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(artboards->text(), u"12350"_s);
}

} // namespace
