/*
 * Turns the current parameter set into a paged printout. ReadCurrentSet collects the family's
 * metadata rows, with each field's value taken from the sets table's current record, and
 * TakeOptionTexts swaps list-coded values for their lookup texts. Layout then places the header,
 * logo, parameter rows in EEPROM-address order, the description and both memos through
 * TPrintLines, which closes a page with its footer and opens the next once the line count reaches
 * LinesPerPage. The set name and "page of" texts are added only after Finish, when the page count
 * is known.
 */
#include "core/params/TSetPrintout.h"

#include "core/base/Language.h"
#include "core/base/LocaleText.h"
#include "core/base/Records.h"
#include "core/params/ParameterCatalogue.h"
#include "core/params/TParameterDatabase.h"
#include "core/params/TTable.h"
#include "core/params/TableSchema.h"

#include <QLocale>

#include <array>
#include <utility>
#include <vector>

namespace {

// One printed parameter row: its label, its value text (a number or an option text) and its unit.
struct Slot {
    QString Label;
    QString Value;
    QString Unit;
};

// Both families' metadata rows live in one table; only the family's own count.
QString FamilyTypeName(Family family) {
    // The ControllerType value of this family's metadata rows; ReadCurrentSet skips every row
    // carrying another value.
    return family == Family::VfTkx ? QStringLiteral("ITKX") : QStringLiteral("TKX");
}

// Full-width characters take about two columns of the print font.
int CharWidth(QChar c) {
    // Example: 'A' counts 1 column and U+4E2D counts 2; each half of a surrogate pair counts 2 on
    // its own.
    const char16_t u = c.unicode();
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                      (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6) || c.isSurrogate();
    return wide ? 2 : 1;
}

bool IsLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// A line that has reached its length waits this much longer for a blank before it is cut.
constexpr int kBlankLookAhead = 20;

// Walks from `from`, taking off each non-blank character's width, and returns true as soon as a
// space or line end comes while budget is still above zero. A budget of zero or less returns false
// at once.
bool BlankWithin(const QString& text, qsizetype from, int budget) {
    for (qsizetype i = from; i < text.size() && budget > 0; ++i) {
        if (text[i] == QLatin1Char(' ') || IsLineEnd(text[i])) {
            return true;
        }
        budget -= CharWidth(text[i]);
    }
    return false;
}

// Memo text in printed lines: a carriage return (with its line feed) or a lone line
// feed ends a line; the last line needs no line end. Each call of onLine gets the
// collected text and whether a line end followed it.
template <typename Character, typename Line> void WalkMemo(const QString& text, Character onCharacter, Line onLine) {
    // A line end with nothing collected still calls onLine with empty text, so blank lines keep
    // their space. A text ending in a line end makes no further call after it.
    QString collected;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsLineEnd(c)) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            onLine(std::exchange(collected, QString()), true);
            continue;
        }
        onCharacter(text, i, collected);
    }
    if (!collected.isEmpty()) {
        onLine(collected, false);
    }
}

// The parameters the windows offer as a list, and the lookup table of each ("_": one per language).
struct OptionList {
    const char* Field;
    const char* Table;
};
// A field's stored value is matched against the table's codes. A table name ending in "_" gets the
// language suffix in TakeOptionTexts.
const OptionList kTkxLists[] = {{"ValveType", "ValveType"},          {"SIUType", "SIUType"},
                                {"DemandRedType", "DemandRedType_"}, {"StartDelay", "StartDelay"},
                                {"RelayFunction", "RelayFunction_"}, {"CommandInput", "CommandInput_"},
                                {"EdgeDetect", "EdgeDetect_"}};
const OptionList kVfTkxLists[] = {{"TKXOpDn", "OnOff"},
                                  {"ValveType", "ValveType"},
                                  {"SIUType", "SIUType"},
                                  {"InvDemand", "OutputRangeType"},
                                  {"FUError", "InvStatus_"},
                                  {"DemandRedType", "DemandRedType_"},
                                  {"StartDelay", "StartDelay"},
                                  {"RelayFunction", "RelayFunction_"},
                                  {"CommandInput", "CommandInput_"},
                                  {"AuxSpeed", "AuxSpeed_"}};

bool NameOneColumnFurther(int languageIndex) {
    return (languageIndex >= 3 && languageIndex <= 7) || languageIndex == Language::SimplifiedChinese;
}

} // namespace

// PrintedAt is formatted once here, so every page's footer shows the same time. An empty system
// decimal point falls back to '.'.
TPrintSettings TPrintSettings::ForLocale(int languageIndex, int storedLanguageValue, const QDateTime& now) {
    TPrintSettings settings;
    settings.LanguageIndex = languageIndex;
    settings.StoredLanguageValue = storedLanguageValue;
    const QString point = QLocale::system().decimalPoint();
    settings.DecimalPoint = point.isEmpty() ? QLatin1Char('.') : point.front();
    settings.PrintedAt = LanguageDateTimeText(now, languageIndex);
    return settings;
}

// At least one page always exists, so Page() has a sheet to write on from the start.
TPrintLines::TPrintLines(TPageDocument& document, const TPageGeometry& geometry, QString footer)
    : m_document(document), m_geometry(geometry), m_footer(std::move(footer)) {
    if (m_document.Pages.empty()) {
        m_document.Pages.emplace_back();
    }
}

// Reaching LinesPerPage closes the page with its footer and starts a new one. A call with
// LinesPerPage or more therefore always breaks the page.
void TPrintLines::Advance(int lines) {
    m_line += lines;
    if (m_line < TSetPrintout::LinesPerPage) {
        return;
    }
    Footer();
    m_document.Pages.emplace_back();
    m_line = 2;
}

void TPrintLines::Print(int x, const QString& text) {
    if (!text.isEmpty()) {
        Page().Texts.push_back({x, m_geometry.LineY(m_line), text});
    }
}

// Without this call the last page would have no footer.
void TPrintLines::Finish() {
    Footer();
}

void TPrintLines::Footer() {
    const TPageGeometry& g = m_geometry;
    Page().Lines.push_back({g.X0, g.H - 3 * g.R, g.Right(), g.H - 3 * g.R});
    Page().Texts.push_back({g.X0, g.H - 2 * g.R, m_footer});
}

namespace TSetPrintout {

QString HeaderLine1(int languageIndex) {
    return Text(213, languageIndex) + QStringLiteral("   ") + Text(215, languageIndex);
}

QString HeaderLine2(int languageIndex) {
    return Text(216, languageIndex) + QStringLiteral("   ") + Text(217, languageIndex);
}

QString FooterText(int languageIndex, const QString& printedAt) {
    return Text(219, languageIndex) + QStringLiteral("   ") + Text(218, languageIndex) + QStringLiteral("         ") +
           Text(206, languageIndex) + printedAt;
}

// Reads the sets table's current record and moves the metadata cursor through all its rows,
// leaving it at the end. Progress starts at 5 and rises one step per row of the family: after 60
// TKX rows it stands at 5 + 60 × 1.25 = 80.
TPrintSet ReadCurrentSet(TTable& metadata, TTable& sets, Family family, const std::function<void(int)>& progress) {
    TPrintSet set;
    set.Family = family;
    set.Name = sets.FieldAsText(QStringLiteral("Name"));
    set.Description = sets.FieldAsText(QStringLiteral("Description"));
    set.InfoMemo = sets.FieldAsText(QStringLiteral("InfoMemo"));
    set.ErrorMemo = sets.FieldAsText(QStringLiteral("ErrorMemo"));
    const QString type = FamilyTypeName(family);
    const double step = family == Family::VfTkx ? 20.0 / 13.0 : 1.25;
    double position = 5;
    if (progress) {
        progress(5);
    }
    for (metadata.First(); !metadata.Eof(); metadata.Next()) {
        if (metadata.FieldAsText(QStringLiteral("ControllerType")) != type) {
            continue;
        }
        position += step;
        if (progress) {
            progress(static_cast<int>(position));
        }
        TPrintParameter parameter;
        parameter.Field = metadata.FieldAsText(QStringLiteral("FieldName"));
        // Layout uses this address as the row's slot, and therefore as its printed position.
        parameter.Address = static_cast<int>(metadata.FieldAsInteger(QStringLiteral("EpromAddress")));
        parameter.Value = sets.FieldAsFloat(parameter.Field);
        set.Parameters.push_back(std::move(parameter));
    }
    return set;
}

// Options of a table that is not open are not looked up, so those values print as numbers. The
// first code equal to the value gives the text; a value matching no code also stays numeric.
void TakeOptionTexts(TParameterDatabase& database, TPrintSet& set, int languageIndex) {
    const QString suffix = Schema::LanguageSuffix(languageIndex);
    const auto take = [&](const OptionList& list) {
        QString name = QStringLiteral("Table") + QLatin1String(list.Table);
        if (name.endsWith(QLatin1Char('_'))) {
            name += suffix;
        }
        const TTable& table = database.Table(name);
        if (!table.IsOpen()) {
            return;
        }
        // Read by column: the lookup tables' cursors belong to the windows' lists.
        const QStringList codes = table.ColumnTexts(QStringLiteral("Code"));
        const QStringList texts = table.ColumnTexts(QStringLiteral("Text"));
        for (const TPrintParameter& parameter : set.Parameters) {
            if (parameter.Field != QLatin1String(list.Field)) {
                continue;
            }
            // Bounded by both lists, so columns of unequal length never index past either.
            for (qsizetype i = 0; i < codes.size() && i < texts.size(); ++i) {
                bool ok = false;
                // A code that does not parse yields 0 with ok false, so it never matches a value
                // of 0.
                if (codes[i].toDouble(&ok) == parameter.Value && ok) {
                    set.OptionTexts[parameter.Field] =
                        ParameterCatalogue::ListText(name, codes[i].toInt(), texts[i], languageIndex);
                    break;
                }
            }
        }
    };
    if (set.Family == Family::VfTkx) {
        for (const OptionList& list : kVfTkxLists) {
            take(list);
        }
    } else {
        for (const OptionList& list : kTkxLists) {
            take(list);
        }
    }
}

// Prints the shortest digits that round-trip, then swaps the point. Example: 2.5 with ',' gives
// "2,5", and 3.0 gives "3".
QString ValueText(double value, QChar decimalPoint) {
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return text.replace(QLatin1Char('.'), decimalPoint);
}

// Once a line reaches DescriptionLineLength columns, a space ends it and is dropped. Another
// character ends the line before itself only when no blank follows within the remaining
// look-ahead. So a word already begun may run up to kBlankLookAhead columns past the length to
// finish on its line. Explicit line ends always break.
QStringList DescriptionLines(const QString& text) {
    QStringList lines;
    QString line;
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsLineEnd(c)) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            lines << std::exchange(line, QString());
            width = 0;
            continue;
        }
        if (width >= DescriptionLineLength) {
            if (c == QLatin1Char(' ')) {
                lines << std::exchange(line, QString());
                width = 0;
                continue;
            }
            // The budget counts from the current width, so a line made wider by full-width
            // characters gets a shorter look-ahead.
            if (!BlankWithin(text, i, DescriptionLineLength + kBlankLookAhead - width)) {
                lines << std::exchange(line, QString());
                width = 0;
            }
        }
        line += c;
        width += CharWidth(c);
    }
    if (!line.isEmpty()) {
        lines << line;
    }
    return lines;
}

TPageDocument Layout(const TPrintSet& set, const TPageGeometry& g, const TPrintSettings& settings) {
    const int language = settings.LanguageIndex;
    TPageDocument document;
    document.Width = g.W;
    document.Height = g.H;
    TPrintLines lines(document, g, FooterText(language, settings.PrintedAt));

    TPageSheet& first = lines.Page();
    first.Texts.push_back({g.X0, g.Y0 - 2 * g.R, HeaderLine1(language)});
    first.Texts.push_back({g.X0, g.Y0 - g.R, HeaderLine2(language)});
    // Logo sizes are divided by the page scale. The VF-TKX logo is twice as wide as the TKX one.
    const int logoWidth = (set.Family == Family::VfTkx ? 45000 : 22500) / g.Mx;
    const int logoHeight = 10000 / g.My;
    first.Logo = QRect(g.Right() - logoWidth, g.Y0 - logoHeight, logoWidth, logoHeight);
    first.Lines.push_back({g.X0, g.Y0 + g.R / 4, g.Right(), g.Y0 + g.R / 4});
    lines.SetLine(1);
    lines.Print(g.X0, Text(233, language));
    lines.Print(g.X0 + (NameOneColumnFurther(language) ? 5 : 4) * g.C, set.Name);
    lines.SetLine(2);

    // The slot of a parameter is its EEPROM address, so the page reads in address
    // order whatever the metadata order; the psi shadow shares the bar value's address and
    // takes its place. A parameter without a slot of its own (an address beyond the slots, or
    // one displaced from its address) is printed after the slots: a printout never drops a value.
    std::array<Slot, SlotCount> slots;
    // Records which field holds each slot, so the psi and bar rows of one address can be told
    // apart.
    std::array<QString, SlotCount> slotFields;
    std::vector<Slot> unslotted;
    const QString psi = QStringLiteral("OffsetSolUpInPsi");
    const QString bar = QStringLiteral("OffsetSolUp");
    for (const TPrintParameter& parameter : set.Parameters) {
        // On TKX the psi row is printed only for the US imperial setting; otherwise it is dropped
        // before any slot is taken.
        if (set.Family == Family::Tkx && parameter.Field == psi &&
            settings.StoredLanguageValue != Language::UsImperialValue) {
            continue;
        }
        const ParameterInfo* info = ParameterCatalogue::Find(parameter.Field);
        Slot shown;
        shown.Label = info != nullptr ? ParameterCatalogue::Label(*info, language) : ParameterCatalogue::NotFound();
        shown.Unit = info != nullptr ? QString::fromUtf8(info->Unit) : ParameterCatalogue::NotFound();
        const auto option = set.OptionTexts.find(parameter.Field);
        shown.Value =
            option != set.OptionTexts.end() ? option->second : ValueText(parameter.Value, settings.DecimalPoint);
        // Example: an address of -1, or one at SlotCount, lands in the list printed after the
        // slots.
        if (parameter.Address < 0 || parameter.Address >= SlotCount) {
            unslotted.push_back(shown);
            continue;
        }
        // A later row of an address takes the slot; the one it displaces is printed after the slots.
        const auto address = static_cast<std::size_t>(parameter.Address);
        const QString& holder = slotFields[address];
        // A bar row arriving after the psi row of its address is dropped, and psi keeps the slot.
        if (parameter.Field == bar && holder == psi) {
            continue;
        }
        // Psi replacing bar displaces nothing. Any other earlier holder, e.g. A at address 7
        // followed by B at address 7, moves to the unslotted list, so A prints after the slots.
        if (!holder.isEmpty() && !(parameter.Field == psi && holder == bar)) {
            unslotted.push_back(slots[address]);
        }
        slots[address] = shown;
        slotFields[address] = parameter.Field;
    }
    const auto print = [&](const Slot& slot) {
        lines.Advance(1);
        lines.Print(g.X0, slot.Label);
        lines.Print(g.X0 + 4 * g.C, slot.Value);
        lines.Print(g.X0 + 5 * g.C, slot.Unit);
    };
    for (const Slot& slot : slots) {
        if (!slot.Label.isEmpty()) {
            print(slot);
        }
    }
    for (const Slot& slot : unslotted) {
        print(slot);
    }
    lines.Advance(LinesPerPage); // the memos start on a page of their own

    lines.Advance(2);
    lines.Print(g.X0, Text(212, language));
    lines.Advance(1);
    const QStringList description = DescriptionLines(set.Description);
    // Follows the text's own ending: a description ending in a line end advances after its last
    // line, while one without it does not, the same way the memos behave.
    const bool openEnd = !set.Description.isEmpty() && !IsLineEnd(set.Description.back());
    for (qsizetype i = 0; i < description.size(); ++i) {
        lines.Print(g.X0, description[i]);
        if (!(openEnd && i + 1 == description.size())) {
            lines.Advance(1);
        }
    }

    lines.Advance(2);
    lines.Print(g.X0, Text(28, language) + QLatin1Char(':'));
    lines.Advance(1);
    WalkMemo(
        ParameterCatalogue::InformationInLanguage(set.InfoMemo, language),
        [](const QString& text, qsizetype i, QString& collected) {
            collected += text[i] == QLatin1Char('\t') ? QStringLiteral("  ") : QString(text[i]);
        },
        [&](const QString& line, bool ended) {
            lines.Print(g.X0, line);
            if (ended) {
                lines.Advance(1);
            }
        });

    lines.Advance(2);
    lines.Print(g.X0, Text(74, language));
    lines.Advance(1);
    // The error memo's column offset on the current line, reset to 0 at each line end.
    int column = 0;
    WalkMemo(
        set.ErrorMemo,
        [&](const QString& text, qsizetype i, QString& collected) {
            const QChar c = text[i];
            if (c == QLatin1Char('\t')) {
                collected += QLatin1Char(' ');
            } else if (c == QLatin1Char(':') && i + 2 < text.size() && text[i + 2].isDigit()) {
                // "name:<tab>hours": the name in the first column, the rest two columns on.
                lines.Print(g.X0 + column * g.C, collected + QStringLiteral(" : "));
                collected.clear();
                column += 2;
            } else if (c == QLatin1Char(':')) {
                collected += QStringLiteral(" : ");
            } else {
                collected += c;
            }
        },
        [&](const QString& line, bool ended) {
            lines.Print(g.X0 + column * g.C, line);
            if (ended) {
                lines.Advance(1);
                column = 0;
            }
        });
    lines.Finish();

    // A loose page still says which set it belongs to, and where it goes.
    const int count = static_cast<int>(document.Pages.size());
    for (int i = 0; i < count; ++i) {
        TPageSheet& page = document.Pages[static_cast<std::size_t>(i)];
        if (i > 0) {
            page.Texts.push_back({g.X0, g.LineY(1), Text(233, language)});
            page.Texts.push_back({g.X0 + (NameOneColumnFurther(language) ? 5 : 4) * g.C, g.LineY(1), set.Name});
        }
        page.Texts.push_back({g.X0 + 10 * g.C, g.LineY(1), Text(Record::PageOf, language).arg(i + 1).arg(count)});
    }
    return document;
}

} // namespace TSetPrintout
