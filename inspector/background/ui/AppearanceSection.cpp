/*
 * Lays out the background controls for a fixed list of artboards: an optional note, the picker, a
 * button for adding an image and an optional link row. Files from the button's chooser and from a
 * drop meet in importImages(), which hands them to the import with its undo step. The services
 * passed in can replace the file chooser and the opening of links, and supply the picker.
 */
#include "inspector/background/ui/AppearanceSection.h"

#include "backgrounds/ui/BackgroundPickerPanel.h"
#include "inspector/background/BackgroundImageImport.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "platform/ProductLinks.h"
#include "ui/ChooserFolders.h"
#include "ui/GroupedForm.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::optional<QUrl> chooseBackgroundFileWithDialog(QWidget *parent)
{
    return ChooserFolders::chooseImage(parent, QObject::tr("Add Image"), BackgroundImageImport::fileFilter);
}

} // namespace

// The artboard list is taken once and serves the note, the picker and each import, so it does not
// follow a later change of selection.
AppearanceSection::AppearanceSection(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs, Services services, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_undo(std::move(undo))
    , m_artboardIDs(std::move(artboardIDs))
    , m_services(std::move(services))
    , m_addImage(new QPushButton(tr("Add Image…")))
{
    setObjectName(QStringLiteral("inspector.background"));
    setAcceptDrops(true);
    // The missing services are filled in before any signal is connected, so the handlers below can
    // call them without a check.
    if (!m_services.chooseImageFile)
        m_services.chooseImageFile = chooseBackgroundFileWithDialog;
    if (!m_services.openURL)
        m_services.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(12);
    // A single artboard gets no note. With two or more, 12 of extra space joins the column's own
    // spacing of 12 to make the 24.
    if (m_artboardIDs.size() >= 2) {
        m_selectionNote = GroupedForm::secondaryLabel(
            tr("Changes apply to %1 selected artboards.").arg(m_artboardIDs.size()), this, 0.85);
        m_selectionNote->setObjectName(QStringLiteral("inspector.background.selectionNote"));
        column->addWidget(m_selectionNote);
        // The editor's parts stand 24 apart; the pickers keep their own spacing.
        column->addSpacing(24 - column->spacing());
    }
    if (m_services.makePicker)
        m_picker = m_services.makePicker(m_viewModel, m_undo, m_artboardIDs);
    m_addImage->setObjectName(QStringLiteral("inspector.background.addImage"));
    RichTipContent tip;
    tip.title = tr("Import a custom background image");
    RichTipModifier::attach(m_addImage, tip);
    connect(m_addImage, &QPushButton::clicked, this, [this] {
        // No file means that the chooser was cancelled, and nothing is imported.
        if (const auto file = m_services.chooseImageFile(this))
            importImages({ *file });
    });
    // With a picker, the button moves into the header of its project images; without one, it
    // stands directly in the column.
    if (m_picker) {
        column->addWidget(m_picker);
        if (auto *header = m_picker->projectImagesHeader())
            header->addWidget(m_addImage);
    } else {
        column->addWidget(m_addImage);
    }
    // The row needs both a known page and the service's consent.
    if (const auto page = ProductLinks::shipped().url(ProductLinks::Link::TemplatesPage);
        page && m_services.showsMoreLink) {
        column->addWidget(inspectorDivider());
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *symbol = new QLabel;
        symbol->setPixmap(
            SymbolIcon::icon(QStringLiteral("1.circle"), palette().color(QPalette::PlaceholderText)).pixmap(12, 12));
        auto *findMore = asInspectorCaption(new QLabel(tr("Find more")));
        m_moreLink = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                    .arg(page->toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                        tr("Backgrounds and Add-ons").toHtmlEscaped()));
        m_moreLink->setObjectName(QStringLiteral("inspector.background.moreLink"));
        m_moreLink->setTextFormat(Qt::RichText);
        m_moreLink->setFont(findMore->font());
        m_moreLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // The label does not open links itself, so a click arrives here and goes through the
        // replaceable service. The address is captured by value because page ends with this block.
        connect(m_moreLink, &QLabel::linkActivated, this, [this, url = *page] { m_services.openURL(url); });
        row->addWidget(symbol);
        row->addWidget(findMore);
        row->addWidget(m_moreLink);
        row->addStretch(1);
        column->addLayout(row);
    }
}

void AppearanceSection::importImages(const QList<QUrl> &urls)
{
    BackgroundImageImport::start(m_viewModel, m_undo, m_artboardIDs, urls);
}

// One local file among the URLs is enough for the drag to enter; its type is not examined here. A
// drag with only web links is not accepted.
void AppearanceSection::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

// Imports just the first local file. From a web link, "a.png" and "b.png", only "a.png" is taken.
void AppearanceSection::dropEvent(QDropEvent *event)
{
    QList<QUrl> local;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            local << url;
            break;
        }
    }
    // With no local file the drop is left unaccepted and no import starts.
    if (local.isEmpty())
        return;
    event->acceptProposedAction();
    importImages(local);
}
