/*
 * Builds the settings page on which translation models are listed, edited, tested and made the
 * default. What the page shows comes from TranslationsTabModel: controls write to it, and its
 * changed signal comes back through modelChanged, which rebuilds the list or the form below it, or
 * just brings the existing widgets up to date. Parts of the form that must follow the model
 * register a closure in m_refreshers while they are built, and refreshDetails runs these in order.
 * The closures hold plain pointers to the form's widgets, so they have to be dropped together with
 * the form they belong to.
 */
#include "translation/ui/TranslationsTab.h"

#include "translation/AppTranslationSettings.h"
#include "translation/CloudEndpoints.h"
#include "ui/ButtonBusyIndicator.h"
#include "ui/Divider.h"
#include "ui/GMInfoTooltip.h"
#include "ui/GroupedForm.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"
#include "ui/illustrations/IllustrationView.h"
#include "ui/illustrations/TranslateIllustration.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// A row label: the symbol, then the title with its info glyph.
QWidget *rowLabel(const QString &symbol, const QString &title, RichTipContent tip, QWidget *parent)
{
    auto *label = new QWidget(parent);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *icon = new QLabel(label);
    icon->setObjectName(QStringLiteral("translations.symbol.") + symbol);
    // Wider than the 16 point picture, and the same for each row, so titles start at one left edge
    // whatever the symbol's shape.
    icon->setFixedWidth(20);
    icon->setPixmap(SymbolIcon::secondaryIcon(symbol).pixmap(16, 16));
    row->addWidget(icon);
    row->addWidget(new GMInfoTooltip(new QLabel(title), { std::move(tip), Qt::RightEdge, false, {}, {} }, label));
    return label;
}

RichTipContent tipOf(const QString &title, const QString &message, const QString &symbol)
{
    return { title, message, symbol, std::nullopt, true, false };
}

QHBoxLayout *fieldRow(QVBoxLayout *column, QWidget *label, QWidget *field, int maxWidth)
{
    // The field has the row's only stretch factor, so it takes the spare width first, up to
    // maxWidth; what is left beyond that goes to the spacer, which keeps the field at the right
    // edge. The layouts reparent label and field to the widget that owns the column.
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch();
    field->setMaximumWidth(maxWidth);
    row->addWidget(field, 1);
    column->addLayout(row);
    return row;
}

// A menu shown as its symbol alone: secondary, small, without the menu arrow.
QToolButton *symbolMenuButton(const QString &objectName, const QString &symbol, int side, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(SymbolIcon::secondaryIcon(symbol));
    button->setIconSize(QSize(side, side));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    return button;
}

QFrame *divider(QWidget *parent)
{
    return Divider::horizontal(parent, QStringLiteral("translations.divider"));
}

// One entry of the model list: symbol, title, the "Default" badge, the selection fill.
class ModelListRow : public QWidget
{
public:
    // The model is held by reference and must outlive the row's painting and events; the ConfigRow
    // is a copy. Title and kind are therefore those of the moment the list was built, while
    // selection and default state are asked from the model on each paint. That is why modelChanged
    // can settle for update() when the set of rows is unchanged.
    ModelListRow(TranslationsTabModel &model, TranslationsTabModel::ConfigRow row, QWidget *parent)
        : QWidget(parent)
        , m_model(model)
        , m_row(std::move(row))
    {
        setObjectName(QStringLiteral("translations.row.") + m_row.id.toString(QUuid::WithoutBraces).toUpper());
        setAccessibleName(TranslationsTabModel::rowTitle(m_row));
        setFixedHeight(32);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = palette().color(QPalette::WindowText);
        const auto faint = [&primary](double alpha) {
            QColor color = primary;
            color.setAlphaF(alpha);
            return color;
        };
        const bool selected = m_model.selectedConfigID() == m_row.id;
        // Two points stay free above and below, so in a row 32 high the fill is 28 high and the
        // fills of neighbouring rows do not touch.
        const QRectF area = QRectF(rect()).adjusted(0, 2, 0, -2);
        if (selected) {
            QPainterPath fill;
            fill.addRoundedRect(area, 8, 8);
            painter.fillPath(fill, faint(0.1));
        }
        const QIcon icon
            = SymbolIcon::secondaryIcon(m_row.isApple ? QStringLiteral("macbook") : QStringLiteral("cloud.fill"));
        icon.paint(&painter, QRect(6, height() / 2 - 7, 14, 14));
        painter.setPen(primary);
        const QString title = TranslationsTabModel::rowTitle(m_row);
        // Icon inset, icon slot and gap: the title starts at 34, whichever icon is drawn.
        const int titleLeft = 6 + 16 + 12;
        painter.drawText(QRect(titleLeft, 0, width() - titleLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        if (m_model.isDefault(m_row)) {
            QFont small = font();
            small.setPointSizeF(small.pointSizeF() * 0.75);
            painter.setFont(small);
            const QString badge = tr("Default");
            const int textWidth = QFontMetrics(small).horizontalAdvance(badge);
            // The title was drawn in the widget's own font, so it is measured with fontMetrics(),
            // not with the small font now set on the painter. A title 100 wide puts the capsule at
            // 34 + 100 + 12 = 146; the extra 12 in its width leaves 6 on either side of the badge
            // text.
            const QRectF capsule(titleLeft + fontMetrics().horizontalAdvance(title) + 12,
                height() / 2.0 - QFontMetrics(small).height() / 2.0 - 2, textWidth + 12,
                QFontMetrics(small).height() + 4);
            QPainterPath shape;
            shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
            painter.fillPath(shape, faint(selected ? 0.08 : 0.06));
            painter.drawText(capsule, Qt::AlignCenter, badge);
        }
    }

    // The base class is not called, so the event stays accepted and the press ends here: the
    // page's own mousePressEvent, which takes the focus from a field, does not run for a click on
    // a row.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_model.select(m_row.id);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        QAction *makeDefault = menu.addAction(tr("Set as default"));
        makeDefault->setEnabled(!m_model.isDefault(m_row));
        // The on-device row has no Remove entry, so this pointer can be null. exec() also returns
        // null when the menu is dismissed, and the test of `remove` further down keeps those two
        // nulls from matching and reaching removeConfig.
        QAction *remove = m_row.isApple ? nullptr : menu.addAction(tr("Remove"));
        QAction *chosen = menu.exec(event->globalPos());
        // The row may be gone once the menu closes: keep what it needs first.
        TranslationsTabModel &model = m_model;
        const auto row = m_row;
        if (chosen == makeDefault)
            model.makeDefault(row);
        else if (remove && chosen == remove)
            model.removeConfig(row.id);
    }

private:
    TranslationsTabModel &m_model;
    TranslationsTabModel::ConfigRow m_row;
};

// The connection state's dot: a filled circle of 8 points in the state's colour.
class StatusDot : public QWidget
{
public:
    explicit StatusDot(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("translations.statusDot"));
        setFixedSize(8, 8);
    }
    // Called on each refresh of the form, mostly with the colour already shown; the early return
    // saves a repaint then.
    void setColor(const QColor &color)
    {
        if (color == m_color)
            return;
        m_color = color;
        update();
    }
    [[nodiscard]] const QColor &color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

} // namespace

// Lays out the fixed parts of the page once, then fills the list and the details from the model.
// The model must not be null: it is connected to and read here without a check.
TranslationsTab::TranslationsTab(std::unique_ptr<TranslationsTabModel> model, Services services, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("settings.translations"));
    const auto [content, page] = GroupedForm::makeScrollingPage(this, 10);

    // Introduction.
    auto *intro = new QHBoxLayout;
    intro->setSpacing(14);
    auto *pictureColumn = new QVBoxLayout;
    pictureColumn->setContentsMargins(0, 2, 0, 0);
    pictureColumn->addWidget(new IllustrationView(std::make_unique<TranslateIllustration>(), QSize(56, 56), content));
    intro->addLayout(pictureColumn);
    intro->setAlignment(pictureColumn, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *lead = GroupedForm::secondaryLabel(
        tr("Translate your screenshots and metadata into all 50 App Store languages using "
           "on-device or cloud translation models."),
        content);
    lead->setObjectName(QStringLiteral("translations.intro"));
    TextStyles::apply(lead, TextStyles::Style::callout);
    texts->addWidget(lead);
    if (m_services.openDocumentation) {
        // The link target is only a placeholder: QLabel does not open links by itself unless told
        // to, so a click arrives as linkActivated and is handed to the service. Without that
        // service the label is not made at all.
        auto *learnMore = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(tr("Learn more")), content);
        learnMore->setObjectName(QStringLiteral("translations.learnMore"));
        TextStyles::apply(learnMore, TextStyles::Style::callout);
        connect(learnMore, &QLabel::linkActivated, this, [this] { m_services.openDocumentation(); });
        texts->addWidget(learnMore);
    }
    intro->addLayout(texts, 1);
    intro->setAlignment(texts, Qt::AlignTop);
    page->addLayout(intro);

    // Installed models.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 8, 0, 4);
    header->addWidget(GroupedForm::secondaryLabel(tr("Installed Models"), content, 0.85));
    header->addStretch();
    auto *add = symbolMenuButton(QStringLiteral("translations.addProvider"), QStringLiteral("plus"), 14, content);
    RichTipModifier::attach(add, RichTipContent { tr("Add Model Provider") });
    auto *menu = new QMenu(add);
    using Preset = TranslationsTabModel::Preset;
    // The init-capture gives each action its own copy of the preset. It is spelled out because a
    // structured binding cannot be captured by its plain name before C++20.
    for (const auto &[title, preset] : { std::pair(QStringLiteral("OpenAI"), Preset::openAI),
             std::pair(QStringLiteral("OpenRouter"), Preset::openRouter),
             std::pair(QStringLiteral("Gemini"), Preset::gemini),
             std::pair(QStringLiteral("Anthropic"), Preset::anthropic) })
        menu->addAction(title, this, [this, preset = preset] { m_model->addPresetConfig(preset); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Custom"), this, [this] { m_model->addPresetConfig(Preset::custom); });
    add->setMenu(menu);
    header->addWidget(add);
    page->addLayout(header);

    auto *listScroll = new QScrollArea(content);
    listScroll->setFixedHeight(120);
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::StyledPanel);
    // Made without a parent because setWidget takes ownership. Its layout is installed before that
    // call, as QScrollArea expects.
    m_listHolder = new QWidget;
    m_listColumn = new QVBoxLayout(m_listHolder);
    m_listColumn->setContentsMargins(4, 4, 4, 4);
    m_listColumn->setSpacing(0);
    listScroll->setWidget(m_listHolder);
    page->addWidget(listScroll);
    page->addWidget(GroupedForm::secondaryLabel(
        tr("Cloud models are billed separately by their provider under their privacy policy."), content, 0.85));

    // Stays empty until rebuildDetails puts a section in. It sits above the page's final stretch,
    // so the section follows the list directly and the page keeps its place when there is none.
    m_detailsColumn = new QVBoxLayout;
    page->addLayout(m_detailsColumn);
    page->addStretch(1);

    // Connected only after m_listColumn and m_detailsColumn exist, since modelChanged uses both.
    // The signal tells of later changes only, so the first fill is done by hand in the next two
    // calls.
    connect(m_model.get(), &TranslationsTabModel::changed, this, &TranslationsTab::modelChanged);
    rebuildList();
    rebuildDetails();
}

// Does the least work that brings the page up to date. The list is rebuilt when its token or the
// number of rows differs, otherwise the rows repaint. The form is rebuilt when another
// configuration is selected, otherwise refreshed in place, so a field being typed in keeps its
// cursor and focus. While m_details is null, each change tries again to build a form.
void TranslationsTab::modelChanged()
{
    // Hiding saves a pending key, which changes the model while the window may be going
    // away: no widget is made then, the page catches up when it is shown again.
    if (m_hiding) {
        m_changedWhileHidden = true;
        return;
    }
    if (m_listToken != m_model->listRefreshToken() || listRows().size() != m_model->configRows().size())
        rebuildList();
    else
        for (QWidget *row : listRows())
            row->update();
    if (m_detailsFor != m_model->selectedConfigID() || !m_details)
        rebuildDetails();
    else
        refreshDetails();
}

TranslationsTab::~TranslationsTab() = default;

// The list column ends in a stretch, whose item has no widget and is skipped. With two models the
// layout counts three items and this returns two, which modelChanged can compare with
// configRows().
QList<QWidget *> TranslationsTab::listRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_listColumn->count(); ++i) {
        if (QWidget *widget = m_listColumn->itemAt(i)->widget())
            rows << widget;
    }
    return rows;
}

void TranslationsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag is cleared as it is read, so one missed change causes one catch-up. This runs
    // before appear(), so the widgets already match the model when appear() makes changes of its
    // own.
    if (std::exchange(m_changedWhileHidden, false))
        modelChanged();
    m_model->appear();
}

void TranslationsTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Set only around disappear(), so it covers the changes made during that call and no others: a
    // change that arrives later, with the page still hidden, goes through modelChanged as usual.
    m_hiding = true;
    m_model->disappear();
    m_hiding = false;
}

// Reached by presses that no child widget has accepted. Taking the focus from the API key field
// also makes the application report a focus change, which is how keyFieldLeft gets called in that
// case.
void TranslationsTab::mousePressEvent(QMouseEvent *event)
{
    // A click on the page itself ends editing of a field.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

void TranslationsTab::rebuildList()
{
    // Remembered so that modelChanged can tell whether the rows on screen still belong to the
    // model's current list.
    m_listToken = m_model->listRefreshToken();
    // takeAt hands over the layout item but not the widget in it, so both are disposed of. The
    // widget goes through deleteLater because the rebuild may have started in that row's own mouse
    // or menu handler; hiding it first keeps it from showing beside its replacement until then.
    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const auto &row : m_model->configRows())
        m_listColumn->addWidget(new ModelListRow(*m_model, row, m_listHolder));
    // Keeps a short list at the top: three rows take 3 × 32 plus 8 of margins, 104 of the 120
    // points, and the stretch takes what is left.
    m_listColumn->addStretch();
}

// Replaces the whole form by one for the current selection. It ends with no section, and m_details
// null, when the selected id is neither a cloud configuration nor the on-device model.
void TranslationsTab::rebuildDetails()
{
    // Must come before the old section goes: the closures point to its labels and fields, and a
    // later refreshDetails would otherwise use deleted widgets.
    m_refreshers.clear();
    if (m_details) {
        // Later: the change may come from a control inside it.
        m_details->hide();
        m_details->deleteLater();
    }
    m_details = nullptr;
    m_detailsFor = m_model->selectedConfigID();
    QWidget *content = nullptr;
    if (const auto config = m_model->selectedCloudConfig())
        content = cloudDetails(*config);
    else if (m_detailsFor == TranslationsTabModel::onDeviceID)
        content = onDeviceDetails();
    if (!content)
        return;
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("translations.details"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(GroupedForm::secondaryLabel(tr("Model Details"), section, 0.85));
    auto *box = new QFrame(section);
    box->setFrameShape(QFrame::StyledPanel);
    auto *boxLayout = new QVBoxLayout(box);
    // The form was built without a parent; adding it to this layout makes the box its owner, so it
    // is deleted together with the section.
    boxLayout->addWidget(content);
    column->addWidget(box);
    m_detailsColumn->addWidget(section);
    m_details = section;
    // Needed for the first display too: the key field, the status and the log are created empty
    // and get their content from their refreshers.
    refreshDetails();
}

void TranslationsTab::refreshDetails()
{
    for (const auto &refresh : m_refreshers)
        refresh();
}

// The switch row shared by the on-device and the cloud form; the two differ only in how the
// default is read and written. Both callbacks are copied into closures that live as long as the
// form, so they must not refer to locals of the caller.
QWidget *TranslationsTab::defaultRow(std::function<bool()> read, std::function<void(bool)> write)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rowLabel(QStringLiteral("star"), tr("Use as default"),
        tipOf(tr("Default Translation Engine"),
            tr("When enabled, new language variants will use this translation engine by default."),
            QStringLiteral("star")),
        row));
    layout->addStretch();
    auto *toggle = new QCheckBox(row);
    toggle->setObjectName(QStringLiteral("translations.useAsDefault"));
    toggle->setAccessibleName(tr("Use as default"));
    layout->addWidget(toggle);
    const auto refresh = [toggle, read] {
        // Without the blocker, setChecked would emit toggled and send the value just read straight
        // back through write.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(read());
    };
    // Sets the first state before toggled is connected, then registers the same closure for later
    // changes, such as another model becoming the default.
    refresh();
    m_refreshers.push_back(refresh);
    // Reads the state back after writing, so the box shows what the model accepted and not merely
    // what was clicked.
    connect(toggle, &QCheckBox::toggled, this, [write, refresh](bool on) {
        write(on);
        refresh(); // turning the on-device switch off leaves it on
    });
    return row;
}

QWidget *TranslationsTab::onDeviceDetails()
{
    auto *details = new QWidget;
    auto *column = new QVBoxLayout(details);
    column->setSpacing(12);
    auto *useAsDefault = defaultRow(
        [this] { return m_model->onDeviceIsDefault(); }, [this](bool on) { m_model->setOnDeviceIsDefault(on); });
    column->addWidget(useAsDefault);
    // Disabling the row widget disables the switch inside it as well. The row stays visible with
    // its state, and the notice takes the place of the usual description.
    if (!m_model->hasOnDeviceTranslator()) {
        useAsDefault->setEnabled(false);
        auto *notice = GroupedForm::secondaryLabel(
            tr("On-device translation is not available on this system: it has no built-in translator. Add a cloud "
               "model with its API key, or translate by hand with the Manual engine when adding a language."),
            details, 0.85);
        notice->setObjectName(QStringLiteral("translations.onDeviceUnavailable"));
        column->addWidget(notice);
        return details;
    }
    column->addWidget(GroupedForm::secondaryLabel(
        tr("On-device translation uses the system's built-in language models, which work completely offline and "
           "provide fast, private translation without sending data to external servers."),
        details, 0.85));
    return details;
}

// Builds the form for one cloud configuration. `initial` supplies the first texts; after that the
// handlers work through the id and ask the model again. The order of the calls is the order on the
// page, and also the order in which the refreshers run.
QWidget *TranslationsTab::cloudDetails(const CloudModelConfig &initial)
{
    const QUuid id = initial.id;
    // The configuration as stored now; the fields edit it in place.
    const auto current = [this, id, initial] { return m_model->cloudConfig(id).value_or(initial); };
    auto *details = new QWidget;
    auto *column = new QVBoxLayout(details);
    column->setSpacing(8);

    // The outer lambda may capture by reference because it is used only during this call; the
    // handler it connects copies `current` and `write`. textEdited fires for the user's typing and
    // not for setText, so filling a field from code writes nothing to the model. Fields made here
    // register no refresher: they keep the text they were built with, plus what the user types.
    const auto textField = [&](const QString &name, const QString &prompt, const QString &value,
                               std::function<void(const CloudModelConfig &, const QString &)> write) {
        auto *field = new QLineEdit(value, details);
        field->setObjectName(QStringLiteral("translations.") + name);
        field->setPlaceholderText(prompt);
        connect(field, &QLineEdit::textEdited, this, [current, write](const QString &text) { write(current(), text); });
        return field;
    };

    auto *descriptionField = textField(QStringLiteral("description"), tr("Description"), initial.name,
        [this](const CloudModelConfig &c, const QString &t) { m_model->setName(c, t); });
    fieldRow(column,
        rowLabel(QStringLiteral("pencil.tip"), tr("Description"),
            tipOf(tr("Description"),
                tr("A short description to help you identify this model configuration (e.g., the account or "
                   "deployment name)."),
                QStringLiteral("pencil.tip")),
            details),
        descriptionField, 280);
    auto *urlField = textField(QStringLiteral("url"), tr("https://..."), initial.baseURL,
        [this](const CloudModelConfig &c, const QString &t) { m_model->setBaseURL(c, t); });
    fieldRow(column,
        rowLabel(QStringLiteral("link"), tr("URL"),
            tipOf(tr("API URL"),
                tr("The URL of your translation API. It is typically your provider's base URL (for example "
                   "https://api.openai.com) or your self-hosted gateway."),
                QStringLiteral("link")),
            details),
        urlField, 360);
    auto *urlError = new QLabel(details);
    urlError->setObjectName(QStringLiteral("translations.urlError"));
    urlError->setWordWrap(true);
    urlError->setStyleSheet(QStringLiteral("color: #d70015;"));
    // Only informs: setBaseURL receives the typed text through the field's other handler whether
    // or not there is a problem. A missing problem hides the label, so it takes no room in the
    // column. It is called once by hand because textEdited does not fire for the text a field
    // starts with.
    const auto showURLProblem = [urlError](const QString &text) {
        const auto problem = CloudEndpoints::baseURLProblem(text);
        urlError->setText(problem.value_or(QString()));
        urlError->setVisible(problem.has_value());
    };
    showURLProblem(initial.baseURL);
    connect(urlField, &QLineEdit::textEdited, urlError, showURLProblem);
    column->addWidget(urlError);

    // The API key: never the stored key, only the mask or what was typed.
    auto *key = new QLineEdit(details);
    key->setObjectName(QStringLiteral("translations.apiKey"));
    key->setEchoMode(QLineEdit::Password);
    key->setFixedHeight(28);
    connect(key, &QLineEdit::textEdited, this,
        [this, current](const QString &text) { m_model->setAPIKeyText(text, current()); });
    // The signal covers the whole application, so both ends are compared with this field. `now` is
    // null when the application loses the focus, which therefore also counts as leaving the field.
    // With `key` as the context object the connection ends when the field is destroyed, so the
    // captured pointer is not used after that.
    connect(qApp, &QApplication::focusChanged, key, [this, key, current](QWidget *old, QWidget *now) {
        if (now == key) {
            m_model->keyFieldFocused(current());
            // The mask goes as the field takes the keyboard: typing after it would store it.
            const QString shown = m_model->apiKeyText(current(), m_model->hasStoredKey(current().id));
            if (key->text() != shown)
                key->setText(shown);
        } else if (old == key)
            m_model->keyFieldLeft(current());
    });
    fieldRow(column,
        rowLabel(QStringLiteral("key"), tr("API Key"),
            tipOf(tr("API Key Security"),
                tr("Stored securely in your Keychain. Used only to contact the provider directly from your machine."),
                QStringLiteral("key")),
            details),
        key, 300);
    m_refreshers.push_back([this, key, current] {
        if (key->hasFocus())
            return; // what the user types stays as typed
        const QString shown = m_model->apiKeyText(current(), m_model->hasStoredKey(current().id));
        // Written only when different, because setText moves the cursor to the end and clears the
        // undo history.
        if (key->text() != shown)
            key->setText(shown);
    });
    column->addWidget(divider(details));
    auto *modelField = textField(QStringLiteral("model"), TranslationsTabModel::modelPrompt(initial.preset),
        initial.model, [this](const CloudModelConfig &c, const QString &t) { m_model->setModel(c, t); });
    fieldRow(column,
        rowLabel(QStringLiteral("cpu"), tr("Model"),
            tipOf(tr("Model Identifier"),
                tr("Enter the exact model name from your provider.\n\nPopular choices:\n• OpenAI: gpt-5.6-terra, "
                   "gpt-5.6-sol, gpt-5.6-luna\n• OpenRouter: openai/gpt-5.6-terra, anthropic/claude-sonnet-5, "
                   "google/gemini-3.5-flash\n• Google Gemini: gemini-3.5-flash, gemini-3.1-pro\n• Anthropic: "
                   "claude-opus-4-8, claude-sonnet-5, claude-haiku-4-5"),
                QStringLiteral("cpu")),
            details),
        modelField, 260);
    column->addWidget(divider(details));
    // A configuration without a header name shows an empty field, and with it the "optional"
    // prompt.
    auto *keyHeaderField
        = textField(QStringLiteral("keyHeader"), tr("optional"), initial.apiKeyHeaderName.value_or(QString()),
            [this](const CloudModelConfig &c, const QString &t) { m_model->setAPIKeyHeaderName(c, t); });
    keyHeaderField->setMinimumWidth(120);
    fieldRow(column,
        rowLabel(QStringLiteral("key.viewfinder"), tr("API Key Header (optional)"),
            tipOf(tr("API Key Header (Optional)"),
                tr("Leave blank to auto-detect. Common values include \"Authorization\", \"x-api-key\", and "
                   "\"x-goog-api-key\"."),
                QStringLiteral("key")),
            details),
        keyHeaderField, 200);

    auto *temperature = new QLineEdit(m_model->temperatureText(initial), details);
    temperature->setObjectName(QStringLiteral("translations.temperature"));
    temperature->setPlaceholderText(QStringLiteral("0.0 - 2.0"));
    connect(temperature, &QLineEdit::textEdited, this,
        [this, current](const QString &text) { m_model->setTemperatureText(text, current()); });
    // Unlike the key field, this one is refreshed even while it has the focus. Typing goes on
    // undisturbed as long as temperatureText gives back what was typed, including an unfinished
    // "0."; any other answer replaces the text and moves the cursor to the end.
    m_refreshers.push_back([this, temperature, current] {
        const QString shown = m_model->temperatureText(current());
        if (temperature->text() != shown)
            temperature->setText(shown);
    });
    fieldRow(column,
        rowLabel(QStringLiteral("brain"), tr("Temperature (optional)"),
            tipOf(tr("Model Temperature"),
                tr("Controls randomness (lower = more literal, higher = more creative).\nSuggested for translation: "
                   "0.0 - 0.3 literal; 0.4 - 0.7 light paraphrasing.\n\nNewer reasoning models set this internally "
                   "and reject custom values:\n• OpenAI GPT-5.6 (Sol, Terra, Luna): not supported\n• Anthropic "
                   "Claude Opus 4.8, Sonnet 5: not supported\n• Google Gemini 3.x: accepted, but defaults "
                   "recommended\n\nOlder models still honor it, like Claude Haiku 4.5, Sonnet 4.6, and Gemini 2.x. "
                   "Leave blank to use the provider default; if a model rejects it, the app retries without it."),
                QStringLiteral("brain")),
            details),
        temperature, 140);

    column->addWidget(defaultRow([this, id] { return m_model->isDefaultCloudConfig(id); },
        [this, id](bool on) { m_model->setCloudConfigDefault(id, on); }));

    // The connection test, its status and the log's menu.
    auto *testRow = new QHBoxLayout;
    auto *test = new QPushButton(tr("Test Connection"), details);
    test->setObjectName(QStringLiteral("translations.testConnection"));
    auto *testBusy = ButtonBusyIndicator::attach(test);
    // The configuration is fetched at the click, so the test uses the edits stored up to that
    // moment.
    connect(test, &QPushButton::clicked, this, [this, current] { m_model->testConnection(current()); });
    testRow->addWidget(test);
    // The status: a dot of its colour, then its word in the secondary caption.
    auto *status = new QWidget(details);
    status->setObjectName(QStringLiteral("translations.status"));
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    auto *dot = new StatusDot(status);
    statusRow->addWidget(dot, 0, Qt::AlignVCenter);
    auto *word = new QLabel(status);
    word->setObjectName(QStringLiteral("translations.statusWord"));
    word->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(word, TextStyles::Style::caption);
    statusRow->addWidget(word);
    testRow->addWidget(status);
    testRow->addStretch();
    auto *logMenuButton
        = symbolMenuButton(QStringLiteral("translations.logMenu"), QStringLiteral("ellipsis.circle"), 14, details);
    auto *logMenu = new QMenu(logMenuButton);
    logMenu->setToolTipsVisible(true);
    // Copying is a service of the host and may be absent; the entry then does nothing.
    QAction *copy = logMenu->addAction(tr("Copy to Clipboard"), this, [this] {
        if (m_services.copyText)
            m_services.copyText(m_model->statusLogText());
    });
    copy->setToolTip(tr("Copy the status log text to the clipboard"));
    QAction *clear = logMenu->addAction(tr("Clear log"), this, [this] { m_model->clearStatusLog(); });
    logMenuButton->setMenu(logMenu);
    testRow->addWidget(logMenuButton);
    column->addLayout(testRow);
    // Status and busy state are asked for this configuration's id, but the log is asked for
    // without one: the two log entries are enabled by whatever the log holds, whichever model was
    // tested.
    m_refreshers.push_back([this, id, testBusy, status, dot, word, copy, clear] {
        using S = TranslationsTabModel::SimpleStatus;
        const S now = m_model->status(id);
        // The running state takes the palette's highlight and so follows the theme; success and
        // failure have fixed colours, and whatever else the status may be falls through to grey.
        dot->setColor(now == S::success ? QColor(52, 199, 89)
                : now == S::failure     ? QColor(255, 59, 48)
                : now == S::testing     ? dot->palette().color(QPalette::Highlight)
                                        : QColor(142, 142, 147));
        word->setText(TranslationsTabModel::word(now));
        status->setAccessibleName(tr("Status ") + TranslationsTabModel::word(now));
        testBusy->show(m_model->isTesting(id), tr("Test Connection"));
        const bool hasLog = !m_model->statusLog().isEmpty();
        copy->setEnabled(hasLog);
        clear->setEnabled(hasLog);
    });

    column->addWidget(statusLogBox());
    return details;
}

// Builds an empty scrolling box and leaves its lines to a refresher, so nothing appears in it
// until refreshDetails runs. The caller's layout gives it a parent.
QWidget *TranslationsTab::statusLogBox()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("translations.statusLog"));
    scroll->setFixedHeight(110);
    scroll->setWidgetResizable(true);
    auto *holder = new QWidget;
    auto *lines = new QVBoxLayout(holder);
    lines->setContentsMargins(8, 6, 8, 6);
    lines->setSpacing(6);
    scroll->setWidget(holder);
    const QFont mono = TextStyles::monospaced(TextStyles::Style::caption, font());
    const QFont smallMono = TextStyles::monospaced(TextStyles::Style::caption2, font());
    // What the box last showed: the number of entries and the id of the first. A size of -1
    // matches no log, so the first refresh fills the box even when the log is empty and the pair
    // is (0, null id). It is shared so that the value outlives each run of the closure. Later
    // refreshes with the same pair return early, which spares rebuilding the labels on unrelated
    // changes.
    auto shownTop = std::make_shared<std::pair<qsizetype, QUuid>>(-1, QUuid());
    m_refreshers.push_back([this, holder, lines, mono, smallMono, shownTop] {
        const auto &log = m_model->statusLog();
        const std::pair<qsizetype, QUuid> top(log.size(), log.isEmpty() ? QUuid() : log.front().id);
        if (*shownTop == top)
            return;
        *shownTop = top;
        // Each line is a row layout: its labels go with it, or they stay drawn where they were.
        const std::function<void(QLayout *)> clear = [&clear](QLayout *layout) {
            // Labels are deleted at once, while a nested row layout is only emptied by the
            // recursion: for such an item, layout() is the item itself, so the delete at the end
            // of the loop frees it exactly once. The closing stretch has neither widget nor layout
            // and is simply deleted.
            while (QLayoutItem *item = layout->takeAt(0)) {
                if (QWidget *widget = item->widget())
                    delete widget;
                else if (QLayout *inner = item->layout())
                    clear(inner);
                delete item;
            }
        };
        clear(lines);
        // Adds one row: the wrapping text takes the width, and the time, if given, stays at the
        // top right, level with the first line of a longer message. An empty time adds no second
        // label, as with the two hints for an empty log.
        const auto addLine = [&](const QString &text, const QString &time, bool secondary) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *label = new QLabel(text, holder);
            // A log line may quote the server's reply.
            label->setTextFormat(Qt::PlainText);
            label->setFont(mono);
            label->setWordWrap(true);
            if (secondary)
                label->setForegroundRole(QPalette::PlaceholderText);
            row->addWidget(label, 1);
            if (!time.isEmpty()) {
                auto *when = new QLabel(time, holder);
                when->setFont(smallMono);
                when->setForegroundRole(QPalette::PlaceholderText);
                row->addWidget(when, 0, Qt::AlignTop);
            }
            lines->addLayout(row);
        };
        if (m_model->statusLog().isEmpty()) {
            addLine(tr("No test results yet"), {}, true);
            addLine(tr("Click “Test Connection” to run a quick check. Results will appear here."), {}, true);
        }
        for (const auto &entry : m_model->statusLog())
            addLine(entry.text, TranslationsTabModel::formatStatusTime(entry.date), false);
        // Keeps a few lines at the top of the box. It is added anew on each fill because clear
        // removed the previous one with the rows.
        lines->addStretch();
    });
    return scroll;
}
