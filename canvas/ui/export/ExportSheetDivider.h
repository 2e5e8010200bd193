#pragma once

#include <QWidget>

// The etched two-line hairline between the parts of the export sheets: one device
// pixel dark over one device pixel light.
class ExportSheetDivider : public QWidget
{
    Q_OBJECT

public:
    explicit ExportSheetDivider(QWidget *parent = nullptr);

    struct Lines {
        double upperBlackOpacity;
        double lowerWhiteOpacity;
    };
    [[nodiscard]] static Lines lines(bool dark);
    // Two device pixels, in points.
    [[nodiscard]] static double height(double displayScale);

protected:
    void paintEvent(QPaintEvent *event) override;
};
