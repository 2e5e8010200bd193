#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QProgressBar;

// Swaps a button's title for a small indeterminate progress indicator while its work
// runs, as the design's busy buttons do; the button keeps its size, so the row around
// it does not move. Owned by the button.
class ButtonBusyIndicator : public QObject
{
    Q_OBJECT
public:
    static ButtonBusyIndicator *attach(QAbstractButton *button);

    // Busy hides `title` behind the indicator; the accessible name keeps it.
    void show(bool busy, const QString &title);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QProgressBar *indicator() const { return m_indicator; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ButtonBusyIndicator(QAbstractButton *button);
    void place();

    QPointer<QAbstractButton> m_button;
    QProgressBar *m_indicator = nullptr;
    bool m_busy = false;
};
