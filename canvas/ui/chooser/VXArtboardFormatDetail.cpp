/*
 * Lets the user pick a size and orientation within one family and hands the chosen preset to
 * onAdd. The selection is not stored here: handlers build a fresh ArtboardFormatChoice, ask it for
 * the next preset id and pass that to select(), which writes it through setSelectedPresetID() and
 * calls refresh(). refresh() then brings rows, hero, orientation and add button in line with it.
 * Keys come in through the event filter on the selectable rows and through keyPressEvent(), and
 * both paths end in handleKey().
 */
#include "canvas/ui/chooser/VXArtboardFormatDetail.h"

#include "canvas/ui/chooser/ArtboardChooserBackButton.h"
#include "canvas/ui/chooser/ArtboardHero.h"
#include "canvas/ui/chooser/ArtboardSizeRow.h"
#include "ui/InkButtonStyle.h"
#include "ui/InkToggleStyle.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

VXArtboardFormatDetail::VXArtboardFormatDetail(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("studio.artboardChooser.format"));
    // family and presets are borrowed pointers. They must be set and stay valid while the page is
    // in use, since choice() dereferences them on every call.
    const ArtboardChooserFamily &family = *m_inputs.family;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto *back = makeArtboardChooserBackButton(this, [this] { m_inputs.onBack(); });
    back->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(back, 0, Qt::AlignLeft);

    auto *name = new QLabel(family.title, this);
    name->setObjectName(QStringLiteral("studio.artboardChooser.deviceName"));
    QFont nameFont = TextStyles::font(TextStyles::Style::title3, name->font());
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    layout->addWidget(name);

    m_hero = new ArtboardHero({}, this);
    layout->addWidget(m_hero);

    auto *list = new QVBoxLayout;
    list->setSpacing(4);
    // A snapshot for building the page. Which rows exist is settled here; refresh() later changes
    // their contents but adds and removes none.
    const ArtboardFormatChoice initial = choice();
    // A single size leaves nothing to choose, so its row gets no click handler and no key filter.
    const bool selectable = family.sizes.size() >= 2;
    const auto addRow = [&](const ArtboardChooserSize *size) {
        const auto preset = initial.preset(*size, initial.wantsLandscape());
        if (!preset)
            return; // no catalog preset: no row
        auto *row = new ArtboardSizeRow(*size, *preset,
            selectable ? std::optional<bool>(initial.selectedSize() && initial.selectedSize()->id() == size->id())
                       : std::nullopt,
            m_inputs.existingPresetIDs.contains(preset->id), this);
        if (selectable) {
            // The handler and m_rows keep the size pointer after the constructor ends, so it has
            // to point into the family, not into the local choice. The choice is made anew on each
            // click, as the selection may have moved since.
            connect(row, &QAbstractButton::clicked, this, [this, size] {
                if (const auto id = choice().select(*size))
                    select(*id);
            });
            row->installEventFilter(this);
        }
        m_rows.append({ size, row });
        list->addWidget(row);
    };
    for (const ArtboardChooserSize *size : initial.requiredSizes())
        addRow(size);
    if (initial.showsOptionalCaption()) {
        auto *caption = new QLabel(tr("Optional"), this);
        caption->setObjectName(QStringLiteral("studio.artboardChooser.optionalCaption"));
        QFont captionFont = caption->font();
        captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
        captionFont.setWeight(QFont::Medium);
        caption->setFont(captionFont);
        caption->setContentsMargins(10, 8, 10, 0);
        caption->setForegroundRole(QPalette::PlaceholderText);
        list->addWidget(caption);
    }
    for (const ArtboardChooserSize *size : initial.optionalSizes())
        addRow(size);
    layout->addLayout(list);
    layout->addStretch(1);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(12);
    m_orientation = new QWidget(this);
    m_orientation->setObjectName(QStringLiteral("studio.artboardChooser.orientation"));
    m_orientation->setAccessibleName(tr("Orientation"));
    auto *segments = new QHBoxLayout(m_orientation);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // Exclusive by default, so checking one segment unchecks the other.
    auto *group = new QButtonGroup(m_orientation);
    const auto segment = [&](const QString &title, const char *symbol, bool landscape) {
        // The chosen segment is filled with the ink, as a segmented picker shows its choice.
        auto *button = new QPushButton(SymbolIcon::icon(QString::fromLatin1(symbol)), title, m_orientation);
        button->setObjectName(QStringLiteral("studio.artboardChooser.orientation.")
            + (landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")));
        InkToggleStyle::apply(button);
        // Return belongs to Add Artboard, the page's default action.
        button->setAutoDefault(false);
        // Reached by Tab but not by the mouse: clicking a segment leaves the keyboard focus on the
        // size row, where the arrow keys keep working.
        button->setFocusPolicy(Qt::TabFocus);
        group->addButton(button);
        segments->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, landscape] {
            // With no new preset to select, the click has still checked this segment; the refresh
            // sets both segments back to the orientation in force.
            if (const auto id = choice().selectOrientation(landscape))
                select(*id);
            else
                refresh(false);
        });
        return button;
    };
    m_portrait = segment(tr("Portrait"), "rectangle.portrait", false);
    m_landscape = segment(tr("Landscape"), "rectangle", true);
    bar->addWidget(m_orientation);
    bar->addStretch(1);
    m_addButton = new QPushButton(tr("Add Artboard"), this);
    m_addButton->setObjectName(QStringLiteral("studio.artboardChooser.addPreset"));
    InkButtonStyle::apply(m_addButton);
    RichTipModifier::attach(m_addButton, RichTipContent { tr("Add Artboard") });
    connect(m_addButton, &QPushButton::clicked, this, &VXArtboardFormatDetail::addSelected);
    bar->addWidget(m_addButton);
    layout->addLayout(bar);

    // Comes last, as it touches the rows, the hero, both segments and the add button. Not
    // animated, because there is no earlier picture to move from.
    refresh(false);
}

ArtboardFormatChoice VXArtboardFormatDetail::choice() const
{
    // Built on each call from the id in force, so no cached copy can go stale after select().
    return ArtboardFormatChoice(*m_inputs.family, *m_inputs.presets, m_inputs.selectedPresetID());
}

QString VXArtboardFormatDetail::focusedSizeID() const
{
    // The result is empty when no row has the focus, for instance when it is on a button.
    for (const auto &[size, row] : m_rows) {
        if (row->hasFocus())
            return size->id();
    }
    return {};
}

void VXArtboardFormatDetail::select(const QString &presetID)
{
    // The write goes first, because refresh() reads the selection back through selectedPresetID().
    m_inputs.setSelectedPresetID(presetID);
    refresh(true);
}

void VXArtboardFormatDetail::addSelected()
{
    // Without a selected preset nothing is reported. The page itself stays as it is afterwards;
    // closing is up to the receiver.
    if (const auto preset = choice().selectedPreset())
        m_inputs.onAdd(*preset);
}

void VXArtboardFormatDetail::refresh(bool animated)
{
    const ArtboardFormatChoice current = choice();
    const ArtboardChooserSize *selectedSize = current.selectedSize();
    const auto selectedPreset = current.selectedPreset();
    for (const auto &[size, row] : m_rows) {
        // All rows follow the orientation of the selection, so turning to landscape changes the
        // numbers of unselected rows too. The project mark is tested against that orientation's
        // preset id and can change with it. A size without such a preset keeps the one it showed.
        if (const auto preset = current.preset(*size, current.wantsLandscape()))
            row->setPreset(*preset, m_inputs.existingPresetIDs.contains(preset->id));
        row->setRowSelected(selectedSize && selectedSize->id() == size->id());
    }
    m_hero->setVisible(selectedPreset.has_value());
    // The size is tested apart from the preset: if it is null, the hero gets a default display and
    // the preset's width and height still apply.
    if (selectedPreset) {
        m_hero->setInputs(
            { m_inputs.family->heroFor(selectedSize), selectedPreset->width, selectedPreset->height,
                selectedSize ? selectedSize->display : ArtboardChooserDisplay {}, current.heroLongestSide() },
            animated);
    }
    m_orientation->setVisible(current.hasOrientationChoice());
    // Qt ignores unchecking the checked button of an exclusive group. Going from portrait to
    // landscape, the first call therefore does nothing, and the second checks landscape and
    // thereby unchecks portrait.
    m_portrait->setChecked(!current.wantsLandscape());
    m_landscape->setChecked(current.wantsLandscape());
    m_addButton->setEnabled(selectedPreset.has_value());
    // Being in the project changes the wording of the tip but leaves the button enabled, so the
    // same preset can be added again.
    const bool inProject = m_inputs.existingPresetIDs.contains(m_inputs.selectedPresetID());
    if (auto *tip = RichTipModifier::find(m_addButton)) {
        tip->setTip(
            RichTipContent { inProject ? tr("Already in this project. Add another artboard.") : tr("Add Artboard") });
        tip->setEnabled(selectedPreset.has_value());
    }
}

// Returns true when the key has been used up; false makes the caller pass it on to Qt's normal
// handling.
bool VXArtboardFormatDetail::handleKey(int key)
{
    const ArtboardFormatChoice current = choice();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Up steps by -1 and Down by 1. A move can name a row to focus without bringing a new
        // preset, so selecting and focusing are separate steps.
        const auto move = current.moveSelection(key == Qt::Key_Up ? -1 : 1);
        if (!move)
            return false;
        if (move->selectedPresetID)
            select(*move->selectedPresetID);
        // Focus follows the move by size id; if no row has that id, it stays where it is.
        for (const auto &[size, row] : m_rows) {
            if (size->id() == move->focusedSizeID)
                row->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const auto id = key == Qt::Key_Left ? current.arrowLeft() : current.arrowRight();
        if (!id)
            return false;
        select(*id);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return presses the button instead of calling onAdd, so it takes the same path as a mouse
        // click. While the button is disabled the key stays unused.
        if (!m_addButton->isEnabled())
            return false;
        m_addButton->click();
        return true;
    default:
        return false;
    }
}

bool VXArtboardFormatDetail::eventFilter(QObject *watched, QEvent *event)
{
    // The rows' own arrow handling would move focus without selecting.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, so that is accepted beside plain keys.
        // Space is not taken by handleKey() and still clicks the focused row; arrows with Shift or
        // Ctrl go to the row as well.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (handleKey(key->key()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VXArtboardFormatDetail::keyPressEvent(QKeyEvent *event)
{
    // Serves keys that arrive while the page itself has the focus, or that a focused child
    // ignored.
    if (event->modifiers() == Qt::NoModifier && handleKey(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VXArtboardFormatDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const ArtboardChooserSize *selected = choice().selectedSize();
    for (const auto &[size, row] : m_rows) {
        // A static row takes no focus, so a single-size family falls through to the page itself,
        // which then gets Return through keyPressEvent(). The same happens when no size is
        // selected.
        if (selected && size->id() == selected->id() && row->focusPolicy() != Qt::NoFocus) {
            row->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}
