/*
 * Lays out a colour section above a gradient section, each with a list of palettes and a custom
 * editor below it. The constructor builds and connects the lasting parts, then calls setInputs,
 * which hands the colours to the three selectors and makes the palette blocks anew. Handlers look
 * up their callback in m_inputs when they fire, so callbacks replaced by setInputs take effect
 * without new connections, and an empty callback makes the choice do nothing. A choice changes
 * nothing in m_inputs; new values come in through setInputs.
 */
#include "backgrounds/ui/VXBackgroundPaletteSections.h"

#include "backgrounds/BackgroundColorPalette.h"
#include "backgrounds/ui/BackgroundColorPresetGrid.h"
#include "backgrounds/ui/GMColorSelectorWithHex.h"
#include "backgrounds/ui/GradientPresetGrid.h"
#include "backgrounds/ui/PickerStyle.h"
#include "ui/RichTip.h"
#include "ui/ThemedSymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The layout has no owner yet; the caller must pass it to addLayout or setLayout. Zero margins
// keep nested stacks flush with each other.
QVBoxLayout *stack(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

GMColorSelectorWithHex *selector(const QString &accessibleName)
{
    auto *selector = new GMColorSelectorWithHex(false);
    selector->setAccessibleName(accessibleName);
    return selector;
}

// Later, not now: the click that led here may still be running in one of the swatches.
void clear(QLayout *layout)
{
    // takeAt gives up the item but not its widget, so each is disposed of on its own. Only direct
    // widgets are reached: the widgets of a nested layout would stay behind, so the palette lists
    // must hold plain widgets.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The old block exists until the event loop deletes it, and hiding it keeps it from
            // showing among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

// The selectors and the button start without a parent and get this widget as theirs once their
// rows join its layout.
VXBackgroundPaletteSections::VXBackgroundPaletteSections(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_colorPalettes(stack(12))
    , m_gradientPalettes(stack(12))
    , m_color(selector(QStringLiteral("Background color")))
    , m_top(selector(QStringLiteral("Gradient top color")))
    , m_bottom(selector(QStringLiteral("Gradient bottom color")))
    , m_swap(new QToolButton)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    auto *colorSection = stack(10);
    colorSection->addWidget(PickerStyle::label(QStringLiteral("Color"), PickerStyle::TextStyle::subheadline, true));
    // Still empty here: rebuildPalettes fills and empties this list in place, so the heading and
    // the custom colour around it stay as they are.
    colorSection->addLayout(m_colorPalettes);
    auto *custom = stack(6);
    custom->addWidget(PickerStyle::label(QStringLiteral("Custom color"), PickerStyle::TextStyle::caption));
    custom->addWidget(m_color, 0, Qt::AlignLeft);
    colorSection->addLayout(custom);
    layout->addLayout(colorSection);

    auto *gradientSection = stack(10);
    gradientSection->addWidget(
        PickerStyle::label(QStringLiteral("Gradient"), PickerStyle::TextStyle::subheadline, true));
    gradientSection->addLayout(m_gradientPalettes);
    auto *customGradient = stack(6);
    customGradient->addWidget(PickerStyle::label(QStringLiteral("Custom gradient"), PickerStyle::TextStyle::caption));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_top);
    row->addWidget(m_swap);
    row->addWidget(m_bottom);
    row->addStretch(1);
    customGradient->addLayout(row);
    gradientSection->addLayout(customGradient);
    layout->addLayout(gradientSection);
    // Takes the spare height, so that both sections stay together at the top.
    layout->addStretch(1);

    m_swap->setObjectName(QStringLiteral("paletteSections.swap"));
    m_swap->setAutoRaise(true);
    m_swap->setFixedSize(24, 24);
    m_swap->setAccessibleName(QStringLiteral("Swap Colors"));
    ThemedSymbolIcon::attachSecondary(m_swap, QStringLiteral("arrow.left.arrow.right"));
    // Must follow the attaching of the icon: when that gave no picture, an arrow character is
    // shown instead.
    if (m_swap->icon().isNull())
        m_swap->setText(QStringLiteral("\u21C4"));
    RichTip::attach(m_swap, QStringLiteral("Swap top and bottom gradient colors"));
    // The two selectors are not touched here; they show the swapped colours once the host passes
    // them to setInputs.
    connect(m_swap, &QToolButton::clicked, this, [this] {
        if (m_inputs.onSwapColors)
            m_inputs.onSwapColors();
    });
    connect(m_color, &GMColorSelectorWithHex::colorEdited, this, [this](const Color &color) {
        if (m_inputs.onColorEdited)
            m_inputs.onColorEdited(color);
    });
    connect(m_top, &GMColorSelectorWithHex::colorEdited, this, [this](const Color &color) {
        if (m_inputs.onTopColorEdited)
            m_inputs.onTopColorEdited(color);
    });
    connect(m_bottom, &GMColorSelectorWithHex::colorEdited, this, [this](const Color &color) {
        if (m_inputs.onBottomColorEdited)
            m_inputs.onBottomColorEdited(color);
    });
    // Comes last because it needs the selectors and both palette lists. The argument is a copy, so
    // moving it back into m_inputs is sound.
    setInputs(m_inputs);
}

void VXBackgroundPaletteSections::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    m_color->setColor(m_inputs.color);
    m_top->setColor(m_inputs.topColor);
    m_bottom->setColor(m_inputs.bottomColor);
    rebuildPalettes();
}

void VXBackgroundPaletteSections::rebuildPalettes()
{
    clear(m_colorPalettes);
    clear(m_gradientPalettes);
    // These pointers lead into blocks now due for deletion, so they go at the same time. Grids
    // obtained through colorGrids or gradientGrids must not be kept across a setInputs.
    m_colorGrids.clear();
    m_gradientGrids.clear();
    const auto choose = [this](const BackgroundColorPreset &preset) {
        if (m_inputs.onColorSelected)
            m_inputs.onColorSelected(preset);
    };
    const auto chooseGradient = [this](const GradientPreset &preset) {
        if (m_inputs.onGradientSelected)
            m_inputs.onGradientSelected(preset);
    };
    // One pass fills both lists, so the colour grid and the gradient grid at the same index belong
    // to the same palette.
    for (const BackgroundColorPalette &palette : BackgroundColorPalette::all()) {
        auto *block = new QWidget;
        auto *blockLayout = stack(6);
        block->setLayout(blockLayout);
        blockLayout->addWidget(PickerStyle::label(palette.name, PickerStyle::TextStyle::caption));
        // The selected key is handed over at construction, so a new selection reaches the swatches
        // through a rebuild.
        auto *grid = new BackgroundColorPresetGrid(palette.presets, m_inputs.selectedHex, choose);
        blockLayout->addWidget(grid);
        m_colorGrids.push_back(grid);
        m_colorPalettes->addWidget(block);

        auto *gradientBlock = new QWidget;
        auto *gradientLayout = stack(6);
        gradientBlock->setLayout(gradientLayout);
        gradientLayout->addWidget(PickerStyle::label(palette.name, PickerStyle::TextStyle::caption));
        auto *gradients = new GradientPresetGrid(
            palette.gradients, gradientColumns, gradientSwatchSize, m_inputs.selectedGradientSignature, chooseGradient);
        gradientLayout->addWidget(gradients);
        m_gradientGrids.push_back(gradients);
        m_gradientPalettes->addWidget(gradientBlock);
    }
}
