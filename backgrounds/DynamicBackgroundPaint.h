#pragma once

#include <QString>

// The painting attributes of a generator slot, copied as written from its element.
struct DynamicBackgroundPaint {
    QString fill = QStringLiteral("#000000");
    QString fillOpacity = QStringLiteral("1");
    QString opacity = QStringLiteral("1");

    friend bool operator==(const DynamicBackgroundPaint &, const DynamicBackgroundPaint &) = default;
};
