/*
 * Turns the two text tables built into the program into per-record lookups and answers text
 * requests by record and language column. Each table is parsed once, on first use, into a
 * function-local static held by Table or SimplifiedChineseTexts. Text chooses the column and
 * applies the fallbacks, RecordSlot exposes the record number and the raw columns, and
 * WithoutMnemonic and TransferErrorHint shape what the boxes show.
 */
#include "core/base/Language.h"

#include "core/base/Records.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

#include <array>
#include <vector>

extern const unsigned char kLanguageTable[];
extern const std::size_t kLanguageTable_size;
extern const unsigned char kSimplifiedChineseTable[];
extern const std::size_t kSimplifiedChineseTable_size;

namespace {

using RecordTexts = std::array<QString, Language::ColumnCount>;

// Backslash escapes become characters: "\n", "\r" and "\t" give the control characters, and any
// other escaped character stands for itself, so "\\" gives one backslash. A backslash at the very
// end of the cell is kept.
QString Unescape(const QByteArray& cell) {
    QByteArray out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size()) {
            const char next = cell[++i];
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += cell[i];
        }
    }
    return QString::fromUtf8(out);
}

// The table is built into the program as the UTF-8 text of data/language.tsv:
// a header line, then one line per record: number, then the eight columns.
std::vector<RecordTexts> ParseTable() {
    std::vector<RecordTexts> table(Language::RecordCount);
    const QByteArray data(reinterpret_cast<const char*>(kLanguageTable), static_cast<qsizetype>(kLanguageTable_size));
    const QList<QByteArray> lines = data.split('\n');
    // Starts at 1 to skip the header line. A line whose first cell is not a number in
    // 0..RecordCount-1 is skipped, which includes the empty piece after a final newline. A later
    // line with the same number overwrites the earlier one.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const QList<QByteArray> cells = line.split('\t');
        bool ok = false;
        const int number = cells.value(0).toInt(&ok);
        if (!ok || number < 0 || number >= Language::RecordCount) {
            continue;
        }
        // A short line fills only the columns it has; the rest stay null.
        for (int column = 0; column < Language::ColumnCount && column + 1 < cells.size(); ++column) {
            table[number][column] = Unescape(cells[column + 1]);
        }
    }
    return table;
}

const std::vector<RecordTexts>& Table() {
    static const std::vector<RecordTexts> table = ParseTable();
    return table;
}

// data/language-zh_CN.tsv: a header line, then "number<TAB>text" per record. A record the
// file does not hold (added after the last conversion) stays null here.
std::vector<QString> ParseSimplifiedChinese() {
    std::vector<QString> texts(Language::RecordCount);
    const QByteArray data(reinterpret_cast<const char*>(kSimplifiedChineseTable),
                          static_cast<qsizetype>(kSimplifiedChineseTable_size));
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const qsizetype tab = line.indexOf('\t');
        bool ok = false;
        const int number = line.left(tab).toInt(&ok);
        // A line without a tab is rejected here even when the whole line parses as a number.
        if (tab < 0 || !ok || number < 0 || number >= Language::RecordCount) {
            continue;
        }
        texts[number] = Unescape(line.mid(tab + 1));
        // A null text marks a record the file lacks, and Text then falls back to the traditional
        // Chinese column. A held but empty text is made non-null so it does not fall back.
        if (texts[number].isNull()) {
            texts[number] = QLatin1String(""); // held, though empty
        }
    }
    return texts;
}

const std::vector<QString>& SimplifiedChineseTexts() {
    static const std::vector<QString> texts = ParseSimplifiedChinese();
    return texts;
}

} // namespace

QString Text(int record, int languageIndex) {
    if (record < 0 || record >= Language::RecordCount) {
        return {};
    }
    if (languageIndex == Language::SimplifiedChinese) {
        const QString& simplified = SimplifiedChineseTexts()[record];
        // Simplified Chinese has no column of its own; a missing text reads the traditional column
        // at Chinese - 1 = 6.
        return simplified.isNull() ? Table()[record][Language::Chinese - 1] : simplified;
    }
    if (languageIndex < 1 || languageIndex > Language::ColumnCount) {
        // For example, index 0 or 102 reads column English - 1 = 1.
        languageIndex = Language::English;
    }
    return Table()[record][languageIndex - 1];
}

QString WithoutMnemonic(QString caption) {
    // Removes "(&E)"-style suffixes first. Then "&&" is parked as \x01 so that removing lone
    // ampersands keeps it, and "Save && &Quit" becomes "Save & Quit".
    static const QRegularExpression trailing(QStringLiteral("\\(&[^)]\\)"));
    caption.remove(trailing);
    caption.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0x01), QLatin1Char('&'));
    return caption;
}

QString RecordSlot(int record, int slot) {
    if (slot == 0) {
        // Record 0 has always carried a single blank before its number.
        return record == 0 ? QStringLiteral(" 0") : QString::number(record).rightJustified(3, QLatin1Char(' '));
    }
    // Slot 0 above answers for any record number, even one out of range; the columns need a valid
    // record.
    if (slot < 1 || slot > Language::ColumnCount || record < 0 || record >= Language::RecordCount) {
        return {};
    }
    return Table()[record][slot - 1];
}

QString TransferErrorHint(const QString& message, int languageIndex) {
    const QString error = Text(Record::TransferError, languageIndex);
    // An empty error text would prefix every message, so it gives no hint.
    if (error.isEmpty() || !message.startsWith(error)) {
        return {};
    }
    return Text(Record::CheckTheLine, languageIndex);
}
