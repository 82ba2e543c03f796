/*
 * Drives the whole program through its windows under Google Test with the ProgramTest fixture:
 * Start returns a running TProgram built from the user settings text it is given, and the tests
 * then find widgets by object name, click or type into them, and check the captions, menus, files
 * and messages that follow. Messages go to m_feedback, which records each one with caption, text
 * and kind and answers questions from its queued Answers. m_tree holds the files the program
 * writes, such as the user settings and the log, and reads them back by path. Some tests call Stop
 * before starting again. The last test shrinks windows to their least size and looks for cut
 * widgets with Clipped.
 */
#include "gui/access/TPasswordForm.h"
#include "gui/access/TPasswordPelvorChangeForm.h"
#include "gui/access/TPasswordPelvorForm.h"
#include "gui/app/TDlgConfiguration.h"
#include "gui/app/TDlgSelectCommPort.h"
#include "gui/app/TFormMain.h"
#include "gui/app/THelpViewer.h"
#include "gui/app/TProgram.h"
#include "gui/factory/TEditFactorySettingsForm.h"
#include "gui/factory/TSaveFactorySettingsForm.h"
#include "gui/params/TExportImportForm.h"
#include "gui/params/TParamConfigForm.h"
#include "gui/params/TViewITKXParameter.h"
#include "gui/params/TViewTKXParameter.h"
#include "gui/service/TAboutBox.h"
#include "gui/service/TFormSpecialTest.h"
#include "gui/service/TFormZeroPoint.h"
#include "gui/view/TZoom.h"

#include "core/base/Language.h"
#include "core/base/TLogger.h"
#include "core/params/TParameterDatabase.h"

#include "ProgramFixture.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// The five main menu buttons, in the order the first test pairs them with its text records; the
// Chinese test walks all of them.
const char* const kButtons[] = {"ToolButtonMenuMainFile", "ToolButtonMenuMainParameter", "ToolButtonMenuMainData",
                                "ToolButtonMenuMainSerialLine", "ToolButtonMenuMainHelp"};

// At a start with LanguageValue=1 the title, button captions and menu actions come from the text
// table in language 1. The four items the password tests show only at level 3 or with factory
// codes stay hidden, the standard toolbar is hidden, the database is open and no message is
// raised.
TEST_F(ProgramTest, TheMainWindowStartsInTheConfiguredLanguageWithTheDatabaseOpen) {
    TProgram& program = Start("[Language]\nLanguageValue=1\n");
    TFormMain& main = program.MainWindow();
    EXPECT_EQ(main.windowTitle(), "WinTorvex32 - Version: 1.45  ");
    // Record numbers for the captions of kButtons, index by index: each caption must equal
    // Text(record, 1).
    const int records[] = {5, 7, 10, 13, 19};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Find<QToolButton>(&main, kButtons[i])->text(), Text(records[i], 1));
    }
    // Both password actions share one caption record and differ only in the suffix in brackets.
    EXPECT_EQ(Find<QAction>(&main, "MenuMainPasswortWinTorvex32")->text(), Text(14, 1) + " (WinTorvex32)");
    EXPECT_EQ(Find<QAction>(&main, "MenuMainPasswordPelvor")->text(), Text(14, 1) + " (Pelvor)");
    for (const char* item : {"MenuFileExit", "MenuParameterTKX", "MenuParameterITKX", "SubMenuLoadFactorySettings",
                             "SubMenuLoadUserSettings", "SubMenuSaveUserSettings", "MenuParameterReset",
                             "MenuDataCollect", "MenuMainConfiguration", "MenuMainZeroPoint", "MenuMainContents",
                             "MenuMainAbout", "SubMenuPwPelvorLogin", "SubMenuPwPelvorReadCode"}) {
        EXPECT_TRUE(Shown(item)) << item;
    }
    for (const char* item :
         {"MenuMainParameterList", "MenuMainSpecialTest", "SubMenuSaveFactorySettings", "SubMenuEditFactorySettings"}) {
        EXPECT_FALSE(Shown(item)) << item;
    }
    EXPECT_FALSE(Find<QWidget>(&main, "ToolBarStandard")->isVisible());
    EXPECT_TRUE(program.Configuration().DatabaseAvailable);
    EXPECT_TRUE(program.Database().TableTKX().IsOpen());
    EXPECT_TRUE(m_feedback.Messages.empty());
    // A start makes the main window and the settings dialog only; every other window is made on
    // first use, with its name, and stays the same window from then on.
    const auto exists = [](const char* name) {
        // allWidgets lists every widget the application holds, top-level or child, so a window is
        // found by its object name wherever it sits.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == QLatin1String(name)) {
                return true;
            }
        }
        return false;
    };
    // The settings dialog exists from the start, unlike every window listed next.
    EXPECT_TRUE(exists("DlgConfiguration"));
    TProgramWindows& windows = program.Windows();
    // Each entry pairs a window's object name with the accessor that makes it on its first call.
    const std::pair<const char*, std::function<QWidget*()>> made[] = {
        {"PasswordForm", [&] { return windows.PasswordForm(); }},
        {"Zoom", [&] { return windows.Zoom(); }},
        {"ViewTKXParameter", [&] { return windows.ViewTKXParameter(); }},
        {"ViewITKXParameter", [&] { return windows.ViewITKXParameter(); }},
        {"ParamConfigForm", [&] { return windows.ParamConfig(); }},
        {"FormZeroPoint", [&] { return windows.ZeroPoint(); }},
        {"FormSpecialTest", [&] { return windows.SpecialTest(); }},
        {"ExportImportForm", [&] { return windows.ExportImport(); }},
        {"AboutBox", [&] { return windows.About(); }},
        {"SaveFactorySettingsForm", [&] { return windows.SaveFactorySettings(); }},
        {"PasswordPelvorForm", [&] { return windows.PasswordPelvor(); }},
        {"PasswordPelvorChangeForm", [&] { return windows.PasswordPelvorChange(); }},
        {"EditFactorySettingsForm", [&] { return windows.EditFactorySettings(); }},
    };
    // All names are checked before any window is made, so none of them may have been made by the
    // start itself.
    for (const auto& [name, window] : made) {
        EXPECT_FALSE(exists(name)) << name;
    }
    for (const auto& [name, window] : made) {
        // The first call makes the window, which must carry its name, and a second call must hand
        // back the very same pointer.
        QWidget* first = window();
        ASSERT_NE(first, nullptr) << name;
        EXPECT_EQ(first->objectName(), QLatin1String(name));
        EXPECT_EQ(window(), first) << name;
    }
}

// The short Chinese captions stand as close as the others: each menu button is as wide as its
// caption needs, not a fixed 160 px. Simplified Chinese lays out as Chinese does.
TEST_F(ProgramTest, ChineseMenuButtonsAreSizedToTheirCaptions) {
    // LanguageValue 7 and 9 are the two Chinese settings; each gets its own start, and the Stop at
    // the end of the pass clears the way for the next Start.
    for (const QByteArray language : {"7", "9"}) {
        TProgram& program = Start("[Language]\nLanguageValue=" + language + "\n");
        // The window is shown and events are processed so that layout gives the buttons their real
        // widths before they are measured.
        program.MainWindow().show();
        QApplication::processEvents();
        for (const char* name : kButtons) {
            auto* button = Find<QToolButton>(&program.MainWindow(), name);
            // A button sized to its caption has a width equal to its size hint, and staying under
            // 140 px rules out a wide fixed width.
            EXPECT_EQ(button->width(), button->sizeHint().width()) << name << " " << language.constData();
            EXPECT_LT(button->width(), 140) << name << " " << language.constData();
        }
        // The settings labels start at their Chinese widths and grow where the text needs more.
        QWidget* settings = program.Windows().Configuration();
        // 70 px is the minimum width the Chinese layout sets on this label before the dialog is
        // even shown.
        EXPECT_EQ(Find<QLabel>(settings, "SettingsSerialBaud")->minimumWidth(), 70) << language.constData();
        settings->show();
        // Each of the four pages is made current in turn, since a label on a page that isn't
        // current fails the isVisible check and is not measured.
        for (int page = 0; page < 4; ++page) {
            Find<QTabWidget>(settings, "PageControlConfiguration")->setCurrentIndex(page);
            QApplication::processEvents();
            for (QLabel* label : settings->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->text().isEmpty()) {
                    // A label may be wider than its hint, never narrower, or its text would be
                    // cut.
                    EXPECT_GE(label->width(), label->sizeHint().width())
                        << label->objectName().toStdString() << " " << language.constData();
                }
            }
        }
        settings->hide();
        Stop();
    }
}

TEST_F(ProgramTest, WithoutADatabaseTheParameterWindowsRefuseWithAMessage) {
    TProgram& program = Start();
    // With the database closed after start, triggering the TKX parameter menu must raise exactly
    // one error message in English.
    program.Database().CloseDatabase();
    Find<QAction>(&program.MainWindow(), "MenuParameterTKX")->trigger();
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Caption, "Error");
    EXPECT_EQ(m_feedback.Messages[0].Text, "Database not available");
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Error);
}

class PasswordLevels : public ProgramTest {
protected:
    // Opens the password form, types the entry and closes it with OK or, when ok is false, with
    // Cancel; either way the form must be hidden afterwards.
    void Enter(const QString& entry, bool ok = true) {
        TPasswordForm* form = m_program->Windows().PasswordForm();
        form->show();
        QLineEdit* password = Find<QLineEdit>(form, "Password");
        EXPECT_EQ(password->text(), "");        // opening empties the entry
        EXPECT_EQ(form->GetPasswordLevel(), 1); // and logs out at once
        QTest::keyClicks(password, entry);
        QTest::mouseClick(Find<QPushButton>(form, ok ? "FormPasswordBtOk" : "FormPasswordBtCancel"), Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
    }
    // Visibility of the six menu items the levels switch, in a fixed order: parameter list,
    // special test, save and edit factory settings, configuration, zero point.
    std::vector<bool> Menu() {
        return {Shown("MenuMainParameterList"),      Shown("MenuMainSpecialTest"),
                Shown("SubMenuSaveFactorySettings"), Shown("SubMenuEditFactorySettings"),
                Shown("MenuMainConfiguration"),      Shown("MenuMainZeroPoint")};
    }
};

TEST_F(PasswordLevels, EachLevelSetsItsMenusMessageAndLog) {
    TProgram& program = Start();
    // The entries show how the text is read: as a leading decimal number, with a space before it
    // and any text after it dropped, an exponent honoured, a fraction rounded and hexadecimal not
    // read. For example 24.61e2 reads as 2461, 2461x7305 stops at the x, and 0x1A stops at the x
    // and gives 0.
    const struct {
        // The text typed into the password field.
        QString entry;
        // The level GetPasswordLevel must report after OK; the two factory codes report 1 while
        // still switching their menu items on.
        int levelAfter;
        // Expected result of Menu() after this entry.
        std::vector<bool> menu;
        // Text of the one plain message, with caption WinTorvex32, that each entry must raise,
        // logout included.
        QString message;
    } cases[] = {
        {"", 1, {false, false, false, false, true, true}, "          Logout          "},
        {"2461", 2, {false, false, false, false, true, true}, "Current password level: Super user"},
        {" 2461 abc", 2, {false, false, false, false, true, true}, "Current password level: Super user"},
        {"7305.0", 3, {true, true, true, true, true, true}, "Current password level: Administrator"},
        {"5819", 1, {false, false, true, false, true, true}, "Save Factory settings :  On\t"},
        {"7305", 3, {true, true, true, true, true, true}, "Current password level: Administrator"},
        {"3947", 1, {false, false, true, true, true, true}, "Edit factory settings :  On\t"},
        {"2461x7305", 2, {false, false, false, false, true, true}, "Current password level: Super user"},
        {"24.61e2", 2, {false, false, false, false, true, true}, "Current password level: Super user"},
        {"2461.5", 1, {false, false, false, false, true, true}, "          Logout          "}, // halves to even
        {"0x1A", 1, {false, false, false, false, true, true}, "          Logout          "},
    };
    // Messages are cleared for each case so that every entry is checked for exactly one message of
    // its own.
    for (const auto& c : cases) {
        m_feedback.Messages.clear();
        Enter(c.entry);
        EXPECT_EQ(program.Windows().PasswordForm()->GetPasswordLevel(), c.levelAfter) << c.entry.toStdString();
        EXPECT_EQ(Menu(), c.menu) << c.entry.toStdString();
        ASSERT_EQ(m_feedback.Messages.size(), 1u);
        EXPECT_EQ(m_feedback.Messages[0].Text, c.message);
        EXPECT_EQ(m_feedback.Messages[0].Caption, "WinTorvex32");
        EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Plain);
    }
    // At trace level 1 the factory-settings levels stay out of the log.
    const QString log = QString::fromUtf8(m_tree.Read("docs/Faldmark/WinTorvex32/TorvexLog.txt"));
    // The bracketed number follows the trace level, as the next test's [5] shows.
    EXPECT_TRUE(log.contains("[1] >> PWD User"));
    EXPECT_TRUE(log.contains("[1] >> PWD Administrator"));
    EXPECT_FALSE(log.contains("FactorySettings"));
}

TEST_F(PasswordLevels, CancelAtLevelThreeKeepsTheMenusButLowersTheLevel) {
    TProgram& program = Start();
    // Trace level 5 lets the factory-settings line into the log, which level 1 keeps out.
    program.Logger().SetTraceLevel(5);
    Enter("7305");
    // Cancel still lowers the level to 1, yet the administrator menus stay shown until another
    // entry changes them.
    Enter("1234", false);
    EXPECT_EQ(program.Windows().PasswordForm()->GetPasswordLevel(), 1);
    EXPECT_EQ(Menu(), std::vector<bool>({true, true, true, true, true, true}));
    Enter("3947"); // level 5 after level 3
    // A factory code entered after the administrator level hides the administrator-only items and
    // leaves both factory items on.
    EXPECT_EQ(Menu(), std::vector<bool>({false, false, true, true, true, true}));
    EXPECT_EQ(program.Windows().PasswordForm()->GetPasswordLevel(), 1);
    const QString log = QString::fromUtf8(m_tree.Read("docs/Faldmark/WinTorvex32/TorvexLog.txt"));
    EXPECT_TRUE(log.contains("[5] >> PWD Edit FactorySettings enabled"));
}

class ConfigurationDialog : public ProgramTest {
protected:
    // Returns the one settings dialog the program keeps, shown so that visibility checks on its
    // pages hold.
    TDlgConfiguration* Open() {
        TDlgConfiguration* dialog = m_program->Windows().Configuration();
        dialog->show();
        return dialog;
    }
    // As the user clicks it: a button's click() emits what a mouse click on its text would.
    void Click(QWidget* root, const char* name) { Find<QAbstractButton>(root, name)->click(); }
};

TEST_F(ConfigurationDialog, OkWithAnExistingDirectoryReopensTheDatabase) {
    TProgram& program = Start();
    TDlgConfiguration* dialog = Open();
    // Closing the database after the dialog opened leaves it to OK to reopen it from the unchanged
    // work directory, with no message, and to write that directory to the user settings.
    program.Database().CloseDatabase();
    Click(dialog, "SettingsBtnOK");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(program.Configuration().DatabaseAvailable);
    EXPECT_TRUE(program.Database().TableTKX().IsOpen());
    EXPECT_TRUE(m_feedback.Messages.empty());
    EXPECT_TRUE(m_tree.Read(UserConfig()).contains("WorkDir=" + m_tree.Path("docs/Faldmark/WinTorvex32").toUtf8()));
}

TEST_F(ConfigurationDialog, AMissingDirectoryIsCreatedOnYesAndRefusedOnNo) {
    TProgram& program = Start();
    TDlgConfiguration* dialog = Open();
    const QString initial = program.Configuration().GetWorkDirectory();

    QLineEdit* workDir = Find<QLineEdit>(dialog, "EdWorkDirectory");
    workDir->setText(m_tree.Path("refused"));
    // The queued answer goes to the next question the program asks. No must keep the dialog open,
    // put the old directory back in the field and create nothing.
    m_feedback.Answers = {MessageAnswer::No};
    Click(dialog, "SettingsBtnOK");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(workDir->text(), initial);
    EXPECT_FALSE(QFileInfo::exists(m_tree.Path("refused")));
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Caption, "Settings");
    // The question names the database directory below the one entered, version and then DataBase,
    // not the entered directory itself.
    EXPECT_EQ(m_feedback.Messages[0].Text,
              "Directory: " + m_tree.Path("refused/1.45/DataBase") + " not found!\rShould it be created?");

    // A name with a space is taken whole: Yes creates the full nested path, the TKX table moves
    // into it, and OK writes the directory.
    workDir->setText(m_tree.Path("lift 7"));
    m_feedback.Answers = {MessageAnswer::Yes};
    Click(dialog, "SettingsBtnOK");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QFileInfo(m_tree.Path("lift 7/1.45/DataBase")).isDir());
    EXPECT_TRUE(program.Database().TableTKX().FilePath().startsWith(m_tree.Path("lift 7/1.45/DataBase")));
    EXPECT_TRUE(m_tree.Read(UserConfig()).contains("WorkDir=" + m_tree.Path("lift 7").toUtf8()));
}

TEST_F(ConfigurationDialog, TwoLanguageClicksThenCancelKeepTheSecondAndSayNothing) {
    Start();
    TDlgConfiguration* dialog = Open();
    // Page 3 holds the language radio buttons.
    Find<QTabWidget>(dialog, "PageControlConfiguration")->setCurrentIndex(3);
    Click(dialog, "RadioButtonFrench");
    Click(dialog, "RadioButtonItalian");
    Click(dialog, "SettingsBtnCancel");
    EXPECT_FALSE(dialog->isVisible());
    // The second click's value is already in the file and in force after Cancel, and no message
    // comes. The second part shows that a first click alone writes nothing until OK.
    EXPECT_TRUE(m_tree.Read(UserConfig()).contains("LanguageValue=4"));
    EXPECT_TRUE(m_feedback.Messages.empty());
    EXPECT_EQ(m_program->Configuration().Language().Index(), 4);

    // A first click followed by OK: written by OK, and the restart notice comes.
    TProgram& restarted = Start();
    dialog = Open();
    Find<QTabWidget>(dialog, "PageControlConfiguration")->setCurrentIndex(3);
    Click(dialog, "RadioButtonEnglishUS");
    EXPECT_FALSE(m_tree.Read(UserConfig()).contains("LanguageValue=102"));
    Click(dialog, "SettingsBtnOK");
    EXPECT_TRUE(m_tree.Read(UserConfig()).contains("LanguageValue=102"));
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Text, "Takes effect only after restarting the programme!");
    // StoredValue reports the value OK just wrote.
    EXPECT_EQ(restarted.Configuration().Language().StoredValue(), 102);
    (void)restarted;
}

// Polish and simplified Chinese are offered like every other language: chosen, written by OK
// and shown, checked and laid out as theirs at the next start.
TEST_F(ConfigurationDialog, PolishAndSimplifiedChineseAreChosenAndComeBackAfterARestart) {
    const struct {
        // Object name of the radio button clicked.
        const char* radio;
        // The LanguageValue OK must write, which the restarted program must report as both stored
        // value and index.
        int value;
        const char* settings; // the dialog's title in that language
        const char* language; // its Language page
        // Whether the restarted dialog uses the Chinese minimum width of 70 px on
        // SettingsSerialBaud.
        bool chineseWidths;
    } cases[] = {{"RadioButtonPolish", 6, "Ustawienia", "Język", false},
                 {"RadioButtonSimplChinese", 9, "设定", "语言", true}};
    for (const auto& c : cases) {
        // Each case starts from LanguageValue=2, so the click is a change and OK must raise
        // exactly one notice.
        Start("[Language]\nLanguageValue=2\n");
        TDlgConfiguration* dialog = Open();
        Find<QTabWidget>(dialog, "PageControlConfiguration")->setCurrentIndex(3);
        for (const char* radio : {"RadioButtonPolish", "RadioButtonSimplChinese"}) {
            EXPECT_TRUE(Find<QRadioButton>(dialog, radio)->isVisible()) << radio;
            EXPECT_TRUE(Find<QRadioButton>(dialog, radio)->isEnabled()) << radio;
        }
        // Japanese is not offered: its button exists but stays hidden.
        EXPECT_FALSE(Find<QRadioButton>(dialog, "RadioButtonJapanese")->isVisible());
        Click(dialog, c.radio);
        Click(dialog, "SettingsBtnOK");
        EXPECT_FALSE(dialog->isVisible()) << c.radio;
        EXPECT_TRUE(m_tree.Read(UserConfig()).contains("LanguageValue=" + QByteArray::number(c.value))) << c.radio;
        ASSERT_EQ(m_feedback.Messages.size(), 1u) << c.radio;
        EXPECT_EQ(m_feedback.Messages[0].Text, Text(134, c.value)); // already in the language chosen

        // The file OK wrote is read before Stop and handed to the next Start, so the restart sees
        // exactly that text.
        const QByteArray written = m_tree.Read(UserConfig());
        Stop();
        TProgram& restarted = Start(written);
        EXPECT_EQ(restarted.Configuration().Language().StoredValue(), c.value);
        EXPECT_EQ(restarted.Configuration().Language().Index(), c.value);
        dialog = Open();
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.settings)) << c.radio;
        auto* pages = Find<QTabWidget>(dialog, "PageControlConfiguration");
        EXPECT_EQ(pages->tabText(3), QString::fromUtf8(c.language)) << c.radio;
        EXPECT_TRUE(Find<QRadioButton>(dialog, c.radio)->isChecked()) << c.radio;
        // Comparing with chineseWidths checks both ways: 70 px for Chinese and any other width for
        // Polish.
        EXPECT_EQ(Find<QLabel>(dialog, "SettingsSerialBaud")->minimumWidth() == 70, c.chineseWidths) << c.radio;
        // OK without a click keeps the choice and says nothing.
        m_feedback.Messages.clear();
        Click(dialog, "SettingsBtnOK");
        EXPECT_TRUE(m_tree.Read(UserConfig()).contains("LanguageValue=" + QByteArray::number(c.value))) << c.radio;
        EXPECT_TRUE(m_feedback.Messages.empty()) << c.radio;
        Stop();
    }
}

TEST_F(ConfigurationDialog, FieldsTakeOnlyWhatTheyCanHold) {
    // PicturesPerFile and NbPicturesPerFile are separate keys; the configuration reports the
    // first, while the dialog's field shows the second.
    TProgram& program = Start("[General]\nPicturesPerFile=50\nNbPicturesPerFile=80\n");
    EXPECT_EQ(program.Configuration().GetPicturesPerFile(), 50);
    TDlgConfiguration* dialog = Open();
    EXPECT_EQ(Find<QLineEdit>(dialog, "EdNbPicturesPerFile")->text(), "80"); // the General page reloads it

    Find<QTabWidget>(dialog, "PageControlConfiguration")->setCurrentIndex(1);
    QLineEdit* delay = Find<QLineEdit>(dialog, "EditEEpromWriteDelay");
    delay->clear();
    // Typed keys are filtered one by one and only digits stay, so 1a2-b.5 becomes 125; the value
    // is in force without OK.
    QTest::keyClicks(delay, "1a2-b.5");
    EXPECT_EQ(delay->text(), "125");
    EXPECT_EQ(program.Configuration().GetEepromWriteDelay(), 125); // in force at once

    Find<QTabWidget>(dialog, "PageControlConfiguration")->setCurrentIndex(0);
    QLineEdit* curve = Find<QLineEdit>(dialog, "EdCurveMinV");
    curve->clear();
    // A minus sign and a decimal point are kept, and a trailing unit letter is refused.
    QTest::keyClicks(curve, "-2.5V");
    EXPECT_EQ(curve->text(), "-2.5");
    curve->clear();
    QTest::keyClicks(curve, "-2,5"); // a German comma is kept as the point the file holds
    EXPECT_EQ(curve->text(), "-2.5");
    EXPECT_DOUBLE_EQ(program.Configuration().GetCurveMinV(), -2.5);
    QLineEdit* pictures = Find<QLineEdit>(dialog, "EdNbPicturesPerFile");
    pictures->clear();
    Find<QTabWidget>(dialog, "PageControlConfiguration")->setCurrentIndex(1); // leaving the page
    // An emptied field is filled with 200 when its page is left, and that value is written to the
    // user settings at once, while PicturesPerFile keeps 50.
    EXPECT_EQ(pictures->text(), "200");
    EXPECT_TRUE(m_tree.Read(UserConfig()).contains("NbPicturesPerFile=200"));
    EXPECT_TRUE(m_tree.Read(UserConfig()).contains("PicturesPerFile=50"));
}

// In German: the parity is shown in German and kept in the file under the names it always had.
TEST_F(ConfigurationDialog, PortSettingsAndTheStandardPort) {
    // Two port sections: ttyS0 with a baud the combo box does not offer, and ttyUSB0 with even
    // parity and two stop bits.
    TProgram& program =
        Start("[Language]\nLanguageValue=1\n[/dev/ttyS0]\nBaud=1200\n[/dev/ttyUSB0]\nParity=Even\nStopBits=2\n");
    TDlgConfiguration* dialog = Open();
    Find<QTabWidget>(dialog, "PageControlConfiguration")->setCurrentIndex(2);
    QListWidget* ports = Find<QListWidget>(dialog, "ListBoxCommPorts");
    ASSERT_EQ(ports->count(), 2);
    EXPECT_EQ(Find<QComboBox>(dialog, "ComboBoxBaud")->currentIndex(), -1); // 1200 is not offered

    // Row 1 is ttyUSB0; choosing it loads its settings, with the parity shown in German, Gerade
    // for Even.
    ports->setCurrentRow(1);
    EXPECT_EQ(Find<QComboBox>(dialog, "ComboBoxParity")->currentText(), "Gerade");
    // Ungerade must come out as Parity=Odd in the file.
    Find<QComboBox>(dialog, "ComboBoxParity")->setCurrentText("Ungerade");
    EXPECT_EQ(Find<QComboBox>(dialog, "ComboBoxStopBits")->currentText(), "2");
    Find<QComboBox>(dialog, "ComboBoxBaud")->setCurrentText("57600");
    // Ticking the check box makes the current port the standard one, and the panel shows its name
    // at once.
    Click(dialog, "CheckBoxAsStandard");
    EXPECT_EQ(Find<QLabel>(dialog, "PanelStandardPort")->text(), "/dev/ttyUSB0");
    Click(dialog, "SettingsBtnOK");

    const QByteArray file = m_tree.Read(UserConfig());
    // The untouched ttyS0 section keeps its unoffered baud of 1200.
    EXPECT_TRUE(file.contains("[/dev/ttyS0]\nBaud=1200")) << file.constData();
    EXPECT_TRUE(file.contains("Baud=57600")) << file.constData();
    EXPECT_TRUE(file.contains("Parity=Odd")) << file.constData();
    // Each standard-port key is expected twice in the file.
    EXPECT_EQ(file.count("StandardPortEnabled=1"), 2);
    EXPECT_EQ(file.count("StandardPort=/dev/ttyUSB0"), 2);
    // SelectPort hands back a reservation for the standard port that tests true and carries the
    // baud chosen in the dialog.
    const PortReservation standard = program.Configuration().SelectPort();
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->Name, "/dev/ttyUSB0");
    EXPECT_EQ(standard->Baud, 57600);
}

TEST_F(ProgramTest, AboutBoxAndHelp) {
    TProgram& program = Start();
    TAboutBox* about = program.Windows().About();
    EXPECT_EQ(Find<QLabel>(about, "AboutLabelProgram")->text(), "WinTorvex32");
    EXPECT_TRUE(Find<QLabel>(about, "AboutLabelVersion")->text().startsWith("Version 1.45\n"));
    EXPECT_EQ(Find<QLabel>(about, "AboutLabelAddress2")->text(), Text(215));
    EXPECT_EQ(Find<QLabel>(about, "AboutLabelTelefax")->text(), "");

    // ShowContext reports success for context 242 and fills the help index with more than five
    // entries, with no message.
    EXPECT_TRUE(program.Windows().Help()->ShowContext(242));
    EXPECT_GT(Find<QListWidget>(program.Windows().Help(), "ListBoxHelpIndex")->count(), 5);
    EXPECT_TRUE(m_feedback.Messages.empty());
    // FileFor puts a language suffix on the file name under the given directory: 1 gives DE, 3
    // gives FR, 4 gives EN.
    EXPECT_EQ(THelpViewer::FileFor("/h", 1), "/h/WinTorvex_DE.html");
    EXPECT_EQ(THelpViewer::FileFor("/h", 3), "/h/WinTorvex_FR.html");
    EXPECT_EQ(THelpViewer::FileFor("/h", 4), "/h/WinTorvex_EN.html");
    // Chinese help where it is installed, English where it is not.
    const QString installed = QStringLiteral(TORVEX_BIN_DIR "/HelpFiles");
    EXPECT_EQ(THelpViewer::FileFor(installed, Language::Chinese), installed + "/WinTorvex_ZH.html");
    // /h has no Chinese file, so the English one is chosen.
    EXPECT_EQ(THelpViewer::FileFor("/h", Language::Chinese), "/h/WinTorvex_EN.html");

    const TLanguage english;
    // A viewer pointed at a missing directory fails ShowContext and raises one message naming the
    // English file it looked for, with a carriage return before the path.
    THelpViewer missing(english, m_tree.Path("nowhere"), m_feedback);
    EXPECT_FALSE(missing.ShowContext(0));
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Text, "Error Open File : \r" + m_tree.Path("nowhere/WinTorvex_EN.html"));
}

TEST(TDlgSelectCommPort, OkIsOnlyPossibleWithAPortToChoose) {
    const TLanguage english;
    TDlgSelectCommPort dialog(english);
    auto* ok = dialog.findChild<QPushButton*>("BtnOK");
    auto* list = dialog.findChild<QListWidget*>("ListBoxAvailableCommPorts");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(list, nullptr);
    // OK starts disabled while the list is empty.
    EXPECT_FALSE(ok->isEnabled());

    dialog.SetPorts({"/dev/ttyS0", "/dev/ttyUSB0"});
    // exec blocks in its own event loop, so the checks and clicks run from a zero-delay timer that
    // fires inside it; SetPorts has already selected the first port.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(list->currentRow(), 0);
        list->setCurrentRow(1);
        ok->click();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedPort(), "/dev/ttyUSB0");
    // After the dialog is accepted, OK is expected to be disabled again.
    EXPECT_FALSE(ok->isEnabled());

    // An empty list keeps OK disabled, Cancel rejects, and no port is selected.
    dialog.SetPorts({});
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_FALSE(ok->isEnabled());
        dialog.findChild<QPushButton*>("BtnCancel")->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.SelectedPort().has_value());
}

// Adapters plugged in and pulled out while the chooser is open show at once, by their stable
// names; the port selected stays selected, and the path is what is chosen.
TEST(TDlgSelectCommPort, FollowsAdaptersPluggedInAndPulledOutWhileOpen) {
    const TLanguage english;
    TDlgSelectCommPort dialog(english);
    auto* ok = dialog.findChild<QPushButton*>("BtnOK");
    auto* list = dialog.findChild<QListWidget*>("ListBoxAvailableCommPorts");
    // A by-id path: the list shows only its last component, while SelectedPort gives the whole
    // path.
    const QString adapter = "/dev/serial/by-id/usb-FTDI_FT232R_A10K-if00-port0";
    QStringList plugged{"/dev/ttyS0"};
    dialog.SetPorts(plugged);
    // RefreshPorts and the dialog's own periodic look read the ports from this source, which the
    // timer lambda changes.
    dialog.SetPortSource([&] { return plugged; });
    const auto shown = [list] {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) {
            texts << list->item(row)->text();
        }
        return texts;
    };
    QTimer::singleShot(0, &dialog, [&] {
        plugged = {"/dev/ttyS0", adapter};
        dialog.RefreshPorts();
        EXPECT_EQ(shown(), QStringList({"/dev/ttyS0", "usb-FTDI_FT232R_A10K-if00-port0"}));
        // Selecting the adapter and then pulling ttyS0 out moves the selection to row 0, where the
        // adapter now sits, so the choice follows the port, not the row.
        list->setCurrentRow(1);
        plugged = {adapter};
        dialog.RefreshPorts();
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(dialog.SelectedPort(), adapter);
        plugged = {};
        dialog.RefreshPorts();
        // With nothing plugged in, OK is disabled again.
        EXPECT_FALSE(ok->isEnabled());
        // The dialog looks again by itself.
        plugged = {"/dev/ttyUSB3"};
        // There is no RefreshPorts call here: qWaitFor polls for up to three refresh intervals
        // until the dialog's own refresh finds the new port and enables OK.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, 3 * TDlgSelectCommPort::RefreshIntervalMs));
        ok->click();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedPort(), "/dev/ttyUSB3");
}

} // namespace

namespace {

// What a widget shows that the window's shrinking has cut: a child narrower or lower than it
// can draw itself, or reaching out of its parent. A scroll area's inside may be larger than
// what it shows: it scrolls.
QStringList Clipped(QWidget* window) {
    QStringList clipped;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Hidden children, separate windows and parentless widgets are not part of this window's
        // layout and are skipped.
        if (!child->isVisibleTo(window) || child->isWindow() || child->parentWidget() == nullptr) {
            continue;
        }
        bool scrolled = false;
        // Ancestors are walked up to the window; any scroll area among them means the child may be
        // larger than what is shown.
        for (QWidget* up = child->parentWidget(); up != nullptr && up != window; up = up->parentWidget()) {
            scrolled = scrolled || qobject_cast<QAbstractScrollArea*>(up) != nullptr;
        }
        if (scrolled) {
            continue;
        }
        const QSizePolicy policy = child->sizePolicy();
        // What the layout gives a widget at least: its own minimum where one is set, else its hint
        // kept within its maximum (a narrow arrow button is narrow by design).
        const QSize hint = child->minimumSizeHint().boundedTo(child->maximumSize());
        // In each direction a positive set minimum wins over the hint; a minimum of 0 falls back
        // to the bounded hint.
        const QSize least(child->minimumWidth() > 0 ? child->minimumWidth() : hint.width(),
                          child->minimumHeight() > 0 ? child->minimumHeight() : hint.height());
        // A widget with an Ignored policy may take any size, and a least of 0 asks for nothing, so
        // neither case counts as cut.
        const bool narrow =
            policy.horizontalPolicy() != QSizePolicy::Ignored && least.width() > 0 && child->width() < least.width();
        const bool low =
            policy.verticalPolicy() != QSizePolicy::Ignored && least.height() > 0 && child->height() < least.height();
        // geometry is in parent coordinates, so it must fit inside the parent's rect, which starts
        // at 0,0.
        const bool outside = !child->parentWidget()->rect().contains(child->geometry());
        if (narrow || low || outside) {
            // For example, a label named X that is 40 px wide but needs 60 is listed as X (QLabel)
            // 40x20 in 60x20.
            clipped << QStringLiteral("%1 (%2) %3x%4 in %5x%6")
                           .arg(child->objectName(), QString::fromLatin1(child->metaObject()->className()))
                           .arg(child->width())
                           .arg(child->height())
                           .arg(least.width())
                           .arg(least.height());
        }
    }
    return clipped;
}

// Every window goes down to the size its content needs, and nothing is cut there.
TEST_F(ProgramTest, EveryWindowShrinksToWhatItsContentNeedsAndCutsNothing) {
    TProgram& program = Start();
    TProgramWindows& windows = program.Windows();
    // Each entry pairs a window's name, used in failure messages, with its accessor.
    const std::pair<const char*, std::function<QWidget*()>> cases[] = {
        {"ViewTKXParameter", [&] { return windows.ViewTKXParameter(); }},
        {"ViewITKXParameter", [&] { return windows.ViewITKXParameter(); }},
        {"SaveFactorySettingsForm", [&] { return windows.SaveFactorySettings(); }},
        {"PasswordPelvorForm", [&] { return windows.PasswordPelvor(); }},
        {"PasswordPelvorChangeForm", [&] { return windows.PasswordPelvorChange(); }},
        {"FormSpecialTest", [&] { return windows.SpecialTest(); }},
        {"DlgConfiguration", [&] { return windows.Configuration(); }},
        {"FormZeroPoint", [&] { return windows.ZeroPoint(); }},
        {"ParamConfigForm", [&] { return windows.ParamConfig(); }},
        {"ExportImportForm", [&] { return windows.ExportImport(); }},
        {"PasswordForm", [&] { return windows.PasswordForm(); }},
        {"AboutBox", [&] { return windows.About(); }},
    };
    // Each window is shown and its events processed so that its layout exists, then resized to its
    // minimum size hint. The window must really take that size, and nothing inside may be cut at
    // it.
    for (const auto& [name, make] : cases) {
        QWidget* window = make();
        window->show();
        QApplication::processEvents();
        const QSize least = window->minimumSizeHint();
        window->resize(least);
        QApplication::processEvents();
        EXPECT_EQ(window->size(), least) << name; // no fixed size larger than the content
        EXPECT_EQ(Clipped(window), QStringList()) << name;
        window->hide();
    }
}

} // namespace
