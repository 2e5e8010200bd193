#pragma once

#include "capture/CaptureToolDiagnostics.h"
#include "platform/Cancellable.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class LineLimitedLabel;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class Scheduler;

// The settings window's Capture tab: grants access to the Developer folder and an Xcode
// application, switches the Capture Tool on and off, and while it is on shows the check of
// the capture chain with "Check Again" and "Copy Details".
class CaptureTab : public QWidget
{
    Q_OBJECT

public:
    // What the tab asks of the desktop; tests stand in for both.
    struct Desktop {
        // The location the user picked (start folder given), or none when cancelled.
        std::function<std::optional<QString>(QWidget *parent, const QString &start)> chooseDeveloperFolder;
        std::function<std::optional<QString>(QWidget *parent, const QString &start)> chooseXcodeApp;
        std::function<void(const QUrl &)> openUrl;
    };

    explicit CaptureTab(QWidget *parent = nullptr);
    CaptureTab(Desktop desktop, std::shared_ptr<Scheduler> scheduler, CaptureToolDiagnostics::Environment diagnostics,
        QWidget *parent = nullptr);
    ~CaptureTab() override;

    // The part of the tab's state that decides whether a new check runs.
    struct CheckConfiguration {
        bool enabled = false;
        std::optional<QString> developer;
        std::optional<QString> xcode;
        qint64 revision = 0;
        friend bool operator==(const CheckConfiguration &, const CheckConfiguration &) = default;
    };

    [[nodiscard]] const std::optional<QString> &developerFolderURL() const { return m_developer; }
    [[nodiscard]] const std::optional<QString> &xcodeAppURL() const { return m_xcode; }
    [[nodiscard]] const std::optional<QString> &xcodeVersionString() const { return m_xcodeVersion; }
    [[nodiscard]] bool isCaptureToolEnabled() const { return m_enabled; }
    [[nodiscard]] bool canEnableCaptureTool() const { return m_developer && m_xcode; }
    [[nodiscard]] std::optional<QString> captureToolRequirementMessage() const;
    [[nodiscard]] CaptureToolDiagnostics &diagnostics() { return *m_diagnostics; }
    [[nodiscard]] CheckConfiguration checkConfiguration() const;

    void selectDeveloperFolder();
    void selectXcodeApp();
    void clearDeveloperFolder();
    void clearXcodeApp();
    void setCaptureToolEnabled(bool enabled);
    void restoreBookmarks();
    void checkAgain();
    void copyDetails();
    // "Xcode 16.2" (the bundle's name and short version) from its Info.plist; the bundle's
    // own name without a version; none when the Info.plist cannot be read.
    [[nodiscard]] static std::optional<QString> xcodeVersionText(const QString &xcodePath);

    // The capture guide on the documentation site, or none when the site's address is not known.
    [[nodiscard]] static std::optional<QUrl> learnMoreUrl();
    // What the tab says in place of its introduction on a system that cannot capture.
    [[nodiscard]] static QString platformNotice();
    // Whether this system has Xcode's tools; without them the tab shows the notice and a
    // switched-off tool, and none of the locations or the check.
    [[nodiscard]] static bool systemCanCapture();

    // The status line's glyph with its tint (none while checking or before a check), its
    // label and the message under it.
    struct StatusGlyph {
        QString symbol;
        QColor tint;
    };
    [[nodiscard]] std::optional<StatusGlyph> statusGlyph() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString messageText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void refresh();
    void restartCheckTask();
    void scheduleSupportReport(int generation);

    Desktop m_desktop;
    std::shared_ptr<Scheduler> m_scheduler;
    std::unique_ptr<CaptureToolDiagnostics> m_diagnostics;
    std::optional<QString> m_developer;
    std::optional<QString> m_xcode;
    std::optional<QString> m_xcodeVersion;
    bool m_enabled = false;
    qint64 m_checkRevision = 0;
    std::optional<CheckConfiguration> m_taskConfiguration;
    int m_taskGeneration = 0;
    Cancellable m_tick;
    Cancellable m_diagnosticsObservation;

    QCheckBox *m_enableSwitch = nullptr;
    QLabel *m_enableTitle = nullptr;
    QWidget *m_locations = nullptr;
    QLabel *m_requirement = nullptr;
    QWidget *m_checkSection = nullptr;
    QLabel *m_statusGlyph = nullptr;
    QProgressBar *m_checking = nullptr;
    QLabel *m_status = nullptr;
    LineLimitedLabel *m_message = nullptr;
    QPushButton *m_checkAgain = nullptr;
    QPushButton *m_copyDetails = nullptr;
    QLabel *m_developerGlyph = nullptr;
    QLabel *m_xcodeGlyph = nullptr;
    LineLimitedLabel *m_developerDetail = nullptr;
    LineLimitedLabel *m_xcodeDetail = nullptr;
    QPushButton *m_developerSelect = nullptr;
    QPushButton *m_developerClear = nullptr;
    QPushButton *m_xcodeSelect = nullptr;
    QPushButton *m_xcodeClear = nullptr;
};
