/*
 * Checks how a host application is recognised and how a Simulator screen is chosen. The screen
 * tests follow the data: text is split into numbered blocks, blocks become SimulatorScreen values,
 * integrated ones are filtered out, images are tested for darkness, and the largest screen that is
 * not dark wins. Inputs are literals, apart from the darkness test, which writes its images to a
 * temporary folder.
 */
#include "capture/SimulatorScreen.h"
#include "platform/CaptureHost.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CaptureHostRules, AppsAndWindowOwners)
{
    using K = CaptureHost::Kind;
    EXPECT_FALSE(CaptureHost::isHostApp(std::nullopt, std::nullopt));
    EXPECT_TRUE(CaptureHost::isHostApp(std::nullopt, QString("iOS Simulator")));
    // isHostApp is strict about case in names, whereas kind() below finds "SIMULATOR" inside a
    // longer name.
    EXPECT_FALSE(CaptureHost::isHostApp(std::nullopt, QString("simulator")));
    EXPECT_TRUE(CaptureHost::isHostApp(QString("com.apple.dt.Devices"), QString("Whatever")));
    // The bundle identifier outranks the name: an app called Simulator with this identifier is
    // still a deviceHub.
    EXPECT_EQ(CaptureHost::kind(QString("com.apple.dt.Devices"), QString("Simulator")), K::deviceHub);
    EXPECT_EQ(CaptureHost::kind(std::nullopt, QString("my SIMULATOR app")), K::simulator);
    EXPECT_EQ(CaptureHost::kind(QString("com.example"), std::nullopt), std::nullopt);
    EXPECT_FALSE(CaptureHost::isHostBundleID(std::nullopt));
    EXPECT_TRUE(CaptureHost::isHostBundleID(QString("com.apple.iphonesimulator")));
}

TEST(SimulatorScreenParse, BlocksHeadersAndFields)
{
    // Five headers yield three screens. Block 3 is dropped for its zero size, and its indented
    // header still ends block 2, which keeps "Cover". In block 4 the unindented line closes the
    // block, so the indented size after it belongs to nothing. Block 5 mixes tabs, CRLF and field
    // names in other cases.
    const QString output = "Some preamble: ignored\n"
                           "(1) iPhone 17 Pro:\n"
                           "    Screen ID: 1\n"
                           "    Device Name: iPhone 17 Pro\n"
                           "    Unique ID: a:b\n"
                           "    Screen Type: Integrated\n"
                           "    Pixel Size: {1206, 2622}\n"
                           "(2) Other:\n"
                           "    Device Name: Cover\n"
                           "    screen id: x7\n"
                           "    Pixel Size: 300,400\n"
                           "  (3) nested header:\n"
                           "      Device Name: Broken\n"
                           "      Pixel Size: {0, 0}\n"
                           "(4) Closed early:\n"
                           "    Device Name: Early\n"
                           "Pixel Size: {10, 10}\n"
                           "    Pixel Size: {10, 10}\n"
                           "(5) Last:\r\n"
                           "\tDevice  Name: two spaces\r\n"
                           "\tdevice name: Last\r\n"
                           "\tName:\r\n"
                           "\tScreen Type: INTEGRATED\r\n"
                           "\tPixel Size: {1179, x, 2556}";
    const auto screens = SimulatorScreen::parse(output);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0],
        (SimulatorScreen { 1, "iPhone 17 Pro", "iPhone 17 Pro", QString("a:b"), "Integrated", { 1206, 2622 } }));
    // The id "x7" is not a number and stays unset; a missing screen type is an empty text.
    EXPECT_EQ(screens[1], (SimulatorScreen { std::nullopt, "Cover", "Cover", std::nullopt, "", { 300, 400 } }));
    // The empty "Name:" line is kept as an empty name, while blocks without that line take the
    // device name. "Device  Name" with two spaces is not recognised.
    EXPECT_EQ(screens[2], (SimulatorScreen { std::nullopt, "", "Last", std::nullopt, "INTEGRATED", { 1179, 2556 } }));

    const auto integrated = SimulatorScreen::integratedScreens(output);
    // The type is compared without regard to case, so "INTEGRATED" passes.
    ASSERT_EQ(integrated.size(), 2u);
    EXPECT_EQ(integrated[1].deviceName, "Last");
    EXPECT_TRUE(SimulatorScreen::parse("").empty());
    // Fields before the first header are ignored.
    EXPECT_TRUE(SimulatorScreen::parse("Device Name: x\nPixel Size: 1,1").empty());
}

TEST(SimulatorScreenParse, HeaderAndPixelSizeRules)
{
    // A header needs digits in the parentheses and some text before the colon.
    for (const auto &[line, header] :
        std::vector<std::pair<QString, bool>> { { "(1) x:", true }, { "(12) any text:", true }, { "(1):", false },
            { "() x:", false }, { "(a) x:", false }, { "1) x:", false } })
        EXPECT_EQ(SimulatorScreen::isBlockHeader(line), header) << line.toStdString();
    using Size = std::optional<std::pair<qint64, qint64>>;
    // Braces are optional. Parts between commas that are not numbers are skipped, and exactly two
    // positive numbers must remain, so "{1179, x, 2556}" passes and "{1, 2, 3}" does not.
    for (const auto &[value, size] : std::vector<std::pair<QString, Size>> {
             { "{1179, 2556}", std::pair { 1179, 2556 } }, { "1179,2556", std::pair { 1179, 2556 } },
             { "{1179, x, 2556}", std::pair { 1179, 2556 } }, { "{0, 2556}", std::nullopt }, { "{1179}", std::nullopt },
             { "{1, 2, 3}", std::nullopt }, { "1179 x 2556", std::nullopt } })
        EXPECT_EQ(SimulatorScreen::parsePixelSize(value), size) << value.toStdString();
}

TEST(SimulatorScreenDark, ThresholdTransparencyAndUnreadableFiles)
{
    QTemporaryDir dir;
    // Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a lambda that returns a value.
    auto write = [&](const QString &name, QImage image) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    };
    QImage black(4, 3, QImage::Format_ARGB32);
    // The limit is inclusive: channels of 2 are dark at threshold 2. A single pixel with blue 3 in
    // the far corner is enough to make the image count as lit.
    black.fill(QColor(2, 2, 2));
    QImage oneBlue = black;
    oneBlue.setPixelColor(3, 2, QColor(0, 0, 3));
    // White with alpha 0 cannot be seen, so it counts as dark.
    QImage clear(4, 3, QImage::Format_ARGB32);
    clear.fill(QColor(255, 255, 255, 0));
    EXPECT_EQ(SimulatorScreen::isAllDark(write("black.png", black), 2), true);
    EXPECT_EQ(SimulatorScreen::isAllDark(write("blue.png", oneBlue), 2), false);
    EXPECT_EQ(SimulatorScreen::isAllDark(write("clear.png", clear), 2), true);
    // A missing or undecodable file gives no answer, which callers can tell apart from "not dark".
    EXPECT_EQ(SimulatorScreen::isAllDark(dir.filePath("missing.png"), 2), std::nullopt);
    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a png");
    // Closing flushes the text to disk before the file is read.
    junk.close();
    EXPECT_EQ(SimulatorScreen::isAllDark(junk.fileName(), 2), std::nullopt);
}

TEST(SimulatorScreenChoice, LargestLitScreenEarliestAmongEquals)
{
    // The first two screens have the same area, 100 x 200 = 20000, so the earlier one must win.
    // The flag in the pairs below means dark; a dark screen loses even with an area of 1000000.
    const SimulatorScreen a { 1, "A", "A", std::nullopt, "Integrated", { 100, 200 } };
    const SimulatorScreen b { 2, "B", "B", std::nullopt, "Integrated", { 200, 100 } };
    const SimulatorScreen big { 3, "Big", "Big", std::nullopt, "Integrated", { 1000, 1000 } };
    EXPECT_EQ(SimulatorScreen::largestNonDark({}), std::nullopt);
    EXPECT_EQ(SimulatorScreen::largestNonDark({ { a, true }, { b, true } }), std::nullopt);
    EXPECT_EQ(SimulatorScreen::largestNonDark({ { a, false }, { b, false } }), a);
    EXPECT_EQ(SimulatorScreen::largestNonDark({ { a, false }, { big, true } }), a);
    EXPECT_EQ(SimulatorScreen::largestNonDark({ { a, false }, { big, false } }), big);
}
