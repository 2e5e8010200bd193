/*
 * Shows a searchable list of font families in a window-modal dialog and writes the clicked name
 * through a binding. The catalog is copied into the sheet whenever the loader reports a change,
 * and every change of catalog or search text ends in one rebuild of the whole list. The rebuild
 * reads the current family and the query through the bindings, so a new query has to be stored
 * before it runs. Either function of a binding may be empty: without a getter the sheet uses no
 * current family or the search field's own text, and without a setter it writes nothing.
 */
#include "inspector/text/ui/InspectorFontFamilyBrowserSheet.h"

#include "inspector/rows/ui/InspectorDivider.h"
#include "model/fonts/FontCatalogLoader.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The current family's checkmark sits at the end of its row.
class FontBrowserCheckmarkDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills in text, font and icon from the index; after it only the side on
        // which the icon is drawn is changed.
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Right;
    }
};

} // namespace

// Takes the bindings by value, so whatever their functions capture has to live as long as the
// sheet. The widgets are created without a parent and get one when the layouts take them in.
InspectorFontFamilyBrowserSheet::InspectorFontFamilyBrowserSheet(Binding<QString> selection,
    Binding<QString> searchQuery, std::shared_ptr<FontCatalogLoader> catalog, QWidget *parent)
    : QDialog(parent)
    , m_selection(std::move(selection))
    , m_searchQuery(std::move(searchQuery))
    , m_catalog(std::move(catalog))
    , m_search(new QLineEdit)
    , m_list(new QListWidget)
{
    setObjectName(QStringLiteral("inspector.text.fontBrowser"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(420, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    auto *title = new QLabel(QStringLiteral("Choose Font Family"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    header->addWidget(title);
    header->addStretch(1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("inspector.text.fontBrowser.close"));
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), palette().color(QPalette::PlaceholderText)));
    close->setAccessibleName(QStringLiteral("Close"));
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(inspectorDivider());

    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->setSpacing(8);
    auto *glass = new QLabel;
    glass->setPixmap(
        SymbolIcon::icon(QStringLiteral("magnifyingglass"), palette().color(QPalette::PlaceholderText)).pixmap(14, 14));
    searchRow->addWidget(glass);
    m_search->setObjectName(QStringLiteral("inspector.text.fontBrowser.search"));
    m_search->setPlaceholderText(QStringLiteral("Search fonts"));
    m_search->setFrame(false);
    // setText does not emit textEdited, so restoring the earlier query neither writes it back nor
    // rebuilds the list.
    if (m_searchQuery.get)
        m_search->setText(m_searchQuery.get());
    searchRow->addWidget(m_search, 1);
    column->addLayout(searchRow);
    column->addWidget(inspectorDivider());

    m_list->setObjectName(QStringLiteral("inspector.text.fontBrowser.list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new FontBrowserCheckmarkDelegate(m_list));
    column->addWidget(m_list, 1);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Stored first, because refresh reads the query back through the getter and would
        // otherwise filter by the previous text.
        if (m_searchQuery.set)
            m_searchQuery.set(text);
        refresh();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A row's text is the family name itself, so it can be written as it stands. This happens
        // before accept() closes the sheet.
        const QString name = item->text();
        if (m_selection.set)
            m_selection.set(name);
        accept();
    });

    if (m_catalog) {
        // The catalog may finish loading while the sheet is open.
        QPointer<InspectorFontFamilyBrowserSheet> self(this);
        m_observation = m_catalog->observationRegistrar().observe({}, [self](ObservationKey, auto phase) {
            if (phase != ObservationRegistrar::Phase::DidSet || !self)
                return;
            // Queued, so the list is rebuilt from the sheet's own event loop after the
            // notification has returned. The catalog is read only then, which means that several
            // quick changes all end with the latest data.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self && self->m_catalog)
                        self->showCatalog(self->m_catalog->data());
                },
                Qt::QueuedConnection);
        });
        // The first read follows the registration, so a load that finishes in between is still
        // reported.
        showCatalog(m_catalog->data());
    } else {
        // With no loader nothing is observed, and the list changes its catalog only when
        // showCatalog is called from outside.
        showCatalog(FontCatalogData::initial());
    }
}

// Matches anywhere in the name and ignores case: "ans" keeps "Sample Sans". The query is not
// trimmed, so a single space keeps just the names that contain one.
QStringList InspectorFontFamilyBrowserSheet::filteredFamilies(const QStringList &families, const QString &query)
{
    if (query.isEmpty())
        return families;
    const QString needle = query.toLower();
    QStringList kept;
    for (const QString &name : families)
        if (name.toLower().contains(needle))
            kept << name;
    return kept;
}

void InspectorFontFamilyBrowserSheet::showCatalog(const FontCatalogData &catalog)
{
    // The sheet keeps its own copy, so typing filters again without asking the loader.
    m_shown = catalog;
    refresh();
}

void InspectorFontFamilyBrowserSheet::refresh()
{
    // Clearing deletes the items, so a pointer to a row is not valid beyond the next refresh. It
    // runs before the loading check so that no old rows remain.
    m_list->clear();
    m_list->setVisible(m_shown.isFullyLoaded);
    if (!m_shown.isFullyLoaded)
        return;
    const QString current = m_selection.get ? m_selection.get() : QString();
    const QString query = m_searchQuery.get ? m_searchQuery.get() : m_search->text();
    const QIcon check = SymbolIcon::icon(QStringLiteral("checkmark"), StudioChrome::brandTextColor());
    for (const QString &name : filteredFamilies(m_shown.allFontFamilies, query)) {
        // Passing the list to the constructor appends the item and gives the list ownership of it.
        auto *item = new QListWidgetItem(name, m_list);
        // The comparison is exact, case included. A current family that is filtered out or absent
        // from the catalog leaves every row unmarked.
        if (name == current) {
            item->setIcon(check);
            // Marks the current row in the data as well, so it can be told apart without looking
            // at its icon.
            item->setData(Qt::UserRole, true);
        }
    }
}
