/*
 * Checks the configuration dialog through the running program: spin buttons beside numeric fields,
 * the delay field's rule for pasted and composed text, F1 help for each page, when PauseSending
 * takes effect, OK with a working directory that appears later or cannot be created, a
 * configuration file that cannot be written, and the serial page's port list and default-port
 * mark. Open shows the dialog, makes it active and selects a tab by index; Click presses a button
 * found by name. Each test starts the program, optionally with its own configuration text, then
 * checks widgets, the configuration, recorded messages and the files in m_tree.
 */
#include "core/app/TConfiguration.h"
#include "core/params/TParameterDatabase.h"
#include "core/params/TTable.h"
#include "gui/app/TDlgConfiguration.h"
#include "gui/app/THelpViewer.h"
#include "gui/app/TProgram.h"
#include "gui/app/TStatusLine.h"

#include "FileSizeLimit.h"
#include "ProgramFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class SettingsDialog : public ProgramTest {
protected:
    TDlgConfiguration* Open(int page = 0) {
        TDlgConfiguration* dialog = m_program->Windows().Configuration();
        dialog->show();
        // Made active so focus changes and key clicks land in the dialog.
        QApplication::setActiveWindow(dialog);
        Find<QTabWidget>(dialog, "PageControlConfiguration")->setCurrentIndex(page);
        return dialog;
    }
    // QAbstractButton covers both push buttons and tool buttons.
    void Click(QWidget* root, const char* name) { Find<QAbstractButton>(root, name)->click(); }
};

TEST_F(SettingsDialog, SpinButtonsStepFromWhatTheFieldShows) {
    Start();
    TDlgConfiguration* dialog = Open();
    const struct {
        const char* field;
        const char* text;
        const char* button;
        const char* result;
    } cases[] = {
        {"EdCurveMaxV", "12.5", "Up", "13.5"}, {"EdCurveMinV", "-0.5", "Down", "-1.5"},
        {"EdCurveMinV", "", "Down", "0"},      {"EdDrawSpeed", "", "Up", "0"},
        {"EdDrawSpeed", "1000", "Up", "1000"}, {"EdCurveMinV", "-100", "Down", "-100"},
        {"EdDrawSpeed", "7", "Down", "6"},
    };
    for (const auto& c : cases) {
        auto* field = Find<QLineEdit>(dialog, c.field);
        field->setText(c.text);
        // The button's name is the field's name with "Up" or "Down" appended, e.g.
        // "EdCurveMaxVUp".
        Click(dialog, (std::string(c.field) + c.button).c_str());
        EXPECT_EQ(field->text(), c.result) << c.field << " '" << c.text << "' " << c.button;
    }
}

TEST_F(SettingsDialog, TextFromAnywhereButTheKeyboardObeysTheDelayFieldsRule) {
    TProgram& program = Start();
    TDlgConfiguration* dialog = Open(1);
    auto* delay = Find<QLineEdit>(dialog, "EditEEpromWriteDelay");
    delay->setText("100");
    delay->setFocus();
    // The cursor goes to the end without selecting, so the insert would append to "100".
    delay->end(false);
    delay->insert("7b"); // what a paste or a drop does
    EXPECT_EQ(delay->text(), "100");
    // A committed input-method string is another way in besides typed keys; it is refused like the
    // paste, and the stored delay stays 100.
    QInputMethodEvent input;
    input.setCommitString("x5");
    QApplication::sendEvent(delay, &input);
    EXPECT_EQ(delay->text(), "100");
    EXPECT_EQ(program.Configuration().GetEepromWriteDelay(), 100);
}

TEST_F(SettingsDialog, F1OpensTheHelpOfThePageInUse) {
    TProgram& program = Start();
    TDlgConfiguration* dialog = Open();
    Find<QLineEdit>(dialog, "EdWorkDirectory")->setFocus();
    QTest::keyClick(Find<QLineEdit>(dialog, "EdWorkDirectory"), Qt::Key_F1);
    EXPECT_TRUE(program.Windows().Help()->isVisible());

    std::vector<int> asked;
    // After the first F1 has shown the real help, help requests are recorded instead.
    dialog->ShowHelp = [&](int context) { asked.push_back(context); };
    Find<QLineEdit>(dialog, "EdDrawSpeed")->setFocus();
    QTest::keyClick(Find<QLineEdit>(dialog, "EdDrawSpeed"), Qt::Key_F1);
    for (int page = 1; page < 4; ++page) {
        Find<QTabWidget>(dialog, "PageControlConfiguration")->setCurrentIndex(page);
        QTest::keyClick(dialog, Qt::Key_F1);
    }
    // One context per page in order: page 0 from a focused field, pages 1 to 3 from the dialog.
    EXPECT_EQ(asked, std::vector<int>({2421, 2422, 2423, 2424}));
}

TEST_F(SettingsDialog, PauseSendingOffTakesEffectOnlyOnceTheDelaysPageIsEntered) {
    // PauseSending=0 in the file, yet the configuration reports pausing on until the delays page
    // (index 1) has been shown.
    TProgram& program = Start("[Language]\nLanguageValue=2\n[General]\nPauseSending=0\n");
    EXPECT_TRUE(program.Configuration().IsPauseSending());
    Open(0);
    EXPECT_TRUE(program.Configuration().IsPauseSending());
    Open(1);
    EXPECT_FALSE(program.Configuration().IsPauseSending());
}

TEST_F(SettingsDialog, AWorkingDirectoryRefusedAtStartIsUsableOnceItExists) {
    const QString folder = m_tree.Path("lift 9");
    // Declining at start leaves the working directory unusable and no database.
    m_feedback.Answers = {MessageAnswer::No}; // at start: do not create its database folder
    TProgram& program = Start("[Language]\nLanguageValue=2\n[General]\nWorkDir=" + folder.toUtf8() + "\n");
    ASSERT_FALSE(program.Configuration().IsWorkDirectoryUsable());
    ASSERT_FALSE(program.Configuration().DatabaseAvailable);

    // The database folder now exists, so OK alone makes the directory usable and the table opens
    // under it.
    QDir().mkpath(folder + "/1.45/DataBase");
    TDlgConfiguration* dialog = Open();
    Click(dialog, "SettingsBtnOK");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(program.Configuration().IsWorkDirectoryUsable());
    EXPECT_TRUE(program.Configuration().DatabaseAvailable);
    EXPECT_TRUE(program.Database().TableTKX().FilePath().startsWith(folder + "/1.45/DataBase"));
}

TEST_F(SettingsDialog, AFolderThatCannotBeCreatedKeepsTheDialogAndTheDatabaseWhereTheyWere) {
    TProgram& program = Start();
    const QString initial = program.Configuration().GetWorkDirectory();
    m_tree.Write("plain-file", "not a folder");
    TDlgConfiguration* dialog = Open();
    // A path below a plain file cannot be created, even after Yes to creating it.
    Find<QLineEdit>(dialog, "EdWorkDirectory")->setText(m_tree.Path("plain-file/lift"));
    m_feedback.Answers = {MessageAnswer::Yes};
    Click(dialog, "SettingsBtnOK");
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(m_feedback.Messages.size(), 2u);
    // The second message is the failure; the first asked about creating the folder.
    EXPECT_EQ(m_feedback.Messages[1].Text, Text(192));
    EXPECT_EQ(program.Configuration().GetWorkDirectory(), initial);
    EXPECT_TRUE(program.Configuration().DatabaseAvailable);
    EXPECT_TRUE(program.Database().TableTKX().IsOpen());
    EXPECT_TRUE(program.Database().TableTKX().FilePath().startsWith(initial));
}

TEST_F(SettingsDialog, SettingsThatCannotBeWrittenAreReportedAndTheDialogStaysOpen) {
    TProgram& program = Start();
    TDlgConfiguration* dialog = Open(1);
    Find<QLineEdit>(dialog, "EditReadParameter")->setText("500");
    {
        // As on a full disk: no file may grow, so the configuration cannot be saved.
        const FileSizeLimit full(16);
        Click(dialog, "SettingsBtnOK");
    }
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Error);
    EXPECT_EQ(m_feedback.Messages[0].Text,
              Text(196) + UserConfig() + "\r(" + program.Configuration().Settings().ConfigFile.ErrorString() + ")");
    EXPECT_FALSE(program.Configuration().Settings().ConfigFile.ErrorString().isEmpty());
    EXPECT_FALSE(m_tree.Read(UserConfig()).contains("ParameterRead=500")); // the file is as it was

    Click(dialog, "SettingsBtnOK"); // with room again, OK saves and closes
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_TRUE(m_tree.Read(UserConfig()).contains("ParameterRead=500"));
}

} // namespace

namespace {

// The serial page as the technician walks its port list.
// Adapters plugged in and pulled out while the page is open: the list follows, shows a stable name
// with its device beside it, and the port shown keeps its place and the choices not yet saved.
TEST_F(SettingsDialog, ThePortListFollowsAdaptersAndThePortShownKeepsItsChoices) {
    Start();
    TDlgConfiguration* dialog = Open(2);
    auto* ports = Find<QListWidget>(dialog, "ListBoxCommPorts");
    auto* baud = Find<QComboBox>(dialog, "ComboBoxBaud");
    const auto shown = [ports] {
        QStringList texts;
        for (int row = 0; row < ports->count(); ++row) {
            texts << ports->item(row)->text();
        }
        return texts;
    };
    // Row 1 with an unsaved baud of 9600 is the state that must survive the refreshes.
    ports->setCurrentRow(1);
    baud->setCurrentText("9600");

    const QString adapter = "/dev/serial/by-id/usb-FTDI_FT232R_A10K-if00-port0";
    // A by-id adapter path is listed under its last path component.
    m_plugged = {"/dev/ttyUSB0", adapter};
    dialog->RefreshPortList();
    EXPECT_EQ(shown(), QStringList({"/dev/ttyUSB0", "usb-FTDI_FT232R_A10K-if00-port0"}));
    // The port shown, /dev/ttyUSB0, has moved to row 0 and kept its unsaved 9600.
    EXPECT_EQ(ports->currentRow(), 0);
    EXPECT_EQ(baud->currentText(), "9600");

    // The port shown is pulled out: the one now shown brings its own choices.
    m_plugged = {adapter};
    dialog->RefreshPortList();
    EXPECT_EQ(shown(), QStringList({"usb-FTDI_FT232R_A10K-if00-port0"}));
    EXPECT_EQ(ports->currentRow(), 0);
    // The adapter now shown brings its own baud, 19200.
    EXPECT_EQ(baud->currentText(), "19200");
    EXPECT_TRUE(baud->isEnabled());

    m_plugged = {};
    dialog->RefreshPortList();
    EXPECT_EQ(ports->count(), 0);
    EXPECT_FALSE(baud->isEnabled());
    // Ok with nothing listed stores nothing into a port that is gone.
    Click(dialog, "SettingsBtnOK");
    EXPECT_FALSE(dialog->isVisible());
    // ReadInteger's default 0 comes back, so no Baud was written for the port that is gone.
    EXPECT_EQ(m_program->Configuration().Settings().ConfigFile.ReadInteger("/dev/ttyUSB0", "Baud", 0), 0);
}

TEST_F(SettingsDialog, TheDefaultMarkStandsBesideTheDefaultPortOnlyAndAPickedPortShowsAtOnce) {
    TProgram& program = Start();
    program.Status().SetPort("/dev/ttyS0");
    program.Status().SetController("Connected controller: TKX  ( Software version: 2.220 )");
    TDlgConfiguration* dialog = Open(2);
    auto* ports = Find<QListWidget>(dialog, "ListBoxCommPorts");
    auto* mark = Find<QCheckBox>(dialog, "CheckBoxAsStandard");
    auto* name = Find<QLabel>(dialog, "PanelStandardPort");
    auto* controller = Find<QLabel>(&program.MainWindow(), "StatusController");
    auto* port = Find<QLabel>(&program.MainWindow(), "StatusPort");

    // Picking a row updates the status line at once, before any OK.
    ports->setCurrentRow(1);
    // The status line follows the pick at once: the new port, its controller not yet known.
    EXPECT_EQ(port->text(), "Serial port: /dev/ttyUSB0");
    EXPECT_EQ(controller->text(), "Controller not identified");
    mark->click();
    EXPECT_TRUE(mark->isChecked());
    EXPECT_EQ(name->text(), "/dev/ttyUSB0");

    const struct {
        int row;
        bool marked;
    } walk[] = {{0, false}, {1, true}, {0, false}};
    for (const auto& step : walk) {
        ports->setCurrentRow(step.row);
        EXPECT_EQ(mark->isChecked(), step.marked) << step.row;
        EXPECT_EQ(name->isVisibleTo(dialog), step.marked) << step.row;
    }
    // Ticked beside another port, the mark moves there; the default port is used without asking.
    mark->click();
    ports->setCurrentRow(1);
    EXPECT_FALSE(mark->isChecked());
    EXPECT_EQ(program.Configuration().Settings().StandardPort, "/dev/ttyS0");
    // With a default enabled, SelectPort returns it without offering a choice.
    EXPECT_EQ(program.Configuration().SelectPort().Get()->Name, "/dev/ttyS0");
    EXPECT_TRUE(m_feedback.OfferedPorts.empty());

    // Unticked beside the default port: no default, and the chooser offers the port picked last first.
    ports->setCurrentRow(0);
    // Unticking on the default port's row switches the default off.
    mark->click();
    EXPECT_FALSE(program.Configuration().Settings().StandardPortEnabled);
    ports->setCurrentRow(1);
    // With the chooser cancelled SelectPort returns nothing, but the port list it offered has the
    // last pick, /dev/ttyUSB0, first.
    m_feedback.PortChoice = -1;
    EXPECT_FALSE(program.Configuration().SelectPort());
    ASSERT_EQ(m_feedback.OfferedPorts.size(), 1u);
    EXPECT_EQ(m_feedback.OfferedPorts[0].value(0), "/dev/ttyUSB0");
    dialog->close();
}

} // namespace
