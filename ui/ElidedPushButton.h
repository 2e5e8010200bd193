#pragma once

#include <QPushButton>

// A push button whose title ends in "…" when the button is narrower than the title, with the
// whole title as its tooltip; the layout may give it less room than the full title needs.
class ElidedPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ElidedPushButton(const QString &title, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_title;
};
