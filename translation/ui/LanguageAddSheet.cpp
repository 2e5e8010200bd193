/*
 * Builds the sheet for choosing languages to add and the engine that translates them. Search text,
 * engine choice and row taps go into m_model first, then refresh() reads the titles, button states
 * and rows back from it, so the widgets decide nothing themselves. Changes the model reports on
 * its own, such as late answers, arrive through its change callback and are gathered into a queued
 * refresh. Row widgets are made on first need, kept in m_rows by language code and refilled with
 * setRow(). The constructor picks the default engine before filling the picker, and the first show
 * starts the availability load.
 */
#include "translation/ui/LanguageAddSheet.h"

#include "canvas/reads/LanguageLayerManager.h"
#include "platform/Observation.h"
#include "platform/OnDeviceTranslation.h"
#include "translation/ui/FlagImageView.h"
#include "ui/GMTooltip.h"
#include "ui/InkButtonStyle.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SettingsRouter.h"
#include "ui/SymbolIcon.h"
#include "ui/UiServices.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

using Row = LanguageAddSheetModel::Row;
using RowStatus = LanguageAddSheetModel::RowStatus;
using Selection = LanguageAddSheetModel::ModelSelection;

// Scales the alpha the placeholder colour already has instead of replacing it: a theme colour at
// 0.5 asked for with 0.7 comes out at 0.35.
QColor addSheetSecondary(const QWidget &widget, qreal alpha = 1)
{
    QColor color = widget.palette().color(QPalette::PlaceholderText);
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// The side sets the size of the picture alone; the label stays 24 wide, the same as the mark
// column of the rows.
QLabel *addSheetSymbol(const QString &name, int side, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(SymbolIcon::icon(name).pixmap(side, side));
    label->setFixedWidth(24);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Two one-pixel rules, dark over light.
class AddSheetDivider : public QWidget
{
public:
    // The height of 2 matches the two one-pixel rectangles that paintEvent fills; change them
    // together.
    explicit AddSheetDivider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(2);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = InkButtonStyle::isDark(palette());
        QPainter painter(this);
        // The alphas are truncated to whole steps: 0.24 gives 61 and 0.1 gives 25 here, 0.08 gives
        // 20 and 0.75 gives 191 for the light rule below. The dark theme strengthens the dark rule
        // and weakens the light one.
        painter.fillRect(QRect(0, 0, width(), 1), QColor(0, 0, 0, int(255 * (dark ? 0.24 : 0.1))));
        painter.fillRect(QRect(0, 1, width(), 1), QColor(255, 255, 255, int(255 * (dark ? 0.08 : 0.75))));
    }
};

} // namespace

// One candidate language: the mark, the flag, the name over the code, and the status.
class LanguageRowView : public QWidget
{
public:
    // Builds the widgets without content; setRow() must follow before the row means anything.
    // Either callback may be empty, since both are tested before they are called.
    LanguageRowView(
        std::function<void(const QString &)> onTap, std::function<void(const QString &)> onDownload, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
        , m_onDownload(std::move(onDownload))
    {
        // Makes Qt repaint the row when the pointer enters or leaves, which the hover tint in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        // Rows keep their height; the list scrolls.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 6, 12, 6);
        layout->setSpacing(12);
        m_mark = new QLabel(this);
        m_mark->setFixedWidth(24);
        m_mark->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_mark);
        m_flag = new FlagImageView(QString(), 24, this);
        layout->addWidget(m_flag);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_name = new QLabel(this);
        m_code = new QLabel(this);
        // Without this QLabel guesses the format, and a name containing markup characters could be
        // laid out as rich text.
        m_name->setTextFormat(Qt::PlainText);
        m_code->setTextFormat(Qt::PlainText);
        QFont small = m_code->font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        m_code->setFont(small);
        texts->addWidget(m_name);
        texts->addWidget(m_code);
        layout->addLayout(texts);
        layout->addStretch(1);
        auto *status = new QWidget(this);
        status->setObjectName(QStringLiteral("languageAddSheet.rowStatusBox"));
        // A fixed width keeps the space for the names the same whether the box holds a short word,
        // the spinner or the button.
        status->setFixedWidth(90);
        // Runs from 0 to 1 and drives the opacity of the status box. It is started by setRow()
        // alone, so until then the box stays at the full opacity set below.
        m_statusFade = new QVariantAnimation(this);
        m_statusFade->setDuration(200);
        m_statusFade->setEasingCurve(QEasingCurve::InOutQuad);
        m_statusFade->setStartValue(0.0);
        m_statusFade->setEndValue(1.0);
        // The effect sits on the box, not on one child, so spinner, text and button fade as one.
        // The box takes ownership of it.
        auto *opacity = new QGraphicsOpacityEffect(status);
        opacity->setOpacity(1);
        status->setGraphicsEffect(opacity);
        connect(m_statusFade, &QVariantAnimation::valueChanged, opacity,
            [opacity](const QVariant &value) { opacity->setOpacity(value.toDouble()); });
        auto *statusLayout = new QHBoxLayout(status);
        statusLayout->setContentsMargins(0, 0, 0, 0);
        statusLayout->setSpacing(4);
        statusLayout->addStretch(1);
        m_spinner = new QProgressBar(status);
        // An empty range turns the bar into a busy indicator, as no progress figure is available
        // to this row.
        m_spinner->setRange(0, 0);
        m_spinner->setFixedSize(16, 8);
        m_spinner->setTextVisible(false);
        RichTipModifier::attach(m_spinner,
            RichTipContent {
                LanguageAddSheet::tr("Downloading the on-device language pack. This continues in the background.") });
        statusLayout->addWidget(m_spinner);
        m_status = new QLabel(status);
        m_status->setObjectName(QStringLiteral("languageAddSheet.rowStatus"));
        QFont caption = m_status->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        m_status->setFont(caption);
        statusLayout->addWidget(m_status);
        m_download = new QPushButton(LanguageAddSheet::tr("Download"), status);
        m_download->setObjectName(QStringLiteral("languageAddSheet.download"));
        m_download->setFont(caption);
        // Reads m_row at click time, so the answer follows the latest setRow() and not the state
        // in which the button was built.
        connect(m_download, &QPushButton::clicked, this, [this] {
            if (m_row.hasDownload && m_onDownload)
                m_onDownload(m_row.code);
        });
        statusLayout->addWidget(m_download);
        layout->addWidget(status);
    }

    // Runs for each visible row on every redraw of the list, so repeating it with the same data
    // must change nothing visible. The row is stored first because painting, taps and the download
    // button all read m_row.
    void setRow(const Row &row)
    {
        m_row = row;
        setObjectName(QStringLiteral("languageAddSheet.row.") + row.code);
        const bool disabled = row.isDisabled();
        // Already added wins over selected: a language that is both gets the seal, not the
        // selection circle. The colour below is chosen in the same order.
        const QString mark = row.isAlreadyAdded ? QStringLiteral("checkmark.seal.fill")
            : row.isSelected                    ? QStringLiteral("checkmark.circle.fill")
                                                : QStringLiteral("circle");
        const QColor markColor = row.isAlreadyAdded ? QColor(52, 199, 89)
            : row.isSelected                        ? QColor(0, 122, 255)
                                                    : addSheetSecondary(*this);
        QPixmap pixmap = SymbolIcon::icon(mark, markColor).pixmap(16, 16);
        // Redraws the mark at 40 percent onto a transparent pixmap. The painter is ended before
        // the result is assigned, because a pixmap should not be shared while it is being painted
        // on.
        if (disabled && !pixmap.isNull()) {
            QPixmap faded(pixmap.size());
            faded.fill(Qt::transparent);
            QPainter painter(&faded);
            painter.setOpacity(0.4);
            painter.drawPixmap(0, 0, pixmap);
            painter.end();
            pixmap = faded;
        }
        m_mark->setPixmap(pixmap);
        m_mark->setAccessibleName(mark);
        m_flag->setCode(row.code);
        m_name->setText(row.displayName);
        QPalette names = m_name->palette();
        // The normal colour comes from the row's palette and not from the label's, which may still
        // hold the faded colour of an earlier call; so a row that becomes enabled again gets its
        // full colour back.
        names.setColor(
            QPalette::WindowText, disabled ? addSheetSecondary(*this, 0.5) : palette().color(QPalette::WindowText));
        m_name->setPalette(names);
        m_code->setText(row.code.toLower());
        QPalette codes = m_code->palette();
        codes.setColor(QPalette::WindowText, addSheetSecondary(*this, disabled ? 0.35 : 0.7));
        m_code->setPalette(codes);
        const auto status = row.status();
        // A download starting or ending fades the new status in.
        const bool downloading = status == RowStatus::downloading;
        // Compares whether the old and the new status are downloading, so it must run before
        // m_shownStatus is overwritten. From download to downloading the two sides differ and the
        // fade starts; from ready to added both are false and the text just changes. The first
        // call has no earlier status and never fades.
        if (m_shownStatus && (*m_shownStatus == RowStatus::downloading) != downloading
            && !UiServices::isMotionReduced())
            m_statusFade->start();
        m_shownStatus = status;
        m_spinner->setVisible(downloading);
        // Button and text exclude each other: the button already reads "Download", so the label
        // with the same word is hidden then. While downloading, the label stands beside the
        // spinner.
        m_download->setVisible(status == RowStatus::download);
        m_status->setVisible(status != RowStatus::download);
        m_status->setText(LanguageAddSheet::statusText(status));
        update();
    }
    [[nodiscard]] const Row &row() const { return m_row; }

protected:
    // Acts on release inside the row, so dragging off before letting go cancels the tap. Clicks on
    // the download button are taken by the button and do not toggle the selection.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_row.isDisabled()
            && m_onTap)
            m_onTap(m_row.code);
    }
    void paintEvent(QPaintEvent *) override
    {
        // Selection beats hover, and a disabled row gets neither tint. An alpha of 26 out of 255
        // is about a tenth.
        QColor fill = Qt::transparent;
        if (m_row.isSelected && !m_row.isDisabled())
            fill = QColor(0, 122, 255, 26);
        else if (underMouse() && !m_row.isDisabled())
            fill = addSheetSecondary(*this, 0.05);
        if (fill.alpha() == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    std::function<void(const QString &)> m_onTap;
    std::function<void(const QString &)> m_onDownload;
    Row m_row;
    QLabel *m_mark = nullptr;
    FlagImageView *m_flag = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_code = nullptr;
    QProgressBar *m_spinner = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_download = nullptr;
    QVariantAnimation *m_statusFade = nullptr;
    // Empty until the first setRow(), which is how a first filling is told from a change of
    // status.
    std::optional<RowStatus> m_shownStatus;
};

// The services are needed twice: copied for the sheet, then moved into the model. Members are
// initialised in the order of their declaration, so m_services has to be declared ahead of m_model
// or it would copy an emptied parameter.
LanguageAddSheet::LanguageAddSheet(LanguageAddSheetModel::Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_model(std::move(services))
{
    setObjectName(QStringLiteral("studio.languageAddSheet"));
    setFixedWidth(440);
    setMinimumHeight(360);
    setMaximumHeight(650);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    header->setSpacing(8);
    auto *title = new QLabel(tr("Add Localization"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    auto *info = new QLabel(this);
    info->setObjectName(QStringLiteral("languageAddSheet.info"));
    info->setPixmap(SymbolIcon::icon(QStringLiteral("info.circle")).pixmap(14, 14));
    GMTooltip::Config tip;
    tip.title = tr("About Language Selection");
    tip.message = tr("Select languages to add localized variations of your screenshots. Choose a translation engine "
                     "to automatically translate text layers, or use Manual mode to translate yourself.");
    tip.preferredEdge = Qt::BottomEdge;
    tip.hoverDelay = 0.1;
    tip.maxWidth = 340;
    tip.sticky = true;
    GMTooltip::attach(info, tip);
    header->addWidget(info);
    header->addStretch(1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("languageAddSheet.close"));
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill")));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(28, 28);
    close->setAutoRaise(true);
    close->setAccessibleName(tr("Close"));
    close->setToolTip(tr("Close"));
    // The sheet does not hide or delete itself; closing is left to the owner's callback, and
    // without one the button does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_services.onClose)
            m_services.onClose();
    });
    // Escape clicks the close button, so both share one path. The context lets it work while a
    // child such as the search field has the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, close, &QToolButton::click);
    header->addWidget(close);
    layout->addLayout(header);

    // Wraps a widget in a layout of its own to give it margins; the horizontal value serves both
    // sides. The returned layout has no parent, so the caller must add it to another layout.
    const auto inset = [](QWidget *widget, int horizontal, int top, int bottom) {
        auto *box = new QVBoxLayout;
        box->setContentsMargins(horizontal, top, horizontal, bottom);
        box->addWidget(widget);
        return box;
    };
    layout->addLayout(inset(new AddSheetDivider(this), 20, 0, 0));

    auto *engine = new QWidget(this);
    auto *engineLayout = new QVBoxLayout(engine);
    engineLayout->setContentsMargins(20, 12, 20, 12);
    engineLayout->setSpacing(12);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(12);
    auto *translateWith = new QLabel(tr("Translate with:"), engine);
    pickerRow->addWidget(translateWith);
    m_enginePicker = new QComboBox(engine);
    m_enginePicker->setObjectName(QStringLiteral("languageAddSheet.enginePicker"));
    m_enginePicker->setAccessibleName(tr("Translation Engine"));
    m_enginePicker->setFixedWidth(200);
    pickerRow->addWidget(m_enginePicker);
    pickerRow->addStretch(1);
    engineLayout->addLayout(pickerRow);
    m_apiKeyNotice = new QWidget(engine);
    m_apiKeyNotice->setObjectName(QStringLiteral("languageAddSheet.apiKeyNotice"));
    // A plain QWidget does not paint its palette's window colour by itself; without this the blue
    // tint set below would not appear.
    m_apiKeyNotice->setAutoFillBackground(true);
    QPalette noticePalette = m_apiKeyNotice->palette();
    noticePalette.setColor(QPalette::Window, QColor(0, 122, 255, 26));
    m_apiKeyNotice->setPalette(noticePalette);
    auto *notice = new QHBoxLayout(m_apiKeyNotice);
    notice->setContentsMargins(12, 12, 12, 12);
    notice->setSpacing(12);
    notice->addWidget(addSheetSymbol(QStringLiteral("key"), 18, m_apiKeyNotice));
    auto *noticeTexts = new QVBoxLayout;
    noticeTexts->setSpacing(2);
    noticeTexts->addWidget(new QLabel(tr("API Key Required"), m_apiKeyNotice));
    noticeTexts->addWidget(new QLabel(tr("Add your API key to enable cloud translations."), m_apiKeyNotice));
    notice->addLayout(noticeTexts);
    notice->addStretch(1);
    auto *addKey = new QPushButton(tr("Add Key"), m_apiKeyNotice);
    addKey->setObjectName(QStringLiteral("languageAddSheet.addKey"));
    InkButtonStyle::apply(addKey, InkButtonStyle::ControlSize::Small);
    connect(addKey, &QPushButton::clicked, this, &LanguageAddSheet::openTranslationSettings);
    notice->addWidget(addKey);
    engineLayout->addWidget(m_apiKeyNotice);
    layout->addWidget(engine);
    layout->addLayout(inset(new AddSheetDivider(this), 20, 0, 0));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("languageAddSheet.search"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(SymbolIcon::icon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    // Also fires for the clear button. The model must have the new query before refresh() asks it
    // for the visible codes.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.setQuery(text);
        refresh();
    });
    layout->addLayout(inset(m_search, 20, 12, 0));

    // The order of the pages matters: loading is 0, the empty text 1 and the scrolled rows 2.
    // refresh() and refreshRows() switch by these numbers.
    m_listRegion = new QStackedWidget(this);
    m_listRegion->setObjectName(QStringLiteral("languageAddSheet.list"));
    auto *loading = new QLabel(tr("Loading languages..."), m_listRegion);
    loading->setObjectName(QStringLiteral("languageAddSheet.loading"));
    loading->setAlignment(Qt::AlignCenter);
    m_listRegion->addWidget(loading);
    m_emptyText = new QLabel(m_listRegion);
    m_emptyText->setObjectName(QStringLiteral("languageAddSheet.empty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_listRegion->addWidget(m_emptyText);
    auto *scroll = new QScrollArea(m_listRegion);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rowsHolder = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsHolder);
    m_rowsLayout->setContentsMargins(0, 4, 0, 4);
    m_rowsLayout->setSpacing(2);
    // The stretch at the end keeps a short list at the top. refreshRows() takes it out with the
    // rows and adds a new one after them.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(m_rowsHolder);
    m_listRegion->addWidget(scroll);
    // The list carries the stretch factor, so it takes up the height left between the sheet's
    // minimum of 360 and maximum of 650.
    layout->addLayout(inset(m_listRegion, 20, 8, 0), 1);
    layout->addLayout(inset(new AddSheetDivider(this), 20, 0, 0));

    m_addButton = new QPushButton(this);
    m_addButton->setObjectName(QStringLiteral("languageAddSheet.addButton"));
    m_addButton->setMinimumHeight(32);
    m_addButton->setDefault(true);
    InkButtonStyle::apply(m_addButton, InkButtonStyle::ControlSize::Large);
    // Asks the model again, because the enabled state dates from the last refresh and the model
    // may have changed while a queued one was still waiting.
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        if (m_model.canAdd())
            m_model.addSelectedLanguages();
    });
    // A default button answers Return through its QDialog, and this sheet is a plain QWidget, so
    // the key gets its own shortcut. It respects the button's enabled state.
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    connect(enter, &QShortcut::activated, m_addButton, [this] {
        if (m_addButton->isEnabled())
            m_addButton->click();
    });
    layout->addLayout(inset(m_addButton, 20, 16, 16));

    // The callbacks below hold this guarded pointer instead of a bare one, so a call that comes
    // after the sheet is gone does nothing.
    const QPointer<LanguageAddSheet> self(this);
    m_model.setOnChange([self] {
        // Answers may arrive while the model is being told something else: redraw once, later.
        if (self)
            self->m_queuedRefresh.request();
    });
    // The order counts: the default must be chosen before rebuildEngineChoices() looks for the
    // entry to mark as current, and the handler is connected after both, so filling the picker is
    // not taken for a choice by the user.
    m_model.applyDefaultModelSelection();
    rebuildEngineChoices();
    // An index below zero means that the picker has no current entry. Otherwise the entry's kind
    // is in the first user role and the configuration's identifier in the next; the identifier is
    // null for on-device and manual, and is used for cloud alone.
    connect(m_enginePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const auto kind = Selection::Kind(m_enginePicker->itemData(index, Qt::UserRole).toInt());
        const QUuid id = m_enginePicker->itemData(index, Qt::UserRole + 1).toUuid();
        m_model.setSelectedModel(kind == Selection::Kind::cloud ? Selection::cloud(id)
                : kind == Selection::Kind::manual               ? Selection::manual()
                                                                : Selection::apple());
        refresh();
    });
    // The manager is optional. Without it the sheet works the same but does not reload
    // availability when the base language changes.
    if (m_services.languageManager) {
        // A new source changes which languages each engine reaches.
        m_baseLanguageWatch = m_services.languageManager->registrar().observe(
            { "baseLanguageCode" }, [self](ObservationKey, ObservationRegistrar::Phase phase) {
                // Waits for the phase after the write, so that the reload sees the new language
                // and not the old one.
                if (self && phase == ObservationRegistrar::Phase::DidSet)
                    self->m_model.loadAvailability();
            });
    }
    // Fills in texts, button state and list page before the sheet is first shown; the availability
    // load itself waits for showEvent().
    refresh();
}

// Members are destroyed after this body, while the guarded pointer is still set, as QObject clears
// it later. Without detaching, a change reported during the model's teardown could reach a queued
// refresh that is already destroyed.
LanguageAddSheet::~LanguageAddSheet()
{
    m_model.setOnChange({});
}

// Has no default case, so the compiler can warn about a status added later. Ready leaves the
// switch and shares the final return, which also covers a value outside the list.
QString LanguageAddSheet::statusText(LanguageAddSheetModel::RowStatus status)
{
    switch (status) {
    case RowStatus::added:
        return tr("Added");
    case RowStatus::cloudOnly:
        return tr("Cloud only");
    case RowStatus::downloading:
        return tr("Downloading");
    case RowStatus::download:
        return tr("Download");
    case RowStatus::ready:
        break;
    }
    return tr("Ready");
}

// Takes the number of candidates, not of matches, so the prompt does not shrink with the search:
// 40 candidates give "Search 40 languages...".
QString LanguageAddSheet::searchPrompt(qsizetype candidates)
{
    return tr("Search %1 languages...").arg(candidates);
}

// Focus and availability load belong to the first show; showing the sheet again leaves the user's
// focus and the loaded state alone.
void LanguageAddSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_search->setFocus();
    m_model.loadAvailability();
}

// Clearing and filling change the current index, and once the handler is connected each change
// would overwrite the model's selection. The blocker prevents that until the function returns.
void LanguageAddSheet::rebuildEngineChoices()
{
    const QSignalBlocker blocker(m_enginePicker);
    m_enginePicker->clear();
    // The first item added to an empty combo box becomes current by itself, so the on-device entry
    // stays shown if no entry matches the model. Identifiers are compared for cloud alone, as the
    // other kinds have one entry each. With two configurations and the second one chosen, the
    // entries are on-device 0, clouds 1 and 2, manual 3, and index 2 becomes current.
    const auto add = [this](const QString &title, Selection::Kind kind, const QUuid &id) {
        m_enginePicker->addItem(title);
        const int index = m_enginePicker->count() - 1;
        m_enginePicker->setItemData(index, int(kind), Qt::UserRole);
        m_enginePicker->setItemData(index, id, Qt::UserRole + 1);
        const auto &chosen = m_model.selectedModel();
        if (chosen.kind == kind && (kind != Selection::Kind::cloud || chosen.cloudConfigID == id))
            m_enginePicker->setCurrentIndex(index);
    };
    // On-device translation stays in the list even when the system lacks it; just its title says
    // so.
    const bool onDevice = m_services.onDevice && m_services.onDevice->exists();
    add(onDevice ? tr("On-device") : tr("On-device (not available on this system)"), Selection::Kind::apple, {});
    for (const auto &config : m_services.settings.cloudConfigs)
        add(config.name, Selection::Kind::cloud, config.id);
    add(tr("Manual"), Selection::Kind::manual, {});
}

// Copies the model's state into the widgets and never changes the model, so it can be called at
// any time. While the model is loading the rows are left as they are, hidden behind the loading
// page.
void LanguageAddSheet::refresh()
{
    m_search->setPlaceholderText(searchPrompt(m_model.candidateCodes().size()));
    m_apiKeyNotice->setVisible(m_model.isAPIKeyMissing());
    m_addButton->setText(m_model.addButtonTitle());
    m_addButton->setEnabled(m_model.canAdd());
    if (m_model.isLoading()) {
        m_listRegion->setCurrentIndex(0);
        return;
    }
    refreshRows();
}

// Works in two steps: the layout is redone when the list of codes differs from the one last laid
// out, then the content of each visible row is refilled. An empty result returns before
// m_shownCodes changes, so clearing a search that matched nothing finds the old layout still
// valid.
void LanguageAddSheet::refreshRows()
{
    const QStringList codes = m_model.visibleCodes();
    if (codes.isEmpty()) {
        m_emptyText->setText(m_model.query().isEmpty() ? tr("No languages available") : tr("No matching languages"));
        m_listRegion->setCurrentIndex(1);
        return;
    }
    m_listRegion->setCurrentIndex(2);
    // With de, es and fr shown and a search that leaves es, all three are hidden and then es alone
    // is laid out and shown again.
    if (codes != m_shownCodes) {
        for (LanguageRowView *row : std::as_const(m_rows))
            row->hide();
        // Rows stay built for the whole sheet; the search only reorders and hides them.
        while (m_rowsLayout->count() > 0)
            delete m_rowsLayout->takeAt(0);
        for (const QString &code : codes) {
            // A new code inserts a null pointer here, and the reference lets the widget made below
            // be stored straight into that slot.
            LanguageRowView *&row = m_rows[code];
            if (!row) {
                // A tap redraws at once, while the download handler leaves that to the model's
                // change callback. The holder is the parent and owns the row, so taking a row out
                // of the layout does not destroy it.
                row = new LanguageRowView(
                    [this](const QString &tapped) {
                        m_model.toggleSelection(tapped);
                        refresh();
                    },
                    [this](const QString &wanted) { m_model.startPackDownload(wanted); }, m_rowsHolder);
            }
            m_rowsLayout->addWidget(row);
            row->show();
        }
        m_rowsLayout->addStretch(1);
        m_shownCodes = codes;
    }
    // Runs even when the codes are unchanged, since selection or download state may differ. The
    // lookup cannot miss: each code here was given a widget when this list was laid out.
    for (const QString &code : codes)
        m_rows.value(code)->setRow(m_model.row(code));
}

// Closes the sheet before the settings open. After the callback just the shared router is used and
// no member of the sheet, so the owner may dispose of the sheet in it.
void LanguageAddSheet::openTranslationSettings()
{
    if (m_services.onClose)
        m_services.onClose();
    SettingsRouter::shared().open(SettingsRouter::Tab::translations);
}
