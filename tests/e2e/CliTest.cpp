/*
 * End-to-end tests that start the built torvex program as a child process and check its exit code,
 * its standard output and error, and the files it leaves behind. The fixture gives each test a
 * fresh TempTree as home and configuration folder, and tests that need a controller start a
 * SimulatorProcess and pass its device with --port. Exit codes seen here are 0 for success, 1 for
 * a failure, 2 for a usage error and 130 after an interrupt. A few tests bypass Run: to keep the
 * program running while a signal is sent, or to pass raw bytes through a shell.
 */
#include "SimulatorProcess.h"
#include "SmallDisk.h"
#include "TableFiles.h"
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both outputs are decoded as UTF-8, so byte-exact checks must read the process directly.
struct Result {
    int exitCode;
    QString out;
    QString err;
};

// Runs the real torvex with a home of its own, so nothing of the machine's user leaks in.
class CliTest : public ::testing::Test {
protected:
    // Copies the caller's environment and overrides only HOME and XDG_CONFIG_HOME. The wait uses
    // EXPECT rather than ASSERT, so a hang of 30 s is reported while the test goes on with
    // whatever was read.
    Result Run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.Path());
        environment.insert("XDG_CONFIG_HOME", m_home.Path(".config"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TORVEX_BIN_DIR "/torvex"), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // Relative to the temporary home; tests write a [Ports] section here before a run to choose
    // which devices are listed.
    QString UserConfig() const { return "Documents/Faldmark/WinTorvex32/WinTorvex32.config"; }

    // Made again for each test, because the fixture is created anew for every TEST_F.
    TempTree m_home;
};

// --help must mention the ports and text commands, and --version must print exactly the name and
// version followed by a newline.
TEST_F(CliTest, HelpAndVersion) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("ports")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("text N")) << help.out.toStdString();
    const Result version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "torvex 1.45\n");
    // The other two programs answer it as well, the window program without a display.
    for (const QString program : {"torvex-sim", "WinTorvex32"}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With DISPLAY and QT_QPA_PLATFORM removed, the window program has to answer --version
        // before it needs a display.
        environment.remove("DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(environment);
        process.start(TORVEX_BIN_DIR "/" + program, {"--version"});
        ASSERT_TRUE(process.waitForFinished(10000)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
        EXPECT_EQ(process.readAllStandardOutput(), program.toUtf8() + " 1.45\n");
    }
}

// Each case must exit with 2, print nothing to stdout and put exactly one line on stderr starting
// "torvex: ". The cases cover a missing command, unknown options and commands, missing or extra
// arguments, numbers out of range or not numbers, and options without their values.
TEST_F(CliTest, UsageErrorsExitTwoWithOneLine) {
    const QStringList cases[] = {{},
                                 {"--bogus"},
                                 {"frobnicate"},
                                 {"text"},
                                 {"text", "abc"},
                                 {"text", "331"},
                                 {"text", "1", "2"},
                                 {"--language", "10", "text", "4"},
                                 {"--language"},
                                 {"--workdir"},
                                 {"ports", "extra"},
                                 {"metadata"},
                                 {"metadata", "--family", "tkx2"},
                                 {"sets", "--family"},
                                 {"send"},
                                 {"send", "load-everything"},
                                 {"identify", "now"},
                                 {"--reply-timeout", "0", "identify"},
                                 {"--pause-sending", "yes", "identify"},
                                 {"read"},
                                 {"read", "--family", "tkx", "--out", "x.dat"},
                                 {"write", "--family", "tkx"},
                                 {"write", "--family", "tkx", "--file", "a.set", "--name", "b"},
                                 {"export", "--family", "tkx", "file.SET"},
                                 {"import", "--family", "tkx", "file.txt"},
                                 {"--eeprom-delay", "-5", "sets", "--family", "tkx"},
                                 {"factory-check"},
                                 {"factory-send", "a.fact", "b.fact"},
                                 {"diff", "--family", "tkx"},
                                 {"diff", "--family", "tkx", "--name", "a", "--port"},
                                 {"logbook", "extra"},
                                 {"logbook", "--csv"}};
    for (const QStringList& arguments : cases) {
        const Result result = Run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.startsWith("torvex: ")) << result.err.toStdString();
        // One newline in all means a single line, ended by its newline.
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

// text N prints record N in the language chosen by --language N or --language=N. Without the
// option, record 4 comes out as "Language".
TEST_F(CliTest, TextPrintsARecordInTheChosenLanguage) {
    const QString work = m_home.Path("work");
    struct Case {
        QStringList arguments;
        QString expected;
    } cases[] = {
        {{"--language", "1", "text", "317"}, "Englisch (US amerik. Einheiten\n"},
        {{"--language=7", "text", "4"}, QString::fromUtf8("語言\n")},
        {{"--language", "102", "text", "310"}, " not found!\nShould it be created?\n"},
        {{"--language", "9", "text", "4"}, QString::fromUtf8("语言\n")},
        {{"--language", "6", "text", "4"}, QString::fromUtf8("Język\n")},
        {{"text", "4"}, "Language\n"},
    };
    for (const Case& c : cases) {
        // --workdir is put first so that each run's database is made inside the temporary home.
        const Result result = Run(QStringList({"--workdir", work}) + c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, c.expected) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.err, "");
    }
    // The first start made the per-user configuration from the template beside the program.
    EXPECT_TRUE(m_home.Read(UserConfig()).contains("[Delays]"));
    EXPECT_TRUE(QFileInfo(work + "/1.45/DataBase").isDir());
}

// metadata prints one row per parameter, with eight tab-separated cells, the family in the first.
// The family is accepted in either letter case and in both --family forms.
TEST_F(CliTest, MetadataAndSetsComeFromTheDatabaseOfTheWorkingDirectory) {
    const QString work = m_home.Path("work");
    const Result tkx = Run({"--workdir", work, "metadata", "--family", "tkx"});
    ASSERT_EQ(tkx.exitCode, 0) << tkx.err.toStdString();
    const QStringList rows = tkx.out.trimmed().split('\n');
    EXPECT_EQ(rows.size(), 56);
    for (const QString& row : rows) {
        const QStringList cells = row.split('\t');
        ASSERT_EQ(cells.size(), 8) << row.toStdString();
        EXPECT_EQ(cells[0], "TKX");
    }
    const Result vf = Run({"--workdir", work, "metadata", "--family=VF-TKX"});
    EXPECT_EQ(vf.out.trimmed().split('\n').size(), 70);
    EXPECT_TRUE(vf.out.startsWith("ITKX\t"));

    // A new database holds no sets: exit 0 and nothing printed.
    const Result empty = Run({"--workdir", work, "sets", "--family", "tkx"});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
    // Two rows inserted straight into the table file. sets prints each id and name, ordered by
    // name without regard to case, so "Shaft A" (id 2) comes before "shaft b" (id 1).
    ExecOnTableFile(work + "/1.45/DataBase/Tkx.DB", "INSERT INTO Tkx (Name) VALUES ('shaft b'), ('Shaft A')");
    const Result sets = Run({"--workdir", work, "sets", "--family", "tkx"});
    EXPECT_EQ(sets.out, "2\tShaft A\n1\tshaft b\n");
}

// A database file of 100 bytes of 'x' must give exit 1 and a message naming the file, and the
// file's bytes must be left exactly as they were.
TEST_F(CliTest, ABrokenDatabaseIsReportedAndNothingIsReplaced) {
    const QString work = m_home.Path("work");
    const QByteArray garbage(100, 'x');
    const QString broken = m_home.Write("work/1.45/DataBase/Itkx.DB", garbage);
    const Result result = Run({"--workdir", work, "sets", "--family", "vf-tkx"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith("Error: Error Open File : \n..")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(broken)) << result.err.toStdString();
    EXPECT_EQ(m_home.Read(broken), garbage);
}

// An adapter named by its link in serial/by-id is listed by that name with its device beside it,
// and the name is what a command takes.
TEST_F(CliTest, PortsListAnAdapterByItsStableNameWithItsDeviceBeside) {
    // The link lives under the temporary home and points at the simulator's device, and the
    // configuration lists only the link.
    SimulatorProcess controller({"--family", "TKX", "--software", "2220"});
    ASSERT_FALSE(controller.Device().isEmpty());
    QDir().mkpath(m_home.Path("serial/by-id"));
    const QString stable = m_home.Path("serial/by-id/usb-Lift_Adapter_A10K-if00-port0");
    ASSERT_TRUE(QFile::link(controller.Device(), stable));
    m_home.Write(UserConfig(), "[Ports]\nDevices=" + stable.toUtf8() + "\n");

    const Result listed = Run({"--workdir", m_home.Path("work"), "ports"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QString device = QFileInfo(controller.Device()).fileName();
    // The line shows the link's path, then the device's file name in parentheses, a tab and the
    // state.
    EXPECT_TRUE(listed.out.split('\n').contains(stable + " (" + device + ")\tavailable")) << listed.out.toStdString();
    // The same link path is accepted by --port and leads to the controller.
    const Result identify = Run({"--workdir", m_home.Path("work"), "--port", stable, "identify"});
    EXPECT_EQ(identify.exitCode, 0) << identify.err.toStdString();
    EXPECT_TRUE(identify.out.contains("Controller type: TKX")) << identify.out.toStdString();
}

// Every device with its state, and a port that will not open says why: held by which program.
TEST_F(CliTest, PortsListEveryDeviceWithItsStateAndABusyOneNamesItsHolder) {
    // openpty provides a real terminal device. The slave end is closed at once while the master
    // stays open, so the name can still be opened. The configuration lists it and a path that does
    // not exist, separated by ';'.
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    const QString device = QString::fromLocal8Bit(name);
    m_home.Write(UserConfig(), "[Ports]\nDevices=" + device.toUtf8() + ";/dev/no-such-tty\n");

    const QStringList arguments{"--workdir", m_home.Path("work"), "ports"};
    const Result free = Run(arguments);
    EXPECT_EQ(free.exitCode, 0) << free.err.toStdString();
    const QStringList freeLines = free.out.split('\n');
    EXPECT_TRUE(freeLines.contains(device + "\tavailable")) << free.out.toStdString();
    EXPECT_TRUE(freeLines.contains("/dev/no-such-tty\tmissing\tthe device is missing (is the adapter plugged in?)"))
        << free.out.toStdString();

    // The test itself holds the port, so the holder named must be this test program with its own
    // pid.
    QSerialPort holder(device);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    const QString heldBy = QString("it is held by e2e_tests (pid %1)").arg(::getpid());
    const Result held = Run(arguments);
    EXPECT_EQ(held.exitCode, 0);
    EXPECT_TRUE(held.out.split('\n').contains(device + "\tbusy\t" + heldBy)) << held.out.toStdString();
    // A command on the busy port fails with exit 1 and one line giving the same reason the listing
    // showed.
    const Result identify = Run({"--workdir", m_home.Path("work"), "--port", device, "identify"});
    EXPECT_EQ(identify.exitCode, 1);
    EXPECT_EQ(identify.err, "torvex: " + device + " cannot be opened: " + heldBy + "\n");
    holder.close();
    ::close(master);
}

// The simulator's software number 2142 must come out as version 2.142.
TEST_F(CliTest, IdentifyAndSendTalkToTheSimulatedController) {
    SimulatorProcess simulator({"--family", "VF-TKX", "--software", "2142"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    const QStringList common{"--workdir", m_home.Path("work"), "--port", simulator.Device(), "--reply-timeout", "150"};

    const Result identify = Run(common + QStringList{"identify"});
    EXPECT_EQ(identify.exitCode, 0) << identify.err.toStdString();
    EXPECT_EQ(identify.out, "Controller type: VF-TKX\nSoftware version: 2.142\n");

    // --pause-sending 0 lets reset-errors run without a pause; the simulator's log must then show
    // all three lines it received, with the carriage return written as \r.
    const Result reset = Run(common + QStringList{"--pause-sending", "0", "send", "reset-errors"});
    EXPECT_EQ(reset.exitCode, 0) << reset.err.toStdString();
    const QString log = simulator.LogWith({"received T\\r", "received C\\r", "received Q"});
    EXPECT_TRUE(log.contains("received T\\r")) << log.toStdString();
    EXPECT_TRUE(log.contains("received C\\r")) << log.toStdString();
    EXPECT_TRUE(log.contains("received Q")) << log.toStdString();
}

// Three ways of having no controller: no --port at all, a device that does not exist, and a line
// where nothing answers. Each gives exit 1 with its own reason.
TEST_F(CliTest, ControllerCommandsWithoutAControllerSayWhy) {
    const QStringList work{"--workdir", m_home.Path("work")};
    const Result noPort = Run(work + QStringList{"send", "reset-errors"});
    EXPECT_EQ(noPort.exitCode, 1);
    EXPECT_TRUE(noPort.err.contains("use --port DEVICE")) << noPort.err.toStdString();

    const Result missing = Run(work + QStringList{"--port", "/dev/no-such-tty", "identify"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("/dev/no-such-tty cannot be opened")) << missing.err.toStdString();

    // A line with nothing on the other end: the program waits its timeouts and says so.
    SimulatorProcess silent({"--fault", "silence"});
    // A short --reply-timeout keeps the wait on the silent line brief.
    const Result quiet = Run(work + QStringList{"--port", silent.Device(), "--reply-timeout", "100", "identify"});
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_TRUE(quiet.err.contains("no controller answered")) << quiet.err.toStdString();
}

// A round trip: read a set into a file, change one value while keeping its padded column and CRLF
// ending, write the file back, then read it again and find the new value.
TEST_F(CliTest, ReadExportChangeWriteBackAndReadAgain) {
    SimulatorProcess simulator({"--family", "TKX", "--software", "2220"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    const QStringList common{"--workdir", m_home.Path("work"), "--port", simulator.Device(), "--reply-timeout",
                             "150",       "--eeprom-delay",    "0"};
    const QString first = m_home.Path("first.set");
    const Result read = Run(common + QStringList{"read", "--family", "tkx", "--out", first});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_TRUE(read.out.startsWith("Connected controller: TKX  ( Software version: 2.220 )"))
        << read.out.toStdString();
    QByteArray file = m_home.Read(first);
    ASSERT_TRUE(file.contains("\tFastUp\t    8.00\r\n")) << file.constData();

    file.replace("\tFastUp\t    8.00\r\n", "\tFastUp\t    6.55\r\n");
    const QString changed = m_home.Write("changed.set", file);
    const Result write = Run(common + QStringList{"write", "--family", "tkx", "--file", changed});
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
    // The simulator's log must show the received t\r line after the write.
    EXPECT_TRUE(simulator.LogWith({"received t\\r"}).contains("received t\\r"));

    const QString second = m_home.Path("second.set");
    const Result again = Run(common + QStringList{"read", "--family", "tkx", "--out", second});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(m_home.Read(second).contains("\tFastUp\t    6.55\r\n"));

    // Two sets read, none left over from the write; the all-sets file holds both.
    const Result sets = Run({"--workdir", m_home.Path("work"), "sets", "--family", "tkx"});
    // Each read stored one set, so the list has two lines; the export's file has the "9999\t"
    // marker twice, once for each set.
    EXPECT_EQ(sets.out.count('\n'), 2) << sets.out.toStdString();
    const QString all = m_home.Path("all.prm");
    EXPECT_EQ(Run({"--workdir", m_home.Path("work"), "export", "--family", "tkx", all}).exitCode, 0);
    EXPECT_EQ(m_home.Read(all).count("9999\t"), 2);
    // A set file read from a TKX controller is refused when imported as VF-TKX, with exit 1 and a
    // message naming the file.
    const Result imported = Run({"--workdir", m_home.Path("work"), "import", "--family", "vf-tkx", first});
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_TRUE(imported.err.contains("Wrong type of parameter-set \nin file : " + first))
        << imported.err.toStdString();
}

// The database is created first while there is room; FillLeaving then uses up the rest of the
// space, so the read fails with the database's disk-full message rather than a transfer error.
// After the filler is removed the set list is still empty, so nothing was stored.
TEST_F(CliTest, AReadIntoAFullDatabaseSaysSoAndStoresNothing) {
    const SmallDisk disk(m_home.Path("disk"), 8192);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no right to mount a small file system here";
    }
    const QString work = m_home.Path("disk/work");
    ASSERT_EQ(Run({"--workdir", work, "sets", "--family", "tkx"}).exitCode, 0);
    ASSERT_TRUE(disk.FillLeaving("filler", 0));
    SimulatorProcess simulator({"--family", "TKX", "--software", "2220"});
    const Result read = Run({"--workdir", work, "--port", simulator.Device(), "--reply-timeout", "1000", "read",
                             "--family", "tkx", "--out", m_home.Path("read.set")});
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_TRUE(read.err.contains("database or disk is full")) << read.err.toStdString();
    EXPECT_FALSE(read.err.contains("Transfer error")) << read.err.toStdString();
    QFile::remove(m_home.Path("disk/filler"));
    EXPECT_EQ(Run({"--workdir", work, "sets", "--family", "tkx"}).out, "");
}

// Ctrl+C stops a write between two parameters: the session ends as after a whole write, and what
// was sent is told.
TEST_F(CliTest, CtrlCStopsAWriteBetweenTwoParameters) {
    SimulatorProcess simulator({"--family", "TKX", "--software", "2220"});
    ASSERT_FALSE(simulator.Device().isEmpty());
    // An EEPROM delay of 100 slows the write down enough to interrupt it partway through.
    const QStringList common{"--workdir", m_home.Path("work"), "--port", simulator.Device(), "--reply-timeout",
                             "150",       "--eeprom-delay",    "100"};
    const QString set = QStringLiteral(TORVEX_TEST_DATA "/lift-tkx-2220.set");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_home.Path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TORVEX_BIN_DIR "/torvex"),
                  common + QStringList{"write", "--family", "tkx", "--file", set, "--verify"});
    ASSERT_TRUE(process.waitForStarted());
    // Counts the parameters the simulator has received so far; the loop polls up to 1500 times
    // until at least four have arrived.
    const auto writes = [&] { return simulator.LogSoFar().count("torvex-sim: received E:"); };
    for (int i = 0; i < 1500 && writes() < 4; ++i) {
    }
    ASSERT_GE(writes(), 4);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000)) << "the stop was not taken";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // A normal exit with code 130 shows that the program caught the signal and ended by itself
    // instead of being killed by it.
    EXPECT_EQ(process.exitCode(), 130);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QStringList received = simulator.Log().split('\n').filter("torvex-sim: received");
    const qsizetype sent = received.filter("torvex-sim: received E:").size();
    // The number reported must match the E: lines the simulator received, and the last line
    // received must be Q, the same line that ends the reset-errors session above.
    EXPECT_EQ(err, QStringLiteral("torvex: stopped: %1 parameters sent, not read back\n").arg(sent));
    EXPECT_EQ(received.back(), QStringLiteral("torvex-sim: received Q"));
}

// A name that is not valid UTF-8 (from an old stick) is read and written under exactly that name, and
// messages show it as it is. QProcess passes UTF-8 only: the shell makes the bytes.
TEST_F(CliTest, AFileNameThatIsNotUtf8IsUsedAsItIs) {
    // torvexIn runs the program through sh -c, so printf can turn octal escapes into raw bytes
    // that QProcess cannot pass; exec makes the shell's exit code the program's own. The working
    // directory is the names folder, so relative names resolve there.
    QDir().mkpath(m_home.Path("names"));
    const QByteArray folder = QFile::encodeName(m_home.Path("names"));
    const auto torvexIn = [&](const QString& arguments) {
        QProcess process;
        process.setWorkingDirectory(m_home.Path("names"));
        process.start("sh",
                      {"-c", "exec " TORVEX_BIN_DIR "/torvex --workdir " + m_home.Path("work") + " " + arguments});
        EXPECT_TRUE(process.waitForFinished(30000));
        return std::tuple{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    };
    // readdir returns raw bytes; the list is sorted so that it can be compared with a fixed list.
    const auto names = [&] { // by the system's bytes: Qt leaves out what it cannot decode
        QByteArrayList found;
        DIR* listing = ::opendir(folder.constData());
        while (const dirent* entry = listing != nullptr ? ::readdir(listing) : nullptr) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                found << QByteArray(entry->d_name);
            }
        }
        if (listing != nullptr) {
            ::closedir(listing);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const QByteArray fact = "{TKX}\r\n1\r\n454\t254\t054\tVALVE_TYPE\t00003\r\n";
    const QByteArray factName = "v\xe9nt.fact";
    // The file is created through open with the name's raw bytes; O_EXCL makes the call fail if
    // the name already exists.
    const int fd = ::open((folder + '/' + factName).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, fact.constData(), size_t(fact.size())), fact.size());
    ::close(fd);

    // Read: relative and absolute, with the folder's name in it too.
    const auto [checked, checkOut, checkErr] = torvexIn("factory-check \"$(printf 'v\\351nt.fact')\"");
    EXPECT_EQ(checked, 0) << checkErr.constData();
    // Output must start with the name's own bytes, not a replacement for them.
    EXPECT_TRUE(checkOut.startsWith(factName + "\n")) << checkOut.constData();
    const auto [missing, missingOut, missingErr] = torvexIn("factory-check \"$(printf 'gon\\351.fact')\"");
    EXPECT_EQ(missing, 1);
    EXPECT_TRUE(missingErr.contains("gon\xe9.fact")) << missingErr.constData();

    // Written, and written over: one file under the name, no hidden name left behind.
    const QByteArray prm = "caf\xe9.prm";
    // Exporting twice to the same name tests both writing a new file and writing over an existing
    // one.
    for (int round = 0; round < 2; ++round) {
        const auto [exported, out, err] =
            torvexIn("export --family tkx \"$(printf '" + m_home.Path("names") + "/caf\\351.prm')\"");
        EXPECT_EQ(exported, 0) << err.constData();
    }
    // On failure the names are printed in hex, because their bytes may not print.
    EXPECT_EQ(names(), (QByteArrayList{prm, factName})) << names().join(" ").toHex().constData();
    struct stat info {};
    // The exported file exists under exactly that name and is not empty.
    EXPECT_EQ(::stat((folder + '/' + prm).constData(), &info), 0);
    EXPECT_GT(info.st_size, 0);
}

} // namespace
