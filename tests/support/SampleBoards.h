#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

enum class SampleBackdrop { gradient, glow };

// A full-size phone board as the compositor leaves it: a background (a vertical gradient,
// or soft glows of colour as the generated backgrounds have), headline, a device with a
// screenshot of rows of interface.
inline QImage sampleBoard(SampleBackdrop backdrop)
{
    QImage image(1290, 2796, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(30, 60, 200));
    gradient.setColorAt(1, QColor(200, 40, 120));
    painter.fillRect(image.rect(), gradient);
    if (backdrop == SampleBackdrop::glow) {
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

// An exported phone board with little on it: a device over a two-colour gradient and a
// headline, most of it smooth tones the band filters code worse than libpng's row by row.
inline QImage plainPhoneBoard()
{
    QImage image(1206, 2622, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor::fromRgbF(0.12f, 0.24f, 0.78f));
    gradient.setColorAt(1, QColor::fromRgbF(0.78f, 0.16f, 0.47f));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(24, 24, 26));
    painter.drawRoundedRect(QRectF(140, 650, 926, 1870), 110, 110);
    painter.setBrush(QColor(246, 246, 248));
    painter.drawRoundedRect(QRectF(178, 688, 850, 1794), 84, 84);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(88);
    painter.setFont(font);
    painter.drawText(QRect(60, 200, 1086, 300), Qt::AlignCenter, QStringLiteral("Plan your week in seconds"));
    return image;
}

// A board that is nearly all white: an off-white wash, a pale device and dark text, whose
// antialiased edges on white the fastest level codes markedly larger than a deeper one.
inline QImage nearWhiteBoard()
{
    QImage image(1290, 2796, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient wash(0, 0, 0, image.height());
    wash.setColorAt(0, QColor(255, 255, 255));
    wash.setColorAt(1, QColor(246, 247, 250));
    painter.fillRect(image.rect(), wash);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(214, 216, 222), 6));
    painter.setBrush(QColor(252, 252, 253));
    painter.drawRoundedRect(QRectF(150, 700, 990, 2000), 120, 120);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(30);
    painter.setFont(small);
    painter.setPen(QColor(40, 40, 48));
    for (int row = 0; row < 30; ++row)
        painter.drawText(QPointF(230, 820 + row * 60), QStringLiteral("Groceries · Tuesday 12:45 · 3 items left"));
    QFont headline(QStringLiteral("DejaVu Sans"));
    headline.setPixelSize(110);
    headline.setBold(true);
    painter.setFont(headline);
    painter.setPen(QColor(20, 20, 24));
    painter.drawText(
        QRectF(80, 150, 1130, 400), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Plan your week in seconds"));
    return image;
}
