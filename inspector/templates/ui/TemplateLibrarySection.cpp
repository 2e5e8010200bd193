#include "inspector/templates/ui/TemplateLibrarySection.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/FileManagerRevealing.h"
#include "inspector/templates/ui/TemplateThumbItem.h"
#include "model/templates/GlimmetTemplateLoader.h"
#include "platform/ProductLinks.h"
#include "templates/ThumbnailGenerationQueue.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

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
    if (!m_services.openURL)
        m_services.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    if (!m_services.load) {
        const std::weak_ptr<VXCanvasViewModel> weak = viewModel;
        m_services.load = [weak](std::function<void(VXTemplateCatalog)> done) {
            auto &loader = GlimmetTemplateLoader::shared();
            loader.loadInBackground(false, [weak, &loader, done = std::move(done)] {
                VXTemplateCatalog catalog;
                catalog.templates = loader.templates();
                catalog.sets = loader.sets();
                if (const auto model = weak.lock())
                    ThumbnailGenerationQueue::shared()->setEngine(model->engine());
                done(std::move(catalog));
            });
        };
    }
    if (!m_services.thumbnails)
        m_services.thumbnails = TemplateThumbnailLookup::Services::standard();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    auto *box = new QGroupBox(tr("Apply a Template"));
    m_column = new QVBoxLayout(box);
    m_column->setSpacing(16);
    outer->addWidget(box);

    m_source->setObjectName(QStringLiteral("inspector.templateSource"));
    m_source->setPopupMode(QToolButton::InstantPopup);
    m_source->setAutoRaise(true);
    auto *sources = new QMenu(m_source);
    for (TemplateSourceFilter filter : TemplateFilters::allSourceFilters()) {
        sources->addAction(TemplateFilters::title(filter), this, [this, filter] {
            m_controller.setSourceFilter(filter);
            showTemplates();
        });
    }
    m_source->setMenu(sources);
    auto *header = new QHBoxLayout;
    header->addStretch(1);
    header->addWidget(m_source);
    m_column->addLayout(header);

    auto *deviceRow = new QHBoxLayout;
    deviceRow->addWidget(new QLabel(tr("Size")));
    deviceRow->addStretch(1);
    m_device->setObjectName(QStringLiteral("inspector.templateDevice"));
    for (DeviceTypeFilter filter : TemplateFilters::allDeviceTypes())
        m_device->addItem(
            SymbolIcon::icon(TemplateFilters::symbolName(filter)), TemplateFilters::title(filter), int(filter));
    connect(m_device, &QComboBox::activated, this, [this](int index) {
        m_controller.setDeviceType(DeviceTypeFilter(m_device->itemData(index).toInt()));
        showTemplates();
    });
    deviceRow->addWidget(m_device);
    m_column->addLayout(deviceRow);

    m_stateLabel->setObjectName(QStringLiteral("inspector.templateState"));
    m_stateLabel->setAlignment(Qt::AlignCenter);
    m_stateLabel->setWordWrap(true);
    m_stateLabel->setForegroundRole(QPalette::PlaceholderText);
    m_column->addWidget(m_stateLabel);

    auto *footer = new QVBoxLayout;
    if (const auto page = ProductLinks::shipped().url(ProductLinks::Link::TemplatesPage)) {
        auto *more = new QLabel(
            QStringLiteral("%1 <a href=\"%2\">%3</a>")
                .arg(tr("Download more").toHtmlEscaped(), page->toString(QUrl::FullyEncoded).toHtmlEscaped(),
                    tr("Templates and Add-ons").toHtmlEscaped()));
        more->setTextFormat(Qt::RichText);
        connect(more, &QLabel::linkActivated, this, [this, url = *page] { m_services.openURL(url); });
        footer->addWidget(more);
    }
    auto *folder = new QPushButton(tr("Drop them in the Glimmet templates folder"));
    folder->setObjectName(QStringLiteral("inspector.templatesFolder"));
    folder->setFlat(true);
    folder->setCursor(Qt::PointingHandCursor);
    folder->setToolTip(TemplateLibraryController::templatesFolder());
    connect(folder, &QPushButton::clicked, this, [this] {
        if (m_services.fileManager)
            m_services.fileManager->openFolder(TemplateLibraryController::templatesFolder());
    });
    footer->addWidget(folder);
    m_column->addLayout(footer);

    if (m_sharedSizePresetID)
        m_controller.sharedSizePresetChanged(m_sharedSizePresetID);
    // The box shows that it loads, then lists what the loader found on a later turn.
    m_controller.setLoading(true);
    showTemplates();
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
    m_controller.setLoading(false);
    showTemplates();
}

void TemplateLibrarySection::update(const std::optional<QString> &sharedSizePresetID, double artboardAspectRatio)
{
    m_aspect = artboardAspectRatio;
    if (sharedSizePresetID != m_sharedSizePresetID) {
        m_sharedSizePresetID = sharedSizePresetID;
        m_controller.sharedSizePresetChanged(sharedSizePresetID);
    } else {
        m_controller.rederive();
    }
    showTemplates();
}

void TemplateLibrarySection::showTemplates()
{
    m_source->setText(TemplateFilters::title(m_controller.sourceFilter()) + QStringLiteral(" ⌄"));
    m_device->setCurrentIndex(m_device->findData(int(m_controller.deviceType())));
    if (m_list) {
        m_list->hide();
        m_list->deleteLater();
        m_list = nullptr;
    }
    using State = TemplateLibraryController::State;
    const State state = m_controller.state();
    switch (state) {
    case State::loading:
        m_stateLabel->setText(tr("Loading templates..."));
        break;
    case State::noTemplates:
        m_stateLabel->setText(tr("No templates found") + u'\n' + tr("Add .glimmet template files to:") + u'\n'
            + TemplateLibraryController::templatesFolder());
        break;
    case State::buildYourLibrary:
        m_stateLabel->setText(tr("Build your template library") + u'\n'
            + tr("Add .glimmet files into your Templates folder to see them here"));
        break;
    case State::noneForDevice:
        m_stateLabel->setText(m_controller.noneForDeviceTitle() + u'\n' + tr("Download templates for this device"));
        break;
    case State::list:
        break;
    }
    m_stateLabel->setVisible(state != State::list);
    if (state != State::list)
        return;
    m_list = new QWidget;
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    const double aspect = m_controller.tileAspectRatio(m_aspect);
    const auto addGrid = [&](const QString &title, const std::vector<VXTemplate> &templates) {
        auto *label = new QLabel(title);
        // A set's label comes from its package's name.
        label->setTextFormat(Qt::PlainText);
        label->setForegroundRole(QPalette::PlaceholderText);
        list->addWidget(label);
        auto *grid = new QGridLayout;
        grid->setSpacing(8);
        for (size_t i = 0; i < templates.size(); ++i) {
            const QString id = templates[i].id;
            auto *tile = new TemplateThumbItem(id, aspect, *m_services.thumbnails);
            RichTipContent tip;
            tip.title = tr("Apply ") + templates[i].label;
            RichTipModifier::attach(tile, tip);
            connect(tile, &QToolButton::clicked, this, [this, id] { m_controller.applyTemplate(id); });
            tile->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(tile, &QWidget::customContextMenuRequested, tile, [this, tile, id](const QPoint &at) {
                QMenu menu;
                menu.addAction(
                    tr("Apply device transforms only"), this, [this, id] { m_controller.applyDeviceTransforms(id); });
                menu.exec(tile->mapToGlobal(at));
            });
            grid->addWidget(tile, int(i) / 3, int(i) % 3);
        }
        list->addLayout(grid);
    };
    const auto &derived = m_controller.derived();
    for (const VXTemplateSet &set : derived.filteredSets)
        addGrid(set.label, derived.templatesBySetID.value(set.id));
    if (m_controller.deviceType() == DeviceTypeFilter::all && !derived.standaloneTemplates.empty())
        addGrid(tr("More to explore"), derived.standaloneTemplates);
    m_column->insertWidget(3, m_list);
}
