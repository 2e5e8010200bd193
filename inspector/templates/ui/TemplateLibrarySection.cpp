/*
 * Builds the template box once in the constructor and refreshes its changing parts in
 * showTemplates(). A filter choice, a finished load and the host's update() each change the
 * controller first and then call showTemplates(), which reads the controller's state and either
 * fills the message area or builds a new tile list in m_list. Tiles apply templates through the
 * controller. The first load is scheduled by the constructor for a later turn, and finishLoading()
 * takes the box out of its loading state.
 */
#include "inspector/templates/ui/TemplateLibrarySection.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/FileManagerRevealing.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "inspector/templates/ui/TemplateThumbItem.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "platform/ProductLinks.h"
#include "templates/ThumbnailGenerationQueue.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"
#include "ui/UiServices.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor secondaryText(const QWidget *widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
}

// Expects a font sized in points, since pointSizeF() is -1 for one sized in pixels. A size of 10
// becomes 8.5.
QFont captionFont(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

} // namespace

// viewModel is copied into the controller, not moved, because the default load hook below still
// needs it. The widgets made here without a parent get one when their layouts join the box.
TemplateLibrarySection::TemplateLibrarySection(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, std::optional<QString> sharedSizePresetID, double artboardAspectRatio,
    Services services, QWidget *parent)
    : QWidget(parent)
    , m_controller(viewModel, std::move(undo))
    , m_services(std::move(services))
    , m_sharedSizePresetID(std::move(sharedSizePresetID))
    , m_aspect(artboardAspectRatio)
    , m_source(new QToolButton)
    , m_device(new QComboBox)
    , m_stateLabel(new QLabel)
{
    setObjectName(QStringLiteral("inspector.templateLibrary"));
    // A hook that the host left empty gets its default here, so later code calls openURL and load
    // without a test. fileManager has no default, and openTemplatesFolder() tests it instead.
    if (!m_services.openURL)
        m_services.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    if (!m_services.load) {
        // The hook is stored and may finish after the document has closed, so it holds the view
        // model weakly and does not keep it alive.
        const std::weak_ptr<VXCanvasViewModel> weak = viewModel;
        m_services.load = [weak](std::function<void(VXTemplateCatalog)> done) {
            auto &loader = GlimmetTemplateLoader::shared();
            loader.loadInBackground(false, [weak, &loader, done = std::move(done)] {
                VXTemplateCatalog catalog;
                catalog.templates = loader.templates();
                catalog.sets = loader.sets();
                // The engine is set before done() runs, because done() leads to new tiles and
                // those may queue renders. If the view model is gone, the queue's engine is left
                // alone and the catalog is still handed over.
                if (const auto model = weak.lock())
                    ThumbnailGenerationQueue::shared()->setEngine(model->engine());
                done(std::move(catalog));
            });
        };
    }
    // From here on the optional has a value, which showTemplates() relies on when it dereferences
    // it for each tile.
    if (!m_services.thumbnails)
        m_services.thumbnails = TemplateThumbnailLookup::Services::standard();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    header->addWidget(asInspectorCaption(new QLabel(tr("Apply a Template"))));
    header->addStretch(1);
    m_source->setObjectName(QStringLiteral("inspector.templateSource"));
    m_source->setPopupMode(QToolButton::InstantPopup);
    m_source->setAutoRaise(true);
    m_source->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_source->setLayoutDirection(Qt::RightToLeft); // the chevrons after the title
    m_source->setIcon(SymbolIcon::icon(QStringLiteral("chevron.up.chevron.down"), secondaryText(this)));
    m_source->setIconSize(QSize(10, 10));
    QFont small = m_source->font();
    // Shrinks the title to 80 percent but not under 7 points: 10 becomes 8, while 8 would give 6.4
    // and so becomes 7.
    small.setPointSizeF(std::max(small.pointSizeF() * 0.8, 7.0));
    m_source->setFont(small);
    m_source->setForegroundRole(QPalette::PlaceholderText);
    // The chevron icon already marks the button as a menu, so the style's own arrow is hidden and
    // takes no width.
    m_source->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *sources = new QMenu(m_source);
    // An action group is exclusive by default, so checking one source unchecks the others.
    auto *choices = new QActionGroup(sources);
    for (TemplateSourceFilter filter : TemplateFilters::allSourceFilters()) {
        QAction *action = sources->addAction(TemplateFilters::title(filter), this, [this, filter] {
            m_controller.setSourceFilter(filter);
            showTemplates();
        });
        action->setCheckable(true);
        // showTemplates() compares this number with the controller's filter to decide which action
        // is checked.
        action->setData(int(filter));
        choices->addAction(action);
    }
    m_source->setMenu(sources);
    header->addWidget(m_source);
    outer->addLayout(header);
    auto *box = new QGroupBox;
    m_column = new QVBoxLayout(box);
    m_column->setContentsMargins(8, 12, 8, 8);
    m_column->setSpacing(16);
    outer->addWidget(box);

    auto *deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(8);
    m_deviceSymbol = new QLabel;
    m_deviceSymbol->setObjectName(QStringLiteral("inspector.templateDeviceSymbol"));
    m_deviceSymbol->setFixedWidth(20);
    m_deviceSymbol->setAlignment(Qt::AlignCenter);
    deviceRow->addWidget(m_deviceSymbol);
    deviceRow->addWidget(new QLabel(tr("Size")));
    deviceRow->addStretch(1);
    m_device->setObjectName(QStringLiteral("inspector.templateDevice"));
    // Each row carries its filter's number as item data. Both directions go through that number,
    // so the order of the rows is free to change.
    for (DeviceTypeFilter filter : TemplateFilters::allDeviceTypes())
        m_device->addItem(
            SymbolIcon::icon(TemplateFilters::symbolName(filter)), TemplateFilters::title(filter), int(filter));
    // activated fires only when the user chooses a row. The setCurrentIndex() call in
    // showTemplates() therefore does not come back here, as it would with currentIndexChanged.
    connect(m_device, &QComboBox::activated, this, [this](int index) {
        m_controller.setDeviceType(DeviceTypeFilter(m_device->itemData(index).toInt()));
        showTemplates();
    });
    deviceRow->addWidget(m_device);
    m_column->addLayout(deviceRow);
    m_column->addWidget(inspectorDivider());

    // The state area: a message with its symbol, and a line under it, one of which opens
    // the templates folder.
    m_stateArea = new QWidget;
    m_stateArea->setObjectName(QStringLiteral("inspector.templateStateArea"));
    auto *state = new QVBoxLayout(m_stateArea);
    state->setContentsMargins(0, 20, 0, 20);
    state->setSpacing(12);
    m_stateSymbol = new QLabel;
    m_stateSymbol->setAlignment(Qt::AlignCenter);
    state->addWidget(m_stateSymbol);
    m_stateSpinner = new QProgressBar;
    m_stateSpinner->setObjectName(QStringLiteral("inspector.templateSpinner"));
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    m_stateSpinner->setRange(0, 0);
    m_stateSpinner->setTextVisible(false);
    m_stateSpinner->setFixedSize(28, 6);
    m_stateLabel->setObjectName(QStringLiteral("inspector.templateState"));
    m_stateLabel->setAlignment(Qt::AlignCenter);
    m_stateLabel->setWordWrap(true);
    m_stateLabel->setForegroundRole(QPalette::PlaceholderText);
    // While the templates load, the spinner stands before the message on its line.
    auto *message = new QHBoxLayout;
    message->setSpacing(6);
    // The stretches on both sides keep spinner and message together in the middle. A hidden
    // spinner takes no room, so the message is then centred alone.
    message->addStretch(1);
    message->addWidget(m_stateSpinner, 0, Qt::AlignVCenter);
    message->addWidget(m_stateLabel);
    message->addStretch(1);
    state->addLayout(message);
    m_stateDetail = new QLabel;
    m_stateDetail->setObjectName(QStringLiteral("inspector.templateStateDetail"));
    m_stateDetail->setAlignment(Qt::AlignCenter);
    m_stateDetail->setWordWrap(true);
    m_stateDetail->setForegroundRole(QPalette::PlaceholderText);
    asInspectorCaption(m_stateDetail);
    state->addWidget(m_stateDetail);
    m_stateFolder = new QPushButton(tr("Add .glimmet files into your Templates folder to see them here"));
    m_stateFolder->setObjectName(QStringLiteral("inspector.templatesFolderHint"));
    m_stateFolder->setFlat(true);
    m_stateFolder->setCursor(Qt::PointingHandCursor);
    m_stateFolder->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(m_stateFolder, TextStyles::Style::subheadline);
    connect(m_stateFolder, &QPushButton::clicked, this, &TemplateLibrarySection::openTemplatesFolder);
    state->addWidget(m_stateFolder);
    m_column->addWidget(m_stateArea);

    auto *footer = new QVBoxLayout;
    footer->setSpacing(6);
    const QColor secondary = secondaryText(this);
    const auto footerSymbol = [secondary](const char *name) {
        auto *symbol = new QLabel;
        symbol->setPixmap(SymbolIcon::icon(QLatin1String(name), secondary).pixmap(12, 12));
        return symbol;
    };
    if (const auto page = ProductLinks::shipped().url(ProductLinks::Link::TemplatesPage)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(footerSymbol("1.circle"));
        // The label reads its text as markup, so words and address are escaped first. All three
        // values go into a single arg() call, which replaces the markers in one pass: chained
        // calls could take a percent sequence such as %20 in the encoded address for a marker.
        auto *more = new QLabel(
            QStringLiteral("%1 <a href=\"%2\">%3</a>")
                .arg(tr("Download more").toHtmlEscaped(), page->toString(QUrl::FullyEncoded).toHtmlEscaped(),
                    tr("Templates and Add-ons").toHtmlEscaped()));
        more->setTextFormat(Qt::RichText);
        asInspectorCaption(more);
        // The label does not open links by itself; the click goes to the openURL hook. The address
        // is copied into the handler because page ends with this block.
        connect(more, &QLabel::linkActivated, this, [this, url = *page] { m_services.openURL(url); });
        row->addWidget(more);
        row->addStretch(1);
        footer->addLayout(row);
    }
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(6);
    folderRow->addWidget(footerSymbol("2.circle"));
    auto *folder = new QPushButton(tr("Drop them in the Glimmet templates folder"));
    folder->setObjectName(QStringLiteral("inspector.templatesFolder"));
    folder->setFlat(true);
    folder->setCursor(Qt::PointingHandCursor);
    folder->setToolTip(TemplateLibraryController::templatesFolder());
    folder->setIcon(SymbolIcon::icon(QStringLiteral("arrow.right.circle.fill"), secondary));
    folder->setLayoutDirection(Qt::RightToLeft); // the arrow after the words
    folder->setFont(captionFont(folder->font()));
    folder->setForegroundRole(QPalette::PlaceholderText);
    connect(folder, &QPushButton::clicked, this, &TemplateLibrarySection::openTemplatesFolder);
    folderRow->addWidget(folder);
    folderRow->addStretch(1);
    footer->addLayout(folderRow);
    m_column->addLayout(footer);

    // Done before the first showTemplates(), so the device picker opens on the filter of the
    // selection's preset. Without a preset it stays on "all".
    if (m_sharedSizePresetID)
        m_controller.sharedSizePresetChanged(m_sharedSizePresetID);
    // The box shows that it loads, then lists what the loader found on a later turn.
    m_controller.setLoading(true);
    // Must come after the source menu, the device rows and the message widgets exist, since
    // showTemplates() uses them without a null test.
    showTemplates();
    // The section can be destroyed before the scheduled turn or before the load ends. The QPointer
    // turns null then, and both closures test it before they touch the section.
    QPointer<TemplateLibrarySection> self(this);
    UiServices::currentScheduler()->runSoon([self] {
        if (!self)
            return;
        self->m_services.load([self](VXTemplateCatalog catalog) {
            if (self)
                self->finishLoading(std::move(catalog));
        });
    });
}

void TemplateLibrarySection::finishLoading(VXTemplateCatalog catalog)
{
    m_controller.setCatalog(std::move(catalog));
    // Has to be cleared before showTemplates(): while it is set, state() answers loading whatever
    // the catalog holds, and no tiles are built.
    m_controller.setLoading(false);
    showTemplates();
}

void TemplateLibrarySection::update(const std::optional<QString> &sharedSizePresetID, double artboardAspectRatio)
{
    m_aspect = artboardAspectRatio;
    // Only a changed preset may reach sharedSizePresetChanged(), because that call overwrites the
    // device filter. If the user picks "all" while the preset stays the same, later updates keep
    // "all"; the next different preset replaces it.
    if (sharedSizePresetID != m_sharedSizePresetID) {
        m_sharedSizePresetID = sharedSizePresetID;
        m_controller.sharedSizePresetChanged(sharedSizePresetID);
    } else {
        // The selected artboards can differ although the preset is the same, so the lists are
        // derived again.
        m_controller.rederive();
    }
    showTemplates();
}

void TemplateLibrarySection::openTemplatesFolder()
{
    if (m_services.fileManager)
        m_services.fileManager->openFolder(TemplateLibraryController::templatesFolder());
}

// Can be called repeatedly: the fixed widgets are set anew from the controller and the tile list
// is rebuilt from nothing. It shows the derived lists as they stand, so the controller must be
// brought up to date first.
void TemplateLibrarySection::showTemplates()
{
    m_source->setText(TemplateFilters::title(m_controller.sourceFilter()));
    // setChecked() emits toggled but not triggered, so the actions' handlers do not run again from
    // here.
    for (QAction *action : m_source->menu()->actions())
        action->setChecked(action->data().toInt() == int(m_controller.sourceFilter()));
    m_device->setCurrentIndex(m_device->findData(int(m_controller.deviceType())));
    const QString deviceSymbol = TemplateFilters::symbolName(m_controller.deviceType());
    m_deviceSymbol->setPixmap(SymbolIcon::icon(deviceSymbol, secondaryText(this)).pixmap(16, 16));
    if (m_list) {
        // The old tiles are hidden at once but deleted only when control is back in the event
        // loop, so a refresh that began in a tile's own handler does not destroy that tile under
        // it. m_list is cleared because the states without a list return before a new one is made.
        m_list->hide();
        m_list->deleteLater();
        m_list = nullptr;
    }
    using State = TemplateLibraryController::State;
    const State state = m_controller.state();
    const QColor tertiary = secondaryText(this);
    // An empty symbol or detail means that its label is hidden below. The loading and list states
    // leave both empty.
    QString symbol;
    QString detail;
    switch (state) {
    case State::loading:
        m_stateLabel->setText(tr("Loading templates..."));
        break;
    case State::noTemplates:
        m_stateLabel->setText(tr("No templates found"));
        detail = tr("Add .glimmet template files to:") + u'\n' + TemplateLibraryController::templatesFolder();
        break;
    case State::buildYourLibrary:
        symbol = QStringLiteral("square.and.pencil");
        m_stateLabel->setText(tr("Build your template library"));
        break;
    case State::noneForDevice:
        symbol = deviceSymbol;
        m_stateLabel->setText(m_controller.noneForDeviceTitle());
        detail = tr("Download templates for this device");
        break;
    case State::list:
        break;
    }
    m_stateSymbol->setVisible(!symbol.isEmpty());
    if (!symbol.isEmpty())
        m_stateSymbol->setPixmap(SymbolIcon::icon(symbol, tertiary).pixmap(36, 36));
    m_stateSpinner->setVisible(state == State::loading);
    m_stateDetail->setText(detail);
    m_stateDetail->setVisible(!detail.isEmpty());
    m_stateFolder->setVisible(state == State::buildYourLibrary);
    // The label is reused across states, so the weight is set each time; otherwise the bold of one
    // message would carry over to the next.
    QFont headline = m_stateLabel->font();
    headline.setBold(state == State::buildYourLibrary || state == State::noneForDevice);
    m_stateLabel->setFont(headline);
    m_stateArea->setVisible(state != State::list);
    m_stateLabel->setVisible(state != State::list);
    // Past this point there are tiles to show; the message area above is already hidden.
    if (state != State::list)
        return;
    m_list = new QWidget;
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    // One ratio serves the whole list, so the tiles have equal sizes and the grid rows line up.
    const double aspect = m_controller.tileAspectRatio(m_aspect);
    // Captures by reference, which is fine only because it is called within this method. The
    // handlers it connects live longer and take their own copies.
    const auto addGrid = [&](const QString &title, const std::vector<VXTemplate> &templates, bool divided) {
        auto *label = new QLabel(title);
        label->setObjectName(QStringLiteral("inspector.templateSetTitle"));
        // A set's label comes from its package's name.
        label->setTextFormat(Qt::PlainText);
        label->setForegroundRole(QPalette::PlaceholderText);
        TextStyles::apply(label, TextStyles::Style::subheadline);
        list->addWidget(label);
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(16);
        for (size_t i = 0; i < templates.size(); ++i) {
            // Copied because templates refers to the controller's derived lists, which the next
            // rederive() replaces while a tile may still hold its handlers.
            const QString id = templates[i].id;
            auto *tile = new TemplateThumbItem(id, aspect, *m_services.thumbnails);
            RichTipContent tip;
            tip.title = tr("Apply ") + templates[i].label;
            RichTipModifier::attach(tile, tip);
            connect(tile, &QToolButton::clicked, this, [this, id] { m_controller.applyTemplate(id); });
            tile->setContextMenuPolicy(Qt::CustomContextMenu);
            // With the tile as context, the connection ends when the tile is destroyed.
            connect(tile, &QWidget::customContextMenuRequested, tile, [this, tile, id](const QPoint &at) {
                QMenu menu;
                menu.addAction(
                    tr("Apply device transforms only"), this, [this, id] { m_controller.applyDeviceTransforms(id); });
                // exec() runs its own event loop until the menu closes, and the list may be
                // rebuilt in that time. Code placed after it must not count on the tile still
                // existing.
                menu.exec(tile->mapToGlobal(at));
            });
            // Three tiles to a row: the fifth template, i = 4, lands in row 1, column 1, counted
            // from zero.
            grid->addWidget(tile, int(i) / 3, int(i) % 3);
        }
        list->addLayout(grid);
        if (divided) {
            list->addSpacing(4);
            list->addWidget(inspectorDivider());
        }
    };
    const auto &derived = m_controller.derived();
    for (const VXTemplateSet &set : derived.filteredSets)
        addGrid(set.label, derived.templatesBySetID.value(set.id), true);
    // The same condition stands in state(), which answers list for standalone templates only under
    // "all". Change both together, or the box could show an empty list.
    if (m_controller.deviceType() == DeviceTypeFilter::all && !derived.standaloneTemplates.empty())
        addGrid(tr("More to explore"), derived.standaloneTemplates, false);
    // Inserted at the message area's place, between the divider and the footer; addWidget() would
    // put the list below the footer.
    m_column->insertWidget(m_column->indexOf(m_stateArea), m_list);
}
