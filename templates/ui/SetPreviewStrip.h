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
class QVariantAnimation;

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

    // Reads the thumbnails again now; a new set's are read only once the strip is drawn
    // (scrolled into view) or paged.
    void reloadEntries();
    void step(bool forward);
    void bounce(bool atEnd);
    void thumbnailDidGenerate(const QString &templateID);

    // Keeps the entry at `index` at the leading padding without moving the row past
    // either of its ends.
    [[nodiscard]] static double galleryOffset(
        const std::vector<ThumbEntry> &entries, int index, double width, double thumbnailHeight);

    // Pages ease in and out over 0.35 s; the nudge at an end moves on a spring (response
    // 0.3 s, damping fraction 0.4). Tests move both animations' time by hand.
    static constexpr int pagingMilliseconds = 350;
    static constexpr double springResponse = 0.3;
    static constexpr double springDamping = 0.4;
    // Where a spring released `distance` away from its rest, moving at `velocity`, is
    // `seconds` later, relative to its rest; and how fast it moves then.
    [[nodiscard]] static double springDisplacement(double distance, double velocity, double seconds);
    [[nodiscard]] static double springVelocity(double distance, double velocity, double seconds);

    // Reads the thumbnails first when the set's have not been read yet.
    [[nodiscard]] const std::vector<ThumbEntry> &entries();
    [[nodiscard]] bool hasReadThumbnails() const { return !m_entriesStale; }
    [[nodiscard]] int galleryIndex() const { return m_galleryIndex; }
    // Where the nudge is headed: ±12 while it lasts, else 0.
    [[nodiscard]] double bounceOffset() const { return m_bounceOffset; }
    [[nodiscard]] bool isHovering() const { return m_isHovering; }
    // Where the row is drawn now, on the way to galleryOffset() plus bounceOffset().
    [[nodiscard]] double currentOffset() const;
    [[nodiscard]] QVariantAnimation *pagingAnimation() const { return m_paging; }
    [[nodiscard]] QVariantAnimation *bounceAnimation() const { return m_bounce; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void resetGallery();
    void refreshArrows();
    void ensureEntries();
    [[nodiscard]] double targetOffset() const;
    // Eases the drawn row from where it is to the current index's offset.
    void animatePaging(double from);
    // Springs the drawn nudge from where it is toward bounceOffset().
    void animateBounce(double previousTarget);
    [[nodiscard]] double thumbnailHeight() const { return std::max(0, height() - 20); }

    ThumbnailLookup m_thumbnail;
    Scheduler m_schedule;
    VXTemplateSet m_set;
    TemplateChooserDeviceCategory m_category = TemplateChooserDeviceCategory::iphone;
    std::vector<ThumbEntry> m_entries;
    bool m_entriesStale = false;
    int m_galleryIndex = 0;
    bool m_isHovering = false;
    double m_bounceOffset = 0;
    // The nudge's spring: where it was released and how fast, relative to its rest.
    double m_springDistance = 0;
    double m_springVelocity = 0;
    QToolButton *m_back;
    QToolButton *m_forward;
    QVariantAnimation *m_paging;
    QVariantAnimation *m_bounce;
    Cancellable m_generated;
};
