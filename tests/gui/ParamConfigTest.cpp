/*
 * These tests cover the parameter-list grid, a TParamConfigForm whose seven columns edit the
 * metadata rows of one parameter family. The ParamConfig fixture adds helpers on top of
 * ProgramTest that show the grid, type into a cell through its real line editor, find the open
 * editor, open the TKX window and add a set named "Lift". Opening the TKX window before showing
 * the grid matters, because after that the grid holds only TKX rows. The tests check that refused
 * edits keep old values, that new rows need a free field name, and that grid edits change what the
 * TKX window allows. They also check what is written to a simulated controller, and what is
 * printed to a PDF read back with pdftotext.
 */
#include "core/params/TMetadataGridModel.h"
#include "core/params/TParameterDatabase.h"
#include "gui/access/TPasswordForm.h"
#include "gui/params/TParamConfigForm.h"
#include "gui/params/TViewTKXParameter.h"

#include "MetadataDefaults.h"
#include "ProgramFixture.h"
#include "SimulatorProcess.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Every helper reaches through m_program, so each one needs Start to have run first.
class ParamConfig : public ProgramTest {
protected:
    TParameterDatabase& Database() { return m_program->Database(); }
    TParamConfigForm* Grid() {
        TParamConfigForm* form = m_program->Windows().ParamConfig();
        // Columns are set up before showing, and events are processed so widths and the model are
        // settled before a test reads them.
        form->SetUpColumns();
        form->show();
        QApplication::processEvents();
        return form;
    }
    QTableView* View() { return Find<QTableView>(m_program->Windows().ParamConfig(), "DBGrid1"); }
    // The grid row of a field of the family shown.
    int RowOf(const QString& field) {
        const TMetadataGridModel* model = m_program->Windows().ParamConfig()->Model();
        for (int row = 0; row < model->rowCount(); ++row) {
            // The scan looks only at the FieldName column. A missing name records a test failure
            // and returns -1.
            if (model->index(row, TMetadataGridModel::FieldName).data().toString() == field) {
                return row;
            }
        }
        ADD_FAILURE() << field.toStdString();
        return -1;
    }
    // Types into a cell of the grid and confirms with Enter, as the administrator does.
    void Type(int row, int column, const QString& text) {
        QTableView* view = View();
        const QModelIndex index = view->model()->index(row, column);
        view->setCurrentIndex(index);
        view->edit(index);
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr);
        // selectAll makes the typed text replace the cell's old value instead of being added to
        // it. Return commits it, and processing events lets any refusal and reopening happen
        // before the test looks.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The open cell editor, if any (closed ones are gone first).
    QLineEdit* Editor() {
        // Closed editors may still exist until deferred deletions run. Flushing them first, and
        // then checking visibility, keeps a closed editor from being returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLineEdit* editor : View()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    }
    QString Cell(int row, int column) { return View()->model()->index(row, column).data().toString(); }
    TViewParameter* OpenTkx() {
        TViewParameter* window = m_program->Windows().ViewTKXParameter();
        // PrepareWindow runs before show. Opening this window also limits the grid to the TKX
        // family from then on.
        window->PrepareWindow();
        window->show();
        QApplication::processEvents();
        return window;
    }
    void AddSet(const std::map<QString, double>& values) {
        // One row is added to the TKX sets table, named "Lift", with each given field set as a
        // float, and then posted.
        TTable& sets = Database().SetTable(Family::Tkx);
        sets.Insert();
        sets.SetFieldText("Name", "Lift");
        for (const auto& [field, value] : values) {
            sets.SetFieldFloat(field, value);
        }
        sets.Post();
    }
};

TEST_F(ParamConfig, SevenColumnsInOrderOverTheFamilyLastShown) {
    Start();
    // The comma operator runs Grid for its setup and showing, then yields View().
    QTableView* view = (Grid(), View());
    // What each column holds, in the language shown, never the field's name.
    const QStringList expected{"Type", "Parameter", "EEPROM", "Min.", "Max.", "Default", "Password level"};
    ASSERT_EQ(view->model()->columnCount(), 7);
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(view->model()->headerData(column, Qt::Horizontal).toString(), expected[column]);
        const QModelIndex cell = view->model()->index(0, column);
        // The first two columns (type and field name) are read-only with a yellow background. The
        // other five are editable with a black background.
        const bool readOnly = column < 2;
        EXPECT_EQ(bool(view->model()->flags(cell) & Qt::ItemIsEditable), !readOnly) << column;
        EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>().color(),
                  readOnly ? QColor(255, 255, 128) : QColor(Qt::black))
            << column;
    }
    // Column 0 must be at least 35 pixels and wide enough for its header. Column 1 is fixed at
    // 120.
    EXPECT_GE(view->columnWidth(0), 35);
    EXPECT_GE(view->columnWidth(0), view->horizontalHeader()->fontMetrics().horizontalAdvance("Type"));
    EXPECT_EQ(view->columnWidth(1), 120);
    EXPECT_EQ(m_program->Windows().ParamConfig()->windowTitle(), "Parameter list");

    // Every row before a parameter window restricted the table, then only that family's.
    const int all = view->model()->rowCount();
    // The grid is hidden and shown again so Grid sets up its columns anew for the family the TKX
    // window left behind.
    m_program->Windows().ParamConfig()->hide();
    OpenTkx()->close();
    Grid();
    EXPECT_LT(view->model()->rowCount(), all);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        ASSERT_EQ(Cell(row, 0), "TKX");
    }
}

TEST_F(ParamConfig, TheAdministratorsMenuItemShowsTheListModallyEmptyWithoutADatabase) {
    TProgram& program = Start();
    TPasswordForm* password = program.Windows().PasswordForm();
    password->show();
    QTest::keyClicks(Find<QLineEdit>(password, "Password"), "7305");
    Find<QPushButton>(password, "FormPasswordBtOk")->click();
    program.Database().CloseDatabase();
    int rows = -1;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        TParamConfigForm* form = program.Windows().ParamConfig();
        modal = form->isVisible() && form->isModal();
        rows = View()->model()->rowCount();
        form->close();
    });
    Find<QAction>(&program.MainWindow(), "MenuMainParameterList")->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(m_feedback.Messages.empty() || m_feedback.Messages.back().Text != "Database not available");
}

TEST_F(ParamConfig, ALoweredMaximumClampsTheNextEditInTheTkxWindow) {
    Start();
    // FastUp starts at 9, which is above the maximum set below.
    AddSet({{"FastUp", 9}});
    OpenTkx()->close();
    Grid();
    const int row = RowOf("FastUp");
    // Down to the default, 8: lower would leave the default outside the range.
    Type(row, TMetadataGridModel::Maximum, "8");
    EXPECT_EQ(Cell(row, TMetadataGridModel::Maximum), "8");
    m_program->Windows().ParamConfig()->hide();

    // With the maximum lowered to 8, typing 8.5 is refused with a message giving the maximum. The
    // stored value ends at 8, neither 8.5 nor the earlier 9.
    TViewParameter* window = OpenTkx();
    auto* edit = Find<QLineEdit>(window, "EditFastUp");
    edit->clear();
    QTest::keyClicks(edit, "8.5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(m_feedback.Messages.back().Text, "Fast\rMax. =       8.00"); // the field named first
    EXPECT_DOUBLE_EQ(Database().SetTable(Family::Tkx).FieldAsFloat("FastUp"), 8);
}

TEST_F(ParamConfig, RefusedRowsKeepTheirOldValuesAndTheTypedText) {
    Start();
    OpenTkx()->close();
    Grid();
    const int row = RowOf("FastUp");
    // The minimum is kept to prove at the end that no refused edit changed it.
    const QString minimum = Cell(row, TMetadataGridModel::Minimum);
    struct Case {
        int Column;
        QString Text;
        QString Message;
    };
    // The cases cover a minimum above the maximum, a maximum below the minimum, and a level
    // outside 1 to 5. They also cover a default that is not a number and an address that is not
    // whole. Some fragments sit in the middle of their message, so contains is accepted as well as
    // startsWith.
    const Case cases[] = {
        {TMetadataGridModel::Minimum, "1000", "Minimum 1000 is above Maximum"},
        {TMetadataGridModel::Maximum, "-1", "is above Maximum -1"},
        {TMetadataGridModel::PasswordLevel, "0", "PasswordLevel must be 1 to 5, not 0"},
        {TMetadataGridModel::PasswordLevel, "6", "PasswordLevel must be 1 to 5, not 6"},
        {TMetadataGridModel::Default, "abc", "'abc' is not a valid value for Default"},
        {TMetadataGridModel::EpromAddress, "1.5", "'1.5' is not a valid value for EpromAddress"},
    };
    for (const Case& c : cases) {
        const QString before = Cell(row, c.Column);
        const auto messages = m_feedback.Messages.size();
        Type(row, c.Column, c.Text);
        // Each refused edit adds exactly one message.
        ASSERT_EQ(m_feedback.Messages.size(), messages + 1) << c.Text.toStdString();
        EXPECT_TRUE(m_feedback.Messages.back().Text.startsWith(c.Message) ||
                    m_feedback.Messages.back().Text.contains(c.Message))
            << m_feedback.Messages.back().Text.toStdString();
        EXPECT_EQ(Cell(row, c.Column), before);
        // The cell is being edited again, with what was typed.
        QApplication::processEvents();
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr) << c.Text.toStdString();
        EXPECT_EQ(editor->text(), c.Text);
        // Escape drops the editor and its text. The flush keeps it from being found in the next
        // case.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(Cell(row, TMetadataGridModel::Minimum), minimum);
}

// A new row cannot break the family: it is stored only with a field name the sets have and no other
// row uses; an unknown or a second name is refused by name, and a row left without one is dropped.
TEST_F(ParamConfig, ANewRowIsStoredOnlyWithAFreeFieldNameAndDeleteAsksFirst) {
    Start();
    OpenTkx()->close();
    Grid();
    QTableView* view = View();
    TTable& metadata = m_program->Database().TableParameterDBSettings();
    const int stored = metadata.RecordCount();
    const int rows = view->model()->rowCount();
    // Both ways of adding a row are tried: Insert on the first row and Down on the last. Either
    // way the new row lands at index rows and takes the family TKX.
    for (const int key : {int(Qt::Key_Insert), int(Qt::Key_Down)}) {
        view->setCurrentIndex(view->model()->index(key == Qt::Key_Insert ? 0 : rows - 1, 2));
        QTest::keyClick(view, Qt::Key(key));
        ASSERT_EQ(view->model()->rowCount(), rows + 1) << key;
        const int added = view->currentIndex().row();
        EXPECT_EQ(added, rows);
        EXPECT_EQ(Cell(added, 0), "TKX");
        EXPECT_EQ(metadata.RecordCount(), stored) << "nothing stored before the row has a name";
        for (const char* name : {"NoSuchField", "FastUp"}) {
            // An unknown field and one that already has a row are both refused by name. The editor
            // stays open and is escaped each time.
            Type(added, TMetadataGridModel::FieldName, name);
            EXPECT_TRUE(m_feedback.Messages.back().Text.startsWith(QString(name) == "FastUp" ? "FastUp has a row"
                                                                                             : "'NoSuchField' is not"))
                << m_feedback.Messages.back().Text.toStdString();
            QApplication::processEvents();
            ASSERT_NE(Editor(), nullptr);
            QTest::keyClick(Editor(), Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Left without a name: the row goes, and the table never held it.
        view->setCurrentIndex(view->model()->index(0, 3));
        QApplication::processEvents();
        EXPECT_EQ(view->model()->rowCount(), rows) << key;
        EXPECT_EQ(metadata.RecordCount(), stored);
    }

    // A default outside the row's range would make every set with it unwritable.
    Type(0, TMetadataGridModel::Default, "99999");
    EXPECT_TRUE(m_feedback.Messages.back().Text.startsWith("Default 99999 lies outside"))
        << m_feedback.Messages.back().Text.toStdString();
    QApplication::processEvents();
    if (Editor() != nullptr) {
        QTest::keyClick(Editor(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Delete asks Yes/No first. A No leaves the row count as it was, and a Yes then removes the
    // last row.
    m_feedback.Answers = {MessageAnswer::No};
    view->setCurrentIndex(view->model()->index(rows - 1, 3));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(view->model()->rowCount(), rows);
    EXPECT_EQ(m_feedback.Messages.back().Buttons, MessageButtons::YesNo);
    m_feedback.Answers = {MessageAnswer::Yes};
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(view->model()->rowCount(), rows - 1);
}

TEST_F(ParamConfig, ARaisedLevelDisablesTheFieldAndKeepsItOutOfTheWrite) {
    SimulatorProcess simulator({"--family", "TKX", "--software", "2220"});
    // The assert stops the test before Start if the simulator gave no device path.
    ASSERT_FALSE(simulator.Device().isEmpty());
    TProgram& program =
        Start("[Language]\nLanguageValue=2\n[Delays]\nParameterRead=150\nEEpromWrite=0\n", {simulator.Device()});
    AddSet(WithMetadataDefaults(Database(), Family::Tkx, {{"FastUp", 7.25}, {"SlowUp", 0.5}}));
    OpenTkx()->close();
    Grid();
    const int row = RowOf("FastUp");
    // The address is used to spot a FastUp write in the simulator log, written as three
    // zero-padded digits. For example, address 7 would appear as "received E:007:".
    const int address = Cell(row, TMetadataGridModel::EpromAddress).toInt();
    // Raising FastUp to level 3 disables its edit in the TKX window, while SlowUp's edit stays
    // enabled.
    Type(row, TMetadataGridModel::PasswordLevel, "3");
    m_program->Windows().ParamConfig()->hide();

    TViewParameter* window = program.Windows().ViewTKXParameter();
    // The window is given the fixture's port before it is shown, so Send can reach the simulator.
    window->SetPort(TakePort());
    OpenTkx();
    EXPECT_FALSE(Find<QWidget>(window, "EditFastUp")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(window, "EditSlowUp")->isEnabled());
    Find<QPushButton>(window, "BtnWrite")->click();
    const QString log = simulator.Log();
    // The log must show that the write took place, with E: writes for the other parameters but
    // none at FastUp's address.
    EXPECT_TRUE(log.contains("received t\\r")) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("received E:%1:").arg(address, 3, 10, QLatin1Char('0'))));
    EXPECT_TRUE(log.contains("received E:")) << "the other parameters were written";
    window->close();
}

TEST_F(ParamConfig, PrintAndReportGoToTheChosenPdf) {
    Start();
    AddSet({{"FastUp", 7.25}});
    TViewParameter* window = OpenTkx();
    const QString pdf = m_tree.Path("printed.pdf");
    int dialogs = 0;
    // The original hook is kept so the real dialog can be brought back later, and dialogs counts
    // the calls to the replacement.
    const auto chooser = window->ChoosePrinter;
    // The replacement skips the print dialog: it points the printer at the temporary PDF and
    // returns true so printing goes on.
    window->ChoosePrinter = [&](QPrinter& printer) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    for (const char* button : {"BtnPrint", "BtnServiceReport"}) {
        // The old PDF is removed so each button must write it afresh. pdftotext -layout prints the
        // text to standard output, and the test allows it 20 seconds.
        QFile::remove(pdf);
        Find<QPushButton>(window, button)->click();
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(20000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(out.contains("Lift")) << button << out.toStdString();
        EXPECT_TRUE(out.contains("7.25")) << button;
        // The progress bar must be back at 0 after each print.
        EXPECT_EQ(Find<QProgressBar>(window, "ProgressBarTransmit")->value(), 0);
    }
    EXPECT_EQ(dialogs, 2);
    // Without the hook, the real print dialog comes up; cancelling it prints nothing.
    window->ChoosePrinter = chooser;
    QString dialogName;
    // The timer closes whichever modal widget is active and records its name, so the click can
    // return.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogName = modal->objectName();
            modal->close();
        }
    });
    Find<QPushButton>(window, "BtnPrint")->click();
    EXPECT_EQ(dialogName, "PrintParameterDialog");
    EXPECT_EQ(Find<QProgressBar>(window, "ProgressBarTransmit")->value(), 0);
    window->close();
}

} // namespace
