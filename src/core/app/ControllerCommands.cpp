/*
 * Wires operations to the controller: a feedback wrapper that adds to the next transfer error the
 * reason a port refused, the access that opens sessions and notes that reason for each one, and
 * helpers that send a main-menu command or read the software version. The access's OpenSession
 * records the refusal of every session it opens. TPortReasonFeedback::ShowMessage appends it once
 * to the next message that starts with the transfer-error text, which is what ShowTransferError
 * shows. CheckControllerVersion stores the port it chose in ChosenPort, and TakePort prefers that
 * port for the rest of the operation.
 */
#include "core/app/ControllerCommands.h"

#include "core/app/TConfiguration.h"
#include "core/base/Clock.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"

#include <algorithm>
#include <utility>

MessageAnswer TPortReasonFeedback::ShowMessage(MessageKind kind, const QString& caption, const QString& text,
                                               MessageButtons buttons) {
    const QString transferError = m_language.Text(Record::TransferError);
    // Only a message whose text starts with the transfer-error record gets the refusal. With no
    // pending refusal, or an empty record text, the message passes through unchanged.
    if (m_refusal.isEmpty() || transferError.isEmpty() || !text.startsWith(transferError)) {
        return m_user.ShowMessage(kind, caption, text, buttons);
    }
    // exchange clears the refusal, so it is added to one transfer error only; a later error needs
    // a new refusal noted by OpenSession.
    const QString refusal = std::exchange(m_refusal, QString());
    return m_user.ShowMessage(kind, caption, text + QStringLiteral("\r\r") + refusal, buttons);
}

TControllerAccess::TControllerAccess(TConfiguration& configuration, Feedback& feedback, Clock& clock)
    : Configuration(configuration), m_told(feedback, configuration.Language()), Ui(m_told), Time(clock) {
    OpenSession = [this](const TCommParameter& port) {
        auto session =
            std::make_unique<TTorvexController>(port, Configuration.LinkSettings(), Configuration.Ports(), Time);
        // A session without a port (a window opened without one) has no device to explain.
        m_told.NoteRefusal(session->IsPortOpen() || port.Name.isEmpty()
                               ? QString()
                               : PortDiagnosis::RefusalText(port.Name, Configuration.Language().Index(), MayUsePort));
        return session;
    };
}

void ShowTransferError(TControllerAccess& access) {
    access.Ui.ShowMessage(MessageKind::Error, access.Configuration.Language().Text(Record::Error),
                          access.Configuration.Language().Text(Record::TransferError), MessageButtons::Ok);
}

bool RunMainCommand(TControllerAccess& access, MainCommand command) {
    struct Step {
        ControllerCommand Command;
        int WaitMs;
    };
    // Any command other than the three named maps to resetting the error list, which needs no
    // wait. The memory commands wait 4 or 6 seconds.
    const Step step = command == MainCommand::LoadFactorySettings ? Step{ControllerCommand::LoadFactorySettings, 6000}
                      : command == MainCommand::SaveUserSettings  ? Step{ControllerCommand::SaveUserSettings, 6000}
                      : command == MainCommand::LoadUserSettings  ? Step{ControllerCommand::LoadUserSettings, 4000}
                                                                  : Step{ControllerCommand::ResetErrorList, 0};
    access.Ui.SetBusy(true);
    // SelectPort is called directly, not TakePort: this command is a single session and does not
    // use ChosenPort.
    PortReservation port = access.Configuration.SelectPort();
    const bool taken = static_cast<bool>(port);
    if (port) {
        bool lineFailed = false;
        {
            const std::unique_ptr<TTorvexController> session = access.OpenSession(*port);
            session->SendCommand(step.Command);
            lineFailed = session->LinkFailed();
        }
        // The reservation is given up before the wait and before any error box.
        port.Release();
        if (lineFailed) {
            // The command never reached the controller: waiting for it would pretend it did.
            access.Ui.SetBusy(false);
            ShowTransferError(access);
            // True here: a port was taken and the user has been told about the line.
            return true;
        }
        if (step.WaitMs > 0) {
            access.Time.Sleep(step.WaitMs); // the controller copies its memories meanwhile
        }
    }
    access.Ui.SetBusy(false);
    return taken;
}

PortReservation TControllerAccess::TakePort() {
    // When ChosenPort is held by another holder or no longer listed, this falls back to
    // SelectPort, which may ask the user.
    if (!ChosenPort.isEmpty()) {
        if (PortReservation port = Configuration.ReservePort(ChosenPort)) {
            return port;
        }
    }
    return Configuration.SelectPort();
}

int CheckControllerVersion(TControllerAccess& access) {
    const PortReservation port = access.Configuration.SelectPort();
    // ChosenPort is cleared when no port is obtained, so a later TakePort cannot reuse the port of
    // an earlier operation.
    access.ChosenPort = port ? port->Name : QString();
    if (!port) {
        return 99998;
    }
    int result = 99998;
    {
        const std::unique_ptr<TTorvexController> session = access.OpenSession(*port);
        const QString text = session->ReadSoftwareVersion(QStringLiteral("2050"));
        // Only exactly seven ASCII digits count, so "0002142" reads as 2142. A shorter, longer or
        // non-numeric reply is shown in parentheses after the transfer error and leaves 99998.
        const bool sevenDigits =
            text.size() == 7 && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
        if (sevenDigits) {
            result = text.toInt();
        } else {
            access.Ui.ShowMessage(MessageKind::Error, access.Configuration.Language().Text(Record::Warning),
                                  access.Configuration.Language().Text(Record::TransferError) +
                                      QStringLiteral("\r\r(") + text + QLatin1Char(')'),
                                  MessageButtons::Ok);
        }
    }
    return result;
}
