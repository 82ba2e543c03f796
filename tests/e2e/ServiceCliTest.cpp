/*
 * Runs the torvex command-line binary as a child process against the simulator's pseudo-terminal.
 * HOME and XDG_CONFIG_HOME point into a temporary tree, so each test starts from an empty home.
 * Run collects the exit code and both output streams, and On supplies the work directory, port and
 * reply timeout that go before a subcommand. Usage errors are expected to exit with 2, refusals by
 * the controller or a missing port with 1, and successes with 0; some tests also read the
 * simulator's log for the requests it received.
 */
#include "SimulatorProcess.h"
#include "TempTree.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Both streams are decoded from UTF-8 only after the process has ended.
struct Result {
    int exitCode;
    QString out;
    QString err;
};

// The real torvex against the simulator on its pty, with a home of its own.
class ServiceCliTest : public ::testing::Test {
protected:
    // The environment is a copy of the system one with only the two home variables replaced. If
    // the 60 s wait times out, the test fails, but whatever was read so far is still returned.
    Result Run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.Path());
        environment.insert("XDG_CONFIG_HOME", m_home.Path(".config"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TORVEX_BIN_DIR "/torvex"), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // A short reply timeout keeps the many sessions quick. The zero point waits a twentieth of it per
    // character, which a machine running the sanitized suite side by side can miss: it gets 200 ms.
    QStringList On(const SimulatorProcess& simulator, int replyTimeoutMs = 150) const {
        // The work directory lies inside the temporary home, so each test gets a fresh one.
        return {"--workdir",        m_home.Path("work"), "--port",
                simulator.Device(), "--reply-timeout",   QString::number(replyTimeoutMs)};
    }

    TempTree m_home;
};

TEST_F(ServiceCliTest, UsageErrors) {
    // None of these cases passes --port. They still expect 2, not the 1 that a missing port gives
    // at the end of the next test, so the arguments are checked before any port is needed.
    const QStringList cases[] = {{"password"},
                                 {"password", "open"},
                                 {"password", "login"},
                                 {"password", "login", "1234"},
                                 {"password", "change", "--current", "1234"},
                                 {"password", "level", "--code", "1"},
                                 {"zero-point", "--count", "0"},
                                 {"zero-point", "--interval", "soon"},
                                 {"led", "up"},
                                 {"led", "left", "on"},
                                 {"led", "up", "dim"},
                                 {"relay"},
                                 {"segments", "half"},
                                 {"query", "pressure"}};
    for (const QStringList& arguments : cases) {
        const Result result = Run(arguments);
        // The joined arguments name the failing case in the message.
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.startsWith("torvex: ")) << result.err.toStdString();
    }
}

TEST_F(ServiceCliTest, LoginChangeLoginAgainAndReadLevelAndCode) {
    // An empty Device means the simulator did not start, and every later Run would have no port.
    SimulatorProcess simulator({"--software", "2142", "--password", "1234"});
    ASSERT_FALSE(simulator.Device().isEmpty());

    const Result wrong = Run(On(simulator) + QStringList{"password", "login", "--code", "9999"});
    EXPECT_EQ(wrong.exitCode, 1);
    // On a refused login, stderr carries only the message and the exit code is 1.
    EXPECT_EQ(wrong.err, "Error: Password (Pelvor): not correct\n");

    // Locked after the wrong password, the controller answers "Not allowed": no code, not an empty one.
    const Result locked = Run(On(simulator) + QStringList{"password", "code"});
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_TRUE(locked.out.isEmpty()) << locked.out.toStdString();
    EXPECT_EQ(locked.err, "Password code: Password code (Pelvor): \n\nUnknown\n");

    const Result login = Run(On(simulator) + QStringList{"password", "login", "--code", "1234"});
    EXPECT_EQ(login.exitCode, 0) << login.err.toStdString();
    EXPECT_EQ(login.err, "Password (Pelvor): Logged in: the controller accepted the password.\n");

    // A change needs the current code; the login that follows proves the new one is in force.
    const Result change = Run(On(simulator) + QStringList{"password", "change", "--current", "1234", "--new", "0815"});
    EXPECT_EQ(change.exitCode, 0) << change.err.toStdString();
    EXPECT_EQ(change.err, "Password (Pelvor): Password changed: the controller accepted the new password.\n");

    const Result again = Run(On(simulator) + QStringList{"password", "login", "--code", "0815"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();

    // stdout carries only the bare value, while stderr repeats the whole reply with its heading.
    const Result level = Run(On(simulator) + QStringList{"password", "level"});
    EXPECT_EQ(level.exitCode, 0);
    EXPECT_EQ(level.out, "2\n");
    EXPECT_EQ(level.err, "Password level: Password level (Pelvor): \n\n2\n");

    const Result code = Run(On(simulator) + QStringList{"password", "code"});
    EXPECT_EQ(code.exitCode, 0);
    EXPECT_EQ(code.out, "0815\n");

    // The log records a carriage return as a literal backslash-r, hence the escaped text.
    const QString log = simulator.LogWith({"received qc:0815\\r", "received qe\\r"});
    EXPECT_TRUE(log.contains("received qc:0815\\r")) << log.toStdString();
    EXPECT_TRUE(log.contains("received qe\\r"));
}

TEST_F(ServiceCliTest, ZeroPointReadingsAndAnLedSwitchedOnAndOff) {
    SimulatorProcess simulator({"--software", "2107"});
    ASSERT_FALSE(simulator.Device().isEmpty());

    // With no count given, the output has a heading plus ten readings, and the simulator sees ten
    // "j" requests.
    const Result zero = Run(On(simulator, 4000) + QStringList{"zero-point"});
    EXPECT_EQ(zero.exitCode, 0) << zero.err.toStdString();
    QStringList lines = zero.out.split('\n');
    // Splitting at the final newline leaves one empty last element; it is removed here.
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.size(), 11) << zero.out.toStdString();
    EXPECT_EQ(lines.takeFirst(), "Zero-Point (Software version: 2.107)");
    // Each reading must look like "+ 1.2dd V".
    const QRegularExpression reading(R"(^\+ 1\.2\d\d V$)");
    for (const QString& line : lines) {
        EXPECT_TRUE(reading.match(line).hasMatch()) << line.toStdString();
    }
    EXPECT_EQ(simulator.Log().count("received j"), 10);

    // Switching on sends "LS" and switching off sends "lS"; the assertions below check that the
    // simulator logs each one after receiving it.
    EXPECT_EQ(Run(On(simulator) + QStringList{"led", "up", "on"}).exitCode, 0);
    EXPECT_EQ(Run(On(simulator) + QStringList{"led", "up", "off"}).exitCode, 0);
    const QString log = simulator.LogWith({"torvex-sim: Up LED on", "torvex-sim: Up LED off"});
    EXPECT_TRUE(log.contains("received LS\\r\ntorvex-sim: Up LED on")) << log.toStdString();
    EXPECT_TRUE(log.contains("received lS\\r\ntorvex-sim: Up LED off"));

    const Result type = Run(On(simulator) + QStringList{"query", "controller-type"});
    EXPECT_EQ(type.out, "TKX\n");

    // Even a valid count of 1 fails without --port, and the message names the option to add.
    const Result noPort = Run({"--workdir", m_home.Path("work"), "zero-point", "--count", "1"});
    EXPECT_EQ(noPort.exitCode, 1);
    EXPECT_TRUE(noPort.err.contains("use --port DEVICE")) << noPort.err.toStdString();
}

} // namespace
