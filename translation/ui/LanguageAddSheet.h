#pragma once

#include "platform/Cancellable.h"
#include "platform/CoalescedCall.h"
#include "translation/LanguageAddSheetModel.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class LanguageRowView;

// The "Add Localization" sheet: the engine picker, the search over the App Store
// languages, one row per candidate and the add button. Everything it decides is its
// model's; it draws the model and hands clicks on.
class LanguageAddSheet : public QWidget
{
    Q_OBJECT

public:
    LanguageAddSheet(LanguageAddSheetModel::Services services, QWidget *parent = nullptr);
    ~LanguageAddSheet() override;

    // 650 high where the window has the room, so the list shows nine languages, not three.
    [[nodiscard]] QSize sizeHint() const override { return { 440, 650 }; }

    [[nodiscard]] LanguageAddSheetModel &model() { return m_model; }
    // Reads the model again into the controls.
    void refresh();

    [[nodiscard]] static QString statusText(LanguageAddSheetModel::RowStatus status);
    [[nodiscard]] static QString searchPrompt(qsizetype candidates);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildEngineChoices();
    void refreshRows();
    void openTranslationSettings();

    LanguageAddSheetModel::Services m_services;
    LanguageAddSheetModel m_model;
    QComboBox *m_enginePicker = nullptr;
    QWidget *m_apiKeyNotice = nullptr;
    QLineEdit *m_search = nullptr;
    QStackedWidget *m_listRegion = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_rowsHolder = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QStringList m_shownCodes;
    QHash<QString, LanguageRowView *> m_rows;
    QPushButton *m_addButton = nullptr;
    Cancellable m_baseLanguageWatch;
    bool m_appeared = false;
    CoalescedCall m_queuedRefresh { this, [this] { refresh(); } };
};
