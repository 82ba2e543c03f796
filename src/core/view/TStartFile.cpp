/*
 * Decides what the program does with the files given at start, before any window opens. It stats
 * the first file, sorts it by extension and by set-file kind, and for a set file reads the first
 * line and checks its family marker. The result is either an action or a refusal message. Decide
 * changes nothing: it only opens the file for reading and closes it again, and later files are
 * only listed in LeftAlone. The first check that fails gives the refusal.
 */
#include "core/view/TStartFile.h"

#include "core/base/Language.h"
#include "core/base/Records.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text of strerror in the local 8-bit encoding, used in refusal messages.
QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The first line of a file, at most a few kilobytes: a set file's header is short, and a large
// file without a line end is no set file.
QByteArray FirstLine(int fd) {
    // Reads up to 4096 bytes, looping because read may return fewer; an error or end of file stops
    // the loop with whatever was read.
    QByteArray bytes(4096, '\0');
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got <= 0) {
            break;
        }
        filled += got;
    }
    bytes.truncate(filled);
    // Cutting at the first LF and then at a CR gives the bare line for both LF and CRLF endings;
    // with no line end the whole buffer is kept.
    const qsizetype end = bytes.indexOf('\n');
    bytes.truncate(end >= 0 ? end : bytes.size());
    const qsizetype cr = bytes.indexOf('\r');
    bytes.truncate(cr >= 0 ? cr : bytes.size());
    return bytes;
}

} // namespace

TStartFile TStartFile::Decide(const QStringList& files, const TLanguage& language, const Situation& situation) {
    TStartFile start;
    // An empty list gives Action::Nothing with an empty Path.
    if (files.isEmpty()) {
        return start;
    }
    start.Path = files.first();
    if (files.size() > 1) {
        // The extra files follow the FilesLeftAlone text, one after each CR.
        start.LeftAlone =
            language.Text(Record::FilesLeftAlone) + QLatin1Char('\r') + files.mid(1).join(QLatin1Char('\r'));
    }
    // refuse sets What and the message and returns a copy of start, so every refusal still carries
    // Path and LeftAlone.
    const auto refuse = [&](const QString& reason) {
        start.What = Action::Refuse;
        start.Refusal = language.Text(Record::FileCannotBeOpened).arg(start.Path, reason);
        return start;
    };

    const QByteArray path = QFile::encodeName(start.Path);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        const int error = errno;
        // A missing file, or a path running through something that is no folder, reads as
        // does-not-exist; any other stat error gives the system's reason.
        return refuse(error == ENOENT || error == ENOTDIR
                          ? language.Text(Record::FileDoesNotExist)
                          : language.Text(Record::FileUnreadable).arg(SystemReason(error)));
    }
    if (S_ISDIR(info.st_mode)) {
        return refuse(language.Text(Record::FileIsFolder));
    }
    if (!S_ISREG(info.st_mode)) {
        // A fifo would block the start until somebody writes into it; a device is no file.
        return refuse(language.Text(Record::FileNotRegular));
    }

    const QString name = QFileInfo(start.Path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension is compared case-sensitively: "RUN.DAT" is no data file, while "a.tar.dat" is.
    const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
    const bool dataFile = extension == QLatin1String("dat");
    const bool factoryFile = extension == QLatin1String("fact");
    // A .txt file is refused before KindOf is asked.
    if (extension == QLatin1String("txt")) {
        return refuse(language.Text(Record::TextFileNotImportable));
    }
    const std::optional<TSetFiles::Kind> kind = TSetFiles::KindOf(start.Path);
    if (!dataFile && !factoryFile && !kind) {
        return refuse(language.Text(Record::FileKindsOpened));
    }

    // O_NONBLOCK keeps open from waiting. Data and factory files are opened too, so an unreadable
    // one is refused before any action is chosen.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return refuse(language.Text(Record::FileUnreadable).arg(SystemReason(errno)));
    }
    // Only a set file's first line is read.
    const QByteArray header = kind ? FirstLine(fd) : QByteArray();
    ::close(fd);

    if (dataFile) {
        start.What = Action::OpenData;
        return start;
    }
    if (factoryFile) {
        // Without the factory sender's menu item, the refusal names the menu path with its '&'
        // accelerator marks removed.
        if (!situation.FactorySenderShown) {
            QString menu =
                language.Text(13) + QStringLiteral(" / ") + language.Text(14) + QStringLiteral(" (WinTorvex32)");
            menu.remove(QLatin1Char('&'));
            return refuse(language.Text(Record::FactoryNeedsLevel).arg(menu));
        }
        start.What = Action::SendFactory;
        return start;
    }
    if (!situation.DatabaseAvailable) {
        return refuse(language.Text(Record::DatabaseNotAvailable));
    }
    // The header: a number, TAB, the family marker and the name, TAB, a number.
    const QString line = QString::fromLatin1(header);
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    bool number = false;
    // left(0) on a missing tab gives an empty string, which toInt refuses. The text before the tab
    // must be an integer once trimmed.
    line.left(std::max<qsizetype>(tab, 0)).trimmed().toInt(&number);
    if (tab < 0 || !number) {
        return refuse(language.Text(Record::NotASetFile));
    }
    // The marker is the 8 characters after the tab. It must equal one family's marker, or the file
    // is refused as having no family.
    const QString marker = line.mid(tab + 1, 8);
    if (marker == TSetFiles::MarkerOf(Family::Tkx)) {
        start.SetFamily = Family::Tkx;
    } else if (marker == TSetFiles::MarkerOf(Family::VfTkx)) {
        start.SetFamily = Family::VfTkx;
    } else {
        return refuse(language.Text(Record::SetFileWithoutFamily));
    }
    start.What = Action::ImportSets;
    // kind is set here, because a file that is neither data nor factory and has no kind was
    // already refused.
    start.Kind = *kind;
    return start;
}
