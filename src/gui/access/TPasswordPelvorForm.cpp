/*
 * Asks for a password in a modal dialog with a masked entry, OK and Cancel, and captions taken
 * from the configuration's language. Each OK click hands the typed text to a TControllerPassword
 * built over m_access. A failed login keeps the dialog open; a successful one clears the entry and
 * accepts. Cancel rejects without any check.
 */
#include "gui/access/TPasswordPelvorForm.h"
#include "gui/app/SlotGuard.h"
#include "gui/app/TitleFit.h"

#include "core/access/TControllerPassword.h"
#include "core/app/TConfiguration.h"
#include "core/base/Language.h"
#include "core/base/Records.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString TPasswordPelvorForm::Text(int record) const {
    return m_access.Configuration.Language().Text(record);
}

TPasswordPelvorForm::TPasswordPelvorForm(TConfiguration& configuration, Feedback& feedback, Clock& clock,
                                         QWidget* parent)
    : QDialog(parent), m_access(configuration, feedback, clock) {
    setObjectName(QStringLiteral("PasswordPelvorForm"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("EditPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(240);
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("BtnOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_password);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    GuardedConnect(m_ok, &QPushButton::clicked, this, &TPasswordPelvorForm::BtnOkClick);
    GuardedConnect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last because it sets the texts of the widgets created above.
    FormCreate();
}

void TPasswordPelvorForm::FormCreate() {
    setWindowTitle(Text(Record::PasswordInput) + QStringLiteral(" (Pelvor)"));
    KeepCaptionWhole(this);
    m_ok->setText(Text(30));
    m_cancel->setText(Text(Record::ButtonCancel));
    m_password->clear();
}

void TPasswordPelvorForm::SetControlsEnabled(bool enabled) {
    m_password->setEnabled(enabled);
    m_ok->setEnabled(enabled);
    m_cancel->setEnabled(enabled);
}

void TPasswordPelvorForm::BtnOkClick() {
    // The entry and buttons are disabled while the login runs, so they take no input meanwhile.
    // They are enabled again before setFocus, because a disabled widget does not take the focus.
    SetControlsEnabled(false);
    const TControllerPassword::Result result = TControllerPassword(m_access).Login(m_password->text());
    SetControlsEnabled(true);
    m_password->setFocus();
    if (result.Failed) {
        // A wrong password is typed again at once: the dialog stays, the entry selected.
        m_password->selectAll();
        return;
    }
    // The typed password is not left in the widget once the dialog closes.
    m_password->clear();
    accept();
}
