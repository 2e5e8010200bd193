/*
 * Pins how the registry finds template packages on disk, turns their names into identifiers and
 * settles clashes between them. The tests write package folders through the shared fixture, then
 * either call refresh() and read the installed map or ask for the built-in templates directly.
 * Packages have to be written before that call, since the result reflects the folders at that
 * moment.
 */
#include "TemplatePackageFixture.h"
#include "platform/FileLocations.h"

#include <QDir>

namespace {

struct IDCase {
    const char *filename;
    const char *id;
};

class TemplateIDs : public ::testing::TestWithParam<IDCase>
{
};

// Drops the keys and returns the templates in key order, that is by identifier, so a caller that
// compares filenames has to sort them first.
std::vector<InstalledTemplate> values(const std::map<QString, InstalledTemplate> &map)
{
    std::vector<InstalledTemplate> all;
    for (const auto &[id, templ] : map)
        all.push_back(templ);
    return all;
}

using InstalledTemplateRegistryTest = TemplatePackageFixture;

} // namespace

TEST_P(TemplateIDs, FollowTheFileName)
{
    EXPECT_EQ(InstalledTemplateRegistry::templateID(QString::fromUtf8(GetParam().filename)),
        QString::fromUtf8(GetParam().id));
}

// Letters are lower-cased, a space or underscore becomes a hyphen and other punctuation is
// dropped, so "App_Store Set (Dark)" gives "app-store-set-dark". Runs are neither collapsed nor
// trimmed: the two spaces in "--a  b__" give two hyphens. The two accented spellings stay
// different because no Unicode normalisation takes place.
INSTANTIATE_TEST_SUITE_P(Names, TemplateIDs,
    ::testing::Values(IDCase { "Clean Light", "clean-light" }, IDCase { "App_Store Set (Dark)", "app-store-set-dark" },
        IDCase { "Café Bold", "café-bold" }, IDCase { "Cafe\xcc\x81 Bold", "cafe\xcc\x81-bold" }, IDCase { "!!!", "" },
        IDCase { "--a  b__", "--a--b--" }, IDCase { "Ελληνικά 2", "ελληνικά-2" }));

TEST_F(InstalledTemplateRegistryTest, AUserPackageOverridesAShippedOneOfTheSameIdentifier)
{
    writePackage(shippedFolder(), "Clean Light.glimmet", nlohmann::json::array({ artboard("A") }));
    writePackage(shippedFolder(), "Bold.glimmet", nlohmann::json::array({ artboard("A") }));
    const QString mine = writePackage(userFolder(), "Clean Light.glimmet", nlohmann::json::array({ artboard("A") }));
    registry->refresh();
    const auto &installed = registry->installedTemplates();
    // Three packages were written but they share two identifiers, so the user's copy replaces the
    // shipped one instead of standing beside it.
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(installed.at("clean-light").source, TemplateSource::user);
    EXPECT_EQ(installed.at("clean-light").url, mine);
    EXPECT_EQ(installed.at("clean-light").filename, "Clean Light");
    EXPECT_EQ(installed.at("bold").source, TemplateSource::bundled);
}

TEST_F(InstalledTemplateRegistryTest, OnlyFoldersNamedExactlyDotGlimmetWithADocumentCount)
{
    const auto records = nlohmann::json::array({ artboard("A") });
    writePackage(userFolder(), "Good.glimmet", records);
    writePackage(userFolder(), "Y.GLIMMET", records);
    writePackage(userFolder(), "!!!.glimmet", records);
    // A leading dot does not hide a package in the user folder, unlike in the search of the
    // resources tree.
    writePackage(userFolder(), ".Hidden.glimmet", records);
    QDir().mkpath(userFolder() + "/Notes.glimmet");
    writeFile(userFolder() + "/X.glimmet", "not a folder");
    registry->refresh();
    QStringList found;
    for (const auto &templ : values(registry->installedTemplates()))
        found << templ.filename;
    found.sort();
    EXPECT_EQ(found, (QStringList { "!!!", ".Hidden", "Good" }));
    EXPECT_EQ(registry->installedTemplates().count(""), 1u);
}

TEST_F(InstalledTemplateRegistryTest, TwoUserPackagesOfOneIdentifierKeepTheOneListedLater)
{
    const auto records = nlohmann::json::array({ artboard("A") });
    writePackage(userFolder(), "Clean Light.glimmet", records);
    // Both names reduce to "clean-light". A listing by name puts this one second whether or not
    // case counts, as a space sorts before an underscore.
    const QString later = writePackage(userFolder(), "clean_light.glimmet", records);
    registry->refresh();
    ASSERT_EQ(registry->installedTemplates().size(), 1u);
    EXPECT_EQ(registry->installedTemplates().at("clean-light").url, later);
}

TEST_F(InstalledTemplateRegistryTest, ThePrimaryShippedFolderWinsOverTheNestedOne)
{
    const auto records = nlohmann::json::array({ artboard("A") });
    const QString primary = writePackage(shippedFolder(), "Set.glimmet", records);
    writePackage(shippedFolder("Assets/Templates"), "Set.glimmet", records);
    writePackage(shippedFolder("Assets/Templates"), "Other.glimmet", records);
    // No refresh() comes first. On a clash the first folder wins here, the reverse of the rule
    // among packages within the user folder.
    const auto shipped = registry->builtInTemplates();
    ASSERT_EQ(shipped.size(), 2u);
    EXPECT_EQ(shipped[0].url, primary);
    EXPECT_EQ(shipped[1].id, "other");
}

TEST_F(InstalledTemplateRegistryTest, WithoutShippedFoldersTheResourcesTreeIsSearched)
{
    const auto records = nlohmann::json::array({ artboard("A") });
    writePackage(resources.filePath("Deep/Er"), "Found.glimmet", records);
    const QString outer = writePackage(resources.filePath("Other"), "Outer.glimmet", records);
    // A package nested in another must stay unfound: the search does not descend into a folder it
    // has accepted as a package.
    writePackage(outer, "Inner.glimmet", records);
    writePackage(resources.filePath(".hidden"), "Secret.glimmet", records);
    writePackage(resources.path(), ".Hidden.glimmet", records);
    QStringList found;
    for (const auto &templ : registry->builtInTemplates())
        found << templ.id;
    found.sort();
    EXPECT_EQ(found, (QStringList { "found", "outer" }));
}

TEST_F(InstalledTemplateRegistryTest, AMissingUserFolderIsCreatedAndYieldsNothing)
{
    QDir(userFolder()).removeRecursively();
    const QString folder = FileLocations::applicationSupport() + "/Glimmet/Templates";
    // Without this check a removal that missed the folder would let the test pass although
    // refresh() had created nothing.
    ASSERT_FALSE(QFileInfo::exists(folder));
    registry->refresh();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(registry->installedTemplates().empty());
}

TEST_F(InstalledTemplateRegistryTest, EveryRefreshTellsObservers)
{
    int told = 0;
    const auto watch = registry->registrar().observe(
        { "installedTemplates" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
            // Adds 1 for DidSet and 0 for another phase. Nothing on disk changes between the two
            // calls, so a total of 2 shows that an unchanged result is announced too, and before
            // refresh() returns.
            told += phase == ObservationRegistrar::Phase::DidSet;
        });
    registry->refresh();
    registry->refresh();
    EXPECT_EQ(told, 2);
}
