#include "platform/gui/ASCOpaquePNG.h"
#include "platform/gui/PngWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <benchmark/benchmark.h>

namespace {

enum class Backdrop { gradient, glow };

// A full-size phone board as the compositor leaves it: a background (a vertical gradient,
// or soft glows of colour as the generated backgrounds have), headline, a device with a
// screenshot of rows of interface.
QImage sampleBoard(Backdrop backdrop)
{
    QImage image(1290, 2796, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(30, 60, 200));
    gradient.setColorAt(1, QColor(200, 40, 120));
    painter.fillRect(image.rect(), gradient);
    if (backdrop == Backdrop::glow) {
        const struct {
            QPointF centre;
            qreal radius;
            QColor colour;
        } glows[] = {
            { { 250, 500 }, 700, QColor(255, 230, 250, 200) },
            { { 1100, 400 }, 600, QColor(250, 200, 150, 180) },
            { { 640, 1900 }, 900, QColor(150, 190, 250, 200) },
            { { 200, 2600 }, 500, QColor(200, 150, 250, 160) },
        };
        for (const auto &glow : glows) {
            QRadialGradient radial(glow.centre, glow.radius);
            radial.setColorAt(0, glow.colour);
            radial.setColorAt(1, QColor(glow.colour.red(), glow.colour.green(), glow.colour.blue(), 0));
            painter.fillRect(image.rect(), radial);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(20, 20, 20));
    painter.drawRoundedRect(QRectF(150, 700, 990, 2000), 120, 120);
    painter.setBrush(QColor(246, 246, 248));
    painter.drawRoundedRect(QRectF(190, 740, 910, 1920), 90, 90);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(28);
    painter.setFont(small);
    for (int row = 0; row < 36; ++row) {
        painter.setBrush(QColor::fromHsv(row * 9 % 360, 90, 235));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(230, 800 + row * 50, 830, 40), 10, 10);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(250, 830 + row * 50), QStringLiteral("Groceries · Tuesday 12:45 · 3 items left"));
    }
    QFont headline(QStringLiteral("DejaVu Sans"));
    headline.setPixelSize(110);
    headline.setBold(true);
    painter.setFont(headline);
    painter.setPen(Qt::white);
    painter.drawText(
        QRectF(80, 150, 1130, 400), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Plan your week in seconds"));
    return image;
}

const QImage &board()
{
    static const QImage image = sampleBoard(Backdrop::gradient);
    return image;
}

const QImage &glowBoard()
{
    static const QImage image = sampleBoard(Backdrop::glow);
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

void BM_EncodeBoardWithPngWriter(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        auto encoded = PngWriter::encode(board());
        bytes = std::get<QByteArray>(encoded).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeBoardWithPngWriter)->Apply(timed);

void BM_EncodeGlowBoardWithPngWriter(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        auto encoded = PngWriter::encode(glowBoard());
        bytes = std::get<QByteArray>(encoded).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeGlowBoardWithPngWriter)->Apply(timed);

// The writer at other levels than its default for gradients, to see what each step of
// level costs and saves: on the board over glows, since flat artwork keeps its own level.
void BM_EncodeGlowBoardWithPngWriterAtLevel(benchmark::State &state)
{
    PngWriter::Options options;
    options.compressionLevel = int(state.range(0));
    qint64 bytes = 0;
    for (auto _ : state) {
        auto encoded = PngWriter::encode(glowBoard(), options);
        bytes = std::get<QByteArray>(encoded).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeGlowBoardWithPngWriterAtLevel)->Arg(3)->Arg(5)->Arg(6)->Apply(timed);

void encodeWithQImageWriter(benchmark::State &state, const QImage &image)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        writer.write(image);
        bytes = data.size();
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
