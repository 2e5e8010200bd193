#pragma once

#include "inspector/templates/TemplateThumbnailLookup.h"
#include "platform/Cancellable.h"
#include "ui/ShimmerBand.h"

#include <QImage>
#include <QToolButton>
#include <optional>

class QVariantAnimation;

// One tile of the template library: the template's picture, a shimmer while a render of
// it is queued, else a phone symbol; an accent outline while the pointer is over it.
class TemplateThumbItem : public QToolButton
{
    Q_OBJECT

public:
    TemplateThumbItem(QString templateID, double tileAspectRatio,
        TemplateThumbnailLookup::Services services = TemplateThumbnailLookup::Services::standard(),
        QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QImage> &image() const { return m_image; }
    [[nodiscard]] bool isGenerating() const { return m_generating; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Looks the picture up on a later turn; `fresh` skips the memo.
    void loadLater(bool fresh);
    void setHovered(bool hovered);
    void setGenerating(bool generating);

    QString m_templateID;
    TemplateThumbnailLookup::Services m_services;
    std::optional<QImage> m_image;
    bool m_generating = false;
    double m_outline = 0;
    ShimmerBand m_shimmer;
    int m_shimmerTimer = 0;
    QVariantAnimation *m_hover;
    Cancellable m_generated;
};
