/*
 * Unit tests for TControllerPassword that drive it through the fixture's scripted line,
 * user-interface recorder and clock. Each test scripts replies per command, runs one password
 * operation, then checks the commands carried, the messages shown (kind, caption, text), the
 * pauses taken and that the port was given back. Line->Commands includes the "P" and "Q" that
 * bracket each session, while Line->Sent() is compared against lists without them. The fixture's
 * state lives on across loop iterations, so each case first clears what it will check.
 * PasswordOnSimulatorTest answers from a simulated controller whose password and code change as
 * the commands arrive.
 */
#include "core/access/TControllerPassword.h"

#include "ControllerLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Template directory under the build's binary directory, passed to the simulated controller in
// PasswordOnSimulatorTest.
const QString kTemplates = QStringLiteral(TORVEX_BIN_DIR "/DataBase");
// One expected text for three outcomes: a malformed login, a login the controller rejects, and a
// change whose current password is rejected.
const QString kWrongPassword = QStringLiteral("Password (Pelvor): not correct");

class ControllerPasswordTest : public ::testing::Test, public ControllerAccessFixture {
protected:
    // Base classes are initialised before members, so the fixture's Access already exists when
    // this is built.
    TControllerPassword m_password{*Access};

    // Replaces any earlier reply for the command with a single reply, so re-scripting the same
    // command in a loop overrides the previous case.
    void Script(const QByteArray& command, const QByteArray& reply) { Line->Replies[command] = {reply}; }
    // Collects every recorded pause of exactly this many milliseconds; tests count them, e.g. one
    // 500 and one 1000 per login.
    std::vector<int> PausesOf(int pause) const {
        std::vector<int> found;
        std::copy_if(Time.Pauses.begin(), Time.Pauses.end(), std::back_inserter(found),
                     [&](int p) { return p == pause; });
        return found;
    }
};

// Letters, three or five digits, empty text and a leading space are all refused before any port is
// asked for, so only four plain digits pass the format check.
TEST_F(ControllerPasswordTest, AMalformedLoginSendsNothing) {
    for (const QString password : {"12a4", "123", "12345", "", " 1234"}) {
        Ui.Messages.clear();
        const auto result = m_password.Login(password);
        EXPECT_FALSE(result.Sent) << password.toStdString();
        EXPECT_TRUE(result.Failed);
        ASSERT_EQ(Ui.Messages.size(), 1u);
        EXPECT_EQ(Ui.Messages[0].Kind, MessageKind::Error);
        EXPECT_EQ(Ui.Messages[0].Caption, "Error");
        EXPECT_EQ(Ui.Messages[0].Text, kWrongPassword);
    }
    // Checked once after the loop: none of the five inputs touched the line.
    EXPECT_TRUE(Line->Commands.isEmpty());
}

TEST_F(ControllerPasswordTest, LoginReplies) {
    // An empty reply and "OK" both count as accepted; "Wrong password" anywhere in the reply, with
    // or without a prefix or line ending, is a rejection.
    const struct {
        QByteArray reply;
        bool rejected;
    } cases[] = {{"", false}, {"OK\r\n", false}, {"Wrong password\r\n", true}, {"xx Wrong password", true}};
    for (const auto& c : cases) {
        Ui.Messages.clear();
        Line->Commands.clear();
        Time.Pauses.clear();
        Script("q:0042\r", c.reply);
        const auto result = m_password.Login("0042");
        EXPECT_TRUE(result.Sent);
        EXPECT_EQ(result.Failed, c.rejected) << c.reply.constData();
        // Session framing: open with "P", then "t\r", then the login command, then close with "Q".
        EXPECT_EQ(Line->Commands, QByteArrayList({"P", "t\r", "q:0042\r", "Q"}));
        // Either outcome is said: the rejection as an error, the login as a notice.
        EXPECT_EQ(Ui.Texts(), QStringList{c.rejected ? kWrongPassword
                                                     : QString("Logged in: the controller accepted the password.")});
        EXPECT_EQ(Ui.Messages[0].Kind, c.rejected ? MessageKind::Error : MessageKind::Information);
        // Pauses are cleared per case, so each login takes exactly one pause of each length.
        EXPECT_EQ(PausesOf(500).size(), 1u);
        EXPECT_EQ(PausesOf(1000).size(), 1u); // before the session closes
        EXPECT_FALSE(PortInUse());
    }
}

// The version check and the operation are two sessions of one operation: the port is asked for once.
TEST_F(ControllerPasswordTest, ThePortIsAskedForOncePerOperation) {
    // The script stays in place, so the version reply would also answer any later "s\r".
    Script("s\r", "0002142\r\n");
    ASSERT_EQ(m_password.CheckPasswordFunction(), 2142);
    // This login runs after the version check and reuses the port chosen for it.
    m_password.Login("0042");
    m_password.Login("0042"); // a second try in the same dialog
    EXPECT_EQ(Ui.OfferedPorts.size(), 1u);
    EXPECT_FALSE(PortInUse());
}

TEST_F(ControllerPasswordTest, TheVersionDecidesWhetherThereIsAPasswordFunction) {
    // Versions 2106 and 1 give 0 with a notice; 2107 and 2142 are returned with no message.
    // Leading zeros are parsed and the line ending is optional; no reply at all is a transfer
    // error.
    const struct {
        QByteArray reply;
        int result;
        MessageKind kind;
        QString caption;
        QString text;
    } cases[] = {
        {"", 0, MessageKind::Error, "Warning", "Transfer error\r\r(2050)"},
        {"0002106\r\n", 0, MessageKind::Information, "Warning",
         "Password not implemented on Pelvor\r\rPelvor-Software version: 2106"},
        {"0000001", 0, MessageKind::Information, "Warning",
         "Password not implemented on Pelvor\r\rPelvor-Software version: 1"},
        {"0002107\r\n", 2107, MessageKind::Plain, "", ""},
        {"0002142", 2142, MessageKind::Plain, "", ""},
    };
    for (const auto& c : cases) {
        Ui.Messages.clear();
        Line->Commands.clear();
        Script("s\r", c.reply);
        EXPECT_EQ(m_password.CheckPasswordFunction(), c.result) << c.reply.constData();
        // One "P" per check: each check opens exactly one session.
        EXPECT_EQ(Line->Count("P"), 1);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(Ui.Messages.empty());
        } else {
            ASSERT_EQ(Ui.Messages.size(), 1u);
            EXPECT_EQ(Ui.Messages[0].Kind, c.kind);
            EXPECT_EQ(Ui.Messages[0].Caption, c.caption);
            EXPECT_EQ(Ui.Messages[0].Text, c.text);
        }
        EXPECT_FALSE(PortInUse());
    }

    Ui.PortChoice = -1; // no port: the operation ends without a word
    Line->Commands.clear();
    // A cancelled port choice returns 0, the same value as a controller without the function.
    EXPECT_EQ(m_password.CheckPasswordFunction(), 0);
    EXPECT_TRUE(Line->Commands.isEmpty());
    EXPECT_TRUE(Ui.Messages.empty());
}

TEST_F(ControllerPasswordTest, ReadingTheCode) {
    // Versions 2141 and 2107 read the code with "e:104\r", version 2142 with "qe\r". "Code 0042"
    // shows "0042" with its leading zeros; a reply without a number, or none, shows "Unknown" as
    // an error.
    const struct {
        int version;
        QByteArray command;
        QByteArray reply;
        MessageKind kind;
        QString shown;
    } cases[] = {
        {2141, "e:104\r", "512\r\n", MessageKind::Information, "512"},
        {2107, "e:104\r", "65535", MessageKind::Information, "65535"},
        {2141, "e:104\r", "Not allowed\r\n", MessageKind::Error, "Unknown"},
        {2141, "e:104\r", "", MessageKind::Error, "Unknown"},
        {2142, "qe\r", "Code 0042\r\n", MessageKind::Information, "0042"},
        {2142, "qe\r", "Not allowed\r\n", MessageKind::Error, "Unknown"}, // no code is no empty code
    };
    for (const auto& c : cases) {
        Ui.Messages.clear();
        Line->Commands.clear();
        // Cleared because the command differs between cases, so no earlier case's reply is left
        // scripted.
        Line->Replies.clear();
        Script(c.command, c.reply);
        const auto result = m_password.ReadCode(c.version);
        EXPECT_EQ(Line->Sent(), QByteArrayList({"t\r", c.command})) << c.version;
        ASSERT_EQ(Ui.Messages.size(), 1u);
        EXPECT_EQ(Ui.Messages[0].Kind, c.kind) << c.reply.constData();
        EXPECT_EQ(Ui.Messages[0].Caption, "Password code");
        EXPECT_EQ(Ui.Messages[0].Text, "Password code (Pelvor): \r\r" + c.shown);
        // Failed is set exactly when the shown message is an error.
        EXPECT_EQ(result.Failed, c.kind == MessageKind::Error);
    }
}

TEST_F(ControllerPasswordTest, ReadingTheLevelKeepsOnlyItsDigits) {
    // Every digit in the reply is kept and joined, so "1 2" gives "12" and "Level 1" gives "1"; a
    // reply with no digits shows "Unknown" as an error.
    const struct {
        QByteArray reply;
        QString text;
        MessageKind kind;
    } cases[] = {
        {"  2 \r\n", "Password level (Pelvor): \r\r2", MessageKind::Information},
        {"Level 1\r\n", "Password level (Pelvor): \r\r1", MessageKind::Information},
        {"1 2", "Password level (Pelvor): \r\r12", MessageKind::Information},
        {"", "Password level (Pelvor): \r\rUnknown", MessageKind::Error},
        {"none", "Password level (Pelvor): \r\rUnknown", MessageKind::Error},
    };
    for (const auto& c : cases) {
        Ui.Messages.clear();
        Line->Commands.clear();
        Script("qs\r", c.reply);
        m_password.ReadLevel();
        EXPECT_EQ(Line->Sent(), QByteArrayList({"t\r", "qs\r"}));
        ASSERT_EQ(Ui.Messages.size(), 1u);
        EXPECT_EQ(Ui.Messages[0].Caption, "Password level");
        EXPECT_EQ(Ui.Messages[0].Text, c.text) << c.reply.constData();
        EXPECT_EQ(Ui.Messages[0].Kind, c.kind);
    }
}

// The current password is checked first, so "12a" reports it even when the later fields are also
// bad. Next comes the new password, then the confirmation's format, and only then whether it
// matches.
TEST_F(ControllerPasswordTest, ChangeChecksInOrderOfPrecedence) {
    const struct {
        QString current, newPassword, confirmation;
        QString message;
        bool closes;
    } cases[] = {
        {"12a", "5678", "56", "Current password: password format is not valid", false},
        {"12a", "5x78", "5678", "Current password: password format is not valid", false},
        {"1234", "5x78", "56", "New password: password format is not valid", false},
        {"1234", "5678", "567", "Confirm new password: password format is not valid", false},
        {"1234", "5678", "5679", "Confirm new password: not correct", false},
    };
    for (const auto& c : cases) {
        Ui.Messages.clear();
        // Starts true so each case proves that Change itself sets it false on a format failure.
        bool closes = true;
        const auto result = m_password.Change(c.current, c.newPassword, c.confirmation, closes);
        EXPECT_FALSE(result.Sent);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(Ui.Texts(), QStringList{c.message});
        EXPECT_EQ(Ui.Messages[0].Caption, "Error");
    }
    EXPECT_TRUE(Line->Commands.isEmpty());
}

// Only "q\r" is sent inside the session, and no reply is scripted for it.
TEST_F(ControllerPasswordTest, LogoutSendsQAndReadsNothing) {
    m_password.Logout();
    EXPECT_EQ(Line->Commands, QByteArrayList({"P", "t\r", "q\r", "Q"}));
    EXPECT_EQ(Ui.Texts(), QStringList{"Logged out of the controller."});
    EXPECT_EQ(Ui.Messages[0].Caption, "Password (Pelvor)");
    EXPECT_FALSE(PortInUse());
}

class PasswordOnSimulatorTest : public ControllerPasswordTest {
protected:
    // Simulated controller at version 2142 with "1234" as its password.
    PasswordOnSimulatorTest() : m_controller({Family::Tkx, 2142, "1234", kTemplates, 0}) {
        // Commands sent on the fake line are now answered by the simulator instead of by scripts.
        Line->Controller = &m_controller;
    }
    TSimulatedController m_controller;
};

// A change logs in with the current password, sends the new one with "qc:", then logs in again
// with the new one.
TEST_F(PasswordOnSimulatorTest, ChangeLogsInWithTheNewPassword) {
    bool closes = false;
    auto result = m_password.Change("1234", "0815", "0815", closes);
    EXPECT_TRUE(closes);
    EXPECT_FALSE(result.Failed);
    EXPECT_EQ(Line->Sent(), QByteArrayList({"t\r", "q:1234\r", "qc:0815\r", "q:0815\r"}));
    EXPECT_EQ(Ui.Texts(), QStringList{"Password changed: the controller accepted the new password."});
    Ui.Messages.clear();

    // Rejected by the controller: said so, nothing changed, but the dialog closes all the same.
    Line->Commands.clear();
    result = m_password.Change("9999", "1111", "1111", closes);
    EXPECT_TRUE(closes);
    EXPECT_TRUE(result.Failed);
    // The change stops after the rejected login; no "qc:" is sent.
    EXPECT_EQ(Line->Sent(), QByteArrayList({"t\r", "q:9999\r"}));
    EXPECT_EQ(Ui.Texts(), QStringList{kWrongPassword});

    Ui.Messages.clear();
    // The simulator kept "0815", so logging in with it unlocks the code, and the old "1234" is now
    // rejected.
    EXPECT_FALSE(m_password.Login("0815").Failed);
    EXPECT_EQ(m_password.ReadCode(2142).Shown, "0815");
    EXPECT_TRUE(m_password.Login("1234").Failed);
    EXPECT_EQ(m_password.ReadCode(2142).Shown, ""); // a rejected login locks the code again
}

// The controller switched off before each step of each operation in turn: the operation ends
// there with the transfer error, and no empty "reply" of the dead line passes for an answer.
TEST_F(PasswordOnSimulatorTest, ALineThatDiesAtAnyStepIsATransferError) {
    // Declared outside the table because the change lambda captures it by reference.
    bool closes = false;
    const struct {
        const char* name;
        std::function<TControllerPassword::Result()> run;
        QByteArrayList commands; // what a healthy line carries before the session closes
    } operations[] = {
        {"login", [&] { return m_password.Login("1234"); }, {"P", "t\r", "q:1234\r"}},
        {"logout", [&] { return m_password.Logout(); }, {"P", "t\r", "q\r"}},
        {"change",
         [&] { return m_password.Change("1234", "0815", "0815", closes); },
         {"P", "t\r", "q:1234\r", "qc:0815\r", "q:0815\r"}},
        {"level", [&] { return m_password.ReadLevel(); }, {"P", "t\r", "qs\r"}},
        {"code", [&] { return m_password.ReadCode(2142); }, {"P", "t\r", "qe\r"}},
        {"old code", [&] { return m_password.ReadCode(2141); }, {"P", "t\r", "e:104\r"}},
    };
    for (const auto& operation : operations) {
        for (qsizetype lives = 0; lives < operation.commands.size(); ++lives) {
            Ui.Messages.clear();
            Time.Pauses.clear();
            Line->Commands.clear();
            Line->DiesAfter = lives;
            const TControllerPassword::Result result = operation.run();
            const std::string step = std::string(operation.name) + " dead after " + std::to_string(lives);
            // Only the commands carried before the line died are recorded, and no closing "Q"
            // follows.
            EXPECT_EQ(Line->Commands, operation.commands.mid(0, lives)) << step;
            EXPECT_TRUE(result.Sent) << step;
            EXPECT_TRUE(result.Failed) << step;
            EXPECT_TRUE(result.Shown.isEmpty()) << step;
            ASSERT_EQ(Ui.Texts(), QStringList{"Transfer error"}) << step;
            EXPECT_EQ(Ui.Messages.front().Caption, "Error");
            EXPECT_TRUE(PausesOf(1000).empty()) << step; // no pause for a controller that is gone
            EXPECT_FALSE(PortInUse());
        }
    }
}

// A cancelled port choice (-1) stops every operation before it sends anything, and none of them
// shows a message.
TEST_F(PasswordOnSimulatorTest, EveryOperationGivesItsPortBackWhenTheUserCancelsThePort) {
    Ui.PortChoice = -1;
    bool closes = false;
    EXPECT_FALSE(m_password.Login("1234").Sent);
    EXPECT_FALSE(m_password.Logout().Sent);
    EXPECT_FALSE(m_password.Change("1234", "1111", "1111", closes).Sent);
    EXPECT_TRUE(closes); // well-formed: the dialog closes even without a port
    EXPECT_FALSE(m_password.ReadLevel().Sent);
    EXPECT_FALSE(m_password.ReadCode(2141).Sent);
    EXPECT_TRUE(Line->Commands.isEmpty());
    EXPECT_TRUE(Ui.Messages.empty());
}

} // namespace
