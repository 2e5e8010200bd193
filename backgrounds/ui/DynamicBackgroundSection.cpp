/*
 * Shows the library's designs as tiles and, below them, the controls for the recipe now active on
 * the row. Changes in the applier, the library or the view model all lead to refresh(), which
 * derives the display anew from state(). Baking from here goes through bake() and this section's
 * applier, whereas the builder sheet runs an applier of its own, so a save there does not count as
 * isBaking().
 */
#include "backgrounds/ui/DynamicBackgroundSection.h"

#include "backgrounds/DynamicBackgroundBuilderModel.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "backgrounds/ui/DynamicBackgroundBuilderSheet.h"
#include "backgrounds/ui/DynamicBackgroundTile.h"
#include "backgrounds/ui/PickerStyle.h"
#include "canvas/VXCanvasViewModel.h"
#include "platform/Scheduler.h"
#include "ui/InkButtonStyle.h"
#include "ui/RichTip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DynamicBackgroundSection::DynamicBackgroundSection(DynamicBackgroundApplier::Target target,
    std::shared_ptr<DynamicBackgroundLibrary> library, std::shared_ptr<Scheduler> scheduler, QWidget *parent)
    : QWidget(parent)
    , m_applier(std::move(target))
    , m_library(std::move(library))
    , m_scheduler(std::move(scheduler))
    , m_content(new QWidget)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything sits in one inner widget, so refresh() can block all input with a single call.
    outer->addWidget(m_content);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->addWidget(
        PickerStyle::label(QStringLiteral("Dynamic Backgrounds"), PickerStyle::TextStyle::subheadline, true));
    m_progress = PickerStyle::smallProgress();
    header->addWidget(m_progress);
    header->addStretch(1);
    layout->addLayout(header);

    m_tileStack = new QVBoxLayout;
    m_tileStack->setSpacing(10);
    layout->addLayout(m_tileStack);
    m_noDesigns = PickerStyle::label(QStringLiteral("No designs are installed."), PickerStyle::TextStyle::caption);
    QFont italic = m_noDesigns->font();
    italic.setItalic(true);
    m_noDesigns->setFont(italic);
    layout->addWidget(m_noDesigns);

    // Holds the place between the tiles and the error line, so the current design's controls
    // return to the same spot each time they are rebuilt.
    m_currentSlot = new QVBoxLayout;
    m_currentSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_currentSlot);

    m_error = new QLabel;
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(PickerStyle::font(m_error, PickerStyle::TextStyle::caption));
    m_error->setStyleSheet(QStringLiteral("color: red;"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    m_applier.setOnChange([this] { refresh(); });
    // The library may be null. The section then shows no tiles, only the line saying that no
    // designs are installed.
    if (m_library) {
        m_libraryObserver = m_library->registrar().observe(
            { "designs", "thumbnails", "isLoading" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
                if (phase == ObservationRegistrar::Phase::DidSet)
                    refresh();
            });
    }
    if (const auto &viewModel = m_applier.target().viewModel) {
        m_artboardObserver = viewModel->registrar().observe(
            { "artboards" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
                if (phase == ObservationRegistrar::Phase::DidSet)
                    refresh();
            });
        // Changes within an artboard arrive here, apart from changes to the "artboards" key. The
        // id is ignored, since a refresh reads everything again.
        m_changeObserver = viewModel->artboardChangeSubject().subscribe([this](const QUuid &) { refresh(); });
    }
    refresh();
}

// The callback set in the constructor captures this section, so it must be gone before the section
// is.
DynamicBackgroundSection::~DynamicBackgroundSection()
{
    // A bake still running finishes without this section.
    m_applier.setOnChange({});
}

// Built afresh on each call, so hold the result only for one pass. It dereferences the view model
// and therefore needs one to be set.
DynamicBackgroundSectionState DynamicBackgroundSection::state() const
{
    return DynamicBackgroundSectionState(*m_applier.target().viewModel, m_applier.target().artboardIDs, m_library);
}

void DynamicBackgroundSection::refresh()
{
    // state() cannot be built without a view model, so the section then stays as constructed.
    if (!m_applier.target().viewModel)
        return;
    m_progress->setVisible(isBaking() || (m_library && m_library->isLoading()));
    // The bake's own notification leads back here when it ends, and that enables the content
    // again.
    m_content->setEnabled(!isBaking());
    rebuildTiles();
    rebuildCurrentDesign();
    m_error->setVisible(bakeError().has_value());
    m_error->setText(bakeError().value_or(QString()));
}

// Works in two parts: the tiles are recreated only when the list of ids or its order changes,
// while thumbnails and selection are updated on every call. Existing tiles thus survive the
// frequent refreshes.
void DynamicBackgroundSection::rebuildTiles()
{
    const std::vector<DynamicBackgroundDesign> designs
        = m_library ? m_library->designs() : std::vector<DynamicBackgroundDesign> {};
    QStringList ids;
    for (const auto &design : designs)
        ids << design.id;
    if (ids != m_tileIDs) {
        for (DynamicBackgroundTile *tile : m_tiles) {
            // deleteLater() acts only once control is back in the event loop. Until then the old
            // tile would still be visible beside the new ones.
            tile->hide();
            tile->deleteLater();
        }
        m_tiles.clear();
        for (const auto &design : designs) {
            auto *tile = new DynamicBackgroundTile(design);
            // The design is captured by value, because the list it comes from ends with this
            // method while the tile lives on.
            connect(tile, &QAbstractButton::clicked, this, [this, design] { tileTapped(design); });
            m_tileStack->addWidget(tile);
            m_tiles.push_back(tile);
        }
        m_tileIDs = ids;
    }
    m_noDesigns->setVisible(designs.empty());
    const DynamicBackgroundSectionState current = state();
    for (DynamicBackgroundTile *tile : m_tiles) {
        // Dereferencing the library is fine inside this loop: without one the list of designs is
        // empty, and so is m_tiles.
        const auto &thumbnails = m_library->thumbnails();
        const auto found = thumbnails.find(tile->design().id);
        // A design whose thumbnail is not there yet gets an empty value, which also clears an
        // earlier picture.
        tile->setDesignThumbnail(found != thumbnails.end() ? std::optional<QImage>(found->second) : std::nullopt);
        tile->setSelected(current.isTileSelected(tile->design()));
    }
}

// Discards the controls and builds them again on every refresh. Without an active recipe the slot
// stays empty; a recipe whose design is not installed gives one line of text; otherwise there are
// name, badge and buttons.
void DynamicBackgroundSection::rebuildCurrentDesign()
{
    if (m_current) {
        m_current->hide();
        // The refresh may have been set off by a click on one of these very buttons, so they must
        // not be deleted while their signal is still being handled.
        m_current->deleteLater();
        // Cleared before the early return below, so button() and currentDesignTexts() do not reach
        // into discarded controls.
        m_current = nullptr;
    }
    const DynamicBackgroundSectionState current = state();
    const auto recipe = current.activeRecipe();
    if (!recipe)
        return;
    m_current = new QWidget;
    auto *rows = new QVBoxLayout(m_current);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    const auto design = current.currentDesign();
    if (!design) {
        auto *text = PickerStyle::label(
            DynamicBackgroundSectionState::notInstalledText(recipe->designID), PickerStyle::TextStyle::caption);
        text->setWordWrap(true);
        rows->addWidget(text);
        m_currentSlot->addWidget(m_current);
        return;
    }
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(PickerStyle::label(design->name, PickerStyle::TextStyle::subheadline, true, false));
    auto *badge = PickerStyle::label(current.badgeText(), PickerStyle::TextStyle::caption2, true);
    // The style sheet below selects by this name, so the two have to be changed together.
    badge->setObjectName(QStringLiteral("dynamicBackgroundBadge"));
    badge->setContentsMargins(6, 2, 6, 2);
    badge->setAttribute(Qt::WA_StyledBackground);
    badge->setStyleSheet(
        QStringLiteral("#dynamicBackgroundBadge { background: rgba(128,128,128,31); border-radius: 7px; }"));
    first->addWidget(badge);
    first->addStretch(1);
    auto *customize = new QPushButton(QStringLiteral("Customize\u2026"));
    InkButtonStyle::apply(customize, InkButtonStyle::ControlSize::Small);
    RichTip::attach(customize, QStringLiteral("Change this design's colors and settings, then bake it again."));
    // Design and recipe are copied out of the local optionals, since the click comes long after
    // this method has returned.
    connect(customize, &QPushButton::clicked, this,
        [this, design = *design, recipe = *recipe] { openBuilder(design, recipe); });
    first->addWidget(customize);
    rows->addLayout(first);

    const bool rebake = current.needsRebake();
    const bool customized = current.isCustomized();
    // The second line appears only if it has a button to hold. Both can show at once, with Re-bake
    // first.
    if (rebake || customized) {
        auto *second = new QHBoxLayout;
        second->setSpacing(8);
        second->addStretch(1);
        if (rebake) {
            auto *button = PickerStyle::smallButton(QStringLiteral("Re-bake"),
                QStringLiteral("The row changed since this background was baked. Bake it again at the new size."));
            // Bakes with the recipe as it stands, so customized colors and settings are kept;
            // Reset below replaces them with the defaults.
            connect(button, &QPushButton::clicked, this, [this, design = *design, recipe = *recipe] {
                bake(design, recipe, QStringLiteral("Re-bake Background"));
            });
            second->addWidget(button);
        }
        if (customized) {
            auto *button = PickerStyle::smallButton(
                QStringLiteral("Reset"), QStringLiteral("Return this design to its original colors and settings."));
            connect(button, &QPushButton::clicked, this, [this, design = *design] { resetToDefaults(design); });
            second->addWidget(button);
        }
        rows->addLayout(second);
    }
    m_currentSlot->addWidget(m_current);
}

DynamicBackgroundBuilderSheet *DynamicBackgroundSection::builderSheet() const
{
    return m_sheet.data();
}

// Searches the controls at every depth and takes only labels and push buttons. The list is empty
// when no recipe is active.
QStringList DynamicBackgroundSection::currentDesignTexts() const
{
    QStringList texts;
    if (!m_current)
        return texts;
    for (QWidget *child : m_current->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<QLabel *>(child))
            texts << label->text();
        else if (auto *button = qobject_cast<QPushButton *>(child))
            texts << button->text();
    }
    return texts;
}

// Returns the first button whose text matches exactly, or null. The button belongs to the current
// controls, so the pointer must not be kept across a refresh.
QPushButton *DynamicBackgroundSection::button(const QString &text) const
{
    if (!m_current)
        return nullptr;
    for (QPushButton *candidate : m_current->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

void DynamicBackgroundSection::tileTapped(const DynamicBackgroundDesign &design)
{
    // The recipe is looked up at the moment of the tap, so it reflects the row as it is now and
    // not as it was when the tile was made.
    openBuilder(design, state().recipeForTile(design));
}

void DynamicBackgroundSection::openBuilder(const DynamicBackgroundDesign &design, const DynamicBackgroundRecipe &recipe)
{
    // Comes before the old sheet is closed: if no model can be made, a sheet that is already open
    // stays.
    auto model = state().makeBuilderModel(design, recipe, m_scheduler);
    if (!model)
        return;
    if (m_sheet) {
        m_sheet->hide();
        m_sheet->deleteLater();
    }
    // The parent is the top-level window, so the sheet is modal to it and can outlive this
    // section. m_sheet is a QPointer and turns null once the sheet is deleted.
    m_sheet = new DynamicBackgroundBuilderSheet(std::move(model), m_applier.target(), window());
    // The sheet is its own context object and captures itself, so it is deleted after closing even
    // if the section is gone or m_sheet already points to a newer sheet.
    connect(m_sheet, &QDialog::finished, m_sheet, [sheet = m_sheet.data()] { sheet->deleteLater(); });
    // open() returns at once, so the result of the sheet is not available here.
    m_sheet->open();
}

// Passes no completion: progress and failure reach the display through the applier's change
// callback and bakeError().
void DynamicBackgroundSection::bake(
    const DynamicBackgroundDesign &design, const DynamicBackgroundRecipe &recipe, const QString &actionName)
{
    m_applier.apply(design, recipe, actionName);
}

// Takes the same path as a re-bake but under its own action name, with a recipe made from the
// design alone, so nothing of the current customization is carried over.
void DynamicBackgroundSection::resetToDefaults(const DynamicBackgroundDesign &design)
{
    bake(design, defaultRecipe(design), QStringLiteral("Reset Dynamic Background"));
}
