#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class AppStoreMetadataStoring;
class LanguageLayerManager;
class TranslationEnqueuing;
class UndoCoordinator;
class VXCanvasViewModel;

// The document's language list apart from drawing: row titles and deletion, undoable
// through the window's coordinator when there is one.
class LanguageLayerListModel
{
public:
    struct Services {
        std::shared_ptr<VXCanvasViewModel> viewModel;
        std::shared_ptr<LanguageLayerManager> languageManager;
        std::shared_ptr<TranslationEnqueuing> translationQueue;
        std::shared_ptr<AppStoreMetadataStoring> metadata;
        // The focused window's, when it publishes one; else the view model's.
        std::shared_ptr<UndoCoordinator> undoCoordinator;
    };

    explicit LanguageLayerListModel(Services services);
    // The window's queue arrives after its views.
    void setServices(Services services) { m_services = std::move(services); }

    // "French (fr)", "Portuguese (br)"; the source row reads its language alone, or "Base".
    [[nodiscard]] static QString displayName(const QString &code);
    [[nodiscard]] static QString sourceDisplayName(const std::optional<QString> &baseLanguageCode);

    using Selection = QSet<std::optional<QString>>;

    // The source row (absent) first, then the document's languages by code.
    [[nodiscard]] std::vector<std::optional<QString>> entries() const;

    // Absent entries (the source row) are ignored; nothing is asked first. The selection
    // ends on the active row.
    void deleteLanguages(const QSet<std::optional<QString>> &codes);

    [[nodiscard]] const Selection &selection() const { return m_selection; }
    // The active row alone.
    void syncSelectionWithActiveLayer();
    // One row chosen makes its language the active layer; several leave it.
    void setSelection(Selection selection);
    void activeLanguageChanged();
    // Click, command-click (toggle) and shift-click (range from the anchor).
    void click(const std::optional<QString> &entry, bool toggle, bool extend);
    // True when something was deleted: the key press is handled.
    bool handleDeleteKey();

private:
    Services m_services;
    Selection m_selection;
    std::optional<std::optional<QString>> m_anchor;
};
