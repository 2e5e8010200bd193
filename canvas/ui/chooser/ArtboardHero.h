#pragma once

#include "canvas/chooser/ArtboardChooserFamily.h"
#include "canvas/chooser/ArtboardHeroLayout.h"
#include "canvas/chooser/RollingNumberText.h"

#include <QWidget>

class QVariantAnimation;

// The chooser's measured device drawing of a size. Purely decorative: no clicks, no
// accessibility. A change of inputs moves and turns the drawing into the new layout (or,
// for another device or a turn under reduced motion, cross-fades the two drawings); the
// first showing grows the device in and then fades the measurements in.
class ArtboardHero : public QWidget
{
    Q_OBJECT
public:
    struct Inputs {
        ArtboardHeroDevice device = ArtboardHeroDevice::custom;
        qint64 width = 1;
        qint64 height = 1;
        ArtboardChooserDisplay display;
        qint64 longestSide = 1;
        friend bool operator==(const Inputs &, const Inputs &) = default;
    };

    explicit ArtboardHero(const Inputs &inputs, QWidget *parent = nullptr);

    [[nodiscard]] const Inputs &inputs() const { return m_inputs; }
    void setInputs(const Inputs &inputs, bool animated);
    // Ends every running animation at its end value (for grabs and tests).
    void finishAnimations();

    // A device drawing as painted now: its layout, device and opacity. Two while one
    // drawing fades into another, the outgoing one first.
    struct DrawnDevice {
        ArtboardHeroDevice device;
        ArtboardHeroLayout layout;
        double opacity = 1;
    };
    [[nodiscard]] QList<DrawnDevice> drawnDevices() const;
    // The texts as they change with the inputs: the two pixel labels roll towards their
    // new values, the corner caption and the diagonal count up; all cross-fade under
    // reduced motion.
    struct Texts {
        RollingNumberText widthLabel;
        RollingNumberText heightLabel;
        RollingNumberText caption;
        RollingNumberText diagonal;
    };
    [[nodiscard]] const Texts &texts() const { return m_texts; }
    [[nodiscard]] double changeProgress() const { return m_changeProgress; }
    // The animation of the last change of inputs; its time can be set directly.
    [[nodiscard]] QVariantAnimation *changeAnimation() const { return m_changeAnimation; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void grow();
    [[nodiscard]] ArtboardHeroLayout targetLayout() const;
    void paintDevice(QPainter &painter, const DrawnDevice &drawn, const ArtboardChooserDisplay &display) const;

    Inputs m_inputs;
    // Where the last change of inputs started from, and how far it has come.
    ArtboardHeroDevice m_fromDevice = ArtboardHeroDevice::custom;
    ArtboardChooserDisplay m_fromDisplay;
    ArtboardHeroLayout m_fromLayout;
    ArtboardHeroLayout::Change m_change = ArtboardHeroLayout::Change::interpolate;
    double m_changeProgress = 1;
    bool m_textsCrossFade = false;
    Texts m_texts;
    double m_growth = 0; // 0 ... 1
    double m_measurementOpacity = 0;
    bool m_hasGrown = false;
    QVariantAnimation *m_changeAnimation = nullptr;
    QVariantAnimation *m_growAnimation = nullptr;
    QVariantAnimation *m_measureAnimation = nullptr;
};
