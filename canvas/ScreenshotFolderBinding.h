#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the last scan of a linked screenshots folder found.
struct ScreenshotScanDetails {
    struct LocaleGroup {
        QString locale;
        // The names applied for the language; a cover screen's carries " (cover screen)".
        QStringList files;
        friend bool operator==(const LocaleGroup &, const LocaleGroup &) = default;
    };
    QList<LocaleGroup> locales;
    int totalImages = 0;

    friend bool operator==(const ScreenshotScanDetails &, const ScreenshotScanDetails &) = default;
};

// A document's link to a folder of screenshots. Only the bookmark and the display path
// are saved with the document; the scan results live in memory until the next scan.
struct ScreenshotFolderBinding {
    QByteArray bookmarkData;
    QString rootDisplayPath;
    std::optional<QString> lastScanSummary;
    std::optional<ScreenshotScanDetails> lastScanDetails;

    friend bool operator==(const ScreenshotFolderBinding &, const ScreenshotFolderBinding &) = default;
};
