#pragma once

#include <QAbstractButton>

// One entry of the template chooser's sidebar: its symbol, its title (semibold while it is
// the entry in use), and at the trailing edge a count in the secondary style or a quieter
// text, on a faint rounded fill while selected.
class TemplateChooserSidebarRow final : public QAbstractButton
{
    Q_OBJECT

public:
    enum class TrailingStyle { secondary, tertiary };

    TemplateChooserSidebarRow(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    void setTrailing(const QString &text, TrailingStyle style);
    [[nodiscard]] const QString &trailing() const { return m_trailing; }
    [[nodiscard]] TrailingStyle trailingStyle() const { return m_trailingStyle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override { }

private:
    QString m_symbol;
    QString m_trailing;
    TrailingStyle m_trailingStyle = TrailingStyle::secondary;
};
