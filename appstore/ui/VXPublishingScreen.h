#pragma once

#include "appstore/PublishPhase.h"
#include "platform/Cancellable.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AnimatedCountText;
class ASCPublishLoader;
class Clock;
class QGroupBox;
class QLabel;
class QPushButton;
class QShortcut;
class VXExporterASC;

// What the publish sheet shows while a run is going and after it: the emblem with the
// phase and its progress, Copy Log and Cancel; then the outcome with its counters and
// follow-up buttons. It only reads the sheet's state; its buttons call the sheet.
class VXPublishingScreen : public QWidget
{
    Q_OBJECT
public:
    // The sheet's follow-up actions, and the stored all-time count that the counter
    // climbs to (none: the application's count).
    struct Actions {
        std::function<void()> copyStatusLog;
        std::function<void()> openRecoveryRecords;
        std::function<void()> openAppStoreConnect;
        std::function<qint64()> uploadedDesignsCount;
    };

    static constexpr double emblemSize = 80;
    static constexpr double breathDuration = 2.8;
    static constexpr int particleCount = 14;

    // The fraction as a whole percentage, halves away from zero.
    [[nodiscard]] static int percent(double fraction);
    // The headline for a phase and fraction; no fraction hides the percentage.
    [[nodiscard]] static QString headline(const PublishPhase &phase, const std::optional<double> &fraction);

    VXPublishingScreen(VXExporterASC &sheet, std::shared_ptr<Clock> clock, Actions actions, QWidget *parent = nullptr);
    ~VXPublishingScreen() override;

    [[nodiscard]] ASCPublishLoader *loader() const { return m_loader; }
    [[nodiscard]] AnimatedCountText *allTimeCounter() const { return m_allTime; }

    // Reads the sheet again; also runs by itself when what it read changes.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeLoader();
    void startTally();

    VXExporterASC &m_sheet;
    std::shared_ptr<Clock> m_clock;
    Actions m_actions;
    Cancellable m_watch;

    QWidget *m_visual = nullptr;
    ASCPublishLoader *m_loader = nullptr;
    QLabel *m_warning = nullptr;

    QWidget *m_progressPanel = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_connection = nullptr;
    QPushButton *m_cancel = nullptr;
    QShortcut *m_escape = nullptr;

    QWidget *m_outcomePanel = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_recoveryFolder = nullptr;
    QGroupBox *m_counters = nullptr;
    QLabel *m_sessionCount = nullptr;
    AnimatedCountText *m_allTime = nullptr;
    QPushButton *m_recovery = nullptr;
    QPushButton *m_openConnect = nullptr;
    QPushButton *m_done = nullptr;
    QShortcut *m_return = nullptr;
    QShortcut *m_enter = nullptr;
    bool m_countersShown = false;
    std::optional<bool> m_shownOutcome;
};
