/*
 * Checks the parameter windows mostly without a controller: which fields the password level
 * enables, how typed values are clamped or refused, decimal signs under a German locale, psi
 * display, valve types of the other family, the name search, and export and import. The last two
 * tests use a torvex-sim process for Receive and for a valve type change. AnswerChoices answers
 * the modal choice dialog from a timer, since the export and import calls do not return while the
 * dialog is open. ChooseFile is replaced so no file dialog appears, and messages are read from
 * m_feedback in the order they were raised.
 */
#include "core/base/Records.h"
#include "core/params/TParameterDatabase.h"
#include "gui/access/TPasswordForm.h"
#include "gui/params/DataAware.h"
#include "gui/params/TExportImportForm.h"
#include "gui/params/TViewITKXParameter.h"
#include "gui/params/TViewTKXParameter.h"

#include "MetadataDefaults.h"
#include "ParameterWindowFixture.h"
#include "SimulatorProcess.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <deque>

namespace {

TEST_F(ParameterWindow, TheLevelDecidesWhichFieldsCanBeEdited) {
    Start();
    // The valve type needs level 2 in both families here; only the VF-TKX window obeys it.
    TTable& metadata = m_program->Database().TableParameterDBSettings();
    // Family None lets the loop reach the ValveType rows of both families, so each gets level 2.
    m_program->Database().SetParameterFamily(Family::None);
    for (metadata.First(); !metadata.Eof(); metadata.Next()) {
        if (metadata.FieldAsText("FieldName") == "ValveType") {
            metadata.Edit();
            metadata.SetFieldFloat("PasswordLevel", 2);
        }
    }
    metadata.Post();
    TViewParameter* tkx = Open(Family::Tkx);
    EXPECT_TRUE(Find<QWidget>(tkx, "EditFastUp")->isEnabled());
    // At the starting level these two fields are off, while FastUp and K8Accel are on.
    EXPECT_FALSE(Find<QWidget>(tkx, "EditPSettingSolUpS")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(tkx, "EditHWZero")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(tkx, "EditK8Accel")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(tkx, "DBLookupComboBoxValveType")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(tkx, "BtnRead")->isEnabled()); // no port
    tkx->close();
    TViewParameter* vf = Open(Family::VfTkx);
    EXPECT_FALSE(Find<QWidget>(vf, "DBLookupComboBoxValveType")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(vf, "EditKAccel3")->isEnabled());
    vf->close();

    // After Level("7305") the two fields that were off become editable.
    Level("7305");
    tkx = Open(Family::Tkx);
    EXPECT_TRUE(Find<QWidget>(tkx, "EditPSettingSolUpS")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(tkx, "EditHWZero")->isEnabled());
}

TEST_F(ParameterWindow, ValuesOutsideTheirRangeAreClampedWithTheirMessage) {
    Start();
    AddSet(Family::Tkx, "Lift", {{"HWZero", 500}, {"SIUDiff1", 20}});
    Level("7305");
    TViewParameter* window = Open(Family::Tkx);
    // HWZero needs the raised level, so Enter first brings the level message and then the range
    // message for 1500, above the maximum of 1000.
    Enter(window, "EditHWZero", "1500");
    ASSERT_EQ(m_feedback.Messages.size(), 2u); // the level message, then the range
    EXPECT_EQ(m_feedback.Messages[1].Caption, "Range Error");
    // The limit is padded to a fixed width and printed with two decimals.
    EXPECT_EQ(m_feedback.Messages[1].Text, "HW zero\rMax. =    1000.00");
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("HWZero"), 1000);
    EXPECT_EQ(Find<QLineEdit>(window, "EditHWZero")->text(), "1000");

    // 1.25 is typed with the locale's decimal sign; it is below the minimum and is stored as 5.
    // The edit EditSIUDiff holds the field SIUDiff1.
    Enter(window, "EditSIUDiff", "1" + QString(QLocale().decimalPoint()) + "25");
    EXPECT_EQ(m_feedback.Messages.back().Text, Text(59) + "\rMin. =       5.00");
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("SIUDiff1"), 5);

    const auto before = m_feedback.Messages.size();
    // An emptied field gives a Remark message, not a range error.
    Enter(window, "EditSIUDiff", "");
    ASSERT_EQ(m_feedback.Messages.size(), before + 1);
    EXPECT_EQ(m_feedback.Messages.back().Caption, "Remark");
    EXPECT_EQ(m_feedback.Messages.back().Text, "Empty Field !");
}

// In German on a German desktop: the comma and the point are both taken as the decimal sign, a
// number holding both is refused with a message and the stored value comes back; none is lost.
TEST_F(ParameterWindow, ADecimalCommaIsTakenAndAnAmbiguousNumberIsRefusedAloud) {
    // Set before Start so the window runs under the German locale; it is put back to C at the end
    // for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::German));
    Start("[Language]\nLanguageValue=1\n");
    AddSet(Family::Tkx, "Lift", {{"SIUDiff1", 20}});
    TViewParameter* window = Open(Family::Tkx);
    const auto before = m_feedback.Messages.size();
    // 12,5 is stored as 12.5 and shown back with the German comma.
    Enter(window, "EditSIUDiff", "12,5");
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("SIUDiff1"), 12.5);
    EXPECT_EQ(Find<QLineEdit>(window, "EditSIUDiff")->text(), "12,5");
    // A point is taken as well, with no message.
    Enter(window, "EditSIUDiff", "7.5");
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("SIUDiff1"), 7.5);
    EXPECT_EQ(m_feedback.Messages.size(), before);

    // 1.000,5 holds both signs and could be read as 1000.5 or as about 1.0005, so it is refused:
    // the message quotes it, the stored 7.5 stays and the field shows it again as 7,5.
    Enter(window, "EditSIUDiff", "1.000,5");
    ASSERT_EQ(m_feedback.Messages.size(), before + 1);
    EXPECT_EQ(m_feedback.Messages.back().Text, Text(Record::NotANumber) + "1.000,5");
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("SIUDiff1"), 7.5);
    EXPECT_EQ(Find<QLineEdit>(window, "EditSIUDiff")->text(), "7,5");
    QLocale::setDefault(QLocale::c());
}

TEST_F(ParameterWindow, PsiIsShownWhileTheControllerKeepsBar) {
    Start("[Language]\nLanguageValue=102\n");
    AddSet(Family::Tkx, "Lift", {{"OffsetSolUp", 7.0}});
    Level("2461"); // the minimum pressure belongs to the control loop
    TViewParameter* window = Open(Family::Tkx);
    EXPECT_EQ(Find<QLabel>(window, "EditOffsetSolUpUnit")->text(), "psi");
    EXPECT_EQ(Find<QLineEdit>(window, "EditOffsetSolUp")->text(), "102");
    Enter(window, "EditOffsetSolUp", "145");
    // OffsetSolUpInPsi keeps the 145 as typed; OffsetSolUp receives 10.0 bar when the window
    // closes.
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("OffsetSolUpInPsi"), 145);
    window->close();
    Sets(Family::Tkx).First();
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("OffsetSolUp"), 10.0);
}

TEST_F(ParameterWindow, AValveTypeOfTheOtherFamilyIsRefused) {
    Start();
    AddSet(Family::VfTkx, "Inverter lift", {{"ValveType", 9}});
    Level("7305");
    TViewParameter* window = Open(Family::VfTkx);
    auto* list = Find<TDBLookupComboBox>(window, "DBLookupComboBoxValveType");
    Q_EMIT list->ListEntered();
    // The entry with data 3, which the code names tkx3, is of the other family for this VF-TKX
    // set.
    const int tkx3 = list->findData(3.0);
    ASSERT_GE(tkx3, 0);
    list->setCurrentIndex(tkx3);
    Q_EMIT list->activated(tkx3);
    EXPECT_EQ(m_feedback.Messages.back().Text, Text(176));
    EXPECT_EQ(m_feedback.Messages.back().Caption, "Range Error");
    EXPECT_DOUBLE_EQ(Sets(Family::VfTkx).FieldAsFloat("ValveType"), 9);
    // After the refusal the combo box shows the entry for 9 again, not the refused one.
    EXPECT_EQ(list->currentText(), list->itemText(list->findData(9.0)));
}

TEST_F(ParameterWindow, TheSearchFieldFindsWholeNamesOnly) {
    Start();
    for (const char* name : {"ABC", "Lift 2", "Zeta"}) {
        AddSet(Family::Tkx, name);
    }
    Sets(Family::Tkx).Last();
    TViewParameter* window = Open(Family::Tkx);
    auto* find = Find<QLineEdit>(window, "EditLocator");
    // "ab" matches no whole name, so the current set stays Zeta, the last one; adding "c" matches
    // ABC regardless of case and selects it, row 0 of the grid.
    QTest::keyClicks(find, "ab");
    EXPECT_EQ(Sets(Family::Tkx).FieldAsText("Name"), "Zeta");
    QTest::keyClicks(find, "c");
    EXPECT_EQ(Sets(Family::Tkx).FieldAsText("Name"), "ABC");
    EXPECT_EQ(Find<QTableWidget>(window, "DBGridNameList")->currentRow(), 0);
}

// Answers each showing of the kind-choice dialog: the radio button to check (none: leave
// it as it is), then OK.
void AnswerChoices(QWidget* owner, QDialog* form, std::deque<const char*> answers) {
    // The answers live in a shared deque so that the lambda, copied into the connection, sees the
    // same queue on every timeout.
    auto steps = std::make_shared<std::deque<const char*>>(std::move(answers));
    // Parented to owner, so the timer is deleted along with it if answers are left over.
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [form, steps, timer] {
        // Ticks that find the dialog hidden do nothing, so the timer polls every 5 ms until the
        // next showing.
        if (!form->isVisible() || steps->empty()) {
            return;
        }
        const char* radio = steps->front();
        steps->pop_front();
        // A null answer clicks OK with whichever radio button is already checked.
        if (radio != nullptr) {
            form->findChild<QRadioButton*>(radio)->setChecked(true);
        }
        form->findChild<QPushButton*>("BitBtnOk")->click();
        if (steps->empty()) {
            // After the last answer the timer deletes itself once control returns to the event
            // loop.
            timer->deleteLater();
        }
    });
    timer->start(5);
}

TEST_F(ParameterWindow, ExportAndImportGoThroughTheChoiceDialog) {
    Start();
    AddSet(Family::Tkx, "Lift A", {{"FastUp", 7.5}});
    TViewParameter* tkx = Open(Family::Tkx);
    QDialog* form = m_program->Windows().ExportImport();
    std::vector<TFileRequest> requests;
    QString answer = m_tree.Path("lift-a.set");
    // Replaces the file dialog: it records each request and returns the path held in answer, which
    // later steps change.
    tkx->ChooseFile = [&](const TFileRequest& request) {
        requests.push_back(request);
        return answer;
    };
    AnswerChoices(tkx, form, {"ActiveSet"});
    tkx->BtnExportClick();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Save);
    // The first export is a save request proposing "*.set" with four filters.
    EXPECT_EQ(requests[0].ProposedName, "*.set");
    EXPECT_EQ(requests[0].Filters.size(), 4);
    // The exported file begins with the set's record line, which carries the set name.
    EXPECT_TRUE(m_tree.Read("lift-a.set").startsWith("   0\t{TKX---}Lift A\t"));
    EXPECT_EQ(tkx->windowTitle(), "lift-a.set - WinTorvex32");

    // A name in capitals is not the kind's extension.
    answer = m_tree.Path("LIFT.SET");
    AnswerChoices(tkx, form, {"ActiveSet"});
    tkx->BtnExportClick();
    // The capitals are refused with a message quoting the path; the proposed name comes from the
    // last successful export, lift-a with ".set".
    EXPECT_EQ(m_feedback.Messages.back().Text, Text(195) + answer);
    EXPECT_EQ(requests.back().ProposedName, m_tree.Path("lift-a") + ".set"); // the last export's name
    EXPECT_EQ(tkx->windowTitle(), "lift-a.set - WinTorvex32");               // a refused export names nothing

    // The text file last chosen is no choice for an import: the dialog insists on one.
    answer = m_tree.Path("lift-a.txt");
    // A text-file export writes a file that starts with "Saved: ".
    AnswerChoices(tkx, form, {"RdBtnTextfile"});
    tkx->BtnExportClick();
    EXPECT_TRUE(m_tree.Read("lift-a.txt").startsWith("Saved: "));
    tkx->close();

    TViewParameter* vf = Open(Family::VfTkx);
    answer = m_tree.Path("lift-a.set");
    vf->ChooseFile = [&](const TFileRequest& request) {
        requests.push_back(request);
        return answer;
    };
    m_feedback.Messages.clear();
    // The null answer confirms the preselected choice, which an import refuses with message 209.
    // The second showing picks ActiveSet, and importing the TKX file into the VF-TKX window then
    // fails with a message quoting the path.
    AnswerChoices(vf, form, {nullptr, "ActiveSet"});
    vf->BtnImportClick();
    ASSERT_EQ(m_feedback.Messages.size(), 2u);
    EXPECT_EQ(m_feedback.Messages[0].Text, Text(209));
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Error); // the VF-TKX window says it as an error
    EXPECT_EQ(m_feedback.Messages[1].Text, Text(200) + answer);
    EXPECT_EQ(vf->windowTitle(), Text(21)); // the failed import puts the caption back
    EXPECT_EQ(Sets(Family::VfTkx).RecordCount(), 0);
    EXPECT_FALSE(requests.back().Save);
}

// A set refused for a value out of range never shows behind its message: the window keeps its
// values, its list and its title, and the message says that nothing was imported.
TEST_F(ParameterWindow, ARefusedImportLeavesTheWindowAsItWas) {
    Start();
    AddSet(Family::Tkx, "Lift A", WithMetadataDefaults(m_program->Database(), Family::Tkx, {{"FastUp", 7.5}}));
    TViewParameter* tkx = Open(Family::Tkx);
    QDialog* form = m_program->Windows().ExportImport();
    const QString file = m_tree.Path("lift.set");
    tkx->ChooseFile = [&](const TFileRequest&) { return file; };
    AnswerChoices(tkx, form, {"ActiveSet"});
    tkx->BtnExportClick();
    QString text = QString::fromLatin1(m_tree.Read("lift.set"));
    // Captures the digits after FastUp's tab, so only that value is replaced and the file's layout
    // stays.
    const QRegularExpressionMatch fast = QRegularExpression(R"(\tFastUp\t *([0-9.]+))").match(text);
    ASSERT_TRUE(fast.hasMatch()) << text.toStdString();
    text.replace(fast.capturedStart(1), fast.capturedLength(1), "99.00"); // beyond the range of FastUp
    // Written back as Latin-1, the encoding it was read with.
    m_tree.Write("lift.set", text.toLatin1());

    auto* field = Find<QLineEdit>(tkx, "EditFastUp");
    auto* names = Find<QTableWidget>(tkx, "DBGridNameList");
    const QString shown = field->text();
    const QString title = tkx->windowTitle();
    QString shownBehind;
    int namesBehind = -1;
    m_feedback.Messages.clear();
    m_feedback.OnMessage = [&] {
        // The hook flushes pending events before reading the window, so a set shown only while the
        // message is up would still be caught.
        QApplication::processEvents();
        shownBehind = field->text();
        namesBehind = names->rowCount();
    };
    AnswerChoices(tkx, form, {"ActiveSet"});
    tkx->BtnImportClick();
    // The hook captures locals by reference, so it is cleared before they go out of scope.
    m_feedback.OnMessage = nullptr;
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Caption, "Range Error");
    EXPECT_TRUE(m_feedback.Messages[0].Text.endsWith("\rNothing was imported."))
        << m_feedback.Messages[0].Text.toStdString();
    EXPECT_EQ(shownBehind, shown);
    // One row: the refused set was never added to the list.
    EXPECT_EQ(namesBehind, 1);
    EXPECT_EQ(field->text(), shown);
    EXPECT_EQ(names->rowCount(), 1);
    EXPECT_EQ(tkx->windowTitle(), title);
    EXPECT_EQ(Sets(Family::Tkx).RecordCount(), 1);
}

TEST_F(ParameterWindow, ReceiveOnTheSimulatorsPortFillsANewSet) {
    SimulatorProcess simulator({"--family", "TKX", "--software", "2220"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    TProgram& program = Start("[Language]\nLanguageValue=2\n[Delays]\nParameterRead=150\n", {simulator.Device()});
    // 0 picks the first port offered, the simulator's device given to Start.
    m_feedback.PortChoice = 0;
    TViewParameter* window = program.Windows().ViewTKXParameter();
    bool renaming = false;
    // Queued before the trigger below, this runs once the opened window processes events: it
    // clicks Receive, looks for a visible name editor with "..." selected, then closes the window.
    QTimer::singleShot(0, window, [&] {
        ASSERT_TRUE(Find<QPushButton>(window, "BtnRead")->isEnabled());
        Find<QPushButton>(window, "BtnRead")->click();
        for (auto* editor : Find<QWidget>(window, "DBGridNameList")->findChildren<QLineEdit*>()) {
            renaming = renaming || (editor->isVisible() && editor->selectedText() == "...");
        }
        window->close();
    });
    Find<QAction>(&program.MainWindow(), "MenuParameterTKX")->trigger(); // as the technician opens it
    ASSERT_EQ(Sets(Family::Tkx).RecordCount(), 1);
    EXPECT_EQ(Sets(Family::Tkx).FieldAsText("Name"), "...");
    // The set holds the FastUp value the simulator replied with.
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("FastUp"), 8.0);
    EXPECT_EQ(Find<QLabel>(window, "LabelInfoController")->text(),
              "Connected controller: TKX  ( Software version: 2.220 )");
    EXPECT_EQ(Find<QLabel>(window, "StatusController")->text(), Find<QLabel>(window, "LabelInfoController")->text());
    EXPECT_EQ(Find<QLabel>(window, "StatusPort")->text(), "Serial port: " + simulator.Device());
    EXPECT_TRUE(renaming); // the new set's name was open for editing, "..." selected
    EXPECT_FALSE(program.Configuration().Settings().Ports[0]->InUse); // released when the window closed
}

TEST_F(ParameterWindow, AChangedValveTypeIsWrittenLoadedAndReadBack) {
    SimulatorProcess simulator({"--family", "TKX", "--software", "2220"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    TProgram& program =
        Start("[Language]\nLanguageValue=2\n[Delays]\nParameterRead=150\nEEpromWrite=0\n", {simulator.Device()});
    AddSet(Family::Tkx, "Lift",
           WithMetadataDefaults(m_program->Database(), Family::Tkx, {{"ValveType", 3}, {"FastUp", 7.25}}));
    TViewParameter* window = program.Windows().ViewTKXParameter();
    window->SetPort(TakePort());
    Open(Family::Tkx);
    auto* list = Find<TDBLookupComboBox>(window, "DBLookupComboBoxValveType");

    // Answers are consumed by the next questions in order; No to the valve type question keeps 3
    // and sends nothing to the controller.
    m_feedback.Answers = {MessageAnswer::No};
    Q_EMIT list->ListEntered();
    list->setCurrentIndex(list->findData(4.0));
    Q_EMIT list->activated(list->currentIndex());
    EXPECT_EQ(m_feedback.Messages.back().Text, Text(224));
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("ValveType"), 3); // No: the old valve type is back
    EXPECT_FALSE(simulator.Log().contains("received E:"));

    m_feedback.Answers = {MessageAnswer::Yes};
    Q_EMIT list->ListEntered();
    list->setCurrentIndex(list->findData(4.0));
    Q_EMIT list->activated(list->currentIndex());
    // After Yes the controller is written and read back; both expected lines must appear in the
    // simulator's log.
    const QString log = simulator.LogWith({"received E:016:00725\\r", "received v\\r"});
    EXPECT_TRUE(log.contains("received E:016:00725\\r")) << log.toStdString();
    EXPECT_TRUE(log.contains("received v\\r"));
    ASSERT_EQ(Sets(Family::Tkx).RecordCount(), 2); // the read-back is a set of its own
    Sets(Family::Tkx).Last();
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("ValveType"), 4);
    window->close();
}

} // namespace
