#include "inspector/frame/ui/InspectorScrollArea.h"

#include "ui/ScrollPanelWheelGuard.h"
#include "ui/ScrollPositionKeeper.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Holds the content to the viewport's width, so the column never scrolls sideways, not
// even when focus lands on a control that a wider content would put out of sight.
class ContentWidthLock final : public QObject
{
public:
    explicit ContentWidthLock(QScrollArea *area)
        : QObject(area)
        , m_area(area)
    {
        area->viewport()->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    void apply()
    {
        if (QWidget *content = m_area->widget())
            content->setMaximumWidth(m_area->viewport()->width());
    }

    QScrollArea *m_area;
};

} // namespace

ScrollPositionKeeper *makeInspectorScrollArea(QScrollArea *area)
{
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new ContentWidthLock(area);
    ScrollPanelWheelGuard::install(area);
    return ScrollPositionKeeper::install(area);
}
