#pragma once

#include "model/templates/VXTemplateCatalog.h"
#include "platform/Cancellable.h"
#include "templates/TemplateChooserModel.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QToolButton;

// The thumbnails of a set's templates side by side, paged by the hover arrows or the
// arrow keys once the card is selected.
class SetPreviewStrip final : public QWidget
{
    Q_OBJECT

public:
    struct ThumbEntry {
        QString id;
        std::optional<QImage> image;
        double aspectRatio = 0.5625;
    };
    using ThumbnailLookup = std::function<std::optional<QImage>(const QString &templateID)>;
    // Runs an action after a delay in milliseconds; tests run it on their own clock.
    using Scheduler = std::function<void(int, std::function<void()>)>;

    SetPreviewStrip(ThumbnailLookup thumbnail, QWidget *parent = nullptr);

    void setTemplateSet(const VXTemplateSet &set);
    void setDeviceCategory(TemplateChooserDeviceCategory category);
    void setSelected(bool selected);
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }

    void reloadEntries();
    void step(bool forward);
    void bounce(bool atEnd);
    void thumbnailDidGenerate(const QString &templateID);

    // Keeps the entry at `index` at the leading padding without moving the row past
    // either of its ends.
    [[nodiscard]] static double galleryOffset(
        const std::vector<ThumbEntry> &entries, int index, double width, double thumbnailHeight);

    [[nodiscard]] const std::vector<ThumbEntry> &entries() const { return m_entries; }
    [[nodiscard]] int galleryIndex() const { return m_galleryIndex; }
    [[nodiscard]] double bounceOffset() const { return m_bounceOffset; }
    [[nodiscard]] bool isHovering() const { return m_isHovering; }
    // Where the row is drawn now.
    [[nodiscard]] double currentOffset() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void resetGallery();
    void refreshArrows();
    [[nodiscard]] double thumbnailHeight() const { return std::max(0, height() - 20); }

    ThumbnailLookup m_thumbnail;
    Scheduler m_schedule;
    VXTemplateSet m_set;
    TemplateChooserDeviceCategory m_category = TemplateChooserDeviceCategory::iphone;
    std::vector<ThumbEntry> m_entries;
    int m_galleryIndex = 0;
    bool m_isHovering = false;
    double m_bounceOffset = 0;
    QToolButton *m_back;
    QToolButton *m_forward;
    Cancellable m_generated;
};
