/*
 * End-to-end tests that start the torvex binary as a child process, mostly against a
 * SimulatorProcess controller, and check its stdout, stderr and exit code for diff, write
 * --changed-only, logbook and a few logged commands. Each Run points HOME, XDG_CONFIG_HOME and
 * --workdir into the fixture's TempTree. Sets imported and logbook rows written by one Run are
 * therefore seen by later Runs in the same test. gtest builds a new fixture for each test, so each
 * test starts from an empty tree. Writes reduces a simulator log to its "received E:" lines, which
 * these tests count as parameter writes.
 */
#include "SimulatorProcess.h"
#include "TempTree.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Exit code and UTF-8 decoded standard output and standard error of one finished torvex run.
struct Result {
    int exitCode;
    QString out;
    QString err;
};

// Stored set used both as the source of the changed copy and as the unchanged side of comparisons.
const QString kLiftSet = QStringLiteral(TORVEX_TEST_DATA "/lift-tkx-2220.set");

// torvex against torvex-sim on a pty, with a home and a working directory of its own.
class CompareCliTest : public ::testing::Test {
protected:
    // Puts "--workdir" before the caller's arguments, so global options passed by a test still
    // come ahead of the command name.
    Result Run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.Path());
        environment.insert("XDG_CONFIG_HOME", m_home.Path(".config"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TORVEX_BIN_DIR "/torvex"),
                      QStringList{"--workdir", m_home.Path("work")} + arguments);
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void; a timeout is recorded and the result is still returned.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // The lift's set with three values changed: FastUp, SlowUp and AccelUp.
    QString ChangedSet() {
        QByteArray file = m_home.Read(kLiftSet);
        // Each pattern includes the tab, padding and CRLF of the stored line; QByteArray::replace
        // does nothing when there is no match, so a formatting mismatch shows up only as failing
        // diff expectations.
        file.replace("\tFastUp\t    8.00\r\n", "\tFastUp\t    6.55\r\n");
        file.replace("\tSlowUp\t    0.80\r\n", "\tSlowUp\t    0.90\r\n");
        file.replace("\tAccelUp\t    4.85\r\n", "\tAccelUp\t    1.50\r\n");
        return m_home.Write("changed.set", file);
    }
    // Example kept line: "torvex-sim: received E:015:00150\r"; every other log line is dropped.
    static QStringList Writes(const QString& log) { return log.split('\n').filter("torvex-sim: received E:"); }

    TempTree m_home;
};

// One tab-separated row per difference, ordered by parameter name: name, label, the reference
// value, the file's value, unit. Values lose their trailing zeros, so 8.00 prints as 8 and 1.50 as
// 1.5.
const QString kThreeDifferences = "AccelUp\tAcceleration UP\t4.85\t1.5\tV/s\n"
                                  "FastUp\tFast UP\t8\t6.55\tV\n"
                                  "SlowUp\tSlow UP\t0.8\t0.9\tV\n";

TEST_F(CompareCliTest, DiffPrintsOneLinePerDifferenceAgainstTheControllerOrAnotherSet) {
    SimulatorProcess simulator({"--family", "TKX", "--software", "2220"});
    // An empty device name means the simulator did not come up; stop here rather than run torvex
    // against nothing.
    ASSERT_FALSE(simulator.Device().isEmpty());
    const QString changed = ChangedSet();
    // The device may follow the command's own options, as the contract writes it.
    const Result controller =
        Run({"--reply-timeout", "150", "diff", "--family", "tkx", "--file", changed, "--port", simulator.Device()});
    EXPECT_EQ(controller.exitCode, 0) << controller.err.toStdString();
    EXPECT_EQ(controller.out, kThreeDifferences);
    // Only the end is checked because other stderr lines may come before the summary; 55 is the
    // total parameter count of the set.
    EXPECT_TRUE(controller.err.endsWith("3 of 55 parameters differ\n")) << controller.err.toStdString();
    // Comparing with the controller must only read it: not one write may reach the simulator.
    EXPECT_TRUE(Writes(simulator.Log()).isEmpty());

    // The file-against-file form needs no port; here stderr must hold the summary and nothing
    // else.
    const Result sets = Run({"diff", "--family", "tkx", "--file", changed, "--against-file", kLiftSet});
    EXPECT_EQ(sets.exitCode, 0) << sets.err.toStdString();
    EXPECT_EQ(sets.out, kThreeDifferences);
    EXPECT_EQ(sets.err, "3 of 55 parameters differ\n");

    // Stored sets by name, in psi: the pressure in the unit the windows show.
    QByteArray psi = m_home.Read(kLiftSet);
    // The pressure is changed in both of its entries, 12 to 15 and 174 to 218, and only the psi
    // row is expected in the output.
    psi.replace("\tOffsetSolUp\t   12.00\r\n", "\tOffsetSolUp\t   15.00\r\n");
    psi.replace("\tOffsetSolUpInPsi\t  174.00\r\n", "\tOffsetSolUpInPsi\t  218.00\r\n");
    // Renames the set in its header so the two imports are stored under different names, "high"
    // and "...".
    psi.replace("{TKX---}...", "{TKX---}high");
    ASSERT_EQ(Run({"import", "--family", "tkx", m_home.Write("high.set", psi)}).exitCode, 0);
    ASSERT_EQ(Run({"import", "--family", "tkx", kLiftSet}).exitCode, 0);
    // Both sides are looked up by name in the stored sets that the imports above put in the shared
    // workdir.
    const Result named =
        Run({"--language", "102", "diff", "--family", "tkx", "--name", "high", "--against-name", "..."});
    EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_EQ(named.out, "OffsetSolUpInPsi\tMin. pressure UP\t174\t218\tpsi\n");

    // Identical sets are no error: exit 0, no rows, and a count of 0.
    const Result same = Run({"diff", "--family", "tkx", "--file", kLiftSet, "--against-file", kLiftSet});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(same.err, "0 of 55 parameters differ\n");
}

// Usage mistakes exit 2: no source, two sources on one side, a .prm file, a surplus argument.
// Inputs that cannot be used exit 1: an unknown name, an unreadable set, and family vf-tkx given
// for this set.
TEST_F(CompareCliTest, DiffExitCodes) {
    const QString broken = m_home.Write("broken.set", "not a parameter set\r\n");
    struct Case {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"diff", "--family", "tkx"}, 2},
        {{"diff", "--family", "tkx", "--name", "a", "--file", "b.set"}, 2},
        {{"diff", "--family", "tkx", "--name", "a", "--against-name", "b", "--against-file", "c.set"}, 2},
        {{"diff", "--family", "tkx", "--file", "a.prm"}, 2},
        {{"diff", "--family", "tkx", "--name", "a", "surplus"}, 2},
        {{"diff", "--family", "tkx", "--name", "no such set", "--against-file", kLiftSet}, 1},
        {{"diff", "--family", "tkx", "--file", broken, "--against-file", kLiftSet}, 1},
        {{"diff", "--family", "vf-tkx", "--file", kLiftSet, "--against-file", kLiftSet}, 1},
    };
    for (const Case& c : cases) {
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << "\n"
                                               << result.err.toStdString();
        // No case may print a difference row, whatever its exit code.
        EXPECT_EQ(result.out, "");
    }
    // The read failed: a line with nothing on the other end, and a controller of the other family.
    SimulatorProcess silent({"--fault", "silence"});
    // A 100 ms reply timeout keeps the silent line from stalling the test.
    const Result quiet =
        Run({"--reply-timeout", "100", "diff", "--family", "tkx", "--file", kLiftSet, "--port", silent.Device()});
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_TRUE(quiet.err.contains("Transfer error")) << quiet.err.toStdString();
    SimulatorProcess vf({"--family", "VF-TKX", "--software", "2220"});
    const Result other =
        Run({"--reply-timeout", "150", "diff", "--family", "tkx", "--file", kLiftSet, "--port", vf.Device()});
    EXPECT_EQ(other.exitCode, 1);
    // The message names the family that actually answered.
    EXPECT_TRUE(other.err.contains("Wrong controller connected: VF-TKX")) << other.err.toStdString();
}

TEST_F(CompareCliTest, WriteChangedOnlySendsOnlyTheDifferingRowsAndLogsThem) {
    SimulatorProcess simulator({"--family", "TKX", "--software", "2220"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    // These options come before the command; an EEPROM delay of 0 keeps the write fast.
    const QStringList common{"--port", simulator.Device(), "--reply-timeout", "150", "--eeprom-delay", "0"};
    const QString changed = ChangedSet();
    const Result write =
        Run(common + QStringList{"write", "--family", "tkx", "--file", changed, "--changed-only", "--verify"});
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
    // Only the three rows that differ from the controller are sent.
    EXPECT_EQ(write.err, "Sent 3 of 55 parameters\n");
    // Values go out in hundredths over five digits, 1.50 as 00150 and 6.55 as 00655, in ascending
    // order of the three-digit field.
    EXPECT_EQ(Writes(simulator.LogWith({"received E:018:00090\\r"})),
              (QStringList{"torvex-sim: received E:015:00150\\r", "torvex-sim: received E:016:00655\\r",
                           "torvex-sim: received E:018:00090\\r"}));

    // The controller now holds the set: nothing is sent, not even command mode.
    const qsizetype before = simulator.Log().size();
    const Result again =
        Run(common + QStringList{"write", "--family", "tkx", "--file", changed, "--changed-only", "--verify"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.err, "Sent 0 of 55 parameters\n");
    const QString second = simulator.Log().mid(before);
    EXPECT_TRUE(Writes(second).isEmpty()) << second.toStdString();
    EXPECT_FALSE(second.contains("received t\\r")) << second.toStdString();

    const Result logbook = Run({"logbook"});
    EXPECT_EQ(logbook.exitCode, 0) << logbook.err.toStdString();
    const QStringList rows = logbook.out.split('\n', Qt::SkipEmptyParts);
    // Three rows, all from the first write; the second write sent nothing and logged nothing.
    ASSERT_EQ(rows.size(), 3) << logbook.out.toStdString();
    // Row: timestamp, TKX, nine-digit serial, action "write changed", field, old value, new value,
    // outcome "verified" because of --verify.
    const QRegularExpression row("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\tTKX\t(\\d{9})\twrite "
                                 "changed\t(\\w+)\t([^\t]*)\t([^\t]*)\tverified$");
    QStringList fields;
    QString serial;
    for (const QString& line : rows) {
        const auto match = row.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        // All rows come from the same controller, so the serial of any row will do.
        serial = match.captured(1);
        fields << match.captured(2) + ":" + match.captured(3) + ">" + match.captured(4);
    }
    EXPECT_EQ(fields, (QStringList{"AccelUp:4.85>1.5", "FastUp:8>6.55", "SlowUp:0.8>0.9"}));
    // Filtering by this serial keeps every row; an unknown serial gives none.
    EXPECT_EQ(Run({"logbook", "--serial", serial}).out, logbook.out);
    EXPECT_EQ(Run({"logbook", "--serial", "000000001"}).out, "");
    const Result csv = Run({"logbook", "--csv", m_home.Path("logbook.csv")});
    EXPECT_EQ(csv.exitCode, 0);
    const QList<QByteArray> csvLines = m_home.Read("logbook.csv").split('\n');
    // The CSV ends lines with CRLF, so splitting on '\n' leaves a '\r' at the end of each line.
    EXPECT_EQ(csvLines.value(0), "TIME,TYPE,SERIAL,ACTION,FIELD,BEFORE,AFTER,OUTCOME\r");
    EXPECT_TRUE(csvLines.value(1).endsWith(",TKX," + serial.toUtf8() + ",write changed,AccelUp,4.85,1.5,verified\r"))
        << csvLines.value(1).constData();
}

// A line that loses bytes damages the dump: a value cut short or an entry gone must neither
// show as a difference nor make a changed-only write send anything. The simulator holds the
// lift's own set, so either the command fails or it finds nothing.
TEST_F(CompareCliTest, ADumpDamagedOnTheLineShowsNoFalseDifferencesAndSendsNothing) {
    // A fresh simulator for each --drop-char setting, so the log checked below belongs to that
    // setting alone.
    for (const char* every : {"211", "503", "1009"}) {
        SimulatorProcess simulator({"--family", "TKX", "--software", "2220", "--drop-char", every});
        ASSERT_FALSE(simulator.Device().isEmpty());
        const QStringList line{"--port", simulator.Device(), "--reply-timeout", "150", "--eeprom-delay", "0"};
        // Two rounds each, so the damage lands at different points of the dump.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Result diff = Run(line + QStringList{"diff", "--family", "tkx", "--file", kLiftSet});
            EXPECT_TRUE(diff.exitCode == 1 || (diff.exitCode == 0 && diff.out.isEmpty()))
                << every << ": " << diff.exitCode << "\n"
                << diff.out.toStdString() << diff.err.toStdString();
            const Result write =
                Run(line + QStringList{"write", "--family", "tkx", "--file", kLiftSet, "--changed-only"});
            // Either the write fails or it reports that nothing was sent.
            EXPECT_TRUE(write.exitCode == 1 || write.err.endsWith("Sent 0 of 55 parameters\n"))
                << every << ": " << write.exitCode << "\n"
                << write.err.toStdString();
        }
        EXPECT_TRUE(Writes(simulator.Log()).isEmpty()) << every << "\n" << simulator.Log().toStdString();
    }
    // Nothing was sent in any round, so no row may have been logged.
    EXPECT_EQ(Run({"logbook"}).out, "");
}

// The controller dies in the middle of a whole write: what reached the line is logged as sent,
// everything after it as not sent.
TEST_F(CompareCliTest, AWriteCutByADeadControllerLogsWhatWasSentAndWhatWasNot) {
    auto simulator = std::make_unique<SimulatorProcess>(QStringList{"--family", "TKX", "--software", "2220"});
    ASSERT_FALSE(simulator->Device().isEmpty());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_home.Path());
    environment.insert("XDG_CONFIG_HOME", m_home.Path(".config"));
    process.setProcessEnvironment(environment);
    // Started by hand instead of Run because the controller must be killed while torvex is still
    // writing. The EEPROM delay of 100 slows the write so the kill lands in its middle. Without
    // --changed-only every parameter is written.
    process.start(QStringLiteral(TORVEX_BIN_DIR "/torvex"),
                  {"--workdir", m_home.Path("work"), "--port", simulator->Device(), "--reply-timeout", "150",
                   "--eeprom-delay", "100", "write", "--family", "tkx", "--file", kLiftSet});
    ASSERT_TRUE(process.waitForStarted());
    // Busy-polls the log, bounded at 3000 reads, until six writes have arrived.
    for (int i = 0; i < 3000 && Writes(simulator->LogSoFar()).size() < 6; ++i) {
    }
    simulator->Kill();
    // Counted after the kill: exactly the writes that reached the controller.
    const qsizetype received = Writes(simulator->LogSoFar()).size();
    ASSERT_GE(received, 6);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);

    const Result logbook = Run({"logbook"});
    ASSERT_EQ(logbook.exitCode, 0) << logbook.err.toStdString();
    const QStringList rows = logbook.out.split('\n', Qt::SkipEmptyParts);
    // Rows of a whole write: action "write", the field, an empty old-value column, the value, and
    // "sent" or "not sent".
    const qsizetype sent = rows.filter(QRegularExpression("\twrite\t\\w+\t\t[^\t]*\tsent$")).size();
    const qsizetype notSent = rows.filter(QRegularExpression("\twrite\t\\w+\t\t[^\t]*\tnot sent$")).size();
    // A command may be on its way when the controller dies: it left the PC, so it counts as sent.
    EXPECT_GE(sent, received);
    // At most one command beyond what the simulator logged, the one still on its way.
    EXPECT_LE(sent, received + 1);
    EXPECT_GT(notSent, 0);
    // Every row must carry one of the two outcomes.
    EXPECT_EQ(sent + notSent, rows.size()) << logbook.out.toStdString();
    EXPECT_TRUE(rows.last().endsWith("\tnot sent")) << rows.last().toStdString();
}

TEST_F(CompareCliTest, PasswordChangeZeroPointAndFactorySendAreLoggedNewestFirst) {
    // The simulator is protected by code 1234, so the login must come before the other commands.
    SimulatorProcess simulator({"--family", "TKX", "--software", "2220", "--password", "1234"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    const QStringList line{"--port", simulator.Device(), "--reply-timeout", "150", "--eeprom-delay", "0"};
    ASSERT_EQ(Run(line + QStringList{"password", "login", "--code", "1234"}).exitCode, 0);
    // The zero point waits a twentieth of the reply timeout per character: 200 ms, room for a busy machine.
    const QStringList zeroPointLine{"--port", simulator.Device(), "--reply-timeout", "4000"};
    EXPECT_EQ(Run(zeroPointLine + QStringList{"zero-point", "--count", "1"}).exitCode, 0);
    // Two-row factory file: a {TKX} header, the row count, and tab-separated rows ending in a name
    // and a five-digit value.
    const QString fact = m_home.Write("two.fact", "{TKX}\r\n2\r\n454\t254\t054\tVALVE_TYPE\t00003\r\n"
                                                  "501\t301\t101\tCHECK_NO_1\t02417\r\n");
    const Result sent = Run(line + QStringList{"factory-send", fact});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    // Changed last, so it must head the logbook, which lists the newest row first.
    EXPECT_EQ(Run(line + QStringList{"password", "change", "--current", "1234", "--new", "0815"}).exitCode, 0);

    const Result logbook = Run({"logbook"});
    ASSERT_EQ(logbook.exitCode, 0) << logbook.err.toStdString();
    QStringList rows = logbook.out.split('\n', Qt::SkipEmptyParts);
    for (QString& row : rows) {
        // Drops the leading timestamp so the rows can be compared exactly.
        row = row.section('\t', 1); // the time
    }
    // Newest first: password change, both factory rows, then the zero point. Factory values lose
    // their leading zeros (00003 logs as 3). The password and zero-point rows carry no type, and
    // the zero-point row has no outcome.
    EXPECT_EQ(rows, (QStringList{"\t\tpassword change\t\t\t\tsent", "TKX\t\tfactory send\tVALVE_TYPE\t\t3\tverified",
                                 "TKX\t\tfactory send\tCHECK_NO_1\t\t2417\tverified", "\t\tzero point\t\t\t\t"}));
    // The codes never reach the logbook.
    EXPECT_FALSE(logbook.out.contains("0815"));
}

} // namespace
