/*
 * Shows the active section for the selected artboards: a tab bar and a divider beside a scrolling
 * column with a header and one editor. The work is in refresh, which reads the section and the
 * selection, updates the header and then keeps, retargets or replaces the editor. A click on a tab
 * writes the section to the view model, not to this widget. The InspectorRefresh made last in the
 * constructor runs refresh again when state it read is reported as changed.
 */
#include "inspector/frame/ui/VXInspectorArtboard.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/DeviceOperations.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/frame/ui/InspectorScrollArea.h"
#include "inspector/frame/ui/VXInspectorTabBar.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/ScrollPositionKeeper.h"
#include "ui/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

VXInspectorArtboard::VXInspectorArtboard(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, InspectorEditors editors, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undo(undo)
    , m_editors(std::move(editors))
    , m_controller(viewModel, undo)
    , m_scroll(new QScrollArea(this))
    , m_headerSymbol(new QLabel)
    , m_headerTitle(new QLabel)
    , m_copyMenu(new QToolButton)
{
    setObjectName(QStringLiteral("inspector.artboard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tab bar's callbacks hold the model weakly, so they do not keep it alive; once it is
    // gone, reading answers basics and writing does nothing.
    std::weak_ptr<VXCanvasViewModel> weak = viewModel;
    m_tabBar = new VXInspectorTabBar(
        VXDetailSections::artboardTabs(),
        [weak] {
            const auto vm = weak.lock();
            return vm ? vm->inspectorActiveSection() : VXDetailSection::basics;
        },
        [weak](VXDetailSection section) {
            if (const auto vm = weak.lock())
                vm->setInspectorActiveSection(section);
        },
        this);
    row->addWidget(m_tabBar);
    m_tabDivider = new VXInspectorTabDivider(true, this);
    row->addWidget(m_tabDivider);

    m_scroll->setObjectName(QStringLiteral("inspector.sectionScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(20);
    m_column->setContentsMargins(12, 12, 12, 12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_headerSymbol->setObjectName(QStringLiteral("inspector.sectionSymbol"));
    m_headerSymbol->setFixedWidth(22);
    m_headerTitle->setObjectName(QStringLiteral("inspector.sectionTitle"));
    QFont titleFont = m_headerTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setWeight(QFont::DemiBold);
    m_headerTitle->setFont(titleFont);
    header->addWidget(m_headerSymbol);
    header->addWidget(m_headerTitle);
    header->addStretch(1);
    m_copyMenu->setObjectName(QStringLiteral("inspector.copyBackgroundMenu"));
    m_copyMenu->setIcon(SymbolIcon::secondaryIcon(QStringLiteral("ellipsis.circle")));
    m_copyMenu->setAutoRaise(true);
    m_copyMenu->setPopupMode(QToolButton::InstantPopup);
    m_copyMenu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    RichTipContent tip;
    tip.title = tr("Copy current background to all artboards");
    RichTipModifier::attach(m_copyMenu, tip);
    auto *menu = new QMenu(m_copyMenu);
    m_copyAction = menu->addAction(SymbolIcon::icon(QStringLiteral("square.on.square")), tr("Copy to All"));
    m_copyAction->setObjectName(QStringLiteral("inspector.copyBackgroundToAll"));
    connect(m_copyAction, &QAction::triggered, this, [this] { m_controller.copyBackgroundToAll(); });
    connect(
        menu, &QMenu::aboutToShow, this, [this] { m_copyAction->setEnabled(m_controller.canCopyBackgroundToAll()); });
    m_copyMenu->setMenu(menu);
    header->addWidget(m_copyMenu);
    header->setContentsMargins(0, 0, 0, 5);
    // The symbol, title and menu button were made without a parent; adding the header to the
    // column makes the content widget their parent and owner.
    m_column->addLayout(header);
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    // Comes after setWidget because the width lock it installs limits the content at once; with no
    // content yet, the limit would wait for the next resize of the viewport.
    m_scrollKeeper = makeInspectorScrollArea(m_scroll);
    row->addWidget(m_scroll, 1);

    m_refresh = new InspectorRefresh(
        std::move(viewModel), [this] { refresh(); }, this);
    // The first refresh runs here and uses the tab bar, the copy action, the column and the scroll
    // keeper, so all of them must exist by now.
    m_refresh->run();
}

void VXInspectorArtboard::setFramedWorkspace(bool framed)
{
    m_tabDivider->setFramedWorkspace(framed);
}

void VXInspectorArtboard::refresh()
{
    const VXDetailSection section = m_viewModel->inspectorActiveSection();
    const QList<QUuid> ids = m_controller.selectedIDs();
    m_tabBar->refresh();
    const QColor ink = m_headerSymbol->palette().color(QPalette::PlaceholderText);
    if (const std::pair drawn { section, ink.rgba() }; m_headerSymbolDrawn != drawn) {
        m_headerSymbolDrawn = drawn;
        m_headerSymbol->setPixmap(SymbolIcon::icon(VXDetailSections::symbolName(section), ink).pixmap(20, 20));
    }
    m_headerTitle->setText(VXDetailSections::title(section));
    m_copyMenu->setVisible(section == VXDetailSection::appearance);
    m_copyAction->setEnabled(m_controller.canCopyBackgroundToAll());
    // Stands ahead of the returns below, so that another artboard's device is activated even when
    // the editor takes the new artboards in place.
    activateDevicesOfNewArtboard(section, ids);
    // The artboards' own changes reach the editor through its own tracking.
    if (m_editorSection == section && m_editorIDs == ids)
        return;
    // Another tab starts at its top; another selection in the same tab keeps the place.
    if (m_editorSection != section)
        m_scrollKeeper->reset();
    else if (auto *retargeting = dynamic_cast<InspectorRetargeting *>(m_editor);
             retargeting && !ids.isEmpty() && retargeting->showArtboards(ids)) {
        m_editorIDs = ids;
        return;
    }
    // Stored before it is known whether an editor can be made, so that a section without one is
    // not tried again on each refresh with the same selection.
    m_editorSection = section;
    m_editorIDs = ids;
    if (m_editor) {
        m_editor->hide();
        // Later, since the editor may be what changed the section or the selection.
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    // A section missing from the table yields an empty function; the column then shows the header
    // alone.
    const auto factory = m_editors.value(section);
    if (!factory || ids.isEmpty())
        return;
    m_editor = factory({ m_viewModel, m_undo, ids });
    // Index 1 lies between the header at 0 and the trailing stretch, which keeps both at the top
    // of the column.
    if (m_editor)
        m_column->insertWidget(1, m_editor);
}

// Acts only on a move from one artboard to another while the transform section stays open. Opening
// it on A just remembers A; selecting B then activates B's first device; leaving the section
// forgets B, so returning on C activates nothing. An emptied selection clears the remembered
// artboard but not m_devicesShown, so the next artboard selected counts as new, even if it is A
// again.
void VXInspectorArtboard::activateDevicesOfNewArtboard(VXDetailSection section, const QList<QUuid> &ids)
{
    if (section != VXDetailSection::transform) {
        m_devicesArtboard.reset();
        m_devicesShown = false;
        return;
    }
    const std::optional<QUuid> inspected = ids.isEmpty() ? std::nullopt : std::optional<QUuid>(ids.front());
    const bool changed = m_devicesShown && inspected && inspected != m_devicesArtboard;
    m_devicesShown = true;
    m_devicesArtboard = inspected;
    if (!changed)
        return;
    const auto artboard = m_viewModel->artboard(*inspected);
    if (!artboard)
        return;
    // Another artboard in the Devices tab: its first device takes the canvas controls.
    const auto &models = artboard->models();
    // An artboard without devices passes no device identifier, yet the call is still made for that
    // artboard.
    DeviceOperations(*m_viewModel)
        .activateDevice(models.empty() ? std::nullopt : std::optional<QUuid>(models.front()->id()), *inspected);
}
