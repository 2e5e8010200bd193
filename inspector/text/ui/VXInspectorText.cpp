#include "inspector/text/ui/VXInspectorText.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/frame/ui/InspectorRefresh.h"
#include "inspector/rows/ui/InspectorRowHeading.h"
#include "inspector/rows/ui/VXInspectorSliderRow.h"
#include "model/core/VXArtboard.h"
#include "model/fonts/FontCatalogData.h"
#include "render/TextTextureFactory.h"
#include "ui/ColorPickerButton.h"
#include "ui/StudioChrome.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

Color textInspectorColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return Color::rgba(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

QVBoxLayout *textInspectorGroup(QVBoxLayout *column, const QString &name, const QString &title)
{
    auto *box = new QGroupBox(title);
    box->setObjectName(name);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(8);
    column->addWidget(box);
    return inner;
}

QHBoxLayout *textInspectorRow(QVBoxLayout *group, const QString &symbol, const QString &label)
{
    if (group->count() > 0) {
        auto *rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        group->addWidget(rule);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    addInspectorRowHeading(row, symbol, label);
    row->addStretch(1);
    group->addLayout(row);
    return row;
}

QCheckBox *textInspectorSwitch(QHBoxLayout *row, const QString &name)
{
    auto *toggle = new QCheckBox;
    toggle->setObjectName(name);
    row->addWidget(toggle);
    return toggle;
}

QLabel *textInspectorPlaceholder(const QString &name, const QString &message)
{
    auto *label = new QLabel(message);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(12, 28, 12, 28);
    return label;
}

// The installed families once per process: every tab's font menu shares them.
QStandardItemModel *textInspectorFontModel()
{
    static QStandardItemModel *model = [] {
        auto *fonts = new QStandardItemModel(qApp);
        // "System Default" stays the stored tag; the label names what the renderer draws.
        auto *system = new QStandardItem(TextTextureFactory::systemFamily());
        system->setData(FontCatalogData::systemDefaultFamily, Qt::UserRole);
        fonts->appendRow(system);
        for (const QString &family : QFontDatabase::families()) {
            auto *item = new QStandardItem(family);
            item->setData(family, Qt::UserRole);
            fonts->appendRow(item);
        }
        return fonts;
    }();
    return model;
}

const QString textInspectorPointUnit = QStringLiteral("pt");

} // namespace

VXInspectorText::VXInspectorText(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
    QList<QUuid> artboardIDs, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_undo(undo)
    , m_controller(viewModel, undo, std::move(artboardIDs))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("inspector.text"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_controller.adoptCanvasSelection();
    m_lastCanvasBlock = m_viewModel->activeTextBlockID();
    m_refresh = new InspectorRefresh(
        m_viewModel, [this] { refresh(); }, this);
    m_refresh->run();
}

VXInspectorText::~VXInspectorText()
{
    // A merged edit of the edited block becomes its step now, not after the pause.
    if (m_undo)
        m_undo->flushPendingEdits();
}

QString VXInspectorText::layoutSignature() const
{
    QStringList parts;
    parts << QString::number(m_controller.artboardIDs().size());
    const auto board = m_controller.artboard();
    if (!board)
        return QStringLiteral("none");
    for (const VXTextBlock &block : m_controller.blocksInIndexOrder())
        parts << block.id.toString() + block.role;
    const auto block = m_controller.selectedTextBlock();
    if (block) {
        parts << QStringLiteral("selected") << QString::number(block->textShadows.size());
    }
    return parts.join(u'|');
}

void VXInspectorText::refresh()
{
    if (m_updating)
        return;
    // The canvas picked another block: the inspector follows.
    if (m_viewModel->activeTextBlockID() != m_lastCanvasBlock) {
        m_lastCanvasBlock = m_viewModel->activeTextBlockID();
        m_controller.followCanvasSelection();
    }
    if (!m_controller.selectedTextBlock())
        m_controller.adoptCanvasSelection();
    m_lastCanvasBlock = m_viewModel->activeTextBlockID();
    const QString signature = layoutSignature();
    if (signature != m_signature || !m_content) {
        m_signature = signature;
        rebuild();
    }
    m_updating = true;
    for (const auto &update : m_updaters)
        update();
    m_updating = false;
}

void VXInspectorText::rebuild()
{
    m_updaters.clear();
    m_blockList = nullptr;
    if (m_content) {
        // Out of the tree now, deleted once the event that may come from one of its rows is done.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    m_layout->addWidget(m_content);

    const auto board = m_controller.artboard();
    if (!board)
        return;
    const auto block = m_controller.selectedTextBlock();
    if (!m_controller.several()) {
        buildBlockList(column);
        if (!block) {
            if (!board->textBlocks().empty())
                column->addWidget(textInspectorPlaceholder(QStringLiteral("inspector.text.placeholder"),
                    QStringLiteral("Select a text block above to edit it")));
            column->addStretch(1);
            return;
        }
        auto *content
            = textInspectorGroup(column, QStringLiteral("inspector.text.content"), QStringLiteral("Text Content"));
        auto *preview = new QLabel;
        preview->setObjectName(QStringLiteral("inspector.text.preview"));
        preview->setWordWrap(true);
        preview->setTextFormat(Qt::PlainText);
        content->addWidget(preview);
        m_updaters.push_back([this, preview] {
            const auto shown = m_controller.selectedTextBlock();
            preview->setText(shown ? shown->shownText() : QStringLiteral("No text block selected"));
        });
    } else if (!block) {
        column->addWidget(textInspectorPlaceholder(QStringLiteral("inspector.text.placeholder"),
            QStringLiteral("Multiple artboards selected — select one artboard at a time to edit its text")));
        column->addStretch(1);
        return;
    }
    buildStyle(column, *block);
    buildBackground(column, *block);
    buildShadows(column, *block);
    buildPosition(column, *block);
    buildTranslation(column, *block);
    column->addStretch(1);
}

void VXInspectorText::buildBlockList(QVBoxLayout *column)
{
    auto *group = textInspectorGroup(column, QStringLiteral("inspector.text.blocks"), QStringLiteral("Text Blocks"));
    m_blockList = new QListWidget;
    m_blockList->setObjectName(QStringLiteral("inspector.text.blockList"));
    m_blockList->setDragDropMode(QAbstractItemView::InternalMove);
    m_blockList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_blockList->setMaximumHeight(160);
    for (const VXTextBlock &block : m_controller.blocksInIndexOrder()) {
        auto *item = new QListWidgetItem(block.role, m_blockList);
        item->setData(Qt::UserRole, block.id);
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        if (block.id == m_controller.selectedTextBlockID())
            item->setSelected(true);
    }
    group->addWidget(m_blockList);
    m_updaters.push_back([this] {
        for (int row = 0; row < m_blockList->count(); ++row) {
            QListWidgetItem *item = m_blockList->item(row);
            const bool selected = item->data(Qt::UserRole).toUuid() == m_controller.selectedTextBlockID();
            if (item->isSelected() != selected)
                item->setSelected(selected);
        }
    });
    connect(m_blockList, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_updating || !m_blockList)
            return;
        const auto items = m_blockList->selectedItems();
        if (items.isEmpty())
            return;
        m_controller.selectTextBlock(items.front()->data(Qt::UserRole).toUuid());
        m_lastCanvasBlock = m_viewModel->activeTextBlockID();
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    });
    connect(m_blockList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const auto board = m_controller.artboard();
        const QString role = item->text().trimmed();
        if (m_updating || !board || !m_undo || role.isEmpty())
            return;
        TextBlockEdits(*m_undo).renameTextBlock(board->id(), item->data(Qt::UserRole).toUuid(), role);
    });
    connect(m_blockList->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { commitBlockOrder(); }, Qt::QueuedConnection);
    });
}

void VXInspectorText::commitBlockOrder()
{
    const auto board = m_controller.artboard();
    if (!board || !m_blockList || !m_undo)
        return;
    QList<QUuid> current;
    for (const VXTextBlock &block : m_controller.blocksInIndexOrder())
        current << block.id;
    QList<QUuid> wanted;
    for (int row = 0; row < m_blockList->count(); ++row)
        wanted << m_blockList->item(row)->data(Qt::UserRole).toUuid();
    if (wanted != current)
        TextBlockEdits(*m_undo).reorderTextBlocks(board->id(), current, wanted);
}

void VXInspectorText::buildStyle(QVBoxLayout *column, const VXTextBlock &)
{
    auto *group = textInspectorGroup(column, QStringLiteral("inspector.text.style"), QStringLiteral("Style"));

    auto *fontRow = textInspectorRow(group, QStringLiteral("textformat"), QStringLiteral("Font"));
    auto *font = new QComboBox;
    font->setObjectName(QStringLiteral("inspector.text.font"));
    // "System Default" stays the stored tag; the label names what the renderer draws.
    font->setModel(textInspectorFontModel());
    fontRow->addWidget(font);
    connect(font, &QComboBox::activated, this,
        [this, font](int index) { m_controller.setFontFamily(font->itemData(index).toString()); });
    m_updaters.push_back([this, font] {
        if (const auto block = m_controller.selectedTextBlock()) {
            int index = font->findData(block->fontFamily);
            // A family that is not installed shows as it is stored.
            font->setPlaceholderText(block->fontFamily);
            font->setCurrentIndex(index);
        }
    });

    auto *weightRow = textInspectorRow(group, QStringLiteral("bold"), QStringLiteral("Weight"));
    auto *weight = new QComboBox;
    weight->setObjectName(QStringLiteral("inspector.text.weight"));
    for (FontWeight w : allFontWeights)
        weight->addItem(toString(w), int(w));
    weightRow->addWidget(weight);
    connect(weight, &QComboBox::activated, this,
        [this, weight](int index) { m_controller.setFontWeight(FontWeight(weight->itemData(index).toInt())); });
    m_updaters.push_back([this, weight] {
        if (const auto block = m_controller.selectedTextBlock())
            weight->setCurrentIndex(weight->findData(int(block->weight)));
    });

    auto *size = new VXInspectorSliderRow(
        { QStringLiteral("Size"), QStringLiteral("textformat.size"), textInspectorPointUnit, { 8, 288 }, 1, {}, {},
            {} },
        [this] { return m_controller.displayedFontSize(); },
        [this](double value) { m_controller.setDisplayedFontSize(value); });
    size->setObjectName(QStringLiteral("inspector.text.size"));
    group->addWidget(size);
    m_updaters.push_back([size] { size->refresh(); });

    auto *fillRow = textInspectorRow(group, QStringLiteral("paintbrush.fill"), QStringLiteral("Fill Color"));
    auto *fill = new ColorPickerButton(true);
    fill->setObjectName(QStringLiteral("inspector.text.fill"));
    fillRow->addWidget(fill);
    connect(fill, &ColorPickerButton::colorPicked, this, [this](const Color &c) { m_controller.setFillColor(c); });
    m_updaters.push_back([this, fill] {
        if (const auto block = m_controller.selectedTextBlock())
            fill->setColor(block->color);
    });

    const struct {
        const char *symbol;
        const char *label;
        const char *name;
        bool VXTextBlock::*field;
        void (TextInspectorController::*set)(bool);
    } switches[] = {
        { "arrow.left.and.right", "Fit on 1 Line", "inspector.text.fitOnOneLine", &VXTextBlock::scaleToSingleLine,
            &TextInspectorController::setFitOnOneLine },
        { "italic", "Italic", "inspector.text.italic", &VXTextBlock::isItalic, &TextInspectorController::setItalic },
        { "underline", "Underline", "inspector.text.underline", &VXTextBlock::isUnderlined,
            &TextInspectorController::setUnderline },
        { "textformat.alt", "Ligatures", "inspector.text.ligatures", &VXTextBlock::areLigaturesEnabled,
            &TextInspectorController::setLigatures },
    };
    for (const auto &s : switches) {
        auto *toggle
            = textInspectorSwitch(textInspectorRow(group, QString::fromLatin1(s.symbol), QString::fromLatin1(s.label)),
                QString::fromLatin1(s.name));
        const auto set = s.set;
        connect(toggle, &QCheckBox::clicked, this, [this, set](bool on) { (m_controller.*set)(on); });
        const auto field = s.field;
        m_updaters.push_back([this, toggle, field] {
            if (const auto block = m_controller.selectedTextBlock())
                toggle->setChecked((*block).*field);
        });
    }

    auto *lineHeight = new VXInspectorSliderRow(
        { QStringLiteral("Line Height"), QStringLiteral("line.3.horizontal"), QString(), { 0.5, 2 }, 0.05, {}, {}, {} },
        [this] { return m_controller.lineHeight(); }, [this](double value) { m_controller.setLineHeight(value); });
    lineHeight->setObjectName(QStringLiteral("inspector.text.lineHeight"));
    group->addWidget(lineHeight);
    m_updaters.push_back([lineHeight] { lineHeight->refresh(); });

    auto *alignRow = textInspectorRow(group, QStringLiteral("text.aligncenter"), QStringLiteral("Align"));
    auto *alignments = new QButtonGroup(alignRow);
    const std::pair<VXHorizontalAlignment, const char *> aligns[] = { { VXHorizontalAlignment::leading, "Left" },
        { VXHorizontalAlignment::center, "Center" }, { VXHorizontalAlignment::trailing, "Right" } };
    for (const auto &[alignment, title] : aligns) {
        auto *button = new QToolButton;
        button->setText(QString::fromLatin1(title));
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("inspector.text.align.") + QString::fromLatin1(title).toLower());
        alignments->addButton(button, int(alignment));
        alignRow->addWidget(button);
    }
    connect(alignments, &QButtonGroup::idClicked, this,
        [this](int id) { m_controller.setHorizontalAlignment(VXHorizontalAlignment(id)); });
    m_updaters.push_back([this, alignments] {
        if (const auto block = m_controller.selectedTextBlock())
            if (auto *button = alignments->button(int(block->horizontalAlignment)))
                button->setChecked(true);
    });

    auto *strokeRow = textInspectorRow(group, QStringLiteral("character.textbox"), QStringLiteral("Stroke"));
    auto *strokeWidth = new QLineEdit;
    strokeWidth->setObjectName(QStringLiteral("inspector.text.strokeWidth"));
    strokeWidth->setFixedWidth(48);
    strokeWidth->setAlignment(Qt::AlignRight);
    auto *strokeColor = new ColorPickerButton(true);
    strokeColor->setObjectName(QStringLiteral("inspector.text.strokeColor"));
    strokeRow->addWidget(strokeWidth);
    strokeRow->addWidget(new QLabel(textInspectorPointUnit));
    strokeRow->addWidget(strokeColor);
    connect(strokeWidth, &QLineEdit::editingFinished, this, [this, strokeWidth] {
        m_controller.setStrokeWidthInput(strokeWidth->text());
        m_controller.commitStrokeWidthInput(false);
        strokeWidth->setText(m_controller.strokeWidthInput());
    });
    connect(strokeColor, &ColorPickerButton::colorPicked, this, [this, strokeColor](const Color &c) {
        m_controller.setStrokeColor(c);
        strokeColor->setColor(m_controller.strokeColor());
    });
    m_updaters.push_back([this, strokeWidth, strokeColor] {
        if (!strokeWidth->hasFocus()) {
            m_controller.loadStrokeInputs();
            strokeWidth->setText(m_controller.strokeWidthInput());
        }
        strokeColor->setColor(m_controller.strokeColor());
    });
}

void VXInspectorText::buildBackground(QVBoxLayout *column, const VXTextBlock &)
{
    auto *group
        = textInspectorGroup(column, QStringLiteral("inspector.text.background"), QStringLiteral("Text Background"));
    auto *enabledRow = textInspectorRow(group, QStringLiteral("rectangle.inset.filled"), QStringLiteral("Enabled"));
    auto *enabled = textInspectorSwitch(enabledRow, QStringLiteral("inspector.text.background.enabled"));
    connect(enabled, &QCheckBox::clicked, this, [this](bool on) {
        m_controller.setTextBackgroundEnabled(on, textInspectorColor(StudioChrome::standardYellow()));
    });
    // The rows below the switch exist only while the block has a box: shown and hidden
    // rather than rebuilt, so that choosing another block stays cheap.
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("inspector.text.background.rows"));
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(8);
    group->addWidget(rows);
    m_updaters.push_back([this, enabled, rows] {
        const auto shown = m_controller.selectedTextBlock();
        const bool on = shown && shown->textBackground;
        enabled->setChecked(on);
        rows->setVisible(on);
    });
    group = rowsLayout;
    auto *colorRow = textInspectorRow(group, QStringLiteral("paintbrush.fill"), QStringLiteral("Background Color"));
    auto *color = new ColorPickerButton(true);
    color->setObjectName(QStringLiteral("inspector.text.background.color"));
    colorRow->addWidget(color);
    connect(color, &ColorPickerButton::colorPicked, this,
        [this](const Color &c) { m_controller.setTextBackgroundColor(c); });
    m_updaters.push_back([this, color] {
        if (const auto shown = m_controller.selectedTextBlock(); shown && shown->textBackground)
            color->setColor(shown->textBackground->color);
    });
    const struct {
        const char *title;
        const char *symbol;
        const char *name;
        double VXTextBackground::*field;
        double upper;
        const char *action;
    } lengths[] = {
        { "Horizontal Padding", "arrow.left.and.right", "inspector.text.background.hPadding",
            &VXTextBackground::hPadding, 60, "Change Background H Padding" },
        { "Vertical Padding", "arrow.up.and.down", "inspector.text.background.vPadding", &VXTextBackground::vPadding,
            60, "Change Background V Padding" },
        { "Corner Radius", "squareshape.dotted.squareshape", "inspector.text.background.cornerRadius",
            &VXTextBackground::cornerRadius, 40, "Change Background Corner Radius" },
    };
    for (const auto &l : lengths) {
        const auto field = l.field;
        const QString action = QString::fromLatin1(l.action);
        auto *row = new VXInspectorSliderRow(
            { QString::fromLatin1(l.title), QString::fromLatin1(l.symbol), textInspectorPointUnit, { 0, l.upper }, 1,
                {}, {}, {} },
            [this, field] { return m_controller.displayedBackgroundLength(field); },
            [this, field, action](double value) { m_controller.setBackgroundLength(field, value, action); });
        row->setObjectName(QString::fromLatin1(l.name));
        group->addWidget(row);
        m_updaters.push_back([row] { row->refresh(); });
    }
}

void VXInspectorText::buildShadows(QVBoxLayout *column, const VXTextBlock &block)
{
    auto *group = textInspectorGroup(column, QStringLiteral("inspector.text.shadows"), QStringLiteral("Shadows"));
    for (size_t i = 0; i < block.textShadows.size(); ++i) {
        auto *row = new QHBoxLayout;
        auto *title = new QLabel(QStringLiteral("Shadow %1").arg(i + 1));
        auto *color = new ColorPickerButton(true);
        color->setObjectName(QStringLiteral("inspector.text.shadow.%1.color").arg(i));
        auto *remove = new QToolButton;
        remove->setText(QStringLiteral("−"));
        remove->setObjectName(QStringLiteral("inspector.text.shadow.%1.remove").arg(i));
        row->addWidget(title);
        row->addStretch(1);
        row->addWidget(color);
        row->addWidget(remove);
        group->addLayout(row);
        connect(color, &ColorPickerButton::colorPicked, this, [this, i](const Color &c) {
            VXTextShadow shown = m_controller.displayedShadow(i);
            shown.color = c;
            m_controller.updateShadow(shown, i);
        });
        connect(remove, &QToolButton::clicked, this, [this, i] { m_controller.removeShadow(i); });
        m_updaters.push_back([this, color, i] { color->setColor(m_controller.displayedShadow(i).color); });
    }
    auto *add = new QToolButton;
    add->setText(QStringLiteral("Add Shadow"));
    add->setObjectName(QStringLiteral("inspector.text.shadow.add"));
    group->addWidget(add);
    connect(add, &QToolButton::clicked, this, [this] { m_controller.addShadow(); });
}

void VXInspectorText::buildPosition(QVBoxLayout *column, const VXTextBlock &)
{
    auto *group = textInspectorGroup(column, QStringLiteral("inspector.text.position"), QStringLiteral("Position"));
    const auto addRow = [&](const QString &title, const QString &symbol, const QString &name, double upper,
                            std::function<double(const VXTextBlock &)> read, std::function<void(double)> write,
                            std::optional<VXSidePaddingMode> onlyIn = std::nullopt) {
        auto *row = new VXInspectorSliderRow(
            { title, symbol, QStringLiteral("%"), { 0, upper }, 1, {}, {}, {} },
            [this, read] {
                const auto shown = m_controller.selectedTextBlock();
                return shown ? read(*shown) : 0.0;
            },
            std::move(write));
        row->setObjectName(name);
        group->addWidget(row);
        m_updaters.push_back([this, row, onlyIn] {
            const auto shown = m_controller.selectedTextBlock();
            row->setVisible(!onlyIn || (shown && shown->sidePaddingMode == *onlyIn));
            row->refresh();
        });
    };
    addRow(
        QStringLiteral("From Top"), QStringLiteral("arrow.down.to.line"), QStringLiteral("inspector.text.fromTop"), 100,
        [](const VXTextBlock &b) { return b.paddingTop; }, [this](double v) { m_controller.setFromTop(v); });

    auto *modeRow = textInspectorRow(group, QStringLiteral("rectangle.lefthalf.inset.filled"), QStringLiteral("Type"));
    auto *mode = new QComboBox;
    mode->setObjectName(QStringLiteral("inspector.text.paddingMode"));
    mode->addItem(QStringLiteral("Centered"), int(VXSidePaddingMode::uniform));
    mode->addItem(QStringLiteral("Custom"), int(VXSidePaddingMode::individual));
    modeRow->addWidget(mode);
    connect(mode, &QComboBox::activated, this,
        [this, mode](int index) { m_controller.setSidePaddingMode(VXSidePaddingMode(mode->itemData(index).toInt())); });
    m_updaters.push_back([this, mode] {
        if (const auto shown = m_controller.selectedTextBlock())
            mode->setCurrentIndex(mode->findData(int(shown->sidePaddingMode)));
    });
    addRow(
        QStringLiteral("Left"), QStringLiteral("arrow.right.to.line"), QStringLiteral("inspector.text.left"), 40,
        [](const VXTextBlock &b) { return b.paddingLeft; }, [this](double v) { m_controller.setLeftPadding(v); },
        VXSidePaddingMode::individual);
    addRow(
        QStringLiteral("Right"), QStringLiteral("arrow.left.to.line"), QStringLiteral("inspector.text.right"), 40,
        [](const VXTextBlock &b) { return b.paddingRight; }, [this](double v) { m_controller.setRightPadding(v); },
        VXSidePaddingMode::individual);
    addRow(
        QStringLiteral("Both sides"), QStringLiteral("arrow.left.and.right"), QStringLiteral("inspector.text.sides"),
        40, [](const VXTextBlock &b) { return b.paddingSides; }, [this](double v) { m_controller.setSidePadding(v); },
        VXSidePaddingMode::uniform);
}

void VXInspectorText::buildTranslation(QVBoxLayout *column, const VXTextBlock &)
{
    auto *group
        = textInspectorGroup(column, QStringLiteral("inspector.text.translation"), QStringLiteral("Translation"));
    auto *row = textInspectorRow(group, QStringLiteral("character.book.closed"), QStringLiteral("Do Not Translate"));
    auto *toggle = textInspectorSwitch(row, QStringLiteral("inspector.text.doNotTranslate"));
    toggle->setToolTip(QStringLiteral("Exclude this text from automatic translation."));
    connect(toggle, &QCheckBox::clicked, this, [this](bool on) { m_controller.setDoNotTranslate(on); });
    m_updaters.push_back([this, toggle] {
        if (const auto block = m_controller.selectedTextBlock())
            toggle->setChecked(block->doNotTranslate);
    });
}
