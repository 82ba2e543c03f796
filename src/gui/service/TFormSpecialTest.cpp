/*
 * Runs a service dialog through which a technician connects to a controller via m_test, switches
 * its outputs (the LED boxes and the relay), lights or clears the mini-terminal segments, reads
 * types, the actual value and numbered parameters, changes a parameter and sets the logger's trace
 * level. BuildControls makes and wires every widget. Each handler forwards its click to m_test and
 * hands the boolean outcome to AfterCommand, which returns the window to its disconnected look
 * once m_test reports the line gone. EnterDisconnectedState is the common reset, used at start, on
 * failure, on Disconnect and in done. The Change button works in two steps: its caption decides
 * whether the next click opens the value for editing or sends it.
 */
#include "gui/service/TFormSpecialTest.h"
#include "gui/app/SlotGuard.h"

#include "core/app/TConfiguration.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/TLogger.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Record numbers passed to Text, which looks each one up in the configured language, so captions
// and messages follow the language setting.
constexpr int kRecordSend = 30;
constexpr int kRecordChange = 184;
constexpr int kRecordConnectionFailed = 186;
constexpr int kRecordNotConnected = 187;
constexpr int kRecordSendUnchecked = 225;
constexpr int kRecordTitle = 229;
constexpr int kRecordConnect = 536;
constexpr int kRecordDisconnect = 537;
constexpr int kRecordLedUp = 538;
constexpr int kRecordLedRun = 539;
constexpr int kRecordLedDown = 540;
constexpr int kRecordLedError = 541;
constexpr int kRecordLedSiu1 = 542;
constexpr int kRecordRelay = 543;
constexpr int kRecordMiniTerminal = 544;
constexpr int kRecordSegmentsOn = 545;
constexpr int kRecordSegmentsOff = 546;
constexpr int kRecordReadValveType = 547;
constexpr int kRecordReadControllerType = 548;
constexpr int kRecordReadActualValue = 549;
constexpr int kRecordReadParameter = 550;
constexpr int kRecordTraceLevel = 551;

// Creates a widget of type T owned by parent and gives it an object name. Only types derived from
// QAbstractButton take the caption, so a QGroupBox or QLineEdit ignores it and gets its title or
// text elsewhere.
template <typename T> T* Named(QWidget* parent, const char* name, const QString& caption = {}) {
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QAbstractButton, T>) {
        widget->setText(caption);
    }
    return widget;
}
} // namespace

// Looks the record up in the configuration's current language. ButtonChangeClick tells its step by
// comparing the button caption with this same text, so both must come from this call.
QString TFormSpecialTest::Text(int record) const {
    return m_access.Configuration.Language().Text(record);
}

// m_test is built on m_access, so it reaches the configuration, feedback and clock through the
// same access object that the dialog uses for its messages.
TFormSpecialTest::TFormSpecialTest(TConfiguration& configuration, Feedback& feedback, Clock& clock, TLogger& logger,
                                   QWidget* parent)
    : QDialog(parent), m_access(configuration, feedback, clock), m_logger(logger), m_test(m_access) {
    setObjectName(QStringLiteral("FormSpecialTest"));
    setWindowTitle(Text(kRecordTitle));
    // The widgets must exist before EnterDisconnectedState and the trace-level field are touched
    // below.
    BuildControls();
    // FormCreate: disconnected, and the log's level as it is now.
    EnterDisconnectedState();
    // Shows the logger's level as it stands; EditTraceLevelChange writes the field back the same
    // way after each edit.
    m_traceLevel->setText(QString::number(m_logger.GetTraceLevel()));
}

// Creates every widget, lays them out and connects their signals. It is called once from the
// constructor, before anything reads the member pointers.
void TFormSpecialTest::BuildControls() {
    m_connect = Named<QPushButton>(this, "BitBtnConnect", Text(kRecordConnect));
    m_disconnect = Named<QPushButton>(this, "BitBtnDisconnect", Text(kRecordDisconnect));
    m_ledUp = Named<QCheckBox>(this, "CheckBoxLedUp", Text(kRecordLedUp));
    m_ledRun = Named<QCheckBox>(this, "CheckBoxLedRun", Text(kRecordLedRun));
    m_ledDown = Named<QCheckBox>(this, "CheckBoxLedDown", Text(kRecordLedDown));
    m_ledError = Named<QCheckBox>(this, "CheckBoxLedError", Text(kRecordLedError));
    m_ledSiu1 = Named<QCheckBox>(this, "CheckBoxLedSIU1", Text(kRecordLedSiu1));
    m_relay = Named<QCheckBox>(this, "CheckBoxRelay", Text(kRecordRelay));
    m_miniTerminal = Named<QGroupBox>(this, "GroupBoxMiniTerminal");
    m_miniTerminal->setTitle(Text(kRecordMiniTerminal));
    // The radio buttons are children of the group box, so their auto-exclusivity pairs them only
    // with each other.
    m_segmentsOn = Named<QRadioButton>(m_miniTerminal, "RadioButtonAllSegOn", Text(kRecordSegmentsOn));
    m_segmentsOff = Named<QRadioButton>(m_miniTerminal, "RadioButtonAllSegOff", Text(kRecordSegmentsOff));
    m_getValveType = Named<QPushButton>(this, "ButtonGetValveType", Text(kRecordReadValveType));
    m_valveType = Named<QLineEdit>(this, "EditValveType");
    m_getControllerType = Named<QPushButton>(this, "ButtonGetControllerType", Text(kRecordReadControllerType));
    m_controllerType = Named<QLineEdit>(this, "EditControllerType");
    m_actualValue = Named<QPushButton>(this, "ButtonActualValue", Text(kRecordReadActualValue));
    m_actualValueShown = Named<QLineEdit>(this, "EditActualValue");
    m_getParameter = Named<QPushButton>(this, "ButtonGetParameter", Text(kRecordReadParameter));
    m_paramNr = Named<QLineEdit>(this, "EditParamNr");
    m_paramName = Named<QLineEdit>(this, "EditParamName");
    m_paramValue = Named<QLineEdit>(this, "EditParamValue");
    m_paramUnit = Named<QLineEdit>(this, "EditParamUnit");
    // The browse buttons carry arrow glyphs rather than language records.
    m_first = Named<QPushButton>(this, "BitBtnFirst", QStringLiteral("|\u25C0"));
    m_prev = Named<QPushButton>(this, "BitBtnPrev", QStringLiteral("\u25C0"));
    m_next = Named<QPushButton>(this, "BitBtnNext", QStringLiteral("\u25B6"));
    m_last = Named<QPushButton>(this, "BitBtnLast", QStringLiteral("\u25B6|"));
    m_change = Named<QPushButton>(this, "ButtonChange");
    m_progress = Named<QProgressBar>(this, "ProgressBarSpecialTest");
    // The range is 0 to 100 because Connect's progress callback writes its positions straight into
    // the bar.
    m_progress->setRange(0, 100);
    m_traceLevel = Named<QLineEdit>(this, "EditTraceLevel");
    m_traceLevel->setMaximumWidth(60);
    // Fields that only show replies are read-only. m_paramNr stays editable for typed numbers, and
    // m_paramValue is opened only in change mode.
    for (QLineEdit* shown : {m_valveType, m_controllerType, m_actualValueShown, m_paramName, m_paramUnit}) {
        shown->setReadOnly(true);
    }
    m_paramNr->setMaximumWidth(80);
    m_paramValue->setMaximumWidth(110);
    m_paramUnit->setMaximumWidth(80);

    auto* segments = new QVBoxLayout(m_miniTerminal);
    segments->addWidget(m_segmentsOn);
    segments->addWidget(m_segmentsOff);

    // The left column holds the connection buttons, the output boxes and the segment group, pushed
    // to the top by the stretch.
    auto* left = new QVBoxLayout;
    left->addWidget(m_connect);
    left->addWidget(m_disconnect);
    left->addSpacing(8);
    for (QCheckBox* box : {m_ledUp, m_ledRun, m_ledDown, m_ledError, m_ledSiu1, m_relay}) {
        left->addWidget(box);
    }
    left->addWidget(m_miniTerminal);
    left->addStretch();

    // The loop and the row++ calls fill the grid this way: rows 0 to 2 hold the read buttons with
    // their fields spanning columns 1 to 3, row 3 the parameter button and number, row 4 the name
    // across all four columns, row 5 the value and unit, row 6 the browse row, row 7 the progress
    // bar and row 8 the trace level. Row 9 takes the spare height.
    auto* right = new QGridLayout;
    int row = 0;
    for (auto [button, shown] :
         {std::pair{m_getValveType, m_valveType}, std::pair{m_getControllerType, m_controllerType},
          std::pair{m_actualValue, m_actualValueShown}}) {
        right->addWidget(button, row, 0);
        right->addWidget(shown, row++, 1, 1, 3);
    }
    right->addWidget(m_getParameter, row, 0);
    right->addWidget(m_paramNr, row++, 1);
    // The read buttons' captions are long in some languages; the fields beside them give way instead.
    for (QPushButton* button : {m_getValveType, m_getControllerType, m_actualValue, m_getParameter}) {
        button->setMinimumWidth(button->sizeHint().width());
    }
    right->addWidget(m_paramName, row++, 0, 1, 4);
    right->addWidget(m_paramValue, row, 0);
    right->addWidget(m_paramUnit, row++, 1);
    auto* browse = new QHBoxLayout;
    for (QPushButton* button : {m_first, m_prev, m_next, m_last}) {
        button->setMaximumWidth(44);
        browse->addWidget(button);
    }
    browse->addStretch();
    browse->addWidget(m_change);
    right->addLayout(browse, row++, 0, 1, 4);
    right->addWidget(m_progress, row++, 0, 1, 4);
    auto* trace = new QHBoxLayout;
    trace->addWidget(new QLabel(Text(kRecordTraceLevel), this));
    trace->addWidget(m_traceLevel);
    trace->addStretch();
    right->addLayout(trace, row++, 0, 1, 4);
    right->setRowStretch(row, 1);
    // Column 3 absorbs the spare width, so the narrow number, value and unit fields in columns 0
    // and 1 keep their maximum widths.
    right->setColumnStretch(3, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addSpacing(12);
    // Stretch factor 1 gives all extra width to the right column; the left column keeps its
    // natural width.
    layout->addLayout(right, 1);

    GuardedConnect(m_connect, &QPushButton::clicked, this, &TFormSpecialTest::BitBtnConnectClick);
    GuardedConnect(m_disconnect, &QPushButton::clicked, this, &TFormSpecialTest::BitBtnDisconnectClick);
    // clicked, not toggled: boxes cleared by the program send nothing.
    const std::pair<QCheckBox*, TSpecialTest::Output> switches[] = {
        {m_ledUp, TSpecialTest::Output::Up},     {m_ledRun, TSpecialTest::Output::Run},
        {m_ledDown, TSpecialTest::Output::Down}, {m_ledError, TSpecialTest::Output::Error},
        {m_ledSiu1, TSpecialTest::Output::Siu1}, {m_relay, TSpecialTest::Output::Relay}};
    // Each lambda captures copies of its own box and output, so a click sends that box's new
    // checked state to the matching output.
    for (const auto& [box, output] : switches) {
        GuardedConnect(box, &QCheckBox::clicked, this,
                       [this, box = box, output = output] { SwitchClick(box, output); });
    }
    // Each segment button sends a fixed on or off; a failed send goes to AfterCommand like any
    // other command.
    GuardedConnect(m_segmentsOn, &QRadioButton::clicked, this, [this] { AfterCommand(m_test.Segments(true)); });
    GuardedConnect(m_segmentsOff, &QRadioButton::clicked, this, [this] { AfterCommand(m_test.Segments(false)); });
    // The third argument decides whether the Run LED is flashed after the reply: the valve type
    // and actual value reads flash it, the controller type read does not.
    GuardedConnect(m_getValveType, &QPushButton::clicked, this,
                   [this] { AskClick(TSpecialTest::Question::ValveType, m_valveType, true); });
    GuardedConnect(m_getControllerType, &QPushButton::clicked, this,
                   [this] { AskClick(TSpecialTest::Question::ControllerType, m_controllerType, false); });
    GuardedConnect(m_actualValue, &QPushButton::clicked, this,
                   [this] { AskClick(TSpecialTest::Question::ActualValue, m_actualValueShown, true); });
    GuardedConnect(m_getParameter, &QPushButton::clicked, this, &TFormSpecialTest::ButtonGetParameterClick);
    GuardedConnect(m_first, &QPushButton::clicked, this, &TFormSpecialTest::BitBtnFirstClick);
    GuardedConnect(m_prev, &QPushButton::clicked, this, &TFormSpecialTest::BitBtnPrevClick);
    GuardedConnect(m_next, &QPushButton::clicked, this, &TFormSpecialTest::BitBtnNextClick);
    GuardedConnect(m_last, &QPushButton::clicked, this, &TFormSpecialTest::BitBtnLastClick);
    GuardedConnect(m_change, &QPushButton::clicked, this, &TFormSpecialTest::ButtonChangeClick);
    // Judged once the field is left: "-" or an empty field on the way to a number is no error.
    GuardedConnect(m_traceLevel, &QLineEdit::editingFinished, this, &TFormSpecialTest::EditTraceLevelChange);
}

// Enables or disables every control that needs a live session. The connect/disconnect pair and the
// segment group are handled by the callers, because their state differs from this group's.
void TFormSpecialTest::SetConnectedControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ledUp, m_ledRun, m_ledDown, m_ledError, m_ledSiu1, m_relay, m_getValveType, m_getControllerType,
             m_actualValue, m_getParameter, m_first, m_prev, m_next, m_last, m_change}) {
        control->setEnabled(enabled);
    }
}

// Resets the dialog to its not-connected look: only Connect is usable, the outputs and segment
// choices are cleared, Change is back at its first step with the value locked, and the bar is at
// zero. It touches only widgets, never m_test.
void TFormSpecialTest::EnterDisconnectedState() {
    m_connect->setEnabled(true);
    m_disconnect->setEnabled(false);
    SetConnectedControlsEnabled(false);
    for (QCheckBox* box : {m_ledUp, m_ledRun, m_ledDown, m_ledError, m_ledSiu1, m_relay}) {
        box->setChecked(false);
    }
    m_miniTerminal->setEnabled(false);
    // Both radio buttons cleared: switch off exclusivity for a moment, or one would stay checked.
    for (QRadioButton* radio : {m_segmentsOn, m_segmentsOff}) {
        radio->setEnabled(false);
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
    // Resetting the caption also cancels a half-finished change, because ButtonChangeClick reads
    // its step from this text.
    m_change->setText(Text(kRecordChange));
    m_paramValue->setReadOnly(true);
    m_progress->setValue(0);
}

// Connect runs with the UI marked busy and feeds the progress bar. A std::nullopt result means the
// line failed; any text is the controller type, which decides whether the segment group is usable.
void TFormSpecialTest::BitBtnConnectClick() {
    // Without a port nothing is attempted: the user gets the connection-failed message and the
    // window stays disconnected.
    if (m_port == nullptr) {
        m_access.Ui.ShowMessage(MessageKind::Error, windowTitle(), Text(kRecordConnectionFailed), MessageButtons::Ok);
        EnterDisconnectedState();
        return;
    }
    m_access.Ui.SetBusy(true);
    const std::optional<QString> type =
        m_test.Connect(*m_port, [this](int position) { m_progress->setValue(position); });
    m_progress->setValue(0); // the dump is read: the bar shows no work that has ended
    if (!type) {
        m_access.Ui.SetBusy(false);
        EnterDisconnectedState(); // the line failed, and the user has been told
        return;
    }
    m_disconnect->setEnabled(true);
    m_connect->setEnabled(false);
    SetConnectedControlsEnabled(true);
    m_change->setText(Text(kRecordChange));
    // Only the standard controller has the display the segment commands drive.
    const bool segments = *type == QLatin1String("TKX");
    m_miniTerminal->setEnabled(segments);
    m_segmentsOn->setEnabled(segments);
    m_segmentsOff->setEnabled(segments);
    // Once connected, the Run LED is sent the box's current state straight away. SetBusy(false)
    // comes after AfterCommand, so the busy mark covers this command too.
    AfterCommand(m_test.FlashRunLed(m_ledRun->isChecked()));
    m_access.Ui.SetBusy(false);
}

// Callers pass the bool their command returned. True, or false while m_test is still connected,
// leaves every control as it is.
void TFormSpecialTest::AfterCommand(bool done) {
    // A command fails only when the line failed: the special test has told the user and closed
    // the session, so the window shows it disconnected.
    if (!done && !m_test.Connected()) {
        EnterDisconnectedState();
    }
}

// With a session, the outputs are switched off before the line is closed; without one, the user is
// told. Either way the window ends disconnected.
void TFormSpecialTest::BitBtnDisconnectClick() {
    if (m_test.Connected()) {
        // Nothing the technician switched on stays on (a failed line has been told).
        m_test.SwitchOffAll();
        m_test.Disconnect();
    } else {
        m_access.Ui.ShowMessage(MessageKind::Error, windowTitle(), Text(kRecordNotConnected), MessageButtons::Ok);
    }
    EnterDisconnectedState();
}

// When clicked fires, box->isChecked() already holds the new state, so ticking a box sends on and
// unticking it sends off.
void TFormSpecialTest::SwitchClick(QCheckBox* box, TSpecialTest::Output output) {
    AfterCommand(m_test.Switch(output, box->isChecked()));
}

// Ask returns std::nullopt when nothing came back. Connected is checked directly instead of
// through AfterCommand, so a lost line disconnects the window even though the field was just
// written.
void TFormSpecialTest::AskClick(TSpecialTest::Question question, QLineEdit* shownIn, bool flash) {
    // An unanswered query leaves the field empty.
    const std::optional<QString> reply = m_test.Ask(question);
    shownIn->setText(reply.value_or(QString()));
    if (!m_test.Connected()) {
        EnterDisconnectedState();
        return;
    }
    if (flash) {
        AfterCommand(m_test.FlashRunLed(m_ledRun->isChecked()));
    }
}

// Parses after trimming blanks, so " 12 " gives 12. Anything toInt rejects, such as "1.5", "" or
// "abc", shows an error that names the text and returns std::nullopt, and every caller then does
// nothing further.
std::optional<int> TFormSpecialTest::IntegerOf(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        m_access.Ui.ShowMessage(MessageKind::Error, windowTitle(),
                                QStringLiteral("'%1' is not a valid integer value").arg(text), MessageButtons::Ok);
        return std::nullopt;
    }
    return value;
}

// Shows the parameter's name, value and unit; the caller handles the number field.
void TFormSpecialTest::ShowParameter(const TTorvexParameter& parameter) {
    m_paramName->setText(parameter.Name);
    m_paramValue->setText(QString::number(parameter.Value));
    m_paramUnit->setText(parameter.Unit);
}

// When Found is false and Number is above zero, only the three detail fields are cleared and the
// number field keeps what was typed. In every other case the returned number and parameter are
// written in.
void TFormSpecialTest::ShowBrowseResult(const TSpecialTest::BrowseResult& result) {
    if (!result.Found && result.Number > 0) {
        // An empty list: nothing to show anywhere.
        m_paramName->clear();
        m_paramValue->clear();
        m_paramUnit->clear();
        return;
    }
    m_paramNr->setText(QString::number(result.Number));
    ShowParameter(result.Parameter);
}

// Looks up exactly the typed number; IntegerOf has already reported an invalid one.
void TFormSpecialTest::ButtonGetParameterClick() {
    if (const std::optional<int> n = IntegerOf(m_paramNr->text())) {
        ShowParameter(m_test.Find(static_cast<quint16>(*n)));
    }
}

// First writes 0 and asks Next from there; Last, below, writes kHighestNumber and asks Prev from
// there.
void TFormSpecialTest::BitBtnFirstClick() {
    m_paramNr->setText(QStringLiteral("0"));
    BitBtnNextClick();
}

void TFormSpecialTest::BitBtnNextClick() {
    // An empty field counts as 0, so Next from an empty field behaves like First.
    const QString text = m_paramNr->text().isEmpty() ? QStringLiteral("0") : m_paramNr->text();
    if (const std::optional<int> n = IntegerOf(text)) {
        ShowBrowseResult(m_test.Next(static_cast<quint16>(*n)));
    }
}

void TFormSpecialTest::BitBtnLastClick() {
    m_paramNr->setText(QString::number(TSpecialTest::kHighestNumber));
    BitBtnPrevClick();
}

void TFormSpecialTest::BitBtnPrevClick() {
    // An empty field counts as 2. A field holding 1 is replaced by kHighestNumber, so stepping
    // back from 1 becomes Prev(kHighestNumber).
    QString text = m_paramNr->text().isEmpty() ? QStringLiteral("2") : m_paramNr->text();
    if (text.trimmed() == QLatin1String("1")) {
        text = QString::number(TSpecialTest::kHighestNumber); // from the first number round to the last
    }
    if (const std::optional<int> n = IntegerOf(text)) {
        ShowBrowseResult(m_test.Prev(static_cast<quint16>(*n)));
    }
}

// One change takes two clicks. On the first click the caption reads the Change record, so the
// button switches to the Send record and unlocks the value field. On the second click a warning
// asks for confirmation. Any answer but No parses the value and number and sends them; No simply
// closes the edit.
void TFormSpecialTest::ButtonChangeClick() {
    if (m_change->text() == Text(kRecordChange)) {
        m_change->setText(Text(kRecordSend));
        m_paramValue->setReadOnly(false);
        m_paramValue->setFocus();
        return;
    }
    const MessageAnswer answer =
        m_access.Ui.ShowMessage(MessageKind::Warning, windowTitle(), Text(kRecordSendUnchecked), MessageButtons::YesNo);
    if (answer != MessageAnswer::No) {
        const std::optional<int> value = IntegerOf(m_paramValue->text());
        if (!value) {
            return; // the value stays open for correction
        }
        const std::optional<int> number = IntegerOf(m_paramNr->text());
        // A bad number also keeps change mode open, and its message has already been shown.
        if (!number) {
            return;
        }
        // The raw text is passed alongside the parsed value. If Change fails, the edit stays open
        // unless AfterCommand finds the line gone and resets everything.
        if (!m_test.Change(static_cast<quint16>(*number), *value, m_paramValue->text())) {
            AfterCommand(false);
            return;
        }
    }
    // Reached after a successful send or a No answer: the button goes back to its first step and
    // the value is locked.
    m_change->setText(Text(kRecordChange));
    m_paramValue->setReadOnly(true);
}

// Runs when editing finishes. A bad entry is reported and the field is then overwritten with the
// logger's unchanged level; a good entry is set and read back from the logger.
void TFormSpecialTest::EditTraceLevelChange() {
    if (const std::optional<int> level = IntegerOf(m_traceLevel->text())) {
        m_logger.SetTraceLevel(*level);
    }
    m_traceLevel->setText(QString::number(m_logger.GetTraceLevel()));
}

// QDialog routes accept and reject through done, so every way of closing passes here and ends the
// session first.
void TFormSpecialTest::done(int result) {
    if (m_test.Connected()) {
        m_test.SwitchOffAll(); // Esc and Close alike: nothing stays switched on
        m_test.Disconnect();
    }
    EnterDisconnectedState();
    QDialog::done(result);
}
