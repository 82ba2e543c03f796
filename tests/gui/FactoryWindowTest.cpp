/*
 * Drives the factory-settings editor and sender windows through the running program fixture. It
 * checks their messages, field values, enabled states and the rows they leave in the factory
 * table. OpenEditor and OpenSender show a window, make it active and let pending events run. Enter
 * types into a line edit the way a technician does, so the field's leave check fires, and Messages
 * drains the collected feedback so each expectation sees only what the last step produced. File
 * choices are made by replacing each window's ChooseFile callback, and the send tests talk either
 * to a simulator process or to no controller at all.
 */
#include "gui/factory/TEditFactorySettingsForm.h"
#include "gui/factory/TSaveFactorySettingsForm.h"
#include "gui/params/DataAware.h"

#include "core/factory/TFactoryFile.h"
#include "core/params/TParameterDatabase.h"
#include "core/params/TTable.h"

#include "ProgramFixture.h"
#include "SimulatorProcess.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class FactoryWindows : public ProgramTest {
protected:
    // Showing the window and processing events lets its show handling run before the test reads
    // any field. Making it active lets the focus moves in Enter take effect; the editor binds to
    // the database on each showing, which the database test relies on.
    TEditFactorySettingsForm* OpenEditor() {
        auto* window = m_program->Windows().EditFactorySettings();
        window->show();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        return window;
    }
    // Opened the same way as the editor, so the sender's show handling has run before its buttons
    // are checked.
    TSaveFactorySettingsForm* OpenSender() {
        auto* window = m_program->Windows().SaveFactorySettings();
        window->show();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        return window;
    }
    // Types a value and presses Enter: the focus moves on and leaving the input checks it.
    void Enter(QWidget* window, const char* edit, const QString& text) {
        auto* field = Find<QLineEdit>(window, edit);
        field->setFocus();
        field->selectAll();
        // Select all then Backspace empties the field first, so the typed text replaces the old
        // value instead of being appended; typing an empty string thus leaves the field empty.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        // Runs the events the focus change queued, so the range check and any message have
        // happened when Enter returns.
        QApplication::processEvents();
    }
    QStringList Messages() {
        QStringList texts;
        // Each message is flattened to its caption and text joined by ": ", the form the
        // expectations compare against.
        for (const auto& m : m_feedback.Messages) {
            texts << m.Caption + ": " + m.Text;
        }
        // Clearing drains the feedback, so the next call returns only messages raised after this
        // one; a call whose result is ignored simply discards earlier messages.
        m_feedback.Messages.clear();
        return texts;
    }
    QString Shown(QWidget* window, const char* name) { return Find<QLineEdit>(window, name)->text(); }
    // Returns the factory parameter set table by reference, so a test can read, edit and post the
    // same record the editor shows.
    TTable& FactorySets() { return m_program->Database().Table("Fact_TableParameterSet"); }
};

} // namespace

TEST_F(FactoryWindows, EditorChecksRangesAndFlowsAndFollowsTheValveKind) {
    Start();
    TEditFactorySettingsForm* editor = OpenEditor();
    EXPECT_EQ(editor->windowTitle(), "Edit factory settings");
    EXPECT_EQ(Find<QLineEdit>(editor, "DBEditFlowRateUp")->toolTip(), "Range: 15...1000 l/min");
    EXPECT_TRUE(Find<QWidget>(editor, "DBLookupValveType")
                    ->toolTip()
                    .startsWith("Valve: TKX 1  (15-55 l/min): Range: 15...55\n"));
    EXPECT_EQ(Find<QLineEdit>(editor, "DBEditK6Speed")->toolTip(), "Range: 1...100\nDefault: 25");
    EXPECT_EQ(Shown(editor, "ResultFastUp"), "8.33");
    EXPECT_TRUE(Find<QPushButton>(editor, "BtnCreateFile")->isEnabled());

    // 1200 is above the 1000 l/min limit in the tooltip, so the field is set back to the maximum
    // and a range error is reported.
    Enter(editor, "DBEditFlowRateUp", "1200");
    EXPECT_EQ(Messages(), QStringList{"Range Error: Max. =    1000.00"});
    EXPECT_EQ(Shown(editor, "DBEditFlowRateUp"), "1000");
    EXPECT_FALSE(Find<QWidget>(editor, "DBEditFlowRateUp")->styleSheet().isEmpty()); // red: above 170 l/min
    EXPECT_FALSE(Find<QWidget>(editor, "DBLookupValveType")->styleSheet().isEmpty());
    // With the flow out of range, the result is cleared and the file cannot be created.
    EXPECT_TRUE(Shown(editor, "ResultFastUp").isEmpty());
    EXPECT_FALSE(Find<QPushButton>(editor, "BtnCreateFile")->isEnabled());

    Enter(editor, "DBEditFlowRateUp", "200");
    // setCurrentIndex alone does not emit activated, which Qt raises only for user choices, so the
    // signal is emitted by hand to run the editor's handler.
    Find<QComboBox>(editor, "DBLookupValveType")->setCurrentIndex(3);
    Q_EMIT Find<QComboBox>(editor, "DBLookupValveType")->activated(3); // TKX 4, 160-260 l/min
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(Find<QWidget>(editor, "DBEditFlowRateUp")->styleSheet().isEmpty());
    EXPECT_EQ(Find<QLabel>(editor, "CodeFastUp")->text(), "00714"); // H(200 x 100 / 28)
    // With this valve kind the down operating mode is locked and the up offset is editable; the VF
    // kind below reverses both.
    EXPECT_FALSE(Find<QWidget>(editor, "DBLookupOpModeDn")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(editor, "DBEditOffsetSolUp")->isEnabled());

    Q_EMIT Find<QComboBox>(editor, "DBLookupValveType")->activated(8); // VF-TKX 1
    // List entry 8 is stored as 9, so the stored valve type is not simply the list index.
    EXPECT_DOUBLE_EQ(FactorySets().FieldAsFloat("ValveType"), 9);
    EXPECT_TRUE(Find<QWidget>(editor, "DBLookupOpModeDn")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(editor, "DBLookupAuxSpeed")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(editor, "DBEditOffsetSolUp")->isEnabled());

    // An emptied field is not taken as zero: it is refused and its previous value 50 is shown
    // again.
    Enter(editor, "DBEditK7Speed", "");
    EXPECT_EQ(Messages(), QStringList{"Remark: Empty Field !"});
    EXPECT_EQ(Shown(editor, "DBEditK7Speed"), "50");
}

TEST_F(FactoryWindows, UsUnitsInTheEditorAndBackToMetricAtClose) {
    // This language value starts the program with US units, so flows are shown in gallons per
    // minute: the default 150 l/min shows as 39.6.
    Start("[Language]\nLanguageValue=102\n");
    TEditFactorySettingsForm* editor = OpenEditor();
    EXPECT_EQ(Shown(editor, "DBEditFlowRateUp"), "39.6");
    // The shown range stays inside the metric limits: 15 l/min is 3.96 gpm and shows as 4.0, while
    // 1000 l/min is 264.17 gpm and shows as 264.1.
    EXPECT_EQ(Find<QLineEdit>(editor, "DBEditFlowRateUp")->toolTip(), "Range: 4.0...264.1 US gpm");
    Enter(editor, "DBEditFlowRateDn", "45.04");
    // 45.04 is accepted without a message and shown as 45.
    EXPECT_EQ(Shown(editor, "DBEditFlowRateDn"), "45");
    EXPECT_TRUE(Messages().isEmpty());

    TTable& sets = FactorySets();
    // The psi field is written straight into the table, outside the window, to show that closing
    // converts whatever the psi field holds.
    sets.Edit();
    sets.SetFieldFloat("OffsetSolUpInPsi", 30);
    sets.Post();
    // Rejecting the window is the close that converts the US fields back into the metric ones read
    // below; 30 psi comes back as 2.1.
    editor->reject();
    EXPECT_DOUBLE_EQ(sets.FieldAsFloat("OffsetSolUp"), 2.1);
    EXPECT_DOUBLE_EQ(sets.FieldAsFloat("FlowFastDn"), 170); // trunc(45 x 3.7854 + 0.5)
}

TEST_F(FactoryWindows, SenderRefusesABadCountAndFailsRedWithoutAController) {
    Start();
    TSaveFactorySettingsForm* sender = OpenSender();
    // The header declares 2 parameters but only one entry line follows, which the sender reports
    // as (1/2) and refuses to send.
    const QString bad = m_tree.Write("bad.fact", "{TKX}\r\n2\r\n454\t254\t054\tVALVE_TYPE\t00003\r\n");
    sender->ChooseFile = [&](const TFileRequest& request) {
        // The open dialog starts in the FactorySets folder.
        EXPECT_TRUE(request.Directory.endsWith("/FactorySets"));
        return bad;
    };
    // BtnOpenFileClick is called directly, as the Open button would; the title names the chosen
    // file even though its count was refused.
    sender->BtnOpenFileClick();
    EXPECT_EQ(sender->windowTitle(), "Save Factory settings: bad.fact");
    EXPECT_EQ(Messages(), QStringList{"Save Factory settings: bad.fact: Error: Amount of parameters (1/2)"});
    EXPECT_FALSE(Find<QPushButton>(sender, "BtnSend")->isEnabled());

    const QString good = m_tree.Write("good.fact", "{TKX}\r\n1\r\n454\t254\t054\tVALVE_TYPE\t00003\r\n");
    sender->ChooseFile = [&](const TFileRequest& request) {
        EXPECT_EQ(request.ProposedName, bad); // the last file is offered again
        return good;
    };
    sender->BtnOpenFileClick();
    ASSERT_TRUE(Find<QPushButton>(sender, "BtnSend")->isEnabled());
    // No controller behind the port: nothing answers "T".
    Find<QPushButton>(sender, "BtnSend")->click();
    EXPECT_EQ(Messages(), QStringList{"Error:: Transfer error"});
    // After the failed transfer the lamp is red, the progress bar is back at 0 and Open is usable
    // again; the port has been released, since selecting it succeeds.
    EXPECT_EQ(sender->Lamp(), TFactoryLamp::Red);
    EXPECT_EQ(Find<QWidget>(sender, "ProgressBar1")->property("value").toInt(), 0);
    EXPECT_TRUE(Find<QPushButton>(sender, "BtnOpenFile")->isEnabled());
    EXPECT_TRUE(m_program->Configuration().SelectPort()); // released

    // Rejecting resets the window: the listing is emptied, the lamp goes idle and Send stays
    // disabled until a file is loaded again.
    sender->reject();
    EXPECT_TRUE(Find<QPlainTextEdit>(sender, "Memo1")->toPlainText().isEmpty());
    EXPECT_EQ(sender->Lamp(), TFactoryLamp::Idle);
    EXPECT_FALSE(Find<QPushButton>(sender, "BtnSend")->isEnabled());
}

TEST_F(FactoryWindows, AFileWrittenInTheEditorLoadsInTheSender) {
    Start();
    TEditFactorySettingsForm* editor = OpenEditor();
    Enter(editor, "DBEditFlowRateUp", "165");
    auto* description = Find<QPlainTextEdit>(editor, "DBMemoDescription");
    description->setFocus();
    description->moveCursor(QTextCursor::End);
    // The typed words end up after the description the editor proposes, as the file's first line
    // shows.
    QTest::keyClicks(description, " - lift 7");
    const QString file = m_tree.Path("241730582.fact");
    editor->ChooseFile = [&](const TFileRequest& request) {
        EXPECT_EQ(request.ProposedName, "241730582.fact");
        // The folder the sender opens in, made when missing.
        EXPECT_EQ(request.Directory, m_program->Configuration().GetWorkDirectory() + "/FactorySets");
        EXPECT_TRUE(QFileInfo(request.Directory).isDir());
        return file;
    };
    // Clicking Create file asks ChooseFile for the path, writes the file and retitles the window
    // with the file's name.
    Find<QPushButton>(editor, "BtnCreateFile")->click();
    EXPECT_EQ(editor->windowTitle(), "241730582.fact - WinTorvex32");
    ASSERT_TRUE(QFile::exists(file));
    // The written file's lines end in CR LF.
    EXPECT_TRUE(m_tree.Read(file).startsWith("Description: Default factory setting, valve TKX 3 - lift 7\r\n"));
    editor->reject();

    // The sender opens the file the editor just wrote, so both windows must agree on the format;
    // its listing shows the entries tab-separated with newline endings.
    TSaveFactorySettingsForm* sender = OpenSender();
    sender->ChooseFile = [&](const TFileRequest&) { return file; };
    sender->BtnOpenFileClick();
    EXPECT_TRUE(Find<QPlainTextEdit>(sender, "Memo1")
                    ->toPlainText()
                    .contains(" 416\t 216\t 016\tFAST_UP              00917\n"));
    EXPECT_TRUE(Find<QPushButton>(sender, "BtnSend")->isEnabled());
}

// The file equals the window: a list choice stays when a number field is emptied right after it,
// a number field refuses text that is no number and says so, and the Results follow every change.
TEST_F(FactoryWindows, AnEmptiedOrWrongNumberKeepsItsValueAndNoOtherChoiceIsLost) {
    Start();
    TEditFactorySettingsForm* editor = OpenEditor();
    auto* relay = Find<QComboBox>(editor, "DBLookupRelayFunction");
    // Picks whichever entry is not current, so the choice is a real change whatever the default
    // is.
    const int other = relay->currentIndex() == 0 ? 1 : 0;
    relay->setCurrentIndex(other);
    Q_EMIT relay->activated(other);
    // The value stored for the new choice is read back from the table instead of assumed from the
    // index.
    const double chosen = FactorySets().FieldAsFloat("RelayFunction");

    Enter(editor, "DBEditFlowRateUp", "");
    EXPECT_EQ(Messages(), QStringList{"Remark: Empty Field !"});
    EXPECT_EQ(Shown(editor, "DBEditFlowRateUp"), "150");
    Enter(editor, "DBEditFlowRateDn", "1x5");
    EXPECT_EQ(Messages(), QStringList{"Remark: Not a valid number: 1x5"});
    EXPECT_EQ(Shown(editor, "DBEditFlowRateDn"), "160");
    // The relay choice survives both refused entries, and the table is left in browse state, so no
    // edit stays open.
    EXPECT_DOUBLE_EQ(FactorySets().FieldAsFloat("RelayFunction"), chosen);
    EXPECT_EQ(FactorySets().GetState(), TTable::State::Browse);

    // A decimal comma is a decimal point; the Results follow at once.
    Enter(editor, "DBEditFlowRateUp", "120,5");
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_DOUBLE_EQ(FactorySets().FieldAsFloat("FlowFastUp"), 120.5);
    const QString file = m_tree.Path("check.fact");
    editor->ChooseFile = [&](const TFileRequest&) { return file; };
    Find<QPushButton>(editor, "BtnCreateFile")->click();
    // The file is read back with the same loader the sender uses, under a default language.
    const TFactoryLoad load = LoadFactoryFile(file, TLanguage());
    ASSERT_TRUE(load.Sendable()) << load.Error.toStdString();
    for (const TFactoryEntry& entry : load.Entries) {
        if (entry.Name.trimmed() == "RELAY_FUNCTION") {
            EXPECT_EQ(double(entry.Value), chosen);
        }
        if (entry.Name.trimmed() == "FAST_UP") {
            // The code in the file, padded to five digits, must equal the code label the window
            // shows.
            EXPECT_EQ(QString::number(entry.Value).rightJustified(5, '0'), Find<QLabel>(editor, "CodeFastUp")->text());
        }
    }
}

// A window made while the database was not there works once it is: it binds at every showing.
TEST_F(FactoryWindows, TheEditorWorksOnceTheDatabaseIsAvailable) {
    Start();
    // Closing the database before the window is first made means its first showing has nothing to
    // bind to.
    m_program->Database().CloseDatabase();
    ASSERT_FALSE(m_program->Configuration().DatabaseAvailable);
    TEditFactorySettingsForm* editor = OpenEditor();
    EXPECT_TRUE(Shown(editor, "DBEditFlowRateUp").isEmpty());
    EXPECT_FALSE(Find<QPushButton>(editor, "BtnCreateFile")->isEnabled());
    editor->reject();

    ASSERT_TRUE(m_program->Database().OpenDatabase());
    // The same window shown again after the database opens now binds and shows the default values.
    editor = OpenEditor();
    EXPECT_EQ(Shown(editor, "DBEditFlowRateUp"), "150");
    EXPECT_EQ(Shown(editor, "ResultFastUp"), "8.33");
    EXPECT_TRUE(Find<QPushButton>(editor, "BtnCreateFile")->isEnabled());
    Enter(editor, "DBEditFlowRateUp", "140");
    // A value typed now reaches the table, so the binding is live and not just displayed.
    EXPECT_DOUBLE_EQ(FactorySets().FieldAsFloat("FlowFastUp"), 140);
}

namespace {

// The lamp and a box say how the send ended: green only when every value came back as sent.
TEST_F(FactoryWindows, TheSendEndsWithABoxOfWhatCameBackAndAMismatchIsNeverGreen) {
    // Each case names the simulator options and the lamp, message kind and text the send must end
    // with; the empty options give a controller that reads back every value as written.
    const struct {
        QStringList options;
        TFactoryLamp lamp;
        MessageKind kind;
        QString text;
    } cases[] = {
        {{},
         TFactoryLamp::Green,
         MessageKind::Information,
         "Factory settings: 3 of 3 values written and read back as sent."},
        {{"--wrong-readback", "301"}, // the check number's user cell answers one off
         TFactoryLamp::Red,
         MessageKind::Warning,
         "Factory settings: 1 of 3 values written and read back as sent.\r\rNot confirmed:\r- CHECK_NO_1\r- "
         "EDGE_DETECT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A fresh simulator per case, so the wrong read-back option of one case does not carry
        // into the next.
        SimulatorProcess simulator(QStringList{"--software", "2220"} + c.options);
        // An empty device path means the simulator did not start, and the case cannot run.
        ASSERT_FALSE(simulator.Device().isEmpty());
        // Starts the program in English with the read and write delays from the config text,
        // connected to the simulator's device.
        Start("[Language]\nLanguageValue=2\n[Delays]\nParameterRead=150\nEEpromWrite=0\n", {simulator.Device()});
        TSaveFactorySettingsForm* sender = OpenSender();
        const QString file =
            m_tree.Write("three.fact", "Description: test\r\nGenerated by WinTorvex32 on 261210 at 1407\r\n"
                                       "{TKX}\r\n3\r\n"
                                       "454\t254\t054\tVALVE_TYPE\t00003\r\n"
                                       "501\t301\t101\tCHECK_NO_1\t02417\r\n"
                                       "488\t288\t088\tEDGE_DETECT\t00001\r\n");
        sender->ChooseFile = [&](const TFileRequest&) { return file; };
        sender->BtnOpenFileClick();
        // Drains the messages from loading the file, so the last message checked below is the one
        // the send produced.
        Messages();
        Find<QPushButton>(sender, "BtnSend")->click();
        EXPECT_EQ(sender->Lamp(), c.lamp);
        // The summary box is the last message raised, so only back() is checked.
        ASSERT_FALSE(m_feedback.Messages.empty());
        EXPECT_EQ(m_feedback.Messages.back().Kind, c.kind);
        EXPECT_EQ(m_feedback.Messages.back().Caption, "Save Factory settings: three.fact");
        EXPECT_EQ(m_feedback.Messages.back().Text, c.text);
        EXPECT_EQ(Find<QWidget>(sender, "ProgressBar1")->property("value").toInt(), 0);
        sender->reject();
        // Stopping the program ends the case, letting the next case start a new program on a new
        // simulator.
        Stop();
    }
}

} // namespace
