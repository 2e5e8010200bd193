/*
 * Checks a callout as a value, from equality and defaults through styling to the size test for
 * drawing, then the folder its images go to and the style kept in user defaults. The equality
 * tests alter one property of a copied sample at a time, so a failure points at that property. The
 * folder and defaults tests touch state shared by the whole process, an environment variable and a
 * defaults key, so they set it up first and restore or clear it afterwards.
 */
#include "model/core/JsonDecodingError.h"
#include "model/devices/CalloutStyleDefaults.h"
#include "model/devices/VXCallout.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

// The style stays at its defaults. Each call yields a new id, since the constructor makes one, so
// tests that need equal callouts copy one sample instead of calling this twice.
VXCallout sampleCallout()
{
    VXCallout c;
    c.screenRole = VXScreenRole::primary;
    c.sourceRect = QRectF(0.1, 0.2, 0.3, 0.25);
    c.imageURL = QUrl::fromLocalFile("/tmp/pic.png");
    c.positionOffset = { 0.01f, -0.02f };
    return c;
}

// Uses lstat, so a symbolic link is described itself and not its target. The mask keeps the set-id
// and sticky bits too, so a comparison with 0700 also fails when one of those is set. The -1 for a
// failed call cannot equal any masked mode.
int mode(const QString &path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Points the temporary directory at a folder of the test's own.
// A caches folder of the test's own.
class TemporaryCaches
{
public:
    TemporaryCaches()
        : m_saved(qgetenv("XDG_CACHE_HOME"))
    {
        // Both members are initialised before this body runs, so m_saved already holds the earlier
        // value when the variable is overwritten.
        qputenv("XDG_CACHE_HOME", m_dir.path().toUtf8());
    }
    // This body runs before m_dir is destroyed, so the variable stops naming the folder before the
    // folder is deleted.
    ~TemporaryCaches() { qputenv("XDG_CACHE_HOME", m_saved); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace

TEST(Callout, EqualityComparesColoursByTheirHexForm)
{
    VXCallout a = sampleCallout();
    VXCallout b = a;
    EXPECT_EQ(a, b);
    // 0.999 * 255 = 254.7 and 0.9995 * 255 = 254.9 both round to 255, or FF, which matches the
    // default white border.
    b.borderColor = Color::rgba(0.999, 1.0, 1.0, 0.9995);
    EXPECT_EQ(a, b) << "components that round to #FFFFFFFF are the same colour";
    // 0.99 * 255 = 252.45 rounds to 252, or FC, so the hex forms now differ.
    b.borderColor = Color::rgba(0.99, 1.0, 1.0, 1.0);
    EXPECT_NE(a, b);
}

TEST(Callout, EqualityIsExactOnNumbers)
{
    const VXCallout a = sampleCallout();
    // The height changed below grows by 1e-13, inside Qt's relative tolerance of about 1e-12 for
    // doubles, yet it is a different double.
    VXCallout b = a;
    // A fuzzy rectangle comparison would call these equal.
    b.sourceRect = QRectF(0.1, 0.2, 0.3, 0.25 + 1e-13);
    EXPECT_NE(a, b);

    b = a;
    b.positionOffset = { a.positionOffset.x, -0.0f };
    VXCallout c = a;
    c.positionOffset = { a.positionOffset.x, 0.0f };
    EXPECT_EQ(b, c) << "-0 equals 0";

    b = a;
    b.magnification = std::numeric_limits<float>::quiet_NaN();
    // Comparing the object with itself also rules out an identity shortcut in the operator, which
    // would report equality here.
    EXPECT_NE(b, b) << "a NaN equals nothing, not even itself";

    b = a;
    b.imageURL.reset();
    EXPECT_NE(a, b);
    b = a;
    // The id takes part in equality, so two callouts with the same content but separate ids
    // differ.
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
}

TEST(Callout, NewCalloutHasTheBuiltInStyle)
{
    const VXCallout c;
    EXPECT_FALSE(c.id.isNull());
    EXPECT_FLOAT_EQ(c.magnification, 0.005f);
    EXPECT_FLOAT_EQ(c.cornerRadius, 0.08f);
    EXPECT_EQ(c.borderStyle, VXCalloutBorderStyle::glow);
    EXPECT_EQ(c.borderColor, Color::white());
    EXPECT_FLOAT_EQ(c.borderWidth, 0.0018f);
    EXPECT_FLOAT_EQ(c.scale, 1.11f);
    EXPECT_EQ(c.positionOffset, (Float2 { 0, 0 }));
    EXPECT_NE(VXCallout().id, c.id);
}

TEST(Callout, ApplyingAStyleKeepsPlacementAndRaisesTheAltitudeToTheDeviceFloor)
{
    struct Case {
        const char *asset;
        float magnification;
        float expected;
    };
    // The floor depends on the asset: 0.0005 is raised to 0.04 on one device and to 0.001 on
    // another, while 0.05 and 0.002 are already high enough and pass unchanged. A NaN must end at
    // the floor too, which a plain maximum gives or misses depending on the order of its
    // arguments.
    const Case cases[]
        = { { "MacbookPro16", 0.0005f, 0.04f }, { "iPhone17ProMax", 0.0005f, 0.001f }, { "MacbookPro16", 0.05f, 0.05f },
              { "Generic", 0.002f, 0.002f }, { "iPhone17ProMax", std::numeric_limits<float>::quiet_NaN(), 0.001f } };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.asset);
        const VXCallout original = sampleCallout();
        VXCallout c = original;
        VXCallout::Style style;
        style.magnification = k.magnification;
        style.cornerRadius = 0.2f;
        style.scale = 2.0f;
        style.borderStyle = VXCalloutBorderStyle::solid;
        style.borderColor = Color::rgba(1, 0, 0);
        style.borderWidth = 0.01f;
        c.applyStyle(style, k.asset);
        EXPECT_FLOAT_EQ(c.magnification, k.expected);
        EXPECT_FLOAT_EQ(c.cornerRadius, 0.2f);
        EXPECT_FLOAT_EQ(c.scale, 2.0f);
        EXPECT_EQ(c.borderStyle, VXCalloutBorderStyle::solid);
        EXPECT_EQ(c.borderColor, Color::rgba(1, 0, 0));
        EXPECT_FLOAT_EQ(c.borderWidth, 0.01f);
        // What follows belongs to the callout and not to its style, so applying a style must leave
        // it as it was.
        EXPECT_EQ(c.id, original.id);
        EXPECT_EQ(c.sourceRect, original.sourceRect);
        EXPECT_EQ(c.imageURL, original.imageURL);
        EXPECT_EQ(c.positionOffset, original.positionOffset);
    }
}

TEST(Callout, CardsOfAThousandthOrLessAreNotDrawn)
{
    VXCallout c = sampleCallout();
    const Float2 plane { 0.07f, 0.15f };
    EXPECT_TRUE(c.isDrawable(plane));
    // The card is the source fraction times the plane size times the scale: 0.3 * 0.07 * 1.11 =
    // 0.02331.
    EXPECT_NEAR(c.cardSize(plane).x, 0.3 * 0.07 * 1.11, 1e-7);

    c.sourceRect.setWidth(0);
    // A zero width stays zero at a finite scale, but zero times infinity is NaN. The size test has
    // to come out false for NaN as well.
    for (float scale : { 1.0f, 1000.0f, std::numeric_limits<float>::infinity() }) {
        c.scale = scale;
        EXPECT_FALSE(c.isDrawable(plane)) << scale;
    }
    c = sampleCallout();
    c.scale = 1;
    c.sourceRect = QRectF(0, 0, 0.5, 0.5);
    // 0.5 * 0.002 * 1 gives a width of 0.001, right on the limit, while 0.0021 gives 0.00105 and
    // passes.
    EXPECT_FALSE(c.isDrawable({ 0.002f, 1 })) << "exactly 0.001 is not drawn";
    EXPECT_TRUE(c.isDrawable({ 0.0021f, 1 }));
}

TEST(CalloutBorderStyle, StringFormsAreExact)
{
    EXPECT_EQ(calloutBorderStyleFromString(u"liquidGlass"), VXCalloutBorderStyle::liquidGlass);
    // Case and spaces both count, and empty text is no style.
    for (const char *text : { "LiquidGlass", "liquidglass", "liquid Glass", " liquidGlass", "Glow", "" })
        EXPECT_FALSE(calloutBorderStyleFromString(QString::fromLatin1(text))) << text;
    const std::array<VXCalloutBorderStyle, 4> order { VXCalloutBorderStyle::none, VXCalloutBorderStyle::solid,
        VXCalloutBorderStyle::glow, VXCalloutBorderStyle::liquidGlass };
    EXPECT_EQ(allCalloutBorderStyles(), order);
    for (VXCalloutBorderStyle s : order)
        EXPECT_EQ(calloutBorderStyleFromString(toString(s)), s);
    // The hash of a style equals the hash of its string form, so renaming a string form changes
    // the hash too.
    EXPECT_EQ(qHash(VXCalloutBorderStyle::glow), qHash(QStringLiteral("glow")));
}

TEST(CalloutBorderStyle, JsonIsTheStringFormAndRejectsOthers)
{
    EXPECT_EQ(nlohmann::json(VXCalloutBorderStyle::liquidGlass), nlohmann::json("liquidGlass"));
    EXPECT_EQ(nlohmann::json("solid").get<VXCalloutBorderStyle>(), VXCalloutBorderStyle::solid);
    // A wrong spelling and a wrong JSON type must surface as the same exception, so callers need
    // to catch just one.
    EXPECT_THROW((void)nlohmann::json("Solid").get<VXCalloutBorderStyle>(), JsonDecodingError);
    EXPECT_THROW((void)nlohmann::json(3).get<VXCalloutBorderStyle>(), JsonDecodingError);
}

TEST(CalloutImages, FolderIsPrivateToTheUser)
{
    TemporaryCaches caches;
    const QString folder = VXCallout::imageFolder();
    EXPECT_EQ(folder, caches.path() + "/Glimmet/Working/Callouts");
    EXPECT_EQ(mode(folder), 0700);

    // A folder left open to everyone is closed again before use.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    EXPECT_EQ(VXCallout::imageFolder(), folder);
    EXPECT_EQ(mode(folder), 0700);

    const auto url = VXCallout::makeImageURL();
    ASSERT_TRUE(url);
    const QFileInfo file(url->toLocalFile());
    EXPECT_EQ(file.absolutePath(), folder);
    static const QRegularExpression name(
        "^callout-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png$");
    EXPECT_TRUE(name.match(file.fileName()).hasMatch()) << file.fileName().toStdString();
    // Names are made afresh on each call, so two images never share a path by design of the name.
    EXPECT_NE(VXCallout::makeImageURL(), url);
}

TEST(CalloutImages, ALinkPlantedInPlaceOfTheFolderIsRefused)
{
    TemporaryCaches caches;
    QTemporaryDir elsewhere;
    // A QTemporaryDir starts out as 0700, the mode the callout folder would be given. Widening it
    // to 0755 makes a change made through the link visible at the end.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
    // Just the parents are created, which leaves the last path component free for the link.
    ASSERT_TRUE(QDir().mkpath(caches.path() + "/Glimmet/Working"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), caches.path() + "/Glimmet/Working/Callouts"));
    EXPECT_TRUE(VXCallout::imageFolder().isEmpty());
    EXPECT_FALSE(VXCallout::makeImageURL());
    EXPECT_EQ(mode(elsewhere.path()), 0755) << "the link's target is left alone";
}

// Clears the key on both sides of each test, so every test starts with no saved style and leaves
// none behind.
class CalloutStyleDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override { UserDefaults::standard().remove(CalloutStyleDefaults::key); }
    void TearDown() override { UserDefaults::standard().remove(CalloutStyleDefaults::key); }
    // Writes raw bytes under the key without going through save(), which lets a test plant data
    // that save() would not produce.
    static void store(const char *json)
    {
        UserDefaults::standard().setValue(CalloutStyleDefaults::key, QByteArray(json));
    }
};

TEST_F(CalloutStyleDefaultsTest, SavedStyleLoadsBack)
{
    EXPECT_FALSE(CalloutStyleDefaults::load());
    VXCallout::Style style;
    style.magnification = 0.0123f;
    style.cornerRadius = 0.3f;
    style.scale = 1.7f;
    style.borderStyle = VXCalloutBorderStyle::liquidGlass;
    style.borderColor = Color::rgba(1, 0, 0, 0.5);
    style.borderWidth = 0.004f;
    CalloutStyleDefaults::save(style);

    const auto json
        = nlohmann::json::parse(UserDefaults::standard().dataValue(CalloutStyleDefaults::key).toStdString());
    EXPECT_EQ(json.at("borderStyle"), "liquidGlass");
    // The alpha 0.5 * 255 = 127.5 rounds to 128, or 80 in hex.
    EXPECT_EQ(json.at("borderColorHex"), "#FF000080");

    const auto loaded = CalloutStyleDefaults::load();
    ASSERT_TRUE(loaded);
    // The floats are compared exactly, so the JSON text must carry enough digits to restore each
    // one.
    EXPECT_EQ(loaded->magnification, style.magnification);
    EXPECT_EQ(loaded->cornerRadius, style.cornerRadius);
    EXPECT_EQ(loaded->scale, style.scale);
    EXPECT_EQ(loaded->borderStyle, style.borderStyle);
    // Colours are compared by hex because the stored alpha comes back as 128 / 255, about 0.502,
    // and not as 0.5.
    EXPECT_EQ(loaded->borderColor.hexKey(), style.borderColor.hexKey());
    EXPECT_EQ(loaded->borderWidth, style.borderWidth);
}

TEST_F(CalloutStyleDefaultsTest, UnknownStyleBecomesGlowAndBadColourWhite)
{
    // All the keys are present with the right JSON types. An unreadable style or colour is
    // replaced on its own, and the numbers beside it survive.
    store(R"({"magnification":0.01,"cornerRadius":0.1,"scale":1,"borderStyle":"sparkle",)"
          R"("borderColorHex":"not a colour","borderWidth":0.002})");
    const auto loaded = CalloutStyleDefaults::load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->borderStyle, VXCalloutBorderStyle::glow);
    EXPECT_EQ(loaded->borderColor, Color::white());
    EXPECT_FLOAT_EQ(loaded->magnification, 0.01f);
}

TEST_F(CalloutStyleDefaultsTest, DataThatDoesNotDecodeGivesNothing)
{
    // In turn: text that is no JSON, an array in place of an object, an object with keys left out,
    // and a number written as a string. Each makes the whole load fail, with no defaults filled
    // in.
    for (const char *json : { "not json", "[]", R"({"magnification":0.01})",
             R"({"magnification":"0.01","cornerRadius":0.1,"scale":1,"borderStyle":"glow",)"
             R"("borderColorHex":"#FFFFFFFF","borderWidth":0.002})" }) {
        store(json);
        EXPECT_FALSE(CalloutStyleDefaults::load()) << json;
    }
}

TEST_F(CalloutStyleDefaultsTest, AStyleJsonCannotHoldLeavesTheStoredOneInPlace)
{
    VXCallout::Style good;
    CalloutStyleDefaults::save(good);
    VXCallout::Style bad;
    bad.scale = std::numeric_limits<float>::quiet_NaN();
    // JSON has no form for NaN, so this save must write nothing. Otherwise the load below would
    // fail or return another scale.
    CalloutStyleDefaults::save(bad);
    const auto loaded = CalloutStyleDefaults::load();
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(loaded->scale, good.scale);
}
