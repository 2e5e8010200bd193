#pragma once

#include <QLabel>

// A label that wraps its text over at most `maximumLines` lines and shortens what does not
// fit with "…" (at the end, or in the middle of a single line), so a long text never widens
// or lengthens the layout it sits in. Screen readers get the whole text.
class LineLimitedLabel final : public QLabel
{
    Q_OBJECT

public:
    LineLimitedLabel(int maximumLines, Qt::TextElideMode elide, QWidget *parent = nullptr);

    // The whole text; `text()` is the part shown.
    void setFullText(const QString &text);
    [[nodiscard]] const QString &fullText() const { return m_full; }
    [[nodiscard]] int maximumLines() const { return m_maximumLines; }

    // The lines `text` takes at `width` in `font`, the last one shortened where more would be needed.
    [[nodiscard]] static QStringList limitedLines(
        const QString &text, const QFont &font, int width, int maximumLines, Qt::TextElideMode elide);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();

    QString m_full;
    int m_maximumLines;
    Qt::TextElideMode m_elide;
};
