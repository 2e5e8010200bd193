#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QVBoxLayout;

// The widgets of an inspector tab: built again only when what the tab shows changes
// shape (its signature), and brought up to date by their updaters on every refresh.
class InspectorTabContent
{
public:
    // Rebuilds through build when the signature moved or nothing is built yet, then runs
    // the updaters.
    void refresh(const QString &signature, const std::function<void()> &build);
    // A fresh column in host, spaced by spacing, in place of the old content and its
    // updaters. The old content leaves the window at once and is deleted once the event
    // under way, which may come from one of its rows, is done.
    QVBoxLayout *replace(QVBoxLayout *host, int spacing);
    void addUpdater(std::function<void()> update) { m_updaters.push_back(std::move(update)); }
    // While the updaters run: what they set on the widgets is no user's edit.
    [[nodiscard]] bool isUpdating() const { return m_updating; }
    [[nodiscard]] QWidget *widget() const { return m_content; }

    // A row chosen with the arrow keys may make a view's rows anew: the name of content's list
    // that has the keyboard, taken before, and the keyboard given to the list of that name
    // made since, so that the next key goes on from the row chosen.
    [[nodiscard]] static QString keyboardList(const QWidget *content);
    static void giveKeyboardBack(QWidget *content, const QString &list);

private:
    QPointer<QWidget> m_content;
    QString m_signature;
    std::vector<std::function<void()>> m_updaters;
    bool m_updating = false;
};
