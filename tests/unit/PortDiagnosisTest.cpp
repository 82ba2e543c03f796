#include "core/link/PortDiagnosis.h"
#include "core/app/ControllerCommands.h"
#include "core/app/TConfiguration.h"
#include "core/link/PortProbe.h"

#include "ManualClock.h"
#include "RecordingFeedback.h"
#include "TempTree.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A pty of its own, free until the test opens it.
struct Pty {
    Pty() {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            ::close(slave);
            device = QString::fromLocal8Bit(name);
        }
    }
    ~Pty() { ::close(master); }
    int master = -1;
    int slave = -1;
    QString device;
};

TEST(PortDiagnosis, EachReasonIsToldSoThatTheRightProblemIsLookedFor) {
    Pty pty;
    ASSERT_FALSE(pty.device.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pty.device).constData(), &info), 0);
    const group* owner = ::getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    const QString ownerGroup = QString::fromLocal8Bit(owner->gr_name);

    const TPortDiagnosis missing = PortDiagnosis::Diagnose(QStringLiteral("/dev/no-such-tty"));
    EXPECT_EQ(missing.StateWord(), "missing");
    EXPECT_EQ(missing.Explanation(), "the device is missing (is the adapter plugged in?)");

    EXPECT_EQ(PortDiagnosis::Diagnose(pty.device).StateWord(), "available");

    // Root may open anything: the check is handed in, as a user outside the group meets it.
    const TPortDiagnosis denied = PortDiagnosis::Diagnose(pty.device, [](const QByteArray&) { return false; });
    EXPECT_EQ(denied.StateWord(), "no permission");
    EXPECT_EQ(denied.Explanation(),
              "permission denied; add your user to the group " + ownerGroup + " and log in again");

    QSerialPort holder(pty.device);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    const TPortDiagnosis busy = PortDiagnosis::Diagnose(pty.device);
    EXPECT_EQ(busy.StateWord(), "busy");
    EXPECT_EQ(busy.Explanation(), "it is held by another program"); // this process is not another one
    holder.close();
    EXPECT_EQ(PortDiagnosis::Diagnose(pty.device).StateWord(), "available");
}

QString GroupOf(const QString& device) {
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0) {
        return {};
    }
    const group* owner = ::getgrgid(info.st_gid);
    return owner != nullptr ? QString::fromLocal8Bit(owner->gr_name) : QString();
}

// Every window and command reports a session that reached nothing as the transfer error; when the
// port itself refused, the message says why, in the program's language.
TEST(PortDiagnosis, ATransferErrorAfterAPortThatWouldNotOpenSaysWhy) {
    TempTree tree;
    QDir().mkpath(tree.Path("docs/Faldmark/WinTorvex32/1.45/DataBase"));
    RecordingFeedback feedback;
    TConfigurationEnvironment environment;
    environment.ExecutablePath = tree.Path("prog/WinTorvex32");
    environment.DocumentsFolder = tree.Path("docs");
    environment.PortCandidates = [] { return QStringList(); };
    TConfiguration configuration(environment, feedback);
    ManualClock clock;
    Pty pty;
    ASSERT_FALSE(pty.device.isEmpty());
    QSerialPort holder(pty.device);
    const auto deny = [](const QByteArray&) { return false; };

    const struct {
        QString device;
        bool denied;
        bool held;
        int language;
        QString reason; // empty: the plain transfer error
    } cases[] = {
        {"/dev/no-such-tty", false, false, 2,
         "/dev/no-such-tty cannot be opened: the device is missing (is the adapter plugged in?)"},
        {"/dev/no-such-tty", false, false, 1,
         "/dev/no-such-tty kann nicht geöffnet werden: das Gerät fehlt (ist der Adapter eingesteckt?)"},
        {"/dev/no-such-tty", false, false, 6,
         "Nie można otworzyć /dev/no-such-tty: brak urządzenia (czy adapter jest podłączony?)"},
        // Root opens every device: the check is handed in, and /dev/null is no serial line either.
        {"/dev/null", true, false, 2,
         "/dev/null cannot be opened: permission denied; add your user to the group " + GroupOf("/dev/null") +
             " and log in again"},
        {pty.device, false, true, 2, pty.device + " cannot be opened: it is held by another program"},
        {pty.device, false, false, 2, {}}, // it opens: a later transfer error is the line's
        {QString(), false, false, 2, {}},  // a window without a port names no device
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString() + " " + std::to_string(c.language));
        configuration.SetLanguageIndex(c.language);
        TControllerAccess access(configuration, feedback, clock);
        if (c.denied) {
            access.MayUsePort = deny;
        }
        if (c.held) {
            ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
        }
        {
            const auto session = access.OpenSession(TCommParameter(c.device));
            EXPECT_EQ(session->IsPortOpen(), c.reason.isEmpty() && !c.device.isEmpty());
        }
        holder.close();
        feedback.Messages.clear();
        ShowTransferError(access);
        ShowTransferError(access); // told once: a second message is about something else
        const QString transferError = Text(167, c.language);
        ASSERT_EQ(feedback.Messages.size(), 2u);
        EXPECT_EQ(feedback.Messages[0].Text, c.reason.isEmpty() ? transferError : transferError + "\r\r" + c.reason);
        EXPECT_EQ(feedback.Messages[1].Text, transferError);
    }
}

// A machine's /dev as a tree of plain files and links: an adapter is listed by its link in
// serial/by-id, a link whose adapter is gone is not listed, and a link to a device outside the
// fixed names is added after them.
TEST(PortProbe, AdaptersAreListedByTheirStableNamesWithTheirDevicesBeside) {
    const TempTree tree;
    const QString root = QDir(tree.Path()).canonicalPath();
    for (const char* device : {"dev/ttyS0", "dev/ttyUSB0", "dev/ttyUSB1", "dev/ttyXR0"}) {
        tree.Write(device, {});
    }
    QDir().mkpath(root + "/dev/serial/by-id");
    const QString byId = root + "/dev/serial/by-id/";
    ASSERT_TRUE(QFile::link("../../ttyUSB1", byId + "usb-FTDI_FT232R_A10K-if00-port0"));
    ASSERT_TRUE(QFile::link("../../ttyUSB7", byId + "usb-Prolific_gone-if00-port0"));
    ASSERT_TRUE(QFile::link("../../ttyXR0", byId + "usb-Exar_XR21-if00"));
    ASSERT_TRUE(QFile::link("..", byId + "usb-not-a-device"));

    const QString stable = byId + "usb-FTDI_FT232R_A10K-if00-port0";
    EXPECT_EQ(PortProbe::DeviceNames(root),
              QStringList({root + "/dev/ttyS0", root + "/dev/ttyUSB0", stable, byId + "usb-Exar_XR21-if00"}));
    EXPECT_EQ(PortProbe::DisplayName(stable), "usb-FTDI_FT232R_A10K-if00-port0 (ttyUSB1)");
    EXPECT_EQ(PortProbe::ShortName(stable), "ttyUSB1");
    EXPECT_EQ(PortProbe::DisplayName(root + "/dev/ttyS0"), root + "/dev/ttyS0");
    EXPECT_EQ(PortProbe::ShortName(root + "/dev/ttyS0"), "");
    // Pulled out: the name stays what it was, without a device beside it.
    QFile::remove(root + "/dev/ttyUSB1");
    EXPECT_EQ(PortProbe::DisplayName(stable), "usb-FTDI_FT232R_A10K-if00-port0");
    EXPECT_EQ(PortProbe::DeviceNames(root),
              QStringList({root + "/dev/ttyS0", root + "/dev/ttyUSB0", byId + "usb-Exar_XR21-if00"}));
}

} // namespace
