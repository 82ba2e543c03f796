/*
 * Drives the parameter window with keyboard, focus and activation events to check how typed values
 * reach the stored sets: when a field is committed, clamped to its range or converted between psi
 * and bar, how the name list takes edits, and when Send is allowed. Each test starts the program
 * through the fixture, adds sets, opens a family's window, then compares widget text, focus and
 * the messages recorded in m_feedback with the values read back through Sets. Type leaves text
 * uncommitted, so each test picks the event that commits it: Tab, Return, a focus change, a
 * navigator button or closing the window.
 */
#include "gui/params/DataAware.h"
#include "gui/params/TViewTKXParameter.h"

#include "ParameterWindowFixture.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Adds two helpers to the shared window fixture; neither keeps any state of its own.
class ParameterEditing : public ParameterWindow {
protected:
    // Types into a field without confirming it: the value is still only on the screen.
    QLineEdit* Type(QWidget* window, const char* edit, const QString& text) {
        auto* field = Find<QLineEdit>(window, edit);
        field->setFocus();
        // selectAll makes the typed keys replace the whole old text rather than being inserted at
        // the cursor, so typing "8" over 7 yields 8, not 78 or 87.
        field->selectAll();
        QTest::keyClicks(field, text);
        return field;
    }
    // Reads the application-wide focus, which the window's key handling moves; Qt returns null
    // when no widget has focus.
    QWidget* Focused() const { return QApplication::focusWidget(); }
};

TEST_F(ParameterEditing, TabWalksThroughTheFieldsAndEnterGoesToTheNames) {
    Start();
    AddSet(Family::Tkx, "Lift", {{"FastUp", 7}, {"SlowUp", 1}});
    TViewParameter* window = Open(Family::Tkx);
    QLineEdit* fast = Type(window, "EditFastUp", "8");
    QTest::keyClick(fast, Qt::Key_Tab);
    // Tab alone committed the 8 to the set; no Return was pressed.
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("FastUp"), 8);
    ASSERT_NE(Focused(), nullptr);
    // Focus must stay among the data-aware edits: the cast fails for the name grid or any other
    // widget type, and the object name is streamed so a failure shows where focus went.
    EXPECT_NE(Focused()->objectName(), "DBGridNameList");
    EXPECT_NE(qobject_cast<TDBEdit*>(Focused()), nullptr) << Focused()->objectName().toStdString();

    QLineEdit* slow = Type(window, "EditSlowUp", "1.5");
    QTest::keyClick(slow, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("SlowUp"), 1.5);
    EXPECT_EQ(Focused()->objectName(), "DBGridNameList");
    // Neither 8 nor 1.5 raised a range message.
    EXPECT_TRUE(m_feedback.Messages.empty());
}

TEST_F(ParameterEditing, OnlyTheChangedFieldIsCheckedOnceAndItsMessageNamesIt) {
    Start();
    // A stored value outside its range in the neighbouring field is not the user's doing.
    AddSet(Family::Tkx, "Lift", {{"RelevelUp", 0.4}, {"FlowCalUp", 0.1}});
    TViewParameter* window = Open(Family::Tkx);
    // A real message box takes the activation from the window, and gives it back.
    m_feedback.OnMessage = [this, window] {
        QApplication::setActiveWindow(&m_program->MainWindow());
        QApplication::processEvents();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    };
    // 9 is above the RelevelUp maximum of 2 quoted in the expected message; it stays on screen,
    // uncommitted, until focus leaves the field.
    Type(window, "EditRelevelUp", "9");
    // Focus passes through FlowCalUp and on to FastUp. Only RelevelUp was changed, so FlowCalUp's
    // stored 0.1 raises nothing.
    Find<QWidget>(window, "EditFlowCalUp")->setFocus();
    Find<QWidget>(window, "EditFastUp")->setFocus();
    // Exactly one message despite two focus changes and the reactivation done by the hook; Texts()
    // joins them all, so a failure lists every message.
    ASSERT_EQ(m_feedback.Messages.size(), 1u) << m_feedback.Texts().join(" | ").toStdString();
    EXPECT_EQ(m_feedback.Messages[0].Caption, "Range Error");
    EXPECT_EQ(m_feedback.Messages[0].Text, "Relevelling\rMax. =       2.00");
    // The refused 9 is clamped to the maximum and stored as 2.
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("RelevelUp"), 2);
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("FlowCalUp"), 0.1);

    // Enter with a value out of range: one message, however the box moves the activation.
    m_feedback.Messages.clear();
    // 20 is above the maximum of 10 quoted below. Return commits it while the hook still moves the
    // activation.
    QTest::keyClick(Type(window, "EditAccelUp", "20"), Qt::Key_Return);
    ASSERT_EQ(m_feedback.Messages.size(), 1u) << m_feedback.Texts().join(" | ").toStdString();
    EXPECT_EQ(m_feedback.Messages[0].Text, "Acceleration\rMax. =      10.00");
}

TEST_F(ParameterEditing, WhatIsTypedIsSavedBeforeTheNavigatorMovesOrSaves) {
    Start();
    AddSet(Family::Tkx, "A", {{"FastUp", 7}});
    AddSet(Family::Tkx, "B", {{"FastUp", 7}});
    Sets(Family::Tkx).First();
    TViewParameter* window = Open(Family::Tkx);
    Type(window, "EditFastUp", "9");
    // Post with text still pending: the 9 is committed first and then posted, so the table is left
    // browsing, not editing.
    Find<QToolButton>(window, "NavPost")->click();
    EXPECT_EQ(Sets(Family::Tkx).GetState(), TTable::State::Browse);
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("FastUp"), 9);

    Type(window, "EditFastUp", "8");
    // Next moves to B only after the typed 8 has been written to A; going back to First shows that
    // A kept it.
    Find<QToolButton>(window, "NavNext")->click();
    EXPECT_EQ(Sets(Family::Tkx).FieldAsText("Name"), "B");
    Sets(Family::Tkx).First();
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("FastUp"), 8);
}

// Every way the technician can leave the TKX window with a psi value typed but not confirmed.
TEST_F(ParameterEditing, ATypedPsiValueIsKeptOnEveryWayOut) {
    // Three ways to close the window, each with a name for SCOPED_TRACE.
    const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
        {"Esc", [](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); }},
        {"title bar", [](QWidget* w) { w->close(); }},
        {"Exit", [](QWidget* w) { w->findChild<QPushButton*>("BtnExit")->click(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        // Each pass restarts the program with the same configuration as the other psi tests; Stop
        // at the end of the pass closes it, so nothing carries over to the next way out.
        Start("[Language]\nLanguageValue=102\n");
        AddSet(Family::Tkx, "Lift", {{"OffsetSolUp", 7.0}});
        Level("2461"); // the minimum pressure belongs to the control loop
        TViewParameter* window = Open(Family::Tkx);
        // The stored 7.0 bar is shown as 102: 7 × 14.5038 ≈ 101.5, rounded to a whole psi.
        EXPECT_EQ(Find<QLineEdit>(window, "EditOffsetSolUp")->text(), "102");
        Type(window, "EditOffsetSolUp", "145");
        leave(window);
        EXPECT_FALSE(window->isVisible());
        Sets(Family::Tkx).First();
        EXPECT_EQ(Sets(Family::Tkx).GetState(), TTable::State::Browse);
        // The 145 psi typed and never confirmed is stored as bar on every way out: 145 / 14.5038 ≈
        // 9.997, stored as 10.0. The table is back in browse state, so nothing is left pending.
        EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("OffsetSolUp"), 10.0);
        Stop();
    }
}

TEST_F(ParameterEditing, APsiValueSurvivesActivationsAndTheBarValueFollowsIt) {
    Start("[Language]\nLanguageValue=102\n");
    AddSet(Family::Tkx, "Lift", {{"OffsetSolUp", 7.0}});
    Level("2461");
    TViewParameter* window = Open(Family::Tkx);
    QTest::keyClick(Type(window, "EditOffsetSolUp", "147"), Qt::Key_Return);
    // 147 psi is about 10.135 bar, stored with one decimal as 10.1.
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("OffsetSolUp"), 10.1);
    // A message box or a file dialog takes the activation and gives it back.
    QApplication::setActiveWindow(&m_program->MainWindow());
    QApplication::processEvents();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    // After reactivation the field still shows the psi that was typed, not 10.1 bar converted
    // back, which would read 146; the psi column keeps 147.
    EXPECT_EQ(Find<QLineEdit>(window, "EditOffsetSolUp")->text(), "147");
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("OffsetSolUpInPsi"), 147);
    window->close();
    // Closing the window does not commit the 147 a second time as a new bar value.
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("OffsetSolUp"), 10.1);
}

// The language switched to or from US units while the TKX window is open: the pressure
// follows at the next activation, and a psi value being typed is kept as bar.
TEST_F(ParameterEditing, TheUnitFollowsALanguageSwitchedWhileTheWindowIsOpen) {
    TProgram& program = Start("[Language]\nLanguageValue=2\n");
    AddSet(Family::Tkx, "Lift", {{"OffsetSolUp", 7.0}});
    Level("2461");
    TViewParameter* window = Open(Family::Tkx);
    auto* pressure = Find<QLineEdit>(window, "EditOffsetSolUp");
    auto* unit = Find<QLabel>(window, "EditOffsetSolUpUnit");
    // The bar tooltip is kept so the test can check that the psi tooltip differs from it and that
    // it comes back.
    const QString barHint = pressure->toolTip();
    const auto reactivate = [&] { // the settings dialog took the activation and gives it back
        QApplication::setActiveWindow(&program.MainWindow());
        QApplication::processEvents();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    };

    // Choosing the language alone leaves the window as it is; the window takes the change at its
    // next activation, which reactivate provides.
    program.Configuration().ChooseLanguage(Language::UsImperialValue);
    reactivate();
    EXPECT_EQ(unit->text(), "psi");
    EXPECT_EQ(pressure->text(), "102");
    EXPECT_NE(pressure->toolTip(), barHint);
    EXPECT_TRUE(pressure->isEnabled());

    // 145 psi is left uncommitted while the language is switched back to bar units.
    Type(window, "EditOffsetSolUp", "145");
    program.Configuration().ChooseLanguage(Language::English);
    reactivate();
    EXPECT_EQ(unit->text(), "bar");
    EXPECT_EQ(pressure->toolTip(), barHint);
    // The pending psi text is converted and stored before the unit changes: 10.0 bar, which the
    // field then shows in the current locale's format.
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("OffsetSolUp"), 10.0);
    EXPECT_EQ(pressure->text(), QLocale().toString(10.0));
    window->close();
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("OffsetSolUp"), 10.0);
}

// The VF-TKX window has no OffsetSolUp edit, so US units leave its values as stored and raise no
// message.
TEST_F(ParameterEditing, VfTkxInUsUnitsConvertsNothing) {
    Start("[Language]\nLanguageValue=102\n");
    AddSet(Family::VfTkx, "Inverter lift", {{"FastUp", 7.5}});
    TViewParameter* window = Open(Family::VfTkx);
    EXPECT_EQ(window->findChild<QWidget*>("EditOffsetSolUp"), nullptr);
    window->close();
    EXPECT_DOUBLE_EQ(Sets(Family::VfTkx).FieldAsFloat("FastUp"), 7.5);
    EXPECT_TRUE(m_feedback.Messages.empty());
}

TEST_F(ParameterEditing, TheMetadataShowsEveryFamilyUntilAWindowNeedsOne) {
    TProgram& program = Start();
    // Right after Start, before any window is opened, the database is set to no particular family.
    EXPECT_EQ(program.Database().ParameterFamily(), Family::None);
}

TEST_F(ParameterEditing, ANameTypedIntoTheNameListIsStored) {
    // Two ways to open the cell editor: F2, or typing on the cell, for which this step does
    // nothing and the first typed key opens the editor.
    const std::pair<const char*, std::function<void(QTableWidget*)>> ways[] = {
        {"F2", [](QTableWidget* grid) { QTest::keyClick(grid, Qt::Key_F2); }},
        {"typing", [](QTableWidget*) {}},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        QDir(m_tree.Path("docs")).removeRecursively(); // a fresh database each time
        Start();
        AddSet(Family::Tkx, "...");
        AddSet(Family::Tkx, "...");
        TViewParameter* window = Open(Family::Tkx);
        auto* grid = Find<QTableWidget>(window, "DBGridNameList");
        grid->setFocus();
        // Row 1 is the second of two sets with the same name, so a name stored in the wrong row
        // shows up in the comparison.
        grid->setCurrentCell(1, 0);
        open(grid);
        QWidget* target = qobject_cast<QLineEdit*>(Focused());
        if (target == nullptr) { // typing on the cell opens the editor with what is typed
            // The first letter opens the editor and becomes its text, so only the rest of the name
            // is typed into the editor.
            QTest::keyClicks(grid, "L");
            target = Focused();
            ASSERT_NE(qobject_cast<QLineEdit*>(target), nullptr);
            QTest::keyClicks(target, "ift 7");
        } else {
            // Ctrl+A selects the "..." already in the F2 editor, so the new name replaces it.
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(target, "Lift 7");
        }
        QTest::keyClick(target, Qt::Key_Return);
        QApplication::processEvents(); // the view takes the editor's text in a queued call
        // Only the second row is renamed; mid(0, 2) limits the check to the two sets added here.
        EXPECT_EQ(Sets(Family::Tkx).ColumnTexts("Name").mid(0, 2), QStringList({"...", "Lift 7"}));
        EXPECT_EQ(grid->item(1, 0)->text(), "Lift 7");
        Stop();
    }
}

// Tab never changes the set: the next Send would write another lift's values. Only the arrows do.
TEST_F(ParameterEditing, TabLeavesTheNameListWithoutChangingTheSet) {
    Start();
    AddSet(Family::Tkx, "Shaft 1");
    AddSet(Family::Tkx, "Shaft 2");
    TViewParameter* window = Open(Family::Tkx);
    auto* grid = Find<QTableWidget>(window, "DBGridNameList");
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    // Both forward and backward Tab must leave the grid without moving the current record off row
    // 0.
    for (const auto modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Tab, modifier);
        EXPECT_EQ(Sets(Family::Tkx).RecNo(), 0) << modifier;
        EXPECT_NE(Focused(), grid) << modifier;
    }
    // Tab out of a name being edited stores it and leaves the list, on the same set.
    grid->setFocus();
    // F2 opens the editor on the current row, 0.
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = Focused();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Shaft 1a");
    // Tab out of the editor commits the name and leaves the list; processEvents lets the queued
    // hand-over of the editor text run before the checks.
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(Sets(Family::Tkx).ColumnTexts("Name"), QStringList({"Shaft 1a", "Shaft 2"}));
    EXPECT_EQ(Sets(Family::Tkx).RecNo(), 0);
    // After Tab the grid holds no editor, or only a hidden one.
    EXPECT_TRUE(grid->findChildren<QLineEdit*>().isEmpty() || !grid->findChildren<QLineEdit*>()[0]->isVisible());
    EXPECT_NE(Focused(), grid);
    grid->setFocus();
    // An arrow key is the only key here that changes the current set, moving it to row 1.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(Sets(Family::Tkx).RecNo(), 1);
}

TEST_F(ParameterEditing, SendNeedsAPortAndASet) {
    TProgram& program = Start();
    TViewParameter* window = program.Windows().ViewITKXParameter();
    // The VF-TKX window gets a port before it opens, so Receive is on from the start and only Send
    // depends on a set.
    window->SetPort(TakePort());
    Open(Family::VfTkx);
    auto* receive = Find<QPushButton>(window, "BtnRead");
    auto* send = Find<QPushButton>(window, "BtnWrite");
    EXPECT_TRUE(receive->isEnabled());
    EXPECT_FALSE(send->isEnabled()); // no set: an all-zero set must never reach a controller
    AddSet(Family::VfTkx, "Inverter lift", {{"FastUp", 7.5}});
    EXPECT_TRUE(send->isEnabled());
    // Deleting the only set turns Send off again; a click on the disabled button does nothing in
    // Qt, so no message is recorded.
    Sets(Family::VfTkx).Delete();
    EXPECT_FALSE(send->isEnabled());
    send->click();
    EXPECT_TRUE(m_feedback.Messages.empty());
    window->close();
}

TEST_F(ParameterEditing, ALevelTwoFieldOpensAtLevelTwoInBothWindows) {
    Start();
    TParameterDatabase& database = m_program->Database();
    // With family None the loop walks the metadata rows of every family, so both windows see the
    // changed levels.
    database.SetParameterFamily(Family::None);
    TTable& metadata = database.TableParameterDBSettings();
    for (metadata.First(); !metadata.Eof(); metadata.Next()) {
        const QString field = metadata.FieldAsText("FieldName");
        if (field == "K8Speed" || field == "K7Decel") {
            metadata.Edit();
            // K8Speed gets level 2 and K7Decel level 1; EditKSpeed3 and EditKDecel2 are expected
            // to follow these rows in both windows.
            metadata.SetFieldFloat("PasswordLevel", field == "K8Speed" ? 2 : 1);
        }
    }
    metadata.Post();
    // The first pass runs at the starting level; the second raises it with Level("2461") before
    // both windows are opened again.
    for (const int level : {1, 2}) {
        if (level == 2) {
            Level("2461");
        }
        for (const Family family : {Family::Tkx, Family::VfTkx}) {
            TViewParameter* window = Open(family);
            const std::string which = FamilyName(family).toStdString() + " " + std::to_string(level);
            // The level-2 field is editable only in the second pass, the level-1 field in both
            // passes.
            EXPECT_EQ(Find<QWidget>(window, "EditKSpeed3")->isEnabled(), level == 2) << which;
            EXPECT_TRUE(Find<QWidget>(window, "EditKDecel2")->isEnabled()) << which;
            window->close();
        }
    }
}

TEST_F(ParameterEditing, AValveTypeOfTheOtherFamilyIsRefusedInTheTkxWindowToo) {
    Start();
    AddSet(Family::Tkx, "Lift", {{"ValveType", 3}});
    TViewParameter* window = Open(Family::Tkx);
    auto* list = Find<TDBLookupComboBox>(window, "DBLookupComboBoxValveType");
    // ListEntered is emitted first, as opening the list would, before the entry with data 9 (the
    // code names it vf) is chosen and activated.
    Q_EMIT list->ListEntered();
    const int vf = list->findData(9.0);
    ASSERT_GE(vf, 0);
    list->setCurrentIndex(vf);
    Q_EMIT list->activated(vf);
    ASSERT_EQ(m_feedback.Messages.size(), 1u); // no question follows
    EXPECT_EQ(m_feedback.Messages[0].Text, Text(176));
    // The stored valve type 3 stays.
    EXPECT_DOUBLE_EQ(Sets(Family::Tkx).FieldAsFloat("ValveType"), 3);
}

TEST_F(ParameterEditing, ListsFollowTheLanguageAndAreEnglishWhereItHasNone) {
    // Each call restarts the program with the given configuration, collects the items of four
    // lookup lists in the TKX window and stops the program again, so configurations compare as
    // flat lists.
    const auto lists = [this](const QByteArray& config) {
        Start(config);
        QStringList texts;
        for (const char* name : {"DBLookupComboBoxDemandRedType", "DBLookupComboBoxRelayFunction",
                                 "DBLookupComboBoxCommandInput", "DBLookupComboBoxEdgeDetect"}) {
            auto* list = Find<QComboBox>(m_program->Windows().ViewTKXParameter(), name);
            for (int i = 0; i < list->count(); ++i) {
                texts << list->itemText(i);
            }
        }
        Stop();
        return texts;
    };
    const QStringList english = lists("[Language]\nLanguageValue=2\n");
    EXPECT_FALSE(english.isEmpty());
    // The configuration with value 8 gives exactly the texts of value 2, while value 1 gives other
    // texts.
    EXPECT_EQ(lists("[Language]\nLanguageValue=8\n"), english);
    EXPECT_NE(lists("[Language]\nLanguageValue=1\n"), english);
    // Both Chinese scripts show the Chinese lists.
    const QStringList chinese = lists("[Language]\nLanguageValue=7\n");
    EXPECT_NE(chinese, english);
    // Same item count with different texts: the lists are translated, not shortened.
    EXPECT_EQ(chinese.size(), english.size());
    EXPECT_EQ(lists("[Language]\nLanguageValue=9\n"), chinese);
    const QStringList polish = lists("[Language]\nLanguageValue=6\n");
    EXPECT_EQ(polish.size(), english.size());
    // One known Polish item checks that non-ASCII text arrives intact.
    EXPECT_TRUE(polish.contains(QString::fromUtf8("Błędy krytyczne"))) << polish.join('|').toStdString();
}

} // namespace
