#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// The "+" of a section header in the sidebar: it fades in while its group is hovered (or
// it has focus, or a screen reader runs), keeps its place while hidden, and highlights
// under the pointer only when it can add.
class NavigatorHeaderAddButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int fadeMilliseconds = 160;
    static constexpr int highlightMilliseconds = 120;

    NavigatorHeaderAddButton(const QString &sectionID, QWidget *parent);

    [[nodiscard]] const QString &sectionID() const { return m_sectionID; }
    void setTitle(const QString &title);
    void setCanAdd(bool canAdd);
    // Fades to shown or hidden; at once under reduced motion or when not `animated`.
    void setShown(bool shown, bool animated = true);
    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] double opacity() const { return m_opacity; }
    [[nodiscard]] QVariantAnimation *fadeAnimation() const { return m_fade; }

    QSize sizeHint() const override { return { 20, 20 }; }

signals:
    // Focus came or went: whether it shows depends on it.
    void focusChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setAddHovering(bool hovering);

    QString m_sectionID;
    bool m_shown = false;
    bool m_isAddHovering = false;
    double m_opacity = 0;
    double m_highlight = 0;
    QVariantAnimation *m_fade = nullptr;
    QVariantAnimation *m_highlightAnimation = nullptr;
};
