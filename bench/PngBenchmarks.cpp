#include "bench/HandPlacedBoard.h"
#include "model/core/VXArtboard.h"
#include "platform/gui/ASCOpaquePNG.h"
#include "platform/png/PngWriter.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "render/export/VXLiveExportPipeline.h"
#include "tests/support/ImageOpacity.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/SampleBoards.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <vector>

namespace {

const QImage &board()
{
    static const QImage image = sampleBoard(SampleBackdrop::gradient);
    return image;
}

const QImage &glowBoard()
{
    static const QImage image = sampleBoard(SampleBackdrop::glow);
    return image;
}

const QImage &plainBoard()
{
    static const QImage image = plainPhoneBoard();
    return image;
}

const QImage &nearWhiteBoardImage()
{
    static const QImage image = nearWhiteBoard();
    return image;
}

// A board as the export writes it: the engine's own render of a phone with a screenshot,
// its lit and antialiased frame, over a white background with a headline; none without
// OpenGL.
const QImage &deviceBoard()
{
    static const QImage image = [] {
        if (!hasOpenGL())
            return QImage();
        constexpr QSize pixels(1290, 2796);
        HandPlacedBoard board(pixels);
        const DeviceModelLoadResult loaded = DeviceModelLibrary::load(QStringLiteral("iPhone15ProMax"));
        if (const auto *model = std::get_if<std::shared_ptr<Scene3DEntity>>(&loaded))
            board.root().addChild(*model);
        board.root().addChild(HandPlacedBoard::screenshotPlane(QColor(246, 246, 248)));
        if (!board.drawOnce())
            return QImage();
        QImage composed(pixels, QImage::Format_ARGB32_Premultiplied);
        composed.fill(Qt::white);
        QPainter painter(&composed);
        painter.drawImage(0, 0, board.picture());
        QFont headline(QStringLiteral("DejaVu Sans"));
        headline.setPixelSize(110);
        headline.setBold(true);
        painter.setFont(headline);
        painter.setPen(QColor(20, 20, 24));
        painter.drawText(QRectF(80, 150, 1130, 400), Qt::AlignCenter | Qt::TextWordWrap,
            QStringLiteral("Plan your week in seconds"));
        return composed;
    }();
    return image;
}

// Wall time, and as CPU time that of every thread of the process: the writer works on
// several, and on a busy machine the two tell waiting from working.
void timed(benchmark::internal::Benchmark *run)
{
    run->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime()->UseRealTime();
}

const QByteArray &encodedBoard()
{
    static const QByteArray data = std::get<QByteArray>(PngWriter::encode(board()));
    return data;
}

qint64 qtWriterBytes(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.write(image);
    return data.size();
}

// Qt's size for the same picture as RGB, as its own benchmarks write it, and whether ours
// is no larger, which the writer promises; measured after the timed loop, once a picture
// rather than once a repetition.
void reportAgainstQt(benchmark::State &state, const QImage &image, qint64 bytes)
{
    static std::map<qint64, qint64> sizes;
    auto known = sizes.find(image.cacheKey());
    if (known == sizes.end())
        known = sizes.emplace(image.cacheKey(), qtWriterBytes(image.convertToFormat(QImage::Format_RGB888))).first;
    const qint64 qtBytes = known->second;
    state.counters["bytes"] = double(bytes);
    state.counters["qtBytes"] = double(qtBytes);
    state.counters["noLarger"] = bytes <= qtBytes ? 1 : 0;
}

void encodeWithPngWriter(benchmark::State &state, const QImage &image, PngWriter::Options options = {})
{
    qint64 bytes = 0;
    for (auto _ : state) {
        auto encoded = PngWriter::encode(image, options);
        bytes = std::get<QByteArray>(encoded).size();
        benchmark::DoNotOptimize(bytes);
    }
    reportAgainstQt(state, image, bytes);
}

void BM_EncodeBoardWithPngWriter(benchmark::State &state)
{
    encodeWithPngWriter(state, board());
}
BENCHMARK(BM_EncodeBoardWithPngWriter)->Apply(timed);

void BM_EncodeGlowBoardWithPngWriter(benchmark::State &state)
{
    encodeWithPngWriter(state, glowBoard());
}
BENCHMARK(BM_EncodeGlowBoardWithPngWriter)->Apply(timed);

// A board with little on it, mostly a gradient, which one filter for a whole band coded
// a tenth larger than Qt's writer does.
void BM_EncodePlainBoardWithPngWriter(benchmark::State &state)
{
    encodeWithPngWriter(state, plainBoard());
}
BENCHMARK(BM_EncodePlainBoardWithPngWriter)->Apply(timed);

// A board that is nearly all white.
void BM_EncodeNearWhiteBoardWithPngWriter(benchmark::State &state)
{
    encodeWithPngWriter(state, nearWhiteBoardImage());
}
BENCHMARK(BM_EncodeNearWhiteBoardWithPngWriter)->Apply(timed);

// A full-size board of plain white, as a new document's first board exports: nearly
// every byte repeats the one before.
const QImage &whiteBoard()
{
    static const QImage image = [] {
        QImage white(1290, 2796, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        return white;
    }();
    return image;
}

void BM_EncodeWhiteBoardWithPngWriter(benchmark::State &state)
{
    encodeWithPngWriter(state, whiteBoard());
}
BENCHMARK(BM_EncodeWhiteBoardWithPngWriter)->Apply(timed);

// A phone drawn by the engine over white, whose shading one filter for a band codes worse.
void BM_EncodeDeviceBoardWithPngWriter(benchmark::State &state)
{
    if (deviceBoard().isNull()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    encodeWithPngWriter(state, deviceBoard());
}
BENCHMARK(BM_EncodeDeviceBoardWithPngWriter)->Apply(timed);

// The writer at other levels than its default for gradients, to see what each step of
// level costs and saves: on the board over glows, since flat artwork keeps its own level.
void BM_EncodeGlowBoardWithPngWriterAtLevel(benchmark::State &state)
{
    PngWriter::Options options;
    options.compressionLevel = int(state.range(0));
    encodeWithPngWriter(state, glowBoard(), options);
}
BENCHMARK(BM_EncodeGlowBoardWithPngWriterAtLevel)->Arg(3)->Arg(5)->Arg(6)->Apply(timed);

void encodeWithQImageWriter(benchmark::State &state, const QImage &image)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = qtWriterBytes(image);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

// The board as it comes (premultiplied ARGB): Qt writes it with an alpha channel.
void BM_EncodeBoardWithQImageWriterDefault(benchmark::State &state)
{
    encodeWithQImageWriter(state, board());
}
BENCHMARK(BM_EncodeBoardWithQImageWriterDefault)->Apply(timed);

// Opaque formats, so Qt writes RGB like our writer does and the comparison is fair.
void BM_EncodeBoardWithQImageWriterRgb888(benchmark::State &state)
{
    static const QImage rgb = board().convertToFormat(QImage::Format_RGB888);
    encodeWithQImageWriter(state, rgb);
}
BENCHMARK(BM_EncodeBoardWithQImageWriterRgb888)->Apply(timed);

void BM_EncodeBoardWithQImageWriterRgb32(benchmark::State &state)
{
    static const QImage rgb = board().convertToFormat(QImage::Format_RGB32);
    encodeWithQImageWriter(state, rgb);
}
BENCHMARK(BM_EncodeBoardWithQImageWriterRgb32)->Apply(timed);

void BM_EncodeGlowBoardWithQImageWriterRgb888(benchmark::State &state)
{
    static const QImage rgb = glowBoard().convertToFormat(QImage::Format_RGB888);
    encodeWithQImageWriter(state, rgb);
}
BENCHMARK(BM_EncodeGlowBoardWithQImageWriterRgb888)->Apply(timed);

void BM_EncodePlainBoardWithQImageWriterRgb888(benchmark::State &state)
{
    static const QImage rgb = plainBoard().convertToFormat(QImage::Format_RGB888);
    encodeWithQImageWriter(state, rgb);
}
BENCHMARK(BM_EncodePlainBoardWithQImageWriterRgb888)->Apply(timed);

void BM_EncodeNearWhiteBoardWithQImageWriterRgb888(benchmark::State &state)
{
    static const QImage rgb = nearWhiteBoardImage().convertToFormat(QImage::Format_RGB888);
    encodeWithQImageWriter(state, rgb);
}
BENCHMARK(BM_EncodeNearWhiteBoardWithQImageWriterRgb888)->Apply(timed);

void BM_EncodeWhiteBoardWithQImageWriterRgb888(benchmark::State &state)
{
    static const QImage rgb = whiteBoard().convertToFormat(QImage::Format_RGB888);
    encodeWithQImageWriter(state, rgb);
}
BENCHMARK(BM_EncodeWhiteBoardWithQImageWriterRgb888)->Apply(timed);

void BM_EncodeDeviceBoardWithQImageWriterRgb888(benchmark::State &state)
{
    if (deviceBoard().isNull()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    static const QImage rgb = deviceBoard().convertToFormat(QImage::Format_RGB888);
    encodeWithQImageWriter(state, rgb);
}
BENCHMARK(BM_EncodeDeviceBoardWithQImageWriterRgb888)->Apply(timed);

// A picture against Qt's writer on the same pixels, as RGB where they are opaque as ours
// writes them, else with alpha: after the timed loop both writers take turns a round at a
// time, so that a load that comes and goes weighs on both alike, and the medians give the
// speed ratio (Qt's time over ours) and the size ratio (our bytes over Qt's).
void encodeAgainstQt(benchmark::State &state, const QImage &image)
{
    const QImage qtInput
        = image.convertToFormat(TestSupport::isOpaque(image) ? QImage::Format_RGB888 : QImage::Format_ARGB32);
    qint64 bytes = 0;
    for (auto _ : state) {
        auto encoded = PngWriter::encode(image);
        bytes = std::get<QByteArray>(encoded).size();
        benchmark::DoNotOptimize(bytes);
    }
    std::vector<double> ours;
    std::vector<double> qts;
    qint64 qtBytes = 0;
    QElapsedTimer spent;
    spent.start();
    while (ours.size() < 11 || (spent.elapsed() < 300 && ours.size() < 1000)) {
        QElapsedTimer round;
        round.start();
        benchmark::DoNotOptimize(PngWriter::encode(image));
        ours.push_back(double(round.nsecsElapsed()));
        round.restart();
        qtBytes = qtWriterBytes(qtInput);
        qts.push_back(double(round.nsecsElapsed()));
    }
    const auto median = [](std::vector<double> &values) {
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    const double ourMedian = median(ours);
    const double qtMedian = median(qts);
    state.counters["us"] = ourMedian / 1e3;
    state.counters["qtUs"] = qtMedian / 1e3;
    state.counters["speedRatio"] = qtMedian / ourMedian;
    state.counters["bytes"] = double(bytes);
    state.counters["qtBytes"] = double(qtBytes);
    state.counters["sizeRatio"] = double(bytes) / double(qtBytes);
}

// Every reference picture of the export tests, decoded as it is.
void encodeReferencePicture(benchmark::State &state, const QString &path)
{
    const QImage image(path);
    if (image.isNull()) {
        state.SkipWithError("cannot read the picture");
        return;
    }
    encodeAgainstQt(state, image);
}

const bool referencePicturesRegistered = [] {
    const QString folder = QString::fromUtf8(GLIMMET_REFERENCE_PICTURES);
    QStringList paths;
    QDirIterator files(folder, { QStringLiteral("*.png") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.push_back(files.next());
    paths.sort();
    for (const QString &path : paths) {
        const std::string name = "BM_EncodeReferencePicture/" + path.mid(folder.size() + 1).chopped(4).toStdString();
        benchmark::RegisterBenchmark(
            name.c_str(), [path](benchmark::State &state) { encodeReferencePicture(state, path); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.1)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    }
    return true;
}();

// Full-size boards (the 6.3-inch iPhone's 1206 × 2622) of each built-in background picture,
// as the app exports them, read back from the files the export wrote: the panorama's soft
// glows and the stripes' diagonal edges coded larger than Qt's writer does them.
const QStringList builtInBackgrounds
    = { QStringLiteral("background-pano-1"), QStringLiteral("background-pano-2"), QStringLiteral("background-pano-3"),
          QStringLiteral("preset-bg-1"), QStringLiteral("preset-bg-2"), QStringLiteral("preset-bg-3"),
          QStringLiteral("preset-bg-4"), QStringLiteral("preset-bg-5"), QStringLiteral("preset-bg-6") };

QCoro::Task<QStringList> exportInto(
    std::shared_ptr<RenderEngine> engine, VXLiveExportPipeline::Artboards artboards, QString folder)
{
    VXLiveExportPipeline::ExportOptions options;
    options.languageCode = QStringLiteral("en");
    co_return co_await engine->liveExport()->exportArtboards(std::move(artboards), std::move(folder), options);
}

// By background, in the order above; empty without OpenGL or when the export failed.
const std::vector<QImage> &exportedBoards()
{
    static const std::vector<QImage> pictures = []() -> std::vector<QImage> {
        if (!hasOpenGL())
            return {};
        VXLiveExportPipeline::Artboards artboards;
        for (int i = 0; i < builtInBackgrounds.size(); ++i) {
            VXArtboard::Init init;
            init.name = builtInBackgrounds[i];
            init.sizePresetID = QStringLiteral("app_store_iphone_medium");
            init.size = { 1206.0f / 800, 2622.0f / 800 };
            init.position = { float(i) * 2.0f, 0, 0 };
            init.sequenceIndex = i + 1;
            init.backgroundStyle
                = VXArtboardBackgroundStyle::image(ImageRef::bundle(builtInBackgrounds[i]), FillMode::fill);
            artboards.push_back(VXArtboard::make(std::move(init)));
        }
        QTemporaryDir folder;
        QStringList files;
        {
            const auto engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
            engine->setApplicationActivity([] { return true; });
            try {
                files = QCoro::waitFor(exportInto(engine, std::move(artboards), folder.path()));
            } catch (...) {
                return {};
            }
        }
        QCoreApplication::sendPostedEvents();
        RenderEngineService::discardParked();
        QCoreApplication::sendPostedEvents();
        std::vector<QImage> read;
        for (const QString &file : files)
            read.push_back(QImageReader(file).read());
        if (read.size() != size_t(builtInBackgrounds.size()))
            return {};
        return read;
    }();
    return pictures;
}

const bool exportedBoardsRegistered = [] {
    for (int i = 0; i < builtInBackgrounds.size(); ++i) {
        const std::string name = "BM_EncodeExportedBoard/" + builtInBackgrounds[i].toStdString();
        benchmark::RegisterBenchmark(name.c_str(), [i](benchmark::State &state) {
            if (exportedBoards().empty()) {
                state.SkipWithError("no exported board (run under xvfb-run, with OpenGL 3.3)");
                return;
            }
            encodeAgainstQt(state, exportedBoards()[size_t(i)]);
        })->Apply(timed);
    }
    return true;
}();

// What the App Store path adds on top of encoding: compositing over white before, and
// checking the bytes after.
void BM_PrepareAscBoard(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = ASCOpaquePNG::prepare(board()).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PrepareAscBoard)->Apply(timed);

void BM_ValidateAscBoard(benchmark::State &state)
{
    const QByteArray &data = encodedBoard();
    for (auto _ : state)
        ASCOpaquePNG::validate(data, board().width(), board().height());
}
BENCHMARK(BM_ValidateAscBoard)->Apply(timed)->Unit(benchmark::kMicrosecond);

} // namespace
