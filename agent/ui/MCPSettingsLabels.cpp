/*
 * Builds the labels that the settings sections share, sized relative to the label's default font
 * so that they follow the user's font size. Each label is plain text and belongs to the given
 * parent.
 */
#include "agent/ui/MCPSettingsLabels.h"

#include <QFontDatabase>
#include <QLabel>

QLabel *MCPSettingsLabels::caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setTextFormat(Qt::PlainText);
    // Wrapping lets a long hint grow in height instead of forcing the window wider.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

QLabel *MCPSettingsLabels::subheadline(const QString &text, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.93);
    label->setFont(font);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *MCPSettingsLabels::textBox(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size comes from the label's own font, not from the fixed one, so a box matches the
    // captions: 13 pt gives 11.05 pt.
    font.setPointSizeF(label->font().pointSizeF() * 0.85);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A mid grey at 26 of 255, about 10 %, tints light and dark backgrounds alike.
    label->setStyleSheet(QStringLiteral("QLabel { padding: 8px; border-radius: 6px; background: rgba(128, 128, 128, "
                                        "26); }"));
    return label;
}
