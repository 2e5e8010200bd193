/*
 * Builds the export dialog and keeps its widgets in step with a shared ExportSheetModel. The
 * constructor takes one of two paths: for App Store Connect it hosts a publish widget and returns
 * early, otherwise it lays out the preview pane, the options and the export button. On the second
 * path the controls write to the model, observers of the model request a refresh, and refresh()
 * reads the state back into the widgets. A new option therefore needs both a handler that writes
 * and a line in refresh() that reads.
 */
#include "canvas/ui/export/VXExporter.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/export/ExportSheetDivider.h"
#include "canvas/ui/export/SheetHeader.h"
#include "canvas/ui/export/VXPreviewPane.h"
#include "ui/FadeVisibility.h"
#include "ui/InkButtonStyle.h"
#include "ui/RichTip.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int stateChangeMs = 400;

// The system's green, for a finished export.
const QColor completionGreen(52, 199, 89);

QLabel *symbolLabel(const QString &symbol, int size, QWidget *parent, std::optional<QColor> color = std::nullopt)
{
    auto *label = new QLabel(parent);
    const QIcon icon = color ? SymbolIcon::icon(symbol, *color) : SymbolIcon::icon(symbol);
    label->setPixmap(icon.pixmap(size, size));
    label->setFixedWidth(20);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    // A 13-point font gives 11.5, and an 8-point one stops at 7. A font sized in pixels reports -1
    // here and also ends at 7.
    font.setPointSizeF(std::max(font.pointSizeF() - 1.5, 7.0));
    label->setFont(font);
    return label;
}

} // namespace

VXExporter::VXExporter(std::shared_ptr<ExportSheetModel> model, std::shared_ptr<VXPreviewPaneViewModel> previewModel,
    QWidget *parent, const PublishSheetFactory &makePublishSheet)
    : QDialog(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("exportSheet"));
    setWindowTitle(m_model->title());
    setWindowModality(Qt::WindowModal);
    setFixedSize(780, 700);
    // The model is shared and may outlive the dialog, so the callbacks left with it hold a
    // QPointer and do nothing once the dialog is gone.
    const QPointer<VXExporter> self(this);
    // accept() does not pass through the canClose() check in reject(), so the model can dismiss
    // the sheet whatever canClose() says.
    m_model->dismiss = [self] {
        if (self)
            self->accept();
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(0);

    const SheetHeader header = SheetHeader::make(this, m_model->title(), QStringLiteral("exportSheet.close"), true);
    header.layout->setContentsMargins(0, 16, 0, 16);
    header.title->setObjectName(QStringLiteral("exportSheet.title"));
    layout->addLayout(header.layout);
    layout->addWidget(new ExportSheetDivider(this));
    // SheetHeader hands back no button, so it is found by the object name given to make() above;
    // the two strings must match.
    m_close = findChild<QToolButton *>(QStringLiteral("exportSheet.close"));

    // This path ends with the return below. The pane, the export button and the option widgets
    // stay null, so refresh(), which uses them unchecked, must not run here, and exportButton()
    // and previewPane() return null.
    if (m_model->destination() == ExportSheetModel::Destination::appStoreConnect) {
        QWidget *publish = makePublishSheet ? makePublishSheet(m_model, this) : nullptr;
        if (!publish) {
            auto *placeholder = new QLabel(QStringLiteral("App Store Connect publishing"), this);
            placeholder->setAlignment(Qt::AlignCenter);
            publish = placeholder;
        }
        publish->setObjectName(QStringLiteral("exportSheet.publish"));
        layout->addWidget(publish, 1);
        // Sets the close button by the same canClose() that reject() asks, so the button and the
        // Escape key agree while publishing starts and ends.
        m_observations.push_back(
            m_model->registrar().observe({ "isPublishing" }, [self](ObservationKey, ObservationRegistrar::Phase phase) {
                if (self && phase == ObservationRegistrar::Phase::DidSet && self->m_close)
                    self->m_close->setEnabled(self->m_model->canClose());
            }));
        return;
    }

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 16, 0, 16);
    row->setSpacing(16);
    // The pane's sources hold the model weakly, so they do not keep it alive; once it is gone they
    // return an empty list.
    const std::weak_ptr<ExportSheetModel> weak = m_model;
    const auto exportArtboards = [weak] {
        const auto model = weak.lock();
        return model ? model->exportArtboards() : ExportSheetModel::Artboards();
    };
    const auto allArtboards = [weak] {
        const auto model = weak.lock();
        return model ? model->allArtboards() : ExportSheetModel::Artboards();
    };
    m_pane = new VXPreviewPane(std::move(previewModel), exportArtboards,
        VXPreviewSettings { m_model->includeBackground(), m_model->includeTextAndImages(), 240 }, allArtboards,
        m_model->isExporting(), {}, this);
    row->addWidget(m_pane);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(line);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildImagesContent());
    row->addWidget(scroll, 1);
    layout->addLayout(row, 1);
    layout->addWidget(new ExportSheetDivider(this));

    m_exportButton = new QPushButton(this);
    m_exportButton->setObjectName(QStringLiteral("exportSheet.export"));
    m_exportButton->setMinimumHeight(32);
    m_exportButton->setDefault(true);
    m_exportButton->setAutoDefault(true);
    InkButtonStyle::apply(m_exportButton, InkButtonStyle::ControlSize::Large);
    RichTipModifier::attach(m_exportButton, RichTipContent { m_model->buttonTip() });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { m_model->primaryAction(); });
    // The button's small indeterminate spinner, before its text while the run goes.
    auto *inButton = new QHBoxLayout(m_exportButton);
    inButton->setContentsMargins(12, 0, 12, 0);
    // A range of 0 to 0 makes this bar a busy indicator. It lies on top of the button, so it lets
    // mouse events through; otherwise a click on it would not press the button.
    m_spinner = new QProgressBar(m_exportButton);
    m_spinner->setObjectName(QStringLiteral("exportSheet.spinner"));
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(40, 6);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    inButton->addWidget(m_spinner, 0, Qt::AlignVCenter);
    inButton->addStretch();
    auto *bar = new QVBoxLayout;
    bar->setContentsMargins(0, 16, 0, 16);
    bar->addWidget(m_exportButton);
    layout->addLayout(bar);

    // refresh() reads the model back, so it is requested at DidSet, when the new value is in
    // place.
    const auto queueRefresh = [self](ObservationKey, ObservationRegistrar::Phase phase) {
        if (self && phase == ObservationRegistrar::Phase::DidSet)
            self->m_queuedRefresh.request();
    };
    m_observations.push_back(m_model->registrar().observe({}, queueRefresh));
    m_observations.push_back(m_model->viewModel()->registrar().observe({ "artboards", "selection" }, queueRefresh));
    // The first refresh fills in texts left empty above, such as the two mode items, and needs the
    // widgets of this path to exist already.
    refresh();
}

// Members go in reverse order of declaration: the observations end first, then the queued refresh
// they ask for, and m_model last. The child widgets go later still, in the base class destructor.
VXExporter::~VXExporter() = default;

// Escape, the header's close button and the window's own close control arrive here, so this one
// check holds the sheet open against each of them.
void VXExporter::reject()
{
    if (!m_model->canClose())
        return;
    QDialog::reject();
}

// The row starts without a parent and gets one when the caller adds it to a layout. Adding the
// control moves it out of m_options and into the row, which owns it from then on.
QWidget *VXExporter::optionRow(
    const QString &symbol, const QString &label, const QString &tipTitle, const QString &tipMessage, QWidget *control)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(symbolLabel(symbol, 16, row));
    auto *text = new QLabel(label, row);
    layout->addWidget(
        RichTip::withInfoGlyph(text, RichTipContent { tipTitle, tipMessage, symbol, std::nullopt, true }));
    layout->addStretch();
    layout->addWidget(control);
    return row;
}

// Makes the options, progress and error groups together up front, and refresh() later shows or
// hides them. The column has no parent until QScrollArea::setWidget() takes it over.
QWidget *VXExporter::buildImagesContent()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(16);

    m_options = new QGroupBox(QStringLiteral("Options"), column);
    m_options->setObjectName(QStringLiteral("exportSheet.options"));
    auto *options = new QVBoxLayout(m_options);
    options->setSpacing(16);
    m_mode = new QComboBox(m_options);
    m_mode->setObjectName(QStringLiteral("exportSheet.mode"));
    m_mode->setFixedWidth(200);
    // The order matters: index 0 is all and index 1 is single, both in the handler below and in
    // refresh(). The titles are empty here because refresh() writes them.
    m_mode->addItem(QString(), QVariant::fromValue(int(ExportSheetModel::ExportMode::all)));
    m_mode->addItem(QString(), QVariant::fromValue(int(ExportSheetModel::ExportMode::single)));
    // activated fires for a user's choice and not for setCurrentIndex(), so refresh() does not
    // write the mode back to the model.
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        m_model->setExportMode(index == 0 ? ExportSheetModel::ExportMode::all : ExportSheetModel::ExportMode::single);
    });
    options->addWidget(optionRow(QStringLiteral("rectangle.stack"), QStringLiteral("Artboards"),
        QStringLiteral("Choose what to export"),
        QStringLiteral("Select which artboards you would like to export. Choose 'All' to export every artboard, or "
                       "'Selected' to export only the artboards you've chosen in the canvas."),
        m_mode));
    options->addWidget(new ExportSheetDivider(m_options));
    m_background = new QCheckBox(m_options);
    m_background->setObjectName(QStringLiteral("exportSheet.includeBackground"));
    // toggled also fires when refresh() changes the box, which hands the model the value that was
    // just read from it.
    connect(m_background, &QCheckBox::toggled, this, [this](bool on) { m_model->setIncludeBackground(on); });
    options->addWidget(optionRow(QStringLiteral("photo.on.rectangle"), QStringLiteral("Include Background"),
        QStringLiteral("Background Export"),
        QStringLiteral("Include the artboard's background and backdrop in the export. Turn off to export with a "
                       "transparent background (alpha)."),
        m_background));
    options->addWidget(new ExportSheetDivider(m_options));
    m_textAndImages = new QCheckBox(m_options);
    m_textAndImages->setObjectName(QStringLiteral("exportSheet.includeTextAndImages"));
    connect(m_textAndImages, &QCheckBox::toggled, this, [this](bool on) { m_model->setIncludeTextAndImages(on); });
    options->addWidget(optionRow(QStringLiteral("textformat"), QStringLiteral("Include Text & Images"),
        QStringLiteral("Text & Images Export"),
        QStringLiteral("Include text and images (logos, badges, and stickers) in the export. Turn off to export just "
                       "the devices. Screenshots on device screens are always included."),
        m_textAndImages));
    options->addWidget(new ExportSheetDivider(m_options));
    auto *reminder
        = captionLabel(QStringLiteral("Remember to proofread your translations before publishing."), m_options);
    reminder->setForegroundRole(QPalette::PlaceholderText);
    reminder->setWordWrap(true);
    options->addWidget(reminder);
    layout->addWidget(m_options);

    m_progress = new QGroupBox(column);
    m_progress->setObjectName(QStringLiteral("exportSheet.progress"));
    auto *progress = new QVBoxLayout(m_progress);
    progress->setSpacing(8);
    auto *headline = new QHBoxLayout;
    m_doneMark = symbolLabel(QStringLiteral("checkmark.circle.fill"), 16, m_progress, completionGreen);
    m_doneMark->setObjectName(QStringLiteral("exportSheet.doneMark"));
    headline->addWidget(m_doneMark);
    m_headline = new QLabel(m_progress);
    m_headline->setObjectName(QStringLiteral("exportSheet.headline"));
    headline->addWidget(m_headline);
    headline->addStretch();
    m_counts = new QLabel(m_progress);
    m_counts->setObjectName(QStringLiteral("exportSheet.counts"));
    TextStyles::apply(m_counts, TextStyles::Style::subheadline);
    m_counts->setForegroundRole(QPalette::PlaceholderText);
    headline->addWidget(m_counts);
    progress->addLayout(headline);
    m_bar = new QProgressBar(m_progress);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    progress->addWidget(m_bar);
    m_current = captionLabel(QString(), m_progress);
    m_current->setObjectName(QStringLiteral("exportSheet.current"));
    // QLabel guesses the format by default; plain text makes it show markup characters in the line
    // as they are.
    m_current->setTextFormat(Qt::PlainText);
    progress->addWidget(m_current);
    m_cancel = new QPushButton(QStringLiteral("Cancel Export"), m_progress);
    m_cancel->setObjectName(QStringLiteral("exportSheet.cancel"));
    // Push buttons in a dialog are auto-default and take over Enter when focused. Turning that off
    // keeps Enter with the export button.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model->cancel(); });
    progress->addWidget(m_cancel, 0, Qt::AlignRight);
    layout->addWidget(m_progress);

    m_error = new QGroupBox(column);
    m_error->setObjectName(QStringLiteral("exportSheet.error"));
    auto *error = new QHBoxLayout(m_error);
    const QColor orange(255, 149, 0);
    error->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle"), 16, m_error, orange));
    m_errorText = captionLabel(QString(), m_error);
    m_errorText->setObjectName(QStringLiteral("exportSheet.errorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setTextFormat(Qt::PlainText);
    QPalette warning = m_errorText->palette();
    warning.setColor(QPalette::WindowText, orange);
    m_errorText->setPalette(warning);
    error->addWidget(m_errorText, 1);
    layout->addWidget(m_error);
    layout->addStretch();
    return column;
}

// Copies the model's state into the widgets whatever it was that changed, so it can run again at
// no risk of drift and callers need not say what differs.
void VXExporter::refresh()
{
    const auto state = m_model->displayState();
    m_mode->setItemText(0, m_model->allItemTitle());
    m_mode->setItemText(1, m_model->selectedItemTitle());
    m_mode->setCurrentIndex(m_model->exportMode() == ExportSheetModel::ExportMode::all ? 0 : 1);
    m_background->setChecked(m_model->includeBackground());
    m_textAndImages->setChecked(m_model->includeTextAndImages());
    // The groups come and go as the run starts and ends, over the sheet's 0.4 s.
    setVisibleFading(m_options, state == ExportSheetModel::DisplayState::choosing, stateChangeMs);

    const auto &progress = m_model->exportProgress();
    // Follows the presence of progress and not whether a run is going, so the group can stay up
    // with its check mark after the run has finished.
    setVisibleFading(m_progress, progress.has_value(), stateChangeMs);
    m_progress->setTitle(m_model->progressGroupTitle());
    m_headline->setText(m_model->progressHeadline());
    m_counts->setText(m_model->progressCounts());
    // A progress of 0.256 becomes 256 of the bar's 1000 steps, so the bar moves in tenths of a
    // percent.
    m_bar->setValue(int(std::lround(m_model->progressValue() * 1000)));
    const bool completed = m_model->isCompleted();
    m_doneMark->setVisible(completed);
    // The finished headline reads as a heading; while the run goes it is a quiet status line.
    m_headline->setFont(
        TextStyles::font(completed ? TextStyles::Style::headline : TextStyles::Style::subheadline, m_progress->font()));
    m_headline->setForegroundRole(completed ? QPalette::WindowText : QPalette::PlaceholderText);
    // The running colour comes from the dialog's palette, because the bar's own may still hold the
    // green of an earlier run.
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Highlight, completed ? completionGreen : palette().color(QPalette::Highlight));
    m_bar->setPalette(barPalette);
    const auto current = m_model->currentLine();
    m_current->setVisible(current.has_value());
    m_current->setText(current.value_or(QString()));
    m_cancel->setVisible(m_model->canCancel());

    const auto &error = m_model->errorMessage();
    setVisibleFading(m_error, error.has_value(), stateChangeMs);
    m_errorText->setText(error.value_or(QString()));

    m_spinner->setVisible(m_model->isExporting());
    m_exportButton->setText(m_model->buttonText());
    m_exportButton->setEnabled(m_model->isExportEnabled());
    if (auto *tip = RichTipModifier::find(m_exportButton))
        tip->setTip(RichTipContent { m_model->buttonTip() });

    // The pane hashes the settings into its key, so sending equal values on each refresh starts no
    // new render. While the pane is hidden they are just stored until it is shown.
    m_pane->setSettings(VXPreviewSettings { m_model->includeBackground(), m_model->includeTextAndImages(), 240 });
    // An export pauses the preview. The settings go in first, so that resuming renders with the
    // new ones.
    m_pane->setPaused(m_model->isExporting());
    // The pane reads the artboards through its sources and has to be told to look again; if the
    // ids are unchanged, the call ends at its key check.
    m_pane->artboardsChanged();
}
