/*
 * Drives one CreativeAssetEmptyState prompt through its purposes, keys, buttons and window widths.
 * Two counters stand behind its create and cancel callbacks, so a test sees how often each ran,
 * and the child widgets are reached by their object names. The layout test needs the prompt shown
 * and its events processed before it reads any geometry.
 */
#include "templates/ui/CreativeAssetEmptyState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class CreativeAssetEmptyStateTest : public ::testing::Test
{
protected:
    int blanks = 0;
    int cancels = 0;
    // Declared after the counters its callbacks increment, so they exist before the prompt does
    // and outlive it.
    CreativeAssetEmptyState prompt { [this] { ++blanks; }, [this] { ++cancels; } };

    // Gives null when no child has both this type and this name; the tests dereference the result,
    // so a renamed widget crashes them instead of failing an expectation.
    template <typename T> T *find(const char *name) const { return prompt.findChild<T *>(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(CreativeAssetEmptyStateTest, EachPurposeHasItsTitleAndOnlyTheHeaderItsOwnSymbol)
{
    const struct {
        AssetPurpose purpose;
        const char *title;
        const char *symbol;
    } rows[] = {
        { AssetPurpose::header, "Add Header", "rectangle.topthird.inset.filled" },
        { AssetPurpose::searchResults, "Add Search Results", "rectangle.on.rectangle" },
        { AssetPurpose::universal, "Add Shared Header & Search Results", "rectangle.on.rectangle" },
        { AssetPurpose::screenshot, "Add Screenshot", "rectangle.on.rectangle" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.title);
        // The same prompt is switched from purpose to purpose, so a title left over from the row
        // before would show up here.
        prompt.setPurpose(row.purpose);
        EXPECT_EQ(find<QLabel>("studio.creativeEmptyState.title")->text(), row.title);
        EXPECT_EQ(CreativeAssetEmptyState::symbolName(row.purpose), row.symbol);
        EXPECT_FALSE(find<QLabel>("studio.creativeEmptyState.symbol")->pixmap().isNull());
    }

    // The symbol is in the secondary colour, also after the palette changes.
    QPalette palette = prompt.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    // Unlike the black window text, this grey has different red and blue values, so the checks
    // below can tell the secondary colour from the primary one.
    palette.setColor(QPalette::PlaceholderText, QColor(120, 130, 140));
    prompt.setPalette(palette);
    const QImage symbol
        = find<QLabel>("studio.creativeEmptyState.symbol")->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // Starts fully transparent and ends as the most opaque pixel. Antialiased edges have little
    // alpha and so an imprecise colour; the strongest pixel gives the tint to within a few steps.
    QRgb inkiest = 0;
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            if (qAlpha(symbol.pixel(x, y)) > qAlpha(inkiest))
                inkiest = symbol.pixel(x, y);
        }
    }
    ASSERT_GT(qAlpha(inkiest), 200);
    EXPECT_NEAR(qRed(inkiest), 120, 3);
    EXPECT_NEAR(qBlue(inkiest), 140, 3);
}

TEST_F(CreativeAssetEmptyStateTest, ReturnCreatesAndEscapeCancelsOncePerPress)
{
    // Pressed while a button of the prompt has the focus, as the keys reach the prompt.
    auto *cancel = find<QPushButton>("studio.creativeEmptyState.cancel");
    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // Delivered synchronously, so the counters can be read right after; a key the button
        // ignores travels on to its parent widgets.
        QApplication::sendEvent(cancel, &event);
    };
    press(Qt::Key_Return);
    EXPECT_EQ(blanks, 1);
    EXPECT_EQ(cancels, 0);
    press(Qt::Key_Enter);
    EXPECT_EQ(blanks, 2);
    press(Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    press(Qt::Key_A);
    // Two creations and one cancellation so far: the sum stays 3 only if the letter key triggered
    // neither.
    EXPECT_EQ(blanks + cancels, 3);
    find<QPushButton>("studio.creativeEmptyState.createBlank")->click();
    find<QPushButton>("studio.creativeEmptyState.cancel")->click();
    EXPECT_EQ(blanks, 3);
    EXPECT_EQ(cancels, 2);
}

TEST_F(CreativeAssetEmptyStateTest, ANarrowWindowWrapsTheExplanationAndKeepsTheButtonsOnOneRow)
{
    prompt.resize(300, 600);
    prompt.show();
    QApplication::processEvents();
    const auto *explanation = find<QLabel>("studio.creativeEmptyState.explanation");
    EXPECT_LE(explanation->width(), 410);
    // Taller than one line of its font means that the text has wrapped.
    EXPECT_GT(explanation->height(), explanation->fontMetrics().height());
    const auto *cancel = find<QPushButton>("studio.creativeEmptyState.cancel");
    const auto *create = find<QPushButton>("studio.creativeEmptyState.createBlank");
    EXPECT_EQ(cancel->geometry().center().y(), create->geometry().center().y());
    EXPECT_EQ(cancel->height(), create->height()) << "both of the large size";
    EXPECT_LT(cancel->geometry().right(), create->geometry().left());
    // A wrapped label shorter than its height for this width would cut off its last lines.
    EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width()));
    // A wide window keeps the line within its limit, with all of its lines in view.
    for (const int width : { 1200, 700, 480 }) {
        prompt.resize(width, 600);
        QApplication::processEvents();
        EXPECT_LE(explanation->width(), 410) << width;
        EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width())) << width;
    }
}
