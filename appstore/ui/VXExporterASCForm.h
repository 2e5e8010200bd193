#pragma once

#include "platform/Cancellable.h"
#include "platform/CoalescedCall.h"

#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class GMInfoTooltip;
class PublishCallToAction;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class VXExporterASC;
class VXPreviewPane;
class VXPreviewPaneViewModel;

// The publish sheet's form screen: the preview of what a run uploads beside the account
// box with the status log and the options (app, device, version, languages, what to
// upload), over the Publish button. Everything it shows is read from the sheet's state
// on refresh; every choice goes to the state's own operations.
class VXExporterASCForm : public QWidget
{
    Q_OBJECT

public:
    // `previewModel` may be null (no preview column), as in tests without an engine.
    VXExporterASCForm(std::shared_ptr<VXExporterASC> sheet, std::shared_ptr<VXPreviewPaneViewModel> previewModel,
        QWidget *parent = nullptr);
    ~VXExporterASCForm() override;

    [[nodiscard]] const std::shared_ptr<VXExporterASC> &sheet() const { return m_sheet; }
    // Fills the menus from the state, as they are before they open.
    void prepareMenus();

    // The menus' labels: one line, cut in the middle, at most 230 points wide.
    static constexpr int pickerLabelWidth = 230;
    [[nodiscard]] static QString pickerLabel(const QString &text, const QFontMetrics &metrics);

private:
    QWidget *buildAccountBox();
    QWidget *buildFormColumn();
    QWidget *formRow(const QString &symbol, const QString &title, const QString &tipTitle, const QString &tipMessage,
        QWidget *hint, QProgressBar *spinner, QWidget *control, bool secondarySymbol = false);
    QToolButton *menuButton(const QString &objectName, QMenu **menu);
    void fillAppMenu();
    void fillPlatformMenu();
    void fillVersionMenu();
    void fillLocalizationMenu();
    void track();
    void queueRefresh();
    void refresh();
    void refreshLog();

    std::shared_ptr<VXExporterASC> m_sheet;
    VXPreviewPane *m_pane = nullptr;
    QLabel *m_accountIcon = nullptr;
    QLabel *m_accountStatus = nullptr;
    QToolButton *m_logMenuButton = nullptr;
    QMenu *m_logMenu = nullptr;
    QLabel *m_credentialsNote = nullptr;
    QWidget *m_logList = nullptr;
    QVBoxLayout *m_logRows = nullptr;
    qsizetype m_shownLogSize = -1;
    std::optional<QUuid> m_shownLogLast;

    QLabel *m_appHint = nullptr;
    QProgressBar *m_appSpinner = nullptr;
    QToolButton *m_appButton = nullptr;
    PublishCallToAction *m_appOutline = nullptr;
    QMenu *m_appMenu = nullptr;
    QLabel *m_eligibleSummary = nullptr;
    GMInfoTooltip *m_eligibleTip = nullptr;
    QProgressBar *m_platformSpinner = nullptr;
    QToolButton *m_platformButton = nullptr;
    QMenu *m_platformMenu = nullptr;
    QWidget *m_iPhoneSizeWarning = nullptr;
    QWidget *m_cutTextWarning = nullptr;
    QToolButton *m_cutTextToggle = nullptr;
    QLabel *m_cutTextLabel = nullptr;
    QLabel *m_versionHint = nullptr;
    QProgressBar *m_versionSpinner = nullptr;
    QToolButton *m_versionButton = nullptr;
    PublishCallToAction *m_versionOutline = nullptr;
    QMenu *m_versionMenu = nullptr;
    QLabel *m_localizationHint = nullptr;
    QToolButton *m_localizationButton = nullptr;
    PublishCallToAction *m_localizationOutline = nullptr;
    QMenu *m_localizationMenu = nullptr;
    QWidget *m_missingWarning = nullptr;
    QLabel *m_missingLabel = nullptr;
    QWidget *m_translationsWarning = nullptr;
    QLabel *m_translationsLabel = nullptr;
    QButtonGroup *m_uploadMode = nullptr;
    QPushButton *m_publishButton = nullptr;
    QLabel *m_watchNote = nullptr;

    CoalescedCall m_queuedTrack { this, [this] { track(); } };
    Cancellable m_tracking;
    std::vector<Cancellable> m_observations;
};
