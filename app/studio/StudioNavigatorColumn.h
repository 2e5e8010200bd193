#pragma once

#include <QWidget>
#include <functional>

class QSplitter;
class QToolButton;

// The studio's sidebar: the localizations strip (a header with "Add Localization" over
// the language list) above the frame navigator with the add-artboard button at its
// foot, in a split whose divider all studio windows share and keep across launches.
class StudioNavigatorColumn : public QWidget
{
    Q_OBJECT

public:
    StudioNavigatorColumn(
        bool framed, std::function<void()> onAddLocalization, std::function<void()> onAddArtboard, QWidget *parent);

    [[nodiscard]] QToolButton *addLocalizationButton() const { return m_addLocalizationButton; }
    [[nodiscard]] QToolButton *addArtboardButton() const { return m_addArtboardButton; }
    [[nodiscard]] QSplitter *sidebarSplit() const { return m_sidebarSplit; }

private:
    QToolButton *m_addLocalizationButton = nullptr;
    QToolButton *m_addArtboardButton = nullptr;
    QSplitter *m_sidebarSplit = nullptr;
};
