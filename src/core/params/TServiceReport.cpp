/*
 * Builds a printable service report for the family's current parameter set. Collect reads the set
 * through TSetPrintout, compares each of the family's metadata rows with its default and keeps the
 * differing ones, sorted by EEPROM address. TakeChangesToday then fills ChangesToday with today's
 * logbook entries for the serial number that Collect took from the info memo. Layout turns that
 * data into pages through TPrintLines: the header and logo, the controller facts, the differences
 * table, today's changes, the error list and the description. HeadingText gives the report's own
 * captions in eight languages, and Layout uses only the data it is handed.
 */
#include "core/params/TServiceReport.h"

#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/params/ParameterCatalogue.h"
#include "core/params/TTable.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// German, English, French, Italian, Spanish, Polish, Chinese, simplified Chinese
// (the Chinese converted by OpenCC's Traditional-to-Simplified configuration).
const char* const kHeadings[][8] = {
    {"Servicebericht", "Service report", "Rapport de service", "Rapporto di servizio", "Informe de servicio",
     "Raport serwisowy", "服務報告", "服务报告"},
    {"Steuerungstyp", "Controller type", "Type de contrôleur", "Tipo di controllore", "Tipo de controlador",
     "Typ sterownika", "控制器類型", "控制器类型"},
    {"Datum", "Date", "Date", "Data", "Fecha", "Data", "日期", "日期"},
    {"Vom Standardwert abweichende Parameter", "Parameters that differ from the default",
     "Paramètres différents de la valeur par défaut", "Parametri diversi dal valore predefinito",
     "Parámetros distintos del valor por defecto", "Parametry różne od wartości domyślnych", "與預設值不同的參數",
     "与预设值不同的参数"},
    {"Parameter", "Parameter", "Paramètre", "Parametro", "Parámetro", "Parametr", "參數", "参数"},
    {"Standardwert", "Default", "Défaut", "Predefinito", "Por defecto", "Domyślna", "預設值", "预设值"},
    {"Wert", "Value", "Valeur", "Valore", "Valor", "Wartość", "數值", "数值"},
    {"Einheit", "Unit", "Unité", "Unità", "Unidad", "Jednostka", "單位", "单位"},
    {"Keine", "None", "Aucun", "Nessuno", "Ninguno", "Brak", "無", "无"},
};

// A stored float and its default are the same when they print the same.
bool SameValue(double a, double b) {
    // The tolerance is relative to the larger magnitude, but never below 1, so near zero it acts
    // as an absolute 1e-9. For example, 1000 and 1000.0000005 differ by 5e-7, which is within
    // 1e-6, so they count as equal.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// An empty fact prints as "-" so that the value column is never left blank.
QString OrDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

namespace TServiceReport {

// The languages do not map one to one onto the table's columns.
QString HeadingText(Heading heading, int languageIndex) {
    // Simplified Chinese is tested first and always takes column 7. Indices 1 to 7 take columns 0
    // to 6, so index 1 gives German. Any other index falls back to column 1, English.
    const int column = languageIndex == Language::SimplifiedChinese ? 7
                       : languageIndex >= 1 && languageIndex <= 7   ? languageIndex - 1
                                                                    : 1;
    // The heading's enum value selects the row, so the rows of kHeadings must stay in the order of
    // the Heading values.
    return QString::fromUtf8(kHeadings[static_cast<int>(heading)][column]);
}

QString InformationEntry(const QString& infoMemo, int entry) {
    // Any of CRLF, CR or LF ends a line, and entry is a zero-based line index. A negative or too
    // large index gives an empty text rather than failing.
    const QStringList lines = infoMemo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (entry < 0 || entry >= lines.size()) {
        return {};
    }
    // "name:<tab>value<tab>unit"
    const QStringList parts = lines[entry].split(QLatin1Char('\t'));
    // A line without a TAB has no value column and gives an empty text.
    return parts.size() >= 2 ? parts[1].trimmed() : QString();
}

TServiceReportData Collect(TTable& metadata, TTable& sets, Family family, int storedLanguageValue) {
    TServiceReportData report;
    report.Set = TSetPrintout::ReadCurrentSet(metadata, sets, family);
    // Entry 0 of the info memo is the software version and entry 2 is the serial number. Either
    // one is empty when the memo is shorter.
    report.SoftwareVersion = InformationEntry(report.Set.InfoMemo, 0);
    report.SerialNumber = InformationEntry(report.Set.InfoMemo, 2);
    // The metadata table holds the rows of both families. Only the rows tagged with this family's
    // type are compared, and VF-TKX rows are tagged "ITKX".
    const QString type = family == Family::VfTkx ? QStringLiteral("ITKX") : QStringLiteral("TKX");
    const bool psi = storedLanguageValue == Language::UsImperialValue;
    for (metadata.First(); !metadata.Eof(); metadata.Next()) {
        if (metadata.FieldAsText(QStringLiteral("ControllerType")) != type) {
            continue;
        }
        const QString field = metadata.FieldAsText(QStringLiteral("FieldName"));
        // The pressure is one parameter shown in one unit.
        if (family == Family::Tkx && field == QLatin1String(psi ? "OffsetSolUp" : "OffsetSolUpInPsi")) {
            continue;
        }
        const double value = sets.FieldAsFloat(field);
        const double defaultValue = metadata.FieldAsFloat(QStringLiteral("Default"));
        // Values within SameValue's tolerance are left out, so print rounding does not produce
        // false differences.
        if (!SameValue(value, defaultValue)) {
            report.Differences.push_back({field,
                                          static_cast<int>(metadata.FieldAsInteger(QStringLiteral("EpromAddress"))),
                                          defaultValue, value});
        }
    }
    // A stable sort keeps rows that share an address in metadata order.
    std::stable_sort(report.Differences.begin(), report.Differences.end(),
                     [](const TReportDifference& a, const TReportDifference& b) { return a.Address < b.Address; });
    return report;
}

void TakeChangesToday(TServiceReportData& report, const TServiceLogbook& logbook, const QDate& today) {
    // ChangesToday is cleared first, so calling this again does not add the entries twice. Without
    // a serial number no entries are taken, since the logbook is searched by serial number.
    report.ChangesToday.clear();
    if (report.SerialNumber.isEmpty()) {
        return;
    }
    // A logbook that cannot be read only writes a warning. The report still lays out, with
    // whatever entries were taken before the failure.
    try {
        for (const TLogbookEntry& entry : logbook.Entries(report.SerialNumber)) {
            // Only the entry's date is compared, so every time of day on that date counts.
            if (entry.Time.date() == today) {
                report.ChangesToday.push_back(entry);
            }
        }
    } catch (const LogbookError& error) {
        qWarning("the logbook could not be read for the service report: %s", error.what());
    }
}

TPageDocument Layout(const TServiceReportData& report, const TPageGeometry& g, const TPrintSettings& settings,
                     const QString& date) {
    const int language = settings.LanguageIndex;
    TPageDocument document;
    document.Width = g.W;
    document.Height = g.H;
    TPrintLines lines(document, g, TSetPrintout::FooterText(language, settings.PrintedAt));

    TPageSheet& first = lines.Page();
    // The two header lines sit above the top margin Y0, two rows and one row (R) up.
    first.Texts.push_back({g.X0, g.Y0 - 2 * g.R, TSetPrintout::HeaderLine1(language)});
    first.Texts.push_back({g.X0, g.Y0 - g.R, TSetPrintout::HeaderLine2(language)});
    // The logo size is given in fixed units and divided by the page scales Mx and My. The VF-TKX
    // logo is twice as wide; for example, with Mx 100 it is 450 units wide instead of 225. The
    // logo is right-aligned and its bottom edge is on Y0.
    const int logoWidth = (report.Set.Family == Family::VfTkx ? 45000 : 22500) / g.Mx;
    const int logoHeight = 10000 / g.My;
    first.Logo = QRect(g.Right() - logoWidth, g.Y0 - logoHeight, logoWidth, logoHeight);
    // The rule is drawn a quarter row below Y0, under the header.
    first.Lines.push_back({g.X0, g.Y0 + g.R / 4, g.Right(), g.Y0 + g.R / 4});

    lines.SetLine(1);
    lines.Print(g.X0, HeadingText(Heading::Title, language));
    lines.Advance(2);
    // Fact values start four columns (C) right of their captions.
    const int valueX = g.X0 + 4 * g.C;
    const std::pair<QString, QString> facts[] = {
        {HeadingText(Heading::ControllerType, language),
         report.Set.Family == Family::VfTkx ? QStringLiteral("VF-TKX") : QStringLiteral("TKX")},
        {Text(238, language), OrDash(report.SerialNumber)},
        {Text(236, language), OrDash(report.SoftwareVersion)},
        {Text(233, language).trimmed(), OrDash(report.Set.Name)},
        {HeadingText(Heading::Date, language), date},
    };
    for (const auto& [caption, value] : facts) {
        lines.Print(g.X0, caption);
        lines.Print(valueX, value);
        lines.Advance(1);
    }

    lines.Advance(1);
    lines.Print(g.X0, HeadingText(Heading::Changed, language) + QLatin1Char(':'));
    lines.Advance(1);
    // The differences table and today's changes share these four positions: the name at X0, the
    // default or previous value at 5C, the value at 7C, and the unit or outcome at 9C.
    const int columns[] = {g.X0, g.X0 + 5 * g.C, g.X0 + 7 * g.C, g.X0 + 9 * g.C};
    if (report.Differences.empty()) {
        lines.Print(g.X0, HeadingText(Heading::None, language));
        lines.Advance(1);
    } else {
        const QString titles[] = {HeadingText(Heading::Parameter, language), HeadingText(Heading::Default, language),
                                  HeadingText(Heading::Value, language), HeadingText(Heading::Unit, language)};
        for (int i = 0; i < 4; ++i) {
            lines.Print(columns[i], titles[i]);
        }
        lines.Advance(1);
        for (const TReportDifference& difference : report.Differences) {
            // A field the catalogue does not know prints under its raw field name and with no
            // unit.
            const ParameterInfo* info = ParameterCatalogue::Find(difference.Field);
            lines.Print(columns[0], info != nullptr ? ParameterCatalogue::Label(*info, language) : difference.Field);
            lines.Print(columns[1], TSetPrintout::ValueText(difference.Default, settings.DecimalPoint));
            lines.Print(columns[2], TSetPrintout::ValueText(difference.Value, settings.DecimalPoint));
            lines.Print(columns[3], info != nullptr ? QString::fromUtf8(info->Unit) : QString());
            lines.Advance(1);
        }
    }

    // What the logbook holds of today for this controller: the action, then its parameters.
    lines.Advance(1);
    lines.Print(g.X0, Text(Record::ChangesToday, language) + QLatin1Char(':'));
    lines.Advance(1);
    if (report.ChangesToday.empty()) {
        lines.Print(g.X0, HeadingText(Heading::None, language));
        lines.Advance(1);
    }
    // TServiceLogbook::Shown takes a TLanguage rather than an index, so one is built from the
    // print language.
    TLanguage shown;
    shown.SetIndex(language);
    for (const TLogbookEntry& entry : report.ChangesToday) {
        lines.Print(g.X0, entry.Time.toString(QStringLiteral("HH:mm:ss")));
        lines.Print(columns[1], TServiceLogbook::Shown(entry.Action, shown));
        lines.Advance(1);
        for (const TLogbookLine& line : entry.Lines) {
            // A logbook line without a field name is not printed as a parameter row.
            if (line.Field.isEmpty()) {
                continue;
            }
            const ParameterInfo* info = ParameterCatalogue::Find(line.Field);
            // The entry's parameters are indented half a column under its time.
            lines.Print(columns[0] + g.C / 2,
                        info != nullptr ? ParameterCatalogue::Label(*info, language) : line.Field);
            lines.Print(columns[1], line.Before.isEmpty() ? QStringLiteral("-") : line.Before);
            lines.Print(columns[2], line.After);
            lines.Print(columns[3], TServiceLogbook::Shown(line.Outcome, shown));
            lines.Advance(1);
        }
    }

    // The error list as the set printout lays it out: the name, then the rest two columns on.
    lines.Advance(1);
    lines.Print(g.X0, Text(74, language));
    lines.Advance(1);
    const QStringList errors = report.Set.ErrorMemo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& entry : errors) {
        if (entry.trimmed().isEmpty()) {
            continue;
        }
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // A line is split only when its colon is not the first character and the character two
        // places after it is a digit. For example, "E12: 3\tx" has its colon at 3 and a digit at
        // 5, so "E12 : " prints at X0 and " 3 x" prints two columns on. Any other line prints
        // whole.
        if (colon > 0 && colon + 2 < entry.size() && entry[colon + 2].isDigit()) {
            lines.Print(g.X0, entry.left(colon) + QStringLiteral(" : "));
            lines.Print(g.X0 + 2 * g.C, entry.mid(colon + 1).replace(QLatin1Char('\t'), QLatin1Char(' ')));
        } else {
            // The entry is copied because replace changes its string and the loop variable is
            // const.
            lines.Print(g.X0, QString(entry).replace(QLatin1Char('\t'), QLatin1Char(' ')));
        }
        lines.Advance(1);
    }

    lines.Advance(1);
    lines.Print(g.X0, Text(212, language));
    lines.Advance(1);
    for (const QString& line : TSetPrintout::DescriptionLines(report.Set.Description)) {
        lines.Print(g.X0, line);
        lines.Advance(1);
    }
    // Finish completes the page being filled; the document is returned only afterwards.
    lines.Finish();
    return document;
}

} // namespace TServiceReport
