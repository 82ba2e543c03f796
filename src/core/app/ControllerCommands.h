#pragma once

#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/link/PortDiagnosis.h"
#include "core/link/PortReservation.h"
#include "core/link/TTorvexController.h"

#include <functional>
#include <memory>

class Clock;
class TCommParameter;
class TConfiguration;

// Passes everything on to the user; a transfer error that follows a session whose port would not
// open says why the port refused (no permission, held by another program, missing), so the
// technician does not look for a broken cable.
class TPortReasonFeedback : public Feedback {
public:
    TPortReasonFeedback(Feedback& user, const TLanguage& language) : m_user(user), m_language(language) {}
    // The port of the session opened last: its refusal, or empty when it opened.
    void NoteRefusal(QString text) { m_refusal = std::move(text); }

    MessageAnswer ShowMessage(MessageKind kind, const QString& caption, const QString& text,
                              MessageButtons buttons) override;
    std::optional<QString> ChoosePort(const QStringList& names) override { return m_user.ChoosePort(names); }
    void SetProgress(int position) override { m_user.SetProgress(position); }
    void SetBusy(bool busy) override { m_user.SetBusy(busy); }
    void ShowStatus(int panel, const QString& text) override { m_user.ShowStatus(panel, text); }
    void LanguageChosen(int languageIndex) override { m_user.LanguageChosen(languageIndex); }

private:
    Feedback& m_user;
    const TLanguage& m_language;
    QString m_refusal;
};

// What an operation needs to reach the controller: the configuration (ports,
// timeouts), the user (messages, busy cursor), the clock, and the way a session
// is opened on a port: a real serial session, or the simulated controller under test.
struct TControllerAccess {
    using SessionOpener = std::function<std::unique_ptr<TTorvexController>(const TCommParameter&)>;

    TControllerAccess(TConfiguration& configuration, Feedback& feedback, Clock& clock);
    // Ui is this access's own: a copy would tell through the original's.
    TControllerAccess(const TControllerAccess&) = delete;
    TControllerAccess& operator=(const TControllerAccess&) = delete;

    TConfiguration& Configuration;

private:
    TPortReasonFeedback m_told;

public:
    Feedback& Ui;
    Clock& Time;
    SessionOpener OpenSession;
    // Whether the user may use a device, for the reason a port did not open; unset: the system
    // decides (root passes every check, so tests hand in their own).
    PortDiagnosis::AccessCheck MayUsePort;
    // Asked between two parameters of a long transfer: true ends it there, never inside a command
    // (the command line's Ctrl+C). Unset: a transfer runs to its end.
    std::function<bool()> StopRequested;
    bool Stopping() const { return StopRequested && StopRequested(); }

    // The port the first session of an operation of several (a version check, then the login)
    // was opened on: the later ones take it without asking again.
    QString ChosenPort;
    // ChosenPort while it is free, otherwise the port the configuration selects.
    PortReservation TakePort();
};

// Tells the user that the line to the controller failed: the error box every controller
// operation shows when a command or a reply did not get through.
void ShowTransferError(TControllerAccess& access);

// The commands of the main menu that only send one controller command.
enum class MainCommand { LoadFactorySettings, LoadUserSettings, SaveUserSettings, ResetErrorList };

// Selects a port, sends the command in a session of its own and waits as long as
// the controller needs to carry it out. Reports only a command that did not reach the line
// (a transfer error); false when no port was obtained.
bool RunMainCommand(TControllerAccess& access, MainCommand command);

// The controller's seven-digit software version, or 99998 (then the user has been
// told why, or no port was available). The first session of its operation: the port it
// chose becomes the access's ChosenPort.
int CheckControllerVersion(TControllerAccess& access);
