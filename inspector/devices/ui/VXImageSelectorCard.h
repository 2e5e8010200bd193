#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMimeData;
class QToolButton;
class QVariantAnimation;

// The inspector's image slot: a wide card that opens the caller's picker when clicked,
// takes one dropped file and, once an image is chosen, offers a remove button in its
// corner. It knows nothing of devices: the caller gives the texts, symbols and actions.
class VXImageSelectorCard : public QWidget
{
    Q_OBJECT

public:
    struct Content {
        QString emptyIcon;
        QString selectedIcon;
        QString emptyTitle;
        QString selectedTitle;
        std::optional<QString> emptyMessage;
        std::optional<QString> selectedMessage;
        QString removeHelp;
        std::function<void()> onSelect;
        // Absent: no remove button.
        std::function<void()> onRemove;
        // Absent: drops are refused.
        std::function<void(const QList<QUrl> &)> onDropURLs;
    };

    static constexpr int cardHeight = 120;

    explicit VXImageSelectorCard(Content content, bool isSelected = false, QWidget *parent = nullptr);

    void setSelected(bool isSelected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] bool isHovering() const { return m_hovering; }
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] std::optional<QString> shownMessage() const;
    [[nodiscard]] QString shownIcon() const;
    [[nodiscard]] QToolButton *removeButton() const { return m_remove; }
    // Takes a drop: true when it offers a file and the card takes drops; the file is
    // handed on a later turn.
    bool takeDrop(const QMimeData &data);
    // The first local file of a drop; none when the drop offers no file.
    [[nodiscard]] static std::optional<QUrl> droppedFile(const QList<QUrl> &urls);
    // The resting and hovered border colours.
    [[nodiscard]] static QColor borderColor(const QPalette &palette, bool hovering, bool increasedContrast);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setHovering(bool hovering);
    void update();

    Content m_content;
    bool m_selected = false;
    bool m_hovering = false;
    bool m_pressed = false;
    // 0 at rest, 1 hovered: the colours fade between the two.
    double m_hoverAmount = 0;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_message;
    QToolButton *m_remove = nullptr;
    QVariantAnimation *m_fade;
};
