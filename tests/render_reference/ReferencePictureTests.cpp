// Pictures drawn through the real export path at full size, compared with the reference
// pictures in tests/data/reference. scripts/update-reference-pictures writes them anew.
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VXSelection.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXModelInstance.h"
#include "platform/Scheduler.h"
#include "tests/render_reference/ReferencePictureSupport.h"
#include "tests/support/ReferenceImage.h"

#include <QMimeData>
#include <QPainter>

using namespace ReferencePictureSupport;
using TestSupport::matchesReference;

namespace {

std::shared_ptr<VXArtboard> board(QSize pixels, VXArtboardBackgroundStyle background,
    std::vector<VXTextBlock> texts = {}, const std::optional<QUuid> &parent = std::nullopt)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Board");
    init.size = { float(pixels.width() / exportPixelsPerMeter), float(pixels.height() / exportPixelsPerMeter) };
    init.sequenceIndex = 1;
    init.backgroundStyle = std::move(background);
    init.textBlocks = std::move(texts);
    if (parent) {
        init.parentID = parent;
        init.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
    }
    return VXArtboard::make(std::move(init));
}

// A text block whose glyphs are `pixels` high at full size: a layout point is two pixels.
VXTextBlock text(const QString &string, const QString &family, FontWeight weight, double pixels, double topPercent)
{
    VXTextBlock block = VXTextBlock::makeDefault(QStringLiteral("Title"), 0, string);
    block.fontFamily = family;
    block.weight = weight;
    block.sizePt = pixels / 2;
    block.color = Color::black();
    block.paddingTop = topPercent;
    block.sidePaddingMode = VXSidePaddingMode::uniform;
    block.paddingSides = 2;
    return block;
}

} // namespace

// Glyphs on both sides of the 64 pixels above which Qt draws outlines instead of cached
// glyphs, in a regular and a bold face of two shipped families. Each board is sized to its
// text, so the large cases stay small pictures.
TEST_F(ReferencePictures, TextAtEveryGlyphSizeInTwoFamiliesAndTwoWeights)
{
    struct Face {
        QString family;
        FontWeight weight;
    };
    const Face faces[]
        = { { QStringLiteral("DejaVu Sans"), FontWeight::regular }, { QStringLiteral("DejaVu Sans"), FontWeight::bold },
              { QStringLiteral("Liberation Serif"), FontWeight::regular },
              { QStringLiteral("Liberation Serif"), FontWeight::bold } };
    const int sizes[] = { 12, 24, 40, 64, 65, 100, 160, 300 };

    std::vector<std::shared_ptr<VXArtboard>> boards;
    std::vector<QString> names;
    std::vector<int> pixelSizes;
    for (const Face &face : faces) {
        for (const int pixels : sizes) {
            const QSize size(std::max(120, int(1.7 * pixels) + 40), std::max(80, int(1.4 * pixels) + 40));
            boards.push_back(board(size, VXArtboardBackgroundStyle::color(Color::white()),
                { text(QStringLiteral("Ag"), face.family, face.weight, pixels, 2000.0 / size.height()) }));
            names.push_back(QStringLiteral("text/%1-%2-%3")
                                .arg(slug(face.family), face.weight == FontWeight::bold ? "bold" : "regular")
                                .arg(pixels));
            pixelSizes.push_back(pixels);
        }
    }
    const QList<QImage> pictures = exportBoards({ boards.begin(), boards.end() });
    ASSERT_EQ(pictures.size(), qsizetype(boards.size()));
    for (size_t i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // Whatever the references hold: two glyphs this high ink a good part of their box.
        const int pixels = pixelSizes[i];
        EXPECT_GT(inkInside(pictures[int(i)], pictures[int(i)].rect()), pixels * pixels / 6) << "the text is drawn";
        EXPECT_TRUE(matchesReference(pictures[int(i)], names[i]));
    }
}

// A wrapping headline over its subtitle, a headline with a stroke and a shadow, and a
// gradient and an image background.
TEST_F(ReferencePictures, HeadlinesWithTheirStylesAndBackgrounds)
{
    const QSize headlineSize(760, 640);
    VXTextBlock title
        = text(QStringLiteral("Plan your day in seconds"), QStringLiteral("DejaVu Sans"), FontWeight::bold, 80, 6);
    title.color = Color::white();
    VXTextBlock subtitle = text(
        QStringLiteral("Lists, reminders and notes"), QStringLiteral("DejaVu Sans"), FontWeight::regular, 40, 40);
    subtitle.role = QStringLiteral("Subtitle");
    subtitle.color = Color::rgba(0.9, 0.9, 1, 0.85);
    const auto headline = board(headlineSize,
        VXArtboardBackgroundStyle::linearGradient(Color::rgba(0.36, 0.25, 0.85), Color::rgba(0.12, 0.64, 0.79)),
        { title, subtitle });

    const QSize styledSize(640, 300);
    VXTextBlock styled = text(QStringLiteral("Glow"), QStringLiteral("Liberation Serif"), FontWeight::bold, 160, 10);
    styled.color = Color::rgba(1, 0.85, 0.2);
    styled.textStrokes = { VXTextStroke { Color::rgba(0.8, 0.1, 0.1), 3 } };
    styled.textShadows = { VXTextShadow { Color::rgba(0, 0, 0, 0.6), 6, 4, 4 } };
    const auto stroked = board(styledSize, VXArtboardBackgroundStyle::color(Color::rgba(0.95, 0.95, 0.9)), { styled });

    QImage pattern(64, 64, QImage::Format_RGB32);
    pattern.fill(QColor(30, 90, 160));
    {
        QPainter painter(&pattern);
        painter.fillRect(0, 0, 32, 32, QColor(240, 200, 60));
        painter.fillRect(32, 32, 32, 32, QColor(240, 200, 60));
    }
    const QString patternPath = folder.filePath(QStringLiteral("pattern.png"));
    ASSERT_TRUE(pattern.save(patternPath, "PNG"));
    const QSize imageSize(300, 400);
    const auto pictured = board(imageSize,
        VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile(patternPath)), FillMode::fill),
        { text(QStringLiteral("Image"), QStringLiteral("DejaVu Sans"), FontWeight::bold, 70, 10) });

    const QList<QImage> pictures = exportBoards({ headline, stroked, pictured });
    ASSERT_EQ(pictures.size(), 3);

    // The subtitle sits under the headline's second line, never across it.
    const QRect titleBox = drawnBox(*headline, headline->textBlocks()[0], headlineSize);
    const QRect subtitleBox = drawnBox(*headline, headline->textBlocks()[1], headlineSize);
    EXPECT_GT(titleBox.height(), 2 * 80) << "the headline wraps to two lines";
    EXPECT_LT(titleBox.height(), 3 * 80);
    EXPECT_FALSE(titleBox.intersects(subtitleBox));
    EXPECT_GT(inkInside(pictures[0], titleBox), 80 * 80) << "the headline is drawn";
    EXPECT_GT(inkInside(pictures[0], subtitleBox), 40 * 40) << "the subtitle is drawn";

    EXPECT_TRUE(matchesReference(pictures[0], QStringLiteral("headline/two-lines-and-subtitle")));
    EXPECT_TRUE(matchesReference(pictures[1], QStringLiteral("headline/stroke-and-shadow")));
    EXPECT_TRUE(matchesReference(pictures[2], QStringLiteral("background/image-fill")));
}

// A German variant whose headline is translated exports another headline than its base,
// and nothing else differs.
TEST_F(ReferencePictures, ALanguageVariantDrawsItsOwnHeadline)
{
    const QSize size(560, 320);
    const auto base = board(size, VXArtboardBackgroundStyle::color(Color::white()),
        { text(QStringLiteral("Hello"), QStringLiteral("DejaVu Sans"), FontWeight::bold, 110, 10) });
    VXTextBlock translated = base->textBlocks()[0];
    translated.translatedString = QStringLiteral("Hallo");
    const auto german = board(size, VXArtboardBackgroundStyle::color(Color::white()), { translated }, base->id());

    const QList<QImage> pictures = exportBoards({ base, german });
    ASSERT_EQ(pictures.size(), 2);
    const QRect box
        = drawnBox(*base, base->textBlocks()[0], size).united(drawnBox(*german, german->textBlocks()[0], size));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NE(pictures[0].copy(box), pictures[1].copy(box)) << "the translated headline is drawn";
    EXPECT_GT(inkInside(pictures[1], box), 110 * 110);
    EXPECT_TRUE(matchesReference(pictures[0], QStringLiteral("variant/base")));
    EXPECT_TRUE(matchesReference(pictures[1], QStringLiteral("variant/german")));
}

// A built-in picture as a board's background, stored by its name as the background picker
// and the agent's design_set_background store it, under a white title: drawn on the canvas
// and in the export when it is new, on a copy pasted from it, and once the document was saved
// and opened, when the package carries its own copy of the picture.
TEST_F(ReferencePictures, ABuiltInBackgroundIsDrawnNewAndAfterTheDocumentIsReopened)
{
    const QSize size(300, 650);
    VXTextBlock title
        = text(QStringLiteral("Your day, planned"), QStringLiteral("DejaVu Sans"), FontWeight::bold, 44, 8);
    title.color = Color::white();
    const auto made = board(size,
        VXArtboardBackgroundStyle::image(ImageRef::bundle(QStringLiteral("background-pano-1")), FillMode::fill),
        { title });
    const QRect titleBox = drawnBox(*made, made->textBlocks()[0], size);
    ASSERT_FALSE(titleBox.isEmpty());

    const auto document = GlimmetDocument::makeNew();
    document->viewModel()->appendArtboards({ made });
    // Copied and pasted as the user does, through the clipboard.
    const auto coordinator = UndoCoordinator::make(document->viewModel(), { Scheduler::mainThread(), {}, {} });
    document->viewModel()->assignSelection({ VXSelection::artboard(made->id()) });
    QMimeData pasteboard;
    coordinator->copySelectedArtboards(pasteboard);
    coordinator->pasteArtboards(pasteboard);
    ASSERT_EQ(document->viewModel()->artboards().size(), 2u);
    const auto pasted = document->viewModel()->artboards().back();
    ASSERT_NE(pasted->id(), made->id());

    const QString package = folder.filePath(QStringLiteral("Built-in background.glimmet"));
    document->saveAs(package);
    const auto reopened = GlimmetDocument::open(package);
    const auto back = reopened->viewModel()->artboard(made->id());
    ASSERT_TRUE(back);
    const auto *image = back->backgroundStyle().asImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->ref.url()) << "the package keeps its own copy of the picture";

    const std::pair<const char *, std::shared_ptr<VXArtboard>> cases[]
        = { { "new", made }, { "pasted", pasted }, { "reopened", back } };
    for (const auto &[when, artboard] : cases) {
        SCOPED_TRACE(when);
        const QList<QImage> pictures = exportBoards({ artboard });
        ASSERT_EQ(pictures.size(), 1);
        const QImage exported = pictures[0].convertToFormat(QImage::Format_RGB32);
        // The picture averages a light lilac; white on white would hide the title.
        const QColor mean = exported.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
        EXPECT_LT(mean.lightness(), 235) << mean.name().toStdString();
        EXPECT_GT(mean.blue(), mean.green()) << mean.name().toStdString();
        EXPECT_GT(inkInside(exported, titleBox), titleBox.height() * 4) << "the white title shows";
        EXPECT_TRUE(matchesReference(exported, QStringLiteral("background/built-in-export")));

        // Compared at a fixed size: the canvas keeps its pictures at the width it shows them.
        const QImage canvas = canvasPicture(artboard, size, titleBox)
                                  .convertToFormat(QImage::Format_RGB32)
                                  .scaled(size / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_TRUE(matchesReference(canvas, QStringLiteral("background/built-in-canvas"), { 8, 0.01 }));
    }
    reopened->close();
    document->close();
}

// A wide picture behind a row of two screenshots: each board shows its own part of it,
// cut once for the canvas and the export alike.
TEST_F(ReferencePictures, APanoramaSpreadOverARowOfScreenshots)
{
    // Bands across the picture and a diagonal, so a slice cut from the wrong place, mirrored
    // or stretched shows.
    QImage wide(860, 400, QImage::Format_RGB32);
    {
        QPainter painter(&wide);
        const QColor bands[] = { QColor(230, 90, 60), QColor(240, 200, 60), QColor(60, 170, 110), QColor(40, 120, 220),
            QColor(130, 70, 200) };
        for (int band = 0; band < 5; ++band)
            painter.fillRect(band * 172, 0, 172, 400, bands[band]);
        painter.setPen(QPen(QColor(20, 20, 30), 14));
        painter.drawLine(0, 400, 860, 0);
    }
    const QString widePath = folder.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide.save(widePath, "PNG"));
    const auto screenshot = [&](qint64 index) {
        VXArtboard::Init init;
        init.name = QStringLiteral("Screen %1").arg(index);
        init.size = { float(200 / exportPixelsPerMeter), float(400 / exportPixelsPerMeter) };
        init.sizePresetID = QStringLiteral("app_store_iphone");
        init.sequenceIndex = index;
        init.backgroundStyle
            = VXArtboardBackgroundStyle::image(ImageRef::fromUrl(QUrl::fromLocalFile(widePath)), FillMode::fill);
        return VXArtboard::make(std::move(init));
    };
    const auto first = screenshot(1);
    const auto second = screenshot(2);

    const QList<QImage> pictures = exportBoards({ first, second });
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_TRUE(matchesReference(pictures[0], QStringLiteral("background/panorama-row-1")));
    EXPECT_TRUE(matchesReference(pictures[1], QStringLiteral("background/panorama-row-2")));
}

// A phone with a callout whose solid ring magnifies part of its screen.
TEST_F(ReferencePictures, ACalloutRingOverADevice)
{
    QImage screen(258, 559, QImage::Format_RGB32);
    screen.fill(QColor(245, 245, 250));
    {
        QPainter painter(&screen);
        for (int row = 0; row < 12; ++row)
            painter.fillRect(20, 30 + row * 44, 218, 24, row % 2 ? QColor(40, 120, 220) : QColor(230, 90, 60));
    }
    const QString screenPath = folder.filePath(QStringLiteral("screen.png"));
    ASSERT_TRUE(screen.save(screenPath, "PNG"));

    VXCallout callout;
    callout.sourceRect = QRectF(0.1, 0.3, 0.8, 0.12);
    // The crop the inspector writes when a callout is made.
    const QString cropPath = folder.filePath(QStringLiteral("crop.png"));
    ASSERT_TRUE(screen.copy(QRect(26, 168, 206, 67)).save(cropPath, "PNG"));
    callout.imageURL = QUrl::fromLocalFile(cropPath);
    callout.borderStyle = VXCalloutBorderStyle::solid;
    callout.borderColor = Color::rgba(1, 0.8, 0);
    callout.borderWidth = 0.004f;
    callout.scale = 1.3f;
    VXModelInstance::Properties properties;
    properties.assetName = QStringLiteral("iPhone15ProMax");
    properties.screenImageURL = QUrl::fromLocalFile(screenPath);
    properties.callouts = { callout };
    const auto artboard = board({ 400, 720 }, VXArtboardBackgroundStyle::color(Color::rgba(0.15, 0.15, 0.2)));
    artboard->setModels({ std::make_shared<VXModelInstance>(std::move(properties)) });

    const QList<QImage> pictures = exportBoards({ artboard });
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(matchesReference(pictures[0], QStringLiteral("device/callout-ring"), { 8, 0.01 }));
}
