/*
 * Answers what the program shows for a parameter field or a controller information name, using two
 * fixed tables and the language records read through Text(record, language). Find looks a field up
 * by exact name, and Label and ParameterCaption build its caption or unit from the entry found.
 * InformationCaption translates one reported name, and InformationInLanguage rewrites a whole memo
 * with it, line by line. ListText replaces the texts of a few coded lists with language records,
 * and Conversion scales and rounds values between controller and display units, bar and psi
 * included.
 */
#include "core/params/ParameterCatalogue.h"

#include "core/base/Language.h"

#include <QRegularExpression>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Field, caption record (0: fixed caption), fixed caption, direction record (0: none),
// unit, set tables carrying it (T TKX, I VF-TKX, F factory), lookup list.
const ParameterInfo kCatalogue[] = {
    {"StartSpeedUp", 34, "", 114, "V", "TI", ""},
    {"AccelUp", 36, "", 114, "V/s", "TIF", ""},
    {"FastUp", 37, "", 114, "V", "TIF", ""},
    {"DecelUp", 38, "", 114, "V/s", "TIF", ""},
    {"SlowUp", 39, "", 114, "V", "TIF", ""},
    {"SoftStopUp", 40, "", 114, "V/s", "TI", ""},
    {"RelevelUp", 41, "", 114, "V", "TI", ""},
    {"OffsetSolUp", 76, "", 114, "bar", "TF", ""},
    {"OffsetSolUpInPsi", 76, "", 114, "psi", "TF", ""},
    {"PSettingSolUpS", 52, "", 114, "", "T", ""},
    {"ISettingSolUpS", 53, "", 114, "ms", "T", ""},
    {"DSettingSolUp", 54, "", 114, "ms", "T", ""},
    {"PSettingSolUpD", 55, "", 114, "", "T", ""},
    {"ISettingSolUpD", 56, "", 114, "ms", "T", ""},
    {"FlowCalUp", 253, "", 114, "", "TIF", ""},
    {"StartSpeedDn", 34, "", 115, "V", "TIF", ""},
    {"AccelDn", 36, "", 115, "V/s", "TIF", ""},
    {"FastDn", 37, "", 115, "V", "TIF", ""},
    {"DecelDn", 38, "", 115, "V/s", "TIF", ""},
    {"SlowDn", 39, "", 115, "V", "TIF", ""},
    {"SoftStopDn", 40, "", 115, "V/s", "TI", ""},
    {"RelevelDn", 41, "", 115, "V", "TI", ""},
    {"OffsetSolDn", 47, "", 115, "V", "TIF", ""},
    {"PSettingSolDnS", 52, "", 115, "", "TI", ""},
    {"ISettingSolDnS", 53, "", 115, "ms", "TI", ""},
    {"DSettingSolDn", 54, "", 115, "ms", "TI", ""},
    {"PSettingSolDnD", 55, "", 115, "", "TI", ""},
    {"ISettingSolDnD", 56, "", 115, "ms", "TI", ""},
    {"FlowCalDn", 253, "", 115, "", "TIF", ""},
    {"OffsetInvUp", 35, "", 114, "%", "I", ""},
    {"PSettingInvUpS", 42, "", 114, "", "I", ""},
    {"ISettingInvUpS", 43, "", 114, "ms", "I", ""},
    {"DSettingInvUp", 44, "", 114, "ms", "I", ""},
    {"PSettingInvUpD", 45, "", 114, "", "I", ""},
    {"ISettingInvUpD", 46, "", 114, "ms", "I", ""},
    {"NOpenValve", 259, "", 114, "", "I", ""},
    {"OffsetInvDn", 35, "", 115, "%", "I", ""},
    {"PSettingInvDnS", 42, "", 115, "", "I", ""},
    {"ISettingInvDnS", 43, "", 115, "ms", "I", ""},
    {"DSettingInvDn", 44, "", 115, "ms", "I", ""},
    {"PSettingInvDnD", 45, "", 115, "", "I", ""},
    {"ISettingInvDnD", 46, "", 115, "ms", "I", ""},
    {"CrossOverSolInv", 48, "", 0, "V", "I", ""},
    {"CrossOverTime", 49, "", 0, "s", "I", ""},
    {"DecelOffSol", 50, "", 0, "V", "I", ""},
    {"TKXOpDn", 51, "", 0, "", "IF", "OnOff"},
    {"ValveType", 57, "", 0, "", "TIF", "ValveType.db"},
    {"SIUType", 58, "", 0, "", "TIF", "SIUType.db"},
    {"SIUDiff1", 59, "", 0, "%", "TI", ""},
    {"SIUDiff4", 60, "", 0, "V", "TI", ""},
    {"InspectionAccel", 271, "", 0, "V/s", "TIF", ""},
    {"InspectionSpeed", 61, "", 0, "%", "TIF", ""},
    {"InspectionDecel", 62, "", 0, "V/s", "TIF", ""},
    {"K6Accel", 272, "", 0, "V/s", "TIF", ""},
    {"K6Speed", 63, "", 0, "%", "TIF", ""},
    {"K6Decel", 64, "", 0, "V/s", "TIF", ""},
    {"K7Accel", 273, "", 0, "V/s", "TIF", ""},
    {"K7Speed", 65, "", 0, "%", "TIF", ""},
    {"K7Decel", 66, "", 0, "V/s", "TIF", ""},
    {"K8Accel", 274, "", 0, "V/s", "TIF", ""},
    {"K8Speed", 67, "", 0, "%", "TIF", ""},
    {"K8Decel", 68, "", 0, "V/s", "TIF", ""},
    {"EmergDecel", 69, "", 0, "V/s", "TI", ""},
    {"PulsSol", 70, "", 0, "Hz", "TI", ""},
    {"DemandRedType", 263, "", 0, "", "TIF", "DemandRedType_xx"},
    {"StartDelay", 267, "", 0, "", "TIF", "StartDelay.db"},
    {"RelayFunction", 268, "", 0, "", "TIF", "RelayFunction_xx"},
    {"CommandInput", 269, "", 0, "", "TIF", "CommandInput_xx"},
    {"AuxCurve", 270, "", 0, "", "TI", ""},
    {"EdgeDetect", 325, "", 0, "", "TF", "EdgeDetect_xx"},
    {"InvDemand", 71, "", 0, "", "IF", "OutputRangeType"},
    {"FUError", 72, "", 0, "", "IF", "InvStatus_xx"},
    {"AuxSpeed", 289, "", 0, "", "IF", "AuxSpeed_xx"},
    {"HWZero", 530, "", 0, "", "TI", ""},
    {"FBFactor", 531, "", 0, "", "TI", ""},
    {"PSFactor", 532, "", 0, "", "TI", ""},
    {"IFactor", 533, "", 0, "", "I", ""},
    {"UFactor", 534, "", 0, "", "I", ""},
};

// Pairs a name exactly as the controller reports it with the language record that holds its
// caption.
struct InformationName {
    const char* name;
    int record;
};

// Matching is exact, case and blanks included: "Power on" finds record 240, but "Power On" finds
// nothing.
const InformationName kInformationNames[] = {
    {"Software version", 236}, {"Hardware version", 237}, {"Serial number", 238}, {"Check number", 239},
    {"Power on", 240},         {"Drive up", 241},         {"Drive down", 242},    {"Operation hour", 243},
    {"+ unstab voltage", 244}, {"- unstab voltage", 245},
};

} // namespace

// Searches the table in order and returns the first exact, case-sensitive match; an unknown or
// empty name gives nullptr. The pointer is into the static table, so it stays valid for the
// program's whole run.
const ParameterInfo* ParameterCatalogue::Find(const QString& fieldName) {
    for (const ParameterInfo& info : kCatalogue) {
        if (fieldName == QLatin1String(info.Field)) {
            return &info;
        }
    }
    return nullptr;
}

// AccelUp, for instance, has caption record 36 and direction record 114, so its label is Text(36),
// a blank and Text(114). A caption record of 0 falls back to the fixed caption as written.
QString ParameterCatalogue::Label(const ParameterInfo& info, int languageIndex) {
    QString label =
        info.CaptionRecord != 0 ? Text(info.CaptionRecord, languageIndex) : QString::fromLatin1(info.FixedCaption);
    if (info.DirectionRecord != 0) {
        label += QLatin1Char(' ') + Text(info.DirectionRecord, languageIndex);
    }
    return label;
}

// Unknown names give the NotFound() text rather than an empty string, and callers test for that
// text.
QString ParameterCatalogue::InformationCaption(const QString& controllerName, int languageIndex) {
    for (const InformationName& entry : kInformationNames) {
        if (controllerName == QLatin1String(entry.name)) {
            return Text(entry.record, languageIndex);
        }
    }
    return NotFound();
}

QString ParameterCatalogue::InformationInLanguage(const QString& memo, int languageIndex) {
    // Lines are split on CR alone. In a memo with CR LF endings, each LF starts the next line and
    // becomes part of its name, so that name no longer matches.
    QStringList lines = memo.split(QLatin1Char('\r'));
    for (QString& line : lines) {
        const qsizetype colon = line.indexOf(QStringLiteral(":\t"));
        // A line with no ":\t" (-1) or one that starts with it (0, an empty name) is kept
        // unchanged.
        if (colon <= 0) {
            continue;
        }
        const QString name = line.left(colon);
        // The English name is tried first. Failing that, the name is compared with each
        // information record's text in every language column, so a memo read in another language
        // is turned into this one.
        QString shown = InformationCaption(name, languageIndex);
        for (const InformationName& entry : kInformationNames) {
            // The NotFound() test in the loop condition ends the search at the first match; later
            // entries of the outer loop then skip their inner loop.
            for (int column = 1; shown == NotFound() && column <= Language::ColumnCount; ++column) {
                if (name == Text(entry.record, column)) {
                    shown = Text(entry.record, languageIndex);
                }
            }
        }
        // Only the text before the colon is replaced, so ":\tvalue\tunit" stays. An empty
        // translation keeps the name as read rather than blanking it.
        if (shown != NotFound() && !shown.isEmpty()) {
            line.replace(0, colon, shown);
        }
    }
    return lines.join(QLatin1Char('\r'));
}

QString ParameterCatalogue::ListText(const QString& listTable, int code, const QString& ownText, int languageIndex) {
    struct CodeRecord {
        int Code;
        int Record;
    };
    static const std::map<QString, std::vector<CodeRecord>> kListRecords = {
        {QStringLiteral("SIUType"), {{0, 559}, {1, 535}, {2, 560}, {3, 561}, {4, 562}, {5, 563}, {6, 564}}},
        {QStringLiteral("OnOff"), {{0, 149}, {1, 148}}},
        {QStringLiteral("Language"), {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 288}, {6, 306}}},
    };
    // Texts exist for language columns 1 to ColumnCount and for SimplifiedChinese. Any other
    // index, like English, returns the list's own text.
    const bool hasTexts =
        (languageIndex >= 1 && languageIndex <= Language::ColumnCount) || languageIndex == Language::SimplifiedChinese;
    if (languageIndex == Language::English || !hasTexts) {
        return ownText;
    }
    QString base = listTable;
    // The anchored pattern strips a leading "Table" or "Fact_Table", so "TableOnOff" and
    // "Fact_TableOnOff" both become "OnOff".
    base.remove(QRegularExpression(QStringLiteral("^(Fact_)?Table")));
    const auto list = kListRecords.find(base);
    if (list == kListRecords.end()) {
        return ownText;
    }
    // A code the list lacks, such as 2 in OnOff, keeps ownText, and so does an empty language
    // text.
    for (const CodeRecord& entry : list->second) {
        if (entry.Code == code) {
            const QString text = Text(entry.Record, languageIndex);
            return text.isEmpty() ? ownText : text;
        }
    }
    return ownText;
}

// For a known field, mode 0 gives the label and any other mode gives its unit, which may be empty.
QString ParameterCaption(const QString& fieldName, int mode, int languageIndex) {
    if (const ParameterInfo* info = ParameterCatalogue::Find(fieldName)) {
        return mode == 0 ? ParameterCatalogue::Label(*info, languageIndex) : QString::fromUtf8(info->Unit);
    }
    // The controller's information names come out translated in both modes.
    return ParameterCatalogue::InformationCaption(fieldName, languageIndex);
}

// Divides by the field's factor: 1234 with factor 100 shows as 12.34.
double Conversion::ToDisplay(double controllerValue, double factor) {
    return controllerValue / factor;
}

// With factor 1, 2.5 gives 2 and 3.5 gives 4; with factor 10, 1.25 gives 12.
qint64 Conversion::ToController(double displayValue, double factor) {
    // Nearest integer with halves to the even neighbour: the default rounding mode.
    return static_cast<qint64>(std::nearbyint(displayValue * factor));
}

// Rounds to whole psi by adding one half before truncating: 10 bar is 145.04 psi, plus 0.5 is
// 145.54, giving 145.
double Conversion::BarToPsi(double bar) {
    return std::trunc(bar * kPsiPerBar + 0.5);
}

double Conversion::PsiToBar(double psi) {
    return std::trunc((psi / kPsiPerBar + 0.05) * 10.0) / 10.0;
}
