#pragma once

#include "appstore/metadata/MetadataFetchModel.h"
#include "platform/Cancellable.h"
#include "platform/CoalescedCall.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class AppASCSettings;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class SymbolLabel;
class TranslationEnqueuing;
class UndoCoordinator;

// The sheet that replaces one App Store text of one language with the text an app
// version holds on App Store Connect: app, platform and version pickers, the two texts
// side by side, and one Apply that is one undo step of the document window.
class VXMetadataFetchSheet : public QDialog
{
    Q_OBJECT

public:
    struct Environment {
        AppASCSettings *asc = nullptr;
        std::shared_ptr<TranslationEnqueuing> translationQueue;
        // The window's undo front end; none means nothing can be replaced.
        std::shared_ptr<UndoCoordinator> undoCoordinator;
        // Opens the settings window at its Integrations tab.
        std::function<void()> openIntegrations;
        // The reads; the live App Store Connect service when unset.
        std::optional<MetadataFetchService> service;
    };

    VXMetadataFetchSheet(MetadataFetchRequest request, std::shared_ptr<AppStoreMetadataStore> store,
        Environment environment, QWidget *parent = nullptr);
    ~VXMetadataFetchSheet() override;

    [[nodiscard]] const std::shared_ptr<MetadataFetchModel> &model() const { return m_model; }
    [[nodiscard]] bool credentialsAvailable() const;
    [[nodiscard]] bool canReplace() const;
    [[nodiscard]] bool translationBusy() const;
    [[nodiscard]] QString applyTitle() const;
    [[nodiscard]] QString emptyStateMessage() const;

    void connectToAccount();
    void retry();
    void apply();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void refresh();
    void scheduleRefresh();
    [[nodiscard]] bool localTextChanged() const;
    [[nodiscard]] bool isUpToDate() const;

    std::shared_ptr<AppStoreMetadataStore> m_store;
    Environment m_environment;
    std::shared_ptr<MetadataFetchModel> m_model;
    std::optional<int> m_connectedRevision;
    CoalescedCall m_queuedRefresh { this, [this] { refresh(); } };
    bool m_connectQueued = false;
    bool m_filling = false;
    std::vector<Cancellable> m_observations;
    Cancellable m_tracking;

    QLabel *m_subtitle = nullptr;
    QStackedWidget *m_selection = nullptr;
    QComboBox *m_apps = nullptr;
    QComboBox *m_platforms = nullptr;
    QComboBox *m_versions = nullptr;
    QLabel *m_language = nullptr;
    QLabel *m_emptyState = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_comparison = nullptr;
    QPlainTextEdit *m_previewText = nullptr;
    QLabel *m_previewEmpty = nullptr;
    SymbolLabel *m_upToDate = nullptr;
    QWidget *m_localBlock = nullptr;
    QPlainTextEdit *m_localText = nullptr;
    QLabel *m_localChanged = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_busyNote = nullptr;
    QLabel *m_undoNote = nullptr;
    QPushButton *m_apply = nullptr;
};
