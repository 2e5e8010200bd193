#pragma once

#include "tests/support/SpinUntil.h"
#include "tests/templates/PreviewSupport.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// What a file manager shows of a package: the thumbnail and the preview its Quick Look
// programs make of it, as it runs them.
struct QuickLookShown {
    QImage thumbnail;
    // Pages of the stored preview; 0 when the program gave none.
    int previewPages = 0;
    QString errors;

    [[nodiscard]] bool complete() const { return !thumbnail.isNull() && previewPages > 0; }
};

inline QuickLookShown readQuickLook(const QString &package)
{
    QuickLookShown shown;
    QTemporaryDir out;
    QProcess thumbnailer;
    thumbnailer.start(QStringLiteral(GLIMMET_QUICKLOOK_THUMBNAIL),
        { QStringLiteral("-s"), QStringLiteral("256"), package, out.filePath(QStringLiteral("thumbnail.png")) });
    if (thumbnailer.waitForFinished(int(TestSupport::hangBound.count())) && thumbnailer.exitCode() == 0)
        shown.thumbnail = QImage(out.filePath(QStringLiteral("thumbnail.png")));
    shown.errors += QString::fromUtf8(thumbnailer.readAllStandardError());
    QProcess previewer;
    previewer.start(QStringLiteral(GLIMMET_QUICKLOOK_PREVIEW), { package, out.filePath(QStringLiteral("preview")) });
    if (previewer.waitForFinished(int(TestSupport::hangBound.count())) && previewer.exitCode() == 0) {
        QFile preview(out.filePath(QStringLiteral("preview")));
        if (preview.open(QIODevice::ReadOnly)) {
            if (const auto pages = readPdf(preview.readAll()))
                shown.previewPages = pages->count;
        }
    }
    shown.errors += QString::fromUtf8(previewer.readAllStandardError());
    return shown;
}
