/*
 * Compares MeasuredLabel with a plain QLabel that was given the same settings. A setter is run on
 * both labels, their size answers are collected into Measures, and the two sets must be equal. A
 * second test changes text and font after a size has been asked for, so an answer kept from before
 * would show up.
 */
#include "ui/MeasuredLabel.h"

#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The answers that layouts ask a label for. The defaulted comparison covers all four, so one
// deviating value fails the row.
struct Measures {
    QSize sizeHint;
    QSize minimumSizeHint;
    int narrow;
    int wide;
    bool operator==(const Measures &) const = default;
};

// Asks at a narrow and a wide width, 90 and 360, so that wrapped text can be checked at two
// different line counts.
Measures measuresOf(const QLabel &label)
{
    return { label.sizeHint(), label.minimumSizeHint(), label.heightForWidth(90), label.heightForWidth(360) };
}

} // namespace

// Every answer is a plain label's, asked first, again, and after a change of what it measures by.
TEST(MeasuredLabelTest, ItAnswersAsAPlainLabelOfTheSameSettingsDoes)
{
    const QString longText = QStringLiteral("Point the studio at a folder of screenshots to apply them across "
                                            "languages and devices.");
    // The setters take a QLabel reference so that one row can set up both kinds of label. QLabel's
    // setters are not virtual, so these calls run QLabel's own code on a MeasuredLabel too.
    const struct {
        const char *name;
        std::function<void(QLabel &)> set;
    } cases[] = {
        { "plain", [](QLabel &l) { l.setText(QStringLiteral("Position X")); } },
        { "wrapped",
            [&](QLabel &l) {
                l.setText(longText);
                l.setWordWrap(true);
            } },
        { "rich and wrapped",
            [&](QLabel &l) {
                l.setText(QStringLiteral("<a href=\"https://example.com\">") + longText + QStringLiteral("</a>"));
                l.setWordWrap(true);
            } },
        { "a fixed width",
            [](QLabel &l) {
                l.setText(QStringLiteral("From Top"));
                l.setFixedWidth(120);
            } },
        { "margins and indent",
            [&](QLabel &l) {
                l.setText(longText);
                l.setWordWrap(true);
                l.setContentsMargins(12, 28, 12, 28);
                l.setIndent(6);
            } },
        { "a larger font",
            [&](QLabel &l) {
                l.setText(longText);
                l.setWordWrap(true);
                // The copy keeps family and style, and just the size is doubled. This needs a font
                // sized in points, since pointSizeF() is -1 for one sized in pixels.
                QFont big = l.font();
                big.setPointSizeF(big.pointSizeF() * 2);
                l.setFont(big);
            } },
        { "a picture",
            [](QLabel &l) {
                QPixmap picture(40, 24);
                // A new QPixmap has undefined content until it is filled.
                picture.fill(Qt::red);
                l.setPixmap(picture);
            } },
    };
    for (const auto &c : cases) {
        QLabel plain;
        c.set(plain);
        const Measures expected = measuresOf(plain);
        // Two fresh labels are each asked twice. The second label would reveal a wrong answer
        // carried over from the first, the second question one kept inside the label.
        for (int asked = 0; asked < 2; ++asked) {
            MeasuredLabel label;
            c.set(label);
            EXPECT_EQ(measuresOf(label), expected) << c.name << ", label " << asked + 1;
            EXPECT_EQ(measuresOf(label), expected) << c.name << ", asked again";
        }
    }
}

TEST(MeasuredLabelTest, ANewTextOrFontIsMeasuredAnew)
{
    MeasuredLabel label(QStringLiteral("Scale"));
    // Asking before the change matters: a size remembered for "Scale" would now exist and would
    // have to be dropped.
    const QSize shortHint = label.sizeHint();
    label.setText(QStringLiteral("Border Thickness"));
    EXPECT_GT(label.sizeHint().width(), shortHint.width());
    QLabel plain(QStringLiteral("Border Thickness"));
    QFont big = plain.font();
    big.setPointSizeF(big.pointSizeF() * 3);
    plain.setFont(big);
    // Here the text stays and the font alone changes, so a size looked up by text only would be
    // too small.
    label.setFont(big);
    EXPECT_EQ(label.sizeHint(), plain.sizeHint());
    label.setText({});
    plain.setText({});
    EXPECT_EQ(label.sizeHint(), plain.sizeHint()) << "an empty label is asked of QLabel";
}
