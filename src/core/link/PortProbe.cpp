/*
 * Finds the serial devices that exist under a root directory and names them for people.
 * PlatformDeviceNames probes a fixed set of device names. DeviceNames resolves each of those to
 * its real path and replaces it with a serial/by-id link that resolves to the same device.
 * ShortName and DisplayName work on such link paths. CanOpen tests a single device by opening and
 * closing it.
 */
#include "core/link/PortProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>

namespace {

// Joins with exactly one slash whether or not root ends in one: "/" gives "/dev/ttyS0", "/tmp/r"
// gives "/tmp/r/dev/ttyS0".
QString Under(const QString& root, const QString& relative) {
    return root.endsWith(QLatin1Char('/')) ? root + relative : root + QLatin1Char('/') + relative;
}

// Decided by the parent directory's path alone; whether the path is a link, or exists, is checked
// by the callers.
bool IsStableLink(const QString& path) {
    return QFileInfo(path).absolutePath().endsWith(QLatin1String("/serial/by-id"));
}

} // namespace

QStringList PortProbe::PlatformDeviceNames(const QString& root) {
    QStringList names;
    for (const char* prefix : {"dev/ttyS", "dev/ttyUSB", "dev/ttyACM"}) {
        // Only numbers 0..19 are probed, so a ttyUSB20 is never listed here; DeviceNames appends a
        // by-id link to it.
        for (int n = 0; n < 20; ++n) {
            const QString name = Under(root, QLatin1String(prefix) + QString::number(n));
            if (QFileInfo::exists(name)) {
                names << name;
            }
        }
    }
    return names;
}

QStringList PortProbe::DeviceNames(const QString& root) {
    QStringList names = PlatformDeviceNames(root);
    // Index-parallel to names, so a match found in it gives the position in names to replace.
    QStringList real;
    for (const QString& name : names) {
        real << QFileInfo(name).canonicalFilePath();
    }
    const QDir byId(Under(root, QStringLiteral("dev/serial/by-id")));
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!link.isSymLink() || !link.exists() || link.isDir()) {
            continue; // a link left behind by an adapter that is gone, or to no device at all
        }
        // If two links resolve to the same device, both match the same index and the later one in
        // name order wins.
        const qsizetype at = real.indexOf(link.canonicalFilePath());
        if (at >= 0) {
            names[at] = link.absoluteFilePath();
        } else {
            names << link.absoluteFilePath();
        }
    }
    return names;
}

QString PortProbe::ShortName(const QString& path) {
    const QFileInfo link(path);
    if (!IsStableLink(path) || !link.exists()) {
        return {};
    }
    // The resolved target's last component: a link resolving to /dev/ttyUSB0 gives "ttyUSB0".
    return QFileInfo(link.canonicalFilePath()).fileName();
}

QString PortProbe::DisplayName(const QString& path) {
    if (!IsStableLink(path)) {
        return path;
    }
    const QString device = ShortName(path);
    const QString name = QFileInfo(path).fileName();
    return device.isEmpty() ? name : name + QStringLiteral(" (") + device + QLatin1Char(')');
}

bool PortProbe::CanOpen(const QString& devicePath) {
    if (!QFileInfo::exists(devicePath)) {
        return false;
    }
    QSerialPort port(devicePath);
    if (!port.open(QIODevice::ReadWrite)) {
        return false;
    }
    port.close();
    return true;
}
