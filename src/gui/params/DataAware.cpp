/*
 * Ties Qt widgets to fields of a TTable. Each field control holds a TFieldLink that connects the
 * table's DataChanged and FieldChanged signals to the control's Show. Each write goes through
 * Write, which calls Edit on the table and mutes the link's own Show while it runs. TDBEdit and
 * TDBMemo store typed text when they lose focus, TDBEdit also on Enter, and TDBLookupComboBox
 * stores a chosen item. Reads go through Safely, so a TableError leaves the control empty.
 * TDBNameGrid lists a Name column and moves the table's cursor with the selected row, and
 * TDBNavigator runs TTable actions from tool buttons enabled by the table's state.
 */
#include "gui/params/DataAware.h"

#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/params/ParameterCatalogue.h"
#include "core/params/TTable.h"
#include "gui/app/SlotGuard.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

namespace {
// A control that reports nothing when the table cannot give a value: it shows empty.
template <typename F> auto Safely(F read) -> decltype(read()) {
    // On TableError the result is value-initialised: false for FieldIsNull, 0.0 for FieldAsFloat,
    // an empty QString for FieldAsText; other exceptions pass through.
    try {
        return read();
    } catch (const TableError&) {
        return {};
    }
}
} // namespace

void TFieldLink::Bind(QObject* owner, TTable* table, const QString& field, std::function<void()> show) {
    // Dropping the connections of an earlier Bind keeps a rebound control from following two
    // tables or showing twice for one change.
    QObject::disconnect(m_record);
    QObject::disconnect(m_value);
    m_owner = owner;
    m_table = table;
    m_field = field;
    // The owner is the receiver context, so the connections end with the control that holds this
    // link. DataChanged re-shows on any change, FieldChanged only for this field, compared without
    // case, so "Code" matches "code".
    m_record = GuardedConnect(table, &TTable::DataChanged, owner, [this, show] {
        if (!m_writing) {
            show();
        }
    });
    m_value = GuardedConnect(table, &TTable::FieldChanged, owner, [this, show](const QString& changed) {
        if (!m_writing && changed.compare(m_field, Qt::CaseInsensitive) == 0) {
            show();
        }
    });
    // Shows the current value at once instead of waiting for the first signal.
    show();
}

bool TFieldLink::IsOpen() const {
    return m_table != nullptr && m_table->IsOpen();
}

bool TFieldLink::HasRecord() const {
    return IsOpen() && !m_table->IsEmpty();
}

void TFieldLink::Write(const std::function<void(TTable&)>& write) {
    if (!IsOpen()) {
        return;
    }
    // m_writing stays true across Edit and the write, so signals the table sends for this very
    // change do not call show and overwrite what the user is typing; a closed table is skipped
    // above without a word.
    m_writing = true;
    Guarded(m_owner, [&] {
        m_table->Edit();
        write(*m_table);
    });
    m_writing = false;
}

TDBEdit::TDBEdit(const QString& objectName, QWidget* parent) : QLineEdit(parent) {
    setObjectName(objectName);
    // The first typed character puts the record into edit state, so Save and Cancel are
    // there for it at once.
    GuardedConnect(this, &QLineEdit::textEdited, this, [this] {
        // The empty write only calls Edit; without a record no Edit is tried.
        if (m_link.HasRecord()) {
            m_link.Write([](TTable&) {});
        }
    });
}

void TDBEdit::Bind(TTable* table, const QString& field) {
    m_link.Bind(this, table, field, [this] { Show(); });
}

QString TDBEdit::Format(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // 'g' with 12 significant digits and no grouping: 1234.5 shows as "1234.5" in an English
    // locale and "1234,5" in a German one, and a stored 0.30000000000000004 shows as "0.3".
    return locale.toString(value, 'g', 12);
}

bool TDBEdit::Parse(const QString& text, double& value) {
    QString normal = text.trimmed();
    if (normal.contains(QLatin1Char(',')) && normal.contains(QLatin1Char('.'))) {
        return false; // a thousands separator and a decimal point: which is which cannot be told
    }
    // A lone comma is taken as the decimal point and the text is read in the C locale: " 2,5 "
    // becomes "2.5" and gives 2.5, while an empty text fails to parse.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = QLocale::c().toDouble(normal, &ok);
    return ok;
}

void TDBEdit::Show() {
    if (!m_link.HasRecord()) {
        setText(QString());
        return;
    }
    TTable& table = *m_link.Table();
    // A null field shows empty. If FieldIsNull throws, Safely gives false and the float is read,
    // and if that read also throws the field shows 0.
    const bool empty = Safely([&] { return table.FieldIsNull(Field()); });
    setText(empty ? QString() : Format(Safely([&] { return table.FieldAsFloat(Field()); })));
}

bool TDBEdit::Store() {
    // With nothing to store the result is true, so callers treat an untouched field as accepted.
    if (!m_link.IsOpen() || !isModified()) {
        return true;
    }
    double value = 0;
    const bool number = Parse(text(), value);
    if (!number && !text().trimmed().isEmpty()) {
        // The typed text is kept before Show replaces it, and clearing the modified flag keeps the
        // next focus-out from refusing the same text a second time.
        const QString typed = text();
        Show();
        setModified(false);
        Q_EMIT ValueRefused(typed);
        return false;
    }
    // A number stores the parsed value and a blank text stores null; either way Write puts the
    // record into edit state.
    m_link.Write([&](TTable& table) {
        if (number) {
            table.SetFieldFloat(Field(), value);
        } else {
            table.SetFieldNull(Field());
        }
    });
    setModified(false);
    return true;
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    // Only a field the user changed is checked: leaving an untouched one, or losing the
    // focus to the message box of a check, must not check (and clamp) it again.
    const bool changed = isModified();
    // changed is read first because Store clears the modified flag.
    QLineEdit::focusOutEvent(event);
    // Focus taken by a popup, such as the line edit's context menu, stores nothing.
    if (event->reason() != Qt::PopupFocusReason && Store() && changed) {
        Q_EMIT ValueEntered(false);
    }
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    // Enter stores and, when accepted, reports ValueEntered(true) even for an unchanged field; the
    // key is not passed on to QLineEdit.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (Store()) {
            Q_EMIT ValueEntered(true);
        }
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TDBMemo::TDBMemo(const QString& objectName, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(objectName);
}

void TDBMemo::Bind(TTable* table, const QString& field) {
    m_link.Bind(this, table, field, [this] { Show(); });
}

void TDBMemo::Show() {
    // The memos keep the controller's CR line ends; shown, they are line breaks.
    QString text =
        m_link.HasRecord() ? Safely([this] { return m_link.Table()->FieldAsText(m_link.Field()); }) : QString();
    // The transform applies only to a read-only memo: an editable one writes its shown text back
    // in Store, which would put the transformed text into the field.
    if (ShownAs && isReadOnly()) {
        text = ShownAs(text);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Comparing first skips setPlainText when nothing changed, since setPlainText resets the
    // cursor and the undo history.
    if (toPlainText() != text) {
        setPlainText(text);
    }
    // Text put there by Show is not a user change, so Store does not write it back.
    document()->setModified(false);
}

void TDBMemo::Store() {
    if (!m_link.IsOpen() || !document()->isModified()) {
        return;
    }
    QString text = toPlainText();
    // "a\nb" is stored as "a\r\nb"; a field that held lone "\r" line ends gets "\r\n" once the
    // memo is edited and stored.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    m_link.Write([&](TTable& table) { table.SetFieldText(m_link.Field(), text); });
    document()->setModified(false);
}

void TDBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // The memo writes only when the focus leaves it; it has no Enter handling of its own.
    Store();
}

TDBLookupComboBox::TDBLookupComboBox(const QString& objectName, QWidget* parent) : QComboBox(parent) {
    setObjectName(objectName);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated comes only from a user choice, not from setCurrentIndex in Show, so showing the
    // stored code never writes it back.
    GuardedConnect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_link.IsOpen() || index < 0) {
            return;
        }
        // Each item's data is its Code; CodeChosen follows the write.
        m_link.Write([&](TTable& table) { table.SetFieldFloat(m_link.Field(), itemData(index).toDouble()); });
        Q_EMIT CodeChosen();
    });
}

void TDBLookupComboBox::Bind(TTable* table, const QString& field, TTable* lookup, int languageIndex) {
    // The list is rebuilt on every Bind. Walking the lookup with First and Next leaves that
    // table's cursor at its end, and each item gets ListText for the object name, the code as int,
    // the row's Text and languageIndex.
    clear();
    if (lookup != nullptr && lookup->IsOpen()) {
        // A list table that fails half-way offers what it gave so far.
        Guarded(this, [this, lookup, languageIndex] {
            for (lookup->First(); !lookup->Eof(); lookup->Next()) {
                const double code = lookup->FieldAsFloat(QStringLiteral("Code"));
                addItem(ParameterCatalogue::ListText(lookup->Definition().ObjectName, static_cast<int>(code),
                                                     lookup->FieldAsText(QStringLiteral("Text")), languageIndex),
                        code);
            }
        });
    }
    // Bound after the list is filled, so the first Show can find the stored code among the items.
    m_link.Bind(this, table, field, [this] { Show(); });
}

double TDBLookupComboBox::Code() const {
    // Without a record, or when the read throws, Code is 0.
    if (!m_link.HasRecord()) {
        return 0;
    }
    return Safely([this] { return m_link.Table()->FieldAsFloat(m_link.Field()); });
}

void TDBLookupComboBox::Show() {
    // findData gives -1 for a code no item carries; the combo then shows nothing and the field
    // keeps its value, since only activated writes.
    setCurrentIndex(m_link.HasRecord() ? findData(Code()) : -1);
}

void TDBLookupComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    Q_EMIT ListEntered();
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening the combo's own list takes the focus with PopupFocusReason, and that does not count
    // as leaving.
    if (event->reason() != Qt::PopupFocusReason) {
        Q_EMIT ListLeft();
    }
}

TDBNameGrid::TDBNameGrid(const QString& objectName, const TLanguage& language, Feedback& feedback, QWidget* parent)
    : QTableWidget(parent), m_language(language), m_feedback(feedback) {
    setObjectName(objectName);
    setColumnCount(1);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setColumnWidth(0, 150);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves the focus on, as in every other field: walking the list with it would make
    // another lift's set the current one, and the next Send would write that set.
    setTabKeyNavigation(false);
    // The first argument is the new row. m_updating stops the setCurrentCell in Show from moving
    // the table, and the RecNo check skips a move to where the table already is; rows and RecNo
    // are the same numbers.
    GuardedConnect(this, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_updating && m_table != nullptr && row >= 0 && row != m_table->RecNo()) {
            m_table->MoveTo(row);
        }
    });
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // itemChanged also fires for the texts Show sets; m_updating keeps those from being written
    // back.
    GuardedConnect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_updating || m_table == nullptr) {
            return;
        }
        // Read the new name before moving the table: the move shows the stored names again.
        const QString name = item->text();
        const int row = item->row();
        // MoveTo, Edit, set and Post store the name at once on the row that was edited, not on
        // whatever record was current.
        m_table->MoveTo(row);
        m_table->Edit();
        m_table->SetFieldText(QStringLiteral("Name"), name);
        m_table->Post();
    });
}

void TDBNameGrid::Bind(TTable* table) {
    m_table = table;
    GuardedConnect(table, &TTable::DataChanged, this, &TDBNameGrid::Show);
    GuardedConnect(table, &TTable::FieldChanged, this, [this](const QString& field) {
        if (field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
            Show();
        }
    });
    Show();
}

void TDBNameGrid::Show() {
    m_updating = true;
    const bool open = m_table != nullptr && m_table->IsOpen();
    // No table or a closed one gives zero rows.
    const int count = open ? m_table->RecordCount() : 0;
    setRowCount(count);
    if (open && count > 0) {
        const int current = m_table->RecNo();
        // The names of every row, read without moving the table's cursor.
        const QStringList names = m_table->ColumnTexts(QStringLiteral("Name"));
        for (int row = 0; row < count; ++row) {
            // Existing cells are reused and only their texts set; names.value gives an empty text
            // for a row the column list lacks.
            QTableWidgetItem* cell = item(row, 0);
            if (cell == nullptr) {
                cell = new QTableWidgetItem;
                setItem(row, 0, cell);
            }
            cell->setText(names.value(row));
        }
        // Reselects the table's current record; m_updating is still true, so neither this nor the
        // texts write back.
        setCurrentCell(current, 0);
    }
    m_updating = false;
}

void TDBNameGrid::EditCurrentName() {
    if (QTableWidgetItem* cell = currentItem()) {
        setFocus();
        editItem(cell); // the line editor opens with its whole text selected
    }
}

void TDBNameGrid::keyPressEvent(QKeyEvent* event) {
    // Delete acts only while no name editor is open; the question is the navigator's delete
    // tooltip text with a question mark.
    if (event->key() == Qt::Key_Delete && m_table != nullptr && !m_table->IsEmpty() && state() != EditingState) {
        if (m_feedback.ShowMessage(MessageKind::Warning, m_language.Text(Record::Warning),
                                   m_language.Text(156) + QStringLiteral("?"),
                                   MessageButtons::YesNo) == MessageAnswer::Yes) {
            // Answering No keeps the set; the key is consumed either way.
            Guarded(this, [this] { m_table->Delete(); });
        }
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TDBNameGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if (!next && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableWidget::closeEditor(editor, hint);
        return;
    }
    // Tab and Backtab end with EditNextItem or EditPreviousItem. SubmitModelCache commits the name
    // without the view opening the neighbouring cell, and the focus then moves to the next or
    // previous widget.
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    focusNextPrevChild(next);
}

TDBNavigator::TDBNavigator(const QString& objectName, const TLanguage& language, Feedback& feedback, QWidget* parent)
    : QWidget(parent), m_language(language), m_feedback(feedback) {
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // Each entry gives an object name, a symbol, a tooltip text record and the TTable action;
    // UpdateButtons indexes m_buttons by this order.
    const struct {
        const char* name;
        const char* symbol;
        int hint;
        void (TTable::*action)();
    } buttons[] = {{"NavFirst", "|<", 151, &TTable::First},       {"NavPrior", "<", 152, &TTable::Prior},
                   {"NavNext", ">", 153, &TTable::Next},          {"NavLast", ">|", 154, &TTable::Last},
                   {"NavInsert", "+", 155, &TTable::Insert},      {"NavDelete", "-", 156, &TTable::Delete},
                   {"NavEdit", "^", 157, &TTable::Edit},          {"NavPost", "\u2713", 158, &TTable::Post},
                   {"NavCancel", "\u2717", 159, &TTable::Cancel}, {"NavRefresh", "\u21bb", 160, &TTable::Refresh}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QString::fromUtf8(b.symbol));
        button->setToolTip(m_language.Text(b.hint));
        button->setAutoRaise(true);
        const auto action = b.action;
        // Only the delete button asks first.
        const bool asks = action == &TTable::Delete;
        GuardedConnect(button, &QToolButton::clicked, this, [this, action, asks] {
            if (m_table == nullptr || !m_table->IsOpen()) {
                return;
            }
            // BeforeAction also runs before the delete question, so typed text is handed over even
            // when the delete is then declined.
            if (BeforeAction) {
                BeforeAction();
            }
            if (asks && m_feedback.ShowMessage(MessageKind::Warning, m_language.Text(Record::Warning),
                                               m_language.Text(156) + QStringLiteral("?"),
                                               MessageButtons::YesNo) != MessageAnswer::Yes) {
                return;
            }
            (m_table->*action)();
        });
        layout->addWidget(button);
        m_buttons.push_back(button);
    }
    layout->addStretch();
}

void TDBNavigator::Bind(TTable* table) {
    m_table = table;
    // Both a state change and a data change recompute the buttons.
    GuardedConnect(table, &TTable::StateChanged, this, &TDBNavigator::UpdateButtons);
    GuardedConnect(table, &TTable::DataChanged, this, &TDBNavigator::UpdateButtons);
    UpdateButtons();
}

void TDBNavigator::UpdateButtons() {
    const bool open = m_table != nullptr && m_table->IsOpen();
    const bool editing =
        open && (m_table->GetState() == TTable::State::Edit || m_table->GetState() == TTable::State::Insert);
    const bool any = open && !m_table->IsEmpty();
    // One flag per button in order. First, prior, next, last and delete need a record, insert and
    // refresh only an open table, edit a record and no edit in progress, post and cancel an edit
    // or insert. For an open, empty table only insert and refresh are on.
    const bool enabled[] = {any, any, any, any, open, any, any && !editing, editing, editing, open};
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setEnabled(enabled[i]);
    }
}
