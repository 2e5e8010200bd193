#pragma once

#include <QAbstractButton>

// A tile of the chooser's device list: the symbol, the title and the key cap of its
// digit, with the device-tile look (pressed, hovered or focused fills, a focus outline).
class ArtboardDeviceTile : public QAbstractButton
{
    Q_OBJECT
public:
    ArtboardDeviceTile(const QString &symbol, const QString &title, QChar shortcut, QWidget *parent = nullptr);

    [[nodiscard]] QChar shortcutKey() const { return m_shortcut; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_symbol;
    QChar m_shortcut;
    bool m_hovered = false;
};
