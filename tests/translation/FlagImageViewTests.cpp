/*
 * Checks which flag picture is chosen for a language code, how it is painted, and what is drawn
 * when there is none. The fixture points the resources variable at a temporary folder, so a test
 * sees just the pictures it writes there, and puts the old value back afterwards. Painting goes
 * into a transparent image whose pixels are then inspected. The last tests compare the emoji
 * drawing with Qt's plain text drawing and check the search for a font family that holds a given
 * text.
 */
#include "model/core/LanguageRegistry.h"
#include "platform/gui/FontSystem.h"
#include "translation/ui/FlagImageView.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A resources folder of its own holding the flag pictures a test writes.
class FlagImageViewTest : public ::testing::Test
{
protected:
    QTemporaryDir resources;
    // Member initialisers run before the constructor body, so the old value is read before the
    // body overwrites it.
    QByteArray savedResources = qgetenv("GLIMMET_RESOURCES");
    bool hadResources = qEnvironmentVariableIsSet("GLIMMET_RESOURCES");

    FlagImageViewTest() { qputenv("GLIMMET_RESOURCES", resources.path().toUtf8()); }
    ~FlagImageViewTest() override
    {
        // An unset variable and an empty one are different states, so the flag decides between
        // restoring the value and removing it.
        if (hadResources)
            qputenv("GLIMMET_RESOURCES", savedResources);
        else
            qunsetenv("GLIMMET_RESOURCES");
    }

    // A failed save ends this helper but not the calling test, which would then go on without the
    // picture.
    void writeFlag(const QString &name, QColor color, QSize size = { 8, 8 }) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(resources.filePath(name)));
    }
    // The canvas starts fully transparent, so a pixel with alpha above 0 afterwards was painted by
    // the view.
    static QImage drawn(const QString &code, int side = 24)
    {
        QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        FlagImageView::paint(painter, QRectF(0, 0, side, side), code);
        return canvas;
    }
    // No picture becomes an invalid colour, which lets the table below express "none" as QColor().
    static QColor colourAt(const std::optional<QImage> &image) { return image ? image->pixelColor(0, 0) : QColor(); }
};

TEST_F(FlagImageViewTest, ThePictureOfTheCodeComesBeforeItsFamilysAndAMissingOneIsNone)
{
    writeFlag("flag-pt.png", Qt::red);
    writeFlag("flag-pt-br.png", Qt::blue);
    writeFlag("flag-zh-hant.png", Qt::green);
    // The exact code wins, so pt-BR is blue although flag-pt.png exists, and pt-PT falls back to
    // the red family picture. Case and underscore don't matter, and zh-TW reaches the zh-hant
    // picture through its script. A code with path parts finds nothing, even though flag-pt.png is
    // in the folder.
    const struct {
        const char *code;
        QColor colour;
    } cases[] = {
        { "pt-BR", Qt::blue },
        { "pt_br", Qt::blue },
        { "pt-PT", Qt::red },
        { "zh-TW", Qt::green },
        { "zh-Hant-HK", Qt::green },
        { "de", QColor() },
        { "../flag-pt", QColor() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(colourAt(FlagImageView::flagImage(c.code)), c.colour) << c.code;
}

TEST_F(FlagImageViewTest, AnUnreadablePictureIsNone)
{
    // The file has the name that is looked up, so the missing result comes from its content and
    // not from a failed search.
    QFile broken(resources.filePath("flag-fr.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    EXPECT_EQ(FlagImageView::flagImage("fr"), std::nullopt);
}

TEST_F(FlagImageViewTest, APictureFillsTheSquareClippedToACircle)
{
    // A wide picture keeps its proportions: its middle fills the square.
    QImage wide(30, 10, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    // The unnamed painter ends with this statement, so nothing is still painting on the image when
    // it is saved.
    QPainter(&wide).fillRect(QRect(10, 0, 10, 10), Qt::blue);
    ASSERT_TRUE(wide.save(resources.filePath("flag-de.png")));
    const QImage image = drawn("de-DE");
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::blue));
    // Scaled to a height of 24, the picture is 72 wide and its blue third covers exactly the 24
    // visible columns. Squeezed to the square instead, blue would span columns 8 to 16 and this
    // pixel would be red.
    EXPECT_EQ(image.pixelColor(1, 12), QColor(Qt::blue));
    // The corners lie about 16 pixels from the centre, outside the circle's radius of 12.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(23, 23).alpha(), 0);
}

TEST_F(FlagImageViewTest, WithoutAPictureTheViewKeepsItsSquare)
{
    FlagImageView view(QStringLiteral("xx"), 18);
    EXPECT_EQ(view.sizeHint(), QSize(18, 18));
    view.setCode(QStringLiteral("fr"));
    EXPECT_EQ(view.code(), "fr");
    // Nothing shipped for the code: the emoji is drawn as text.
    const QImage image = drawn("fr");
    // Any painted pixel is enough here; the exact look of the emoji is left to the next test.
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y) {
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = image.pixelColor(x, y).alpha() > 0;
    }
    EXPECT_TRUE(inked);
}

// The flag emoji is drawn in the family Qt's own fallback finds, pixel for pixel, at the
// sizes the lists use: naming that family only spares Qt the search.
TEST_F(FlagImageViewTest, AFlagEmojiLooksAsQtsOwnFallbackDrawsIt)
{
    for (const char *code : { "fr", "pt-BR", "xx" }) {
        for (const int side : { 18, 24 }) {
            QImage plain(side, side, QImage::Format_ARGB32_Premultiplied);
            plain.fill(Qt::transparent);
            {
                // The inner scope ends the painter before the image is compared. Hints, alignment
                // and font size have to match the view's own drawing, since a small difference in
                // smoothing already changes pixels. The size rounds to whole pixels: 18 * 0.8 =
                // 14.4 gives 14, and 24 * 0.8 = 19.2 gives 19.
                QPainter painter(&plain);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                QFont font = painter.font();
                font.setPixelSize(int(std::lround(side * 0.8)));
                painter.setFont(font);
                painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, LanguageRegistry::flagEmoji(code));
            }
            EXPECT_EQ(drawn(code, side), plain) << code << " at " << side;
        }
    }
}

// Fallback families: the font's own family when it holds the text, another that holds
// all of it when it does not, none when no installed font does.
TEST(FontSystemFallback, TheFirstFamilyHoldingEveryCharacter)
{
    // QFontInfo names the family really in use, which can differ from the one the default font
    // asks for.
    const QString family = QFontInfo(QFont()).family();
    EXPECT_EQ(FontSystem::fallbackFamily(family, QStringLiteral("Aa")), family);

    const QString flag = LanguageRegistry::flagEmoji(QStringLiteral("fr"));
    const auto emoji = FontSystem::fallbackFamily(family, flag);
    ASSERT_TRUE(emoji);
    // This needs a system where the default family lacks the flag's characters and another
    // installed font has them.
    EXPECT_NE(*emoji, family);
    const QFontMetrics metrics { QFont(*emoji) };
    // The text is checked by code point because flag characters lie beyond 16 bits, where a single
    // QChar is half a character.
    for (const uint character : flag.toUcs4())
        EXPECT_TRUE(metrics.inFontUcs4(character)) << emoji->toStdString() << " " << character;

    // A private-use character stands for text no installed font is expected to hold; empty text
    // gives no family either.
    EXPECT_EQ(FontSystem::fallbackFamily(family, QString::fromUcs4(U"\U0010FFFD")), std::nullopt);
    EXPECT_EQ(FontSystem::fallbackFamily(family, QString()), std::nullopt);
}

} // namespace
