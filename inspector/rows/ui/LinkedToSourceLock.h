#pragma once

#include <QWidget>

// Shows a group of controls disabled while the variant follows its source, under a
// transparent cover that swallows clicks and hover and explains the lock ("Linked to
// Source"). Unlocked, the content is shown alone and enabled.
class LinkedToSourceLock : public QWidget
{
    Q_OBJECT

public:
    LinkedToSourceLock(QWidget *content, const QString &message, QWidget *parent = nullptr);

    void setLocked(bool locked);
    [[nodiscard]] bool isLocked() const { return m_locked; }
    [[nodiscard]] QWidget *content() const { return m_content; }
    [[nodiscard]] QWidget *cover() const { return m_cover; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content;
    QWidget *m_cover;
    bool m_locked = false;
};
