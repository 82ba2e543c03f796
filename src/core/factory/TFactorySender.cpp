/*
 * Sends a loaded factory-settings file to a controller over a reserved port and records, for each
 * entry, what was written and what came back. Send resets the per-send state and result fields,
 * disables the buttons and calls Run inside a try block. Run reserves the port, opens a session,
 * checks the controller type, software version and version rules, then hands over to Transfer.
 * Transfer runs the factory pass, the working pass, the save into user memory and the user
 * read-back, in that order. m_error and m_stopped are shared by every step: once set, each loop
 * ends, Run marks unfinished rows and the lamp turns red. m_progress accumulates and is passed to
 * Progress.
 */
#include "core/factory/TFactorySender.h"

#include "core/app/TServiceLogbook.h"

#include "core/app/ControllerCommands.h"
#include "core/app/TConfiguration.h"
#include "core/base/Clock.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/link/PortReservation.h"
#include "core/link/TTorvexController.h"
#include "core/params/TParameterTransfer.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

constexpr int kRecordValveType = 57;
constexpr int kRecordOperationMode = 51;
constexpr int kRecordWindowTitle = 276;
constexpr int kRecordNotAllowed = 279;
constexpr int kRecordReadError = 280;
constexpr int kRecordNotChanged = 308;
constexpr int kRecordEdgeDetection = 325;

// Entry names are compared with ==, so the trailing blanks are part of the match; a name padded
// any other way is not recognised.
const QString kValveType = QStringLiteral("VALVE_TYPE          ");
const QString kOperationDown = QStringLiteral("TKX_OPERATION_DN    ");
const QString kEdgeDetect = QStringLiteral("EDGE_DETECT         ");

// Zero-padded to at least width characters and never cut: Digits(7, 3) gives "007", Digits(12345,
// 3) gives "12345".
QString Digits(qint64 value, int width) {
    return QString::asprintf("%0*lld", width, static_cast<long long>(value));
}

// Only ASCII digits pass, and an empty text fails, so "-12", " 2221" and "" are all refused.
bool DecimalNumber(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// Old controller software ignores the edge detection: it is neither written nor verified there.
bool TakesPart(const TFactoryEntry& entry, qint64 version) {
    // For example, an EDGE_DETECT entry at version 2219 is skipped, while at version 2220 and
    // above it takes part like any other entry.
    return !(entry.Name == kEdgeDetect && version < TFactorySender::kEdgeDetectFirstVersion);
}

} // namespace

// Always looks up the record in the language the configuration has now, not the one passed to the
// static helpers.
QString TFactorySender::Text(int record) const {
    return m_access.Configuration.Language().Text(record);
}

TFactorySender::TFactorySender(TControllerAccess& access) : m_access(access) {}

// Only the file name is shown: "/data/a.fact" gives the caption, ": " and "a.fact".
QString TFactorySender::WindowTitle(const QString& path, const TLanguage& language) {
    return language.Text(kRecordWindowTitle) + QStringLiteral(": ") + QFileInfo(path).fileName();
}

bool TFactorySender::LoadChecked(const QString& path, const TLanguage& language, Feedback& feedback,
                                 TFactoryLoad& load) {
    // The extension is taken after the last dot in the whole path, and the match is
    // case-sensitive. "a.FACT", a path with no dot and "x.fact/b" are all refused; on refusal load
    // is emptied so the caller keeps no earlier file.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || path.mid(dot) != QLatin1String(".fact")) {
        load = TFactoryLoad();
        feedback.ShowMessage(MessageKind::Error, WindowTitle(path, language),
                             language.Text(Record::FileNameNotValid) + QLatin1Char(' ') + path, MessageButtons::Ok);
        return false;
    }
    load = LoadFactoryFile(path, language);
    // The file loaded but may not be sent: load keeps what LoadFactoryFile returned, and its own
    // error text is shown.
    if (!load.Sendable()) {
        feedback.ShowMessage(MessageKind::Error, WindowTitle(path, language), load.Error, MessageButtons::Ok);
        return false;
    }
    return true;
}

QString TFactorySender::OutcomeText(const TFactoryLoad& load, const TLanguage& language) {
    // Only the declared rows that are actually present count: 10 entries with DeclaredCount 12
    // give 10, and a negative DeclaredCount gives 0.
    const auto count =
        std::min<std::size_t>(load.Entries.size(), static_cast<std::size_t>(std::max(0, load.DeclaredCount)));
    int confirmed = 0;
    bool written = false;
    QString unconfirmed;
    for (std::size_t i = 0; i < count; ++i) {
        const TFactoryEntry& entry = load.Entries[i];
        // A row counts as written when the last send left a result line in it, which includes rows
        // skipped for the software version. Send clears every line first.
        written = written || !entry.ResultLine.isEmpty();
        if (entry.Verified) {
            ++confirmed;
        } else {
            unconfirmed += QStringLiteral("\r- ") + entry.Name.trimmed();
        }
    }
    if (!written) {
        return {};
    }
    // The confirmed count goes in first, then the total, for example 8 and 10.
    QString text = language.Text(Record::FactoryConfirmed).arg(confirmed).arg(count);
    if (!unconfirmed.isEmpty()) {
        text += QStringLiteral("\r\r") + language.Text(Record::NotConfirmed) + unconfirmed;
    }
    return text;
}

void TFactorySender::SetProgress(int position) {
    // Kept so later steps can add to the current position instead of setting absolute values. The
    // callback is optional.
    m_progress = position;
    if (Progress) {
        Progress(position);
    }
}

void TFactorySender::Error(int textRecord) {
    // Setting m_error ends the row loops in WriteAndVerify and Transfer and makes Run return the
    // red lamp. Each call shows its own message box.
    m_error = true;
    m_access.Ui.ShowMessage(MessageKind::Error, Text(Record::Error), Text(textRecord), MessageButtons::Ok);
}

// Progress grows by range / 70 per step, in integer arithmetic: range 94 adds 1 per step, and
// range 60 adds nothing while still sleeping the full time.
void TFactorySender::Wait(int steps, int milliseconds, int range) {
    for (int i = 0; i < steps; ++i) {
        m_access.Time.Sleep(milliseconds);
        SetProgress(m_progress + range / 70);
    }
}

// Every counted entry is checked, and the flags only ever turn on, so one refused VALVE_TYPE or
// TKX_OPERATION_DN value anywhere is enough. Example: at version 2105, VALVE_TYPE 12 is refused.
// On false, m_error is set and Run skips the transfer.
bool TFactorySender::CheckVersionRules(const TFactoryLoad& load, qint64 version) {
    bool valveRefused = false;
    bool operationRefused = false;
    const auto count =
        std::min<std::size_t>(load.Entries.size(), static_cast<std::size_t>(std::max(0, load.DeclaredCount)));
    for (std::size_t i = 0; i < count; ++i) {
        const TFactoryEntry& entry = load.Entries[i];
        const quint32 v = entry.Value;
        if (entry.Name == kValveType) {
            valveRefused = valveRefused || (version < 2107 && v >= 11 && v <= 13) || (version < 2110 && v == 14) ||
                           (version < 2143 && (v == 15 || v == 16)) || (version < 2160 && (v == 17 || v == 18));
        } else if (entry.Name == kOperationDown) {
            operationRefused = operationRefused || (version < 2160 && v == 4);
        }
    }
    if (!valveRefused && !operationRefused) {
        return true;
    }
    m_error = true;
    QString text = Text(Record::ParametersOutOfRange) + QLatin1Char('\r');
    if (valveRefused) {
        text += QStringLiteral("- ") + Text(kRecordValveType) + QLatin1Char('\r');
    }
    if (operationRefused) {
        text += QStringLiteral("- ") + Text(kRecordOperationMode) + QLatin1Char('\r');
    }
    m_access.Ui.ShowMessage(MessageKind::Information, Text(Record::Remark), text, MessageButtons::Ok);
    return false;
}

TFactoryLamp TFactorySender::Send(TFactoryLoad& load, int eepromWriteDelay) {
    // A load that may not be sent changes nothing, not even the buttons or the memo.
    if (!load.Sendable()) {
        return TFactoryLamp::Idle;
    }
    m_error = false;
    m_stopped = false;
    m_memo = load.Memo;
    // Every entry is cleared, not only the declared ones, so OutcomeText and the logbook never see
    // results from an earlier send.
    for (TFactoryEntry& entry : load.Entries) {
        entry.ResultLine.clear();
        entry.Verified = false;
    }
    if (ButtonsEnabled) {
        ButtonsEnabled(false);
    }
    SetProgress(3);
    // The session and port live here rather than in Run so the catch block can close and release
    // them when Run throws part-way.
    std::unique_ptr<TTorvexController> session;
    PortReservation port;
    TFactoryLamp lamp = TFactoryLamp::Red;
    try {
        lamp = Run(load, eepromWriteDelay, session, port);
    } catch (const std::exception& failure) {
        // Whatever went wrong, the port is not left open or reserved, and the send is not a success.
        session.reset();
        port.Release();
        lamp = TFactoryLamp::Red;
        m_access.Ui.ShowMessage(MessageKind::Error, Text(Record::Error), QString::fromLocal8Bit(failure.what()),
                                MessageButtons::Ok);
    }
    // Progress is reset and the buttons are enabled again on every path that reaches here, whether
    // the send succeeded, failed or threw.
    SetProgress(0);
    if (ButtonsEnabled) {
        ButtonsEnabled(true);
    }
    return lamp;
}

TFactoryLamp TFactorySender::Run(TFactoryLoad& load, int eepromWriteDelay, std::unique_ptr<TTorvexController>& session,
                                 PortReservation& port) {
    Feedback& ui = m_access.Ui;
    port = m_access.Configuration.SelectPort();
    // No port was reserved: nothing was touched, so the lamp stays idle rather than red.
    if (!port) {
        return TFactoryLamp::Idle;
    }
    session = m_access.OpenSession(*port);
    SetProgress(m_progress + 3);

    // DeclaredCount is clamped to the range 0 .. number of entries, so indexing up to count is
    // always inside the vector.
    const int count = std::max(0, std::min(load.DeclaredCount, static_cast<int>(load.Entries.size())));
    std::vector<TFactoryEntry>& entries = load.Entries;
    bool reportLines = true;
    const QString type = session->Query(ControllerCommand::ControllerType);
    // First any type other than the two accepted ones is refused, then a type that differs from
    // the file's. Both set m_error and turn off the row report, but the session is still quit and
    // the port released at the end.
    if (type != QLatin1String("TKX") && type != QLatin1String("VF-TKX")) {
        m_error = true;
        reportLines = false;
        ui.ShowMessage(MessageKind::Error, Text(Record::Error) + QLatin1Char(':') + type, Text(Record::TransferError),
                       MessageButtons::Ok);
    } else if (type != load.ControllerType) {
        m_error = true;
        reportLines = false;
        ui.ShowMessage(MessageKind::Error, Text(Record::Error), Text(Record::WrongController) + type,
                       MessageButtons::Ok);
    } else {
        const QString versionText = session->ReadSoftwareVersion(QStringLiteral("2050"));
        // Without a plain number there is no version to apply the rules to. The session is closed
        // here and the lamp is red, without m_error being set.
        if (!DecimalNumber(versionText)) {
            ui.ShowMessage(
                MessageKind::Error, Text(Record::Error),
                Text(Record::TransferError) + QStringLiteral("\r\r") + Text(Record::ConnectedController) +
                    QStringLiteral(": ") + type + QLatin1Char('\r') + Text(Record::SoftwareVersion) +
                    QStringLiteral(": ") +
                    TParameterTransfer::FormatSoftwareVersion(versionText, m_access.Configuration.Language()),
                MessageButtons::Ok);
            session->QuitWithReply();
            session.reset();
            port.Release();
            return TFactoryLamp::Red;
        }
        // At most the last 18 characters are parsed, and 18 decimal digits always fit in a qint64.
        // "2221" gives 2221.
        const qint64 version = versionText.right(18).toLongLong();
        // When the rules refuse the file, nothing is written and nothing goes to the logbook. The
        // rows are still reported as not verified after load's own memo.
        if (CheckVersionRules(load, version)) {
            const bool edgeEntry = std::any_of(entries.begin(), entries.begin() + count,
                                               [](const TFactoryEntry& e) { return e.Name == kEdgeDetect; });
            // The notice only informs the user; the send goes on and TakesPart skips the
            // edge-detection row.
            if (edgeEntry && version < kEdgeDetectFirstVersion) {
                ui.ShowMessage(MessageKind::Information, Text(Record::Remark),
                               QLatin1Char('\r') + Text(Record::VersionIgnoresParameters) + QLatin1Char('\r') +
                                   QStringLiteral("- ") + Text(kRecordEdgeDetection) +
                                   QStringLiteral(" (EDGE_DETECT)") + QLatin1Char('\r'),
                               MessageButtons::Ok);
            }
            session->EnterCommandMode();
            // Replaces the memo taken from the load with the summary and a column header, so rows
            // are added under that header.
            m_memo = load.Summary + QStringLiteral("\t\t\t\tSent:\tReceived:\r\n");
            if (ShowMemo) {
                ShowMemo(m_memo);
            }
            Transfer(*session, entries, count, version, eepromWriteDelay);
            // Whatever came of it, the controller may have been changed: the logbook says what.
            TLogbookEntry logged;
            logged.ControllerType = type;
            // The version is logged in thousandths: 2221 becomes "2.221".
            logged.SoftwareVersion = QString::number(static_cast<double>(version) / 1000.0, 'f', 3);
            logged.Action = QStringLiteral("factory send");
            for (int i = 0; i < count; ++i) {
                const TFactoryEntry& entry = entries[static_cast<std::size_t>(i)];
                // Verified rows are "verified"; rows never reached have no result line and are
                // "not sent"; any other row is "failed".
                const QString outcome = entry.Verified               ? QStringLiteral("verified")
                                        : entry.ResultLine.isEmpty() ? QStringLiteral("not sent")
                                                                     : QStringLiteral("failed");
                logged.Lines.push_back({entry.Name.trimmed(), QString(), QString::number(entry.Value), outcome});
            }
            AppendToLogbook(m_access, logged);
        }
    }

    if (reportLines) {
        // A send that stopped early leaves rows it never got to: they say so instead of looking done.
        for (int i = 0; i < count; ++i) {
            const TFactoryEntry& entry = entries[static_cast<std::size_t>(i)];
            QString line = entry.ResultLine;
            // After an error or a stop, each row that was not verified and does not already show
            // the error text gets "not verified". A row never reached is built from its working
            // address and name. Without an error, the result lines are written as they are.
            if (m_error && !entry.Verified && !line.contains(Text(Record::Error))) {
                line = (line.isEmpty() ? Digits(entry.WorkingAddress, 3) + QLatin1Char('\t') + entry.Name : line) +
                       QStringLiteral("\tnot verified");
            }
            m_memo += line + QStringLiteral("\r\n");
        }
        if (ShowMemo) {
            ShowMemo(m_memo);
        }
    }
    // Progress is advanced around the quit; the lamp is red whenever m_error was set, including by
    // a stop.
    SetProgress(m_progress + 2);
    session->QuitWithReply();
    SetProgress(m_progress + 2);
    session.reset();
    port.Release();
    return m_error ? TFactoryLamp::Red : TFactoryLamp::Green;
}

void TFactorySender::WriteAndVerify(TTorvexController& session, std::vector<TFactoryEntry>& entries, int count,
                                    qint64 version, int eepromWriteDelay, bool working) {
    // StopHere is polled before each row, so a stop takes effect between two rows and never in the
    // middle of a write and its read-back.
    for (int i = 0; i < count && !m_error && !StopHere(); ++i) {
        TFactoryEntry& entry = entries[static_cast<std::size_t>(i)];
        const quint16 address = working ? entry.WorkingAddress : entry.FactoryAddress;
        // A reference into the entry, so the value read here stays in it; the user read-back in
        // Transfer prints the working value stored here.
        qint64& readBack = working ? entry.WorkingReadBack : entry.FactoryReadBack;
        const QString sent =
            QLatin1Char('\t') + entry.Name + QLatin1Char('\t') + Digits(entry.Value, 5) + QLatin1Char('\t');
        // A skipped row gets a line but is neither written nor read, and it adds no progress.
        if (!TakesPart(entry, version)) {
            entry.ResultLine = Digits(address, 3) + sent + Digits(readBack, 5) + QLatin1Char('\t');
            continue;
        }
        session.WriteParameter(address, TTorvexParameter{static_cast<qint32>(entry.Value), {}, {}});
        // Waits the given delay between the write and the read-back of the same address.
        m_access.Time.Sleep(eepromWriteDelay);
        readBack = session.ReadParameter(address);
        // Sentinel results: the line carries unpadded numbers and the error text. In the working
        // pass it is appended to the factory-pass line, and the error message depends on which
        // sentinel came back.
        if (readBack == TTorvexController::kNotAllowed || readBack == TTorvexController::kNoDigits) {
            const QString line = QString::number(address) + sent + QString::number(readBack) + QLatin1Char('\t') +
                                 Text(Record::Error) + QStringLiteral("\r\n");
            entry.ResultLine = working ? entry.ResultLine + line : line;
            Error(readBack == TTorvexController::kNotAllowed ? kRecordNotAllowed : kRecordReadError);
        } else {
            // A normal read-back replaces the row's line in either pass; a value other than the
            // one sent marks the row with the error text and stops the loop.
            entry.ResultLine = Digits(address, 3) + sent + Digits(readBack, 5) + QLatin1Char('\t');
            if (readBack != static_cast<qint64>(entry.Value)) {
                entry.ResultLine += QLatin1Char('\t') + Text(Record::Error);
                Error(kRecordReadError);
            }
        }
        // Each row adds 25 / count: with 10 rows that is 2 each, with more than 25 rows nothing.
        // The loop never runs when count is 0, so there is no division by zero.
        SetProgress(m_progress + 25 / count);
    }
}

bool TFactorySender::StopHere() {
    // A stop ends the sending like an error, without a message: the memo shows what was confirmed.
    if (!m_stopped && m_access.Stopping()) {
        m_stopped = true;
        m_error = true;
    }
    return m_stopped;
}

void TFactorySender::Transfer(TTorvexController& session, std::vector<TFactoryEntry>& entries, int count,
                              qint64 version, int eepromWriteDelay) {
    // The order matters: factory addresses, the copy command, working addresses, the valve-type
    // load, the save into user memory, then the user read-back. Any error or stop ends the
    // sequence at the next check.
    WriteAndVerify(session, entries, count, version, eepromWriteDelay, false);
    if (m_error || StopHere()) {
        return;
    }
    // The range is taken once, after the factory pass, and each of the three waits of 10 steps
    // uses it. With range 90, that is +1 per step and +30 in all.
    const int range = 100 - m_progress;
    session.SendCommand(ControllerCommand::FactoryValuesWritten);
    Wait(10, 600, range);
    WriteAndVerify(session, entries, count, version, eepromWriteDelay, true);
    if (m_error || StopHere()) {
        return;
    }
    session.SendCommand(ControllerCommand::LoadValveType);
    Wait(10, 200, range);
    session.SendCommand(ControllerCommand::SaveUserSettings);
    Wait(10, 600, range);
    // Only versions from kEdgeDetectFirstVersion up to 9999 get this extra write. It is not read
    // back here; the loop below checks it.
    if (version >= kEdgeDetectFirstVersion && version <= 9999) {
        // Saving into user memory does not carry the edge detection over: it is written there itself.
        for (int i = 0; i < count; ++i) {
            const TFactoryEntry& entry = entries[static_cast<std::size_t>(i)];
            if (entry.Name == kEdgeDetect) {
                session.WriteParameter(entry.UserAddress, TTorvexParameter{static_cast<qint32>(entry.Value), {}, {}});
                m_access.Time.Sleep(eepromWriteDelay);
            }
        }
    }
    // Whatever is left up to 95 is shared among the rows, leaving the last steps of Run to reach
    // 99.
    const int rest = 95 - m_progress;
    for (int i = 0; i < count && !m_error && !StopHere(); ++i) {
        TFactoryEntry& entry = entries[static_cast<std::size_t>(i)];
        // Rows the controller version ignores count as verified, with the "not changed" text added
        // to their line.
        if (!TakesPart(entry, version)) {
            entry.ResultLine += Text(kRecordNotChanged) + QStringLiteral("\r\n");
            entry.Verified = true;
            continue;
        }
        entry.UserReadBack = session.ReadParameter(entry.UserAddress);
        // The line gets the user read-back, then the working read-back from the working pass, each
        // padded to five digits.
        const QString numbers =
            QLatin1Char(' ') + Digits(entry.UserReadBack, 5) + QLatin1Char(' ') + Digits(entry.WorkingReadBack, 5);
        entry.ResultLine += numbers;
        if (entry.UserReadBack != static_cast<qint64>(entry.Value)) {
            entry.ResultLine += QLatin1Char('\t') + Text(Record::Error) + QStringLiteral("\r\n");
            Error(kRecordReadError);
        } else {
            entry.Verified = true;
        }
        SetProgress(m_progress + rest / count);
    }
}
