/*
 * Feeds canned simctl output to SimulatorCommands and its parsers, then checks the typed results,
 * summaries and error texts. In the fixture tests a rule pairs an argument pattern with an exit
 * code, stdout and stderr; FakeSimulator installs the rules and commands() points an invoker at
 * the fake's xcrun path. Rules must be installed before the command that relies on them runs.
 * List, launch, details and setter results are variants, with the value at index 0 and a
 * CommandError at index 1. The remaining tests call the parsers, record types and static helpers
 * directly.
 */
#include "CapturePrinters.h"
#include "FakeSimulator.h"
#include "capture/PropertyList.h"
#include "capture/SimctlList.h"
#include "capture/SimulatorCommands.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Separates the cases of the booted filter. U1 is booted, U2 is shut down, U3 is booted although
// unavailable, and U4 spells its state in lower case, which must not count. Two devices remain, U1
// and U3, and the tests below rely on that count and order.
const char *deviceListing = R"({"devices": {
  "com.apple.CoreSimulator.SimRuntime.iOS-17-5": [
    {"udid": "U1", "isAvailable": true, "state": "Booted", "name": "iPhone 15", "dataPath": "/x", "deviceTypeIdentifier": "t"},
    {"udid": "U2", "isAvailable": true, "state": "Shutdown", "name": "iPhone SE"},
    {"udid": "U3", "isAvailable": false, "availabilityError": "runtime profile not found", "state": "Booted", "name": "Old"},
    {"udid": "U4", "isAvailable": true, "availabilityError": null, "state": "booted", "name": "Cased"}
  ]}})";

// Three of the five entries must survive. Preferences is a System app, and "odd" holds an array
// where the type should be a plain word, so both are dropped. The others differ in their names:
// zeta has a display name, alpha just a CFBundleName, aaa neither. They are listed out of the
// expected order, so the sorting is exercised too.
const char *appListing = R"({
    "com.apple.Preferences" =     {
        ApplicationType = System;
        CFBundleDisplayName = Settings;
    };
    "com.example.zeta" =     {
        ApplicationType = User;
        CFBundleDisplayName = "Zeta Notes";
        CFBundleShortVersionString = "2.1";
        Path = "/Users/me/Library/Developer/CoreSimulator/Devices/U1/data/Containers/Bundle/Application/X/Zeta.app";
        CFBundleIcons = { CFBundlePrimaryIcon = { CFBundleIconFiles = ( AppIcon60x60 ); }; };
    };
    "com.example.alpha" =     {
        ApplicationType = User;
        CFBundleName = Alpha;
    };
    "com.example.aaa" = { ApplicationType = User; };
    "com.example.odd" = { ApplicationType = ( User ); };
})";

// ASSERT_TRUE needs a void function and returns from this helper alone: after a failed open the
// test is marked as failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    // Leaving the scope closes and flushes the file, so the bytes can be read as soon as the
    // helper returns.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// GoogleTest builds a new fixture for each test, so rules and devices added to the fake do not
// carry over.
class SimulatorQueriesTest : public ::testing::Test
{
protected:
    // The environment belongs to the whole process, so the variable is removed again in TearDown
    // and does not leak into the plain TEST cases.
    void SetUp() override { qputenv("APP_SANDBOX_CONTAINER_ID", "test"); }
    void TearDown() override { qunsetenv("APP_SANDBOX_CONTAINER_ID"); }
    // Builds a new SimulatorCommands on each call. Consecutive calls in a test are linked through
    // the fake and its files, not through members of the object.
    SimulatorCommands commands() const { return SimulatorCommands({ SimctlInvoker(fake.xcrunPath()) }); }
    FakeSimulator fake;
};

} // namespace

TEST(SimctlListDecoding, BootedFilterAndStrictFields)
{
    const auto list = SimctlList::decode(deviceListing);
    // Stops here on failure, because the lines below dereference the optional.
    ASSERT_TRUE(list);
    const auto booted = list->bootedDevices();
    ASSERT_EQ(booted.size(), 2u);
    EXPECT_EQ(booted[0].second.udid, "U1");
    // The state alone decides: U3 is kept although it is not available.
    EXPECT_EQ(booted[1].second.udid, "U3");
    EXPECT_FALSE(booted[1].second.isAvailable);
    // Index 3 is U4 in the unfiltered list. Its JSON null must read the same as a missing key.
    EXPECT_EQ(list->devices[0].second[3].availabilityError, std::nullopt);
    // An empty "devices" object is a valid listing without devices, whereas the first bad input
    // below lacks the key and fails.
    EXPECT_TRUE(SimctlList::decode(R"({"devices": {}})")->bootedDevices().empty());

    // The bad inputs are a missing "devices" key, a device without isAvailable, a numeric udid and
    // text that is not JSON. One faulty device makes the whole decode fail; it is not skipped.
    for (const char *bad :
        { R"({})", R"({"devices": {"r": [{"udid": "U", "state": "Booted", "name": "n"}]}})",
            R"({"devices": {"r": [{"udid": 5, "isAvailable": true, "state": "Booted", "name": "n"}]}})", "not json" }) {
        // Declared inside the loop, so a message left by an earlier input cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(SimctlList::decode(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SimulatorRecords, EqualityAndHashFollowEveryField)
{
    AppInfo a { "com.x" };
    AppInfo b = a;
    EXPECT_EQ(a, b);
    // Equal records must hash alike. The hashes of unequal records are not compared, since they
    // may collide.
    EXPECT_EQ(qHash(a), qHash(b));
    b.isLoadingLocalizations = true;
    EXPECT_NE(a, b);
    // A path that was never set reads "N/A"; the app listing test expects the same for alpha,
    // which has no Path.
    EXPECT_EQ(a.pathOnSimulator, "N/A");
    SimulatorInfo s { "U", "n" };
    SimulatorInfo t = s;
    t.isPlistAccessible = true;
    EXPECT_NE(s, t);
}

TEST_F(SimulatorQueriesTest, BootedSimulatorsAndSummary)
{
    // U1 is the one device created in the fake, so its device.plist can be reached and that of U3
    // cannot.
    fake.addDevice("U1");
    // Exit code 0 together with text on stderr still counts as success; the text becomes the
    // closing note of the summary.
    fake.installDirect({ FakeSimulator::rule({ "list", "devices", "-j" }, 0, deviceListing, "warn") });
    const auto result = commands().listBootedSimulators(fake.xcodePath(), fake.developerFolder());
    // The extra parentheses keep the commas of the template arguments from splitting the macro
    // argument.
    ASSERT_TRUE((std::holds_alternative<std::pair<std::vector<SimulatorInfo>, QString>>(result)));
    const auto &[simulators, summary] = std::get<0>(result);
    ASSERT_EQ(simulators.size(), 2u);
    EXPECT_EQ(simulators[0].runtimeIdentifier, "com.apple.CoreSimulator.SimRuntime.iOS-17-5");
    EXPECT_TRUE(simulators[0].isPlistAccessible);
    EXPECT_FALSE(simulators[1].isPlistAccessible);
    EXPECT_EQ(simulators[0].devicePlistPath, fake.developerFolder() + "/CoreSimulator/Devices/U1/device.plist");
    // Pins the whole text. The availabilityError part appears for U3 and is left out for U1, which
    // has none.
    EXPECT_EQ(summary,
        "Found 2 booted simulator(s).\n"
        "iPhone 15 [U1] | com.apple.CoreSimulator.SimRuntime.iOS-17-5 | state=Booted | isAvailable=true\n"
        "Old [U3] | com.apple.CoreSimulator.SimRuntime.iOS-17-5 | state=Booted | isAvailable=false | "
        "availabilityError=runtime profile not found\n"
        "Note: simctl (stderr): warn");
}

TEST_F(SimulatorQueriesTest, BootedSimulatorsErrors)
{
    // An empty expected text selects the success branch in the loop, where kind is not looked at.
    struct Case {
        QJsonObject rule;
        QString expected;
        CommandError::Kind kind;
    };
    QJsonObject slow = FakeSimulator::rule({ "**" });
    // The fake's answer is held back for 10000 ms so that the command runs into its own timeout
    // first.
    slow["delayMs"] = 10000;
    // The expected texts are compared as prefixes, because the parse error continues with details
    // from the decoder. Its end is checked separately for the stderr text.
    const std::vector<Case> cases = {
        { FakeSimulator::rule({ "**" }, 0, R"({"devices": {}})"), "", CommandError::Kind::generalError },
        { FakeSimulator::rule({ "**" }, 2, "", "bad"), "Error running simctl list devices (Code: 2). Stderr: bad",
            CommandError::Kind::processFailed },
        { slow, "list devices timed out", CommandError::Kind::processFailed },
        { FakeSimulator::rule({ "**" }, 0, "{", "oops"),
            "Error parsing simctl output: ", CommandError::Kind::parsingFailed },
    };
    for (const Case &c : cases) {
        fake.installDirect({ c.rule });
        const auto result = commands().listBootedSimulators(fake.xcodePath(), fake.developerFolder());
        if (c.expected.isEmpty()) {
            ASSERT_EQ(result.index(), 0u);
            EXPECT_EQ(std::get<0>(result).second, "No booted simulators found.");
            continue;
        }
        ASSERT_EQ(result.index(), 1u);
        EXPECT_EQ(std::get<1>(result).kind, c.kind);
        EXPECT_TRUE(std::get<1>(result).message.startsWith(c.expected)) << std::get<1>(result).message.toStdString();
        if (c.kind == CommandError::Kind::parsingFailed) {
            EXPECT_TRUE(std::get<1>(result).message.endsWith("\nStderr: oops"));
        }
    }
    // The rule of the last case is still installed and would give a parsing error. Getting the
    // securityScope error instead shows that the missing folder takes precedence. The decltype
    // wraps the error in the function's own result type, so both sides compare as the same
    // variant.
    EXPECT_EQ(commands().listBootedSimulators(fake.xcodePath(), QString()),
        (decltype(commands().listBootedSimulators({}, {}))(CommandError::securityScope(
            "Error: Could not access Developer Folder. Please re-select it in Settings."))));
}

TEST_F(SimulatorQueriesTest, InstalledAppsFromTheOpenStepListing)
{
    fake.installDirect({ FakeSimulator::rule({ "listapps", "U1" }, 0, appListing) });
    const auto result = commands().listInstalledApps({ "U1", "iPhone 15" }, fake.xcodePath());
    // The streamed text is evaluated when the assertion fails. On success std::get<1> would throw,
    // as the variant then holds the list.
    ASSERT_EQ(result.index(), 0u) << ::testing::PrintToString(std::get<1>(result));
    const auto &[apps, summary] = std::get<0>(result);
    ASSERT_EQ(apps.size(), 3u);
    // Names sort by character code: "Alpha", "Zeta Notes", then "com.example.aaa", because a
    // lower-case c (99) follows an upper-case Z (90). Ignoring case would put aaa second.
    EXPECT_EQ(apps[0].id, "com.example.alpha");
    EXPECT_EQ(apps[0].bundleName, "Alpha");
    EXPECT_EQ(apps[0].pathOnSimulator, "N/A");
    EXPECT_EQ(apps[1].id, "com.example.zeta");
    EXPECT_EQ(apps[1].bundleName, "Zeta Notes");
    EXPECT_EQ(apps[1].version, "2.1");
    // Without a name the identifier sorts.
    EXPECT_EQ(apps[2].id, "com.example.aaa");
    EXPECT_EQ(apps[2].bundleName, std::nullopt);
    EXPECT_EQ(summary, "Found 3 app(s) on iPhone 15.");
}

TEST_F(SimulatorQueriesTest, InstalledAppsErrors)
{
    struct Case {
        QJsonObject rule;
        QString message;
    };
    // The first output is a well-formed list, but an array instead of a dictionary; the second
    // breaks off. With exit code 3, stderr is quoted as the details when there is any, and
    // otherwise stdout under its own label.
    const std::vector<Case> cases = {
        { FakeSimulator::rule({ "**" }, 0, "( a, b )"),
            "Error parsing app list for iPhone 15: Could not cast to expected dictionary format." },
        { FakeSimulator::rule({ "**" }, 0, "{ a = ", "e"), "Error parsing app list for iPhone 15: " },
        { FakeSimulator::rule({ "**" }, 3, "o"), "Error listing apps for iPhone 15 (Code: 3).\nDetails (stdout): o" },
        { FakeSimulator::rule({ "**" }, 3, "o", "e"), "Error listing apps for iPhone 15 (Code: 3).\nDetails: e" },
        { FakeSimulator::rule({ "**" }, 0, "{}", "note"), "" },
    };
    for (const Case &c : cases) {
        fake.installDirect({ c.rule });
        const auto result = commands().listInstalledApps({ "U1", "iPhone 15" }, fake.xcodePath());
        // An empty message marks the success case: no user apps is a valid answer, and stderr is
        // still passed on.
        if (c.message.isEmpty()) {
            ASSERT_EQ(result.index(), 0u);
            EXPECT_EQ(std::get<0>(result).second, "No user-installed apps found on iPhone 15.\nStderr: note");
            continue;
        }
        ASSERT_EQ(result.index(), 1u);
        EXPECT_TRUE(std::get<1>(result).message.startsWith(c.message)) << std::get<1>(result).message.toStdString();
    }
}

TEST_F(SimulatorQueriesTest, BundleDetailsLanguagesIconAndSimulatorLanguage)
{
    // The first language in the list, "de-DE", is the one reported as simulatorLanguage.
    fake.addDevice("U1", { "de-DE", "en" });
    const QString withFolders = fake.root() + "/A.app";
    for (const char *l : { "en", "de", "Base" })
        QDir().mkpath(withFolders + "/" + QString(l) + ".lproj");
    // A language found just inside an embedded framework counts as well, so "fr" joins "de" and
    // "en" in the sorted result, while "Base" is left out.
    QDir().mkpath(withFolders + "/Frameworks/Kit.framework/fr.lproj");
    writeFile(withFolders + "/Info.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIcons</key><dict>"
        "<key>CFBundlePrimaryIcon</key><dict><key>CFBundleIconName</key><string>AppIcon</string></dict></dict>"
        "</dict></plist>");
    // Both AppIcon files match the icon name in the plist, and the 30-byte one must win. Other.png
    // is larger but has the wrong name. The contents are not real images, so the bytes must be
    // handed through without decoding.
    writeFile(withFolders + "/AppIcon60x60@2x.png", QByteArray(10, 'a'));
    writeFile(withFolders + "/AppIcon60x60@3x.png", QByteArray(30, 'b'));
    writeFile(withFolders + "/Other.png", QByteArray(99, 'c'));
    // This bundle has no .lproj folders and takes its languages from CFBundleLocalizations, where
    // "Base" is dropped too. It names no icon, so the icon data stays unset.
    const QString withList = fake.root() + "/B.app";
    writeFile(withList + "/Info.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleLocalizations</key>"
        "<array><string>Base</string><string>fr</string></array></dict></plist>");

    // The first path ends in a line break, which must be trimmed from hostBundlePath. "com.c" has
    // no rule of its own and falls to the wildcard at the end.
    fake.installDirect({
        FakeSimulator::rule({ "get_app_container", "U1", "com.a", "app" }, 0, withFolders + "\n"),
        FakeSimulator::rule({ "get_app_container", "U1", "com.b", "app" }, 0, withList),
        FakeSimulator::rule({ "get_app_container", "U1", "com.none", "app" }, 0, "  \n", "gone"),
        FakeSimulator::rule({ "get_app_container", "**" }, 4, "", "No such app"),
    });
    const auto a = commands().loadAppBundleDetails("U1", "com.a", fake.xcodePath(), fake.developerFolder());
    ASSERT_EQ(a.index(), 0u) << ::testing::PrintToString(std::get<1>(a));
    EXPECT_EQ(std::get<0>(a).localizations, (QStringList { "de", "en", "fr" }));
    EXPECT_EQ(std::get<0>(a).iconPNGData, QByteArray(30, 'b'));
    EXPECT_EQ(std::get<0>(a).simulatorLanguage, "de-DE");
    EXPECT_EQ(std::get<0>(a).hostBundlePath, withFolders);

    const auto b = commands().loadAppBundleDetails("U1", "com.b", fake.xcodePath(), fake.developerFolder());
    ASSERT_EQ(b.index(), 0u);
    EXPECT_EQ(std::get<0>(b).localizations, QStringList { "fr" });
    EXPECT_EQ(std::get<0>(b).iconPNGData, std::nullopt);

    // Exit code 0 with nothing but whitespace gives no path, so it is reported as a failure, with
    // stderr as the details.
    const auto none = commands().loadAppBundleDetails("U1", "com.none", fake.xcodePath(), fake.developerFolder());
    EXPECT_EQ(none.index(), 1u);
    EXPECT_EQ(std::get<1>(none), CommandError::general("Failed to get app bundle path.\nDetails: gone"));
    const auto missing = commands().loadAppBundleDetails("U1", "com.c", fake.xcodePath(), fake.developerFolder());
    EXPECT_EQ(std::get<1>(missing),
        CommandError::general("simctl get_app_container failed (Code: 4).\nDetails: No such app"));
}

TEST_F(SimulatorQueriesTest, LaunchInALanguage)
{
    // A terminate that fails because the app is not running must not prevent the launch.
    fake.installDirect({
        FakeSimulator::rule({ "terminate", "**" }, 1, "", "not running"),
        FakeSimulator::rule(
            { "launch", "U1", "com.a", "-AppleLanguages", "(pt-BR)", "-AppleLocale", "pt_BR" }, 0, "com.a: 4242\n"),
        FakeSimulator::rule({ "launch", "U1", "com.a", "-AppleLanguages", "(de)", "-AppleLocale", "de_DE" }, 0),
        FakeSimulator::rule({ "launch", "**" }, 5, " out ", " err "),
    });
    // The language goes into parentheses unchanged and the locale takes an underscore, pt-BR to
    // pt_BR. The message shows the tag in capitals and the output trimmed.
    EXPECT_EQ(commands().launchApp("com.a", "U1", "pt-BR", fake.xcodePath()),
        (CommandResult<QString>(QString("Successfully launched in PT-BR. Output: com.a: 4242"))));
    // This rule sets no stdout, and the message then says OK.
    EXPECT_EQ(commands().launchApp("com.a", "U1", "de", fake.xcodePath()),
        (CommandResult<QString>(QString("Successfully launched in DE. Output: OK"))));
    // No specific rule covers Korean, so the launch wildcard answers. Both streams are trimmed and
    // quoted.
    EXPECT_EQ(commands().launchApp("com.a", "U1", "ko", fake.xcodePath()),
        (CommandResult<QString>(
            CommandError::processFailed("Error launching in KO (Code: 5).\nError: err\nOutput: out"))));
    // Three outcomes: "ja" gains a region, "zh-Hans" just swaps its hyphen, and "it" is returned
    // as it is.
    EXPECT_EQ(SimulatorCommands::launchLocale("ja"), "ja_JP");
    EXPECT_EQ(SimulatorCommands::launchLocale("zh-Hans"), "zh_Hans");
    EXPECT_EQ(SimulatorCommands::launchLocale("it"), "it");
}

TEST_F(SimulatorQueriesTest, UIStateAndSetters)
{
    QJsonObject slow = FakeSimulator::rule({ "ui", "*", "appearance", "light" });
    slow["delayMs"] = 10000;
    fake.installDirect({
        FakeSimulator::rule({ "ui", "U1", "appearance" }, 0, "dark\n"),
        FakeSimulator::rule({ "ui", "U1", "content_size" }, 0, "extra-extra-large\n"),
        FakeSimulator::rule({ "status_bar", "U1", "list" }, 0,
            "Current Status Bar Overrides:\n=============================\nTime: 9:41\n"),
        FakeSimulator::rule({ "list", "devices", "-j" }, 1),
        FakeSimulator::rule({ "ui", "*", "appearance", "dark" }, 0),
        slow,
    });
    // The device list call exits with 1, yet the other fields are filled. One failed query leaves
    // its own field unset and does not spoil the rest.
    const auto state = commands().readUIState("U1", fake.xcodePath());
    EXPECT_EQ(state.appearance, SimulatorCommands::UIAppearance::dark);
    EXPECT_EQ(state.contentSize, SimulatorCommands::UIContentSize::extraExtraLarge);
    EXPECT_EQ(state.statusBarOverridesActive, true);
    EXPECT_EQ(state.runtimeName, std::nullopt);
    EXPECT_EQ(commands().setAppearance(SimulatorCommands::UIAppearance::dark, "U1", fake.xcodePath()).index(), 0u);
    EXPECT_EQ(commands().setAppearance(SimulatorCommands::UIAppearance::light, "U1", fake.xcodePath()),
        (CommandResult<QString>(CommandError::processFailed("Setting UI appearance timed out."))));
    // The call was recorded although it timed out, which shows the arguments it was started with.
    EXPECT_EQ(fake.directCalls().back().argv, (QStringList { "ui", "U1", "appearance", "light" }));

    EXPECT_EQ(SimulatorCommands::appearanceFromRaw("Dark"), std::nullopt);
    // The heading, the row of equal signs and blank lines do not count as overrides. A line with
    // other text does, even if an equal sign comes first after the tab.
    EXPECT_FALSE(SimulatorCommands::hasStatusBarOverrides("Current Status Bar Overrides:\n=====\n\n"));
    EXPECT_TRUE(SimulatorCommands::hasStatusBarOverrides("\t= x\n"));
}

TEST(SimulatorRuntimeNames, FromIdentifiers)
{
    // The tail "iOS-17-5" becomes "iOS 17.5": platform, then the numbers joined by dots. A part
    // that is not a number, or no version at all, gives no name.
    for (const auto &[id, name] : std::vector<std::pair<QString, std::optional<QString>>> {
             { "com.apple.CoreSimulator.SimRuntime.iOS-17-5", QString("iOS 17.5") },
             { "com.apple.CoreSimulator.SimRuntime.watchOS-10-2", QString("watchOS 10.2") },
             { "com.apple.CoreSimulator.SimRuntime.iOS-17-beta", std::nullopt },
             { "com.apple.CoreSimulator.SimRuntime.iOS", std::nullopt }, { "", std::nullopt } })
        EXPECT_EQ(SimulatorCommands::runtimeDisplayName(id), name) << id.toStdString();
}

TEST(PropertyLists, FormatsAndHostileInput)
{
    const auto openStep = PropertyList::parse("{ a = ( 1, \"two\" ); b = <0a0b>; \"c d\" = { }; }");
    ASSERT_TRUE(openStep);
    const QVariantMap m = openStep->toMap();
    EXPECT_EQ(m.value("a").toList().value(1).toString(), "two");
    // Hex digits between angle brackets are data: <0a0b> yields two bytes.
    EXPECT_EQ(m.value("b").toByteArray(), QByteArray("\x0a\x0b"));
    EXPECT_TRUE(m.contains("c d"));
    const auto xml = PropertyList::parse("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>7</integer>"
                                         "<true/></array></plist>");
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->toList().value(0).toLongLong(), 7);
    // Broken input must return nothing. The 10000 open brackets test deep nesting, which has to
    // end in a refusal instead of exhausting the stack. The binary header is followed by just two
    // bytes, and empty input is refused as well.
    for (const QByteArray &bad : { QByteArray("{ a = b "), QByteArray(10000, '('), QByteArray("<plist><dict>"),
             QByteArray("bplist00\x01\x02", 10), QByteArray() })
        EXPECT_FALSE(PropertyList::parse(bad)) << bad.left(20).toStdString();
}
