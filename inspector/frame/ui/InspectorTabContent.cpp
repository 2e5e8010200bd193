/*
 * Builds a tab's widgets, keeps them current and carries the keyboard focus over a rebuild.
 * refresh notes the focused list's object name before build runs, because a build that calls
 * replace detaches the old widgets and clears their updaters. The updaters now registered then
 * run, and the focus is handed back last.
 */
#include "inspector/frame/ui/InspectorTabContent.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QVBoxLayout>

QString InspectorTabContent::keyboardList(const QWidget *content)
{
    QWidget *focused = QApplication::focusWidget();
    while (focused && !qobject_cast<QAbstractItemView *>(focused))
        focused = focused->parentWidget();
    return content && focused && content->isAncestorOf(focused) ? focused->objectName() : QString();
}

void InspectorTabContent::giveKeyboardBack(QWidget *content, const QString &list)
{
    if (list.isEmpty() || !content)
        return;
    // isVisibleTo asks whether the list would show along with content, so a list just made in a
    // window not yet shown qualifies, while one hidden on its own account does not.
    if (auto *made = content->findChild<QAbstractItemView *>(list); made && made->isVisibleTo(content))
        made->setFocus(Qt::OtherFocusReason);
}

void InspectorTabContent::refresh(const QString &signature, const std::function<void()> &build)
{
    QString keyboardList;
    if (signature != m_signature || !m_content) {
        m_signature = signature;
        // A row chosen with the arrow keys rebuilds the tab: its list, made anew, keeps the
        // keyboard, so that the next key goes on from the row chosen.
        keyboardList = InspectorTabContent::keyboardList(m_content);
        build();
    }
    m_updating = true;
    for (const auto &update : m_updaters)
        update();
    m_updating = false;
    giveKeyboardBack(m_content, keyboardList);
}

QVBoxLayout *InspectorTabContent::replace(QVBoxLayout *host, int spacing)
{
    m_updaters.clear();
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    host->addWidget(m_content);
    return column;
}
