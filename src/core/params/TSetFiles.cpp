/*
 * Exports parameter sets as CRLF-separated text files and imports them again: a .set file holds
 * the current set, a .prm file holds every set of the family's table, and a .txt file is a
 * readable listing that can only be written. Each line of a set file has three TAB-separated
 * columns: a code or EEPROM address, a name or text, and a number. Code 0 opens a set, 9997 and
 * 9998 carry the memos, and 9999 carries the description together with the running count of
 * parameter lines. Writing builds the whole text in memory and saves it in one piece. Reading
 * decodes the whole file, walks it with Reader and inserts records inside a TTable::Batch, which
 * is committed only when the count line matches and CheckSetForWriting finds no problem.
 * TVersionGates groups decide which parameters an older file may lack, and they supply the
 * substitutes for them.
 */
#include "core/params/TSetFiles.h"

#include "core/params/ParameterCatalogue.h"
#include "core/params/TParameterDatabase.h"
#include "core/params/TSetCheck.h"
#include "core/params/VersionGates.h"

#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/LocaleText.h"
#include "core/base/Records.h"
#include "core/base/SaveFile.h"
#include "core/base/TextCodec.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <optional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The number is padded to width 4 but never cut, for example 12 becomes "  12".
QString Int4(qint64 value) {
    return QString::number(value).rightJustified(4, QLatin1Char(' '));
}
// The value gets two decimals and is padded to width 8, for example 3.5 becomes "    3.50".
QString Fix82(double value) {
    return QString::number(value, 'f', 2).rightJustified(8, QLatin1Char(' '));
}

// Every character but the last goes through the table; the last one is written as it is.
QString Translate(const QString& text, const QString& from, const QString& to) {
    QString out = text;
    // The loop stops before the last character. For example, "a\tb\r" encodes to "a{b\r", which
    // keeps a final CR raw.
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        const qsizetype at = from.indexOf(out[i]);
        if (at >= 0) {
            out[i] = to[at];
        }
    }
    return out;
}

// The text of a file, saved in one piece at the end (all or nothing).
class Output {
public:
    explicit Output(QString fileName) : m_fileName(std::move(fileName)) {}
    // Every line ends with CRLF, matching the line ends of the set files.
    void Line(const QString& text) { m_text += text + kCrLf; }
    void Raw(const QString& text) { m_text += text; }
    bool Commit(QString& reason) { return SaveWholeFile(m_fileName, EncodeText(m_text), reason); }

private:
    QString m_fileName;
    QString m_text;
};

} // namespace

TSetFiles::TSetFiles(TParameterDatabase& database, Feedback& feedback, Family family)
    : m_database(database), m_feedback(feedback), m_family(family), m_gates(database.Language()) {}

QString TSetFiles::Text(int record) const {
    return m_database.Language().Text(record);
}

QString TSetFiles::MarkerOf(Family family) {
    return family == Family::VfTkx ? QStringLiteral("{VF-TKX}") : QStringLiteral("{TKX---}");
}

QString TSetFiles::Marker() const {
    return MarkerOf(m_family);
}
QString TSetFiles::OtherMarker() const {
    return m_family == Family::VfTkx ? QStringLiteral("{TKX---}") : QStringLiteral("{VF-TKX}");
}
// Step is the progress added for each parameter row. The counter is truncated to an int in
// SetProgress.
double TSetFiles::Step() const {
    return m_family == Family::VfTkx ? 100.0 / 65.0 : 1.25;
}

void TSetFiles::SetProgress(double counter) const {
    // Without a Progress callback, progress is simply not shown.
    if (Progress) {
        Progress(static_cast<int>(counter));
    }
}

QString TSetFiles::EncodeMemo(const QString& text) {
    return Translate(text, QStringLiteral("\t\r\n"), QStringLiteral("{[]"));
}
QString TSetFiles::DecodeMemo(const QString& text) {
    return Translate(text, QStringLiteral("{[]"), QStringLiteral("\t\r\n"));
}
// A TAB in a description would end its column: it travels as "{", as in the memos.
QString TSetFiles::EncodeDescription(const QString& text) {
    return Translate(text, QStringLiteral("\t\r\n"), QStringLiteral("{[]"));
}
QString TSetFiles::DecodeDescription(const QString& text) {
    return Translate(text, QStringLiteral("{[]"), QStringLiteral("\t\r\n"));
}

// Each row's "address<TAB>field<TAB>" prefix is built once, and every set of a .prm reuses it.
std::vector<TSetFiles::MetadataLine> TSetFiles::MetadataLines() {
    std::vector<MetadataLine> rows;
    TTable& metadata = m_database.TableParameterDBSettings();
    for (metadata.First(); !metadata.Eof(); metadata.Next()) {
        const QString field = metadata.FieldAsText("FieldName");
        rows.push_back(
            {field, Int4(metadata.FieldAsInteger("EpromAddress")) + QLatin1Char('\t') + field + QLatin1Char('\t')});
    }
    return rows;
}

void TSetFiles::WriteSet(QString& out, const std::vector<MetadataLine>& rows, bool withMarker, double& counter,
                         int& lines) {
    TTable& sets = m_database.SetTable(m_family);
    // The header column is the family marker glued to the name. Only the first set of a .prm
    // carries it, and Read strips it back off by its eight characters.
    out += Int4(0) + QLatin1Char('\t') + (withMarker ? Marker() : QString()) + sets.FieldAsText("Name") +
           QLatin1Char('\t') + Fix82(0) + kCrLf;
    for (const MetadataLine& row : rows) {
        counter += Step();
        SetProgress(counter);
        out += row.Prefix;
        out += Fix82(sets.FieldAsFloat(row.Field));
        out += kCrLf;
        ++lines;
    }
    // The readers ignore the third column of the 9997 and 9998 lines, which carries the progress
    // counter. Only the 9999 line's number is checked.
    out += QStringLiteral("9997\t") + EncodeMemo(sets.FieldAsText("InfoMemo")) + QLatin1Char('\t') + Fix82(counter) +
           kCrLf;
    out += QStringLiteral("9998\t") + EncodeMemo(sets.FieldAsText("ErrorMemo")) + QLatin1Char('\t') + Fix82(counter) +
           kCrLf;
    // The description ends with "[]" and the marker, and its third column is the total of
    // parameter lines written so far. In a .prm this total runs across the sets, so the last 9999
    // line gives the whole file's count.
    out += QStringLiteral("9999\t") + EncodeDescription(sets.FieldAsText("Description")) + QStringLiteral("[]") +
           Marker() + QLatin1Char('\t') + Fix82(lines) + kCrLf;
}

TSetFiles::Result TSetFiles::Write(const QString& fileName, bool allSets) {
    SetProgress(0);
    m_reason.clear();
    m_database.SetParameterFamily(m_family);
    TTable& sets = m_database.SetTable(m_family);
    double counter = 0; // neither counter restarts per set: the 9999 lines hold running totals
    int lines = 0;
    QString text;
    try {
        const std::vector<MetadataLine> rows = MetadataLines();
        // About 20 characters a line: one allocation for the whole file.
        text.reserve((allSets ? qsizetype(sets.RecordCount()) : 1) * qsizetype(rows.size() + 4) * 24);
        if (!allSets) {
            WriteSet(text, rows, true, counter, lines);
        } else {
            // At least one set, also from an empty table: one with an empty name and zero values.
            sets.First();
            bool first = true;
            // Progress goes back to 0 after each set, while counter and lines keep running for the
            // 9999 totals.
            do {
                WriteSet(text, rows, first, counter, lines);
                first = false;
                sets.Next();
                SetProgress(0);
            } while (!sets.Eof());
        }
    } catch (const TableError& error) {
        SetProgress(0);
        m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error), error.Message(), MessageButtons::Ok);
        return CannotOpen;
    }
    SetProgress(0);
    return SaveWholeFile(fileName, EncodeText(text), m_reason) ? Ok : CannotOpen;
}

TSetFiles::Result TSetFiles::WriteSetFile(const QString& fileName) {
    return Write(fileName, false);
}
TSetFiles::Result TSetFiles::WriteAllSetsFile(const QString& fileName) {
    return Write(fileName, true);
}

TSetFiles::Result TSetFiles::WriteTextFile(const QString& fileName) {
    SetProgress(0);
    m_reason.clear();
    Output out(fileName);
    m_database.SetParameterFamily(m_family);
    TTable& metadata = m_database.TableParameterDBSettings();
    TTable& sets = m_database.SetTable(m_family);
    const QDateTime now = QDateTime::currentDateTime();
    // Each CR inside a memo becomes CR LF TAB, so continuation lines are indented under the
    // heading.
    const auto indented = [](QString text) { return text.replace(QLatin1Char('\r'), QStringLiteral("\r\n\t")); };
    try {
        out.Line(Text(211) + QLatin1Char('\t') + LanguageDateText(now.date(), m_database.Language().Index()) +
                 QLatin1Char('\t') + LanguageTimeText(now.time()));
        out.Line(Text(233) + QLatin1Char('\t') + sets.FieldAsText("Name"));
        out.Line(QString());
        double counter = 0;
        for (metadata.First(); !metadata.Eof(); metadata.Next()) {
            counter += Step();
            SetProgress(counter);
            const QString field = metadata.FieldAsText("FieldName");
            out.Line(Int4(metadata.FieldAsInteger("EpromAddress")) + QLatin1Char('\t') +
                     ParameterCaption(field, 0, m_database.Language().Index()) + QLatin1Char('\t') +
                     Fix82(sets.FieldAsFloat(field)) + QLatin1Char('\t') +
                     ParameterCaption(field, 1, m_database.Language().Index()));
        }
        // In the description a CR stands with its LF: the LF is dropped after the indent.
        QString description;
        const QString text = sets.FieldAsText("Description");
        // A CR in the description takes the next character along with it: the CR is replaced by
        // CRLF and a TAB, and the next character is skipped. A CR at the very end simply ends the
        // loop.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\r')) {
                description += QStringLiteral("\r\n\t");
                ++i;
            } else {
                description += text[i];
            }
        }
        out.Raw(kCrLf + Text(212) + kCrLf + QLatin1Char('\t') + description + kCrLf);
        out.Raw(kCrLf + Text(73) + kCrLf + QLatin1Char('\t') +
                indented(
                    sets.FieldAsText("InfoMemo").chopped(std::min<qsizetype>(1, sets.FieldAsText("InfoMemo").size()))) +
                kCrLf);
        out.Raw(
            kCrLf + Text(74) + kCrLf + QLatin1Char('\t') +
            indented(
                sets.FieldAsText("ErrorMemo").chopped(std::min<qsizetype>(1, sets.FieldAsText("ErrorMemo").size()))));
    } catch (const TableError& error) {
        SetProgress(0);
        m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error), error.Message(), MessageButtons::Ok);
        return CannotOpen;
    }
    SetProgress(0);
    // Nothing reaches the disk until Commit, so a table error leaves no half-written listing.
    return out.Commit(m_reason) ? Ok : CannotOpen;
}

// Reads a set file as a stream of characters: columns end at a TAB, lines at a LF,
// and a memo may hold a raw CR as its last character.
class TSetFiles::Reader {
public:
    explicit Reader(QString text) : m_text(std::move(text)) {}

    // The position only moves forward, so AtEnd stays true once it is reached.
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The line the reader is on, counted on from where it was last asked.
    int Line() {
        for (; m_countedTo < m_pos && m_countedTo < m_text.size(); ++m_countedTo) {
            if (m_text[m_countedTo] == QLatin1Char('\n')) {
                ++m_line;
            }
        }
        return m_line;
    }

    // Up to and including the next TAB; false when the text ends (or an end-of-file mark comes) first.
    bool SkipPastTab() {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('\t')) {
                return true;
            }
            // The end-of-file mark ends the whole text, not just the column.
            if (c.unicode() == 26) {
                m_pos = m_text.size();
                return false;
            }
        }
        return false;
    }
    std::optional<QString> UpToTab() {
        const qsizetype tab = m_text.indexOf(QLatin1Char('\t'), m_pos);
        // When no TAB follows, the reader moves to the end, so the caller's loop stops at its next
        // AtEnd check.
        if (tab < 0) {
            m_pos = m_text.size();
            return std::nullopt;
        }
        // A column ends only at a TAB, so a CR or LF inside a memo column stays part of it.
        QString column = m_text.mid(m_pos, tab - m_pos);
        m_pos = tab + 1;
        return column;
    }
    void SkipLine() {
        const qsizetype lf = m_text.indexOf(QLatin1Char('\n'), m_pos);
        m_pos = lf < 0 ? m_text.size() : lf + 1;
    }
    void SkipBlanks() {
        // Line ends count as blanks, so a number may begin on a later line.
        while (m_pos < m_text.size() && (m_text[m_pos].isSpace() || m_text[m_pos].unicode() == 26)) {
            if (m_text[m_pos].unicode() == 26) {
                m_pos = m_text.size();
                return;
            }
            ++m_pos;
        }
    }
    // A number as a reader of numbers takes it: blanks, then sign, digits, fraction, exponent.
    std::optional<double> Number() {
        SkipBlanks();
        qsizetype end = m_pos;
        // Only characters that can belong to a number are gathered; any other character ends the
        // token.
        while (end < m_text.size() && QStringLiteral("+-.0123456789eE").contains(m_text[end])) {
            ++end;
        }
        const QByteArray token = m_text.mid(m_pos, end - m_pos).toLatin1();
        double value = 0;
        // from_chars accepts no leading '+', so a '+' is skipped before parsing.
        const char* first = token.constData() + (token.startsWith('+') ? 1 : 0);
        const auto [last, error] = std::from_chars(first, token.constData() + token.size(), value);
        // The whole token must parse to a finite value. For example, "1.2.3" or an empty token
        // gives nullopt, and the position then stays just past the blanks.
        if (error != std::errc() || last != token.constData() + token.size() || !std::isfinite(value)) {
            return std::nullopt;
        }
        m_pos = end;
        return value;
    }

private:
    QString m_text;
    qsizetype m_pos = 0;
    qsizetype m_countedTo = 0;
    int m_line = 1;
};

namespace {
// In filter order; Kind's values index it.
const TSetFiles::KindInfo kKinds[] = {
    {TSetFiles::Kind::Set, "set", 139, true},
    {TSetFiles::Kind::AllSets, "prm", 140, true},
    {TSetFiles::Kind::Text, "txt", 210, false},
};
} // namespace

const TSetFiles::KindInfo& TSetFiles::Info(Kind kind) {
    return kKinds[static_cast<int>(kind)];
}

std::optional<TSetFiles::Kind> TSetFiles::KindOf(const QString& fileName) {
    for (const KindInfo& info : kKinds) {
        // endsWith compares case-sensitively here, so "x.SET" is not recognised as a set file.
        if (fileName.endsWith(QLatin1Char('.') + QLatin1String(info.Extension))) {
            return info.Which;
        }
    }
    return std::nullopt;
}

QStringList TSetFiles::Filters(bool withText, int languageIndex) {
    QStringList filters;
    for (const KindInfo& info : kKinds) {
        if (info.Which != Kind::Text || withText) {
            // The text filter is added only when withText is set; the all-files filter is always
            // last.
            filters << ::Text(info.FilterRecord, languageIndex);
        }
    }
    filters << ::Text(Record::AllFilesFilter, languageIndex);
    return filters;
}

TSetFiles::Result TSetFiles::Export(Kind kind, const QString& fileName) {
    return kind == Kind::Set       ? WriteSetFile(fileName)
           : kind == Kind::AllSets ? WriteAllSetsFile(fileName)
                                   : WriteTextFile(fileName);
}

TSetFiles::Result TSetFiles::Import(Kind kind, const QString& fileName) {
    // A text listing cannot be read back, so importing one reports CannotOpen.
    return kind == Kind::Set ? ReadSetFile(fileName) : kind == Kind::AllSets ? ReadAllSetsFile(fileName) : CannotOpen;
}

QString TSetFiles::FailureText(Result result, bool exporting, const QString& fileName, const TLanguage& language,
                               const QString& reason) {
    // Ok needs no text. BadContent has already been reported by its own message while reading.
    if (result == Ok || result == BadContent) {
        return {};
    }
    // A non-empty reason goes on a new line, in parentheses.
    const QString why = reason.isEmpty() ? QString() : QStringLiteral("\r(") + reason + QLatin1Char(')');
    if (exporting) {
        return language.Text(Record::WriteFileError) + fileName + why;
    }
    // CannotOpen, WrongCount and every other failure each take their own record.
    const int record = result == CannotOpen ? 197 : result == WrongCount ? 199 : 200;
    return language.Text(record) + fileName + why;
}

bool TSetFiles::ValuesAcceptable(std::vector<TSetValue>& values, const QString& fileName, const QString& kept) {
    // The minimum pressure is checked in bar: its psi form follows from it in the windows.
    const std::vector<TValueProblem> problems = CheckSetForWriting(m_database, m_family, values, false);
    // The values are cleared whether or not they pass, so the next set of a .prm is checked on its
    // own values.
    values.clear();
    if (problems.empty()) {
        return true;
    }
    m_refusal = fileName + QStringLiteral("\r\r") + DescribeValueProblems(problems, m_database.Language()) + kept;
    return false;
}

TSetFiles::Result TSetFiles::ReadSetFile(const QString& fileName) {
    return Read(fileName, false);
}
TSetFiles::Result TSetFiles::ReadAllSetsFile(const QString& fileName) {
    return Read(fileName, true);
}

TSetFiles::Result TSetFiles::Read(const QString& fileName, bool allSets) {
    SetProgress(5);
    const auto& allGroups = m_gates.Groups(m_family);
    std::vector<const TVersionGroup*> groups; // the groups an older file may lack values of
    for (const TVersionGroup& group : allGroups) {
        // A group made of FUError alone is left out: it is neither reported as missing nor filled
        // with substitutes.
        if (group.Fields != QStringList{QStringLiteral("FUError")}) {
            groups.push_back(&group);
        }
    }
    // Each group counts as missing until a line names one of its fields. The flags are kept across
    // the sets of a .prm.
    std::vector<bool> missing(groups.size(), true);
    m_reason.clear();
    m_refusal.clear();
    // Only a regular file of a size a set file can have is read whole: a device or a
    // huge file is refused before it is read.
    const QFileInfo info(fileName);
    // A path that does not exist gets past this check and fails at open with the system's reason.
    if (info.exists() && !info.isFile()) {
        m_reason = QStringLiteral("not a regular file");
        SetProgress(0);
        return CannotOpen;
    }
    if (info.size() > kMaxFileBytes) {
        m_reason = QStringLiteral("larger than %1 MB: not a set file").arg(kMaxFileBytes / (1024 * 1024));
        SetProgress(0);
        return CannotOpen;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_reason = file.errorString();
        SetProgress(0);
        return CannotOpen;
    }
    SetProgress(10);
    // At most one byte beyond the limit is read, so a file that grew after the size check is still
    // refused.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxFileBytes) {
        m_reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("file too large");
        SetProgress(0);
        return CannotOpen;
    }
    Reader in(DecodeText(bytes));
    file.close();

    TTable& sets = m_database.SetTable(m_family);
    m_database.SetParameterFamily(m_family);
    TTable::Batch batch(sets);
    bool inserted = false;
    bool setComplete = false; // the set being inserted has had its end line
    // A set that could not be read completely is not left behind to be saved by the next move;
    // a complete one of a .prm is kept whatever the lines after it hold.
    const auto fail = [&](Result result) {
        // A complete .prm set is kept when a later line holds bad content. Any other set in
        // insertion is cancelled, so that a partial record is not saved by the table's next move.
        if (inserted && sets.GetState() == TTable::State::Insert) {
            if (setComplete && result == BadContent) {
                sets.Post();
            } else {
                sets.Cancel();
            }
        }
        SetProgress(0);
        // A range refusal from ValuesAcceptable is shown once and then cleared.
        if (!m_refusal.isEmpty()) {
            m_feedback.ShowMessage(MessageKind::Error, Text(Record::RangeError), m_refusal, MessageButtons::Ok);
            m_refusal.clear();
        }
        return result;
    };
    const auto storeDefaults = [&] {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (missing[g]) {
                for (qsizetype i = 0; i < groups[g]->Fields.size(); ++i) {
                    sets.SetFieldFloat(groups[g]->Fields[i], groups[g]->Substitutes[static_cast<std::size_t>(i)]);
                }
            }
        }
    };

    int stored = 0; // sets of a .prm saved before the line being read
    const auto storedBefore = [&](int line) {
        // For a .prm that already stored sets, the message tells how many; otherwise it says that
        // nothing was imported.
        return allSets && stored > 0 ? QStringLiteral("\r%1 sets stored before line %2.").arg(stored).arg(line)
                                     : QStringLiteral("\r") + Text(Record::NothingImported);
    };
    // The file's name and line, what was wrong there, and what has been kept.
    const auto contentError = [&](int line, const QString& detail) {
        m_feedback.ShowMessage(MessageKind::Error, Text(Record::Error),
                               Text(Record::FileFormatNotValid) + fileName + QStringLiteral(" (line %1)").arg(line) +
                                   (detail.isEmpty() ? QString() : QLatin1Char('\r') + detail) + storedBefore(line),
                               MessageButtons::Ok);
        return fail(BadContent);
    };

    try {
        // The header line is read on its own: its first column is skipped and its second column
        // holds the name.
        in.SkipPastTab();
        const QString header = in.UpToTab().value_or(QString());
        in.SkipLine();
        const QString marker = header.left(8);
        // A file of the other family is turned away before any record is inserted.
        if (marker == OtherMarker()) {
            return fail(OtherFamily);
        }
        sets.Insert();
        inserted = true;
        // A header without this family's marker still gives the name, taken whole.
        sets.SetFieldText("Name", marker == Marker() ? header.mid(8) : header);

        double counter = 0;
        // The count stays at -1 until a 9999 line is read, so a file without one always fails the
        // count check: for example, with 80 lines read, |-1 - 80| > 0.5.
        double expected = -1;
        int read = 0;
        std::vector<TSetValue> values; // of the set being read, for the range check
        bool ended = false;
        bool newSetPending = false;
        // A .set file stops at its first 9999 line; a .prm file is read to its end.
        while (!in.AtEnd() && !(ended && !allSets)) {
            const std::optional<double> number = in.Number();
            // Trailing blanks or an end-of-file mark after the last line end the reading normally.
            if (!number && in.AtEnd()) {
                break;
            }
            if (!number) {
                return contentError(in.Line(), QString());
            }
            const int line = in.Line();
            // A line without a TAB ends the reading, and the count check then decides the result.
            if (!in.SkipPastTab()) {
                break; // the file ends inside a line
            }
            counter += allSets ? 0.5 : Step();
            SetProgress(counter);
            // The next set's record is inserted only when a further line arrives, so a .prm does
            // not end with an empty record.
            if (newSetPending) {
                sets.Insert();
                newSetPending = false;
                setComplete = false;
            }
            const std::optional<QString> column2 = in.UpToTab();
            if (!column2) {
                break;
            }
            const std::optional<double> value = in.Number();
            if (!value) {
                return contentError(in.Line(), QString());
            }
            in.SkipLine();
            // Only the small codes mean something; anything else is a parameter line.
            const int code = std::abs(*number) < 1e6 ? static_cast<int>(*number) : -1;
            if (code == 0 && allSets) {
                sets.SetFieldText("Name", *column2);
            } else if (code == 9997) {
                sets.SetFieldText("InfoMemo", DecodeMemo(*column2));
            } else if (code == 9998) {
                sets.SetFieldText("ErrorMemo", DecodeMemo(*column2));
            } else if (code == 9999) {
                QString description = *column2;
                // The writer closes the description with "[]" and the family marker; it is
                // not part of what the user wrote.
                for (const QString& mark : {Marker(), OtherMarker()}) {
                    // Either family's marker is stripped, so a description keeps only what the
                    // user wrote.
                    if (description.endsWith(QStringLiteral("[]") + mark)) {
                        description.chop(2 + mark.size());
                    }
                }
                sets.SetFieldText("Description", DecodeDescription(description));
                expected = *value;
                ended = true;
                // Every 9999 line triggers the range check of its set. A failure keeps only the
                // .prm sets that were already complete.
                if (!ValuesAcceptable(values, fileName, storedBefore(line))) {
                    return fail(BadContent);
                }
                if (allSets) {
                    // A .prm set gets its substitutes as soon as it ends, because the next set
                    // starts a new record.
                    storeDefaults();
                    newSetPending = true;
                    setComplete = true;
                    ++stored;
                }
            } else {
                QString field = *column2;
                for (std::size_t g = 0; g < groups.size(); ++g) {
                    // For TKX, LivTkxType stands for the group holding StartDelay and CmdInputType
                    // for the group holding CommandInput. A file that uses the old name therefore
                    // does not get substitutes for that group.
                    const bool alias =
                        m_family == Family::Tkx && ((field == QLatin1String("LivTkxType") &&
                                                     groups[g]->Fields.contains(QStringLiteral("StartDelay"))) ||
                                                    (field == QLatin1String("CmdInputType") &&
                                                     groups[g]->Fields.contains(QStringLiteral("CommandInput"))));
                    if (groups[g]->Fields.contains(field) || alias) {
                        missing[g] = false;
                    }
                }
                QString target = field;
                double storedValue = *value;
                if (m_family == Family::Tkx && field == QLatin1String("LivTkxType")) {
                    target = QStringLiteral("StartDelay");
                    // The old type maps onto StartDelay: 1 becomes 4, and every other value
                    // becomes 1.
                    storedValue = *value == 1 ? 4 : 1;
                } else if (m_family == Family::Tkx && field == QLatin1String("Compatibility")) {
                    target = QStringLiteral("RelayFunction");
                } else if (m_family == Family::Tkx && field == QLatin1String("CmdInputType")) {
                    target = QStringLiteral("CommandInput");
                }
                // A field the set table lacks makes the file invalid, and the error names the
                // parameter after any renaming.
                if (!sets.HasField(target)) {
                    return contentError(line, QStringLiteral("unknown parameter: ") + target);
                }
                sets.SetFieldFloat(target, storedValue);
                // The values are collected under their stored names, so the range check sees what
                // the table holds.
                values.push_back({target, storedValue, line});
                ++read;
            }
        }
        // The count is compared with a margin of 0.5 because it is read as a number such as "
        // 80.00".
        if (std::abs(expected - read) > 0.5) {
            if (allSets) {
                m_reason = QStringLiteral("%1 sets stored before line %2").arg(stored).arg(in.Line());
            }
            return fail(WrongCount);
        }
        if (!ended && !ValuesAcceptable(values, fileName, storedBefore(in.Line()))) {
            return fail(BadContent);
        }
        // The remark lists, for each group still missing, its lines; nothing is listed when the
        // file supplied every group.
        QString lines;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (missing[g]) {
                for (const QString& line : groups[g]->ListLines) {
                    lines += line + QLatin1Char('\r');
                }
            }
        }
        if (!allSets) {
            // A .set file receives its substitutes here, just before the commit; a .prm file
            // received them set by set.
            storeDefaults();
        }
        batch.Commit();
        // The remark is shown only after the commit, so it cannot stop the import.
        if (!lines.isEmpty()) {
            m_feedback.ShowMessage(MessageKind::Information, Text(Record::Remark),
                                   Text(258) + QLatin1Char('\r') + lines + QLatin1Char('\r') +
                                       Text(Record::NoImpactOnFunction) + QLatin1Char('\r') +
                                       Text(Record::DefaultsInsertedInstead) + QStringLiteral(".\r"),
                                   MessageButtons::Ok);
        }
    } catch (const TableError& error) {
        // The table's own words name the database file; the user needs the import's file and line.
        return contentError(in.Line(), error.Message());
    }
    if (!allSets) {
        // The bar shows full for a moment before it is reset to 0.
        SetProgress(100);
    }
    SetProgress(0);
    return Ok;
}
