#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QWidget>

// The settings window's Shortcuts page: a read-only card of the keyboard shortcuts, taken
// from the shortcut catalog and the inspectors' tab lists so it shows what the menus use.
class ShortcutsTab : public QWidget
{
    Q_OBJECT
public:
    struct Row {
        QString title;
        QKeyCombination shortcut;
    };
    struct Group {
        QString title;
        QList<Row> rows;
    };
    struct Section {
        QString title;
        QString leadNote; // above the rows
        QList<Row> rows;
        QList<Group> groups;
        QString note; // below the rows
    };
    // The card's five sections, in order.
    [[nodiscard]] static QList<Section> sections();

    explicit ShortcutsTab(QWidget *parent = nullptr);
};

// One key cap of a shortcut row.
class KeyCap : public QWidget
{
    Q_OBJECT
public:
    explicit KeyCap(QString text, QWidget *parent = nullptr);
    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
