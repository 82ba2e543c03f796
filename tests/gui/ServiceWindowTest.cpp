/*
 * Drives the service windows of the running program against a controller simulator process: the
 * Pelvor password login and change dialogs, the zero-point reading window and the special-test
 * window. Each test starts a simulator with a chosen software version or family and starts the
 * program on the simulator's device. It then works widgets found by object name and checks three
 * things: what the widgets show, the messages the fixture's feedback recorded, and the commands
 * the simulator logged. Dialogs opened from a menu item run modally inside Trigger, so their steps
 * are queued beforehand with WhenShown and run from the dialog's own event loop. The special-test
 * tests share a fixture that owns the simulator, so the simulator lives as long as the window.
 */
#include "gui/access/TPasswordPelvorChangeForm.h"
#include "gui/access/TPasswordPelvorForm.h"
#include "gui/app/TProgram.h"
#include "gui/service/TFormSpecialTest.h"
#include "gui/service/TFormZeroPoint.h"

#include "core/base/Language.h"
#include "core/base/TLogger.h"

#include "ProgramFixture.h"
#include "SimulatorProcess.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Configuration handed to every Start in this file: the language value under which the English
// texts below are expected, and a ParameterRead delay of 150.
const QByteArray kQuickReplies = "[Language]\nLanguageValue=2\n[Delays]\nParameterRead=150\n";

class ServiceWindow : public ProgramTest {
protected:
    // Runs the steps inside the modal window once it is up (the menu item opens it with exec).
    void WhenShown(QWidget* window, std::function<void()> steps) {
        // Polling is needed because Trigger only returns once the dialog is closed, so no code
        // after it could reach an open dialog; parenting the timer to the window destroys it with
        // the window if it never fires.
        auto* poll = new QTimer(window);
        poll->setInterval(10);
        // The window is the connection's context, so the lambda is dropped if the window goes
        // first; steps is captured by value because the caller's argument is gone by the time the
        // timer fires.
        QObject::connect(poll, &QTimer::timeout, window, [window, poll, steps] {
            if (window->isVisible()) {
                // Stopped before the steps run, because the steps spin nested event loops (clicks,
                // message boxes) in which a still-running timer would fire and start them a second
                // time; deleteLater is used since the timer is inside its own timeout handler.
                poll->stop();
                poll->deleteLater();
                steps();
            }
        });
        poll->start();
    }
    // The action is triggered synchronously, so for a menu item that opens a modal dialog this
    // call returns only after that dialog has closed.
    void Trigger(const char* item) { Find<QAction>(&m_program->MainWindow(), item)->trigger(); }
};

TEST_F(ServiceWindow, LoginAndChangeThroughTheDialogs) {
    // An empty Device means the simulator did not come up, and every later step would fail for
    // that reason alone.
    SimulatorProcess simulator({"--software", "2142", "--password", "1234"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    TProgram& program = Start(kQuickReplies, {simulator.Device()});
    auto* login = program.Windows().PasswordPelvor();
    auto* password = Find<QLineEdit>(login, "EditPassword");
    EXPECT_EQ(login->windowTitle(), "Password input (Pelvor)");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // A malformed or rejected password is refused and said so; the dialog stays with the entry
    // selected, so the next try replaces it. While its Send is handled the cursor is busy and
    // the dialog's controls are locked.
    bool lockedDuringSend = false;
    // The hook runs on each recorded message and overwrites the flag each time, so the value
    // checked afterwards comes from the last message of the login, the success message.
    m_feedback.OnMessage = [&] {
        lockedDuringSend = m_feedback.BusyDepth > 0 && !password->isEnabled() &&
                           !Find<QPushButton>(login, "BtnOk")->isEnabled() &&
                           !Find<QPushButton>(login, "BtnCancel")->isEnabled();
    };
    WhenShown(login, [&] {
        // "12a4" is malformed and is refused without being sent; "9999" is sent and rejected by
        // the controller (both checked against the simulator log below).
        for (const char* wrong : {"12a4", "9999"}) {
            QTest::keyClicks(password, wrong);
            Find<QPushButton>(login, "BtnOk")->click();
            EXPECT_TRUE(login->isVisible()) << wrong;
            EXPECT_TRUE(password->isEnabled());
            // The refused entry stays selected, which is why the keyClicks after the loop replace
            // it instead of appending to it.
            EXPECT_EQ(password->selectedText(), QString(wrong));
        }
        QTest::keyClicks(password, "1234"); // replaces the selected entry
        Find<QPushButton>(login, "BtnOk")->click();
    });
    // Blocks in the dialog's modal loop until the steps queued above close it with the accepted
    // password.
    Trigger("SubMenuPwPelvorLogin");
    // Cleared before the next dialogs so their messages cannot overwrite lockedDuringSend.
    m_feedback.OnMessage = nullptr;
    EXPECT_TRUE(lockedDuringSend);
    EXPECT_EQ(m_feedback.BusyDepth, 0);
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(password->text().isEmpty());
    // Both refusals carry the same text, whether the entry was malformed or rejected by the
    // controller.
    EXPECT_EQ(m_feedback.Texts(), QStringList({"Password (Pelvor): not correct", "Password (Pelvor): not correct",
                                               "Logged in: the controller accepted the password."}));
    const QString logins = simulator.LogWith({"received q:1234\\r"});
    // The malformed entry never reached the controller.
    EXPECT_FALSE(logins.contains("received q:12a4"));
    EXPECT_TRUE(logins.contains("received q:9999\\r"));
    EXPECT_TRUE(logins.contains("received q:1234\\r"));

    auto* change = program.Windows().PasswordPelvorChange();
    QLineEdit* entries[] = {Find<QLineEdit>(change, "EditPassword1"), Find<QLineEdit>(change, "EditPassword2"),
                            Find<QLineEdit>(change, "EditPassword3")};
    EXPECT_EQ(Find<QLabel>(change, "Label3")->text(), "Confirm new password");
    // First try: the confirmation "5679" differs from the new password "5678", so nothing is sent
    // and the dialog keeps its entries.
    WhenShown(change, [&] {
        entries[0]->setText("1234");
        entries[1]->setText("5678");
        entries[2]->setText("5679");
        Find<QPushButton>(change, "BtnOk")->click();
        // Not confirmed: the dialog stays open with what was typed.
        EXPECT_TRUE(change->isVisible());
        EXPECT_EQ(entries[2]->text(), "5679");
        EXPECT_TRUE(entries[0]->isEnabled());
        entries[2]->setText("5678");
        Find<QPushButton>(change, "BtnOk")->click();
    });
    // Cleared so Texts holds only the change dialog's messages.
    m_feedback.Messages.clear();
    Trigger("SubMenuPwPelvorChange");
    EXPECT_FALSE(change->isVisible());
    EXPECT_EQ(m_feedback.Texts(), QStringList({"Confirm new password: not correct",
                                               "Password changed: the controller accepted the new password."}));
    for (QLineEdit* entry : entries) {
        EXPECT_TRUE(entry->text().isEmpty());
    }
    // After the change the simulator has seen both the change command with the new password (qc:)
    // and a login with it (q:).
    const QString log = simulator.LogWith({"received qc:5678\\r", "received q:5678\\r"});
    EXPECT_TRUE(log.contains("received qc:5678\\r")) << log.toStdString();
    EXPECT_TRUE(log.contains("received q:5678\\r"));

    m_feedback.Messages.clear();
    // Reading the code now shows the new password "5678".
    Trigger("SubMenuPwPelvorReadCode");
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Text, "Password code (Pelvor): \r\r5678");
    // The port is not left in use after the menu actions.
    EXPECT_FALSE(program.Configuration().Settings().Ports[0]->InUse);
}

TEST_F(ServiceWindow, AControllerSwitchedOffWhileTheLoginDialogIsOpenIsATransferError) {
    SimulatorProcess simulator({"--software", "2142", "--password", "1234"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    TProgram& program = Start(kQuickReplies, {simulator.Device()});
    auto* login = program.Windows().PasswordPelvor();
    WhenShown(login, [&] {
        // The simulator is gone while the dialog waits for input, so the login's send finds no
        // device.
        simulator.Kill(); // after the version check, before the password goes out
        QTest::keyClicks(Find<QLineEdit>(login, "EditPassword"), "1234");
        Find<QPushButton>(login, "BtnOk")->click();
        EXPECT_TRUE(login->isVisible()); // not logged in: the technician may try again or cancel
        Find<QPushButton>(login, "BtnCancel")->click();
    });
    Trigger("SubMenuPwPelvorLogin");
    EXPECT_FALSE(login->isVisible());
    // One message in all: the failed send reports the error and the cancel adds none.
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Error);
    EXPECT_EQ(m_feedback.Messages[0].Caption, "Error");
    // The login's session finds the port gone with the controller: said so.
    EXPECT_EQ(m_feedback.Messages[0].Text, "Transfer error\r\r" + simulator.Device() +
                                               " cannot be opened: the device is missing (is the adapter plugged in?)");
    EXPECT_EQ(m_feedback.BusyDepth, 0);
    EXPECT_FALSE(program.Configuration().Settings().Ports[0]->InUse);
}

TEST_F(ServiceWindow, AControllerWithoutPasswordFunctionOpensNoDialog) {
    // Software 2106 offers no password function, so the menu item only reports that and opens no
    // modal dialog.
    SimulatorProcess simulator({"--software", "2106"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    TProgram& program = Start(kQuickReplies, {simulator.Device()});
    // A dialog opened here would run modally with no queued steps and the test would hang.
    Trigger("SubMenuPwPelvorChange"); // would block here if the dialog opened
    EXPECT_FALSE(program.Windows().PasswordPelvorChange()->isVisible());
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Information);
    EXPECT_EQ(m_feedback.Messages[0].Text, "Password not implemented on Pelvor\r\rPelvor-Software version: 2106");
}

// A clock that closes the window the moment a reading is waiting for its reply.
class ClosingClock : public ManualClock {
public:
    // Set by a test to act once at the next Idle; empty means Idle does nothing.
    std::function<void()> OnIdle;
    void Idle() override {
        if (OnIdle) {
            // Moved out and cleared before the call, so an Idle reached while the hook runs (the
            // close winding the session down) finds it empty; each assignment fires exactly once.
            auto once = std::move(OnIdle);
            OnIdle = nullptr;
            once();
        }
    }
};

TEST_F(ServiceWindow, ZeroPointReadsUntilClosedEvenWhenClosedDuringAReading) {
    SimulatorProcess simulator({"--software", "2107"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    TProgram& program = Start(kQuickReplies, {simulator.Device()});
    ClosingClock clock;
    // Built with the closing clock instead of the program's own zero-point window, so the test
    // controls when Idle acts.
    TFormZeroPoint window(program.Configuration(), m_feedback, clock);
    auto* readOut = Find<QLabel>(&window, "EditVal");
    window.SetPort(TakePort());
    window.show();
    // Before the first reading the label shows the waiting text at 30 points; once a reading
    // arrives it shows the value ending in " V" at 48 points.
    EXPECT_EQ(readOut->text(), "Please wait ...");
    EXPECT_EQ(readOut->font().pointSize(), 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readOut->text().endsWith(" V"); }, 5000));
    EXPECT_EQ(window.windowTitle(), "Zero-Point (Software version: 2.107)");
    EXPECT_EQ(readOut->font().pointSize(), 48);
    EXPECT_TRUE(readOut->text().startsWith("+ 1.2")) << readOut->text().toStdString();

    // The close now happens while a reading is waiting for its reply.
    clock.OnIdle = [&] { window.close(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.SessionOpen(); }, 5000));
    EXPECT_FALSE(window.isVisible());
    // Closing resets the title that showed the software version.
    EXPECT_EQ(window.windowTitle(), "Zero-Point");
    // Readings counted at the close; 300 ms later the count must be unchanged.
    const qsizetype readings = simulator.Log().count("received j");
    QTest::qWait(300);
    EXPECT_EQ(simulator.Log().count("received j"), readings); // no reading after the close
    // The session's end is sent as Q even though the close came during a reading.
    EXPECT_TRUE(simulator.LogWith({"received Q"}).contains("received Q"));
}

TEST_F(ServiceWindow, ZeroPointStopsWithATransferErrorWhenTheControllerGoes) {
    SimulatorProcess simulator({"--software", "2107"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    TProgram& program = Start(kQuickReplies, {simulator.Device()});
    TFormZeroPoint window(program.Configuration(), m_feedback, m_clock);
    auto* readOut = Find<QLabel>(&window, "EditVal");
    window.SetPort(TakePort());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return readOut->text().endsWith(" V"); }, 5000));
    // Killed after at least one good reading, so the failure hits a running session.
    simulator.Kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.SessionOpen(); }, 5000));
    // The failure shows "Error measurement" and a single "Transfer error" box; the wait checks no
    // further reading raises a second one.
    EXPECT_EQ(readOut->text(), "Error measurement");
    QTest::qWait(300); // no reading after the failure, so no second box
    EXPECT_EQ(m_feedback.Texts(), QStringList{"Transfer error"});
    window.close();
}

TEST_F(ServiceWindow, ZeroPointWithoutAPortOpensNoSession) {
    // No device is given, so the window has no port to open a session on.
    TProgram& program = Start(kQuickReplies, {});
    TFormZeroPoint& window = *program.Windows().ZeroPoint();
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QLabel>(&window, "EditVal")->text() == "Error measurement"; }, 2000));
    EXPECT_FALSE(window.SessionOpen());
    window.close();
}

class SpecialTestWindow : public ServiceWindow {
protected:
    // The simulator is kept in a member so it outlives this call and the window using its device;
    // EXPECT is used because gtest's ASSERT macros only work in functions returning void.
    TFormSpecialTest& Open(const QStringList& simulatorArguments) {
        m_simulator = std::make_unique<SimulatorProcess>(simulatorArguments);
        EXPECT_FALSE(m_simulator->Device().isEmpty());
        TProgram& program = Start(kQuickReplies, {m_simulator->Device()});
        TFormSpecialTest& window = *program.Windows().SpecialTest();
        window.SetPort(TakePort());
        window.show();
        return window;
    }
    template <typename T = QWidget> T* Control(TFormSpecialTest& window, const char* name) {
        return Find<T>(&window, name);
    }
    // True only if every named control is enabled; an empty list gives true. Disabled below is the
    // same test for all being disabled.
    bool Enabled(TFormSpecialTest& window, std::initializer_list<const char*> names) {
        bool all = true;
        for (const char* name : names) {
            all = all && Control(window, name)->isEnabled();
        }
        return all;
    }
    bool Disabled(TFormSpecialTest& window, std::initializer_list<const char*> names) {
        bool none = true;
        for (const char* name : names) {
            none = none && !Control(window, name)->isEnabled();
        }
        return none;
    }
    std::unique_ptr<SimulatorProcess> m_simulator;
};

// Controls that the tests expect disabled while disconnected and enabled once connected.
constexpr std::initializer_list<const char*> kIndicators = {
    "CheckBoxLedUp",     "CheckBoxLedRun",     "CheckBoxLedDown",    "CheckBoxLedError",
    "CheckBoxLedSIU1",   "CheckBoxRelay",      "ButtonGetValveType", "ButtonGetControllerType",
    "ButtonActualValue", "ButtonGetParameter", "BitBtnFirst",        "BitBtnPrev",
    "BitBtnNext",        "BitBtnLast",         "ButtonChange"};

TEST_F(SpecialTestWindow, ConnectSwitchBrowseChangeAndClose) {
    TFormSpecialTest& window = Open({"--family", "TKX"});
    EXPECT_TRUE(Disabled(window, kIndicators));
    EXPECT_TRUE(Disabled(window, {"BitBtnDisconnect", "GroupBoxMiniTerminal", "RadioButtonAllSegOn"}));

    // The bar moves while the dump is read, and is back at 0 once it has been.
    auto* progress = Control<QProgressBar>(window, "ProgressBarSpecialTest");
    // Highest value the progress bar takes during the connect; the test expects 90, and the bar
    // back at 0 afterwards.
    int highest = 0;
    QObject::connect(progress, &QProgressBar::valueChanged, [&](int value) { highest = std::max(highest, value); });
    Control<QPushButton>(window, "BitBtnConnect")->click();
    EXPECT_TRUE(window.Connected());
    EXPECT_TRUE(Enabled(window, kIndicators));
    EXPECT_TRUE(
        Enabled(window, {"BitBtnDisconnect", "GroupBoxMiniTerminal", "RadioButtonAllSegOn", "RadioButtonAllSegOff"}));
    EXPECT_FALSE(Control(window, "BitBtnConnect")->isEnabled());
    EXPECT_EQ(highest, 90);
    EXPECT_EQ(progress->value(), 0);
    // Disconnected so later changes of the bar no longer update highest.
    QObject::disconnect(progress, &QProgressBar::valueChanged, nullptr, nullptr);
    QString log = m_simulator->Log();
    // The connect sequence must appear in this order: p, T, LR with the Run LED on, then lR.
    EXPECT_TRUE(
        log.contains("received p\ntorvex-sim: received T\\r\ntorvex-sim: received LR\\r\ntorvex-sim: Run LED on\n"
                     "torvex-sim: received lR\\r"))
        << log.toStdString();

    // Two clicks switch the Up LED on with LS and off again with lS.
    Control<QCheckBox>(window, "CheckBoxLedUp")->click();
    Control<QCheckBox>(window, "CheckBoxLedUp")->click();
    Control<QRadioButton>(window, "RadioButtonAllSegOn")->click();
    log = m_simulator->Log();
    EXPECT_TRUE(
        log.contains("received LS\\r\ntorvex-sim: Up LED on\ntorvex-sim: received lS\\r\ntorvex-sim: Up LED off"));
    EXPECT_TRUE(log.contains("All segments on"));

    Control<QPushButton>(window, "ButtonGetControllerType")->click();
    EXPECT_EQ(Control<QLineEdit>(window, "EditControllerType")->text(), "TKX");

    // The simulator's list holds the numbers 0 to 110 and 1001 to 1018.
    Control<QPushButton>(window, "BitBtnFirst")->click();
    EXPECT_EQ(Control<QLineEdit>(window, "EditParamNr")->text(), "1");
    Control<QPushButton>(window, "BitBtnLast")->click();
    EXPECT_EQ(Control<QLineEdit>(window, "EditParamNr")->text(), "1018");
    Control<QPushButton>(window, "BitBtnNext")->click(); // past the end: round to the start
    EXPECT_EQ(Control<QLineEdit>(window, "EditParamNr")->text(), "1");
    Control<QPushButton>(window, "BitBtnPrev")->click(); // from 1: round to the end
    EXPECT_EQ(Control<QLineEdit>(window, "EditParamNr")->text(), "1018");
    Control<QLineEdit>(window, "EditParamNr")->setText("12");
    Control<QPushButton>(window, "ButtonGetParameter")->click();
    EXPECT_EQ(Control<QLineEdit>(window, "EditParamName")->text(), "Start speed UP");
    EXPECT_EQ(Control<QLineEdit>(window, "EditParamValue")->text(), "30");

    auto* change = Control<QPushButton>(window, "ButtonChange");
    auto* value = Control<QLineEdit>(window, "EditParamValue");
    EXPECT_TRUE(value->isReadOnly());
    // The first click makes the value editable and renames the button "&Send"; the second asks
    // about sending without a range check.
    change->click();
    EXPECT_EQ(change->text(), "&Send");
    EXPECT_FALSE(value->isReadOnly());
    value->setText("45");
    // Answering No leaves the value unsent and returns the button to Change and the field to
    // read-only.
    m_feedback.Answers = {MessageAnswer::No};
    change->click();
    EXPECT_EQ(m_feedback.Messages.back().Text, "Send parameter to contoller\rwithout range-check ?");
    EXPECT_EQ(change->text(), "Change");
    EXPECT_TRUE(value->isReadOnly());
    EXPECT_FALSE(m_simulator->Log().contains("received E:"));
    change->click();
    value->setText("45");
    m_feedback.Answers = {MessageAnswer::Yes};
    change->click();
    // The number is padded to three digits and the value to five: 12 and 45 give E:012:00045.
    EXPECT_TRUE(m_simulator->Log().contains("received E:012:00045\\r"));

    // The list shows a new value on the parameter that was changed, and on no other (the
    // controller's list starts at number 0, so a parameter's position is not its number - 1).
    const auto valueOf = [&](const char* number) {
        Control<QLineEdit>(window, "EditParamNr")->setText(number);
        Control<QPushButton>(window, "ButtonGetParameter")->click();
        return value->text();
    };
    const QString before = valueOf("15");
    Control<QLineEdit>(window, "EditParamNr")->setText("16");
    change->click();
    value->setText("77");
    change->click();
    // 16 and 77 go out as E:016:00077; 15 must keep its value, and 12 the 45 sent earlier.
    EXPECT_TRUE(m_simulator->Log().contains("received E:016:00077\\r"));
    EXPECT_EQ(valueOf("16"), "77");
    EXPECT_EQ(valueOf("15"), before);
    EXPECT_EQ(valueOf("12"), "45");

    // Closing while connected switches off what is on (the relay, the segments) before the
    // session ends, and the next showing starts disconnected.
    Control<QCheckBox>(window, "CheckBoxRelay")->click();
    // Escape closes the window while connected.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.Connected());
    log = m_simulator->Log();
    const qsizetype relayOff = log.indexOf("torvex-sim: Relay off");
    const qsizetype segmentsOff = log.indexOf("torvex-sim: All segments off");
    EXPECT_GT(relayOff, log.indexOf("torvex-sim: Relay on")) << log.toStdString();
    EXPECT_GT(segmentsOff, 0) << log.toStdString();
    // The Q that ends the session comes after both switch-offs.
    EXPECT_GT(log.lastIndexOf("received Q"), std::max(relayOff, segmentsOff));
    // The Up LED was switched off by hand earlier, so its "off" appears only once.
    EXPECT_EQ(log.count("Up LED off"), 1); // switched off by hand already: not sent again
    // Shown again, the window starts disconnected with the indicators off.
    window.show();
    EXPECT_TRUE(Control(window, "BitBtnConnect")->isEnabled());
    EXPECT_TRUE(Disabled(window, kIndicators));
    EXPECT_FALSE(Control<QCheckBox>(window, "CheckBoxLedUp")->isChecked());
    window.close();
}

// Disconnect and the title bar's close leave nothing switched on either: the switch-off goes
// before the session's end.
TEST_F(SpecialTestWindow, DisconnectAndTheTitleBarsCloseSwitchOffWhatIsOn) {
    TFormSpecialTest& window = Open({"--family", "TKX"});
    // Connects and ticks one box; ASSERT inside the lambda only returns from the lambda.
    const auto switchOn = [&](const char* box) {
        Control<QPushButton>(window, "BitBtnConnect")->click();
        ASSERT_TRUE(window.Connected());
        Control<QCheckBox>(window, box)->click();
    };
    // The last switch-off follows the last switch-on, and the session's last Q follows the
    // switch-off.
    const auto offBeforeTheEnd = [&](const char* on, const char* off) {
        const QString log = m_simulator->Log();
        const qsizetype switchedOff = log.lastIndexOf(QString::fromLatin1(off));
        EXPECT_GT(switchedOff, log.lastIndexOf(QString::fromLatin1(on))) << log.toStdString();
        EXPECT_GT(log.lastIndexOf("received Q"), switchedOff) << log.toStdString();
        EXPECT_FALSE(window.Connected());
    };
    switchOn("CheckBoxRelay");
    Control<QPushButton>(window, "BitBtnDisconnect")->click();
    offBeforeTheEnd("Relay on", "Relay off");
    EXPECT_FALSE(Control<QCheckBox>(window, "CheckBoxRelay")->isChecked());

    switchOn("CheckBoxLedError");
    // The title bar's close takes the same path as Escape: switch off, then end the session.
    window.close();
    offBeforeTheEnd("Error LED on", "Error LED off");
    EXPECT_TRUE(m_feedback.Messages.empty());
}

TEST_F(SpecialTestWindow, AControllerSwitchedOffIsATransferErrorAndDisconnects) {
    TFormSpecialTest& window = Open({"--family", "TKX"});
    Control<QPushButton>(window, "BitBtnConnect")->click();
    ASSERT_TRUE(window.Connected());
    ASSERT_TRUE(m_feedback.Messages.empty());
    m_simulator->Kill();
    // The first command after the kill fails, so the click reports the transfer error and
    // disconnects.
    Control<QCheckBox>(window, "CheckBoxLedUp")->click();
    ASSERT_EQ(m_feedback.Texts(), QStringList{"Transfer error"});
    EXPECT_EQ(m_feedback.Messages.back().Caption, "Error");
    EXPECT_FALSE(window.Connected());
    EXPECT_TRUE(Control(window, "BitBtnConnect")->isEnabled());
    EXPECT_TRUE(Disabled(window, kIndicators));
    EXPECT_FALSE(Control<QCheckBox>(window, "CheckBoxLedUp")->isChecked());

    // Connecting again finds no controller, and its port gone: said so, and the window stays disconnected.
    m_feedback.Messages.clear();
    // Connecting again fails at opening the missing device, which the message names.
    Control<QPushButton>(window, "BitBtnConnect")->click();
    EXPECT_EQ(m_feedback.Texts(), QStringList{"Transfer error\r\r" + m_simulator->Device() +
                                              " cannot be opened: the device is missing (is the adapter plugged in?)"});
    EXPECT_FALSE(window.Connected());
    EXPECT_TRUE(Disabled(window, kIndicators));
    window.close();
}

TEST_F(SpecialTestWindow, AnInverterControllerHasNoSegmentsAndTheTraceLevelIsClamped) {
    // The VF-TKX family has no segments, so the mini-terminal and segment buttons stay disabled
    // after connecting.
    TFormSpecialTest& window = Open({"--family", "VF-TKX"});
    Control<QPushButton>(window, "BitBtnConnect")->click();
    EXPECT_TRUE(Enabled(window, kIndicators));
    EXPECT_TRUE(Disabled(window, {"GroupBoxMiniTerminal", "RadioButtonAllSegOn", "RadioButtonAllSegOff"}));

    // The trace level is judged when the field is left (Return, or the focus going elsewhere), not
    // while it is typed: "4" on the way to "45" sets nothing, "-" on the way to "-1" is no error.
    auto* trace = Control<QLineEdit>(window, "EditTraceLevel");
    EXPECT_EQ(trace->text(), "1");
    const auto leave = [&](bool byReturn) {
        if (byReturn) {
            QTest::keyClick(trace, Qt::Key_Return);
        } else {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(trace, &out);
        }
    };
    const struct {
        const char* typed;
        bool byReturn;
        const char* shown;
        int level;
    } cases[] = {{"45", true, "5", 5}, {"-1", false, "0", 0}, {"3", true, "3", 3}};
    // Level before the loop; each round checks that typing alone leaves it unchanged.
    int level = m_program->Logger().GetTraceLevel();
    for (const auto& c : cases) {
        // Selecting all first makes the typed text replace the previous one.
        trace->selectAll();
        QTest::keyClicks(trace, c.typed);
        EXPECT_EQ(trace->text(), c.typed);
        EXPECT_EQ(m_program->Logger().GetTraceLevel(), level) << c.typed;
        leave(c.byReturn);
        EXPECT_EQ(trace->text(), c.shown) << c.typed;
        level = m_program->Logger().GetTraceLevel();
        EXPECT_EQ(level, c.level) << c.typed;
    }
    EXPECT_TRUE(m_feedback.Messages.empty());

    Control<QPushButton>(window, "BitBtnDisconnect")->click();
    EXPECT_FALSE(window.Connected());
    EXPECT_TRUE(Disabled(window, kIndicators));
    // Without a port, connecting fails with a "Special Test" box.
    window.SetPort(nullptr);
    Control<QPushButton>(window, "BitBtnConnect")->click();
    ASSERT_FALSE(m_feedback.Messages.empty());
    EXPECT_EQ(m_feedback.Messages.back().Caption, "Special Test");
    EXPECT_EQ(m_feedback.Messages.back().Text, "Connection failed");
    window.close();
}

} // namespace
