#pragma once

#include <QWidget>

class QLabel;

// Holds the place of a view that a later part of the application supplies: a plain
// labelled panel with the object name of the slot.
class StudioPlaceholder : public QWidget
{
    Q_OBJECT

public:
    StudioPlaceholder(const QString &objectName, const QString &title, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    // A second line, such as the names of the document's artboards.
    void setDetail(const QString &detail);
    [[nodiscard]] QString detail() const;

private:
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
};
