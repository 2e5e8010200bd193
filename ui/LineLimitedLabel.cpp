#include "ui/LineLimitedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>

LineLimitedLabel::LineLimitedLabel(int maximumLines, Qt::TextElideMode elide, QWidget *parent)
    : QLabel(parent)
    , m_maximumLines(std::max(1, maximumLines))
    , m_elide(elide)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void LineLimitedLabel::setFullText(const QString &text)
{
    if (text == m_full && !QLabel::text().isEmpty())
        return;
    m_full = text;
    setAccessibleName(text);
    relayout();
    updateGeometry();
}

QStringList LineLimitedLabel::limitedLines(
    const QString &text, const QFont &font, int width, int maximumLines, Qt::TextElideMode elide)
{
    const QFontMetrics metrics(font);
    // QTextLayout breaks lines only at line separators.
    QString flowing = text;
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QPair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({ line.textStart(), line.textLength() });
    }
    layout.endLayout();

    QStringList lines;
    const int kept = std::min<int>(int(spans.size()), maximumLines);
    for (int i = 0; i < kept; ++i) {
        const bool last = i == kept - 1;
        QString part = last ? flowing.mid(spans[i].first) : flowing.mid(spans[i].first, spans[i].second);
        if (last && spans.size() > maximumLines) {
            part.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString whole = part.simplified();
            part = metrics.elidedText(whole, elide, width);
            // Elision measures in fractions; the drawn, rounded width can be a pixel more.
            for (int room = width - 1; metrics.horizontalAdvance(part) > width && room > 0; --room)
                part = metrics.elidedText(whole, elide, room);
        } else {
            part = part.trimmed();
        }
        lines.append(part);
    }
    return lines;
}

int LineLimitedLabel::heightForWidth(int width) const
{
    const int margins = contentsMargins().top() + contentsMargins().bottom() + 2 * margin();
    const int inner = width - contentsMargins().left() - contentsMargins().right() - 2 * margin();
    const int lines
        = m_full.isEmpty() ? 1 : int(limitedLines(m_full, font(), std::max(1, inner), m_maximumLines, m_elide).size());
    return std::max(1, lines) * fontMetrics().lineSpacing() + margins;
}

QSize LineLimitedLabel::sizeHint() const
{
    // Never wider than a few characters: the text follows the width it is given.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("M…M")) + contentsMargins().left()
        + contentsMargins().right() + 2 * margin();
    return { width, heightForWidth(this->width() > width ? this->width() : width) };
}

QSize LineLimitedLabel::minimumSizeHint() const
{
    return sizeHint();
}

void LineLimitedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void LineLimitedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        relayout();
        updateGeometry();
    }
}

void LineLimitedLabel::relayout()
{
    const int inner = contentsRect().width() - 2 * margin();
    // Before the first layout there is no width to fit to.
    const QString shown
        = inner <= 0 ? m_full : limitedLines(m_full, font(), inner, m_maximumLines, m_elide).join(QLatin1Char('\n'));
    if (shown != QLabel::text())
        QLabel::setText(shown);
}
