/*
 * Finds out why a serial device can or cannot be opened, without keeping it open. Diagnose works
 * in stages: stat for existence, a permission check with the owning group, a real open and close
 * with QSerialPort, and if that fails, a search of /proc for another process holding the device.
 * StateWord and Explanation turn the resulting TPortDiagnosis into text, and RefusalText puts the
 * device name in front of the explanation, or returns empty when the device is available.
 */
#include "core/link/PortDiagnosis.h"

#include "core/base/Language.h"
#include "core/base/Records.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first other process with the device open, as "program (pid N)"; empty when none can be
// seen (another user's processes are hidden from a normal user).
QString HolderOf(const QByteArray& device) {
    const QByteArray self = QByteArray::number(::getpid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toInt(&number);
        // Non-numeric entries under /proc are not processes, and this program's own pid is skipped
        // so it never reports itself.
        if (!number || pid.toLatin1() == self) {
            continue;
        }
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // QDir::System is needed because the fd entries are symlinks to device files, sockets and
        // pipes. Another user's fd folders cannot be read and simply list nothing.
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const QByteArray link = QFile::encodeName(fds.filePath(fd));
            // readlink writes no terminating zero, so only length bytes are compared. The match is
            // byte for byte with the path resolved from symlinks.
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            if (length > 0 && QByteArray(target, length) == device) {
                QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
                // The comm file ends with a newline, hence the trim; "?" is used when it cannot be
                // read.
                const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                                                    : QStringLiteral("?");
                return QStringLiteral("%1 (pid %2)").arg(name, pid);
            }
        }
    }
    return {};
}

} // namespace

QString TPortDiagnosis::StateWord() const {
    switch (Kind) {
    case State::Available:
        return QStringLiteral("available");
    case State::Missing:
        return QStringLiteral("missing");
    case State::NoPermission:
        return QStringLiteral("no permission");
    case State::Busy:
        return QStringLiteral("busy");
    default:
        return QStringLiteral("cannot be opened");
    }
}

QString TPortDiagnosis::Explanation(int languageIndex) const {
    const auto text = [languageIndex](int record) { return Text(record, languageIndex); };
    switch (Kind) {
    case State::Available:
        return QStringLiteral("it is available");
    case State::Missing:
        // Only Available uses fixed English; every other state is a language record, except
        // Failed, which passes on the system's text.
        return text(Record::PortMissing);
    case State::NoPermission:
        return Group.isEmpty() ? text(Record::PortNoPermission) : text(Record::PortNoPermissionJoinGroup).arg(Group);
    case State::Busy:
        return Holder.isEmpty() ? text(Record::PortHeldByAnother) : text(Record::PortHeldBy).arg(Holder);
    default:
        return Detail;
    }
}

QString TPortDiagnosis::Explanation() const {
    return Explanation(Language::English);
}

QString PortDiagnosis::RefusalText(const QString& device, int languageIndex, const AccessCheck& mayUse) {
    const TPortDiagnosis diagnosis = Diagnose(device, mayUse);
    if (diagnosis.Kind == TPortDiagnosis::State::Available) {
        return {};
    }
    return Text(Record::PortCannotBeOpened, languageIndex).arg(device, diagnosis.Explanation(languageIndex));
}

TPortDiagnosis PortDiagnosis::Diagnose(const QString& device, const AccessCheck& mayUse) {
    TPortDiagnosis diagnosis;
    const QByteArray path = QFile::encodeName(device);
    struct stat info {};
    // stat follows symlinks. ENOENT or ENOTDIR means missing; any other error is Failed, with the
    // system's text for the errno.
    if (::stat(path.constData(), &info) != 0) {
        diagnosis.Kind =
            errno == ENOENT || errno == ENOTDIR ? TPortDiagnosis::State::Missing : TPortDiagnosis::State::Failed;
        diagnosis.Detail = QString::fromLocal8Bit(std::strerror(errno));
        return diagnosis;
    }
    // An injected check replaces access(), which passes every check when the program runs as root.
    const bool allowed = mayUse ? mayUse(path) : ::access(path.constData(), R_OK | W_OK) == 0;
    if (!allowed) {
        diagnosis.Kind = TPortDiagnosis::State::NoPermission;
        // getgrgid may find no group, and then the explanation leaves the group out.
        if (const group* owner = ::getgrgid(info.st_gid)) {
            diagnosis.Group = QString::fromLocal8Bit(owner->gr_name);
        }
        return diagnosis;
    }
    QSerialPort port(device);
    // The open is only a test: the port is closed at once and the default diagnosis, Available, is
    // returned.
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return diagnosis;
    }
    // Allowed, present, and still refused: another program has it (its lock or its exclusive
    // open), or the device is no serial line at all.
    char resolved[PATH_MAX];
    // /proc fd links point at the real device path, so a symlinked name is resolved first; if that
    // fails, the path is compared as given.
    const QByteArray real = ::realpath(path.constData(), resolved) != nullptr ? QByteArray(resolved) : path;
    diagnosis.Holder = HolderOf(real);
    // A permission or resource error counts as busy even when no holder could be seen. Any other
    // failure is reported with Qt's error text.
    const bool locked = port.error() == QSerialPort::PermissionError || port.error() == QSerialPort::ResourceError;
    if (!diagnosis.Holder.isEmpty() || locked) {
        diagnosis.Kind = TPortDiagnosis::State::Busy;
    } else {
        diagnosis.Kind = TPortDiagnosis::State::Failed;
        diagnosis.Detail = port.errorString();
    }
    return diagnosis;
}
