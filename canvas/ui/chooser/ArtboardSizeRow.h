#pragma once

#include "canvas/chooser/ArtboardChooserFamily.h"
#include "canvas/chooser/RollingNumberText.h"
#include "model/catalogs/ArtboardSizePreset.h"

#include <QAbstractButton>
#include <optional>

// One size of the format page: radio circle (selectable rows only), title, status line,
// the required chip and the ungrouped dimensions. A selectable row is a focusable button
// painted with the size-row style; a static one (a single-size family) sits on a faint
// rounded ground and takes no focus.
class QVariantAnimation;

class ArtboardSizeRow : public QAbstractButton
{
    Q_OBJECT
public:
    ArtboardSizeRow(const ArtboardChooserSize &size, const ArtboardSizePreset &preset, std::optional<bool> selection,
        bool isInProject, QWidget *parent = nullptr);

    [[nodiscard]] bool isSelectable() const { return m_selection.has_value(); }
    [[nodiscard]] bool isRowSelected() const { return m_selection.value_or(false); }
    void setPreset(const ArtboardSizePreset &preset, bool isInProject);
    void setRowSelected(bool selected);

    // The chip's text colour and ground: neutral, or green once the size is in the project.
    struct ChipColors {
        QColor text;
        QColor ground;
    };
    [[nodiscard]] static ChipColors requiredChipColors(bool isAdded, bool dark, const QColor &primary);
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString dimensionsText() const;
    // The width and the height as they change to the preset's: rolling digits, or a
    // cross-fade under reduced motion.
    [[nodiscard]] const RollingNumberText &widthText() const { return m_widthText; }
    [[nodiscard]] const RollingNumberText &heightText() const { return m_heightText; }

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int layoutHeight(int width) const;

    ArtboardChooserSize m_size;
    ArtboardSizePreset m_preset;
    std::optional<bool> m_selection;
    bool m_inProject = false;
    bool m_hovered = false;
    RollingNumberText m_widthText;
    RollingNumberText m_heightText;
    double m_dimensionsProgress = 1;
    bool m_dimensionsCrossFade = false;
    QVariantAnimation *m_dimensionsAnimation = nullptr;
};
