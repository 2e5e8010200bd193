#pragma once

#include "platform/Cancellable.h"
#include "platform/CoalescedCall.h"

#include <QMainWindow>
#include <QMargins>
#include <QSize>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class AppStoreMetadataStoring;
class QDialog;
class GlimmetDocument;
class LanguageLayerManager;
class RenderEngineAPI;
class Scheduler;
class VXCanvasViewModel;
class ShapeBakeService;
class TranslationQueue;
class TranslationQueueProvider;
class UndoCoordinator;
class UndoManager;
class VXStudioView;
class WindowTitleBarHider;

// The window of one open document. It holds what lives exactly as long as the window
// (the language layer manager, the translation queue and its runner), shows the document's content in its centre, and
// ties the window's life to the application's: appearing dismisses the welcome window, closing the last document window
// returns the application to idle with the welcome window. The studio view takes the centre.
class DocumentRoot : public QMainWindow
{
    Q_OBJECT

public:
    // What the window needs of the application around it.
    struct Environment {
        std::function<void()> dismissWelcome;
        std::function<void()> openWelcome;
        std::function<bool()> hasOpenDocuments;
        // Asked when the user closes the window; false keeps it open.
        std::function<bool(DocumentRoot &)> shouldClose;
        // The window closed; its document is about to be let go.
        std::function<void(DocumentRoot &)> didClose;
        // Times the title's later checks of unsaved edits; the main thread's when none.
        std::shared_ptr<Scheduler> scheduler;
    };
    // While the title marks unsaved edits, how long it may take to see that edits went back
    // to what was saved.
    static constexpr std::chrono::milliseconds titleCheckLag { 250 };

    static constexpr QSize defaultSize { 1400, 900 };
    static constexpr QSize minimumStudioSize { 1024, 700 };
    // Either size held to the room a screen leaves a window with its title bar and chrome:
    // at a scale factor of 2 a 1920 × 1200 screen has 960 × 600 points.
    [[nodiscard]] static QSize fitted(QSize wanted, QSize available, QSize chrome);
    // What a window adds around its studio: `around` inside the window (the menu bar), and
    // the window manager's frame once it is known, else a title bar's height.
    [[nodiscard]] static QSize chromeAround(QSize around, QMargins frame, int titleBarHeight);

    DocumentRoot(std::shared_ptr<GlimmetDocument> document, Environment environment, QWidget *parent = nullptr);
    ~DocumentRoot() override;

    [[nodiscard]] const std::shared_ptr<GlimmetDocument> &document() const { return m_document; }
    // The document's current ones: reverting replaces them.
    [[nodiscard]] const std::shared_ptr<VXCanvasViewModel> &viewModel() const;
    [[nodiscard]] const std::shared_ptr<RenderEngineAPI> &engine() const;
    [[nodiscard]] const std::shared_ptr<AppStoreMetadataStoring> &metadataStore() const;
    [[nodiscard]] LanguageLayerManager &languageManager() const { return *m_languageManager; }
    [[nodiscard]] const std::shared_ptr<TranslationQueue> &translationQueue() const { return m_translationQueue; }
    [[nodiscard]] VXStudioView *studio() const { return m_studio; }
    // The window's undo history and the coordinator that records the document's edits in it.
    [[nodiscard]] const std::shared_ptr<UndoManager> &undoManager() const { return m_undoManager; }
    [[nodiscard]] const std::shared_ptr<UndoCoordinator> &undoCoordinator() const { return m_undoCoordinator; }
    [[nodiscard]] bool isShowingTemplateChooser() const { return m_showingTemplateChooser; }
    // A window-modal dialog is open on the window; saving waits until it closes.
    [[nodiscard]] bool hasAttachedSheet() const;
    // The open window-modal dialog, if any.
    [[nodiscard]] QDialog *attachedSheet() const;

    void handleAppear();
    void handleDisappear();
    // The template chooser created the document's first artboards (`fromTemplateSet`
    // when it used a template set rather than blank sizes).
    void handleTemplateCreated(bool fromTemplateSet);
    void handleTemplateCancelled();
    void activateHostingWindow();
    void closeAbandonedDocument();
    // The title follows the document's name and modified state.
    void refreshTitle();
    // The title, and the studio when reverting replaced the view model.
    void documentChanged();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The title bar and what the window holds around its studio.
    [[nodiscard]] QSize windowChrome() const;
    // The studio's least size, and the window's size, held to the screen with the frame
    // the window manager draws, once it is known.
    void fitToScreen();
    // A studio over the document's current view model and engine, replacing any before it.
    void installStudio();
    // A queue and a runner for the current view model, replacing any before them.
    void installTranslation();
    // One main-loop turn after a window went: idles the application when it was the last.
    // Runs after the window is gone, so it holds nothing of the window.
    static void returnToIdleIfLast(const Environment &environment);

    std::shared_ptr<GlimmetDocument> m_document;
    std::shared_ptr<LanguageLayerManager> m_languageManager;
    std::shared_ptr<TranslationQueue> m_translationQueue;
    TranslationQueueProvider *m_translationRunner = nullptr;
    std::vector<Cancellable> m_translationObservations;
    VXStudioView *m_studio = nullptr;
    std::shared_ptr<UndoManager> m_undoManager;
    std::shared_ptr<UndoCoordinator> m_undoCoordinator;
    std::shared_ptr<ShapeBakeService> m_shapeBakes;
    std::unique_ptr<WindowTitleBarHider> m_titleBarHider;
    Environment m_environment;
    bool m_showingTemplateChooser = false;
    bool m_appeared = false;
    // The chrome the studio's least size was last fitted with, and the size the window
    // chose for itself.
    QSize m_fittedChrome;
    QSize m_chosenSize;
    bool m_disappeared = false;
    CoalescedCall m_queuedDocumentRefresh { this, [this] { documentChanged(); } };
    // The title's later check, and the save it last checked against (the document's clean generation).
    Cancellable m_laterTitleCheck;
    quint64 m_titledCleanGeneration = 0;
    Cancellable m_documentChanges;
};
