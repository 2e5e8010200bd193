/*
 * Builds a settings panel whose widgets are created once in the constructor and afterwards only
 * updated. Clicks, drops and typing go to the panel's model. The view model's folder binding and
 * the stored instructions come back through refresh(), which track() runs under observation and
 * queues again after a change. A chosen folder, clicked or dropped, takes one path through
 * handleFolderSelection(), which may ask before images are replaced. Hovering over the info icon
 * opens a details popover after a short delay, built anew from the binding each time. Deferred
 * callbacks hold a QPointer, so they do nothing once the panel is gone.
 */
#include "capture/ui/VXMetadataInfoView.h"

#include "canvas/ScreenshotFolderBinding.h"
#include "canvas/VXCanvasViewModel.h"
#include "platform/Observation.h"
#include "platform/ProductLinks.h"
#include "platform/Scheduler.h"
#include "ui/GMPopover.h"
#include "ui/GroupedForm.h"
#include "ui/PlainTextAlerts.h"
#include "ui/SymbolIcon.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>
#include <algorithm>

namespace {

// The help page's link, from the shipped links; nothing when the file names none.
QString learnMoreLink()
{
    // The result is HTML, so a label that shows it must be set to rich text. It is empty when
    // there is no page, and callers can append it without a check.
    const auto page = ProductLinks::shipped().url(ProductLinks::Link::LinkedFolderHelp);
    if (!page)
        return {};
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, an encoded "%2F" in the address would be taken for the place %2. The escaping turns
    // "&" in a query into "&amp;", as an HTML attribute needs.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(page->toString(QUrl::FullyEncoded).toHtmlEscaped(), VXMetadataInfoView::tr("Learn more"));
}

// The tile that links a folder: a click chooses one, a dropped folder links it.
class FolderLinkTile : public QPushButton
{
public:
    // The tile only reports dropped folders through onFolder. Clicks come out as the button's
    // ordinary clicked signal, which the panel connects by itself.
    FolderLinkTile(std::function<void(const QString &)> onFolder, QWidget *parent)
        : QPushButton(parent)
        , m_onFolder(std::move(onFolder))
    {
        setAcceptDrops(true);
        setFlat(true);
        setFixedHeight(120);
    }

protected:
    // Anything that carries URLs may enter; whether it is a local folder is checked at the drop.
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        const auto urls = event->mimeData()->urls();
        // front() below needs at least one entry.
        if (urls.isEmpty())
            return;
        // The drop is accepted before the item is examined, so dropping a file or a web link ends
        // the drag normally and links nothing.
        event->acceptProposedAction();
        // Only the first item counts, and only an existing folder.
        const QUrl &first = urls.front();
        if (!first.isLocalFile())
            return;
        const QString path = first.toLocalFile();
        if (QFileInfo(path).isDir() && m_onFolder)
            m_onFolder(path);
    }
    // Replaces the button's own drawing completely; the symbol and texts seen on the tile are
    // child labels. The colours derive from the palette's text colour, so they follow a light or
    // dark theme.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = palette().color(QPalette::WindowText);
        QColor fill = ink;
        fill.setAlphaF(0.05);
        QColor stroke = ink;
        stroke.setAlphaF(0.25);
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(fill);
        // A one-pixel line is centred on its path, so the half-pixel inset keeps it inside the
        // widget and on whole pixels. A tile 300 wide and 120 high gets a rectangle of 299 by 119
        // starting at 0.5, 0.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    std::function<void(const QString &)> m_onFolder;
};

// Folder and file names come from disk: shown as they are, never as markup.
QLabel *projectSettingsCaption(const QString &text, QWidget *parent)
{
    auto *label = GroupedForm::secondaryLabel(text, parent, 0.85);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// QLabel guesses the format by default, so a name such as "<b>x</b>" would otherwise be shown in
// bold without its tags.
QLabel *projectSettingsPlainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// m_model is built from the member m_viewModel, not from the parameter, which has been moved from
// by then. This relies on m_viewModel being declared before m_model.
VXMetadataInfoView::VXMetadataInfoView(std::shared_ptr<VXCanvasViewModel> viewModel, Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_inputs(std::move(inputs))
    , m_model(m_viewModel)
{
    setObjectName(QStringLiteral("studio.projectSettings"));
    // Filled in before track() at the end of the constructor, because the tracking and hover code
    // call the scheduler without checking it.
    if (!m_inputs.scheduler)
        m_inputs.scheduler = Scheduler::mainThread();
    const auto page = GroupedForm::makeScrollingPage(this, 16);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *gear = new QLabel(page.content);
    gear->setPixmap(SymbolIcon::icon(QStringLiteral("gearshape")).pixmap(20, 20));
    gear->setFixedWidth(22);
    header->addWidget(gear);
    auto *title = new QLabel(tr("Project Settings"), page.content);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    page.layout->addLayout(header);

    auto *link = GroupedForm::addSection(page.layout, tr("Link Screenshots Folder"), page.content);
    link->setSpacing(12);
    m_linkTile = new FolderLinkTile([this](const QString &folder) { handleFolderSelection(folder); }, page.content);
    m_linkTile->setObjectName(QStringLiteral("projectSettings.linkScreenshotsFolder"));
    auto *tile = new QVBoxLayout(m_linkTile);
    tile->setContentsMargins(16, 0, 16, 0);
    tile->setSpacing(8);
    tile->addStretch(1);
    m_tileSymbol = new QLabel(m_linkTile);
    m_tileSymbol->setAlignment(Qt::AlignCenter);
    // The labels lie on top of the button; being transparent to the mouse, they let a click on
    // them reach the tile.
    m_tileSymbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->addWidget(m_tileSymbol);
    m_tileText = new QLabel(tr("Click to link a screenshots folder"), m_linkTile);
    m_tileText->setObjectName(QStringLiteral("projectSettings.linkPrompt"));
    m_tileText->setAlignment(Qt::AlignCenter);
    m_tileText->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->addWidget(m_tileText);
    // This row must not be made transparent to the mouse: the attribute also shuts out child
    // widgets, and the info icon inside needs its Enter and Leave events.
    m_statusRow = new QWidget(m_linkTile);
    auto *status = new QHBoxLayout(m_statusRow);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(6);
    status->addStretch(1);
    m_status = projectSettingsPlainLabel(QString(), m_statusRow);
    m_status->setObjectName(QStringLiteral("projectSettings.status"));
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    status->addWidget(m_status);
    m_info = new QLabel(m_statusRow);
    m_info->setObjectName(QStringLiteral("projectSettings.info"));
    m_info->setPixmap(SymbolIcon::icon(QStringLiteral("info.circle")).pixmap(12, 12));
    m_info->setAttribute(Qt::WA_Hover);
    // Enter and Leave of the icon arrive in eventFilter(), which starts or cancels the popover's
    // delay.
    m_info->installEventFilter(this);
    status->addWidget(m_info);
    status->addStretch(1);
    tile->addWidget(m_statusRow);
    m_linkedPath = projectSettingsCaption(QString(), m_linkTile);
    m_linkedPath->setObjectName(QStringLiteral("projectSettings.linkedPath"));
    m_linkedPath->setAlignment(Qt::AlignCenter);
    m_linkedPath->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->addWidget(m_linkedPath);
    tile->addStretch(1);
    // An empty optional means that the choice was cancelled. The file dialog reports that as an
    // empty string, so it is translated here and no empty path reaches handleFolderSelection().
    connect(m_linkTile, &QPushButton::clicked, this, [this] {
        std::optional<QString> folder;
        if (m_inputs.chooseFolder) {
            folder = m_inputs.chooseFolder();
        } else {
            const QString chosen = QFileDialog::getExistingDirectory(this, tr("Link Screenshots Folder"));
            if (!chosen.isEmpty())
                folder = chosen;
        }
        if (folder)
            handleFolderSelection(*folder);
    });
    link->addWidget(m_linkTile);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_refreshButton = new QPushButton(SymbolIcon::icon(QStringLiteral("arrow.clockwise")), tr("Refresh Images"));
    m_refreshButton->setObjectName(QStringLiteral("projectSettings.refreshImages"));
    // Neither this button nor the next one updates the widgets. They change the model, and the
    // panel follows when the observed binding changes.
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { m_model.refresh(); });
    actions->addWidget(m_refreshButton);
    m_removeButton = new QPushButton(SymbolIcon::icon(QStringLiteral("xmark.circle")), tr("Remove link"));
    m_removeButton->setObjectName(QStringLiteral("projectSettings.removeLink"));
    connect(m_removeButton, &QPushButton::clicked, this, [this] { m_model.removeLink(); });
    actions->addWidget(m_removeButton);
    actions->addStretch(1);
    link->addLayout(actions);

    auto *explanation = projectSettingsCaption(
        tr("Optionally select a folder containing screenshot images and Glimmet does the rest, automatically "
           "matching images to devices and localizations by filename. ")
            + learnMoreLink(),
        page.content);
    // The caption helper sets plain text, which would show the link's tags as characters, so this
    // label is switched back to rich text.
    explanation->setTextFormat(Qt::RichText);
    explanation->setOpenExternalLinks(true);
    page.layout->addWidget(explanation);

    auto *instructions = GroupedForm::addSection(page.layout, tr("Cloud Translation Instructions"), page.content);
    m_instructions = new QPlainTextEdit(page.content);
    m_instructions->setObjectName(QStringLiteral("projectSettings.translationInstructions"));
    m_instructions->setMinimumHeight(60);
    m_instructions->setMaximumHeight(120);
    m_instructions->setPlaceholderText(tr("e.g. \"Use informal tone\" or \"Avoid technical jargon\""));
    m_instructions->setPlainText(m_model.instructionsText());
    // Connected after the stored text has been set, so filling the editor here does not write the
    // same text back to the model.
    connect(m_instructions, &QPlainTextEdit::textChanged, this,
        [this] { m_model.setInstructionsText(m_instructions->toPlainText()); });
    instructions->addWidget(m_instructions);
    page.layout->addWidget(projectSettingsCaption(
        tr("Optionally add custom instructions that will be included with every cloud translation request in this "
           "project. On-device translations are not affected."),
        page.content));
    page.layout->addStretch(1);
    // Must come last: it runs refresh(), which uses the tile, the buttons and the editor created
    // above.
    track();
}

VXMetadataInfoView::~VXMetadataInfoView() = default;

// Runs refresh() while recording what it reads, then waits for a change to that. Each later pass
// comes back through here, so the set of observed values is renewed along with the widgets.
void VXMetadataInfoView::track()
{
    // Cleared before refresh() runs, so a change reported from now on can queue another pass.
    m_refreshQueued = false;
    const QPointer<VXMetadataInfoView> self(this);
    m_tracking = ObservationTracking::track([this] { refresh(); },
        [self] {
            // Several changes in a row lead to one refresh. If a scan changes the summary and then
            // its details, the first notice queues the pass and the second finds the flag set.
            if (!self || self->m_refreshQueued)
                return;
            self->m_refreshQueued = true;
            // The refresh is put off until the code that made the change has returned, instead of
            // running in the middle of its update. The panel may be destroyed in between, hence
            // the second check of self.
            self->m_inputs.scheduler->runSoon([self] {
                if (self)
                    self->track();
            });
        },
        ObservationRegistrar::Phase::DidSet);
}

// Switches the tile between two faces: the prompt with the plus symbol when no folder is bound,
// and the status row with the path when one is. It must read the binding and the instructions on
// each run, because track() watches what is read here.
void VXMetadataInfoView::refresh()
{
    const auto &binding = m_viewModel->screenshotFolderBinding();
    m_tileSymbol->setPixmap(
        SymbolIcon::icon(binding ? QStringLiteral("folder.badge.gear") : QStringLiteral("folder.badge.plus"))
            .pixmap(28, 28));
    m_tileText->setVisible(!binding);
    m_statusRow->setVisible(binding.has_value());
    m_linkedPath->setVisible(binding.has_value());
    if (binding) {
        m_status->setText(ProjectSettingsPanelModel::statusText(binding->lastScanSummary));
        m_linkedPath->setText(tr("Linked: ") + binding->rootDisplayPath);
    }
    // Without a link, Refresh stays in place but is disabled, while Remove disappears.
    m_refreshButton->setEnabled(binding.has_value());
    m_removeButton->setVisible(binding.has_value());
    // Typing writes through; only an outside change is read back, so the cursor stays.
    const QString stored = m_model.instructionsText();
    // Blank text in the editor counts as equal to empty stored text. With "  " typed and nothing
    // stored, the editor is left alone and the spaces remain; with "abc" typed and nothing stored,
    // it is cleared.
    if (m_instructions->toPlainText() != stored
        && !(m_instructions->toPlainText().trimmed().isEmpty() && stored.isEmpty())) {
        // Without the blocker, setPlainText() would emit textChanged and write the text just read
        // back into the model.
        const QSignalBlocker blocker(m_instructions);
        m_instructions->setPlainText(stored);
    }
}

void VXMetadataInfoView::handleFolderSelection(const QString &folder)
{
    // The model either deals with the folder at once and returns nothing, or returns a question
    // and waits for answerReplace().
    const auto question = m_model.handleFolderSelection(folder);
    if (!question)
        return;
    bool replace = false;
    if (m_inputs.askReplace) {
        replace = m_inputs.askReplace(*question);
    } else {
        QMessageBox box(QMessageBox::Warning, question->title, question->message, QMessageBox::NoButton, this);
        auto *confirm = box.addButton(question->replaceTitle, QMessageBox::DestructiveRole);
        box.addButton(question->cancelTitle, QMessageBox::RejectRole);
        // Done before exec(), since the title and message have to be set up for display before the
        // box appears.
        PlainTextAlerts::showAsWritten(box);
        box.exec();
        // Only the replace button counts as consent. Cancel or closing the box gives false.
        replace = box.clickedButton() == confirm;
    }
    // A refusal is passed on too, so the model learns the outcome of the question it asked.
    m_model.answerReplace(replace);
}

// Only watches: the event still goes to the base class and is not swallowed.
bool VXMetadataInfoView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_info) {
        if (event->type() == QEvent::Enter)
            hoverChanged(true);
        else if (event->type() == QEvent::Leave)
            hoverChanged(false);
    }
    return QWidget::eventFilter(watched, event);
}

// Each call first cancels the pending opening, so entering again restarts the full 120 ms. A
// pointer that leaves after 80 ms opens nothing.
void VXMetadataInfoView::hoverChanged(bool inside)
{
    // Leaving only ends a pending opening; an open popover stays until dismissed.
    m_hoverTask.cancel();
    if (!inside)
        return;
    const QPointer<VXMetadataInfoView> self(this);
    m_hoverTask = m_inputs.scheduler->schedule(popoverHoverDelay, [self] {
        if (self)
            self->showPopover();
    });
}

bool VXMetadataInfoView::isPopoverShown() const
{
    // A dismissed popover may still be held in m_popover, so the pointer alone does not tell
    // whether it shows.
    return m_popover && m_popover->isVisible();
}

// Replaces any earlier popover with a new one, so its contents match the binding at the moment of
// opening. The old one is released through the event loop, not at once.
void VXMetadataInfoView::showPopover()
{
    if (m_popover)
        m_popover->deleteLater();
    m_popover = new GMPopover(m_info);
    m_popover->setObjectName(QStringLiteral("projectSettings.linkedPopover"));
    auto *layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildPopoverContent(m_popover));
    // The size has to be fixed before popoverFrame() runs, as that method reads it to compute the
    // place.
    m_popover->setFixedSize(380, 360);
    m_popover->open(Qt::LeftEdge);
    // Set after open(), so that this frame has the last word over the place open() chose.
    m_popover->setGeometry(popoverFrame());
}

QRect VXMetadataInfoView::popoverFrame() const
{
    // Beside the panel at the icon's height (over the canvas), else beside the icon: the first
    // place from which the popover, kept on screen, leaves the panel's buttons uncovered.
    const QRect icon(m_info->mapToGlobal(QPoint(0, 0)), m_info->size());
    const QRect panel(mapToGlobal(QPoint(0, 0)), size());
    // Takes its horizontal extent from the panel and its vertical extent from the icon. With the
    // panel at x 1000 and 300 wide, and a 12-pixel icon at 1150, 400, the anchor is 1000, 400 with
    // size 300 by 12. A popover on its left then clears the whole panel, not just the icon.
    const QRect besidePanel(panel.left(), icon.top(), panel.width(), icon.height());
    const QScreen *screen = m_info->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QList<QRect> actions;
    // The search covers all descendants, so the folder tile, itself a QPushButton, counts as well.
    // Hidden buttons, such as Remove without a link, take up no room and are passed over.
    for (const QPushButton *button : findChildren<QPushButton *>()) {
        if (button->isVisible())
            actions.push_back(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    }
    const std::pair<QRect, Qt::Edge> places[] = { { besidePanel, Qt::LeftEdge }, { besidePanel, Qt::RightEdge },
        { icon, Qt::BottomEdge }, { icon, Qt::TopEdge } };
    // The order is the preference: left of the panel, right of it, below the icon, above the icon.
    for (const auto &[anchor, edge] : places) {
        const QRect frame = GMPopover::frameFor(anchor, m_popover->size(), edge, area);
        if (std::none_of(actions.cbegin(), actions.cend(), [&](const QRect &r) { return r.intersects(frame); }))
            return frame;
    }
    // Every place covers some button, so the preferred one is used all the same.
    return GMPopover::frameFor(besidePanel, m_popover->size(), Qt::LeftEdge, area);
}

// Builds the popover's contents once from the current binding; they do not follow later changes.
// Works without a binding too, in which case the headline is left out and the list shows a hint.
QWidget *VXMetadataInfoView::buildPopoverContent(QWidget *parent) const
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    const auto &binding = m_viewModel->screenshotFolderBinding();
    const std::optional<QString> summary = binding ? binding->lastScanSummary : std::nullopt;
    // The headline appears only when image counts can be read from the summary.
    if (const auto counts = ProjectSettingsPanelModel::parseScanSummary(summary)) {
        auto *applied = new QLabel(tr("%1 Images Applied").arg(counts->images), content);
        applied->setObjectName(QStringLiteral("projectSettings.imagesApplied"));
        QFont headline = applied->font();
        headline.setWeight(QFont::DemiBold);
        applied->setFont(headline);
        column->addWidget(applied);
    }
    // The help text is escaped before the link is added, because the label is set to rich text
    // below: characters such as "<" in a translation stay text, while the link keeps its tags.
    auto *help = projectSettingsCaption(
        tr("Organize screenshots into device folders (e.g. \"iPhone 17 Pro Max\", \"iPad\") or locale folders with "
           "BCP 47 codes (e.g. \"en-US\", \"es-ES\") containing device subfolders. For single-language projects, "
           "device folders at the root work great. iPhone Duo: an image sized 1398 × 2034 in either orientation is a "
           "cover image, and one sized 2007 × 2853 is an inner image. Any other image is a cover image when its "
           "filename or device folder name contains \"cover\" (for example \"01-cover.png\"), and an inner image "
           "otherwise. Inner images fill your artboards in order, open artboards first. Cover images fill your "
           "iPhone Duo artboards in order, closed artboards first. An artboard is closed when its size is iPhone "
           "Duo (Closed) or iPhone Duo (Closed, Landscape). ")
                .toHtmlEscaped()
            + learnMoreLink(),
        content);
    help->setTextFormat(Qt::RichText);
    help->setOpenExternalLinks(true);
    column->addWidget(help);
    auto *examples = new QVBoxLayout;
    examples->setSpacing(2);
    examples->addWidget(projectSettingsCaption(tr("Example Directories:"), content));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const QString &example : { QStringLiteral("~/Screenshots/en-US/iPhone 17 Pro Max/"),
             QStringLiteral("~/Screenshots/iPhone 17 Pro Max/") }) {
        auto *line = projectSettingsCaption(example, content);
        line->setFont(mono);
        examples->addWidget(line);
    }
    column->addLayout(examples);
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto *scroll = new QScrollArea(content);
    // The list takes the width of the scroll area, and only its height grows with the number of
    // files.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *files = new QWidget(scroll);
    auto *list = new QVBoxLayout(files);
    list->setSpacing(10);
    // The conditional yields a temporary optional holding a copy; binding it to a const reference
    // keeps it alive until the end of the method.
    const auto &details = binding ? binding->lastScanDetails : std::nullopt;
    // Three cases in order: file lists by locale when the scan left details, otherwise the summary
    // as text, otherwise a hint to refresh.
    if (details && !details->locales.isEmpty()) {
        for (const auto &group : details->locales) {
            // For example "en-US (3)" above three file names.
            auto *header
                = projectSettingsPlainLabel(QStringLiteral("%1 (%2)").arg(group.locale).arg(group.files.size()), files);
            QFont bold = header->font();
            bold.setWeight(QFont::DemiBold);
            header->setFont(bold);
            list->addWidget(header);
            // Sorted in a copy, as the group is const. The order goes by character codes, so
            // "10.png" comes before "2.png" and capitals before small letters.
            QStringList sorted = group.files;
            std::sort(sorted.begin(), sorted.end());
            for (const QString &file : sorted)
                list->addWidget(projectSettingsPlainLabel(QStringLiteral("\u2022 ") + file, files));
            auto *rule = new QFrame(files);
            rule->setFrameShape(QFrame::HLine);
            list->addWidget(rule);
        }
    } else if (summary && !summary->isEmpty()) {
        list->addWidget(projectSettingsCaption(*summary, files));
    } else {
        list->addWidget(
            projectSettingsCaption(tr("No images linked yet. Use Refresh after selecting a folder."), files));
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    list->addStretch(1);
    scroll->setWidget(files);
    // The list has the only stretch in the column, so it gets the height that the text above
    // leaves over.
    column->addWidget(scroll, 1);
    return content;
}
