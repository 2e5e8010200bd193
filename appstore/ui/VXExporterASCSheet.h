#pragma once

#include "platform/Cancellable.h"
#include "platform/CoalescedCall.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class VXExporterASC;
class VXExporterASCForm;
class VXPreviewPaneViewModel;

// The App Store Connect publish sheet inside the export sheet: the form while no run
// shows, the publishing screen from the start of a run until its outcome is left. It
// owns the sheet's state and its alerts.
class VXExporterASCSheet : public QWidget
{
    Q_OBJECT

public:
    using PublishingScreenFactory
        = std::function<QWidget *(const std::shared_ptr<VXExporterASC> &sheet, QWidget *parent)>;

    // `makePublishingScreen` unset: the publishing screen with the emblem, the progress
    // and the outcome.
    VXExporterASCSheet(std::shared_ptr<VXExporterASC> sheet, std::shared_ptr<VXPreviewPaneViewModel> previewModel,
        PublishingScreenFactory makePublishingScreen = {}, QWidget *parent = nullptr);
    ~VXExporterASCSheet() override;

    [[nodiscard]] const std::shared_ptr<VXExporterASC> &sheet() const { return m_sheet; }
    [[nodiscard]] VXExporterASCForm *form() const { return m_form; }
    [[nodiscard]] bool showsPublishingScreen() const;

    // The two alerts of version creation, as the sheet's state asks for them.
    static std::optional<QString> askForNewVersion(
        QWidget *parent, const QString &suggested, const std::optional<QString> &latestLive);
    static bool askToUseSuggestion(QWidget *parent, const QString &baseline, const QString &suggestion);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void track();
    void refresh();

    std::shared_ptr<VXExporterASC> m_sheet;
    QStackedWidget *m_stack = nullptr;
    VXExporterASCForm *m_form = nullptr;
    QWidget *m_publishing = nullptr;
    bool m_appeared = false;
    CoalescedCall m_queuedTrack { this, [this] { track(); } };
    Cancellable m_tracking;
};
