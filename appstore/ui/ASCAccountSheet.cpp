/*
 * Shows the dialog that adds or edits an App Store Connect account, as a view over a model it
 * owns. The constructor loads the stored values, builds the widgets from them and connects the
 * signals. Typed text goes straight into the model, and refresh() draws the key status, the note
 * and the Save button from the model's state. Saving runs as a coroutine that closes the dialog
 * only on success.
 */
#include "appstore/ui/ASCAccountSheet.h"

#include "ui/ButtonBusyIndicator.h"
#include "ui/Divider.h"
#include "ui/GMInfoTooltip.h"
#include "ui/InkButtonStyle.h"
#include "ui/SymbolIcon.h"
#include "ui/SymbolLabel.h"
#include "ui/TextStyles.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returned without a parent: the form layout hands it to the sheet once the form joins the column.
QWidget *fieldLabel(const QString &text, const QString &title, const QString &message, const QString &symbol)
{
    return new GMInfoTooltip(
        new QLabel(text), { { title, message, symbol, std::nullopt, true, false }, Qt::RightEdge, false, {}, {} });
}

} // namespace

ASCAccountSheet::ASCAccountSheet(
    std::unique_ptr<ASCAccountSheetModel> model, KeyFileChooser chooseKeyFile, QWidget *parent)
    : QDialog(parent)
    , m_model(std::move(model))
    , m_chooseKeyFile(std::move(chooseKeyFile))
{
    setObjectName(QStringLiteral("ascAccountSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(520);
    const bool editing = m_model->isEditing();
    setWindowTitle(editing ? tr("Edit Account") : tr("Add Account"));
    // Must come before the line edits are built, since they take their first text from the model
    // and refresh() never sets it again.
    m_model->loadStoredValues();

    // The header, the form and the note inset 20 points; the divider across; the buttons below it.
    auto *sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(20, 20, 20, 16);
    sheet->addLayout(column);
    auto *header = new QVBoxLayout;
    header->setSpacing(6);
    column->addLayout(header);
    auto *title = new QLabel(editing ? tr("Edit Account") : tr("Add Account"), this);
    title->setObjectName(QStringLiteral("ascAccount.title"));
    QFont titleFont = TextStyles::font(TextStyles::Style::title2, title->font());
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    auto *lead = new QLabel(
        tr("Use a team key with App Manager or Admin access from App Store Connect › Users and Access › Integrations."),
        this);
    lead->setWordWrap(true);
    lead->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(lead);

    auto *form = new QFormLayout;
    // Set explicitly because the default depends on the platform's style, and some styles stretch
    // the fields.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    const auto field = [this](const QString &name, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(name);
        edit->setFixedWidth(260);
        return edit;
    };
    m_name = field(QStringLiteral("ascAccount.name"), m_model->name);
    m_name->setPlaceholderText(tr("Client or team name"));
    m_issuer = field(QStringLiteral("ascAccount.issuerID"), m_model->issuerID);
    m_keyID = field(QStringLiteral("ascAccount.keyID"), m_model->keyID);
    form->addRow(fieldLabel(tr("Name"), tr("Account Name"),
                     tr("Optional. Your own label for this account, such as a client or team name. It only appears in "
                        "Glimmet, so you won't find it in App Store Connect."),
                     QStringLiteral("tag")),
        m_name);
    form->addRow(fieldLabel(tr("Issuer ID"), tr("App Store Connect Issuer ID"),
                     tr("Find this in App Store Connect → Users and Access → Keys → API Keys (Issuer ID)."),
                     QStringLiteral("key.horizontal")),
        m_issuer);
    form->addRow(fieldLabel(tr("Key ID"), tr("App Store Connect Key ID"),
                     tr("Find this in App Store Connect → Users and Access → Integrations → App Store Connect API → "
                        "Team Keys (Key ID column). App Manager or Admin access is required to work properly."),
                     QStringLiteral("key.horizontal")),
        m_keyID);
    auto *keyRow = new QHBoxLayout;
    m_keyStatus = new QLabel(this);
    // A QLabel otherwise guesses the format, and a file name that looks like markup would be
    // rendered instead of shown.
    m_keyStatus->setTextFormat(Qt::PlainText);
    m_keyStatus->setObjectName(QStringLiteral("ascAccount.keyStatus"));
    m_keyStatus->setForegroundRole(QPalette::PlaceholderText);
    // The stretch takes the spare width, keeping status, check mark and button together at the
    // right.
    keyRow->addStretch(1);
    keyRow->addWidget(m_keyStatus);
    m_keyImported = new QLabel(this);
    m_keyImported->setObjectName(QStringLiteral("ascAccount.keyImported"));
    m_keyImported->setPixmap(
        SymbolIcon::icon(QStringLiteral("checkmark.circle.fill"), QColor(52, 199, 89)).pixmap(16, 16));
    m_keyImported->setAccessibleName(tr("Key imported"));
    keyRow->addWidget(m_keyImported);
    auto *import = new QPushButton(tr("Import .p8…"), this);
    import->setObjectName(QStringLiteral("ascAccount.import"));
    keyRow->addWidget(import);
    form->addRow(fieldLabel(tr("Private Key (.p8)"), tr("Private Key File"),
                     tr("Download the .p8 from App Store Connect when creating an API Key (Users and Access → Keys). "
                        "Apple only lets you download it once."),
                     QStringLiteral("doc.badge.plus")),
        keyRow);
    column->addLayout(form);

    // A failure quotes App Store Connect's reply: the label shows it as written.
    m_note = new SymbolLabel(QString(), QString(), this);
    m_note->setObjectName(QStringLiteral("ascAccount.note"));
    m_note->setWordWrap(true);
    TextStyles::apply(m_note, TextStyles::Style::subheadline);
    column->addWidget(m_note);

    sheet->addWidget(Divider::horizontal(this, QStringLiteral("ascAccount.divider")));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 16, 20, 16);
    buttons->setSpacing(12);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ascAccount.cancel"));
    cancel->setFont(TextStyles::font(TextStyles::Style::headline, cancel->font()));
    cancel->setMinimumHeight(32);
    m_save = new QPushButton(editing ? tr("Save") : tr("Add Account"), this);
    m_save->setObjectName(QStringLiteral("ascAccount.save"));
    m_save->setMinimumHeight(32);
    // Enter in a line edit clicks this button; while it is disabled, Enter does nothing.
    m_save->setDefault(true);
    InkButtonStyle::apply(m_save, InkButtonStyle::ControlSize::Large);
    m_saveBusy = ButtonBusyIndicator::attach(m_save);
    // Equal stretch factors let the two buttons share the row evenly.
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_save, 1);
    sheet->addLayout(buttons);

    // textEdited fires for the user's typing only, not for setText(). The name is optional, so
    // typing it redraws nothing.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->name = text; });
    // Both ID fields call refresh() themselves, so that Save follows canSave() with each
    // keystroke.
    connect(m_issuer, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model->issuerID = text;
        refresh();
    });
    connect(m_keyID, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model->keyID = text;
        refresh();
    });
    connect(import, &QPushButton::clicked, this, &ASCAccountSheet::importKeyFile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ASCAccountSheet::save);
    // Covers changes that do not come from typing, such as those the model signals around a key
    // import or a save.
    connect(m_model.get(), &ASCAccountSheetModel::changed, this, &ASCAccountSheet::refresh);
    // Draws the first state: until this call the key status and the note are empty.
    refresh();
}

// Safe to repeat, as it derives everything from the model. A newly chosen file's name takes
// precedence over the "Imported" of a stored key; with neither, the status is empty and the check
// mark hidden.
void ASCAccountSheet::refresh()
{
    // One line, cut in the middle: a long file name keeps its start and its ".p8".
    const QString status = m_model->keyFileName() ? *m_model->keyFileName()
        : m_model->hasStoredKey()                 ? tr("Imported")
                                                  : QString();
    m_keyStatus->setText(m_keyStatus->fontMetrics().elidedText(status, Qt::ElideMiddle, keyStatusWidth));
    // Only a shortened name gets a tooltip with the full one. Setting an empty string otherwise
    // also removes the tooltip of an earlier, longer name.
    m_keyStatus->setToolTip(status == m_keyStatus->text() ? QString() : status);
    m_keyImported->setVisible(m_model->keyFileName() || m_model->hasStoredKey());
    // One label serves both states, so each branch sets symbol, color, emphasis and text; a
    // property left out would linger from the other state.
    if (m_model->failure()) {
        m_note->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
        m_note->setSymbolColor(QColor(255, 149, 0));
        m_note->setSecondary(false);
        m_note->setText(*m_model->failure());
    } else {
        m_note->setSymbol(QStringLiteral("lock.fill"));
        // No color of its own: this takes back the orange of an earlier failure.
        m_note->setSymbolColor(std::nullopt);
        m_note->setSecondary(true);
        m_note->setText(tr("Stored securely in your Keychain. Connects directly to the App Store Connect API."));
    }
    m_save->setEnabled(m_model->canSave());
    // The caption passed here repeats the one the constructor gave the button, so the two must be
    // changed together.
    m_saveBusy->show(m_model->isSaving(), m_model->isEditing() ? tr("Save") : tr("Add Account"));
}

// A missing chooser and a cancelled one both end in an empty path, which leaves the model and its
// present key as they are. The outcome of reading is not returned here; it shows through the
// model's changed signal.
void ASCAccountSheet::importKeyFile()
{
    const QString path = m_chooseKeyFile ? m_chooseKeyFile(this) : QString();
    if (!path.isEmpty())
        m_model->readKeyFile(path);
}

void ASCAccountSheet::save()
{
    // Becomes null if the dialog is deleted while the save is still under way.
    QPointer<ASCAccountSheet> self(this);
    // The lambda captures nothing on purpose: it is a temporary that dies at the end of this
    // statement, and its captures would die with it while the coroutine is suspended. Parameters
    // are moved into the coroutine's own frame and last until it ends. The returned task is
    // dropped, as a QCoro task starts at once and runs on without its handle.
    [](QPointer<ASCAccountSheet> sheet, QCoro::Task<bool> saving) -> QCoro::Task<> {
        const bool stored = co_await std::move(saving);
        // After a failed save the dialog stays open with the typed values, and refresh() shows the
        // model's failure in the note.
        if (stored && sheet)
            sheet->accept();
    }(self, m_model->save());
}
