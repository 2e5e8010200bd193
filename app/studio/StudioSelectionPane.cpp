/*
 * Shows either the inspector or a placeholder in one layout, depending on whether there is an undo
 * coordinator. rebuild() is the one place that creates and discards the inspector;
 * setUndoCoordinator() and showArtboards() lead to it. The inspector is given a table of
 * factories, one for each section, and a separate factory for language variants. Each factory
 * builds its editor from the view model, undo coordinator and artboard IDs in the context it is
 * called with.
 */
#include "app/studio/StudioSelectionPane.h"

#include "app/shell/FileManagerReveal.h"
#include "app/studio/StudioPlaceholder.h"
#include "backgrounds/BackgroundImageProvider.h"
#include "backgrounds/ProjectImageThumbCache.h"
#include "backgrounds/ui/BackgroundPickerPanel.h"
#include "canvas/export/FileManagerRevealing.h"
#include "canvas/undo/UndoCoordinator.h"
#include "inspector/background/ui/AppearanceSection.h"
#include "inspector/basics/ui/VXInspectorBasics.h"
#include "inspector/callouts/ui/VXCalloutsArea.h"
#include "inspector/devices/ui/VXInspectorDevices.h"
#include "inspector/frame/ui/VXInspectorArtboard.h"
#include "inspector/frame/ui/VXInspectorPane.h"
#include "inspector/images/ui/VXInspectorImages.h"
#include "inspector/images/ui/VXInspectorShapes.h"
#include "inspector/text/ui/VXInspectorText.h"
#include "inspector/variant/ui/VXInspectorVariant.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The templates folder opens in the desktop's file manager.
class InspectorFolderOpener final : public FileManagerRevealing
{
public:
    void revealFile(const QString &path) override { FileManagerReveal::reveal(path); }
    // The path has to become a file URL first, since openUrl() would not take a bare path as a
    // local file.
    void openFolder(const QString &path) override { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

// The Background tab's editor; a language variant's has its own titles and no link to
// more backgrounds.
QWidget *backgroundEditor(const InspectorContext &context, bool variant)
{
    AppearanceSection::Services services;
    services.showsMoreLink = !variant;
    // The picker is built through this callback, which copies `variant` because it can run after
    // this function has returned.
    services.makePicker = [variant](const std::shared_ptr<VXCanvasViewModel> &viewModel,
                              const std::shared_ptr<UndoCoordinator> &undo, const QList<QUuid> &ids) {
        BackgroundPickerPanel::Services pickers;
        // Provider and thumbnail cache are the shared instances, so pickers built one after
        // another work from the same ones.
        pickers.provider = BackgroundImageProvider::shared();
        pickers.thumbCache = &ProjectImageThumbCache::shared();
        pickers.variantTitles = variant;
        return new BackgroundPickerPanel(viewModel, undo, ids, std::move(pickers));
    };
    return new AppearanceSection(context.viewModel, context.undo, context.artboardIDs, std::move(services));
}

// Every section editor of the artboard inspector, listed once.
InspectorEditors studioInspectorEditors()
{
    InspectorEditors editors;
    editors.insert(VXDetailSection::basics, [](const InspectorContext &context) -> QWidget * {
        TemplateLibrarySection::Services library;
        // Gives the template library the opener defined above, for revealing files and opening
        // folders.
        library.fileManager = std::make_shared<InspectorFolderOpener>();
        return new VXInspectorBasics(context.viewModel, context.undo, context.artboardIDs, std::move(library));
    });
    // The transform section is served by the devices editor. That editor gets its callouts area
    // through a factory, called with one artboard and one model, so the choice of widget is made
    // here.
    editors.insert(VXDetailSection::transform, [](const InspectorContext &context) -> QWidget * {
        VXInspectorDevices::Services services;
        services.makeCallouts
            = [](const std::shared_ptr<VXCanvasViewModel> &viewModel, const std::shared_ptr<UndoCoordinator> &undo,
                  const QUuid &artboardID, const QUuid &modelID) -> QWidget * {
            return new VXCalloutsArea(viewModel, undo, artboardID, modelID);
        };
        return new VXInspectorDevices(context.viewModel, context.undo, context.artboardIDs, std::move(services));
    });
    editors.insert(VXDetailSection::appearance,
        [](const InspectorContext &context) -> QWidget * { return backgroundEditor(context, false); });
    editors.insert(VXDetailSection::text, [](const InspectorContext &context) -> QWidget * {
        return new VXInspectorText(context.viewModel, context.undo, context.artboardIDs);
    });
    editors.insert(VXDetailSection::images, [](const InspectorContext &context) -> QWidget * {
        return new VXInspectorImages(context.viewModel, context.undo, context.artboardIDs);
    });
    editors.insert(VXDetailSection::shapes, [](const InspectorContext &context) -> QWidget * {
        return new VXInspectorShapes(context.viewModel, context.undo, context.artboardIDs);
    });
    return editors;
}

} // namespace

StudioSelectionPane::StudioSelectionPane(
    std::shared_ptr<VXCanvasViewModel> viewModel, bool framedWorkspace, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_framedWorkspace(framedWorkspace)
    , m_placeholder(new StudioPlaceholder(QStringLiteral("studio.inspectorPlaceholder"), tr("Inspector"), this))
{
    // Only the placeholder exists at first; the inspector comes with the first coordinator.
    setObjectName(QStringLiteral("studio.inspectorPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_placeholder);
}

// Rebuilds on every call, so no inspector in use is left holding an earlier coordinator. A null
// coordinator removes the inspector and brings the placeholder back.
void StudioSelectionPane::setUndoCoordinator(std::shared_ptr<UndoCoordinator> coordinator)
{
    m_undo = std::move(coordinator);
    rebuild();
}

// The IDs are not read. An inspector that is already there is left alone, so a change of selection
// does not throw its editors away, and without a coordinator nothing is built.
void StudioSelectionPane::showArtboards(const QList<QUuid> &)
{
    if (!m_inspector && m_undo)
        rebuild();
}

// Null at any step, with no inspector, no artboard inspector or no editor, gives null. The picker
// belongs to the editor that holds it and goes when the inspector is rebuilt, so callers should
// ask again rather than keep the pointer.
BackgroundPickerPanel *StudioSelectionPane::backgroundPicker() const
{
    const VXInspectorArtboard *artboard = m_inspector ? m_inspector->artboardInspector() : nullptr;
    QWidget *editor = artboard ? artboard->editor() : nullptr;
    if (!editor)
        return nullptr;
    // The editor may be the picker itself, which findChild() would miss because it searches
    // descendants only.
    if (auto *picker = qobject_cast<BackgroundPickerPanel *>(editor))
        return picker;
    return editor->findChild<BackgroundPickerPanel *>();
}

void StudioSelectionPane::rebuild()
{
    // deleteLater() lets a rebuild start from a signal of the inspector's own widgets without
    // destroying them during the call. Until the event loop deletes it the old pane is still in
    // the layout, so it is hidden to take no room beside the new one. The pointer is cleared
    // because the placeholder's visibility depends on it.
    if (m_inspector) {
        m_inspector->hide();
        m_inspector->deleteLater();
        m_inspector = nullptr;
    }
    if (m_undo) {
        const InspectorEditors editors = studioInspectorEditors();
        // A variant's Background tab hosts the background editor with the variant's titles.
        const InspectorEditorFactory background
            = [](const InspectorContext &context) { return backgroundEditor(context, true); };
        // A local copy lets the variant factory capture a plain bool instead of this pane.
        const bool framed = m_framedWorkspace;
        m_inspector = new VXInspectorPane(m_viewModel, m_undo,
            { editors,
                [background, framed](const InspectorContext &context) -> QWidget * {
                    // The variant inspector receives the background factory and not a finished
                    // editor, so it can build one when it needs it.
                    auto *variant
                        = new VXInspectorVariant(context.viewModel, context.undo, context.artboardIDs, background);
                    variant->setFramedWorkspace(framed);
                    return variant;
                },
                framed },
            this);
        layout()->addWidget(m_inspector);
    }
    // Runs after both branches, so exactly one of the placeholder and the inspector is meant to
    // show.
    m_placeholder->setVisible(!m_inspector);
}
