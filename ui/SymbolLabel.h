#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;

// A symbol followed by its text, the two in one colour unless the symbol has its own:
// the design's label with an icon ("checkmark.circle.fill" and "Success"). The symbol
// is drawn at the text's height and is hidden from accessibility; the label reads as
// its text.
class SymbolLabel : public QWidget
{
    Q_OBJECT
public:
    SymbolLabel(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    // No symbol: the text alone.
    void setSymbol(const QString &symbol);
    void setText(const QString &text);
    [[nodiscard]] QString text() const;
    [[nodiscard]] const QString &symbol() const { return m_symbol; }
    // One colour for symbol and text; none returns both to the palette's text colour.
    void setColor(const std::optional<QColor> &color);
    // The symbol's own colour, over the text colour.
    void setSymbolColor(const std::optional<QColor> &color);
    // Text in the palette's secondary (placeholder) colour, the symbol too unless it has its own.
    void setSecondary(bool secondary);
    void setWordWrap(bool wrap);
    [[nodiscard]] QLabel *textLabel() const { return m_text; }
    [[nodiscard]] QLabel *symbolLabel() const { return m_icon; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QString m_symbol;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    std::optional<QColor> m_color;
    std::optional<QColor> m_symbolColor;
    bool m_secondary = false;
};
