/*
 * These tests drive the running program through the ProgramTest fixture. Start builds a TProgram
 * from a config text and an optional port list, and Stop tears it down. m_feedback collects the
 * messages and port offers the program would show, and it supplies the answers and port choice
 * that the test sets beforehand. Widgets and actions are found by object name and triggered as a
 * user would. A window opened from a menu is checked from a zero-delay QTimer callback, which
 * closes it so the trigger can return. The last test calls GuiFeedback::ShownText directly,
 * without a program.
 */
#include "gui/access/TPasswordForm.h"
#include "gui/app/GuiFeedback.h"
#include "gui/app/THelpViewer.h"
#include "gui/app/TProgram.h"
#include "gui/params/TViewITKXParameter.h"
#include "gui/params/TViewTKXParameter.h"

#include "ProgramFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Exit must close the help viewer opened from the main window too. The assert before the exit
// makes sure the viewer was really showing.
TEST_F(ProgramTest, ExitEndsTheProgramWithTheHelpViewerOpen) {
    TProgram& program = Start();
    program.MainWindow().show();
    program.MainWindow().ShowHelp(0);
    ASSERT_TRUE(program.Windows().Help()->isVisible());
    Find<QAction>(&program.MainWindow(), "MenuFileExit")->trigger();
    EXPECT_FALSE(program.MainWindow().isVisible());
    EXPECT_FALSE(program.Windows().Help()->isVisible());
}

TEST_F(ProgramTest, TheMenuBarCannotBeHiddenAndTheWindowCanGetNarrower) {
    TProgram& program = Start();
    TFormMain& main = program.MainWindow();
    main.show();
    // A null popup menu and disabled toggle actions close both routes by which a user could hide a
    // bar.
    EXPECT_EQ(main.createPopupMenu(), nullptr);
    for (QToolBar* bar : main.findChildren<QToolBar*>()) {
        EXPECT_FALSE(bar->toggleViewAction()->isEnabled());
    }
    // The width of 1400 is set and events are processed so the layout settles before the minimum
    // widths are read. Each width must stay below 1400, or the window could not shrink past it.
    main.resize(1400, main.height());
    QApplication::processEvents();
    EXPECT_LT(main.minimumSizeHint().width(), 1400);
    EXPECT_LT(main.minimumWidth(), 1400);
    for (QToolBar* bar : main.findChildren<QToolBar*>()) {
        EXPECT_LT(bar->minimumWidth(), 1400);
    }
}

TEST_F(ProgramTest, CommandsThatOverwriteTheWorkingSettingsAskFirst) {
    // Each case pairs a menu action's object name with whether it asks Yes/No before acting.
    const struct {
        const char* item;
        bool asks;
    } cases[] = {{"SubMenuLoadFactorySettings", true},
                 {"SubMenuLoadUserSettings", true},
                 {"SubMenuSaveUserSettings", false},
                 {"MenuParameterReset", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // A fresh program is started for each case, so nothing left over from one case is counted
        // in the next.
        TProgram& program = Start("[Language]\nLanguageValue=1\n");
        m_feedback.Messages.clear();
        m_feedback.OfferedPorts.clear();
        m_feedback.PortChoice = -1; // the port selection is cancelled: nothing reaches a line
        QAction* item = Find<QAction>(&program.MainWindow(), c.item);
        // An asking item is first answered No and must then do nothing. Its question is the item's
        // caption with the '&' removed and a '?' added.
        if (c.asks) {
            m_feedback.Answers = {MessageAnswer::No};
            item->trigger();
            ASSERT_EQ(m_feedback.Messages.size(), 1u);
            EXPECT_EQ(m_feedback.Messages[0].Buttons, MessageButtons::YesNo);
            EXPECT_EQ(m_feedback.Messages[0].Text, QString(item->text()).remove('&') + "?");
            EXPECT_TRUE(m_feedback.OfferedPorts.empty()); // No: not even a port is taken
            m_feedback.Messages.clear();
            m_feedback.Answers = {MessageAnswer::Yes};
        }
        // This trigger is answered Yes for asking items and runs unasked for the others. Either
        // way exactly one port is offered, and only asking items leave a message, which is the
        // question itself.
        item->trigger();
        EXPECT_EQ(m_feedback.Messages.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(m_feedback.OfferedPorts.size(), 1u);
        Stop();
    }
}

TEST_F(ProgramTest, TheTkxWindowOpensWithoutAPortWithReceiveAndSendDisabled) {
    TProgram& program = Start();
    m_feedback.PortChoice = -1;
    TViewParameter* window = program.Windows().ViewTKXParameter();
    bool seen = false;
    // The trigger does not return until the window closes, as checking seen afterwards requires.
    // So the checks run from a zero-delay timer inside the window's loop, and seen proves they ran
    // while it was visible.
    QTimer::singleShot(0, window, [&] {
        seen = window->isVisible();
        // With the port choice cancelled, Receive and Send are off, but Export needs no port and
        // stays on.
        EXPECT_FALSE(Find<QPushButton>(window, "BtnRead")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(window, "BtnWrite")->isEnabled());
        EXPECT_TRUE(Find<QPushButton>(window, "BtnExport")->isEnabled());
        EXPECT_EQ(Find<QLabel>(window, "StatusPort")->text(), Text(127) + ": " + Text(187)); // why
        window->close();
    });
    Find<QAction>(&program.MainWindow(), "MenuParameterTKX")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(m_feedback.OfferedPorts.size(), 1u);
}

TEST_F(ProgramTest, AParameterWindowSaysWhyItsPortWillNotOpen) {
    // Found at start, gone before Receive: the adapter was pulled.
    TProgram& program = Start("[Language]\nLanguageValue=2\n[Delays]\nParameterRead=50\n", {"/dev/no-such-port"});
    // The port named at start does not exist. Language 2 gives English texts, so the message can
    // be compared word for word.
    TViewParameter* window = program.Windows().ViewTKXParameter();
    QTimer::singleShot(0, window, [&] {
        // Receive tries to open the port. The resulting error message carries the port's own
        // reason after the "\r\r" separator.
        Find<QPushButton>(window, "BtnRead")->click();
        window->close();
    });
    Find<QAction>(&program.MainWindow(), "MenuParameterTKX")->trigger();
    // The assert keeps Messages[0] from being read on an empty list.
    ASSERT_FALSE(m_feedback.Messages.empty());
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Error);
    EXPECT_TRUE(m_feedback.Messages[0].Text.startsWith("Transfer error"));
    EXPECT_TRUE(m_feedback.Messages[0].Text.endsWith(
        "\r\r/dev/no-such-port cannot be opened: the device is missing (is the adapter plugged in?)"))
        << m_feedback.Messages[0].Text.toStdString();
}

TEST_F(ProgramTest, TheStatusLineShowsTheAccessLevelByName) {
    TProgram& program = Start();
    // The level label gives both a name and a number. After the administrator password is
    // accepted, the main window and the TKX window must show the same label.
    auto* level = Find<QLabel>(&program.MainWindow(), "StatusLevel");
    EXPECT_EQ(level->text(), "Current password level: User (1)");
    TPasswordForm* form = program.Windows().PasswordForm();
    form->show();
    QTest::keyClicks(Find<QLineEdit>(form, "Password"), "7305");
    Find<QPushButton>(form, "FormPasswordBtOk")->click();
    EXPECT_EQ(level->text(), "Current password level: Administrator (3)");
    EXPECT_EQ(Find<QLabel>(program.Windows().ViewTKXParameter(), "StatusLevel")->text(), level->text());
}

TEST_F(ProgramTest, QtsOwnTextsSpeakTheProgramsLanguage) {
    const struct {
        const char* config;
        const char* yes;
    } cases[] = {{"[Language]\nLanguageValue=1\n", "&Ja"},
                 {"[Language]\nLanguageValue=2\n", "&Yes"},
                 {"[Language]\nLanguageValue=6\n", "&Tak"},
                 {"[Language]\nLanguageValue=9\n", "是(&Y)"}};
    // Each language number must also translate Qt's own texts. For example, language 1 turns
    // "&Yes" into "&Ja".
    for (const auto& c : cases) {
        Start(c.config);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(c.yes)) << c.config;
        Stop();
    }
    // Language 7 is only checked to translate something, in two separate Qt contexts.
    Start("[Language]\nLanguageValue=7\n");
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    Stop();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes"); // the program took its texts along
}

// The memos stay enabled so their text can be selected with the mouse, but they are read-only.
// They must also use a fixed-pitch font.
TEST_F(ProgramTest, TheInformationMemosAreReadOnlyNotDisabled) {
    TProgram& program = Start();
    for (QWidget* window : {static_cast<QWidget*>(program.Windows().ViewTKXParameter()),
                            static_cast<QWidget*>(program.Windows().ViewITKXParameter())}) {
        for (const char* name : {"DBInfoMemo", "DBErrorMemo"}) {
            auto* memo = Find<QPlainTextEdit>(window, name);
            EXPECT_TRUE(memo->isEnabled()) << name;
            EXPECT_TRUE(memo->isReadOnly()) << name;
            EXPECT_TRUE(memo->textInteractionFlags() & Qt::TextSelectableByMouse) << name;
            EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch()) << name;
        }
    }
}

} // namespace

namespace {

// A box that reports the transfer error says, below it, what to check, in the language shown.
TEST(GuiFeedbackText, ATransferErrorBoxEndsWithWhatToCheck) {
    // Each case gives the raw text, the language number and the text expected in the box. A "\r\r"
    // separator becomes a blank line, and transfer errors gain the hint in the given language. The
    // "Wrong controller" and "No transfer error here" texts come back unchanged.
    const struct {
        QString text;
        int language;
        QString shown;
    } cases[] = {
        {"Transfer error", 2, "Transfer error\n\nCheck the cable, the port and that the controller is switched on."},
        {"Transfer error\r\r(12 entries received)", 2,
         "Transfer error\n\n(12 entries received)\n\nCheck the cable, the port and that the controller is switched "
         "on."},
        {QString::fromUtf8("Übertragungsfehler"), 1,
         QString::fromUtf8("Übertragungsfehler\n\nPrüfen Sie das Kabel, die Schnittstelle und ob die Steuerung "
                           "eingeschaltet ist.")},
        {"Wrong controller connected: TKX", 2, "Wrong controller connected: TKX"},
        {"No transfer error here", 2, "No transfer error here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GuiFeedback::ShownText(c.text, c.language), c.shown) << c.text.toStdString();
    }
}

} // namespace
