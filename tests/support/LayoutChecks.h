#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStringList>
#include <QWidget>

// What a person sees as a broken layout, found from the widgets' geometries: visible siblings
// drawn over one another, a widget reaching outside its parent, a label too small for its
// text. Each finding names the widgets. Scroll bars and a scroll area's own parts are the
// style's business and are left alone; a scrolled page may be taller than its viewport, never wider.
namespace LayoutChecks {

inline QString nameOf(const QWidget *widget)
{
    QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                  : widget->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        name += QStringLiteral(" \"") + label->text().left(40) + QStringLiteral("\"");
    return name;
}

inline bool isScrollPart(const QWidget *widget)
{
    // A splitter's handle lies over its neighbours' edges by design.
    if (qobject_cast<const QScrollBar *>(widget) || qobject_cast<const QSplitterHandle *>(widget))
        return true;
    const QWidget *parent = widget->parentWidget();
    return parent && qobject_cast<const QAbstractScrollArea *>(parent);
}

inline void collect(const QWidget *parent, QStringList &found)
{
    QList<const QWidget *> shown;
    for (const QObject *child : parent->children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (!widget || widget->isWindow() || !widget->isVisible() || isScrollPart(widget))
            continue;
        shown.push_back(widget);
    }
    const bool scrolled = parent->parentWidget() && qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget *widget = shown[i];
        const QRect box = widget->geometry();
        if (!box.isEmpty() && !parent->rect().contains(box) && !scrolled)
            found << nameOf(widget) + QStringLiteral(" reaches outside ") + nameOf(parent);
        if (scrolled && box.width() > parent->width())
            found << nameOf(widget) + QStringLiteral(" is wider than its viewport");
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            if (box.intersects(shown[j]->geometry()))
                found << nameOf(widget) + QStringLiteral(" overlaps ") + nameOf(shown[j]);
        }
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty()) {
            const bool tooNarrow = !label->wordWrap() && box.width() < label->minimumSizeHint().width();
            const bool tooShort = label->wordWrap() ? box.height() < label->heightForWidth(box.width())
                                                    : box.height() < label->minimumSizeHint().height();
            if (tooNarrow || tooShort)
                found << nameOf(widget) + QStringLiteral(" is cut off");
        }
        collect(widget, found);
    }
}

// Every finding under `root`, empty when the layout reads.
inline QStringList problems(const QWidget *root)
{
    QStringList found;
    collect(root, found);
    return found;
}

} // namespace LayoutChecks
