/*
 * A dialog for editing a factory settings record and writing it out as a file. The constructor
 * builds the input column (lookup lists and numeric edits) and the read-only result column, but
 * leaves them unbound. Each showing binds them to the sets table of a TFactoryEditor in the
 * current database. Every list choice, edit exit or description change goes to the editor first;
 * ShowState then redraws the results, red marks, tooltips and which controls are enabled, all from
 * the editor's state. Closing stores the description and has the editor convert the data back to
 * metric, but only for a showing that was bound.
 */
#include "gui/factory/TEditFactorySettingsForm.h"
#include "gui/app/SlotGuard.h"

#include "core/app/TConfiguration.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/params/TParameterDatabase.h"
#include "gui/params/DataAware.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The leading space lets the word be appended directly to a caption.
QString Up(const TLanguage& language) {
    return QLatin1Char(' ') + language.Text(Record::UpperCaseUp);
}
QString Down(const TLanguage& language) {
    return QLatin1Char(' ') + language.Text(Record::UpperCaseDown);
}
// Turns carriage returns into line feeds for tooltips and trims the ends.
QString Hint(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed();
}

// One lookup list: the combo's object name, the field it edits in the sets, the lookup table it
// offers and the record number of its caption.
struct ListRow {
    const char* Control;
    const char* Field;
    const char* Lookup;
    int Caption;
};
// Lookup names ending in "_EN" are per-language tables, resolved to the current language in Bind.
const ListRow kLists[] = {
    {"DBLookupValveType", "ValveType", "Fact_TableValveType", 57},
    {"DBLookupOpModeDn", "TKXOpDn", "Fact_TableOnOff", 51},
    {"DBLookupSIUType", "SIUType", "Fact_TableSIUType", 58},
    {"DBLookupLanguage", "Language", "Fact_TableLanguage", 4},
    {"DBLookupCmdInput", "CommandInput", "Fact_TableCommandInput_EN", 269},
    {"DBLookupStartDelay", "StartDelay", "Fact_TableStartDelay", 267},
    {"DBLookupRelayFunction", "RelayFunction", "Fact_TableRelayFunction_EN", 268},
    {"DBLookupEdgeDetect", "EdgeDetect", "Fact_TableEdgeDetect_EN", 325},
    {"DBLookupAuxSpeed", "AuxSpeed", "Fact_TableAuxSpeed_EN", 289},
};

// The Results in the order they are listed, with their captions.
std::vector<std::pair<QString, QString>> ResultCaptions(const TLanguage& language) {
    // The names are the keys of m_results, the suffixes of the result widgets' object names and
    // the names FindResult searches for.
    return {{"CheckNo1", language.Text(239) + QStringLiteral(" 1")},
            {"CheckNo2", language.Text(239) + QStringLiteral(" 2")},
            {"ValveType", language.Text(57)},
            {"OpModeDn", language.Text(51)},
            {"SIUType", language.Text(58)},
            {"Language", language.Text(4)},
            {"CmdInput", language.Text(269)},
            {"AccelUp", language.Text(36) + Up(language)},
            {"FastUp", language.Text(37) + Up(language)},
            {"DecelUp", language.Text(38) + Up(language)},
            {"SlowUp", language.Text(39) + Up(language)},
            {"AccelDn", language.Text(36) + Down(language)},
            {"FastDn", language.Text(37) + Down(language)},
            {"DecelDn", language.Text(38) + Down(language)},
            {"SlowDn", language.Text(39) + Down(language)},
            {"K6Speed", language.Text(63)},
            {"K7Speed", language.Text(65)},
            {"K8Speed", language.Text(67)},
            {"AuxSpeed", language.Text(289)},
            {"OffsetSolUp", language.Text(76)},
            {"StartDelay", language.Text(267)},
            {"FlowCalUp", language.Text(Record::CalibrationFactor) + Up(language)},
            {"FlowCalDn", language.Text(Record::CalibrationFactor) + Down(language)},
            {"RelayFunction", language.Text(268)},
            {"EdgeDetect", language.Text(325)}};
}

// An empty style sheet puts the widget's default look back.
void MarkRed(QWidget* widget, bool red) {
    widget->setStyleSheet(red ? QStringLiteral("background-color: #ff6060;") : QString());
}

} // namespace

// Texts always come from the configuration's current language.
QString TEditFactorySettingsForm::Text(int record) const {
    return m_configuration.Language().Text(record);
}

TEditFactorySettingsForm::TEditFactorySettingsForm(TParameterDatabase& database, TConfiguration& configuration,
                                                   Feedback& feedback, Clock& clock, QWidget* parent)
    : QDialog(parent), m_database(database), m_configuration(configuration), m_feedback(feedback) {
    setObjectName(QStringLiteral("EditFactorySettingsForm"));
    setWindowTitle(Text(309));
    // The editor's units follow the language's UsImperial flag.
    m_editor = std::make_unique<TFactoryEditor>(database, feedback, clock, m_configuration.Language().UsImperial());

    auto* inputs = new QGroupBox(Text(312), this);
    auto* results = new QGroupBox(Text(313), this);
    // Must run before the unit labels and edits are looked up by name at the end of the
    // constructor.
    BuildInputs(inputs);
    BuildResults(results);

    m_description = new TDBMemo(QStringLiteral("DBMemoDescription"), this);
    m_description->setMaximumHeight(70);
    m_createFile = new QPushButton(Text(103), this);
    m_createFile->setObjectName(QStringLiteral("BtnCreateFile"));
    // Stays disabled until ShowState finds that the editor allows a file.
    m_createFile->setEnabled(false);
    m_cancel = new QPushButton(Text(6), this);
    m_cancel->setObjectName(QStringLiteral("BitBtnCancel"));

    auto* columns = new QHBoxLayout;
    columns->addWidget(inputs);
    columns->addWidget(results);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_createFile);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(new QLabel(Text(212) + QLatin1Char('(') + Text(316) + QLatin1Char(')'), this));
    layout->addWidget(m_description);
    layout->addLayout(buttons);

    // The file chooser is a replaceable member. By default it shows a save dialog with the suffix
    // "fact" and returns the first chosen path, or an empty string on cancel.
    ChooseFile = [this](const TFileRequest& request) {
        QFileDialog dialog(this, request.Title, request.Directory);
        dialog.setNameFilters(request.Filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("fact"));
        dialog.selectFile(request.ProposedName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    GuardedConnect(m_createFile, &QPushButton::clicked, this, &TEditFactorySettingsForm::BtnCreateFileClick);
    GuardedConnect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Only FlowUp, FlowDn and Offset were registered in m_units (see addEdit); their texts come
    // from the editor's units.
    m_units[QStringLiteral("FlowUp")]->setText(m_editor->FlowUnit());
    m_units[QStringLiteral("FlowDn")]->setText(m_editor->FlowUnit());
    m_units[QStringLiteral("Offset")]->setText(m_editor->PressureUnit());
    m_edits[QStringLiteral("DBEditFlowRateUp")]->setToolTip(Hint(m_editor->FlowHint()));
    m_edits[QStringLiteral("DBEditFlowRateDn")]->setToolTip(Hint(m_editor->FlowHint()));
}

// Every place that reads m_bound sees it true only when the database was available and Guarded's
// result for Bind was true; with no database, && skips Bind entirely.
void TEditFactorySettingsForm::showEvent(QShowEvent* event) {
    // Bound at every showing to the database as it is now: one that became available after the
    // window was made, or was reopened in another working directory, is the one edited.
    m_bound = m_configuration.DatabaseAvailable && Guarded(this, [this] { Bind(); });
    QDialog::showEvent(event);
}

TEditFactorySettingsForm::~TEditFactorySettingsForm() = default;

// The grid rows, from the top, are the lists of kLists, the check-number row, then the numeric
// edits.
void TEditFactorySettingsForm::BuildInputs(QWidget* box) {
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const ListRow& list : kLists) {
        auto* control = new TDBLookupComboBox(QString::fromLatin1(list.Control), box);
        // Keyed by object name, which Bind and ShowState use to find each list.
        m_lists[control->objectName()] = control;
        grid->addWidget(new QLabel(Text(list.Caption), box), row, 0);
        grid->addWidget(control, row++, 1, 1, 3);
        GuardedConnect(control, &TDBLookupComboBox::CodeChosen, this, [this, control] { ListCloseUp(control); });
    }
    // Each edit gets this dialog's event filter (for Enter handling) and the exit and refusal
    // signals. Its unit label is stored in m_units only under a non-empty key.
    const auto addEdit = [&](const QString& name, const QString& caption, const QString& unitKey, const QString& unit) {
        auto* edit = new TDBEdit(name, box);
        edit->setMaximumWidth(90);
        edit->installEventFilter(this);
        m_edits[name] = edit;
        grid->addWidget(new QLabel(caption, box), row, 0);
        grid->addWidget(edit, row, 1);
        auto* unitLabel = new QLabel(unit, box);
        if (!unitKey.isEmpty()) {
            m_units[unitKey] = unitLabel;
        }
        grid->addWidget(unitLabel, row++, 2);
        GuardedConnect(edit, &TDBEdit::ValueEntered, this, [this, edit] { EditExit(edit); });
        GuardedConnect(edit, &TDBEdit::ValueRefused, this, &TEditFactorySettingsForm::NotANumber);
        return edit;
    };
    // The two check numbers side by side.
    auto* check1 = new TDBEdit(QStringLiteral("DBEditCheckNo1"), box);
    auto* check2 = new TDBEdit(QStringLiteral("DBEditCheckNo2"), box);
    for (TDBEdit* edit : {check1, check2}) {
        edit->setMaximumWidth(90);
        edit->installEventFilter(this);
        m_edits[edit->objectName()] = edit;
        GuardedConnect(edit, &TDBEdit::ValueEntered, this, [this, edit] { EditExit(edit); });
        GuardedConnect(edit, &TDBEdit::ValueRefused, this, &TEditFactorySettingsForm::NotANumber);
    }
    grid->addWidget(new QLabel(Text(239), box), row, 0);
    grid->addWidget(check1, row, 1);
    // The second check number spans columns 2 and 3.
    grid->addWidget(check2, row++, 2, 1, 2);
    const QString fastFlow = Text(311) + QLatin1Char(' ') + Text(37);
    addEdit(QStringLiteral("DBEditFlowRateUp"), fastFlow + Up(m_configuration.Language()), QStringLiteral("FlowUp"),
            QString());
    addEdit(QStringLiteral("DBEditFlowRateDn"), fastFlow + Down(m_configuration.Language()), QStringLiteral("FlowDn"),
            QString());
    addEdit(QStringLiteral("DBEditOffsetSolUp"), Text(76), QStringLiteral("Offset"), QString());
    addEdit(QStringLiteral("DBEditFlowCalUp"), Text(Record::CalibrationFactor) + Up(m_configuration.Language()),
            QString(), QString());
    addEdit(QStringLiteral("DBEditFlowCalDn"), Text(Record::CalibrationFactor) + Down(m_configuration.Language()),
            QString(), QString());
    addEdit(QStringLiteral("DBEditK6Speed"), Text(63), QString(), QStringLiteral("%"));
    addEdit(QStringLiteral("DBEditK7Speed"), Text(65), QString(), QStringLiteral("%"));
    addEdit(QStringLiteral("DBEditK8Speed"), Text(67), QString(), QStringLiteral("%"));
    // The stretch row below the last input keeps the rows packed at the top.
    grid->setRowStretch(row, 1);
}

void TEditFactorySettingsForm::BuildResults(QWidget* box) {
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const auto& [name, caption] : ResultCaptions(m_configuration.Language())) {
        ResultRow result;
        result.Value = new QLineEdit(box);
        result.Value->setObjectName(QStringLiteral("Result") + name);
        result.Value->setReadOnly(true);
        // No focus, so tabbing moves only through the inputs.
        result.Value->setFocusPolicy(Qt::NoFocus);
        result.Value->setMinimumWidth(110);
        result.Unit = new QLabel(box);
        result.Unit->setObjectName(QStringLiteral("Unit") + name);
        result.Unit->setMinimumWidth(30);
        result.Code = new QLabel(box);
        result.Code->setObjectName(QStringLiteral("Code") + name);
        result.Code->setMinimumWidth(50);
        grid->addWidget(new QLabel(caption, box), row, 0);
        grid->addWidget(result.Value, row, 1);
        grid->addWidget(result.Unit, row, 2);
        grid->addWidget(result.Code, row++, 3);
        m_results[name] = result;
    }
    grid->setRowStretch(row, 1);
}

void TEditFactorySettingsForm::Bind() {
    // All inputs are bound to this one table of the editor.
    TTable& sets = m_editor->Sets();
    for (const ListRow& list : kLists) {
        // The lists kept per language show the language's own list: the codes are the same.
        QString lookup = QString::fromLatin1(list.Lookup);
        if (lookup.endsWith(QLatin1String("_EN"))) {
            // mid(10) drops the "Fact_Table" prefix and chopped(3) drops "_EN":
            // "Fact_TableCommandInput_EN" becomes "CommandInput". The database then names that
            // table's version for the current language index.
            lookup = m_database.LanguageTable(lookup.mid(10).chopped(3), m_configuration.Language().Index())
                         .Definition()
                         .ObjectName;
        }
        TDBLookupComboBox* control = m_lists[QString::fromLatin1(list.Control)];
        control->Bind(&sets, QString::fromLatin1(list.Field), &m_database.Table(lookup),
                      m_configuration.Language().Index());
        // The lists are filled after the window took its size from them empty: their longest value
        // ("Steigende und fallende Flanke") would be cut at the edge of the field.
        control->setMinimumWidth(control->sizeHint().width());
    }
    // Maps each edit to its field; the flow and offset fields are named by the editor, the others
    // are fixed.
    const std::pair<const char*, QString> edits[] = {
        {"DBEditCheckNo1", QStringLiteral("CheckNo1")},   {"DBEditCheckNo2", QStringLiteral("CheckNo2")},
        {"DBEditFlowRateUp", m_editor->FlowUpField()},    {"DBEditFlowRateDn", m_editor->FlowDnField()},
        {"DBEditOffsetSolUp", m_editor->OffsetField()},   {"DBEditFlowCalUp", QStringLiteral("FlowCalUp")},
        {"DBEditFlowCalDn", QStringLiteral("FlowCalDn")}, {"DBEditK6Speed", QStringLiteral("K6Speed")},
        {"DBEditK7Speed", QStringLiteral("K7Speed")},     {"DBEditK8Speed", QStringLiteral("K8Speed")}};
    for (const auto& [control, field] : edits) {
        m_edits[QString::fromLatin1(control)]->Bind(&sets, field);
    }
    // The description is bound here, but it is stored only through StoreDescription.
    m_description->Bind(&sets, QStringLiteral("Description"));
    // Posted when the user leaves it: a post on every key would put the text back under the cursor.
    m_description->installEventFilter(this);

    m_lists[QStringLiteral("DBLookupValveType")]->setToolTip(Hint(m_editor->ValveHint()));
    // A range hint goes to each edit bound to its field; hints for fields with no edit are
    // dropped.
    for (const auto& [field, hint] : m_editor->RangeHints()) {
        for (const auto& [control, bound] : edits) {
            if (bound == field) {
                m_edits[QString::fromLatin1(control)]->setToolTip(Hint(hint));
            }
        }
    }
    // The editor starts only after every control is bound, and ShowState then shows its first
    // state.
    m_editor->Start();
    ShowState();
}

void TEditFactorySettingsForm::ListCloseUp(TDBLookupComboBox* list) {
    Guarded(this, [&] {
        // Only the valve-type list passes its chosen code on; every other list just reports a
        // change.
        if (list->objectName() == QLatin1String("DBLookupValveType")) {
            m_editor->ValveTypeChange(list->Code());
        } else {
            m_editor->ListChanged();
        }
    });
    // Runs even when the guarded call failed, so the window shows whatever state the editor kept.
    ShowState();
}

void TEditFactorySettingsForm::EditExit(TDBEdit* edit) {
    Guarded(this, [&] {
        double value = 0;
        // Empty or unparsable text sends no value. Otherwise the check gets the value as stored in
        // the sets, read back with FieldAsFloat.
        if (edit->text().trimmed().isEmpty() || !TDBEdit::Parse(edit->text(), value)) {
            m_editor->InputCheck(edit->Field(), std::nullopt);
        } else {
            m_editor->InputCheck(edit->Field(), m_editor->Sets().FieldAsFloat(edit->Field()));
        }
    });
    ShowState();
}

void TEditFactorySettingsForm::NotANumber(const QString& typed) {
    // The field shows its stored value again; the technician learns why.
    m_feedback.ShowMessage(MessageKind::Warning, Text(Record::Remark), Text(Record::NotANumber) + typed,
                           MessageButtons::Ok);
}

void TEditFactorySettingsForm::StoreDescription() {
    Guarded(this, [this] {
        // Stored first, so the editor sees the new description when notified.
        m_description->Store();
        m_editor->DescriptionChanged();
    });
}

bool TEditFactorySettingsForm::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on the description only in Bind, so this fires only after a binding.
    if (watched == m_description && event->type() == QEvent::FocusOut) {
        StoreDescription();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only for Return or Enter in a TDBEdit. Moving focus away makes the edit leave, and so
        // runs its check. If the check enabled the button, focus moves on to it, which also makes
        // the description leave and store itself. Returning true consumes the key, so neither the
        // edit nor the dialog handles it further.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<TDBEdit*>(watched) != nullptr) {
            // Leaving the input runs its check; then the file button, if the check allows it.
            m_description->setFocus();
            if (m_createFile->isEnabled()) {
                m_createFile->setFocus();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditFactorySettingsForm::ShowState() {
    const TFactoryEditor& editor = *m_editor;
    // A result the editor does not have clears its row instead of keeping old values.
    for (auto& [name, row] : m_results) {
        const TFactoryResult* result = FactoryMath::FindResult(editor.Results(), name);
        row.Value->setText(result != nullptr ? result->Shown : QString());
        row.Unit->setText(result != nullptr ? result->Unit : QString());
        row.Code->setText(result != nullptr ? result->CodeText() : QString());
    }
    m_createFile->setEnabled(editor.CanCreateFile());
    // An input whose range could not be looked up is marked, and the file button says why it waits.
    const auto failed = [&](const QString& field) { return editor.LookupFailures().count(field) > 0; };
    // Failed fields are gathered from the edits first, then the lists, in the maps' key order.
    QStringList failures;
    for (const auto& [name, edit] : m_edits) {
        if (failed(edit->Field())) {
            failures << edit->Field();
        }
    }
    for (const auto& [name, list] : m_lists) {
        if (failed(list->Field())) {
            failures << list->Field();
        }
    }
    // For example, failures in FlowCalUp and ValveType give the RangeNotFound text followed by
    // "FlowCalUp, ValveType".
    m_createFile->setToolTip(failures.isEmpty() ? QString() : Text(Record::RangeNotFound) + failures.join(", "));
    MarkRed(m_edits[QStringLiteral("DBEditFlowRateUp")], editor.UpFlowMark() || failed(editor.FlowUpField()));
    MarkRed(m_edits[QStringLiteral("DBEditFlowRateDn")], editor.DownFlowMark() || failed(editor.FlowDnField()));
    // The valve list turns red when either flow is marked, since the valve type sets both flows'
    // limits together with them.
    MarkRed(m_lists[QStringLiteral("DBLookupValveType")],
            editor.UpFlowMark() || editor.DownFlowMark() || failed(QStringLiteral("ValveType")));
    // Left unchanged until a valve is loaded. For a TKX valve the down-mode and aux-speed lists
    // are disabled and the offset edit is enabled; any other kind gets the reverse.
    if (editor.ValveLoaded()) {
        const bool tkx = editor.Valve().Kind == QLatin1String("TKX");
        m_lists[QStringLiteral("DBLookupOpModeDn")]->setEnabled(!tkx);
        m_lists[QStringLiteral("DBLookupAuxSpeed")]->setEnabled(!tkx);
        m_edits[QStringLiteral("DBEditOffsetSolUp")]->setEnabled(tkx);
    }
}

void TEditFactorySettingsForm::BtnCreateFileClick() {
    TFileRequest request;
    // The directory is created if it is missing, so the dialog always opens there.
    request.Save = true;
    // Where the sender's Open dialog starts: the files the editor makes are found there at once.
    request.Directory = m_configuration.GetWorkDirectory() + QStringLiteral("/FactorySets");
    QDir().mkpath(request.Directory);
    request.ProposedName = m_editor->ProposedFileName();
    request.Title = Text(276);
    request.Filters = {Text(Record::FactoryFilesFilter)};
    request.FilterIndex = 1;
    const QString path = ChooseFile(request);
    // On cancel nothing is stored and the title stays as it was.
    if (path.isEmpty()) {
        return;
    }
    StoreDescription(); // what is being typed belongs in the file
    // The title shows the file's name before the write, even if CreateFile then fails inside
    // Guarded.
    setWindowTitle(TFactoryEditor::FileTitle(path));
    Guarded(this, [&] { m_editor->CreateFile(path); });
}

void TEditFactorySettingsForm::done(int result) {
    // Only the tables this showing was bound to: never stale imperial fields into another database.
    if (m_bound && m_configuration.DatabaseAvailable) {
        StoreDescription();
        Guarded(this, [this] { m_editor->ConvertToMetric(); });
    }
    // Reset at every close, so the next showing must bind again before done touches the tables.
    m_bound = false;
    QDialog::done(result);
}
