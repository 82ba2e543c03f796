/*
 * Carries out the controller password operations behind the menu. Each one marks the user
 * interface busy, takes a port through the access, opens a session of its own on it, sends one or
 * more password commands, tells the user the outcome in a message box and clears the busy state.
 * After each step the session's LinkFailed is checked, and a failed line ends the operation with
 * the transfer error. A rejection is recognised only by the text of the reply. The port
 * reservation and the session are locals, so neither outlives an operation. Change also adds a
 * logbook entry whenever a session was opened.
 */
#include "core/access/TControllerPassword.h"

#include "core/app/TServiceLogbook.h"

#include "core/app/ControllerCommands.h"
#include "core/app/TConfiguration.h"
#include "core/base/Clock.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/link/TTorvexController.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kRecordLevel = 294;
constexpr int kRecordCode = 296;
constexpr int kRecordCurrent = 298;
constexpr int kRecordNew = 299;
constexpr int kRecordConfirm = 300;
constexpr int kRecordNotCorrect = 301;
constexpr int kRecordNotImplemented = 302;
constexpr int kRecordPassword = 303;
constexpr int kRecordFormatInvalid = 304;

constexpr ControllerCommand kLogin = ControllerCommand::PasswordLogin;
constexpr ControllerCommand kSetPassword = ControllerCommand::PasswordChange;
constexpr ControllerCommand kLogout = ControllerCommand::PasswordLogout;
constexpr ControllerCommand kLevelQuery = ControllerCommand::PasswordLevel;
constexpr ControllerCommand kCodeQuery = ControllerCommand::PasswordCode;
constexpr int kPauseBeforeClosing = 1000;

const QString kPelvorColon = QStringLiteral(" (Pelvor): ");

// Keeps only the ASCII digits, in their order: a reply such as "Level 3" gives "3", and a reply
// with no digit gives an empty string, which the callers take as no value.
QString DigitsOf(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
        }
    }
    return digits;
}

// The message for a refused or malformed password: the password record, the Pelvor label, then the
// not-correct record.
QString WrongPassword(const TLanguage& language) {
    return language.Text(kRecordPassword) + kPelvorColon + language.Text(kRecordNotCorrect);
}

// Only a reply containing this exact text counts as a refusal; any other reply, an empty one
// included, is taken as accepted.
bool Rejected(const QString& reply) {
    return reply.contains(QLatin1String("Wrong password"));
}

// Reports a line that failed during the session as a transfer error; true when it did.
bool ReportLineFailure(TControllerAccess& access, const TTorvexController& session) {
    // Only the session's line state decides here; a refusal in a reply is not reported by this
    // function.
    if (!session.LinkFailed()) {
        return false;
    }
    ShowTransferError(access);
    return true;
}

// Logs in with the current password, sets the new one and logs in with it, stopping at the
// first step whose line failed: no later reply may then pass for the controller's answer.
// True when the controller rejected a password.
bool ChangeRejected(TTorvexController& session, const QString& current, const QString& newPassword) {
    // Returns false on every line failure, so the caller's ReportLineFailure reports it and no
    // wrong-password message is added.
    session.EnterCommandMode();
    if (session.LinkFailed()) {
        return false;
    }
    const QString first = session.SendPassword(kLogin, current);
    if (session.LinkFailed() || Rejected(first)) {
        // If the current password is refused, the change ends before the new one is sent; a failed
        // line returns false for the reason above.
        return !session.LinkFailed();
    }
    // The reply to setting the password is not inspected: only the later login with the new
    // password can show a rejection.
    session.SendPassword(kSetPassword, newPassword);
    if (session.LinkFailed()) {
        return false;
    }
    // Logging in with the new password proves the controller took it.
    const QString second = session.SendPassword(kLogin, newPassword);
    return !session.LinkFailed() && Rejected(second);
}

} // namespace

// Looked up on each call in the configuration's current language, so a language changed meanwhile
// applies at once.
QString TControllerPassword::Text(int record) const {
    return m_access.Configuration.Language().Text(record);
}

// Exactly four ASCII digits: "0123" passes, while "123", "12345", "12a4" and the empty string
// fail.
bool TControllerPassword::IsWellFormed(const QString& password) {
    return password.size() == 4 &&
           std::all_of(password.begin(), password.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

void TControllerPassword::ShowError(const QString& caption, const QString& text) {
    m_access.Ui.ShowMessage(MessageKind::Error, caption, text, MessageButtons::Ok);
}

void TControllerPassword::ShowDone(int record) {
    // Success is said as plainly as a failure: a silent end reads like nothing happened.
    m_access.Ui.ShowMessage(MessageKind::Information, Text(kRecordPassword) + QStringLiteral(" (Pelvor)"), Text(record),
                            MessageButtons::Ok);
}

// Busy covers the version check only; a caller must end its operation when this returns 0.
int TControllerPassword::CheckPasswordFunction() {
    m_access.Ui.SetBusy(true);
    int version = CheckControllerVersion(m_access);
    // CheckControllerVersion returns this value when it took no port or read no seven-digit
    // version. The user has already been told there, where there was something to tell, so it maps
    // to 0 without another box.
    if (version == 99998) {
        version = 0;
    } else if (version < kFirstVersionWithPassword) {
        m_access.Ui.ShowMessage(MessageKind::Information, Text(Record::Warning),
                                Text(kRecordNotImplemented) + QStringLiteral("\r\rPelvor-") +
                                    Text(Record::SoftwareVersion) + QStringLiteral(": ") + QString::number(version),
                                MessageButtons::Ok);
        version = 0;
    }
    m_access.Ui.SetBusy(false);
    return version;
}

TControllerPassword::Result TControllerPassword::Login(const QString& password) {
    Result result;
    m_access.Ui.SetBusy(true);
    QString message;
    // A malformed password is refused without taking a port: Sent stays false and the error
    // message sets Failed.
    if (!IsWellFormed(password)) {
        message = WrongPassword(m_access.Configuration.Language());
    } else {
        // TakePort prefers the port the version check chose. When no port is obtained, Sent stays
        // false and no message is set here, so nothing more is shown.
        const PortReservation port = m_access.TakePort();
        if (port) {
            result.Sent = true;
            const std::unique_ptr<TTorvexController> session = m_access.OpenSession(*port);
            session->EnterCommandMode();
            // No login is sent on a line that failed while entering command mode. The empty reply
            // put in its place is never judged, because ReportLineFailure takes that branch first.
            const QString reply = session->LinkFailed() ? QString() : session->SendPassword(kLogin, password);
            if (ReportLineFailure(m_access, *session)) {
                result.Failed = true;
            } else {
                // Only a rejection counts: an empty reply is an accepted login.
                if (Rejected(reply)) {
                    message = WrongPassword(m_access.Configuration.Language());
                }
                // The session stays open through this pause; it closes when the block ends and its
                // pointer is destroyed.
                m_access.Time.Sleep(kPauseBeforeClosing);
            }
        }
    }
    // An error message wins over success. Success is shown only when a session was opened and its
    // line held.
    if (!message.isEmpty()) {
        ShowError(Text(Record::Error), message);
        result.Failed = true;
    } else if (result.Sent && !result.Failed) {
        ShowDone(Record::LoggedIn);
    }
    m_access.Ui.SetBusy(false);
    return result;
}

TControllerPassword::Result TControllerPassword::Logout() {
    Result result;
    m_access.Ui.SetBusy(true);
    const PortReservation port = m_access.TakePort();
    if (port) {
        result.Sent = true;
        const std::unique_ptr<TTorvexController> session = m_access.OpenSession(*port);
        session->EnterCommandMode();
        // The logout goes out only when command mode was reached on a working line.
        if (!session->LinkFailed()) {
            session->SendCommand(kLogout);
        }
        // The logout has no reply: only the line tells whether it went out.
        if (ReportLineFailure(m_access, *session)) {
            result.Failed = true;
        } else {
            m_access.Time.Sleep(kPauseBeforeClosing);
        }
    }
    if (result.Sent && !result.Failed) {
        ShowDone(Record::LoggedOut);
    }
    m_access.Ui.SetBusy(false);
    return result;
}

TControllerPassword::Result TControllerPassword::Change(const QString& current, const QString& newPassword,
                                                        const QString& confirmation, bool& closesDialog) {
    Result result;
    m_access.Ui.SetBusy(true);
    // Checked from the last field to the first, each failure replacing the message:
    // the first malformed field is the one named.
    QString message;
    const bool confirmationOk = IsWellFormed(confirmation);
    if (!confirmationOk) {
        message = Text(kRecordConfirm) + QStringLiteral(": ") + Text(kRecordFormatInvalid);
    }
    const bool newOk = IsWellFormed(newPassword);
    if (!newOk) {
        message = Text(kRecordNew) + QStringLiteral(": ") + Text(kRecordFormatInvalid);
    }
    const bool currentOk = IsWellFormed(current);
    if (!currentOk) {
        message = Text(kRecordCurrent) + QStringLiteral(": ") + Text(kRecordFormatInvalid);
    }
    // The confirmation is compared only when all three fields are well formed, so any malformed
    // field leaves matching, and with it closesDialog, false.
    bool matching = false;
    if (message.isEmpty()) {
        matching = newPassword == confirmation;
        if (!matching) {
            message = Text(kRecordConfirm) + QStringLiteral(": ") + Text(kRecordNotCorrect);
        }
    }
    if (message.isEmpty()) {
        const PortReservation port = m_access.TakePort();
        if (port) {
            result.Sent = true;
            const std::unique_ptr<TTorvexController> session = m_access.OpenSession(*port);
            // On a failed line ChangeRejected returns false, so the user sees only the transfer
            // error below and never a wrong-password message as well.
            if (ChangeRejected(*session, current, newPassword)) {
                message = WrongPassword(m_access.Configuration.Language());
            }
            if (ReportLineFailure(m_access, *session)) {
                result.Failed = true;
            } else {
                m_access.Time.Sleep(kPauseBeforeClosing);
            }
        }
    }
    if (!message.isEmpty()) {
        ShowError(Text(Record::Error), message);
        result.Failed = true;
    } else if (result.Sent && !result.Failed) {
        ShowDone(Record::PasswordChanged);
    }
    // The entry is written whenever a session was opened, whether the change failed or not. A
    // change stopped at a malformed field, or one that got no port, leaves no entry.
    if (result.Sent) {
        // Never the codes themselves: the logbook is no place for a password.
        TLogbookEntry entry;
        entry.Action = QStringLiteral("password change");
        entry.Lines.push_back(
            {QString(), QString(), QString(), result.Failed ? QStringLiteral("failed") : QStringLiteral("sent")});
        AppendToLogbook(m_access, entry);
    }
    m_access.Ui.SetBusy(false);
    // Derived from the format and match checks alone: a refusal by the controller or a failed line
    // still closes the dialog.
    closesDialog = confirmationOk && newOk && currentOk && matching;
    return result;
}

TControllerPassword::Result TControllerPassword::ReadLevel() {
    Result result;
    m_access.Ui.SetBusy(true);
    bool lineFailed = false;
    {
        const PortReservation port = m_access.TakePort();
        // Unlike the other operations, this one returns at once when no port is obtained and
        // clears busy itself: Sent and Failed stay false and no box is shown.
        if (!port) {
            m_access.Ui.SetBusy(false);
            return result;
        }
        result.Sent = true;
        // The session and the port reservation are locals of this block, so both end before any
        // box is shown.
        const std::unique_ptr<TTorvexController> session = m_access.OpenSession(*port);
        session->EnterCommandMode();
        if (!session->LinkFailed()) {
            result.Shown = DigitsOf(session->Query(kLevelQuery));
        }
        lineFailed = ReportLineFailure(m_access, *session);
        if (!lineFailed) {
            m_access.Time.Sleep(kPauseBeforeClosing);
        }
    }
    const QString head = Text(kRecordLevel) + kPelvorColon + QStringLiteral("\r\r");
    if (lineFailed) {
        result.Shown.clear(); // digits from a reply the line cut are no level
        result.Failed = true;
    } else if (result.Shown.isEmpty()) {
        ShowError(Text(kRecordLevel), head + Text(Record::Unknown));
        result.Failed = true;
    } else {
        m_access.Ui.ShowMessage(MessageKind::Information, Text(kRecordLevel), head + result.Shown, MessageButtons::Ok);
    }
    m_access.Ui.SetBusy(false);
    return result;
}

// version is the value CheckPasswordFunction returned; it decides whether the code is read from
// parameter memory or asked for by query.
TControllerPassword::Result TControllerPassword::ReadCode(int version) {
    Result result;
    m_access.Ui.SetBusy(true);
    {
        const PortReservation port = m_access.TakePort();
        if (port) {
            result.Sent = true;
            const std::unique_ptr<TTorvexController> session = m_access.OpenSession(*port);
            session->EnterCommandMode();
            const QString head = Text(kRecordCode) + kPelvorColon + QStringLiteral("\r\r");
            bool known = false;
            if (session->LinkFailed()) {
                // Nothing was asked.
            } else if (version < kFirstVersionWithCodeQuery) {
                // Older controllers keep the code in their parameter memory.
                const qint64 value = session->ReadParameter(kCodeAddress);
                // Only values below 65536 count as a code: a reply of 104 is shown as "104", while
                // 70000 leaves known false and Shown empty.
                known = value < 65536;
                if (known) {
                    result.Shown = QString::number(value);
                }
            } else {
                result.Shown = DigitsOf(session->Query(kCodeQuery));
                // Here a query reply without digits is no code.
                known = !result.Shown.isEmpty();
            }
            if (ReportLineFailure(m_access, *session)) {
                // Digits read before the line failed are dropped, so Shown never holds a code from
                // a cut reply.
                result.Shown.clear();
                result.Failed = true;
            } else {
                // A reply without a code (none at all, or "Not allowed") is no code: never an empty one.
                if (known) {
                    m_access.Ui.ShowMessage(MessageKind::Information, Text(kRecordCode), head + result.Shown,
                                            MessageButtons::Ok);
                } else {
                    ShowError(Text(kRecordCode), head + Text(Record::Unknown));
                    result.Failed = true;
                }
                // The box is answered while the session is still open.
                m_access.Time.Sleep(kPauseBeforeClosing);
            }
        }
    }
    m_access.Ui.SetBusy(false);
    return result;
}
