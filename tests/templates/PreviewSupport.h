/*
 * Measures PDF bytes and makes single-colour images for tests. The bytes pass through a temporary
 * file into the external `pdfinfo` tool, whose text output is then matched by pattern.
 */
#pragma once

#include "tests/support/SpinUntil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

// What `pdfinfo` reads from a PDF: its page count and each page's size in points.
struct PdfPages {
    int count = 0;
    QList<QSizeF> sizes;
};

// Returns nullopt when writing, running the tool or finding the page count fails, but not when
// size lines are missing.
inline std::optional<PdfPages> readPdf(const QByteArray &bytes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("preview.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return std::nullopt;
    // Closing flushes buffered bytes to disk before the other process reads them.
    file.close();
    QProcess pdfinfo;
    // The page range makes `pdfinfo` print a numbered size line per page, as matched below; pages
    // past 1000 are counted but get no size.
    pdfinfo.start("pdfinfo", { "-f", "1", "-l", "1000", path });
    if (!pdfinfo.waitForFinished(int(TestSupport::hangBound.count())) || pdfinfo.exitCode() != 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    PdfPages pages;
    const auto count = QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption).match(text);
    if (!count.hasMatch())
        return std::nullopt;
    pages.count = count.captured(1).toInt();
    auto sizes
        = QRegularExpression("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts", QRegularExpression::MultilineOption)
              .globalMatch(text);
    while (sizes.hasNext()) {
        const auto match = sizes.next();
        pages.sizes << QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    return pages;
}

inline QImage solidImage(int width, int height, QColor color = QColor(40, 120, 200))
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}
