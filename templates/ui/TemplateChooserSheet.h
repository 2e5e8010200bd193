#pragma once

#include "model/templates/VXTemplateCatalog.h"
#include "templates/TemplateChooserModel.h"
#include "templates/TemplateCreationPlan.h"
#include "templates/ui/SetPreviewStrip.h"

#include <QDialog>
#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class StartFromScratchCard;
class TemplateChooserSetCard;
class TemplateChooserSidebarRow;

// The sheet a new document window opens under: start from an installed template set or
// from scratch. It never closes itself; its presenter does after onCreate or onCancel.
class TemplateChooserSheet final : public QDialog
{
    Q_OBJECT

public:
    using OnCreate = std::function<void(const TemplateCreationPlan &, const VXTemplateCatalog &)>;

    struct Services {
        // Reads the installed templates again.
        std::function<VXTemplateCatalog()> loadCatalog;
        // The same read off the main thread, the catalog handed on on the main thread;
        // taken over loadCatalog when set.
        std::function<void(std::function<void(VXTemplateCatalog)>)> loadCatalogInBackground;
        TemplateChooserModel::FavoriteStore favorites;
        SetPreviewStrip::ThumbnailLookup thumbnail;
        std::function<void()> openTemplatesFolder;
    };
    // The shared loader (forced), the catalog thumbnails and the user's templates folder.
    [[nodiscard]] static Services defaultServices(TemplateChooserModel::FavoriteStore favorites);

    TemplateChooserSheet(OnCreate onCreate, std::function<void()> onCancel, Services services, QWidget *parent);

    [[nodiscard]] const TemplateChooserModel &model() const { return m_model; }
    [[nodiscard]] QList<TemplateChooserSetCard *> setCards() const { return m_setCards; }
    [[nodiscard]] StartFromScratchCard *scratchCard() const { return m_scratchCard; }
    // Loads now, as showing the sheet does on the next turn of the event loop; a load in
    // the background shows its catalog when it arrives.
    void finishLoading();

    void selectSidebar(TemplateChooserModel::SidebarSelection selection);
    void selectAndCreate(const TemplateChooserModel::TemplateSelection &selection);
    void toggleFavorite(const QString &setID);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showCatalog(VXTemplateCatalog catalog);
    QWidget *makeSidebar();
    QWidget *makeMainColumn();
    QWidget *makeFooter();
    void refreshSidebar();
    void refreshHeader();
    void rebuildCards();
    void refreshCardStates();
    void refreshFooter();
    void select(const TemplateChooserModel::TemplateSelection &selection);
    void openTemplatesFolder();

    OnCreate m_onCreate;
    std::function<void()> m_onCancel;
    Services m_services;
    TemplateChooserModel m_model;
    bool m_loadStarted = false;
    bool m_backgroundLoadAsked = false;
    std::optional<QString> m_hoveredSetID;
    bool m_isScratchHovered = false;

    QStackedWidget *m_body = nullptr;
    QList<QPair<TemplateChooserModel::SidebarSelection, TemplateChooserSidebarRow *>> m_rows;
    QLabel *m_headerTitle = nullptr;
    QLabel *m_headerCount = nullptr;
    QWidget *m_folderButton = nullptr;
    QStackedWidget *m_cardsStack = nullptr;
    QGridLayout *m_grid = nullptr;
    StartFromScratchCard *m_scratchCard = nullptr;
    QList<TemplateChooserSetCard *> m_setCards;
    QLabel *m_status = nullptr;
    QPushButton *m_create = nullptr;
};
