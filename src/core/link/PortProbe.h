#pragma once

#include <QString>
#include <QStringList>

namespace PortProbe {

// The platform's serial devices that exist under `root` ("/" is this machine), in a fixed order:
// dev/ttyS0..19, then dev/ttyUSB0..19, then dev/ttyACM0..19.
QStringList PlatformDeviceNames(const QString& root = QStringLiteral("/"));

// The same devices, each named by its link in dev/serial/by-id where it has one: that name stays
// with the adapter when it is plugged in again or into another socket, where ttyUSB0 may become
// ttyUSB1. Links to devices outside the fixed list are added after it, in the links' order.
QStringList DeviceNames(const QString& root = QStringLiteral("/"));

// The device a link in serial/by-id leads to now ("ttyUSB0"); empty for any other path and for a
// link whose device is gone.
QString ShortName(const QString& path);

// How a list shows a device: "usb-FTDI_X-if00-port0 (ttyUSB0)" for a link in serial/by-id (its
// device beside it while the link leads to one), the path itself for any other.
QString DisplayName(const QString& path);

// Opens the device exclusively and closes it again at once. A device that is
// missing, not a serial line, or held by another program fails.
bool CanOpen(const QString& devicePath);

} // namespace PortProbe
