#pragma once

#include <QObject>
#include <QString>

class QAbstractButton;
class QEvent;

// Keeps a button's symbol in the secondary text colour (the theme's window text at 55 %),
// also after the theme changes while the button is shown. A symbol the table lacks leaves
// the button's icon null, and the caller shows its text fallback.
class ThemedSymbolIcon : public QObject
{
    Q_OBJECT

public:
    // The button owns the result.
    static ThemedSymbolIcon *attachSecondary(QAbstractButton *button, const QString &symbol);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ThemedSymbolIcon(QAbstractButton *button, QString symbol);
    void apply();

    QAbstractButton *m_button;
    QString m_symbol;
};
