#pragma once

#include "appstore/metadata/AppStoreMetadataField.h"
#include "appstore/metadata/MetadataFetchModel.h"
#include "model/package/AppStoreMetadataEntry.h"
#include "platform/Cancellable.h"
#include "platform/CoalescedCall.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class AppASCSettings;
class AppStoreDocumentReading;
class AppStoreMetadataStore;
class AppStoreMetadataTextIssuesBadge;
class LanguageLayerManager;
class MetadataTranslation;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class ShimmerLabel;
class SmallSpinner;
class Scheduler;
class TranslationEnqueuing;
class UndoCoordinator;
class UndoManager;
class VXMetadataActionButton;
class VXMetadataCopyButton;
class VXMetadataFetchSheet;
class VXMetadataTextEditor;

// The studio's metadata mode: the App Store texts of the language the canvas shows (the
// source language's under "__BASE__"), three fields with their editors, issue badges,
// counts and copy, import and translate buttons, and Translate All in the header.
class VXMetadataPane : public QWidget
{
    Q_OBJECT

public:
    struct Environment {
        std::shared_ptr<AppStoreDocumentReading> document;
        std::shared_ptr<LanguageLayerManager> languageManager;
        std::shared_ptr<AppStoreMetadataStore> store;
        std::shared_ptr<TranslationEnqueuing> translationQueue;
        AppASCSettings *asc = nullptr;
        std::shared_ptr<UndoManager> documentUndoManager;
        std::function<void()> openIntegrations;
        // Shows the import sheet; it opens window-modal when unset.
        std::function<void(VXMetadataFetchSheet *sheet)> presentSheet;
        // The copy confirmations' time; the main thread's when unset.
        std::shared_ptr<Scheduler> scheduler;
        // The App Store Connect reads of the import; the live service when unset.
        std::optional<MetadataFetchService> fetchService;
    };

    VXMetadataPane(Environment environment, QWidget *parent = nullptr);
    ~VXMetadataPane() override;

    // The fields in the order they are shown.
    static constexpr std::array<AppStoreMetadataField, 3> shownFields { AppStoreMetadataField::whatsNew,
        AppStoreMetadataField::description, AppStoreMetadataField::promotional };

    [[nodiscard]] QString currentLanguageKey() const;
    [[nodiscard]] AppStoreMetadataEntry currentEntry() const;
    [[nodiscard]] QString languageLabel() const;
    [[nodiscard]] const std::optional<AppStoreMetadataField> &focus() const { return m_focus; }
    [[nodiscard]] VXMetadataTextEditor *editor(AppStoreMetadataField field) const;
    [[nodiscard]] const std::shared_ptr<MetadataTranslation> &translation() const { return m_translation; }
    // "12 / 170", in the user's locale; red past the limit.
    [[nodiscard]] static QString countText(int count, int limit);

    void syncDisplayedEntry();
    bool copyText(AppStoreMetadataField field);
    void requestImport(AppStoreMetadataField field);
    void moveFocus(AppStoreMetadataField from, bool backward);
    // The pane's write of one field's text for the language it was typed in.
    void writeText(AppStoreMetadataField field, const std::optional<QString> &language, const QString &text);
    // What typing in a field wrote, as one document step whose undo gives back `before`.
    void recordTyping(AppStoreMetadataField field, const QString &languageKey, const QString &before);

    static constexpr int columnMaximumWidth = 800;
    static constexpr int columnMargin = 28;

    // Title block and Translate All side by side when both fit `width`, else stacked.
    [[nodiscard]] bool headerFitsInOneRow(int width) const;
    [[nodiscard]] bool isHeaderWide() const { return m_headerWide.value_or(true); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Section {
        AppStoreMetadataField field;
        QLabel *title = nullptr;
        VXMetadataTextEditor *editor = nullptr;
        ShimmerLabel *placeholder = nullptr;
        AppStoreMetadataTextIssuesBadge *badge = nullptr;
        VXMetadataCopyButton *copy = nullptr;
        VXMetadataActionButton *import = nullptr;
        VXMetadataActionButton *translate = nullptr;
        QLabel *count = nullptr;
    };

    void build();
    void buildHeaderAction(QWidget *parent);
    void arrangeHeader(bool wide);
    // The width the column can take in the scroll area's view.
    [[nodiscard]] int columnRoom() const;
    QWidget *buildSection(Section &section, QWidget *parent);
    void scheduleRefresh();
    void refresh();
    void activeLanguageChanged();
    [[nodiscard]] std::optional<QString> activeLanguage() const;
    [[nodiscard]] QStringList localizations() const;
    [[nodiscard]] bool isManual(const QString &code) const;
    void headerClicked();
    // Lets the document's next step commit the fields' typing first.
    void holdTyping();

    Environment m_environment;
    std::shared_ptr<MetadataTranslation> m_translation;
    AppStoreMetadataEntry m_displayedEntry;
    std::optional<QString> m_displayedLanguageKey;
    std::optional<AppStoreMetadataField> m_focus;
    std::optional<QString> m_shownLanguage;
    CoalescedCall m_queuedRefresh { this, [this] { refresh(); } };
    std::vector<Cancellable> m_observations;
    Cancellable m_typingHold;
    std::weak_ptr<UndoCoordinator> m_typingHoldOwner;
    std::vector<Section> m_sections;
    QLabel *m_languageLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QGridLayout *m_header = nullptr;
    QWidget *m_titleBlock = nullptr;
    std::optional<bool> m_headerWide;
    QPushButton *m_headerAction = nullptr;
    QLabel *m_headerIcon = nullptr;
    SmallSpinner *m_headerSpinner = nullptr;
    QLabel *m_headerText = nullptr;
    QLabel *m_inlineError = nullptr;
    QPointer<VXMetadataFetchSheet> m_sheet;
};
