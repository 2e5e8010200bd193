#pragma once

#include <QString>

// How far an export run has come; `currentArtboardName` is "Done" in the final report.
struct ExportProgress {
    int completedArtboards = 0;
    int totalArtboards = 0;
    QString currentArtboardName;

    friend bool operator==(const ExportProgress &, const ExportProgress &) = default;
};
