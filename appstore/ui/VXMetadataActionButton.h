#pragma once

#include "platform/Cancellable.h"

#include <QIcon>
#include <QToolButton>
#include <QUuid>
#include <QVariantAnimation>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class Scheduler;
class SmallSpinner;

// The 28-point square icon button beside an App Store text field: a symbol, a hover
// highlight, a busy state with a spinner in the symbol's place, a dimmed look when
// disabled (not while busy) and a hover tip, shown only while enabled.
class VXMetadataActionButton : public QToolButton
{
    Q_OBJECT

public:
    explicit VXMetadataActionButton(QWidget *parent = nullptr);

    void configure(const QString &title, const QString &systemImage, bool isBusy,
        const std::optional<QString> &tooltip = std::nullopt);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &systemImage() const { return m_systemImage; }
    // 1 when enabled or busy, else 0.4.
    [[nodiscard]] double contentOpacity() const;
    // How far a new symbol has replaced the one before: 1 once the swap is done.
    [[nodiscard]] double symbolSwapProgress() const { return m_swap; }
    [[nodiscard]] SmallSpinner *spinner() const { return m_spinner; }
    static constexpr int symbolSwapMilliseconds = 200;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshTip();

    QString m_title;
    QString m_systemImage;
    std::optional<QString> m_tooltip;
    bool m_busy = false;
    // The symbol going out while a new one comes in.
    QIcon m_previousIcon;
    double m_swap = 1;
    QVariantAnimation m_swapAnimation;
    SmallSpinner *m_spinner = nullptr;
};

// Copies a field's text through the pane's action and confirms with "Copied" for 1.5 s;
// a new text, another language or leaving the screen ends the confirmation.
class VXMetadataCopyButton : public VXMetadataActionButton
{
    Q_OBJECT

public:
    static constexpr double confirmationSeconds = 1.5;

    // `copy` puts the text on the clipboard and answers whether that worked; the
    // confirmation's time runs on `scheduler` (the main thread's when none).
    VXMetadataCopyButton(
        std::function<bool()> copy, std::shared_ptr<Scheduler> scheduler = {}, QWidget *parent = nullptr);

    void update(const QString &fieldLabel, const QString &text, const QString &languageKey);
    [[nodiscard]] bool isCopied() const { return m_confirmationID.has_value(); }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void copyClicked();
    void setConfirmation(std::optional<QUuid> id);
    void refresh();

    std::function<bool()> m_copy;
    std::shared_ptr<Scheduler> m_scheduler;
    QString m_fieldLabel;
    QString m_text;
    QString m_languageKey;
    bool m_updated = false;
    std::optional<QUuid> m_confirmationID;
    Cancellable m_confirmationTask;
};
