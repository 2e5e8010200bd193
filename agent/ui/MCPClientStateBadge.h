#pragma once

#include <QColor>
#include <QWidget>

// The "Initializing" / "Active" capsule of a connected client's row.
class MCPClientStateBadge : public QWidget
{
    Q_OBJECT

public:
    struct Colors {
        QColor foreground;
        QColor background;
        QColor outline;
        bool operator==(const Colors &) const = default;
    };

    explicit MCPClientStateBadge(QWidget *parent = nullptr);

    void setInitialized(bool initialized);
    [[nodiscard]] QString text() const;
    // The badge's colours for the state in the light or dark scheme.
    [[nodiscard]] static Colors colors(bool initialized, bool dark);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] QFont badgeFont() const;
    [[nodiscard]] bool isDark() const;

    bool m_initialized = false;
};
