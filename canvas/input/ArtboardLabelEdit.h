#pragma once

#include <QString>
#include <QUuid>
#include <optional>

// A rename of an artboard's title in place on the canvas: what the editor started with
// and what it holds now. The canvas keeps at most one.
struct ArtboardLabelEdit {
    // Below this text size the label would be unreadable.
    static constexpr double minimumFontSize = 10;
    static constexpr double fontSizeAtFullZoom = 13;

    QUuid artboardID;
    // The stored name, untrimmed.
    QString originalName;
    QString liveName;

    // "03  ·  " for sequence index 3; empty without one.
    [[nodiscard]] static QString prefix(std::optional<qint64> sequenceIndex);
    [[nodiscard]] static double fontSize(double cameraScale);
    // The name a commit writes: the live name trimmed; none when blank or unchanged.
    [[nodiscard]] std::optional<QString> committedName() const;

    friend bool operator==(const ArtboardLabelEdit &, const ArtboardLabelEdit &) = default;
};
