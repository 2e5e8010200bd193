/*
 * Builds the background pickers once, with empty inputs, and from then on feeds them through
 * refresh(). A choice travels from a picker's callback through actions() to the view model; the
 * callbacks do not update the pickers themselves. Instead, observers of the artboards and of the
 * image provider schedule a refresh(), which reads the document and hands each picker a complete
 * new set of inputs. Constructor order matters: the service defaults come first, since the widgets
 * and observers below use them, and the first refresh() comes last, when the widgets it writes to
 * exist.
 */
#include "backgrounds/ui/BackgroundPickerPanel.h"

#include "backgrounds/BackgroundImageProvider.h"
#include "backgrounds/ProjectImageTrash.h"
#include "backgrounds/ui/BackgroundImageGrid.h"
#include "backgrounds/ui/DynamicBackgroundSection.h"
#include "backgrounds/ui/PanoramicBackgroundGrid.h"
#include "backgrounds/ui/PickerStyle.h"
#include "backgrounds/ui/ProjectBackgroundImageGrid.h"
#include "backgrounds/ui/VXBackgroundPaletteSections.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"
#include "ui/PlainTextAlerts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returned without a parent; the layout it is added to gives it one.
QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The view model must not be null: it is subscribed to here and dereferenced by actions(). The
// provider may be null, which leaves the built-in image lists empty.
BackgroundPickerPanel::BackgroundPickerPanel(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs, Services services, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_undo(std::move(undo))
    , m_artboardIDs(std::move(artboardIDs))
    , m_services(std::move(services))
{
    if (!m_services.scheduler)
        m_services.scheduler = Scheduler::mainThread();
    if (m_services.trashableFolders.isEmpty())
        m_services.trashableFolders = ProjectImageTrash::applicationFolders();
    // The default question blocks in a message box and returns true only for a click on the delete
    // button; cancelling or closing the box counts as no.
    if (!m_services.confirm) {
        m_services.confirm = [this](const QString &title, const QString &message) {
            QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, this);
            box.setWindowModality(Qt::WindowModal);
            box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
            QPushButton *remove = box.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
            PlainTextAlerts::showAsWritten(box);
            box.exec();
            return box.clickedButton() == remove;
        };
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (m_services.showsDynamicBackgrounds) {
        m_dynamic = new DynamicBackgroundSection(
            { m_viewModel, m_artboardIDs, m_undo, m_services.baker }, m_services.library, m_services.scheduler);
        layout->addWidget(m_dynamic);
        layout->addWidget(divider());
    }

    m_palette = new VXBackgroundPaletteSections({});
    layout->addWidget(m_palette);
    // A variant's editor sets its images 24 under the colours, without a divider, and
    // stacks them 12 apart.
    if (m_services.variantTitles)
        layout->addSpacing(24 - layout->spacing());
    else
        layout->addWidget(divider());
    // A nested layout, so that the image part can have its own spacing: 12 for a variant,
    // otherwise the 16 of the outer layout.
    auto *images = new QVBoxLayout;
    images->setContentsMargins(0, 0, 0, 0);
    images->setSpacing(m_services.variantTitles ? 12 : layout->spacing());
    layout->addLayout(images);

    // The base inspector heads the image area with "Image", its project row below it.
    if (!m_services.variantTitles)
        images->addWidget(PickerStyle::label(QStringLiteral("Image"), PickerStyle::TextStyle::subheadline, true));
    // This row exists with both kinds of titles, because the host reaches it through
    // projectImagesHeader(); only its text and label styling differ.
    auto *projectHeader = new QHBoxLayout;
    projectHeader->addWidget(
        PickerStyle::label(m_services.variantTitles ? QStringLiteral("Image") : QStringLiteral("My Project Images"),
            PickerStyle::TextStyle::subheadline, m_services.variantTitles));
    projectHeader->addStretch(1);
    images->addLayout(projectHeader);
    m_projectHeader = projectHeader;
    m_projectGrid = new ProjectBackgroundImageGrid({}, m_services.thumbCache);
    images->addWidget(m_projectGrid);
    m_noProjectImages = PickerStyle::label(QStringLiteral("No images added yet."), PickerStyle::TextStyle::caption);
    QFont italic = m_noProjectImages->font();
    italic.setItalic(true);
    m_noProjectImages->setFont(italic);
    images->addWidget(m_noProjectImages);
    m_projectDivider = divider();
    images->addWidget(m_projectDivider);

    m_panoramas = new PanoramicBackgroundGrid({});
    images->addWidget(m_panoramas);
    m_legacyDivider = divider();
    images->addWidget(m_legacyDivider);
    m_legacy = new BackgroundImageGrid({});
    images->addWidget(m_legacy);
    layout->addStretch(1);

    // Changes arrive in bursts (one per artboard); the pickers follow once per turn.
    const auto later = [this] {
        // Three artboards changing in one turn call this three times; the first call schedules the
        // refresh and the other two return here.
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        // The scheduled job can outlive the panel, so it holds a guarded pointer and does nothing
        // once the panel is gone.
        QPointer<BackgroundPickerPanel> self(this);
        m_services.scheduler->runSoon([self] {
            if (self) {
                // Cleared before refresh(), so that a change arriving during the refresh schedules
                // another one instead of being lost.
                self->m_refreshPending = false;
                self->refresh();
            }
        });
    };
    m_changeObserver = m_viewModel->artboardChangeSubject().subscribe([later](const QUuid &) { later(); });
    // The change subject reports single artboards; this observer covers the "artboards" property
    // itself. Phases other than DidSet are ignored, which avoids scheduling for a change that has
    // not happened yet.
    m_artboardObserver
        = m_viewModel->registrar().observe({ "artboards" }, [later](ObservationKey, ObservationRegistrar::Phase phase) {
              if (phase == ObservationRegistrar::Phase::DidSet)
                  later();
          });
    if (m_services.provider) {
        m_providerObserver = m_services.provider->registrar().observe(
            { "images", "isLoading" }, [later](ObservationKey, ObservationRegistrar::Phase phase) {
                if (phase == ObservationRegistrar::Phase::DidSet)
                    later();
            });
    }
    // Called directly rather than through the scheduler, so the pickers have their contents when
    // the constructor returns.
    refresh();
}

// Made anew for each use from the view model, the undo coordinator and the artboard ids. The
// callbacks set in refresh() call this when they run, so they do not hold on to the object that
// refresh() worked with.
BackgroundPickerActions BackgroundPickerPanel::actions() const
{
    return BackgroundPickerActions(*m_viewModel, m_undo, m_artboardIDs);
}

// Passes complete inputs to the palette and the three image grids, and also decides which
// headings, labels and dividers show. The dynamic section is not touched here; it received the
// view model and artboard ids when it was built.
void BackgroundPickerPanel::refresh()
{
    const BackgroundPickerActions host = actions();
    const auto current = host.currentArtboard();
    // Without a current artboard a default style supplies the colour values, while both selection
    // keys below stay empty, so a default colour is not taken for a choice.
    const VXArtboardBackgroundStyle style = current ? current->backgroundStyle() : VXArtboardBackgroundStyle {};
    const auto [top, bottom] = BackgroundPickerActions::gradientValue(style);
    VXBackgroundPaletteSections::Inputs palette;
    palette.color = BackgroundPickerActions::colorValue(style);
    palette.topColor = top;
    palette.bottomColor = bottom;
    palette.selectedHex = current ? BackgroundPickerActions::selectedHex(style) : std::nullopt;
    palette.selectedGradientSignature
        = current ? BackgroundPickerActions::selectedGradientSignature(style) : std::nullopt;
    palette.onColorEdited = [this](const Color &color) { actions().setColor(color); };
    palette.onTopColorEdited = [this](const Color &color) { actions().setTopColor(color); };
    palette.onBottomColorEdited = [this](const Color &color) { actions().setBottomColor(color); };
    palette.onColorSelected = [this](const BackgroundColorPreset &preset) { actions().selectColorPreset(preset); };
    palette.onGradientSelected = [this](const GradientPreset &preset) { actions().selectGradientPreset(preset); };
    palette.onSwapColors = [this] { actions().swapGradientColors(); };
    m_palette->setInputs(std::move(palette));

    const auto currentName = host.currentImageName();
    const auto usage = host.imageUsageCounts();
    const QList<QUrl> urls = host.projectImageURLs();
    m_projectGrid->setVisible(!urls.isEmpty());
    // With no project images the base inspector shows this label and the divider, while a variant
    // shows neither. With at least one image, both show the grid and the divider and hide the
    // label.
    m_noProjectImages->setVisible(urls.isEmpty() && !m_services.variantTitles);
    m_projectDivider->setVisible(!urls.isEmpty() || !m_services.variantTitles);
    const std::optional<QString> projectTitle
        = m_services.variantTitles ? std::optional<QString>(QStringLiteral("In this project")) : std::nullopt;
    // Selecting acts at once, but deleting goes through requestProjectImageDeletion(), so the user
    // is asked first.
    m_projectGrid->setInputs({ projectTitle, urls, [this](const QUrl &url) { actions().selectProjectImage(url); },
        [this](const QUrl &url) { requestProjectImageDeletion(url); }, currentName, usage });

    const auto select
        = [this](const BackgroundImageProvider::BackgroundImage &image) { actions().selectBuiltInImage(image); };
    const bool loading = m_services.provider && m_services.provider->isLoading();
    m_panoramas->setInputs(
        { m_services.variantTitles ? QStringLiteral("Panoramic Backgrounds") : QStringLiteral("Built-in Backgrounds"),
            m_services.provider ? m_services.provider->panoramaImages()
                                : std::vector<BackgroundImageProvider::BackgroundImage> {},
            loading, select, currentName, QStringLiteral("No panoramic images found"), usage });
    // The provider's presets are narrowed to those in use, and an empty result hides the section
    // with its divider, even while the provider is still loading.
    const auto legacy = m_services.provider ? host.legacyPresetsInUse(m_services.provider->presetImages())
                                            : std::vector<BackgroundImageProvider::BackgroundImage> {};
    m_legacyDivider->setVisible(!legacy.empty());
    m_legacy->setVisible(!legacy.empty());
    m_legacy->setInputs({ QStringLiteral("Legacy Presets (In Use)"), legacy, loading, select, currentName,
        QStringLiteral("No app images found"), usage });
}

// Waits for the answer from Services::confirm; on false it returns before anything is deleted. The
// folders passed on are the caller's or, if it gave none, the defaults set in the constructor. The
// pickers are not refreshed here: that is left to the observers.
void BackgroundPickerPanel::requestProjectImageDeletion(const QUrl &url)
{
    BackgroundPickerActions host = actions();
    if (!m_services.confirm(BackgroundPickerActions::deletionTitle(), host.deletionMessage(url)))
        return;
    host.deleteProjectImage(url, m_services.trashableFolders);
}
