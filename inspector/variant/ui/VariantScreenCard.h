#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// A variant device's screen image slot: a rounded card that opens the file panel when
// pressed. Empty, it asks for an image and names the recommended size; with an image it
// says so and offers "Remove" inside the card. It takes no dropped files.
class VariantScreenCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardHeight = 120;
    static constexpr double cornerRadius = 12;

    VariantScreenCard(bool hasImage, const QString &hint, std::function<void()> select, std::function<void()> remove,
        QWidget *parent = nullptr);

    [[nodiscard]] bool isHovering() const { return m_hovering; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    // The size hint under an empty card; none with an image.
    [[nodiscard]] QLabel *hintLabel() const { return m_hint; }
    // Only with an image.
    [[nodiscard]] QPushButton *removeButton() const { return m_remove; }
    [[nodiscard]] static QColor borderColor(const QPalette &palette, bool hovering);
    [[nodiscard]] static QColor fillColor(const QPalette &palette, bool hovering);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintIcon();

    bool m_hasImage;
    bool m_hovering = false;
    bool m_pressed = false;
    std::function<void()> m_select;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_hint = nullptr;
    QPushButton *m_remove = nullptr;
};
