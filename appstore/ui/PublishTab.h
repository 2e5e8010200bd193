#pragma once

#include "appstore/PublishTabModel.h"

#include <QWidget>
#include <functional>
#include <memory>

class ButtonBusyIndicator;
class QComboBox;
class QLabel;
class SymbolLabel;
class QPushButton;
class QCheckBox;
class QStackedLayout;

// The settings window's Integrations page: App Store Connect accounts, "Remember Target
// App" and the connection test.
class PublishTab : public QWidget
{
    Q_OBJECT
public:
    struct Services {
        // Shows the account sheet: none adds, an account edits it.
        std::function<void(QWidget *parent, std::optional<ASCAccount> editing)> showAccountSheet;
        std::function<bool(QWidget *parent, const QString &accountName)> confirmRemove;
        std::function<void()> openDocumentation; // "Learn about publishing"
    };

    PublishTab(std::unique_ptr<PublishTabModel> model, Services services, QWidget *parent = nullptr);

    [[nodiscard]] PublishTabModel &model() const { return *m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    std::unique_ptr<PublishTabModel> m_model;
    Services m_services;
    QStackedLayout *m_accountPages = nullptr;
    QComboBox *m_picker = nullptr;
    SymbolLabel *m_missing = nullptr;
    QCheckBox *m_remember = nullptr;
    QPushButton *m_test = nullptr;
    ButtonBusyIndicator *m_testBusy = nullptr;
    SymbolLabel *m_status = nullptr;
};
