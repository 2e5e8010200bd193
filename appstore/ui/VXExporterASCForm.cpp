/*
 * Lays out the upload form once and then keeps it current through refresh, which copies labels,
 * flags and warnings from the VXExporterASC sheet into the widgets. The sheet decides what is
 * allowed and what is shown; clicks and menu choices are passed to it and not applied to the
 * widgets here. Changes in the sheet, the account settings and the stored texts all end in
 * queueRefresh, which requests a new pass. The menus are left out of that pass: each one is filled
 * from the sheet when it is about to open.
 */
#include "appstore/ui/VXExporterASCForm.h"

#include "appstore/ASCAppCatalogLoader.h"
#include "appstore/AppASCSettings.h"
#include "appstore/VXExporterASC.h"
#include "appstore/ui/PublishCallToAction.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ui/export/ExportSheetDivider.h"
#include "canvas/ui/export/VXPreviewPane.h"
#include "ui/FadeVisibility.h"
#include "ui/GMInfoTooltip.h"
#include "ui/InkButtonStyle.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor connectedGreen(52, 199, 89);
const QColor warningOrange(255, 149, 0);

// Makes the font smaller but not below 7 points: 13 becomes 11.5, and 8 becomes 7 instead of 6.5.
// A font sized in pixels reports -1 as its point size and so comes out at 7 too.
QFont captionFont(const QFont &base, double smaller = 1.5)
{
    QFont font = base;
    font.setPointSizeF(std::max(font.pointSizeF() - smaller, 7.0));
    return font;
}

QLabel *caption(const QString &text, QWidget *parent, const QString &objectName = {})
{
    auto *label = new QLabel(text, parent);
    label->setFont(captionFont(label->font()));
    // A palette role instead of a fixed colour, so captions follow the palette of the widget they
    // are in.
    label->setForegroundRole(QPalette::PlaceholderText);
    // Captions name boards, languages and texts from the document.
    label->setTextFormat(Qt::PlainText);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

// A row's symbol in its 20-point frame; the version row's and the iPhone-size warning's are
// secondary, the others primary.
QLabel *symbol(const QString &name, QWidget *parent, bool secondary = false)
{
    auto *label = new QLabel(parent);
    // The name comes from the symbol, not from the row, so rows with the same symbol share it. The
    // warning triangle occurs several times in the form.
    label->setObjectName(QStringLiteral("publishSheet.symbol.") + name);
    label->setPixmap((secondary ? SymbolIcon::secondaryIcon(name) : SymbolIcon::icon(name)).pixmap(16, 16));
    label->setFixedWidth(20);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QProgressBar *smallSpinner(QWidget *parent)
{
    auto *spinner = new QProgressBar(parent);
    // An empty range puts the bar in its busy state, which moves without showing a share done.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(24, 6);
    return spinner;
}

QWidget *divider(QWidget *parent)
{
    return new ExportSheetDivider(parent);
}

// A warning under a form row: the triangle, then a caption that wraps; the caption is
// named `name` + "Text".
std::pair<QWidget *, QLabel *> warningRow(const QString &name, QWidget *parent)
{
    // Starts hidden or shown as the caller decides; the pair gives it the row to show or hide and
    // the label to fill.
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    // The indent of 28 is the 20-point symbol frame plus the spacing of 8 in formRow, so the
    // triangle starts where the titles above it do.
    layout->setContentsMargins(28, 0, 0, 0);
    layout->addWidget(symbol(QStringLiteral("exclamationmark.triangle"), row), 0, Qt::AlignTop);
    auto *text = caption(QString(), row, name + QStringLiteral("Text"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return { row, text };
}

} // namespace

VXExporterASCForm::VXExporterASCForm(
    std::shared_ptr<VXExporterASC> sheet, std::shared_ptr<VXPreviewPaneViewModel> previewModel, QWidget *parent)
    : QWidget(parent)
    , m_sheet(std::move(sheet))
{
    setObjectName(QStringLiteral("publishSheet.form"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *main = new QHBoxLayout;
    main->setContentsMargins(0, 16, 0, 16);
    main->setSpacing(16);
    if (previewModel) {
        // The pane's callbacks hold the sheet weakly because the sheet's state in turn stores a
        // cancel function that comes from the pane. Shared pointers here would let the two keep
        // each other alive.
        const std::weak_ptr<VXExporterASC> weak = m_sheet;
        // Joins the artboards of the target languages into one list, in the order of
        // targetLocaleKeys. The flag chooses between the full upload preview and the limited one.
        // Once the sheet is gone the list is empty.
        const auto previewed = [weak](bool spanning) {
            VXPreviewPaneViewModel::Artboards list;
            const auto sheet = weak.lock();
            if (!sheet)
                return list;
            for (const auto &key : sheet->targetLocaleKeys()) {
                const auto part
                    = spanning ? sheet->uploadPreviewArtboards(key) : sheet->limitedUploadPreviewArtboards(key);
                for (const auto &artboard : part)
                    list.append(artboard);
            }
            return list;
        };
        // Exists only when a preview model was passed in, which is why refresh tests m_pane before
        // using it.
        m_pane = new VXPreviewPane(
            std::move(previewModel), [previewed] { return previewed(false); }, VXPreviewSettings { true, true, 200 },
            [previewed] { return previewed(true); }, false,
            [weak](std::function<void()> cancel) {
                // The cancel function is handed to the sheet, so a render in progress can be ended
                // from there without knowing the pane.
                if (const auto sheet = weak.lock())
                    sheet->state().cancelPreviewRender.replace(std::move(cancel));
            },
            this);
        main->addWidget(m_pane);
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        main->addWidget(line);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("publishSheet.options"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget(scroll);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(16);
    // This call and buildFormColumn create most of the widgets refresh writes to, so both have to
    // run before track at the end of the constructor.
    columnLayout->addWidget(buildAccountBox());
    auto *options = new QGroupBox(QStringLiteral("Options"), column);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(buildFormColumn());
    columnLayout->addWidget(options);
    columnLayout->addStretch();
    scroll->setWidget(column);
    main->addWidget(scroll, 1);
    layout->addLayout(main, 1);
    layout->addWidget(divider(this));

    m_publishButton = new QPushButton(this);
    m_publishButton->setObjectName(QStringLiteral("publishSheet.publishButton"));
    m_publishButton->setMinimumHeight(32);
    m_publishButton->setDefault(true);
    m_publishButton->setAutoDefault(true);
    InkButtonStyle::apply(m_publishButton, InkButtonStyle::ControlSize::Large);
    connect(m_publishButton, &QPushButton::clicked, this, [this] {
        // Asked again at the click. The button's enabled state dates from the last refresh, and
        // refreshes are queued, so the sheet may have changed in between.
        if (m_sheet->isPublishEnabled())
            m_sheet->startPublish();
    });
    auto *bar = new QVBoxLayout;
    bar->setContentsMargins(0, 16, 0, 16);
    bar->addWidget(m_publishButton);
    layout->addLayout(bar);
    // Texts over App Store Connect's limit are sent cut: said before Publish in one folded
    // note, so however many there are the form above keeps its place.
    m_cutTextWarning = new QWidget(this);
    m_cutTextWarning->setObjectName(QStringLiteral("publishSheet.cutTextWarning"));
    auto *cutColumn = new QVBoxLayout(m_cutTextWarning);
    cutColumn->setContentsMargins(0, 0, 0, 16);
    cutColumn->setSpacing(4);
    auto *cutRow = new QHBoxLayout;
    cutRow->addWidget(symbol(QStringLiteral("exclamationmark.triangle"), m_cutTextWarning));
    m_cutTextToggle = new QToolButton(m_cutTextWarning);
    m_cutTextToggle->setObjectName(QStringLiteral("publishSheet.cutTextToggle"));
    m_cutTextToggle->setCheckable(true);
    m_cutTextToggle->setAutoRaise(true);
    m_cutTextToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_cutTextToggle->setArrowType(Qt::RightArrow);
    cutRow->addWidget(m_cutTextToggle);
    cutRow->addStretch(1);
    cutColumn->addLayout(cutRow);
    m_cutTextLabel = caption(QString(), m_cutTextWarning, QStringLiteral("publishSheet.cutTextWarningText"));
    m_cutTextLabel->setWordWrap(true);
    m_cutTextLabel->setContentsMargins(28, 0, 0, 0);
    // Matches the unchecked button, since toggled is emitted only on a change and would not set
    // the first state.
    m_cutTextLabel->setVisible(false);
    cutColumn->addWidget(m_cutTextLabel);
    // Whether the note is open is held by the button alone. refresh changes the texts and shows or
    // hides the whole warning but leaves the button's state alone, so an opened note stays open
    // while the list changes.
    connect(m_cutTextToggle, &QToolButton::toggled, this, [this](bool open) {
        m_cutTextToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_cutTextLabel->setVisible(open);
    });
    layout->addWidget(m_cutTextWarning);
    m_watchNote = caption(QStringLiteral("Replace all Apple Watch screenshots in the selected languages."), this,
        QStringLiteral("publishSheet.watchNote"));
    m_watchNote->setContentsMargins(0, 0, 0, 16);
    layout->addWidget(m_watchNote);

    const QPointer<VXExporterASCForm> self(this);
    // Takes any arguments because the sources below call it with different ones. The guarded
    // pointer turns a call that arrives after the form is deleted into nothing.
    const auto refreshLater = [self](auto &&...) {
        if (self)
            self->queueRefresh();
    };
    // The settings and the metadata store are both optional in the environment; without one, the
    // form simply does not listen to it.
    if (AppASCSettings *asc = m_sheet->environment().asc)
        m_observations.push_back(asc->registrar().observe({}, refreshLater));
    // The texts are read by the form but observed by no property: told before each change,
    // the form reads them again once it is in.
    if (AppStoreMetadataStoring *texts = m_sheet->environment().appStoreMetadata)
        m_observations.push_back(texts->objectWillChange().subscribe(refreshLater));
    // Has to be last: the refresh it is given reaches into widgets created all through the
    // constructor, the warning and the note below the button included.
    track();
}

VXExporterASCForm::~VXExporterASCForm() = default;

// Makes a text fit a menu button on one line. Line breaks become spaces first, so a name in two
// lines such as "My" and "App" reads "My App". The cut is made in the middle, which keeps both the
// start and the end of a long name readable.
QString VXExporterASCForm::pickerLabel(const QString &text, const QFontMetrics &metrics)
{
    QString line = text;
    line.replace(u'\n', u' ');
    return metrics.elidedText(line, Qt::ElideMiddle, pickerLabelWidth);
}

// Builds the status row, the note and the log area without their contents. refresh sets the status
// and the note, refreshLog the rows and the state of the log menu.
QWidget *VXExporterASCForm::buildAccountBox()
{
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("publishSheet.account"));
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(10);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_accountIcon = new QLabel(box);
    row->addWidget(m_accountIcon);
    m_accountStatus = new QLabel(box);
    m_accountStatus->setTextFormat(Qt::PlainText);
    m_accountStatus->setObjectName(QStringLiteral("publishSheet.accountStatus"));
    row->addWidget(m_accountStatus);
    row->addStretch();
    m_logMenuButton = new QToolButton(box);
    m_logMenuButton->setObjectName(QStringLiteral("publishSheet.logMenu"));
    m_logMenuButton->setIcon(SymbolIcon::secondaryIcon(QStringLiteral("ellipsis.circle")));
    m_logMenuButton->setIconSize(QSize(14, 14));
    m_logMenuButton->setAutoRaise(true);
    m_logMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_logMenuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_logMenu = new QMenu(m_logMenuButton);
    // A QMenu does not show the tips of its actions unless told to.
    m_logMenu->setToolTipsVisible(true);
    QAction *copy
        = m_logMenu->addAction(QStringLiteral("Copy to Clipboard"), this, [this] { m_sheet->copyStatusLog(); });
    copy->setObjectName(QStringLiteral("publishSheet.copyLog"));
    copy->setToolTip(QStringLiteral("Copy the status log text to the clipboard"));
    QAction *clear = m_logMenu->addAction(QStringLiteral("Clear"), this, [this] { m_sheet->clearStatusLog(); });
    clear->setObjectName(QStringLiteral("publishSheet.clearLog"));
    m_logMenuButton->setMenu(m_logMenu);
    row->addWidget(m_logMenuButton);
    auto *settings = new QPushButton(SymbolIcon::icon(QStringLiteral("gear")), QStringLiteral("Open Settings"), box);
    settings->setObjectName(QStringLiteral("publishSheet.openSettings"));
    // The callback is looked up at the click, not when the form is built, and the button does
    // nothing when none is set.
    connect(settings, &QPushButton::clicked, this, [this] {
        if (const auto &open = m_sheet->environment().openSettings)
            open();
    });
    row->addWidget(settings);
    layout->addLayout(row);

    // This text is a starting value; the first refresh replaces it with the sheet's accountNote
    // and hides the label when that is empty.
    m_credentialsNote = caption(QStringLiteral("Add an App Store Connect account in Settings to enable uploading."),
        box, QStringLiteral("publishSheet.credentialsNote"));
    // A refused key's note is a paragraph: it wraps in the column, never widens it.
    m_credentialsNote->setWordWrap(true);
    layout->addWidget(m_credentialsNote);
    layout->addWidget(divider(box));

    auto *scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("publishSheet.logScroll"));
    // The fixed height keeps a growing log from pushing the options below it down; further lines
    // scroll inside the area.
    scroll->setFixedHeight(99);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_logList = new QWidget(scroll);
    m_logList->setObjectName(QStringLiteral("publishSheet.log"));
    m_logRows = new QVBoxLayout(m_logList);
    m_logRows->setContentsMargins(0, 0, 0, 0);
    m_logRows->setSpacing(6);
    scroll->setWidget(m_logList);
    layout->addWidget(scroll);
    return box;
}

// Creates the button and its menu together and returns the menu through the pointer, which must
// not be null. The menu is a child of the button and is deleted with it. Its object name is
// derived: "publishSheet.appMenu" gives "publishSheet.appMenuItems".
QToolButton *VXExporterASCForm::menuButton(const QString &objectName, QMenu **menu)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    *menu = new QMenu(button);
    (*menu)->setObjectName(objectName + QStringLiteral("Items"));
    button->setMenu(*menu);
    return button;
}

// Puts one setting on a line: symbol, title with tip, an optional hint below the title, then an
// optional spinner and the control. The hint and the spinner may be null. Adding the widgets to
// the layout makes them children of the row, whatever parent they were created with, so they are
// deleted with it.
QWidget *VXExporterASCForm::formRow(const QString &symbolName, const QString &title, const QString &tipTitle,
    const QString &tipMessage, QWidget *hint, QProgressBar *spinner, QWidget *control, bool secondarySymbol)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(symbol(symbolName, row, secondarySymbol));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new QLabel(title);
    GMInfoTooltip::Config tip;
    tip.tip = RichTipContent { tipTitle, tipMessage, symbolName };
    texts->addWidget(new GMInfoTooltip(titleLabel, tip, row));
    if (hint)
        texts->addWidget(hint);
    layout->addLayout(texts);
    // The stretch takes up the free width, which holds the control at the right edge whether or
    // not the spinner before it is visible.
    layout->addStretch();
    if (spinner)
        layout->addWidget(spinner);
    layout->addWidget(control);
    return row;
}

// Builds the rows in the order in which the user works through them: app, device, version,
// languages, kind of upload. The pickers share a pattern of a menu button whose menu is filled on
// aboutToShow, with a hint and an outline where a choice may still be needed. Texts that depend on
// the sheet stay empty here and come with refresh.
QWidget *VXExporterASCForm::buildFormColumn()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(12);

    m_appHint = caption(QStringLiteral("Choose an app to continue."), column, QStringLiteral("publishSheet.appHint"));
    m_appSpinner = smallSpinner(column);
    m_appButton = menuButton(QStringLiteral("publishSheet.appMenu"), &m_appMenu);
    // The outline becomes a child of the button it marks, so the button owns it. It runs on the
    // sheet's clock, as the other two outlines do, so one clock drives all the fades.
    m_appOutline = new PublishCallToAction(m_appButton, m_sheet->clock());
    connect(m_appMenu, &QMenu::aboutToShow, this, &VXExporterASCForm::fillAppMenu);
    layout->addWidget(formRow(QStringLiteral("app.badge"), QStringLiteral("Target App"),
        QStringLiteral("App Store Connect Target"),
        QStringLiteral("Select which app in your App Store Connect account to upload screenshots to. This determines "
                       "the bundle ID and available versions."),
        m_appHint, m_appSpinner, m_appButton));
    layout->addWidget(divider(column));

    m_eligibleSummary = caption(QString(), nullptr, QStringLiteral("publishSheet.eligibleSummary"));
    GMInfoTooltip::Config eligible;
    // The detail is read here to build the tip and is replaced through setMessage on each refresh,
    // since it can change with the sheet's state.
    eligible.tip = RichTipContent { QStringLiteral("Eligible Artboards"), m_sheet->eligibleSummaryDetail(),
        QStringLiteral("ruler") };
    eligible.sticky = true;
    eligible.learnMoreText = QStringLiteral("View all compatible sizes");
    eligible.learnMoreURL = QUrl(
        QStringLiteral("https://developer.apple.com/help/app-store-connect/reference/screenshot-specifications"));
    m_eligibleTip = new GMInfoTooltip(m_eligibleSummary, eligible, column);
    m_platformSpinner = smallSpinner(column);
    m_platformButton = menuButton(QStringLiteral("publishSheet.platformMenu"), &m_platformMenu);
    connect(m_platformMenu, &QMenu::aboutToShow, this, &VXExporterASCForm::fillPlatformMenu);
    layout->addWidget(formRow(QStringLiteral("macbook.and.iphone"), QStringLiteral("Target Device"),
        QStringLiteral("Device Platform"),
        QStringLiteral("Choose which device platform to upload screenshots for. Each platform (iPhone, iPad, Mac) has "
                       "different screenshot requirements and display sizes in App Store Connect."),
        m_eligibleTip, m_platformSpinner, m_platformButton));

    m_iPhoneSizeWarning = new QWidget(column);
    m_iPhoneSizeWarning->setObjectName(QStringLiteral("publishSheet.iPhoneSizeWarning"));
    auto *warning = new QHBoxLayout(m_iPhoneSizeWarning);
    warning->setContentsMargins(28, 0, 0, 0);
    // One secondary label: the triangle in the caption's colour too.
    warning->addWidget(symbol(QStringLiteral("exclamationmark.triangle"), m_iPhoneSizeWarning, true));
    auto *warningText = caption(QStringLiteral("Some selected languages are missing the required iPhone size, 1206 × "
                                               "2622 or 1179 × 2556."),
        m_iPhoneSizeWarning);
    warningText->setWordWrap(true);
    warning->addWidget(warningText, 1);
    layout->addWidget(m_iPhoneSizeWarning);
    layout->addWidget(divider(column));

    m_versionHint
        = caption(QStringLiteral("Choose a version to continue."), column, QStringLiteral("publishSheet.versionHint"));
    m_versionSpinner = smallSpinner(column);
    m_versionButton = menuButton(QStringLiteral("publishSheet.versionMenu"), &m_versionMenu);
    m_versionOutline = new PublishCallToAction(m_versionButton, m_sheet->clock());
    connect(m_versionMenu, &QMenu::aboutToShow, this, &VXExporterASCForm::fillVersionMenu);
    // Needed for the tip on the entry that creates a version, which fillVersionMenu sets.
    m_versionMenu->setToolTipsVisible(true);
    layout->addWidget(formRow(QStringLiteral("number.square"), QStringLiteral("Target Version"),
        QStringLiteral("App Store Version"),
        QStringLiteral("Select which version of your app in App Store Connect to upload screenshots to. Only editable "
                       "versions are shown, including versions removed from review."),
        m_versionHint, m_versionSpinner, m_versionButton, true));
    layout->addWidget(divider(column));

    m_localizationHint = caption(QStringLiteral("Choose at least one localization to continue."), column,
        QStringLiteral("publishSheet.localizationHint"));
    m_localizationButton = menuButton(QStringLiteral("publishSheet.localizationMenu"), &m_localizationMenu);
    m_localizationOutline = new PublishCallToAction(m_localizationButton, m_sheet->clock());
    connect(m_localizationMenu, &QMenu::aboutToShow, this, &VXExporterASCForm::fillLocalizationMenu);
    layout->addWidget(
        formRow(QStringLiteral("globe"), QStringLiteral("Localizations"), QStringLiteral("Localization Targets"),
            QStringLiteral("Choose which localization(s) from your Glimmet project to upload."), m_localizationHint,
            nullptr, m_localizationButton));
    // A language short of screenshots, and screenshots whose translation is not current,
    // hold the upload back; said under the languages.
    std::tie(m_missingWarning, m_missingLabel) = warningRow(QStringLiteral("publishSheet.missingWarning"), column);
    // Added as a row of its own under the languages; refresh hides it while it has nothing to say,
    // and a hidden widget takes no room in the layout.
    layout->addWidget(m_missingWarning);
    std::tie(m_translationsWarning, m_translationsLabel)
        = warningRow(QStringLiteral("publishSheet.translationsWarning"), column);
    layout->addWidget(m_translationsWarning);
    layout->addWidget(divider(column));

    auto *segments = new QWidget(column);
    auto *segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    m_uploadMode = new QButtonGroup(segments);
    m_uploadMode->setExclusive(true);
    using Mode = VXExporterASC::UploadMode;
    for (const auto &[mode, title] : { std::pair { Mode::images, QStringLiteral("Images") },
             std::pair { Mode::metadata, QStringLiteral("Metadata") },
             std::pair { Mode::both, QStringLiteral("Both") } }) {
        auto *segment = new QToolButton(segments);
        segment->setObjectName(QStringLiteral("publishSheet.uploadMode.") + VXExporterASC::rawValue(mode));
        segment->setText(title);
        segment->setCheckable(true);
        // The mode's number serves as the button id. refresh finds the segment to check by it, and
        // the click handler below turns the id back into a mode.
        m_uploadMode->addButton(segment, int(mode));
        segmentLayout->addWidget(segment);
    }
    // Tinted with the ink of the primary buttons: the chosen segment is filled with it.
    const bool dark = InkButtonStyle::isDark(palette());
    const QColor ink = InkButtonStyle::inkColor(dark);
    // The border is the ink at 35 percent. It is written with its alpha because the plain form of
    // a colour name leaves that out: black gives #59000000, where 59 is 89 of 255 in hexadecimal.
    QColor edge = ink;
    edge.setAlphaF(0.35);
    segments->setStyleSheet(QStringLiteral("QToolButton { padding: 3px 10px; border: 1px solid %1; }"
                                           "QToolButton:checked { background: %2; color: %3; }")
                                .arg(edge.name(QColor::HexArgb), ink.name(), InkButtonStyle::labelColor(dark).name()));
    // idClicked is emitted for clicks by the user and not for setChecked, so refresh can check the
    // current segment without setting the mode again.
    connect(m_uploadMode, &QButtonGroup::idClicked, this,
        [this](int id) { m_sheet->state().uploadMode.set(VXExporterASC::UploadMode(id)); });
    layout->addWidget(formRow(QStringLiteral("cloud"), QStringLiteral("Upload"), QStringLiteral("What to Upload"),
        QStringLiteral("Choose to upload Images, Metadata (Descriptions, What's New, Promotional Text), or Both to App "
                       "Store Connect for the selected localizations."),
        nullptr, nullptr, segments));
    return column;
}

// Fills the four menus without opening them, for callers that need the entries to exist before a
// menu is shown. Calling it again is harmless to the contents, as each fill clears its menu first.
void VXExporterASCForm::prepareMenus()
{
    fillAppMenu();
    fillPlatformMenu();
    fillVersionMenu();
    fillLocalizationMenu();
}

void VXExporterASCForm::fillAppMenu()
{
    m_appMenu->clear();
    const auto &apps = m_sheet->ascApps();
    // A disabled line with the sheet's explanation stands in for the list, so the menu does not
    // open empty.
    if (apps.isEmpty()) {
        QAction *empty = m_appMenu->addAction(m_sheet->emptyAppMenuText());
        empty->setEnabled(false);
        return;
    }
    for (const auto &app : apps) {
        // The id is copied into the action's handler, which outlives this loop and must not depend
        // on a list that may since have been replaced.
        const QString id = app.id;
        m_appMenu->addAction(VXExporterASC::appTitle(app), this, [this, id] { m_sheet->selectApp(id); });
    }
}

void VXExporterASCForm::fillPlatformMenu()
{
    m_platformMenu->clear();
    // Platforms that cannot be selected are listed but disabled, so the menu has the same entries
    // in the same order whatever the app offers.
    for (const auto platform : VXExporterASC::allPlatforms()) {
        QAction *action = m_platformMenu->addAction(
            VXExporterASC::deviceName(platform), this, [this, platform] { m_sheet->onSelectPlatform(platform); });
        action->setEnabled(m_sheet->isPlatformSelectable(platform));
    }
}

void VXExporterASCForm::fillVersionMenu()
{
    m_versionMenu->clear();
    const auto editable = m_sheet->editableVersions();
    // Loading is tested first, so while versions are being fetched the menu shows that line even
    // if earlier versions are still known.
    if (m_sheet->isLoadingVersions()) {
        m_versionMenu->addAction(QStringLiteral("Loading\u2026"))->setEnabled(false);
    } else if (editable.isEmpty()) {
        m_versionMenu->addAction(QStringLiteral("No editable versions"))->setEnabled(false);
    } else {
        // Each handler keeps its own copy of the version, because the local list is gone by the
        // time an entry is chosen.
        for (const auto &version : editable)
            m_versionMenu->addAction(version.versionString, this, [this, version] { m_sheet->selectVersion(version); });
    }
    // From here on the entries are the same in all three cases, so versions can be created or
    // fetched again even when none is listed.
    m_versionMenu->addSeparator();
    QAction *create = m_versionMenu->addAction(QStringLiteral("Create New Version\u2026"), this, [this] {
        auto creating = m_sheet->catalog().createVersion();
        (void)creating;
    });
    create->setObjectName(QStringLiteral("publishSheet.createVersion"));
    create->setEnabled(m_sheet->canCreateVersion());
    // The tip describes what the entry will do, so it is set only when the entry can be used.
    if (create->isEnabled())
        create->setToolTip(QStringLiteral("Create a new version in App Store Connect."));
    QAction *refresh = m_versionMenu->addAction(QStringLiteral("Refresh"), this, [this] {
        auto loading = m_sheet->catalog().loadVersions(true);
        (void)loading;
    });
    refresh->setObjectName(QStringLiteral("publishSheet.refreshVersions"));
}

// Offers the bulk commands first, then the source language, then the other languages after a
// separator that is left out when there are none. The entry that clears the selection appears only
// while something is selected.
void VXExporterASCForm::fillLocalizationMenu()
{
    m_localizationMenu->clear();
    m_localizationMenu->addAction(QStringLiteral("Select All"), this, [this] { m_sheet->selectAllLocales(); });
    if (!m_sheet->selectedLocaleKeys().isEmpty())
        m_localizationMenu->addAction(
            QStringLiteral("Clear Selection"), this, [this] { m_sheet->clearLocaleSelection(); });
    m_localizationMenu->addSeparator();
    const auto toggle = [this](const QString &title, const QString &key) {
        QAction *action = m_localizationMenu->addAction(title);
        action->setCheckable(true);
        // Set before the signal is connected below; in the other order, showing a selected
        // language would at once write that selection back to the sheet.
        action->setChecked(m_sheet->isLocaleSelected(key));
        // The key is stored with the action because the title is made for display and cannot stand
        // for the language.
        action->setData(key);
        connect(action, &QAction::toggled, this, [this, key](bool on) { m_sheet->setLocaleSelected(on, key); });
    };
    toggle(m_sheet->sourceRowTitle(), VXExporterASC::baseLocaleKey);
    const QStringList codes = m_sheet->nonBaseLanguageKeys();
    if (!codes.isEmpty()) {
        m_localizationMenu->addSeparator();
        for (const QString &code : codes)
            toggle(VXExporterASC::localeRowTitle(code), code);
    }
}

// Runs refresh through the tracker and answers a later change with queueRefresh, not with refresh
// directly. The result replaces the previous m_tracking, so the form holds one tracking at a time.
// The guarded pointer covers a change reported after the form is gone.
void VXExporterASCForm::track()
{
    const QPointer<VXExporterASCForm> self(this);
    m_tracking = ObservationTracking::track([this] { refresh(); },
        [self] {
            if (self)
                self->queueRefresh();
        });
}

// Requests another pass instead of refreshing on the spot. The metadata store gives notice before
// its change is made, so reading at once would show the old texts.
void VXExporterASCForm::queueRefresh()
{
    m_queuedTrack.request();
}

// Copies the sheet's state into the widgets and changes nothing in the sheet, so it can run as
// often as needed. Where a hint and an outline belong together, both are driven by the same flag
// and come and go as a pair.
void VXExporterASCForm::refresh()
{
    VXExporterASC &sheet = *m_sheet;
    const bool connected = sheet.isAccountConnected();
    const QColor tone = connected ? connectedGreen : warningOrange;
    m_accountIcon->setPixmap(SymbolIcon::icon(
        connected ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("exclamationmark.triangle.fill"), tone)
                                 .pixmap(16, 16));
    m_accountStatus->setText(sheet.accountStatusText());
    // The palette is a copy in which one colour is changed, so the label's other colours stay as
    // they were.
    QPalette statusPalette = m_accountStatus->palette();
    statusPalette.setColor(QPalette::WindowText, tone);
    m_accountStatus->setPalette(statusPalette);
    const QString note = sheet.accountNote();
    m_credentialsNote->setText(note);
    m_credentialsNote->setVisible(!note.isEmpty());
    refreshLog();

    // The pickers are all made by menuButton, so the font of one is used to measure the labels of
    // all four.
    const QFontMetrics metrics = m_appButton->fontMetrics();
    setVisibleFading(m_appHint, sheet.showsAppHint());
    m_appSpinner->setVisible(sheet.isLoadingApps());
    m_appButton->setText(pickerLabel(sheet.appMenuLabel(), metrics));
    m_appButton->setEnabled(sheet.isAppMenuEnabled());
    m_appOutline->setActive(sheet.showsAppHint());

    m_eligibleSummary->setText(sheet.eligibleSummary());
    m_eligibleTip->setMessage(sheet.eligibleSummaryDetail());
    m_platformSpinner->setVisible(sheet.isLoadingPlatforms());
    m_platformButton->setText(pickerLabel(sheet.platformMenuLabel(), metrics));
    m_platformButton->setEnabled(sheet.isPlatformMenuEnabled());
    m_iPhoneSizeWarning->setVisible(sheet.showsIPhoneSizeWarning());
    const QStringList cut = sheet.cutTexts();
    // One cut text per line, in a label that is folded away until the user opens it. The toggle's
    // title stays visible as the summary, and an empty list hides the whole note with it.
    m_cutTextLabel->setText(cut.join(QLatin1Char('\n')));
    m_cutTextToggle->setText(sheet.cutTextsTitle());
    m_cutTextWarning->setVisible(!cut.isEmpty());

    const bool versionHint = sheet.showsVersionHint();
    setVisibleFading(m_versionHint, versionHint);
    m_versionSpinner->setVisible(sheet.isLoadingPlatforms() || sheet.isLoadingVersions());
    m_versionButton->setText(pickerLabel(sheet.versionMenuTitle(), metrics));
    m_versionButton->setEnabled(sheet.isVersionMenuEnabled());
    m_versionOutline->setActive(versionHint);

    const bool localizationHint = sheet.showsLocalizationHint();
    setVisibleFading(m_localizationHint, localizationHint);
    m_localizationButton->setText(pickerLabel(sheet.localizationMenuTitle(), metrics));
    m_localizationOutline->setActive(localizationHint);
    using Kind = VXExporterASC::PublishBlockerKind;
    // The sheet names at most one blocker, so at most one of the two warnings below the languages
    // is visible. Other kinds of blocker show neither. The label is emptied when its warning does
    // not apply, which leaves no old message behind.
    const auto blocker = sheet.publishBlocker();
    const bool missing
        = blocker && (blocker->kind == Kind::missingArtwork || blocker->kind == Kind::missingScreenshots);
    m_missingLabel->setText(missing ? blocker->message : QString());
    m_missingWarning->setVisible(missing);
    const bool staleTranslations = blocker && blocker->kind == Kind::translationsNotCurrent;
    m_translationsLabel->setText(staleTranslations ? blocker->message : QString());
    m_translationsWarning->setVisible(staleTranslations);
    // The lookup gives null for a mode without a segment, and then the checked segment stays as it
    // is. As the group is exclusive, checking one unchecks the other.
    if (QAbstractButton *segment = m_uploadMode->button(int(sheet.uploadMode())))
        segment->setChecked(true);

    const bool enabled = sheet.isPublishEnabled();
    m_publishButton->setText(sheet.publishButtonTitle());
    m_publishButton->setEnabled(enabled);
    RichTipModifier::attach(m_publishButton,
        RichTipContent { QStringLiteral("Publishes to App Store Connect, replacing existing images") }, enabled);
    // The note speaks of replacing screenshots, so it needs both an upload that includes images
    // and the watch as the platform; a metadata upload for the watch does not show it.
    m_watchNote->setVisible(sheet.includesImages() && sheet.publishPlatform() == VXExporterASC::Platform::watchOS);
    if (m_pane) {
        // Previews pause only while images are being published; an upload of metadata alone leaves
        // them running. The pane is told about the artboards on each pass, since the languages or
        // the platform may have changed.
        m_pane->setPaused(sheet.isPublishing() && sheet.includesImages());
        m_pane->artboardsChanged();
    }
}

// Rebuilds the log rows, but only when the log differs from the one shown, because a rebuild would
// lose any text the user has selected in them.
void VXExporterASCForm::refreshLog()
{
    const auto &log = m_sheet->statusLog();
    const std::optional<QUuid> last = log.isEmpty() ? std::nullopt : std::optional(log.back().id);
    const bool empty = log.isEmpty();
    // Runs over all actions of the log menu, so an entry added there later would also be disabled
    // while the log is empty.
    for (QAction *action : m_logMenu->actions())
        action->setEnabled(!empty);
    // The size alone would not do: a log of three lines that is cleared and gets three new ones
    // still has size 3, but its last id differs.
    if (log.size() == m_shownLogSize && last == m_shownLogLast)
        return;
    m_shownLogSize = log.size();
    m_shownLogLast = last;
    // takeAt takes the item out of the layout and leaves both it and its widget to the caller, so
    // both are deleted. For the stretch at the end the widget is null, which delete accepts. The
    // loop ends when takeAt finds no item.
    while (QLayoutItem *item = m_logRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont mono = captionFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), 1);
    // An empty log shows a dash in place of rows; the loop after it then has nothing to add.
    if (empty) {
        auto *dash = new QLabel(QStringLiteral("\u2014"), m_logList);
        dash->setFont(mono);
        dash->setForegroundRole(QPalette::PlaceholderText);
        m_logRows->addWidget(dash);
    }
    for (const auto &entry : log) {
        auto *row = new QWidget(m_logList);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto *text = new QLabel(entry.text, row);
        // A line may quote App Store Connect's reply.
        text->setTextFormat(Qt::PlainText);
        text->setFont(mono);
        text->setWordWrap(true);
        // Lets the user copy a single line, where the menu copies the whole log.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rowLayout->addWidget(text, 1, Qt::AlignTop);
        auto *time = new QLabel(VXExporterASC::statusTime(entry.date), row);
        // Shrinks the log font once more: a system font of 13 points gives lines of 12 and times
        // of 11.
        time->setFont(captionFont(mono, 1));
        time->setForegroundRole(QPalette::PlaceholderText);
        rowLayout->addWidget(time, 0, Qt::AlignTop);
        m_logRows->addWidget(row);
    }
    // The list is stretched to the height of the scroll area; the stretch takes up what is left,
    // so a few rows stay at the top instead of spreading out.
    m_logRows->addStretch();
}
