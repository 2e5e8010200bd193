/*
 * Runs the template chooser dialog: it loads a catalog, shows its sets as cards by sidebar
 * section, and reports a choice through callbacks. The model holds the selection, section,
 * favourites and catalog; the widgets only mirror it. A user action therefore changes the model
 * first and then calls the refresh methods for the parts that may differ. The first show schedules
 * the load, and showCatalog swaps the loading page for the content once a catalog arrives. Cards
 * are thrown away and rebuilt when the list changes, while selection and hover only update the
 * cards in place.
 */
#include "templates/ui/TemplateChooserSheet.h"

#include "model/templates/GlimmetTemplateLoader.h"
#include "model/templates/InstalledTemplateRegistry.h"
#include "templates/CatalogThumbnails.h"
#include "templates/ui/TemplateChooserCards.h"
#include "templates/ui/TemplateChooserSidebarRow.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QFrame *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Sets the size and weight on a copy of the label's own font, so the family stays the default one.
// Secondary text uses a palette role instead of a fixed colour and so follows theme changes.
QLabel *label(const QString &text, qreal pointSize, QFont::Weight weight, bool secondary, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    QFont font = result->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    result->setFont(font);
    if (secondary)
        result->setForegroundRole(QPalette::PlaceholderText);
    return result;
}

// Gives the suffix for a sidebar row's object name. Destinations use their raw value; of the rest,
// MyTemplates is tested for and whatever remains counts as favourites, so a further kind of
// selection would need its own branch here.
QString sidebarKey(const TemplateChooserModel::SidebarSelection &selection)
{
    if (const auto *destination = std::get_if<TemplateDestination>(&selection))
        return rawValue(*destination);
    return std::holds_alternative<TemplateChooserModel::MyTemplates>(selection) ? QStringLiteral("myTemplates")
                                                                                : QStringLiteral("favorites");
}

} // namespace

// Binds the sheet to the shared loader, the thumbnail store and the desktop. Both a blocking and a
// background load are supplied; finishLoading prefers the background one.
TemplateChooserSheet::Services TemplateChooserSheet::defaultServices(TemplateChooserModel::FavoriteStore favorites)
{
    Services services;
    services.loadCatalog = [] {
        auto &loader = GlimmetTemplateLoader::shared();
        loader.load(true);
        VXTemplateCatalog catalog;
        catalog.templates = loader.templates();
        catalog.sets = loader.sets();
        return catalog;
    };
    services.loadCatalogInBackground = [](std::function<void(VXTemplateCatalog)> done) {
        auto &loader = GlimmetTemplateLoader::shared();
        // The loader is captured by reference, which relies on the shared instance outliving the
        // load. The catalog is put together only in the completion callback, when the loader has
        // its results.
        loader.loadInBackground(true, [&loader, done = std::move(done)] {
            VXTemplateCatalog catalog;
            catalog.templates = loader.templates();
            catalog.sets = loader.sets();
            done(std::move(catalog));
        });
    };
    services.favorites = std::move(favorites);
    services.thumbnail = [](const QString &templateID) { return CatalogThumbnails::shared().image(templateID); };
    // The directory is looked up on each call, not when the services are built.
    services.openTemplatesFolder
        = [] { QDesktopServices::openUrl(QUrl::fromLocalFile(InstalledTemplateRegistry::userTemplatesDirectory())); };
    return services;
}

// The model is built from m_services because the services parameter has been moved from by then;
// this relies on m_services being declared before m_model. The pages are built up front, but cards
// appear only after loading.
TemplateChooserSheet::TemplateChooserSheet(
    OnCreate onCreate, std::function<void()> onCancel, Services services, QWidget *parent)
    : QDialog(parent)
    , m_onCreate(std::move(onCreate))
    , m_onCancel(std::move(onCancel))
    , m_services(std::move(services))
    , m_model(m_services.favorites)
{
    setObjectName(QStringLiteral("templateChooser"));
    setWindowTitle(tr("Choose a Template"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(860, 580);
    resize(960, 640);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto *title = label(tr("Choose a Template"), 13, QFont::Normal, true, this);
    title->setObjectName(QStringLiteral("templateChooser.title"));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 8, 0, 8);
    stack->addWidget(title);
    stack->addWidget(divider(Qt::Horizontal, this));

    // Page 0 is the loading page and page 1 the content. showCatalog switches by index, so the
    // order in which the pages are added matters.
    m_body = new QStackedWidget(this);
    m_body->setMinimumHeight(480);
    auto *loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("templateChooser.loading"));
    auto *loadingStack = new QVBoxLayout(loading);
    loadingStack->setSpacing(12);
    loadingStack->addStretch();
    auto *progress = new QProgressBar(loading);
    // An empty range makes the bar a busy indicator, as the progress of the load is not known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    loadingStack->addWidget(progress, 0, Qt::AlignHCenter);
    loadingStack->addWidget(label(tr("Loading templates…"), 12, QFont::Normal, true, loading), 0, Qt::AlignHCenter);
    loadingStack->addStretch();
    m_body->addWidget(loading);

    auto *loaded = new QWidget(m_body);
    auto *columns = new QHBoxLayout(loaded);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(makeSidebar());
    columns->addWidget(divider(Qt::Vertical, loaded));
    columns->addWidget(makeMainColumn(), 1);
    m_body->addWidget(loaded);
    stack->addWidget(m_body, 1);

    stack->addWidget(divider(Qt::Horizontal, this));
    stack->addWidget(makeFooter());
    // Needs the status label and the Create button, so it has to come after makeFooter.
    refreshFooter();
}

// Builds the section headers and rows and records the selectable rows in m_rows, which
// refreshSidebar later walks to set check marks and counts. The widget has no parent until the
// caller's layout takes it.
QWidget *TemplateChooserSheet::makeSidebar()
{
    auto *sidebar = new QWidget;
    sidebar->setObjectName(QStringLiteral("templateChooser.sidebar"));
    sidebar->setFixedWidth(200);
    sidebar->setBackgroundRole(QPalette::Base);
    sidebar->setAutoFillBackground(true);
    auto *stack = new QVBoxLayout(sidebar);
    stack->setContentsMargins(4, 8, 4, 0);
    stack->setSpacing(1);
    const auto section = [&](const QString &title) {
        auto *header = label(title, 11, QFont::DemiBold, true, sidebar);
        // The sidebar's layout already indents by 4, so 12 more puts the header text 16 from the
        // edge.
        header->setContentsMargins(16 - 4, 12, 16 - 4, 4);
        stack->addWidget(header);
    };
    const auto addRow
        = [&](TemplateChooserModel::SidebarSelection selection, const QString &symbol, const QString &title) {
              auto *row = new TemplateChooserSidebarRow(symbol, title, sidebar);
              row->setObjectName(QStringLiteral("templateChooser.sidebar.") + sidebarKey(selection));
              // The selection is captured by value, since addRow's parameter is gone by the time
              // the row is clicked.
              connect(row, &QAbstractButton::clicked, this, [this, selection] { selectSidebar(selection); });
              m_rows.append({ selection, row });
              stack->addWidget(row);
          };
    const auto destinationRows = [&](std::initializer_list<TemplateDestination> destinations) {
        for (TemplateDestination destination : destinations)
            addRow(destination, TemplateChooserModel::vocabulary(destination).symbol, rawValue(destination));
    };
    section(tr("APP STORE"));
    destinationRows(
        { TemplateDestination::ios, TemplateDestination::mac, TemplateDestination::vision, TemplateDestination::tv });
    section(tr("OTHER"));
    destinationRows({ TemplateDestination::google, TemplateDestination::custom });
    section(tr("LIBRARY"));
    addRow(TemplateChooserModel::MyTemplates {}, QStringLiteral("person.crop.rectangle.stack"), tr("My Templates"));
    addRow(TemplateChooserModel::Favorites {}, QStringLiteral("star"), tr("Favorites"));
    // Left out of m_rows and disabled, so refreshSidebar does not touch it: it keeps its dash in
    // place of a count and cannot be selected.
    auto *recent = new TemplateChooserSidebarRow(QStringLiteral("clock"), tr("Recent"), sidebar);
    recent->setObjectName(QStringLiteral("templateChooser.sidebar.recent"));
    recent->setTrailing(QStringLiteral("\u2014"), TemplateChooserSidebarRow::TrailingStyle::tertiary);
    recent->setEnabled(false);
    stack->addWidget(recent);
    stack->addStretch();
    return sidebar;
}

// Stacks the header over two alternative pages: the scrolling card grid at index 0 and the hint
// for an empty My Templates section at index 1. rebuildCards picks between them by these indexes.
QWidget *TemplateChooserSheet::makeMainColumn()
{
    auto *column = new QWidget;
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QWidget(column);
    auto *headerStack = new QVBoxLayout(header);
    headerStack->setContentsMargins(24, 16, 24, 16);
    headerStack->setSpacing(2);
    m_headerTitle = label(QString(), 22, QFont::Bold, false, header);
    m_headerTitle->setObjectName(QStringLiteral("templateChooser.header.title"));
    headerStack->addWidget(m_headerTitle);
    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(4);
    m_headerCount = label(QString(), 12, QFont::Normal, true, header);
    m_headerCount->setObjectName(QStringLiteral("templateChooser.header.count"));
    countRow->addWidget(m_headerCount);
    auto *folder = new QToolButton(header);
    folder->setObjectName(QStringLiteral("templateChooser.header.openFolder"));
    folder->setAutoRaise(true);
    folder->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    folder->setIcon(SymbolIcon::icon(QStringLiteral("folder")));
    folder->setText(tr("Open My Templates Folder"));
    RichTipModifier::attach(folder, RichTipContent { tr("Open Templates Folder") });
    connect(folder, &QToolButton::clicked, this, &TemplateChooserSheet::openTemplatesFolder);
    m_folderButton = folder;
    countRow->addWidget(folder);
    countRow->addStretch();
    headerStack->addLayout(countRow);
    stack->addWidget(header);
    stack->addWidget(divider(Qt::Horizontal, column));

    m_cardsStack = new QStackedWidget(column);
    auto *scroll = new QScrollArea(m_cardsStack);
    scroll->setObjectName(QStringLiteral("templateChooser.cards"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that came and went would change the width left for the grid, and with it the height of
    // the cards, which follows their width.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *grid = new QWidget(scroll);
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(24, 16, 24, 16);
    m_grid->setHorizontalSpacing(20);
    m_grid->setVerticalSpacing(24);
    // Equal stretch gives both columns a share of the spare width, so a lone card in the first
    // column does not spread over the whole row.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    scroll->setWidget(grid);
    m_cardsStack->addWidget(scroll);

    auto *empty = new QWidget(m_cardsStack);
    empty->setObjectName(QStringLiteral("templateChooser.myTemplatesEmpty"));
    auto *emptyStack = new QVBoxLayout(empty);
    emptyStack->setContentsMargins(32, 32, 32, 32);
    emptyStack->setSpacing(14);
    emptyStack->addStretch();
    auto *symbol = new QLabel(empty);
    symbol->setPixmap(
        SymbolIcon::icon(QStringLiteral("person.crop.rectangle.stack"), palette().color(QPalette::PlaceholderText))
            .pixmap(36, 36));
    emptyStack->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(label(tr("Add your own templates"), 15, QFont::DemiBold, false, empty), 0, Qt::AlignHCenter);
    auto *explanation
        = label(tr("Drop .glimmet files into your Templates folder to use them here."), 12, QFont::Normal, true, empty);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setMaximumWidth(360);
    texts->addWidget(explanation, 0, Qt::AlignHCenter);
    emptyStack->addLayout(texts);
    auto *open = new QPushButton(SymbolIcon::icon(QStringLiteral("folder")), tr("Open Templates Folder"), empty);
    open->setObjectName(QStringLiteral("templateChooser.myTemplatesEmpty.openFolder"));
    // Push buttons in a dialog are auto-default unless told otherwise and would take over as the
    // default button when focused. Create is meant to keep that role, so Cancel is set the same
    // way.
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, &TemplateChooserSheet::openTemplatesFolder);
    emptyStack->addWidget(open, 0, Qt::AlignHCenter);
    emptyStack->addStretch();
    m_cardsStack->addWidget(empty);
    stack->addWidget(m_cardsStack, 1);
    return column;
}

// Cancel only reports to the host, and Create sends the model's current selection down the same
// path as a double click on a card. Neither button closes the sheet.
QWidget *TemplateChooserSheet::makeFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 12, 20, 12);
    row->addStretch();
    m_status = label(QString(), 12, QFont::Normal, true, footer);
    m_status->setObjectName(QStringLiteral("templateChooser.status"));
    m_status->setTextFormat(Qt::PlainText);
    row->addWidget(m_status);
    auto *cancel = new QPushButton(tr("Cancel"), footer);
    cancel->setObjectName(QStringLiteral("templateChooser.cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    row->addWidget(cancel);
    m_create = new QPushButton(tr("Create"), footer);
    m_create->setObjectName(QStringLiteral("templateChooser.create"));
    m_create->setDefault(true);
    m_create->setStyleSheet(
        QStringLiteral("QPushButton { background: rgb(51,51,51); color: white; border-radius: 5px;"
                       " padding: 4px 14px; } QPushButton:disabled { color: rgba(255,255,255,0.5); }"));
    connect(m_create, &QPushButton::clicked, this, [this] { selectAndCreate(m_model.selection()); });
    row->addWidget(m_create);
    return footer;
}

void TemplateChooserSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zero timer defers the load until control is back in the event loop, so a blocking load
    // does not hold up the show itself. The flag keeps a later show from scheduling a second load,
    // and the timer is dropped if the sheet is destroyed first.
    if (!m_loadStarted)
        QTimer::singleShot(0, this, &TemplateChooserSheet::finishLoading);
    m_loadStarted = true;
}

// Starts the load, in the background when that service is set and blocking otherwise. Calling it
// again does no harm: it returns once the model has left its loading state, and
// m_backgroundLoadAsked stops a second request while the first is still running.
void TemplateChooserSheet::finishLoading()
{
    if (!m_model.isLoading())
        return;
    // Set here as well, so that a direct call before the first show keeps showEvent from
    // scheduling another.
    m_loadStarted = true;
    if (m_services.loadCatalogInBackground) {
        if (m_backgroundLoadAsked)
            return;
        m_backgroundLoadAsked = true;
        // The load can finish after the sheet has been deleted. The guarded pointer is null then
        // and the catalog is dropped.
        const QPointer<TemplateChooserSheet> self(this);
        m_services.loadCatalogInBackground([self](VXTemplateCatalog catalog) {
            if (self)
                self->showCatalog(std::move(catalog));
        });
        return;
    }
    // Without any loading service an empty catalog is shown, so the sheet still leaves the loading
    // page.
    showCatalog(m_services.loadCatalog ? m_services.loadCatalog() : VXTemplateCatalog {});
}

void TemplateChooserSheet::showCatalog(VXTemplateCatalog catalog)
{
    if (!m_model.isLoading())
        return;
    // The model takes the catalog first because the refreshes below read their texts, counts and
    // cards from it.
    m_model.finishLoading(std::move(catalog));
    m_body->setCurrentIndex(1);
    refreshSidebar();
    refreshHeader();
    rebuildCards();
    refreshFooter();
}

// Brings the check marks, counts and enabled state in line with the model. It must run after a
// change of section and after a change to the favourites.
void TemplateChooserSheet::refreshSidebar()
{
    for (const auto &[selection, row] : m_rows) {
        row->setChecked(selection == m_model.sidebarSelection());
        // Destination rows show no count.
        if (std::holds_alternative<TemplateChooserModel::MyTemplates>(selection))
            row->setTrailing(
                QString::number(m_model.userTemplateCount()), TemplateChooserSidebarRow::TrailingStyle::secondary);
        if (std::holds_alternative<TemplateChooserModel::Favorites>(selection)) {
            row->setTrailing(
                QString::number(m_model.favoriteTemplateCount()), TemplateChooserSidebarRow::TrailingStyle::secondary);
            // With no favourites the row cannot be clicked; the first one added enables it on the
            // next refresh.
            row->setEnabled(m_model.favoriteTemplateCount() > 0);
        }
    }
}

void TemplateChooserSheet::refreshHeader()
{
    const auto &sidebar = m_model.sidebarSelection();
    const bool myTemplates = std::holds_alternative<TemplateChooserModel::MyTemplates>(sidebar);
    if (const auto *destination = std::get_if<TemplateDestination>(&sidebar))
        m_headerTitle->setText(rawValue(*destination));
    else
        m_headerTitle->setText(myTemplates ? tr("My Templates") : tr("Favorites"));
    // The dot separates the count from the folder button, which is visible only in My Templates,
    // so the two conditions have to stay the same.
    m_headerCount->setText(myTemplates ? m_model.countText() + QStringLiteral(" ·") : m_model.countText());
    m_folderButton->setVisible(myTemplates);
}

// Replaces the grid's contents with cards for the model's current section. The order is: choose
// the page, retire the old cards, clear what refers to them, then build, place and refresh the new
// ones.
void TemplateChooserSheet::rebuildCards()
{
    m_cardsStack->setCurrentIndex(m_model.showsEmptyMyTemplates() ? 1 : 0);
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A card may be the sender (its context menu toggled a favourite).
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // These pointers and hover marks belong to the retired cards. They are cleared before the
    // early return below, so in an empty My Templates section m_scratchCard is null and
    // refreshCardStates has to test it.
    m_setCards.clear();
    m_scratchCard = nullptr;
    m_hoveredSetID.reset();
    m_isScratchHovered = false;
    if (m_model.showsEmptyMyTemplates())
        return;
    auto *container = m_grid->parentWidget();
    m_scratchCard = new StartFromScratchCard({ [this] { select(TemplateChooserModel::Scratch {}); },
                                                 [this] { selectAndCreate(TemplateChooserModel::Scratch {}); },
                                                 [this](bool hovered) {
                                                     m_isScratchHovered = hovered;
                                                     refreshCardStates();
                                                 },
                                                 {}, {} },
        container);
    m_grid->addWidget(m_scratchCard, 0, 0);
    // The scratch card holds cell 0, so sets start at 1 and fill two columns: the first set lands
    // in row 0, column 1, and the second, at index 2, in row 1, column 0.
    int index = 1;
    const bool myTemplates = std::holds_alternative<TemplateChooserModel::MyTemplates>(m_model.sidebarSelection());
    for (const VXTemplateSet &set : m_model.cachedFilteredSets()) {
        // Copied because the callbacks live as long as the card, while the set is a reference into
        // the model's list.
        const QString id = set.id;
        auto *card = new TemplateChooserSetCard(m_services.thumbnail,
            { [this, id] { select(id); }, [this, id] { selectAndCreate(id); },
                [this, id](bool hovered) {
                    // When the pointer moves from one card to another, a leave that arrives after
                    // the other card's enter must not wipe the new hover. The mark is cleared only
                    // if it still names this card.
                    if (hovered)
                        m_hoveredSetID = id;
                    else if (m_hoveredSetID == id)
                        m_hoveredSetID.reset();
                    refreshCardStates();
                },
                [this, id] { toggleFavorite(id); }, [this] { openTemplatesFolder(); } },
            container);
        card->setTemplateSet(m_model.cardSet(set), m_model.deviceCategory());
        card->setShowsOpenInFinderMenuItem(myTemplates);
        m_grid->addWidget(card, index / 2, index % 2);
        m_setCards.append(card);
        ++index;
    }
    // A row below the last card gets the stretch. With three sets, index ends at 4, the cards fill
    // rows 0 and 1, and the stretch goes to row 3.
    m_grid->setRowStretch(index / 2 + 1, 1);
    // Placed now, before anything paints: a card drawn where it was made, at the grid's
    // top, would read its thumbnails although it is out of view.
    m_grid->activate();
    refreshCardStates();
}

// Pushes selection, hover and favourite state from the sheet and model into the existing cards
// without rebuilding them. It runs on every hover change, so it should stay cheap.
void TemplateChooserSheet::refreshCardStates()
{
    const auto &selection = m_model.selection();
    if (m_scratchCard) {
        m_scratchCard->setSelected(std::holds_alternative<TemplateChooserModel::Scratch>(selection));
        m_scratchCard->setHovered(m_isScratchHovered);
    }
    for (TemplateChooserSetCard *card : std::as_const(m_setCards)) {
        // Null when the selection is not a set, for instance the scratch card, and then no set
        // card is marked.
        const auto *selectedID = std::get_if<QString>(&selection);
        card->setSelected(selectedID && *selectedID == card->setID());
        // An empty m_hoveredSetID compares unequal to any ID, so no separate test is needed.
        card->setHovered(m_hoveredSetID == card->setID());
        card->setFavorite(m_model.isFavorite(card->setID()));
    }
}

// Shows the status text, or hides its label when there is none, and enables Create by the model's
// word. keyPressEvent reads that enabled state, so a stale footer would also affect the Return
// key.
void TemplateChooserSheet::refreshFooter()
{
    const QString status = m_model.selectionStatusText();
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    m_create->setEnabled(m_model.canCreate());
}

// Handles a single click. The set of cards is unchanged, so updating their states and the footer
// is enough.
void TemplateChooserSheet::select(const TemplateChooserModel::TemplateSelection &selection)
{
    m_model.setSelection(selection);
    refreshCardStates();
    refreshFooter();
}

// A new section changes the title, count and list of cards, so everything is refreshed. The model
// must be told first, or the old section would be drawn again.
void TemplateChooserSheet::selectSidebar(TemplateChooserModel::SidebarSelection selection)
{
    m_model.setSidebarSelection(std::move(selection));
    refreshSidebar();
    refreshHeader();
    rebuildCards();
    refreshFooter();
}

// Shared by the Create button and by double clicks. The model may return no plan, and then only
// the display is refreshed. The host's callback comes last, so nothing here touches the sheet
// after the host has reacted, for example by closing it.
void TemplateChooserSheet::selectAndCreate(const TemplateChooserModel::TemplateSelection &selection)
{
    const auto plan = m_model.selectAndCreate(selection);
    refreshCardStates();
    refreshFooter();
    if (plan && m_onCreate)
        m_onCreate(*plan, m_model.catalog());
}

// The sidebar goes first because its count and enabled state depend on the favourites, and the
// header because its count may belong to the favourites section.
void TemplateChooserSheet::toggleFavorite(const QString &setID)
{
    m_model.toggleFavorite(setID);
    refreshSidebar();
    refreshHeader();
    // The favourites list may have lost this card; elsewhere only the states change.
    if (std::holds_alternative<TemplateChooserModel::Favorites>(m_model.sidebarSelection()))
        rebuildCards();
    else
        refreshCardStates();
    refreshFooter();
}

void TemplateChooserSheet::openTemplatesFolder()
{
    if (m_services.openTemplatesFolder)
        m_services.openTemplatesFolder();
}

void TemplateChooserSheet::keyPressEvent(QKeyEvent *event)
{
    // The sheet never closes itself: Escape is Cancel, Return is Create when it is enabled.
    switch (event->key()) {
    // QDialog's own handler would reject and hide the dialog, so the key is handled here and not
    // passed on.
    case Qt::Key_Escape:
        if (m_onCancel)
            m_onCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() runs the button's connected handler, so the keyboard and the mouse take the same
        // path to selectAndCreate.
        if (m_create->isEnabled())
            m_create->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
