#include "ui/GroupedForm.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace GroupedForm {

ScrollingPage makeScrollingPage(QWidget *owner, int spacing)
{
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(owner);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(spacing);
    return { content, layout };
}

QVBoxLayout *addSection(QVBoxLayout *page, const QString &title, QWidget *parent)
{
    if (!title.isEmpty()) {
        auto *header = new QLabel(title, parent);
        QFont bold = header->font();
        bold.setWeight(QFont::DemiBold);
        header->setFont(bold);
        page->addWidget(header);
    }
    auto *group = new QFrame(parent);
    group->setFrameShape(QFrame::StyledPanel);
    auto *rows = new QVBoxLayout(group);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    page->addWidget(group);
    return rows;
}

QLabel *secondaryLabel(const QString &text, QWidget *parent, double scale)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    if (scale != 1.0) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        label->setFont(font);
    }
    return label;
}

} // namespace GroupedForm
