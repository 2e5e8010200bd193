/*
 * Builds its widgets once, from the model's design, and lets refresh() update the parts that
 * change whenever the model or the applier reports something. The rows edit the model's draft,
 * Shuffle replaces its seed, and Save hands design and draft to the sheet's own applier. The sheet
 * accepts itself only when that bake succeeds, and the first preview render waits until the sheet
 * is shown.
 */
#include "backgrounds/ui/DynamicBackgroundBuilderSheet.h"

#include "backgrounds/DynamicBackgroundBuilderLayout.h"
#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/ui/BuilderColorRow.h"
#include "backgrounds/ui/BuilderPropRow.h"
#include "backgrounds/ui/DynamicBackgroundPreviewStrip.h"
#include "backgrounds/ui/PickerStyle.h"
#include "ui/InkButtonStyle.h"
#include "ui/RichTip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Wraps the content in a frameless area of fixed height that scrolls only vertically. The content
// follows the area's width, since a wider one could not be reached without a horizontal bar. The
// area takes ownership of the content.
QScrollArea *list(QWidget *content, int height)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    return scroll;
}

} // namespace

DynamicBackgroundBuilderSheet::DynamicBackgroundBuilderSheet(
    std::shared_ptr<DynamicBackgroundBuilderModel> model, DynamicBackgroundApplier::Target target, QWidget *parent)
    : QDialog(parent)
    , m_model(std::move(model))
    , m_applier(std::move(target))
{
    // The model parameter has been moved from by now, so everything in this body must go through
    // m_model.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(m_model->design().name);
    setFixedWidth(sheetWidth);
    const DynamicBackgroundDesign &design = m_model->design();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 18, 20, 12);
    header->setSpacing(12);
    header->addWidget(
        PickerStyle::label(design.name, PickerStyle::TextStyle::title3, true, false), 0, Qt::AlignBaseline);
    m_summary = PickerStyle::label(DynamicBackgroundBuilderLayout::summaryText(m_model->giant(), m_model->frames()),
        PickerStyle::TextStyle::caption);
    header->addWidget(m_summary, 0, Qt::AlignBaseline);
    header->addStretch(1);
    m_renderProgress = PickerStyle::smallProgress();
    header->addWidget(m_renderProgress);
    layout->addLayout(header);

    m_preview = new DynamicBackgroundPreviewStrip;
    const QSizeF giant = m_model->giant();
    // A height below 1 counts as 1, so a row without height cannot cause a division by zero: 1600
    // × 0 gives an aspect of 1600.
    m_preview->setAspect(giant.width() / std::max(giant.height(), 1.0));
    m_preview->setFrames(m_model->frames());
    // The sheet's width is fixed, so the strip's height is known now and the sheet can be
    // sized to its content.
    m_preview->setFixedHeight(m_preview->heightForWidth(sheetWidth - 40));
    // Margins of 20 on both sides leave 740 of the 780, the same width the strip's height was just
    // computed for. A change to these margins has to be made there too.
    auto *previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(20, 0, 20, 0);
    previewRow->addWidget(m_preview);
    layout->addLayout(previewRow);

    auto *editors = new QHBoxLayout;
    editors->setContentsMargins(20, 20, 20, 20);
    editors->setSpacing(24);
    auto *colors = new QVBoxLayout;
    colors->setSpacing(6);
    colors->addWidget(PickerStyle::label(QStringLiteral("Colors"), PickerStyle::TextStyle::subheadline, true));
    auto *colorContent = new QWidget;
    auto *colorStack = new QVBoxLayout(colorContent);
    colorStack->setContentsMargins(2, 0, 4, 0);
    colorStack->setSpacing(4);
    for (const auto &group : DynamicBackgroundBuilderLayout::rowGroups(design)) {
        auto *title = PickerStyle::label(group.group, PickerStyle::TextStyle::caption, true);
        title->setContentsMargins(0, 6, 0, 0);
        colorStack->addWidget(title);
        for (const auto &row : group.rows) {
            auto *rowView = new BuilderColorRow(m_model, row);
            // Kept for access only. The layout gives the row a parent widget, which deletes it.
            m_colorRows.push_back(rowView);
            colorStack->addWidget(rowView);
        }
    }
    // Takes up spare height, so that a few rows stay together at the top instead of spreading over
    // the list.
    colorStack->addStretch(1);
    m_colorsList = list(colorContent, DynamicBackgroundBuilderLayout::colorsListHeight(design));
    colors->addWidget(m_colorsList);
    colors->addStretch(1);
    editors->addLayout(colors, 1);

    auto *props = new QVBoxLayout;
    props->setSpacing(6);
    props->addWidget(PickerStyle::label(QStringLiteral("Properties"), PickerStyle::TextStyle::subheadline, true));
    auto *propContent = new QWidget;
    auto *propStack = new QVBoxLayout(propContent);
    propStack->setContentsMargins(0, 0, 4, 0);
    propStack->setSpacing(10);
    for (const auto &prop : design.props) {
        auto *rowView = new BuilderPropRow(m_model, prop);
        m_propRows.push_back(rowView);
        propStack->addWidget(rowView);
    }
    propStack->addStretch(1);
    m_propertiesList = list(propContent, DynamicBackgroundBuilderLayout::propertiesListHeight(design));
    props->addWidget(m_propertiesList);
    auto *shuffleRow = new QHBoxLayout;
    m_shuffle = PickerStyle::smallButton(
        QStringLiteral("Shuffle"), QStringLiteral("Rearrange the generated shapes with a new random seed."));
    connect(m_shuffle, &QPushButton::clicked, this, &DynamicBackgroundBuilderSheet::shuffleSeed);
    shuffleRow->addWidget(m_shuffle);
    shuffleRow->addStretch(1);
    props->addLayout(shuffleRow);
    props->addStretch(1);
    editors->addLayout(props, 1);
    layout->addLayout(editors);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 20, 20, 20);
    buttons->setSpacing(12);
    m_reset = new QPushButton(QStringLiteral("Reset"));
    // Push buttons in a dialog are auto-default, so Return would press Reset while it has the
    // focus. Turned off here and for Cancel, it leaves Return to Save.
    m_reset->setAutoDefault(false);
    RichTip::attach(m_reset, QStringLiteral("Return every color and property to the design's defaults."));
    connect(m_reset, &QPushButton::clicked, this, [this] { m_model->resetAll(); });
    buttons->addWidget(m_reset);
    m_error = new QLabel;
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(PickerStyle::font(m_error, PickerStyle::TextStyle::caption));
    m_error->setStyleSheet(QStringLiteral("color: red;"));
    m_error->setWordWrap(true);
    // Room for two lines of the caption font, so that a long error cannot stretch the button row.
    // With a line spacing of 15 the limit is 30.
    m_error->setMaximumHeight(QFontMetrics(m_error->font()).lineSpacing() * 2);
    buttons->addWidget(m_error, 1);
    buttons->addStretch(1);
    m_saveProgress = PickerStyle::smallProgress();
    buttons->addWidget(m_saveProgress);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setDefault(true);
    InkButtonStyle::apply(m_save);
    connect(m_save, &QPushButton::clicked, this, &DynamicBackgroundBuilderSheet::save);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // The callback holds a bare pointer to the sheet, which is why the destructor has to take it
    // back.
    m_applier.setOnChange([this] { refresh(); });
    m_observer = m_model->registrar().observe(
        { "draft", "preview", "isRendering" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
            if (phase == ObservationRegistrar::Phase::DidSet)
                refresh();
        });
    // Neither source has reported anything yet, so the first state is read by hand. It comes
    // before adjustSize() so that the fitted size takes account of which widgets are hidden.
    refresh();
    // Fitted to the content: the fixed width set above keeps the sheet from growing back.
    adjustSize();
}

// Clearing the callback keeps the applier from calling refresh() on a sheet that is being
// destroyed. The completion passed in save() is separate and guards itself.
DynamicBackgroundBuilderSheet::~DynamicBackgroundBuilderSheet()
{
    // A save still running finishes without this sheet.
    m_applier.setOnChange({});
}

// Reads the whole state again instead of looking at which key changed, so it can be called at any
// time and any number of times. Summary, frames and aspect are not touched: they are set once in
// the constructor.
void DynamicBackgroundBuilderSheet::refresh()
{
    m_renderProgress->setVisible(m_model->isRendering());
    m_preview->setImage(m_model->preview());
    // Reset is offered only while the draft differs from the design's defaults.
    m_reset->setEnabled(!matchesDefaults(m_model->draft(), m_model->design()));
    const bool saving = m_applier.isRunning();
    m_saveProgress->setVisible(saving);
    // Only Save is locked during a bake. Cancel stays usable, and the rows still accept edits.
    m_save->setEnabled(!saving);
    m_error->setVisible(m_applier.error().has_value());
    m_error->setText(m_applier.error().value_or(QString()));
}

void DynamicBackgroundBuilderSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it reappears, and the flag limits the initial render to
    // the first.
    if (!m_firstPreviewStarted) {
        m_firstPreviewStarted = true;
        m_model->renderPreview();
    }
}

void DynamicBackgroundBuilderSheet::shuffleSeed()
{
    // Works on a copy and puts the whole draft back through setDraft, so colors and properties
    // keep their current values and only the seed differs.
    auto draft = m_model->draft();
    // The random source is passed as a function, which lets shuffledSeed draw from it itself.
    draft.seed = DynamicBackgroundBuilderLayout::shuffledSeed([] { return QRandomGenerator::system()->generate(); });
    m_model->setDraft(std::move(draft));
    // Must follow setDraft, so that the render is requested with the new seed already in place.
    m_model->scheduleRender();
}

void DynamicBackgroundBuilderSheet::save()
{
    // The bake can end after the sheet has been deleted. The QPointer is null by then, and the
    // completion does nothing. After a failure the sheet stays open, with the draft intact for
    // another try.
    const QPointer<DynamicBackgroundBuilderSheet> self(this);
    m_applier.apply(m_model->design(), m_model->draft(), QStringLiteral("Dynamic Background"), [self](bool succeeded) {
        if (self && succeeded)
            self->accept();
    });
}
