#pragma once

#include "canvas/chooser/ArtboardChooserFamily.h"

#include <QWidget>

class QVariantAnimation;

// The chooser's measured device drawing of a size. Purely decorative: no clicks, no
// accessibility. A change of inputs eases the drawn size to the new one; the first
// showing grows the device in and then fades the measurements in.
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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void grow();

    Inputs m_inputs;
    // The size drawn while easing from the previous inputs.
    double m_drawnWidth = 1;
    double m_drawnHeight = 1;
    double m_growth = 0; // 0 ... 1
    double m_measurementOpacity = 0;
    bool m_hasGrown = false;
    QVariantAnimation *m_sizeAnimation = nullptr;
    QVariantAnimation *m_growAnimation = nullptr;
    QVariantAnimation *m_measureAnimation = nullptr;
};
