/*
 * Checks the designs, images and announcement that ship with the program, together with the
 * classes that load them. The design test reads the real resources folder, while the library test
 * writes small SVG files to a temporary folder so that ids and colours are known. Thumbnail and
 * image loading return futures, and the tests run a ManualScheduler until these finish. That lets
 * them look at the state before, during and after a load.
 */
#include "backgrounds/BackgroundImageProvider.h"
#include "backgrounds/DynamicBackgroundBaker.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/FeatureAnnouncement.h"
#include "platform/FileLocations.h"
#include "platform/ManualScheduler.h"
#include "platform/ProductLinks.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ShippedDesigns, EveryDesignLoadsComposesAndCoversTheFormat)
{
    const auto designs = DynamicBackgroundDesign::loadAll(FileLocations::resources());
    // A lower bound, so designs can be added without touching this test.
    ASSERT_GE(designs.size(), 8u);
    // These sets and flags gather over all the designs. No single design has to use every feature,
    // but the shipped set together must, and that is what the checks after the loop ask.
    QSet<QString> generators;
    QSet<QString> properties;
    bool linear = false;
    bool radial = false;
    bool stroked = false;
    bool unnamedGroup = false;
    for (const auto &design : designs) {
        EXPECT_FALSE(design.colorRows.empty()) << design.id.toStdString();
        for (const auto &slot : design.generatorSlots)
            generators.insert(slot.generator);
        for (const auto &prop : design.props) {
            properties.insert(prop.name);
            // Both ends of the range are inclusive, so a default may sit exactly on a limit.
            EXPECT_LE(prop.range.lower, prop.defaultValue) << prop.key.toStdString();
            EXPECT_GE(prop.range.upper, prop.defaultValue) << prop.key.toStdString();
        }
        for (const auto &row : design.colorRows)
            unnamedGroup |= row.group == "Group";
        linear |= design.sourceText.contains("<linearGradient");
        radial |= design.sourceText.contains("<radialGradient");
        // The # matters: it matches strokes given as a hex colour and passes over stroke="none".
        stroked |= design.sourceText.contains("stroke=\"#");
        // Render returns a variant, so holding a QImage is the sign of success. Each design is
        // drawn from its own default recipe, at a small size that keeps the loop quick.
        const auto rendered = DynamicBackgroundBaker::render(defaultRecipe(design), design, { 96, 48 });
        EXPECT_TRUE(std::holds_alternative<QImage>(rendered)) << design.id.toStdString();
    }
    EXPECT_TRUE(generators.contains("waves"));
    EXPECT_TRUE(generators.contains("grain"));
    for (const char *name : { "count", "height", "softness", "amount" })
        EXPECT_TRUE(properties.contains(name)) << name;
    EXPECT_TRUE(linear && radial && stroked && unnamedGroup);
}

TEST(DynamicBackgroundLibrary, PublishesAllThumbnailsAtOnce)
{
    QTemporaryDir root;
    // The 2000 × 1000 rect gives the design a 2:1 shape, and the grain rect brings in seeded
    // noise, which the comparison of two libraries below depends on.
    const QString svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"2000\" height=\"1000\" fill=\"%1\"/>"
                        "<rect data-gm-generator=\"grain\" data-gm-amount=\"0.5\"/></svg>";
    // QFile does not create folders, hence mkpath first. The ASSERT leaves only this lambda: after
    // a failed open the test itself carries on.
    const auto write = [&](const QString &relative, const QString &text) {
        QDir().mkpath(QFileInfo(root.filePath(relative)).path());
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    // Two files in different folders give the same id, "first". Both are kept as designs, and the
    // different fills tell them apart.
    write("a/dynamic-first.svg", svg.arg("#FF0000"));
    write("b/dynamic-first.svg", svg.arg("#0000FF"));
    write("b/dynamic-second.svg", svg.arg("#00FF00"));

    auto scheduler = std::make_shared<ManualScheduler>();
    auto library = std::make_shared<DynamicBackgroundLibrary>(root.path(), scheduler);
    ASSERT_EQ(library->designs().size(), 3u);
    const auto first = library->design("first");
    ASSERT_TRUE(first);
    // With a duplicated id, lookup returns the earlier design in the list.
    EXPECT_EQ(*first, library->designs().front());
    EXPECT_FALSE(library->design("missing"));
    EXPECT_FALSE(library->isLoading());

    auto done = library->loadThumbnails();
    // Loading is reported as soon as the call returns, before the scheduler has run anything, and
    // no partial result can be seen.
    EXPECT_TRUE(library->isLoading());
    EXPECT_TRUE(library->thumbnails().empty());
    // No event loop runs here, so the test has to run the scheduler itself until the future
    // finishes.
    while (!done.isFinished())
        scheduler->runPending();
    EXPECT_FALSE(library->isLoading());
    // Thumbnails are stored by id, so the three designs leave two entries.
    ASSERT_EQ(library->thumbnails().size(), 2u);
    const QImage &thumbnail = library->thumbnails().at("first");
    // The longer side becomes 512 and the 2:1 shape is kept, which gives 256 for the other.
    EXPECT_EQ(thumbnail.size(), QSize(512, 256));

    // Grain from the default seed: a second library draws the same pixels.
    auto again = std::make_shared<DynamicBackgroundLibrary>(root.path(), scheduler);
    auto doneAgain = again->loadThumbnails();
    while (!doneAgain.isFinished())
        scheduler->runPending();
    EXPECT_EQ(again->thumbnails().at("second"), library->thumbnails().at("second"));

    QTemporaryDir empty;
    auto none = std::make_shared<DynamicBackgroundLibrary>(empty.path(), scheduler);
    // With no designs the future is already finished when returned, without a turn of the
    // scheduler, so a caller is never left waiting on an empty folder.
    EXPECT_TRUE(none->loadThumbnails().isFinished());
    EXPECT_FALSE(none->isLoading());
    EXPECT_TRUE(none->designs().empty());
}

TEST(FeatureAnnouncement, AnnouncesShapesUntilDismissed)
{
    const auto &current = FeatureAnnouncement::current();
    // Stops the test here if there is no announcement, as the lines below dereference it.
    ASSERT_TRUE(current);
    EXPECT_EQ(current->id, "shapes-2026");
    EXPECT_EQ(current->title, "Add shapes to your artboards");
    EXPECT_EQ(current->systemImage, "square.on.circle");
    EXPECT_EQ(current->assetImage, "WhatsNew");
    ASSERT_TRUE(current->learnMoreURL);
    EXPECT_EQ(current->learnMoreURL->scheme(), "https");
    // The host is compared with the shipped change log link and not with a literal, so the two
    // must move together.
    EXPECT_EQ(current->learnMoreURL->host(), ProductLinks::shipped().url(ProductLinks::Link::ChangeLog)->host());
    EXPECT_EQ(current->learnMoreURL->path(), "/changelog");
    EXPECT_EQ(current->learnMoreURL->query(), "utm_source=macapp");
    EXPECT_TRUE(FeatureAnnouncement::isOffered(current, ""));
    // The second argument is matched against the announcement's id, so a later announcement with a
    // new id would be offered again.
    EXPECT_FALSE(FeatureAnnouncement::isOffered(current, "shapes-2026"));
    EXPECT_FALSE(FeatureAnnouncement::isOffered(std::nullopt, ""));
}

TEST(ShippedImages, ListPanoramasThenBackgroundsByNumber)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    auto provider = std::make_shared<BackgroundImageProvider>(FileLocations::resources(), scheduler);
    auto done = provider->load();
    while (!done.isFinished())
        scheduler->runPending();
    QStringList listed;
    for (const auto &image : provider->images()) {
        listed << image.name + "=" + image.displayName;
        // Each image needs a thumbnail and a size that is not zero once the load has finished.
        EXPECT_TRUE(image.thumbnail && image.pixelWidth && image.pixelHeight) << image.id.toStdString();
    }
    // Order counts as well as content: panoramas come first, then the backgrounds, each group by
    // number. Adding or renaming a shipped image means changing this list.
    EXPECT_EQ(listed,
        (QStringList { "background-pano-1=Panorama 1", "background-pano-2=Panorama 2", "background-pano-3=Panorama 3",
            "preset-bg-1=Background 1", "preset-bg-2=Background 2", "preset-bg-3=Background 3",
            "preset-bg-4=Background 4", "preset-bg-5=Background 5", "preset-bg-6=Background 6" }));
    // The static path list must name the same panoramas, in the same order, as the loaded images.
    // Folder and extension are stripped before comparing.
    QStringList panoramas;
    for (const QString &path : BackgroundImageProvider::builtInPanoramaPaths())
        panoramas << QFileInfo(path).completeBaseName();
    EXPECT_EQ(panoramas, (QStringList { "background-pano-1", "background-pano-2", "background-pano-3" }));
}
