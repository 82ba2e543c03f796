/*
 * Implements the shared parameter window. Build lays out the name list, the parameter pages and
 * the buttons from a page description and binds every control to the family's set table when the
 * database is available. Edits and valve type changes go through m_editing for range checks; Read,
 * Send, Compare and valve changes go through m_transfer; files go through TSetFiles and printouts
 * through TSetPrinting. m_busy and UpdateTransferButtons keep Read, Send and Compare enabled only
 * while they can act. Each action first commits the focused edit, so the table holds what the
 * window shows.
 */
#include "gui/params/TViewParameter.h"

#include "gui/app/SlotGuard.h"

#include "gui/params/DataAware.h"

#include "core/app/TConfiguration.h"
#include "core/base/Clock.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/params/ParameterCatalogue.h"
#include "core/params/TParameterDatabase.h"

#include "gui/app/TStatusLine.h"
#include "gui/params/TCompareDialog.h"
#include "gui/params/TExportImportForm.h"

#include "core/params/TServiceReport.h"
#include "core/params/TSetCheck.h"
#include "core/params/TSetCompare.h"
#include "core/params/TSetFiles.h"
#include "core/params/TransferRemarks.h"
#include "gui/params/TSetPrinting.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

const TLanguage& TViewParameter::Language() const {
    return m_context.Configuration.Language();
}

QString TViewParameter::Text(int record) const {
    return Language().Text(record);
}

TViewParameter::TViewParameter(TParameterWindowContext context, Family family, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_family(family),
      m_editing(m_context.Database, m_context.Ui, family),
      m_access(m_context.Configuration, m_context.Ui, m_context.Time),
      m_transfer(m_context.Database, m_access, family) {
    // Read once here, so Send and valve type changes use the delay as it was when the window was
    // made.
    m_eepromWriteDelay = m_context.Configuration.GetEepromWriteDelay();
}

TTable& TViewParameter::Sets() {
    return m_context.Database.SetTable(m_family);
}

// Null for any control name Build did not create as an edit, list controls included.
TDBEdit* TViewParameter::Edit(const QString& control) const {
    const auto it = m_edits.find(control);
    return it == m_edits.end() ? nullptr : it->second;
}

// This setter does not refresh the buttons; a null port disables Read, Send and Compare at the
// next UpdateTransferButtons.
void TViewParameter::SetPort(TCommParameter* port) {
    m_transfer.Port = port;
}

void TViewParameter::Build(const std::vector<TParameterPage>& pages) {
    setWindowTitle(CaptionText());
    const bool database = m_context.Configuration.DatabaseAvailable;
    // Without the database every control is created unbound: the window still lays out but shows
    // no set and finds no range hints.
    TTable* sets = database ? &Sets() : nullptr;

    m_navigator = new TDBNavigator(QStringLiteral("DBNavigator"), Language(), m_context.Ui, this);
    m_names = new TDBNameGrid(QStringLiteral("DBGridNameList"), Language(), m_context.Ui, this);
    m_description = new TDBMemo(QStringLiteral("DBMemoDescription"), this);
    m_description->setFixedWidth(250);
    m_locator = new QLineEdit(this);
    m_locator->setObjectName(QStringLiteral("EditLocator"));
    // Search text is limited to 32 characters, and each change searches by name at once.
    m_locator->setMaxLength(32);
    GuardedConnect(m_locator, &QLineEdit::textChanged, this, &TViewParameter::EditLocatorChange);

    const auto label = [this](const QString& name, const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setBuddy(buddy);
        if (Language().IsChinese()) {
            l->setMinimumWidth(100); // lines up the short captions, cuts none
        }
        return l;
    };
    auto* left = new QVBoxLayout;
    left->addWidget(label(Prefix() + QStringLiteral("Name"), Text(22), m_names));
    left->addWidget(m_names, 3);
    left->addWidget(label(Prefix() + QStringLiteral("Description"), Text(23), m_description));
    left->addWidget(m_description, 2);
    auto* find = new QLabel(Text(24), this);
    find->setObjectName(Prefix() + QStringLiteral("Find"));
    find->setBuddy(m_locator);
    left->addWidget(find);
    left->addWidget(m_locator);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(m_family == Family::VfTkx ? QStringLiteral("PageControlITKX")
                                                     : QStringLiteral("PageControlTKX"));
    const std::map<QString, QString> hints =
        database ? m_editing.RangeHints(Language().UsImperial()) : std::map<QString, QString>{};
    // List tables whose name ends in an underscore exist per language; the suffix for the language
    // chosen is appended before the table is looked up as "Table" plus that name.
    const QString suffix = Schema::LanguageSuffix(Language().Index());
    for (const TParameterPage& pageSpec : pages) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(pageSpec.Name);
        auto* grid = new QGridLayout(page);
        grid->setHorizontalSpacing(8);
        // A long page reads in two columns: caption, field and unit side by side.
        const int perColumn = pageSpec.Controls.size() > 16 ? static_cast<int>((pageSpec.Controls.size() + 1) / 2)
                                                            : static_cast<int>(pageSpec.Controls.size());
        int index = 0;
        for (const TParameterControl& c : pageSpec.Controls) {
            // Controls fill the first column top to bottom, then the second. With 21 controls
            // perColumn is (21 + 1) / 2 = 11, so index 11 lands in row 0 of grid column 11 / 11 *
            // 4 = 4. Each column takes four grid columns: caption, field, unit and a spacer.
            const int row = index % perColumn;
            const int column = index / perColumn * 4;
            ++index;
            const QString& control = c.Control;
            const QString& field = c.Field;
            // A nonzero caption record is taken from the language; record zero uses the literal
            // caption instead.
            const QString caption = c.CaptionRecord != 0 ? Text(c.CaptionRecord) : c.Caption;
            QWidget* widget = nullptr;
            if (c.List.isEmpty()) {
                auto* edit = new TDBEdit(control, page);
                edit->setMaximumWidth(110);
                edit->setAlignment(Qt::AlignRight);
                if (sets != nullptr) {
                    edit->Bind(sets, field);
                }
                // The calibration values carry no range hint.
                static const QStringList calibration{"HWZero", "FBFactor", "PSFactor", "IFactor", "UFactor"};
                const auto hint = hints.find(field);
                // Calibration fields get no tooltip even where a hint exists; carriage returns in
                // a hint become newlines so the tooltip breaks its lines.
                if (hint != hints.end() && !calibration.contains(field)) {
                    edit->setToolTip(QString(hint->second).replace(QLatin1Char('\r'), QLatin1Char('\n')));
                }
                // byEnter tells EditChange that Enter ended the entry, which moves the focus to
                // the name list.
                GuardedConnect(edit, &TDBEdit::ValueEntered, this,
                               [this, edit](bool byEnter) { EditChange(edit, byEnter); });
                GuardedConnect(edit, &TDBEdit::ValueRefused, this, [this](const QString& typed) {
                    // Never replaced silently: the stored value is back, and the technician is told.
                    m_context.Ui.ShowMessage(MessageKind::Warning, Text(Record::Remark),
                                             Text(Record::NotANumber) + typed, MessageButtons::Ok);
                });
                // Keyed by control name: a second row with the same control name replaces the
                // first here, and Edit() finds only the last.
                m_edits[control] = edit;
                widget = edit;
            } else {
                auto* list = new TDBLookupComboBox(control, page);
                QString table = c.List;
                if (table.endsWith(QLatin1Char('_'))) {
                    table += suffix;
                }
                if (sets != nullptr) {
                    list->Bind(sets, field, &m_context.Database.Table(QStringLiteral("Table") + table),
                               Language().Index());
                }
                m_lists[control] = list;
                widget = list;
                // Only the valve type list is watched. ListEntered remembers the code shown when
                // the user enters the list, so ValveTypeChange can tell a real change and put back
                // the old code when the change is refused or declined.
                if (field == QLatin1String("ValveType")) {
                    GuardedConnect(list, &TDBLookupComboBox::ListEntered, this, [this, list] {
                        m_rememberedValveType = static_cast<int>(list->Code());
                        m_valveTypeEntered = true;
                    });
                    GuardedConnect(list, &TDBLookupComboBox::ListLeft, this, [this] { m_valveTypeEntered = false; });
                    GuardedConnect(list, &TDBLookupComboBox::CodeChosen, this, &TViewParameter::ValveTypeChange);
                }
            }
            if (c.Leveled) {
                // Leveled widgets are kept with their field for PrepareWindow's enable pass.
                m_leveled.emplace_back(widget, field);
            }
            m_captions[control] = caption;
            auto* captionLabel = new QLabel(caption, page);
            captionLabel->setBuddy(widget);
            grid->addWidget(captionLabel, row, column);
            if (!c.List.isEmpty()) {
                grid->addWidget(widget, row, column + 1, 1, 2); // a list has no unit: it may use the room
            } else {
                auto* unit = new QLabel(c.Unit, page);
                unit->setObjectName(control + QStringLiteral("Unit"));
                unit->setMinimumWidth(30);
                grid->addWidget(widget, row, column + 1);
                grid->addWidget(unit, row, column + 2);
            }
        }
        // Grid columns 3 and 7 are the spacers after each caption, field and unit triple;
        // stretching column 7 and the row after the last control keeps the controls packed at the
        // top left.
        for (int column = 3; column < 8; column += 4) {
            grid->setColumnMinimumWidth(column, 16);
        }
        grid->setColumnStretch(7, 1);
        grid->setRowStretch(perColumn, 1);
        m_pages->addTab(page, Text(pageSpec.TitleRecord));
    }
    // The information page: what the controller told about itself, read-only.
    auto* information = new QWidget(m_pages);
    information->setObjectName(QStringLiteral("TabSheetInformation"));
    m_info = new TDBMemo(QStringLiteral("DBInfoMemo"), information);
    m_errors = new TDBMemo(QStringLiteral("DBErrorMemo"), information);
    // Read-only but not disabled: black text the technician can select and copy, in a
    // fixed pitch with tab stops so that the value columns line up.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Sets read by older versions of the program, or in another language, name the information
    // in that language: the page shows it in the language chosen.
    m_info->ShownAs = [index = Language().Index()](const QString& memo) {
        // The language index is captured by value when Build runs.
        return ParameterCatalogue::InformationInLanguage(memo, index);
    };
    for (TDBMemo* memo : {m_info, m_errors}) {
        memo->setReadOnly(true);
        memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        memo->setFont(fixed);
        // Tab stops every 24 digit widths of the fixed font.
        memo->setTabStopDistance(QFontMetricsF(fixed).horizontalAdvance(QLatin1Char('0')) * 24);
        // A line wider than the memo wraps: no horizontal scroll bar, which the trailing tab
        // of every entry would otherwise bring up for lines that fit.
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
    auto* infoLayout = new QGridLayout(information);
    infoLayout->addWidget(new QLabel(Text(73), information), 0, 0);
    auto* errorLabel = new QLabel(Text(74), information);
    errorLabel->setObjectName(ErrorLabelName());
    if (Language().IsChinese()) {
        errorLabel->setMinimumWidth(100);
    }
    infoLayout->addWidget(errorLabel, 0, 1);
    infoLayout->addWidget(m_info, 1, 0);
    infoLayout->addWidget(m_errors, 1, 1);
    m_pages->addTab(information, Text(28));

    m_infoController = new QLabel(this);
    m_infoController->setObjectName(QStringLiteral("LabelInfoController"));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBarTransmit"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // This order fixes the indices used below and in UpdateTransferButtons: 0 read, 1 write, 2
    // import, 3 export, 4 print, 5 exit. The report button becomes index 6 and the compare button
    // index 7.
    const std::pair<const char*, int> buttons[] = {{"BtnRead", 29},   {"BtnWrite", 30},  {"BtnImport", 31},
                                                   {"BtnExport", 32}, {"BtnPrint", 223}, {"BtnExit", 33}};
    auto* bottom = new QHBoxLayout;
    for (const auto& [name, record] : buttons) {
        auto* button = new QPushButton(Text(record), this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        m_buttons.push_back(button);
        bottom->addWidget(button);
        // Compare, the verify box and the progress bar are placed right after the write button in
        // the bottom row.
        if (QLatin1String(name) == QLatin1String("BtnWrite")) {
            // Off unless chosen: reads the controller back after Send and lists what differs.
            m_verify = new QCheckBox(VerifyCheckText(Language()), this);
            m_verify->setObjectName(QStringLiteral("CheckVerify"));
            m_verify->setToolTip(VerifyCheckHint(Language()));
            // Starts from the stored setting, and every toggle is stored back in the
            // configuration.
            m_verify->setChecked(m_context.Configuration.IsVerifyAfterWrite());
            GuardedConnect(m_verify, &QCheckBox::toggled, this,
                           [this](bool on) { m_context.Configuration.SetVerifyAfterWrite(on); });
            auto* compare = new QPushButton(Text(Record::Compare), this);
            compare->setObjectName(QStringLiteral("BtnCompare"));
            compare->setAutoDefault(false);
            bottom->addWidget(compare);
            bottom->addWidget(m_verify);
            bottom->addWidget(m_progress, 1);
        }
    }
    GuardedConnect(m_buttons[0], &QPushButton::clicked, this, &TViewParameter::BtnReadClick);
    GuardedConnect(m_buttons[1], &QPushButton::clicked, this, &TViewParameter::BtnWriteClick);
    GuardedConnect(m_buttons[2], &QPushButton::clicked, this, &TViewParameter::BtnImportClick);
    GuardedConnect(m_buttons[3], &QPushButton::clicked, this, &TViewParameter::BtnExportClick);
    GuardedConnect(m_buttons[4], &QPushButton::clicked, this, &TViewParameter::BtnPrintClick);
    GuardedConnect(m_buttons[5], &QPushButton::clicked, this, &QDialog::close);
    auto* report =
        new QPushButton(TServiceReport::HeadingText(TServiceReport::Heading::Title, Language().Index()), this);
    report->setObjectName(QStringLiteral("BtnServiceReport"));
    report->setAutoDefault(false);
    // Placed after the print button in the layout but appended last to m_buttons, so indices 0 to
    // 5 stay as they are.
    bottom->insertWidget(bottom->indexOf(m_buttons[4]) + 1, report);
    m_buttons.push_back(report);
    GuardedConnect(report, &QPushButton::clicked, this, &TViewParameter::BtnServiceReportClick);
    // Found by object name because it was created inside the loop above; it becomes m_buttons[7].
    auto* compare = findChild<QPushButton*>(QStringLiteral("BtnCompare"));
    m_buttons.push_back(compare);
    GuardedConnect(compare, &QPushButton::clicked, this, &TViewParameter::BtnCompareClick);
    // Each chooser reports a cancel as nullopt, false or an empty string, which every caller takes
    // as a reason to stop.
    ChooseDifferences = [this](const TSetComparison& comparison) -> std::optional<std::set<QString>> {
        TCompareDialog dialog(comparison, Language(), CaptionText(), this);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.Ticked();
    };
    ChoosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("PrintParameterDialog"));
        return dialog.exec() == QDialog::Accepted;
    };
    ChooseFile = [this](const TFileRequest& request) {
        QFileDialog dialog(this, request.Title, request.Directory);
        dialog.setNameFilters(request.Filters);
        // FilterIndex counts from 1; an index outside 1 to the number of filters leaves the
        // dialog's default filter.
        if (request.FilterIndex >= 1 && request.FilterIndex <= request.Filters.size()) {
            dialog.selectNameFilter(request.Filters[request.FilterIndex - 1]);
        }
        dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("set"));
        dialog.selectFile(request.ProposedName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };

    // Every navigator action first commits the focused edit, so moving to another set does not
    // lose what was typed.
    m_navigator->BeforeAction = [this] { CommitPendingEdit(); };
    if (sets != nullptr) {
        m_navigator->Bind(sets);
        m_names->Bind(sets);
        m_description->Bind(sets, QStringLiteral("Description"));
        m_info->Bind(sets, QStringLiteral("InfoMemo"));
        m_errors->Bind(sets, QStringLiteral("ErrorMemo"));
    }

    auto* right = new QVBoxLayout;
    right->addWidget(m_pages, 1);
    right->addWidget(m_infoController);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(right, 1);
    m_statusLine = new TStatusLine(Language(), m_context.Status, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_navigator);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_statusLine);
    if (sets != nullptr) {
        // A set appearing or going decides whether there is anything to send.
        GuardedConnect(sets, &TTable::DataChanged, this, &TViewParameter::UpdateTransferButtons);
    }

    // Transfer progress is clamped to 0 to 100: a report of 120 shows as 100, one of -5 as 0.
    m_transfer.Progress = [this](int position) { m_progress->setValue(std::clamp(position, 0, 100)); };
    // The transfer turns the buttons off and on through SetButtonsEnabled, which also keeps m_busy
    // in step.
    m_transfer.ButtonsEnabled = [this](bool enabled) { SetButtonsEnabled(enabled); };
}

void TViewParameter::PrepareWindow() {
    m_context.Database.SetParameterFamily(m_family);
    // Without a password level callback, level 1 is used.
    const int level = m_context.PasswordLevel ? m_context.PasswordLevel() : 1;
    for (const auto& [widget, field] : m_leveled) {
        // An edit is judged by the field it shows right now (the pressure may show psi).
        const auto* edit = qobject_cast<TDBEdit*>(widget);
        widget->setEnabled(m_editing.LevelAllows(edit != nullptr ? edit->Field() : field, level));
    }
}

void TViewParameter::showEvent(QShowEvent* event) {
    m_context.Database.SetParameterFamily(m_family);
    // A busy flag left from an earlier opening would otherwise keep the transfer buttons off.
    m_busy = false;
    m_transferRemark.clear(); // what the last opening moved is no news now
    UpdateTransferButtons();
    setWindowTitle(CaptionText());
    m_infoController->clear();
    m_progress->setValue(0);
    QDialog::showEvent(event);
}

// m_busy is the inverse of enabled; UpdateTransferButtons then narrows read, write and compare
// again by port and set, so turning every button on never enables Send without a set.
void TViewParameter::SetButtonsEnabled(bool enabled) {
    m_busy = !enabled;
    for (QPushButton* button : m_buttons) {
        button->setEnabled(enabled);
    }
    UpdateTransferButtons();
}

void TViewParameter::UpdateTransferButtons() {
    // Calls that come before Build has made the buttons and the status line do nothing.
    if (m_buttons.size() < 2 || m_statusLine == nullptr) {
        return;
    }
    const bool port = m_transfer.Port != nullptr;
    bool set = false;
    if (m_context.Configuration.DatabaseAvailable) {
        const TTable& sets = Sets();
        // A closed table counts the same as an empty one: no set.
        set = sets.IsOpen() && !sets.IsEmpty();
    }
    // Writing no set at all would put zero into every parameter of the controller.
    m_buttons[0]->setEnabled(!m_busy && port);
    m_buttons[1]->setEnabled(!m_busy && port && set);
    if (m_buttons.size() > 7) {
        m_buttons[7]->setEnabled(!m_busy && port && set);
    }
    // The first reason that applies is shown: busy before no port, no port before no set.
    const TTransferBlock block = m_busy  ? TTransferBlock::Busy
                                 : !port ? TTransferBlock::NoPort
                                 : !set  ? TTransferBlock::NoSet
                                         : TTransferBlock::None;
    // A disabled button says why; otherwise the line keeps what the last transfer did.
    m_statusLine->SetRemark(block != TTransferBlock::None ? TransferBlockText(block, Language()) : m_transferRemark);
}

QString TViewParameter::CaptionOf(const QString& control) const {
    const auto it = m_captions.find(control);
    // Ampersands that mark mnemonics are removed; an unknown control gives an empty caption.
    return it == m_captions.end() ? QString() : QString(it->second).remove(QLatin1Char('&'));
}

void TViewParameter::EditChange(TDBEdit* edit, bool byEnter) {
    if (byEnter) {
        m_names->setFocus();
    }
    // An empty field is only warned about; this method stores nothing for it.
    if (edit->text().trimmed().isEmpty()) {
        m_context.Ui.ShowMessage(MessageKind::Warning, Text(Record::Remark), Text(Record::EmptyField),
                                 MessageButtons::Ok);
        return;
    }
    double value = 0;
    // A text that does not parse stops here without a message from this method.
    if (!TDBEdit::Parse(edit->text(), value)) {
        return;
    }
    Guarded(this, [&] {
        // When CheckParameterValue returns a value other than the one typed, that value replaces
        // it in the current set; ValueStored runs either way.
        const double checked = m_editing.CheckParameterValue(edit->Field(), value, CaptionOf(edit->objectName()));
        if (checked != value) {
            Sets().Edit();
            Sets().SetFieldFloat(edit->Field(), checked);
        }
        ValueStored(edit);
    });
}

void TViewParameter::CommitPendingEdit() {
    QWidget* focused = focusWidget();
    // Only an edit that was modified and whose Store succeeds goes through EditChange; a focused
    // memo is just stored, and any other widget has nothing pending.
    if (auto* edit = qobject_cast<TDBEdit*>(focused); edit != nullptr && edit->isModified() && edit->Store()) {
        EditChange(edit);
    } else if (auto* memo = qobject_cast<TDBMemo*>(focused)) {
        memo->Store();
    }
}

void TViewParameter::done(int result) {
    CommitPendingEdit();
    if (m_context.Configuration.DatabaseAvailable) {
        Guarded(this, [this] {
            TTable& sets = Sets();
            if (sets.IsOpen() && (sets.GetState() == TTable::State::Edit || sets.GetState() == TTable::State::Insert)) {
                sets.Post(); // what the technician typed is kept when the window goes
            }
        });
    }
    // The dialog closes whatever became of the post.
    QDialog::done(result);
}

void TViewParameter::ValveTypeChange() {
    TDBLookupComboBox* list = m_lists[QStringLiteral("DBLookupComboBoxValveType")];
    // The list's code is rounded to the nearest integer before it is compared with the one
    // remembered on entry.
    const int code = static_cast<int>(std::nearbyint(list->Code()));
    // Only a change made while the list was entered, to a code other than the one shown on entry,
    // goes further.
    if (!m_valveTypeEntered || code == m_rememberedValveType) {
        return;
    }
    // restore writes the remembered code back into the current set, which undoes the choice shown
    // in the list.
    const auto restore = [this] {
        Sets().Edit();
        Sets().SetFieldFloat(QStringLiteral("ValveType"), m_rememberedValveType);
    };
    try {
        const double checked = m_editing.CheckParameterValue(QStringLiteral("ValveType"), code);
        // A code the range check changes is not taken: the old one is restored and nothing is
        // sent.
        if (checked != code) {
            restore();
            return;
        }
        if (m_context.Ui.ShowMessage(MessageKind::Warning, windowTitle(), Text(224), MessageButtons::YesNo) !=
            MessageAnswer::Yes) {
            restore();
            return;
        }
        const int level = m_context.PasswordLevel ? m_context.PasswordLevel() : 1;
        // Sends the new valve type to the controller, then reads the controller back so its new
        // values arrive as a new set.
        m_transfer.ChangeValveType(level, Language().UsImperial(), m_eepromWriteDelay);
        BtnReadClick(); // the controller's new values come back as a new set
    } catch (const TableError&) {
        // A table error re-enables the buttons, resets the bar and puts the focus back on the name
        // list.
        m_context.Ui.ShowMessage(MessageKind::Error, Text(Record::Error), Text(175), MessageButtons::Ok);
        SetButtonsEnabled(true);
        m_progress->setValue(0);
        m_names->setFocus();
    }
}

void TViewParameter::BtnReadClick() {
    CommitPendingEdit();
    // A set has arrived when the record count grew during Read; without the database nothing can
    // arrive.
    const int before = m_context.Configuration.DatabaseAvailable ? Sets().RecordCount() : 0;
    m_transfer.Read();
    const bool arrived = m_context.Configuration.DatabaseAvailable && Sets().RecordCount() > before;
    if (arrived) {
        SetsArrived();
    }
    m_infoController->setText(m_transfer.InfoLabel());
    if (m_context.Status != nullptr) {
        m_context.Status->SetController(m_transfer.InfoLabel());
    }
    // Kept for the status line, which shows it while no transfer block applies.
    m_transferRemark = ReceiveSummary(m_transfer.LastOutcome(), m_transfer.LastCounts(), Language());
    UpdateTransferButtons();
    m_progress->setValue(0);
    // A failure has had its box; what a Receive that worked brought is said as plainly.
    if (m_transfer.LastOutcome() == TTransferOutcome::Saved) {
        m_context.Ui.ShowMessage(MessageKind::Information, Text(Record::Remark),
                                 ReceiveOutcomeText(m_transfer.LastOutcome(), m_transfer.LastCounts(), Language()),
                                 MessageButtons::Ok);
    }
    if (arrived) {
        m_names->EditCurrentName(); // the technician names the new set at once
    } else {
        m_names->setFocus();
    }
}

void TViewParameter::BtnWriteClick() {
    CommitPendingEdit();
    FollowUnit(); // what is sent is what the window shows
    if (!m_context.Configuration.DatabaseAvailable || Sets().IsEmpty()) {
        return; // nothing to send: the button is disabled, a shortcut must not get round it
    }
    const int level = m_context.PasswordLevel ? m_context.PasswordLevel() : 1;
    const bool psi = Language().UsImperial();
    // The whole set is checked before the data view lets go of the port: one message lists
    // every empty field and every value outside its range, and nothing is sent.
    std::vector<TValueProblem> problems;
    // When the check does not complete, nothing is sent and no message is added here.
    if (!Guarded(this, [&] { problems = m_transfer.CheckCurrentSet(level, psi); })) {
        return;
    }
    if (!problems.empty()) {
        m_context.Ui.ShowMessage(MessageKind::Error, Text(Record::RangeError),
                                 DescribeValueProblems(problems, Language()), MessageButtons::Ok);
        // The refusal is also kept for the status line through m_transferRemark.
        m_transferRemark = SendSummary(TTransferOutcome::Refused, {}, Language());
        UpdateTransferButtons();
        m_names->setFocus();
        return;
    }
    // The check box is read on every Send, so its state when clicking decides whether a read-back
    // runs.
    m_transfer.Verify = m_verify->isChecked();
    m_transfer.Write(level, psi, m_eepromWriteDelay);
    m_infoController->setText(m_transfer.InfoLabel());
    if (m_context.Status != nullptr) {
        m_context.Status->SetController(m_transfer.InfoLabel());
    }
    m_transferRemark = SendSummary(m_transfer.LastOutcome(), m_transfer.LastCounts(), Language());
    UpdateTransferButtons();
    m_progress->setValue(0);
    // Every Send that wrote something ends with a box that says how much, and after a read-back
    // which parameters the controller holds otherwise; the status line keeps the short form.
    const TTransferCounts& counts = m_transfer.LastCounts();
    // A box follows a Saved outcome, any written parameter, or a read-back; Verified is negative
    // when no read-back ran. It is a warning unless all was saved and every verified parameter
    // matched: 40 verified with 39 matched warns.
    if (m_transfer.LastOutcome() == TTransferOutcome::Saved || counts.Written > 0 || counts.Verified >= 0) {
        const bool whole = m_transfer.LastOutcome() == TTransferOutcome::Saved &&
                           (counts.Verified < 0 || counts.Matched == counts.Verified);
        m_context.Ui.ShowMessage(
            whole ? MessageKind::Information : MessageKind::Warning, Text(Record::Remark),
            SendOutcomeText(m_transfer.LastOutcome(), counts, m_transfer.LastWritten(), Language()),
            MessageButtons::Ok);
    }
    m_names->setFocus();
}

void TViewParameter::BtnCompareClick() {
    CommitPendingEdit();
    FollowUnit(); // compared is what the window shows
    // Compare needs a set and a port; beyond the button state, this stops any other route to it.
    if (!m_context.Configuration.DatabaseAvailable || Sets().IsEmpty() || m_transfer.Port == nullptr) {
        return;
    }
    const bool psi = Language().UsImperial();
    std::vector<TSetValue> ours;
    if (!Guarded(this, [&] { ours = TSetCompare::CurrentValues(m_context.Database, m_family); })) {
        return;
    }
    // The comparison reads the controller: a collecting data view lets go of the port meanwhile.
    if (m_transfer.DataView != nullptr) {
        m_transfer.DataView->StopCollecting();
    }
    // The buttons stay off for the whole comparison; the data view is restarted and the buttons
    // turned back on even when no comparison came back.
    SetButtonsEnabled(false);
    std::optional<TSetComparison> comparison;
    Guarded(this, [&] {
        comparison = TSetCompare::AgainstController(m_context.Database, m_access, m_family, ours, m_transfer.Port, psi,
                                                    m_transfer.Progress);
    });
    if (m_transfer.DataView != nullptr) {
        m_transfer.DataView->RestartCollecting();
    }
    SetButtonsEnabled(true);
    m_progress->setValue(0);
    // Without a comparison this ends quietly, with the focus on the name list.
    if (!comparison) {
        m_names->setFocus();
        return;
    }
    if (comparison->Differences.empty()) {
        m_context.Ui.ShowMessage(MessageKind::Information, Text(Record::Remark), Text(Record::NothingDiffers),
                                 MessageButtons::Ok);
        m_names->setFocus();
        return;
    }
    const std::optional<std::set<QString>> ticked = ChooseDifferences(*comparison);
    // A cancelled dialog or one with nothing ticked sends nothing.
    if (!ticked || ticked->empty()) {
        m_names->setFocus();
        return;
    }
    // Sent as Send sends, with its checks, pauses, progress and verification, but only the ticked rows.
    m_transfer.OnlyFields = *ticked;
    for (const TParameterDifference& difference : comparison->Differences) {
        // Before gets the controller's value as text for every difference, ticked or not.
        m_transfer.Before[difference.Field] = TParameterDifference::ValueText(difference.Theirs);
    }
    m_transfer.SerialNumber = comparison->SerialNumber;
    m_transfer.SoftwareVersion = comparison->SoftwareVersion;
    // Send goes back to the whole set however this write ends.
    struct Whole {
        TParameterTransfer& Transfer;
        // Runs when this method leaves, whether BtnWriteClick returns or throws.
        ~Whole() {
            Transfer.OnlyFields.reset();
            Transfer.Before.clear();
            Transfer.SerialNumber.clear();
            Transfer.SoftwareVersion.clear();
        }
    } whole{m_transfer};
    // BtnWriteClick commits, checks and sends as usual, with OnlyFields limiting the write to the
    // ticked fields.
    BtnWriteClick();
}

void TViewParameter::EditLocatorChange(const QString& text) {
    // Each keystroke moves the set table to the set found by name.
    Guarded(this, [this, &text] { Sets().FindName(text); });
}

QStringList TViewParameter::ExportFilters() const {
    return TSetFiles::Filters(false, Language().Index());
}

int TViewParameter::ChooseKind(bool forExport) {
    TExportImportForm* form = m_context.ChoiceForm ? m_context.ChoiceForm() : nullptr;
    // Without a form the answer is Cancelled.
    if (form == nullptr) {
        return TExportImportForm::Cancelled;
    }
    form->OfferTextFile(forExport);
    form->exec();
    // The form is shown again after a message until it reports something other than Nothing; that
    // message is an error for an import in the VfTkx family and a warning otherwise.
    while (form->ExportImportChoice() == TExportImportForm::Nothing) {
        const MessageKind kind = !forExport && m_family == Family::VfTkx ? MessageKind::Error : MessageKind::Warning;
        m_context.Ui.ShowMessage(kind, CaptionText(), Text(209), MessageButtons::Ok);
        form->exec();
    }
    return form->ExportImportChoice();
}

void TViewParameter::BtnExportClick() {
    CommitPendingEdit();
    const int choice = ChooseKind(true);
    const std::optional<TSetFiles::Kind> kind = KindOfChoice(choice);
    if (!kind) {
        return;
    }
    const QString chosen = ChooseSetFile(true, *kind);
    if (chosen.isEmpty()) {
        return;
    }
    const QFileInfo info(chosen);
    // The base name is remembered even when the extension check below fails, so the next file
    // dialog proposes it again.
    m_lastBaseName = info.path() + QLatin1Char('/') + info.completeBaseName();
    if (!HasExtensionOf(chosen, *kind)) {
        return;
    }
    TSetFiles files(m_context.Database, m_context.Ui, m_family);
    files.Progress = [this](int position) { m_progress->setValue(std::clamp(position, 0, 100)); };
    const TSetFiles::Result result = files.Export(*kind, chosen);
    m_progress->setValue(0);
    // An empty failure text means nothing needs telling; only then is the window renamed.
    const QString failure = TSetFiles::FailureText(result, true, chosen, Language(), files.ErrorReason());
    if (!failure.isEmpty()) {
        m_context.Ui.ShowMessage(MessageKind::Error, CaptionText(), failure, MessageButtons::Ok);
        return;
    }
    // Only a file that was written names the window.
    setWindowTitle(info.fileName() + QStringLiteral(" - WinTorvex32"));
}

std::optional<TSetFiles::Kind> TViewParameter::KindOfChoice(int choice) {
    switch (choice) {
    case TExportImportForm::CurrentSet:
        return TSetFiles::Kind::Set;
    case TExportImportForm::AllSets:
        return TSetFiles::Kind::AllSets;
    case TExportImportForm::TextFile:
        return TSetFiles::Kind::Text;
    // Every other choice, cancelling included, gives no kind and stops the caller.
    default:
        return std::nullopt;
    }
}

QString TViewParameter::ChooseSetFile(bool forExport, TSetFiles::Kind kind) {
    const QString extension = QLatin1String(TSetFiles::Info(kind).Extension);
    // Proposed name: "*" plus the extension until a file has been chosen, then the last base name
    // with this kind's extension, e.g. "/work/A" and extension "ext" give "/work/A.ext".
    const TFileRequest request{forExport,
                               WithoutMnemonic(Text(forExport ? 32 : 31)),
                               m_context.Configuration.GetWorkDirectory(),
                               (m_lastFileName.isEmpty() ? QStringLiteral("*") : m_lastBaseName) + QLatin1Char('.') +
                                   extension,
                               forExport ? ExportFilters() : TSetFiles::Filters(false, Language().Index()),
                               TSetFiles::FilterIndex(kind)};
    const QString chosen = ChooseFile(request);
    if (chosen.isEmpty()) {
        // A cancelled dialog clears the remembered name, so the next dialog proposes "*" again.
        m_lastFileName.clear();
    } else {
        m_lastFileName = chosen;
    }
    return chosen;
}

bool TViewParameter::HasExtensionOf(const QString& fileName, TSetFiles::Kind kind) {
    // The kind is judged by the file name's extension; a mismatch names the file in the error box.
    if (TSetFiles::KindOf(fileName) == kind) {
        return true;
    }
    m_context.Ui.ShowMessage(MessageKind::Error, CaptionText(), Text(Record::FileNameNotValid) + fileName,
                             MessageButtons::Ok);
    return false;
}

void TViewParameter::BtnImportClick() {
    const std::optional<TSetFiles::Kind> kind = KindOfChoice(ChooseKind(false));
    // A kind not marked importable stops here without a message.
    if (!kind || !TSetFiles::Info(*kind).Importable) {
        return;
    }
    const QString chosen = ChooseSetFile(false, *kind);
    if (chosen.isEmpty()) {
        return;
    }
    if (!HasExtensionOf(chosen, *kind)) {
        return;
    }
    ImportFile(*kind, chosen);
}

void TViewParameter::ImportFile(TSetFiles::Kind kind, const QString& chosen) {
    TSetFiles files(m_context.Database, m_context.Ui, m_family);
    files.Progress = [this](int position) { m_progress->setValue(std::clamp(position, 0, 100)); };
    const TSetFiles::Result result = files.Import(kind, chosen);
    m_progress->setValue(0);
    if (result == TSetFiles::Ok) {
        // Only a file that was imported names the window; a refused one leaves it as it was.
        setWindowTitle(QFileInfo(chosen).fileName() + QStringLiteral(" - WinTorvex32"));
        // Only a successful import reports arriving sets.
        SetsArrived();
    } else {
        const QString failure = TSetFiles::FailureText(result, false, chosen, Language(), files.ErrorReason());
        if (!failure.isEmpty()) {
            m_context.Ui.ShowMessage(MessageKind::Error, CaptionText(), failure, MessageButtons::Ok);
        }
    }
    m_names->setFocus();
}

namespace ParameterRows {

TParameterControl Edit(const QString& field, int captionRecord, const QString& unit, bool leveled) {
    // An edit's control name is "Edit" plus the field, e.g. FlowCalUp gives EditFlowCalUp; caption
    // and list stay empty, so Build takes the caption record and creates an edit.
    return {QStringLiteral("Edit") + field, field, captionRecord, QString(), unit, QString(), leveled};
}

TParameterControl List(const QString& control, const QString& field, int captionRecord, const QString& list,
                       bool leveled) {
    // A list row has no unit; its list name selects the lookup table Build binds.
    return {control, field, captionRecord, QString(), QString(), list, leveled};
}

std::vector<TParameterControl> Ramps(const QString& direction) {
    // Six ramp rows with caption records 36 to 41 in this order; callers pick rows by index, so
    // the order matters.
    return {Edit(QStringLiteral("Accel") + direction, 36, QStringLiteral("V/s")),
            Edit(QStringLiteral("Fast") + direction, 37, QStringLiteral("V")),
            Edit(QStringLiteral("Decel") + direction, 38, QStringLiteral("V/s")),
            Edit(QStringLiteral("Slow") + direction, 39, QStringLiteral("V")),
            Edit(QStringLiteral("SoftStop") + direction, 40, QStringLiteral("V/s")),
            Edit(QStringLiteral("Relevel") + direction, 41, QStringLiteral("V"))};
}

std::vector<TParameterControl> Loop(const QString& actuator, const QString& direction) {
    // Captions: solenoid #52..#56, inverter #42..#46.
    const int first = actuator == QLatin1String("Inv") ? 42 : 52;
    const QString middle = actuator + direction;
    // E.g. Loop("Inv", "Up") gives PSettingInvUpS, ISettingInvUpS, DSettingInvUp, PSettingInvUpD
    // and ISettingInvUpD with captions 42 to 46; the D-term row carries no S or D suffix.
    return {Edit(QStringLiteral("PSetting") + middle + QLatin1Char('S'), first, QString()),
            Edit(QStringLiteral("ISetting") + middle + QLatin1Char('S'), first + 1, QStringLiteral("ms")),
            Edit(QStringLiteral("DSetting") + middle, first + 2, QStringLiteral("ms")),
            Edit(QStringLiteral("PSetting") + middle + QLatin1Char('D'), first + 3, QString()),
            Edit(QStringLiteral("ISetting") + middle + QLatin1Char('D'), first + 4, QStringLiteral("ms"))};
}

std::vector<TParameterControl> Supervision() {
    // The two SIU rows are written out because their control names do not follow the Edit plus
    // field rule.
    return {{"EditSIUDiff", "SIUDiff1", 59, "", "%", "", true},
            {"EditSIUDiff2", "SIUDiff4", 60, "", "V", "", true},
            Edit("PulsSol", 70, "Hz"),
            Edit("InspectionAccel", 271, "V/s", false),
            Edit("InspectionSpeed", 61, "%"),
            Edit("InspectionDecel", 62, "V/s"),
            Edit("EmergDecel", 69, "V/s")};
}

// Three speed groups, K6 to K8, each with acceleration, speed and deceleration. The acceleration
// control names come from the caller and are not leveled; the other two rows are. For k = 1:
// K7Accel with caption 273, EditKSpeed2 with 65, EditKDecel2 with 66.
std::vector<TParameterControl> IntermediateSpeeds(const QStringList& accelControls) {
    std::vector<TParameterControl> rows;
    const QStringList suffixes{QString(), QStringLiteral("2"), QStringLiteral("3")};
    for (int k = 0; k < 3; ++k) {
        const QString speed = QStringLiteral("K%1").arg(6 + k);
        rows.push_back({accelControls.value(k), speed + QStringLiteral("Accel"), 272 + k, QString(),
                        QStringLiteral("V/s"), QString(), false});
        rows.push_back({QStringLiteral("EditKSpeed") + suffixes[k], speed + QStringLiteral("Speed"), 63 + 2 * k,
                        QString(), QStringLiteral("%"), QString(), true});
        rows.push_back({QStringLiteral("EditKDecel") + suffixes[k], speed + QStringLiteral("Decel"), 64 + 2 * k,
                        QString(), QStringLiteral("V/s"), QString(), true});
    }
    return rows;
}

std::vector<TParameterControl> Functions() {
    return {List("DBLookupComboBoxDemandRedType", "DemandRedType", 263, "DemandRedType_"),
            List("DBLookupComboBoxStartDelay", "StartDelay", 267, "StartDelay"),
            List("DBLookupComboBoxRelayFunction", "RelayFunction", 268, "RelayFunction_"),
            List("DBLookupComboBoxCommandInput", "CommandInput", 269, "CommandInput_")};
}

void Append(std::vector<TParameterControl>& to, const std::vector<TParameterControl>& rows) {
    // Appends copies of the rows, keeping their order.
    to.insert(to.end(), rows.begin(), rows.end());
}

} // namespace ParameterRows

void TViewParameter::BtnPrintClick() {
    PrintPages(false);
}

void TViewParameter::BtnServiceReportClick() {
    PrintPages(true);
}

void TViewParameter::PrintPages(bool report) {
    CommitPendingEdit();
    m_progress->setValue(0);
    // Nothing is printed while the set table is empty, and the bar stays at zero.
    if (Sets().IsEmpty()) {
        return; // no set to print
    }
    // 5 shows that the job has started before the printer dialog opens.
    m_progress->setValue(5);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    // No chooser, or a cancelled dialog, ends with the bar back at zero.
    if (!ChoosePrinter || !ChoosePrinter(printer)) {
        m_progress->setValue(0);
        return;
    }
    // The logo path is DataDirectory followed directly by Logo.svg, with no separator added, so
    // DataDirectory must end in one.
    TSetPrinting::Print(report ? TSetPrinting::Pages::Report : TSetPrinting::Pages::Printout, m_context.Database,
                        m_family, printer, m_context.Configuration.DataDirectory + QStringLiteral("Logo.svg"),
                        m_context.Ui, m_context.Time, [this](int position) { m_progress->setValue(position); });
    m_progress->setValue(0); // the bar shows work going on, never work that has ended
}
