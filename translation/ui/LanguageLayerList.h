#pragma once

#include "platform/Cancellable.h"
#include "translation/LanguageLayerListModel.h"
#include "translation/LanguageLayerRowModel.h"
#include "translation/ui/LanguageLayerEntries.h"

#include <QWidget>
#include <map>

class AppTranslationSettings;
class QMenu;
class QVBoxLayout;
class Scheduler;
class LanguageLayerRow;

// The document's language layers in the Localizations section: the source row, then one
// row per localization. Choosing a row switches the canvas to its layer; Delete removes
// the selected localizations in one undo step.
class LanguageLayerList : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        LanguageLayerListModel::Services services;
        // Cloud models for the provider menu; absent: none configured.
        std::shared_ptr<AppTranslationSettings> settings;
        // The shimmer's clock.
        std::shared_ptr<Scheduler> scheduler;
        // Asks before a new source removes localizations; absent: a message box.
        LanguageLayerRowModel::AskSourceChange askSourceChange;
    };

    explicit LanguageLayerList(Inputs inputs, QWidget *parent = nullptr);
    ~LanguageLayerList() override;

    [[nodiscard]] LanguageLayerListModel &model() { return m_model; }
    [[nodiscard]] LanguageLayerRowModel rowModel() const;
    void refresh();

    // What the row of `code` offers under "Translation Provider"; also its checked entry.
    [[nodiscard]] QMenu *buildProviderMenu(const QString &code, QWidget *parent);
    [[nodiscard]] QMenu *buildSourceLanguageMenu(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class LanguageLayerRow;
    void track();
    void refreshLater();
    void rowClicked(const std::optional<QString> &entry, Qt::KeyboardModifiers modifiers);
    void showRowMenu(const std::optional<QString> &entry, const QPoint &at);

    Inputs m_inputs;
    LanguageLayerListModel m_model;
    QVBoxLayout *m_rowsLayout = nullptr;
    std::map<std::optional<QString>, LanguageLayerRow *> m_rows;
    std::vector<std::optional<QString>> m_shownEntries;
    // The layers the boards make: a loading batch's boards are read alone.
    LanguageLayerEntries m_entries;
    Cancellable m_tracking;
    Cancellable m_activeWatch;
    bool m_refreshQueued = false;
    bool m_appeared = false;
};
