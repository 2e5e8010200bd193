#pragma once

#include "inspector/callouts/CalloutCropModel.h"
#include "model/devices/VXCallout.h"

#include <QDialog>
#include <QImage>
#include <QUrl>
#include <functional>
#include <optional>

class QPushButton;

// The sheet in which the user marks the region of a screen image that a callout
// magnifies. The image shows turned as the screen is on the artboard; the crop is cut
// from the unturned image. Confirming hands the callout to onConfirm and closes; a crop
// that cannot be written leaves the sheet open.
class VXCalloutCropSheet : public QDialog
{
    Q_OBJECT

public:
    VXCalloutCropSheet(QUrl screenshotURL, std::optional<VXCallout> existingCallout, QString screenLabel,
        int quarterTurns, std::function<void(const VXCallout &)> onConfirm, QWidget *parent = nullptr);

    [[nodiscard]] QPushButton *confirmButton() const { return m_confirm; }
    [[nodiscard]] bool hasImage() const { return !m_display.isNull(); }
    // The selection in the image area's points, and where the image lies in it.
    [[nodiscard]] std::optional<QRectF> selection() const { return m_selection; }
    void setSelection(std::optional<QRectF> selection);
    [[nodiscard]] QRectF imageDisplayRect() const;
    // "Add Callout" / "Update Callout".
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintArea();
    // The rectangle a drawing drag would commit: both sides over 4 points.
    [[nodiscard]] std::optional<QRectF> pendingDrawn() const;

    QUrl m_screenshotURL;
    std::optional<VXCallout> m_existing;
    std::function<void(const VXCallout &)> m_onConfirm;
    QImage m_display;
    int m_displayTurns = 0;
    QWidget *m_area;
    QPushButton *m_confirm;
    std::optional<QRectF> m_selection;
    bool m_seeded = false;
    // One drag: where the button went down, then what it grabbed once it moved 2 points.
    std::optional<QPointF> m_pressAt;
    std::optional<QPointF> m_dragStart;
    std::optional<QPointF> m_dragCurrent;
    std::optional<QPointF> m_moveOffset;
    std::optional<QRectF> m_rectBeforeMove;
    std::optional<CalloutCropModel::ResizeEdge> m_resizeEdge;
    std::optional<QRectF> m_resizeAnchor;
};
