/*
 * Checks which picture CatalogThumbnails gives for a template id: the one rendered into
 * ThumbnailCache or the PNG lying in the shipped folder. The two sources are filled with different
 * solid colours, so a single pixel tells which one answered. Each table row prepares the shipped
 * file, the cache entry and the loader's record, then puts the same questions to two subjects: one
 * over the cache that did the storing, one over a new cache on the same folder. A separate test
 * covers ids that would lead outside the folder or below it.
 */
#include "model/templates/GlimmetTemplateLoader.h"
#include "templates/CatalogThumbnails.h"
#include "templates/ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString current = QStringLiteral("0123456789abcdef");
const QString older = QStringLiteral("fedcba9876543210");
constexpr QRgb rendered = 0xffff0000;
constexpr QRgb shipped = 0xff0000ff;

QImage filled(QRgb color)
{
    QImage image(4, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

struct Case {
    const char *name;
    bool shippedFile;
    // Read only when shippedFile is true; rows without a shipped file hold true here to no effect.
    bool shippedDecodes;
    // The variant a thumbnail was rendered under: none, "" (the bare id) or a fingerprint.
    std::optional<QString> renderedUnder;
    // The fingerprint the loader recorded; none: the template is not recorded.
    std::optional<QString> recorded;
    // Kept apart from image because the two can disagree: a shipped file that does not decode
    // still counts as a thumbnail, yet yields no image.
    bool has;
    std::optional<QRgb> image;
};

class CatalogThumbnailsTest : public ::testing::Test
{
protected:
    // The order of these members matters: the later initialisers use the earlier ones, and the
    // temporary folder is destroyed last, after the objects working in it.
    QTemporaryDir root;
    QString shippedFolder = root.filePath("Thumbnails");
    ThumbnailCache cache { root.filePath("TemplateCache") };
    GlimmetTemplateLoader loader;
    CatalogThumbnails thumbnails { cache, loader, shippedFolder };

    void SetUp() override { QDir().mkpath(shippedFolder); }
    void ship(const QString &name, bool decodes) const
    {
        // The asserts below return only from this helper, so a calling test runs on after a
        // failure here.
        const QString path = shippedFolder + "/" + name;
        if (decodes) {
            ASSERT_TRUE(filled(shipped).save(path, "PNG"));
            return;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A PNG signature with no valid chunk after it: the file exists and looks like a PNG, but
        // loading it fails.
        file.write("\x89PNG\r\n\x1a\nbroken");
    }
};

class CatalogThumbnailSources : public CatalogThumbnailsTest, public ::testing::WithParamInterface<Case>
{
};

} // namespace

TEST_P(CatalogThumbnailSources, FindsTheRenderedThumbnailOfTheCurrentVersionElseTheShippedOne)
{
    const Case &c = GetParam();
    const QString id = QStringLiteral("glimmet-minimal-0");
    if (c.shippedFile)
        ship(id + ".png", c.shippedDecodes);
    // Tests for presence, not for text: an empty string is present and stores the image under the
    // bare id, while no value stores nothing.
    if (c.renderedUnder)
        cache.store(filled(rendered), id, c.renderedUnder->isEmpty() ? std::nullopt : c.renderedUnder);
    if (c.recorded)
        loader.setRecords({}, { { id, *c.recorded } });
    // A fresh cache reads only the files, as after a restart.
    ThumbnailCache reread { root.filePath("TemplateCache") };
    CatalogThumbnails afterRestart { reread, loader, shippedFolder };
    for (CatalogThumbnails *subject : { &thumbnails, &afterRestart }) {
        EXPECT_EQ(subject->hasThumbnail(id), c.has);
        const auto image = subject->image(id);
        // Stops before the pixel check, which would otherwise dereference an empty expectation.
        ASSERT_EQ(image.has_value(), c.image.has_value());
        if (image) {
            EXPECT_EQ(image->pixel(0, 0), *c.image);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogThumbnailSources,
    ::testing::Values(Case { "both: the rendered one wins", true, true, current, current, true, rendered },
        Case { "only shipped", true, true, std::nullopt, current, true, shipped },
        Case { "only rendered", false, true, current, current, true, rendered },
        Case { "not recorded: the bare id", false, true, QString(), std::nullopt, true, rendered },
        Case { "recorded: the bare id is not its thumbnail", false, true, QString(), current, false, std::nullopt },
        Case {
            "the template changed: the shipped one until rendered again", true, true, older, current, true, shipped },
        Case { "the template changed, nothing shipped", false, true, older, current, false, std::nullopt },
        Case { "neither", false, true, std::nullopt, current, false, std::nullopt },
        Case { "a shipped file that does not decode", true, false, std::nullopt, current, true, std::nullopt }),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "both: the rendered one
        // wins" becomes "both__the_rendered_one_wins". Row names must stay distinct after this.
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(CatalogThumbnailsTest, AnIdThatIsNoPlainFileNameHasNoShippedThumbnail)
{
    // Both files exist, so "../Thumbnails/x" and "sub/y" would be found if the id were simply
    // joined to the folder; the refusal has to come from the id itself.
    ship("x.png", true);
    QDir().mkpath(shippedFolder + "/sub");
    ship("sub/y.png", true);
    for (const QString id : { "../Thumbnails/x", "sub/y", "", ".", "..", "sub\\y" }) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(thumbnails.bundledPath(id));
        EXPECT_FALSE(thumbnails.hasThumbnail(id));
        EXPECT_FALSE(thumbnails.image(id));
    }
    EXPECT_EQ(thumbnails.bundledPath("x"), shippedFolder + "/x.png");
}
