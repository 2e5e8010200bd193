#include "platform/gui/PngWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A full-size phone board as the compositor leaves it: gradient background, headline,
// a device with a screenshot of rows of interface.
QImage sampleBoard()
{
    QImage image(1290, 2796, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(30, 60, 200));
    gradient.setColorAt(1, QColor(200, 40, 120));
    painter.fillRect(image.rect(), gradient);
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
    painter.drawText(QRectF(80, 150, 1130, 400), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Plan your week in seconds"));
    return image;
}

const QImage &board()
{
    static const QImage image = sampleBoard();
    return image;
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
BENCHMARK(BM_EncodeBoardWithPngWriter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_EncodeBoardWithQImageWriterDefault(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "PNG");
        writer.write(board());
        bytes = data.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeBoardWithQImageWriterDefault)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
