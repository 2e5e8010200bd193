/*
 * Shows the picture blocks of one artboard and turns clicks and slider moves into controller
 * calls. The constructor opens the tab; refresh() then hands m_tab a signature of the layout
 * together with rebuild(). rebuild() lays out the list and the selected picture's settings, and
 * registers updaters that re-read the values. Adding and replacing both go through openPanel(),
 * which gets a file from m_pickFile before it calls the controller. Without a controller the tab
 * holds only its notice, and refresh() and openPanel() return at once.
 */
#include "inspector/images/ui/VXInspectorImages.h"

#include "canvas/VXCanvasViewModel.h"
#include "inspector/images/ui/ImageBlockList.h"
#include "inspector/images/ui/InspectorBlockGroup.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "model/core/VXArtboard.h"
#include "ui/ChooserFolders.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

std::optional<QUrl> pickImageFileWithPanel(QWidget *parent)
{
    return ChooserFolders::chooseImage(parent, QObject::tr("Add Image"));
}

// One slider of the picture settings: the block member it edits, its limits and snaps, and the
// action name passed to setTransform. The title also gives the object name, so "Scale" becomes
// inspector.images.scale.
struct ImageTransformRow {
    const char *title;
    const char *icon;
    const char *unit;
    ImagesShapesController::Field field;
    InspectorSliderRowRules::Range range;
    std::optional<double> dragSnap, shiftSnap, shiftOptionSnap;
    const char *actionName;
};

const ImageTransformRow imageTransformRows[] = {
    { "Scale", "arrow.up.left.and.arrow.down.right", "%", &VXImageBlock::scalePct, { 0.1, 200 }, {}, {}, {},
        "Scale Image" },
    { "Rotation", "rotate.right", "°", &VXImageBlock::rotationDeg, { 0, 360 }, 1, 15, 45, "Rotate Image" },
    { "X", "arrow.left.and.right", "%", &VXImageBlock::xPct, { -100, 200 }, {}, {}, {}, "Move Image" },
    { "Y", "arrow.up.and.down", "%", &VXImageBlock::yPct, { -100, 200 }, {}, {}, {}, "Move Image" },
    { "Opacity", "circle.lefthalf.filled", "%", &VXImageBlock::opacity, { 0, 100 }, {}, {}, {},
        "Adjust Image Opacity" },
};

} // namespace

VXInspectorImages::VXInspectorImages(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs, FilePicker pickFile, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_pickFile(pickFile ? std::move(pickFile) : FilePicker(pickImageFileWithPanel))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("inspector.images"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_refresh = openImagesShapesTab(
        this, m_layout, m_controller, m_viewModel, std::move(undo), artboardIDs, false, [this] { refresh(); });
}

void VXInspectorImages::refresh()
{
    // isUpdating() turns away a refresh that arrives while m_tab is still at work. The artboard is
    // looked up each time because a controller alone does not prove that it still exists.
    if (m_tab.isUpdating() || !m_controller || !m_controller->artboard())
        return;
    const auto blocks = m_controller->blocks();
    // m_count is -1 until the first pass, so the first count is stored without being reported as a
    // change. The selection is read after the report, so the signature holds whatever is selected
    // by then.
    if (m_count >= 0 && qsizetype(blocks.size()) != m_count)
        m_controller->listCountChanged(m_count, qsizetype(blocks.size()));
    m_count = qsizetype(blocks.size());
    const auto selected = m_controller->selectedBlockID();
    // An empty list without a selection gives "1", a filled one "0" plus the selected ID. Going
    // from two pictures to three with the same selection gives the same text.
    const QString signature = QString::number(blocks.empty()) + (selected ? selected->toString() : QString());
    m_tab.refresh(signature, [this] { rebuild(); });
}

void VXInspectorImages::rebuild()
{
    // Cleared first so that blockList() does not hand out the list being replaced, and stays null
    // when there are no pictures.
    m_list = nullptr;
    auto *column = m_tab.replace(m_layout, 6);

    auto *plus = new QPushButton;
    plus->setObjectName(QStringLiteral("inspector.images.add"));
    auto *list = inspectorBlockGroup(column, tr("Images"), plus);
    connect(plus, &QPushButton::clicked, this, &VXInspectorImages::startAdding);
    if (m_controller->blocks().empty()) {
        list->addWidget(inspectorAddBlockButton(tr("Add an Image"), tr("Add Image"),
            QStringLiteral("inspector.images.addFirst"), this, [this] { startAdding(); }));
    } else {
        // The ID is copied into openPanel's optional argument, so it does not hang on the caller's
        // reference while the picker is open.
        m_list = new ImageBlockList(*m_controller, [this](const QUuid &id) { openPanel(ImportMode::replace, id); });
        list->addWidget(m_list);
        // Uses m_list without a check, so it is registered only in the branch that creates the
        // list.
        m_tab.addUpdater([this] { m_list->refresh(); });
    }
    if (const auto selected = m_controller->selectedBlockID()) {
        auto *settings = inspectorBlockGroup(column, tr("Image Settings"));
        buildTransform(settings, *selected);
        auto *caption = new QLabel(tr("Download more images and stickers on the Glimmet website"));
        caption->setWordWrap(true);
        asInspectorCaption(caption);
        column->addWidget(caption);
    }
}

void VXInspectorImages::buildTransform(QVBoxLayout *column, const QUuid &blockID)
{
    column->setSpacing(16);
    column->setContentsMargins(8, 8, 8, 8);
    for (const ImageTransformRow &entry : imageTransformRows) {
        VXInspectorSliderRow::Config config;
        config.title = tr(entry.title);
        config.icon = QString::fromLatin1(entry.icon);
        // The degree sign takes more than one byte in UTF-8, so the unit cannot be read as Latin-1
        // like the icon name.
        config.unit = QString::fromUtf8(entry.unit);
        config.range = entry.range;
        // Without a step of its own a row moves by a two-hundredth of its range, which for X and Y
        // would be 300 / 200 = 1.5.
        config.arrowStep = 1;
        config.dragSnap = entry.dragSnap;
        config.shiftSnap = entry.shiftSnap;
        config.shiftOptionSnap = entry.shiftOptionSnap;
        const auto field = entry.field;
        const QString action = QString::fromLatin1(entry.actionName);
        // Both callbacks keep the block's ID. The reader searches the current blocks on each call
        // and gives 0 once the block is gone.
        auto *row = new VXInspectorSliderRow(
            config,
            [this, blockID, field] {
                for (const VXImageBlock &b : m_controller->blocks())
                    if (b.id == blockID)
                        return b.*field;
                return 0.0;
            },
            [this, blockID, field, action](
                double value) { m_controller->setTransform(blockID, field, value, action); });
        row->setObjectName(QStringLiteral("inspector.images.") + QString::fromLatin1(entry.title).toLower());
        column->addWidget(row);
        m_tab.addUpdater([row] { row->refresh(); });
        column->addWidget(inspectorDivider());
    }
    auto *resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    auto *reset = new QPushButton(tr("Reset"));
    reset->setObjectName(QStringLiteral("inspector.images.reset"));
    connect(reset, &QPushButton::clicked, this, [this, blockID] { m_controller->resetImage(blockID); });
    resetRow->addWidget(reset);
    column->addLayout(resetRow);
}

void VXInspectorImages::startAdding()
{
    openPanel(ImportMode::add, std::nullopt);
}

void VXInspectorImages::openPanel(ImportMode mode, const std::optional<QUuid> &blockID)
{
    if (!m_controller)
        return;
    const auto file = m_pickFile(this);
    if (!file)
        return;
    // Replacing needs both the mode and an ID; any other combination adds a new picture. A
    // cancelled picker has already returned above.
    if (mode == ImportMode::replace && blockID)
        m_controller->replaceImage(*blockID, *file);
    else
        m_controller->addImage(*file);
}
