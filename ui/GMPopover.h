#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QToolButton;
class QUrl;

// A small floating panel opened at one edge of a widget, which stays while the pointer
// moves and takes clicks; a click outside it or the Escape key closes it. The content is
// the caller's layout.
class GMPopover : public QFrame
{
    Q_OBJECT
public:
    static constexpr int gap = 6;

    explicit GMPopover(QWidget *anchor);

    // Opens (or moves) the popover next to its anchor.
    void open(Qt::Edge edge);
    // The popover's frame for an anchor rectangle and size, in global coordinates,
    // kept inside `area`.
    [[nodiscard]] static QRect frameFor(const QRect &anchor, QSize size, Qt::Edge edge, const QRect &area);
    // The round close button of the popover's content; the owner connects its click.
    [[nodiscard]] QToolButton *makeCloseButton(const QString &objectName, const QString &accessibleName);
    // A "learn more" link for the popover's content, opened in the user's browser.
    [[nodiscard]] QLabel *makeLearnMoreLink(const QString &objectName, const QString &text, const QUrl &url);

signals:
    // Closed by a click outside or the Escape key, not by the owner.
    void dismissedByUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<QWidget> m_anchor;
};
