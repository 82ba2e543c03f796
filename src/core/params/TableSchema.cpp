/*
 * Describes every table of the parameter database and builds the SQL that creates each one. A
 * private builder assembles the catalogue once, from shared field lists for parameter sets and
 * lookup tables plus a few special layouts. Callers reach it through Schema::Catalogue or
 * FindTable. Each TableDef turns its FileName into the SQL table name and the on-disk name, and
 * renders its Fields into a CREATE TABLE statement. The parameter-name lists fix the column order
 * of the set tables, and LanguageSuffix picks which per-language lookup table a language reads.
 */
#include "core/params/TableSchema.h"

namespace {

// SkipEmptyParts keeps doubled or trailing blanks in the joined literals from turning into empty
// field names.
QStringList Words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Column order is Id, Name, Description, then one REAL column per parameter in list order, then
// the two memos. CreateStatement keeps this order, so reordering the list reorders the table's
// columns.
std::vector<FieldDef> SetFields(const QStringList& parameters, bool withMemos) {
    std::vector<FieldDef> fields{
        {"Id", FieldType::Auto}, {"Name", FieldType::Text, 32}, {"Description", FieldType::Memo}};
    for (const QString& name : parameters) {
        fields.push_back({name, FieldType::Float});
    }
    // Only the TKX and ITKX set tables carry the memos; the factory set is built without them.
    if (withMemos) {
        fields.push_back({"InfoMemo", FieldType::Memo});
        fields.push_back({"ErrorMemo", FieldType::Memo});
    }
    return fields;
}

std::vector<FieldDef> LookupFields() {
    return {{"Code", FieldType::Float}, {"Text", FieldType::Text, 40}};
}

// Push order is the order the database opens the tables, so a new table goes where it must be
// opened.
std::vector<TableDef> BuildCatalogue() {
    using T = TableDef;
    std::vector<TableDef> tables;
    tables.push_back(T{"TableITKX", "Itkx.DB", SetFields(Schema::ItkxParameterFields(), true), TableOrder::Name});
    tables.push_back(T{"TableTKX", "Tkx.DB", SetFields(Schema::TkxParameterFields(), true), TableOrder::Name});
    tables.push_back(T{"TableParameterDBSettings",
                       "ParameterDBSettings.DB",
                       {{"ControllerType", FieldType::Text, 6},
                        {"FieldName", FieldType::Text, 32},
                        {"EpromAddress", FieldType::Integer},
                        {"Factor", FieldType::Float},
                        {"Minimum", FieldType::Float},
                        {"Maximum", FieldType::Float},
                        {"Default", FieldType::Float},
                        {"PasswordLevel", FieldType::Integer}},
                       TableOrder::ControllerType});
    tables.push_back(T{"TableSIUType", "SIUType.db", LookupFields()});
    tables.push_back(T{"TableOutputRangeType", "OutputRangeType", LookupFields()});
    tables.push_back(T{"TableOnOff", "OnOff", LookupFields()});
    tables.push_back(T{"TableValveType", "ValveType.db", LookupFields()});
    // Adds seven tables for a base, one per suffix that LanguageSuffix can return. For example,
    // "DemandRedType" gives ObjectName "TableDemandRedType_EN" and FileName "DemandRedType_EN",
    // which has no extension and so is stored as "DemandRedType_EN.db".
    const auto perLanguage = [&](const QString& base) {
        for (const char* suffix : {"DE", "EN", "FR", "IT", "SP", "PL", "ZH"}) {
            const QString name = base + QLatin1Char('_') + QLatin1String(suffix);
            tables.push_back(T{QStringLiteral("Table") + name, name, LookupFields()});
        }
    };
    perLanguage("DemandRedType");
    // StartDelay has a single table for all languages, placed between the DemandRedType and
    // CommandInput groups.
    tables.push_back(T{"TableStartDelay", "StartDelay.db", LookupFields()});
    perLanguage("CommandInput");
    perLanguage("RelayFunction");
    perLanguage("AuxSpeed");
    perLanguage("InvStatus");
    perLanguage("EdgeDetect");
    tables.push_back(T{"Fact_TableEdgeDetect_EN", "_Fact_EdgeDetect_EN", LookupFields()});
    tables.push_back(T{"Fact_TableParameterSet", "_Fact_ParameterSet",
                       SetFields(Schema::FactoryParameterFields(), false), TableOrder::Name});
    tables.push_back(T{"Fact_TableParameterDBSettings",
                       "_Fact_ParameterDBSettings.DB",
                       {{"ControllerType", FieldType::Text, 6},
                        {"FieldName", FieldType::Text, 32},
                        {"Name", FieldType::Text, 20},
                        {"EeprAddrFact", FieldType::Integer},
                        {"EeprAddrUser", FieldType::Integer},
                        {"EeprAddrCrt", FieldType::Integer}}});
    tables.push_back(T{"Fact_TableSIUType", "_Fact_SIUType.db", LookupFields()});
    tables.push_back(T{"Fact_TableOutputRangeType", "_Fact_OutputRangeType.db", LookupFields()});
    tables.push_back(T{"Fact_TableOnOff", "_Fact_OnOff", LookupFields()});
    tables.push_back(T{"Fact_TableValveType",
                       "_Fact_ValveType",
                       {{"Code", FieldType::Float},
                        {"Text", FieldType::Text, 40},
                        {"Name", FieldType::Text, 20},
                        {"Qmin", FieldType::Float},
                        {"Qmax", FieldType::Float},
                        {"QFact", FieldType::Float},
                        {"SlowFact", FieldType::Float},
                        {"PelvorCode", FieldType::Float},
                        {"Kind", FieldType::Text, 6},
                        {"Smallest", FieldType::Text, 1}}});
    tables.push_back(T{"Fact_TableDemandRedType_EN", "_Fact_DemandRedType_EN", LookupFields()});
    tables.push_back(T{"Fact_TableStartDelay", "_Fact_StartDelay.db", LookupFields()});
    tables.push_back(T{"Fact_TableCommandInput_EN", "_Fact_CommandInput_EN", LookupFields()});
    tables.push_back(T{"Fact_TableRelayFunction_EN", "_Fact_RelayFunction_EN", LookupFields()});
    tables.push_back(T{"Fact_TableAuxSpeed_EN", "_Fact_AuxSpeed_EN", LookupFields()});
    tables.push_back(T{"Fact_TableInvStatus_EN", "_Fact_InvStatus_EN", LookupFields()});
    tables.push_back(T{"Fact_TableLanguage", "_Fact_Language", LookupFields()});
    return tables;
}

} // namespace

// Keeps the text before the first dot, so "Tkx.DB" gives "Tkx" and "_Fact_ParameterDBSettings.DB"
// gives "_Fact_ParameterDBSettings". A name without a dot is returned whole.
QString TableDef::SqlName() const {
    return FileName.section(QLatin1Char('.'), 0, 0);
}

// An existing extension keeps its case ("Tkx.DB" stays as it is), while "OnOff" becomes
// "OnOff.db".
QString TableDef::DiskName() const {
    return FileName.contains(QLatin1Char('.')) ? FileName : FileName + QStringLiteral(".db");
}

// Text and Memo both map to TEXT, and a Text field's Size is not written into the SQL. Names are
// double-quoted, so a column such as "Default" can be created. A lookup table like OnOff gives
// CREATE TABLE "OnOff" ("Code" REAL, "Text" TEXT).
QString TableDef::CreateStatement() const {
    QStringList columns;
    for (const FieldDef& field : Fields) {
        QString type;
        switch (field.Type) {
        case FieldType::Auto:
            type = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
            break;
        case FieldType::Text:
        case FieldType::Memo:
            type = QStringLiteral("TEXT");
            break;
        case FieldType::Integer:
            type = QStringLiteral("INTEGER");
            break;
        case FieldType::Float:
            type = QStringLiteral("REAL");
            break;
        }
        columns << QStringLiteral("\"%1\" %2").arg(field.Name, type);
    }
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(SqlName(), columns.join(QStringLiteral(", ")));
}

// Returns the first field that matches and nullptr when none does. The pointer points into Fields
// and is valid only while this TableDef lives.
const FieldDef* TableDef::Field(const QString& name) const {
    for (const FieldDef& field : Fields) {
        if (field.Name.compare(name, Qt::CaseInsensitive) == 0) {
            return &field;
        }
    }
    return nullptr;
}

// C++ initializes the function-local static once, on the first call. The vector is never changed
// afterwards, so pointers taken into it stay valid for the rest of the program.
const std::vector<TableDef>& Schema::Catalogue() {
    static const std::vector<TableDef> catalogue = BuildCatalogue();
    return catalogue;
}

// Unlike TableDef::Field, this compares ObjectName exactly, with case. An unknown name gives
// nullptr.
const TableDef* Schema::FindTable(const QString& objectName) {
    for (const TableDef& table : Catalogue()) {
        if (table.ObjectName == objectName) {
            return &table;
        }
    }
    return nullptr;
}

// Each list is split once and kept. Its order is the order of the parameter columns in the
// matching set table.
const QStringList& Schema::TkxParameterFields() {
    static const QStringList fields = Words(
        "StartSpeedUp OffsetSolUp AccelUp FastUp DecelUp SlowUp SoftStopUp RelevelUp PSettingSolUpS ISettingSolUpS "
        "DSettingSolUp PSettingSolUpD ISettingSolUpD FlowCalUp StartSpeedDn OffsetSolDn AccelDn FastDn DecelDn SlowDn "
        "SoftStopDn RelevelDn PSettingSolDnS ISettingSolDnS DSettingSolDn PSettingSolDnD ISettingSolDnD FlowCalDn "
        "ValveType SIUType SIUDiff1 SIUDiff4 InspectionAccel InspectionSpeed InspectionDecel K6Accel K6Speed K6Decel "
        "K7Accel K7Speed K7Decel K8Accel K8Speed K8Decel EmergDecel PulsSol DemandRedType StartDelay RelayFunction "
        "CommandInput AuxCurve HWZero FBFactor PSFactor OffsetSolUpInPsi EdgeDetect");
    return fields;
}

const QStringList& Schema::ItkxParameterFields() {
    static const QStringList fields = Words(
        "StartSpeedUp OffsetInvUp AccelUp FastUp DecelUp SlowUp SoftStopUp RelevelUp PSettingInvUpS ISettingInvUpS "
        "DSettingInvUp PSettingInvUpD ISettingInvUpD FlowCalUp NOpenValve StartSpeedDn OffsetSolDn OffsetInvDn AccelDn "
        "CrossOverSolInv CrossOverTime FastDn DecelDn DecelOffSol SlowDn SoftStopDn RelevelDn TKXOpDn PSettingSolDnS "
        "ISettingSolDnS DSettingSolDn PSettingSolDnD ISettingSolDnD PSettingInvDnS ISettingInvDnS DSettingInvDn "
        "PSettingInvDnD ISettingInvDnD FlowCalDn ValveType SIUType SIUDiff1 SIUDiff4 InspectionAccel InspectionSpeed "
        "InspectionDecel K6Accel K6Speed K6Decel K7Accel K7Speed K7Decel K8Accel K8Speed K8Decel EmergDecel PulsSol "
        "DemandRedType InvDemand FUError StartDelay RelayFunction CommandInput AuxCurve AuxSpeed HWZero FBFactor "
        "PSFactor IFactor UFactor");
    return fields;
}

const QStringList& Schema::FactoryParameterFields() {
    static const QStringList fields = Words(
        "OffsetSolUp AccelUp FastUp DecelUp SlowUp FlowCalUp StartSpeedDn OffsetSolDn AccelDn FastDn DecelDn SlowDn "
        "FlowCalDn ValveType SIUType InspectionAccel InspectionSpeed InspectionDecel K6Accel K6Speed K6Decel K7Accel "
        "K7Speed K7Decel K8Accel K8Speed K8Decel TKXOpDn DemandRedType StartDelay RelayFunction CommandInput InvDemand "
        "FUError AuxSpeed Language CheckNo1 CheckNo2 FlowFastUp FlowFastDn OffsetSolUpInPsi FlowFastUpInGal "
        "FlowFastDnInGal EdgeDetect");
    return fields;
}

// Indexes 2 and 8, and any index outside 1 to 9, fall to English.
QString Schema::LanguageSuffix(int languageIndex) {
    switch (languageIndex) {
    case 1:
        return QStringLiteral("DE");
    case 3:
        return QStringLiteral("FR");
    case 4:
        return QStringLiteral("IT");
    case 5:
        return QStringLiteral("SP");
    case 6:
        return QStringLiteral("PL");
    case 7:
    case 9: // simplified Chinese readers are better served by the Chinese lists than by English ones
        return QStringLiteral("ZH");
    default:
        return QStringLiteral("EN");
    }
}
