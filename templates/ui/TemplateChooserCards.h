/*
 * Declares the cards of the template chooser and the callbacks they report through. A card
 * receives its preview and its actions at construction, calls the actions on user input, and shows
 * the selection and hover state its owner sets. The set card extends the base with a thumbnail
 * strip and a context menu, whose entries depend on two flags set from outside.
 */
#pragma once

#include "model/templates/VXTemplateCatalog.h"
#include "templates/TemplateChooserModel.h"
#include "templates/ui/SetPreviewStrip.h"

#include <QWidget>
#include <functional>

class QLabel;

// What a card reports; the sheet owns selection, hover and favourites.
struct TemplateChooserCardActions {
    std::function<void()> onSelect;
    std::function<void()> onDoubleClick;
    // True when the pointer enters the card, false when it leaves.
    std::function<void(bool)> onHover;
    // This and onOpenInFinder run from the set card's context menu. Any callback may be left
    // empty; the cards test before calling.
    std::function<void()> onToggleFavorite;
    std::function<void()> onOpenInFinder;
};

// A card: a 16:9 preview over a title row, outlined by its selection and hover state.
class TemplateChooserCard : public QWidget
{
    Q_OBJECT

public:
    virtual void setSelected(bool selected);
    void setHovered(bool hovered);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString detail() const;

protected:
    TemplateChooserCard(QWidget *preview, TemplateChooserCardActions actions, QWidget *parent);
    void setTexts(const QString &title, const QString &detail);
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TemplateChooserCardActions m_actions;
    QWidget *m_preview;

private:
    class Outline;
    // A child of m_preview, not of the card, so it shares the preview's coordinates and is deleted
    // with it.
    Outline *m_outline;
    QLabel *m_title;
    QLabel *m_detail;
    bool m_selected = false;
    bool m_hovered = false;
};

// The hatched blank canvas of the "Start from scratch" card.
class BlankCanvasPreview final : public QWidget
{
    Q_OBJECT

public:
    explicit BlankCanvasPreview(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class StartFromScratchCard final : public TemplateChooserCard
{
    Q_OBJECT

public:
    explicit StartFromScratchCard(TemplateChooserCardActions actions, QWidget *parent = nullptr);
};

class TemplateChooserSetCard final : public TemplateChooserCard
{
    Q_OBJECT

public:
    TemplateChooserSetCard(
        SetPreviewStrip::ThumbnailLookup thumbnail, TemplateChooserCardActions actions, QWidget *parent = nullptr);

    void setTemplateSet(const VXTemplateSet &set, TemplateChooserDeviceCategory category);
    // A newly selected card's strip takes the arrow keys.
    void setSelected(bool selected) override;
    // Read when the next context menu is built; a menu already open keeps its label, and nothing
    // is repainted.
    void setFavorite(bool favorite) { m_favorite = favorite; }
    void setShowsOpenInFinderMenuItem(bool shows) { m_showsOpenInFinder = shows; }
    [[nodiscard]] const QString &setID() const { return m_setID; }
    [[nodiscard]] SetPreviewStrip *strip() const { return m_strip; }
    // The context menu as it would open now.
    [[nodiscard]] QMenu *makeContextMenu(QWidget *parent);
    // "5 Artboards", "1 Artboard".
    [[nodiscard]] static QString artboardCountText(qsizetype count);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The same object as m_preview, under its real type, so it is not owned separately.
    SetPreviewStrip *m_strip;
    QString m_setID;
    bool m_favorite = false;
    bool m_showsOpenInFinder = false;
};
