#pragma once

#include "translation/TranslationsTabModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QVBoxLayout;
class QCheckBox;
class QLabel;

// The settings window's Translate page over its model: the default engine, the installed
// models and the selected model's details, API key, connection test and log.
class TranslationsTab : public QWidget
{
    Q_OBJECT
public:
    struct Services {
        std::function<void()> openDocumentation; // "Learn more"
        std::function<void(const QString &)> copyText; // the status log's "Copy to Clipboard"
    };

    TranslationsTab(std::unique_ptr<TranslationsTabModel> model, Services services, QWidget *parent = nullptr);
    ~TranslationsTab() override;

    [[nodiscard]] TranslationsTabModel &model() const { return *m_model; }
    // The row widgets of the model list, in order.
    [[nodiscard]] QList<QWidget *> listRows() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void modelChanged();
    void rebuildList();
    void rebuildDetails();
    void refreshDetails();
    QWidget *cloudDetails(const CloudModelConfig &config);
    QWidget *onDeviceDetails();
    QWidget *defaultRow(std::function<bool()> read, std::function<void(bool)> write);
    QWidget *statusLogBox();

    std::unique_ptr<TranslationsTabModel> m_model;
    Services m_services;
    QVBoxLayout *m_listColumn = nullptr;
    QWidget *m_listHolder = nullptr;
    QVBoxLayout *m_detailsColumn = nullptr;
    QPointer<QWidget> m_details;
    std::optional<QUuid> m_detailsFor;
    QUuid m_listToken;
    // A change made by hiding the page, shown when it is shown again.
    bool m_hiding = false;
    bool m_changedWhileHidden = false;
    // The details that follow the model without being rebuilt.
    std::vector<std::function<void()>> m_refreshers;
};
