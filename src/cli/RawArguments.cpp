#include "cli/RawArguments.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The command line of this process, for CreateInPlace.
RawArguments* g_current = nullptr;

bool ValidUtf8(const QByteArray& bytes) {
    // Stateless, so each call judges its bytes alone.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes); // decoding happens only on conversion
    return !decoder.hasError();
}

} // namespace

RawArguments::RawArguments(int argc, char* argv[]) {
    m_standIns.reserve(static_cast<std::size_t>(std::max(argc, 1)));
    // From 1: the program's own name is not an argument.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (ValidUtf8(raw)) {
            m_arguments << QString::fromUtf8(raw);
            continue;
        }
        // "--file=NAME": only the value is a name.
        const qsizetype equals = raw.indexOf('=');
        // "--file=NAME" keeps the option text and replaces only the value; equals > 0 excludes an
        // argument that starts with "=".
        if (raw.startsWith('-') && equals > 0 && ValidUtf8(raw.left(equals + 1))) {
            m_arguments << QString::fromUtf8(raw.left(equals + 1)) + NameOrPicture(raw.mid(equals + 1));
        } else {
            m_arguments << NameOrPicture(raw);
        }
    }
    g_current = this;
}

void RawArguments::CreateInPlace(const QString& path) {
    if (g_current == nullptr) {
        return;
    }
    const QByteArray encoded = path.toUtf8();
    for (StandIn& standIn : g_current->m_standIns) {
        if (standIn.Path != encoded || standIn.Alias.isEmpty() || standIn.Existed) {
            continue;
        }
        // O_EXCL makes an empty file only if none exists; EEXIST falls through and links the
        // existing file, any other error gives up.
        const int fd =
            ::openat(standIn.Folder, standIn.RawBase.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Made meanwhile by someone else (another recording): shared all the same, never removed.
        standIn.Created = fd >= 0;
        if (fd >= 0) {
            ::close(fd);
        } else if (errno != EEXIST) {
            return;
        }
        struct stat info {};
        // Only a regular file gets the alias linked to it; on failure a file made just now is
        // removed again.
        if (::fstatat(standIn.Folder, standIn.RawBase.constData(), &info, 0) != 0 || !S_ISREG(info.st_mode) ||
            ::linkat(standIn.Folder, standIn.RawBase.constData(), standIn.Folder, standIn.Alias.constData(), 0) != 0) {
            if (standIn.Created) {
                ::unlinkat(standIn.Folder, standIn.RawBase.constData(), 0);
                standIn.Created = false;
            }
            return;
        }
        // Recording the inode lets the destructor tell an untouched alias from one written anew.
        standIn.Existed = true;
        standIn.Inode = info.st_ino;
        return;
    }
}

QString RawArguments::NameOrPicture(const QByteArray& raw) {
    // "NAME:M", a picture of a data file (--reference): only NAME is a name, unless the whole is one.
    const qsizetype colon = raw.lastIndexOf(':');
    // colon > 0 leaves a leading ":" as part of the name.
    const QByteArray number = colon > 0 ? raw.mid(colon + 1) : QByteArray();
    struct stat whole {};
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        ::stat(raw.constData(), &whole) == 0) {
        return StandInFor(raw);
    }
    return StandInFor(raw.left(colon)) + QLatin1Char(':') + QString::fromLatin1(number);
}

QString RawArguments::StandInFor(const QByteArray& raw) {
    const qsizetype slash = raw.lastIndexOf('/');
    // "a" gives folder ".", "/a" gives "/", and "x/y/a" gives "x/y".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : raw.left(slash);
    StandIn standIn;
    standIn.Raw = raw;
    standIn.RawBase = raw.mid(slash + 1);
    // O_PATH opens the folder only for reaching names in it; the descriptor stays open until the
    // destructor.
    standIn.Folder = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // An empty last part, as with a trailing slash, or an unreachable folder keeps the raw name.
    if (standIn.Folder < 0 || standIn.RawBase.isEmpty()) {
        // No folder to reach it through: the name as Qt reads it, which the command reports as missing.
        if (standIn.Folder >= 0) {
            ::close(standIn.Folder);
        }
        return QString::fromUtf8(raw);
    }
    const QByteArray through = "/proc/self/fd/" + QByteArray::number(standIn.Folder) + '/';
    // A valid UTF-8 last part is reached directly; only the folder part goes through the
    // descriptor.
    if (ValidUtf8(standIn.RawBase)) {
        standIn.Path = through + standIn.RawBase;
    } else {
        // The hidden name keeps the extension: commands tell file kinds by it.
        const qsizetype dot = standIn.RawBase.lastIndexOf('.');
        // "x\xfe.dat" keeps ".dat"; a leading dot or an invalid suffix gives no extension.
        const QByteArray extension = dot > 0 && ValidUtf8(standIn.RawBase.mid(dot)) ? standIn.RawBase.mid(dot) : "";
        standIn.AliasBase = ".torvex-" + QByteArray::number(::getpid()) + '-' +
                            QByteArray::number(qulonglong(m_standIns.size())) + extension;
        standIn.Alias = standIn.AliasBase;
        struct stat info {};
        // A missing file gets no link yet: Existed stays false and CreateInPlace can link it
        // later.
        if (::fstatat(standIn.Folder, standIn.RawBase.constData(), &info, 0) == 0) {
            standIn.Existed = true;
            standIn.Directory = S_ISDIR(info.st_mode);
            standIn.Inode = info.st_ino;
            // Directories get a symbolic link, since a hard link to a directory cannot be made.
            const int linked = standIn.Directory
                                   ? ::symlinkat(standIn.RawBase.constData(), standIn.Folder, standIn.Alias.constData())
                                   : ::linkat(standIn.Folder, standIn.RawBase.constData(), standIn.Folder,
                                              standIn.Alias.constData(), 0);
            if (linked != 0) {
                ::close(standIn.Folder);
                return QString::fromUtf8(raw);
            }
        }
        standIn.Path = through + standIn.Alias;
    }
    m_standIns.push_back(standIn);
    return QString::fromUtf8(standIn.Path);
}

RawArguments::~RawArguments() {
    g_current = nullptr;
    for (const StandIn& standIn : m_standIns) {
        if (!standIn.Alias.isEmpty()) {
            struct stat info {};
            // AT_SYMLINK_NOFOLLOW looks at a directory's alias link itself.
            if (::fstatat(standIn.Folder, standIn.Alias.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                // A directory alias that existed counts as untouched; a file alias only while it
                // keeps the inode linked at start.
                const bool sameAsBefore = standIn.Existed && (standIn.Directory || info.st_ino == standIn.Inode);
                if (sameAsBefore) {
                    ::unlinkat(standIn.Folder, standIn.Alias.constData(), 0);
                } else {
                    // Written anew under the stand-in (all at once, as every file this program saves):
                    // it takes the real name in one step.
                    ::renameat(standIn.Folder, standIn.Alias.constData(), standIn.Folder, standIn.RawBase.constData());
                }
            }
        }
        struct stat made {};
        // A file CreateInPlace made that is still the same inode and still empty is removed.
        if (standIn.Created && ::fstatat(standIn.Folder, standIn.RawBase.constData(), &made, 0) == 0 &&
            made.st_ino == standIn.Inode && made.st_size == 0) {
            ::unlinkat(standIn.Folder, standIn.RawBase.constData(), 0); // made for nothing
        }
        ::close(standIn.Folder);
    }
}

QByteArray RawArguments::Shown(QByteArray text) const {
    for (const StandIn& standIn : m_standIns) {
        // The full path is replaced before the bare alias name, since the path contains the alias
        // and would otherwise be only half restored.
        text.replace(standIn.Path, standIn.Raw);
        if (!standIn.AliasBase.isEmpty()) {
            text.replace(standIn.AliasBase, standIn.RawBase);
        }
    }
    return text;
}

ShownOutput::ShownOutput(std::FILE* stream, const RawArguments& arguments) : m_stream(stream), m_arguments(arguments) {
    // Unbuffered, so each write reaches writeData at once and is mapped and flushed before the
    // next.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 ShownOutput::writeData(const char* data, qint64 size) {
    const QByteArray shown = m_arguments.Shown(QByteArray(data, size));
    if (std::fwrite(shown.constData(), 1, static_cast<std::size_t>(shown.size()), m_stream) !=
        static_cast<std::size_t>(shown.size())) {
        return -1;
    }
    std::fflush(m_stream);
    // The caller's byte count, not the mapped length, so QIODevice sees its whole write accepted.
    return size;
}
