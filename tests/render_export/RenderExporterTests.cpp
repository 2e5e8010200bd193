#include "model/core/VXArtboard.h"
#include "render/VXRenderExporter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<VXArtboard> artboard(
    const QString &name, std::optional<QString> preset = std::nullopt, std::optional<QString> purpose = std::nullopt)
{
    VXArtboard::Init init;
    init.name = name;
    init.sizePresetID = std::move(preset);
    init.assetPurpose = std::move(purpose);
    init.size = { 0.01f, 0.01f };
    return VXArtboard::make(std::move(init));
}

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(RenderExporter, PresetSubfolders)
{
    const VXRenderExporter exporter;
    struct Case {
        std::optional<QString> preset;
        std::optional<QString> purpose;
        std::optional<QString> folder;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt, std::nullopt },
        { QStringLiteral("app_store_iphone"), std::nullopt, QStringLiteral("iPhone 6.9\u2033 for App Store") },
        { QStringLiteral("app_store_iphone_duo_closed"), std::nullopt, QStringLiteral("iPhone Duo") },
        { QStringLiteral("app_store_ipad"), std::nullopt, QStringLiteral("iPad for App Store (13\u2033)") },
        { QStringLiteral("app_store_header"), std::nullopt, QStringLiteral("App Store Creative Assets/Header") },
        { QStringLiteral("app_store_search_results"), std::nullopt,
            QStringLiteral("App Store Creative Assets/Search Results") },
        { QStringLiteral("no_such_preset"), std::nullopt, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preset.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(exporter.presetSubfolder(*artboard(QStringLiteral("A"), c.preset, c.purpose)), c.folder);
    }
    EXPECT_EQ(VXRenderExporter::replacingReservedCharacters(QStringLiteral("A/B: C")), QStringLiteral("A_B_ C"));
    EXPECT_EQ(VXRenderExporter::replacingReservedCharacters(QStringLiteral("a:/b")), QStringLiteral("a__b"));
}

TEST(RenderExporter, CreatesEveryNeededFolderOnce)
{
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("out/export"));
    const VXRenderExporter exporter;
    exporter.createPresetSubfolders(destination,
        { artboard(QStringLiteral("H"), QStringLiteral("app_store_header")),
            artboard(QStringLiteral("P"), QStringLiteral("app_store_iphone")),
            artboard(QStringLiteral("Q"), QStringLiteral("app_store_iphone")), artboard(QStringLiteral("R")) });
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/App Store Creative Assets/Header")).isDir());
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/iPhone 6.9\u2033 for App Store")).isDir());
    EXPECT_EQ(QDir(destination).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);

    const QString blocked = dir.filePath(QStringLiteral("file"));
    touch(blocked);
    EXPECT_THROW(exporter.createPresetSubfolders(blocked + QStringLiteral("/x"), {}), ExportFileError);
}

TEST(RenderExporter, FileNames)
{
    const VXRenderExporter exporter;
    VXArtboard::Init base;
    base.name = QStringLiteral("Home");
    base.sequenceIndex = 1;
    const auto home = VXArtboard::make(base);
    EXPECT_EQ(exporter.fileName(*home, {}, std::nullopt), QStringLiteral("base-1-Home.png"));
    EXPECT_EQ(
        exporter.fileName(*home, QStringLiteral("shot"), QStringLiteral("fr")), QStringLiteral("shot-fr-1-Home.png"));

    VXArtboard::Init variant = base;
    variant.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
    EXPECT_EQ(exporter.fileName(*VXArtboard::make(variant), {}, QStringLiteral("fr")), QStringLiteral("de-1-Home.png"));
    variant.variation = VXVariation { VXVariationKind::tone, QStringLiteral("dark") };
    EXPECT_EQ(exporter.fileName(*VXArtboard::make(variant), {}, std::nullopt), QStringLiteral("base-1-Home.png"));

    // Nothing a document or a caller supplies can reach another folder.
    VXArtboard::Init hostile;
    hostile.name = QStringLiteral("../../etc/passwd");
    hostile.variation = VXVariation { VXVariationKind::language, QStringLiteral("../..") };
    const QString name = exporter.fileName(*VXArtboard::make(hostile), QStringLiteral("a/b"), std::nullopt);
    EXPECT_FALSE(name.contains(QLatin1Char('/')));
    EXPECT_EQ(name, QStringLiteral("a_b-.._..-.._.._etc_passwd.png"));

    VXArtboard::Init blank;
    blank.name = QStringLiteral("  \n");
    EXPECT_EQ(exporter.fileName(*VXArtboard::make(blank), {}, std::nullopt), QStringLiteral("base-Artboard.png"));
}

TEST(RenderExporter, LengthLimitCountsDecomposedUnits)
{
    EXPECT_EQ(VXRenderExporter::truncatedPNGName(QString(300, QLatin1Char('a'))).size(), 251);
    EXPECT_EQ(
        VXRenderExporter::truncatedPNGName(QString(247, QLatin1Char('a'))), QString(247, QLatin1Char('a')) + ".png");
    const QString accented(200, QChar(0x00E9));
    EXPECT_EQ(VXRenderExporter::truncatedPNGName(accented), QString(123, QChar(0x00E9)) + ".png");
    // A character is never split: a surrogate pair either stays whole or goes.
    const QString emoji = QString(246, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(VXRenderExporter::truncatedPNGName(emoji), QString(246, QLatin1Char('a')) + ".png");
}

TEST(RenderExporter, CollisionsTakeTheFirstFreeSuffixFromTwo)
{
    QTemporaryDir dir;
    const VXRenderExporter exporter;
    EXPECT_EQ(
        exporter.uniqueFileName(QStringLiteral("base-1-Home.png"), dir.path()), QStringLiteral("base-1-Home.png"));
    touch(dir.filePath(QStringLiteral("base-1-Home.png")));
    EXPECT_EQ(
        exporter.uniqueFileName(QStringLiteral("base-1-Home.png"), dir.path()), QStringLiteral("base-1-Home_2.png"));
    touch(dir.filePath(QStringLiteral("base-1-Home_2.png")));
    EXPECT_EQ(
        exporter.uniqueFileName(QStringLiteral("base-1-Home.png"), dir.path()), QStringLiteral("base-1-Home_3.png"));

    touch(dir.filePath(QStringLiteral("x.png")));
    for (int n = 2; n <= 999; ++n)
        touch(dir.filePath(QStringLiteral("x_%1.png").arg(n)));
    EXPECT_EQ(exporter.uniqueFileName(QStringLiteral("x.png"), dir.path()), QStringLiteral("x.png"));
}

TEST(RenderExporter, WritesPlainOrFlattenedImages)
{
    QTemporaryDir dir;
    const VXRenderExporter exporter;
    QImage image(6, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    exporter.writeImage(image, plain, false);
    EXPECT_TRUE(QImage(plain).hasAlphaChannel());

    const QString flat = dir.filePath(QStringLiteral("flat.png"));
    exporter.writeImage(image, flat, true);
    const QImage written(flat);
    EXPECT_FALSE(written.hasAlphaChannel());
    EXPECT_EQ(written.pixel(0, 0), qRgb(255, 255, 255));

    try {
        exporter.writePNG(image, dir.filePath(QStringLiteral("missing/x.png")));
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const ExportFileError &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("VXPNGExporter"));
        EXPECT_EQ(error.code(), 21);
    }
}
