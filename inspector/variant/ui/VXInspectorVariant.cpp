/*
 * Shows one inspector section at a time inside a frame that is built once: tab bar, divider and a
 * scrolling body with a header. The active section is kept in the view model, where the tab bar's
 * callbacks read and write it. refresh() compares it with the section on show, rebuilds the
 * section widget when they differ, and then runs the updaters that the rebuild registered.
 */
#include "inspector/variant/ui/VXInspectorVariant.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/frame/ui/InspectorScrollArea.h"
#include "inspector/frame/ui/VXInspectorTabBar.h"
#include "inspector/rows/ui/InspectorRowHeading.h"
#include "inspector/variant/ui/VXInspectorBackgroundVariant.h"
#include "inspector/variant/ui/VXInspectorDevicesVariant.h"
#include "inspector/variant/ui/VXInspectorImagesVariant.h"
#include "inspector/variant/ui/VXInspectorTextVariant.h"
#include "model/core/VXArtboard.h"
#include "ui/SymbolIcon.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

VXInspectorVariant::VXInspectorVariant(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs, InspectorEditorFactory makeBackground,
    QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undo(undo)
    , m_controller(viewModel, undo, std::move(artboardIDs))
    , m_makeBackground(std::move(makeBackground))
    , m_tabBar(new VXInspectorTabBar(
          VariantInspectorController::sections(), [this] { return m_viewModel->inspectorActiveSection(); },
          [this](VXDetailSection section) { m_viewModel->setInspectorActiveSection(section); }))
    , m_headerTitle(new QLabel)
    , m_column(new QVBoxLayout)
{
    setObjectName(QStringLiteral("inspector.variant"));
    m_headerTitle->setObjectName(QStringLiteral("inspector.variant.header"));
    QFont title = m_headerTitle->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.35);
    // setBold() sets the weight as well, so this has to come after it for DemiBold to hold.
    title.setWeight(QFont::DemiBold);
    m_headerTitle->setFont(title);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_tabBar);
    m_tabDivider = new VXInspectorTabDivider;
    row->addWidget(m_tabDivider);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("variant.sectionScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setSpacing(20);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->setContentsMargins(0, 0, 0, 5);
    m_headerSymbol = new QLabel;
    m_headerSymbol->setObjectName(QStringLiteral("inspector.variant.headerSymbol"));
    m_headerSymbol->setFixedWidth(22);
    header->addWidget(m_headerSymbol);
    header->addWidget(m_headerTitle);
    header->addStretch(1);
    bodyColumn->addLayout(header);
    // Holds the current section's widget, between the header and the stretch that keeps both at
    // the top.
    bodyColumn->addLayout(m_column);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    makeInspectorScrollArea(scroll);
    row->addWidget(scroll, 1);

    m_controller.keepSectionValid();
    // Comes after the frame is built, because refresh() writes to m_headerSymbol, which is null
    // until then.
    m_refresh = new InspectorRefresh(
        m_viewModel, [this] { refresh(); }, this);
    m_refresh->run();
}

void VXInspectorVariant::setFramedWorkspace(bool framed)
{
    m_tabDivider->setFramedWorkspace(framed);
}

// Pending edits are flushed while the section's widgets and m_controller still exist: members are
// destroyed after this body, and child widgets later still, in QWidget's destructor.
VXInspectorVariant::~VXInspectorVariant()
{
    if (m_undo)
        m_undo->flushPendingEdits();
}

void VXInspectorVariant::refresh()
{
    if (m_updating)
        return;
    m_controller.keepSectionValid();
    const VXDetailSection section = m_viewModel->inspectorActiveSection();
    m_tabBar->refresh();
    // m_shownSection starts empty, so the first pass builds a section. Going from text to images
    // rebuilds once; a second call with images still active goes straight to the updaters.
    if (m_shownSection != section) {
        m_shownSection = section;
        rebuild(section);
    }
    // An updater that leads back into refresh() returns at the check above. Without it the nested
    // call could reach rebuild(), which clears the vector this loop is walking.
    m_updating = true;
    for (const auto &update : m_updaters)
        update();
    m_updating = false;
}

void VXInspectorVariant::rebuild(VXDetailSection section)
{
    // The updaters capture raw pointers to the old section's widgets, so they go before those
    // widgets do.
    m_updaters.clear();
    // Deletion waits for the event loop, so a handler in the old section that led here can still
    // finish. Hidden and without a parent, the old widget takes no room meanwhile.
    if (m_section) {
        m_section->hide();
        m_section->setParent(nullptr);
        m_section->deleteLater();
    }
    m_section = new QWidget;
    auto *column = new QVBoxLayout(m_section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_column->addWidget(m_section);
    m_headerTitle->setText(VXDetailSections::title(section));
    m_headerSymbol->setPixmap(SymbolIcon::icon(
        VXDetailSections::symbolName(section), m_headerSymbol->palette().color(QPalette::PlaceholderText))
                                  .pixmap(20, 20));
    switch (section) {
    case VXDetailSection::transform: {
        auto *devices = new VXInspectorDevicesVariant(m_viewModel, m_undo, m_controller);
        column->addWidget(devices);
        m_updaters.push_back([devices] { devices->refresh(); });
        break;
    }
    case VXDetailSection::appearance: {
        auto *background = new VXInspectorBackgroundVariant(
            { m_viewModel, m_undo, m_controller.artboardIDs() }, m_controller, m_makeBackground);
        column->addWidget(background);
        m_updaters.push_back([background] { background->refresh(); });
        break;
    }
    // Registers no updater, so the loop in refresh() does not reach this tab; it holds an
    // InspectorRefresh of its own.
    case VXDetailSection::text: {
        auto *text = new VXInspectorTextVariant(m_viewModel, m_undo, m_controller);
        column->addWidget(text);
        break;
    }
    // Both sections use one widget class, told apart by the last argument. They are still
    // different sections to refresh(), so switching between them builds a new widget.
    case VXDetailSection::images:
    case VXDetailSection::shapes: {
        auto *images
            = new VXInspectorImagesVariant(m_viewModel, m_undo, m_controller, section == VXDetailSection::shapes);
        column->addWidget(images);
        m_updaters.push_back([images] { images->refresh(); });
        break;
    }
    // Any other section leaves an empty container under its title and symbol.
    default:
        break;
    }
}
