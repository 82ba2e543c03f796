#include "core/link/PortDiagnosis.h"
#include "TempTree.h"
#include "core/link/PortProbe.h"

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
