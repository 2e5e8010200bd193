#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// The chunks of the settings pages' grouped forms.
namespace GroupedForm {

// A page that scrolls as a whole: `owner` holds only the scroll area; rows go into `layout`
// of `content`, inset 20 all round.
struct ScrollingPage {
    QWidget *content;
    QVBoxLayout *layout;
};
ScrollingPage makeScrollingPage(QWidget *owner, int spacing);

// A titled group box added to `page`; answers the layout its rows go in. No title, no header.
QVBoxLayout *addSection(QVBoxLayout *page, const QString &title, QWidget *parent);

// Wrapping text in the secondary colour; `scale` 0.85 is the caption size.
QLabel *secondaryLabel(const QString &text, QWidget *parent, double scale = 1.0);

} // namespace GroupedForm
