#include "appstore/ui/ASCAccountSheet.h"

#include "ui/GMInfoTooltip.h"
#include "ui/InkButtonStyle.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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
    m_model->loadStoredValues();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    auto *title = new QLabel(editing ? tr("Edit Account") : tr("Add Account"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    auto *lead = new QLabel(
        tr("Use a team key with App Manager or Admin access from App Store Connect › Users and Access › Integrations."),
        this);
    lead->setWordWrap(true);
    lead->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(lead);

    auto *form = new QFormLayout;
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
    m_keyStatus->setTextFormat(Qt::PlainText);
    m_keyStatus->setObjectName(QStringLiteral("ascAccount.keyStatus"));
    m_keyStatus->setForegroundRole(QPalette::PlaceholderText);
    keyRow->addWidget(m_keyStatus, 1);
    auto *import = new QPushButton(tr("Import .p8…"), this);
    import->setObjectName(QStringLiteral("ascAccount.import"));
    keyRow->addWidget(import);
    form->addRow(fieldLabel(tr("Private Key (.p8)"), tr("Private Key File"),
                     tr("Download the .p8 from App Store Connect when creating an API Key (Users and Access → Keys). "
                        "Apple only lets you download it once."),
                     QStringLiteral("doc.badge.plus")),
        keyRow);
    column->addLayout(form);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("ascAccount.note"));
    m_note->setWordWrap(true);
    // A failure quotes App Store Connect's reply.
    m_note->setTextFormat(Qt::PlainText);
    column->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setMinimumHeight(32);
    m_save = new QPushButton(editing ? tr("Save") : tr("Add Account"), this);
    m_save->setObjectName(QStringLiteral("ascAccount.save"));
    m_save->setMinimumHeight(32);
    m_save->setDefault(true);
    InkButtonStyle::apply(m_save, InkButtonStyle::ControlSize::Large);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(m_save, 1);
    column->addLayout(buttons);

    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->name = text; });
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
    connect(m_model.get(), &ASCAccountSheetModel::changed, this, &ASCAccountSheet::refresh);
    refresh();
}

void ASCAccountSheet::refresh()
{
    if (m_model->keyFileName())
        m_keyStatus->setText(*m_model->keyFileName() + QStringLiteral("  ✓"));
    else if (m_model->hasStoredKey())
        m_keyStatus->setText(tr("Imported") + QStringLiteral("  ✓"));
    else
        m_keyStatus->clear();
    m_keyStatus->setAccessibleDescription(m_model->hasKey() ? tr("Key imported") : QString());
    if (m_model->failure()) {
        m_note->setText(QStringLiteral("⚠ ") + *m_model->failure());
        m_note->setForegroundRole(QPalette::WindowText);
    } else {
        m_note->setText(tr("Stored securely in your Keychain. Connects directly to the App Store Connect API."));
        m_note->setForegroundRole(QPalette::PlaceholderText);
    }
    m_save->setEnabled(m_model->canSave());
    m_save->setText(m_model->isSaving() ? tr("Saving…") : m_model->isEditing() ? tr("Save") : tr("Add Account"));
}

void ASCAccountSheet::importKeyFile()
{
    const QString path = m_chooseKeyFile ? m_chooseKeyFile(this) : QString();
    if (!path.isEmpty())
        m_model->readKeyFile(path);
}

void ASCAccountSheet::save()
{
    QPointer<ASCAccountSheet> self(this);
    [](QPointer<ASCAccountSheet> sheet, QCoro::Task<bool> saving) -> QCoro::Task<> {
        const bool stored = co_await std::move(saving);
        if (stored && sheet)
            sheet->accept();
    }(self, m_model->save());
}
