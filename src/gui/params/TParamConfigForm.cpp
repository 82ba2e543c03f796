/*
 * Shows the parameter metadata table in an editable grid dialog, with read-only columns in yellow.
 * The constructor builds the view and installs the form as the grid's event filter. SetUpColumns
 * creates the colouring model on its first successful call and sets the column widths on every
 * call; until a model exists, eventFilter passes every key on. After that, Insert, Down on the
 * last row and Delete become row operations on the model. A cell text the model refuses is kept by
 * the delegate, which reopens the editor on that cell, and an unnamed pending row is dropped once
 * the current row leaves it.
 */
#include "gui/params/TParamConfigForm.h"
#include "gui/app/SlotGuard.h"

#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/params/TMetadataGridModel.h"
#include "core/params/TParameterDatabase.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The grid's colours: the row's identity columns in light yellow.
class TMetadataGridColours : public TMetadataGridModel {
public:
    using TMetadataGridModel::TMetadataGridModel;
    // Only the background role of a column the model reports read-only gets the yellow brush;
    // every other role and column falls through to the base model unchanged.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole && index.isValid() && IsReadOnly(index.column())) {
            return QBrush(QColor(255, 255, 128));
        }
        return TMetadataGridModel::data(index, role);
    }
};

// A refused text stays in its cell's editor so the user can put it right.
class TRefusalKeepingDelegate : public QStyledItemDelegate {
public:
    explicit TRefusalKeepingDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}

    // When the editor opens on the cell whose text was refused, it shows that text instead of the
    // stored value, once only: the remembered index is cleared, so a later edit of the same cell
    // loads the model's value again.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line != nullptr && m_refused.isValid() && m_refused == index) {
            line->setText(m_refusedText);
            m_refused = QPersistentModelIndex();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // An editor that is not a line edit writes nothing. A line edit's text goes to setData, and
    // only when that returns false is the text remembered and the editor reopened.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        const QString text = line != nullptr ? line->text() : QString();
        if (line == nullptr || model->setData(index, text, Qt::EditRole)) {
            return;
        }
        m_refused = QPersistentModelIndex(index);
        m_refusedText = text;
        QPointer<QTableView> view = m_view;
        const QPersistentModelIndex again(index);
        // Reopened on a zero-delay timer, after the view has finished closing the current editor;
        // the QPointer and the persistent index let the callback do nothing when the view is gone
        // or the row has been removed meanwhile.
        QTimer::singleShot(0, view, [view, again] {
            if (view && again.isValid()) {
                view->setCurrentIndex(again);
                view->edit(again);
            }
        });
    }

private:
    QTableView* m_view;
    // Mutable because the delegate's overrides are const; at most one refused cell is held at a
    // time, and a later refusal replaces it.
    mutable QPersistentModelIndex m_refused;
    mutable QString m_refusedText;
};

} // namespace

TParamConfigForm::TParamConfigForm(TParameterDatabase& database, Feedback& ui, QWidget* parent)
    : QDialog(parent), m_database(database), m_ui(ui) {
    setObjectName(QStringLiteral("ParamConfigForm"));
    setWindowTitle(WithoutMnemonic(database.Language().Text(230))); // as the menu item that opens it
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setItemDelegate(new TRefusalKeepingDelegate(m_grid));
    // AnyKeyPressed lets typing start an edit; the event filter installed below still sees each
    // key press on the grid before the view acts on it.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->verticalHeader()->setVisible(true); // the row indicator
    // Row height follows the font: the text height plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    resize(760, 520);
}

TParamConfigForm::~TParamConfigForm() = default;

void TParamConfigForm::SetUpColumns() {
    // A later opening starts by dropping the pending row left from the previous one.
    if (m_model) {
        m_model->DropPendingRow(); // a row left unnamed at the last closing
    }
    if (!m_model) {
        // Without the database the grid stays empty.
        if (!Guarded(this, [this] { m_model = std::make_unique<TMetadataGridColours>(m_database, m_ui); })) {
            // When creating the model fails, the grid is left without a model and m_model stays
            // empty, so the next call tries again.
            return;
        }
        // The view's selection model belongs to this model only after setModel, so the connection
        // below must come after this line.
        m_grid->setModel(m_model.get());
        // A new row left without a name is given up: the table never holds a row without one.
        GuardedConnect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                       [this](const QModelIndex& current, const QModelIndex& previous) {
                           // Fires when the current row moves away from the last row while a
                           // pending row exists; the drop is deferred to the event loop so rows
                           // are not removed while the selection change is still being delivered.
                           if (m_model->HasPendingRow() && previous.isValid() &&
                               previous.row() == m_model->rowCount() - 1 && current.row() != previous.row()) {
                               QTimer::singleShot(0, this, [this] { m_model->DropPendingRow(); });
                           }
                       });
    }
    // The usual widths, wider where a heading needs more: no heading is cut.
    QHeaderView* header = m_grid->horizontalHeader();
    // Example: a caption 150 pixels wide in the FieldName column gives max(120, 150 + 12) = 162; a
    // short caption keeps 120.
    for (int column = 0; column < TMetadataGridModel::ColumnCount; ++column) {
        const int usual = column == TMetadataGridModel::ControllerType ? 35
                          : column == TMetadataGridModel::FieldName    ? 120
                                                                       : header->defaultSectionSize();
        const QString caption = TMetadataGridModel::ColumnCaption(column, m_database.Language());
        m_grid->setColumnWidth(column, std::max(usual, header->fontMetrics().horizontalAdvance(caption) + 12));
    }
}

bool TParamConfigForm::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed into a cell's editor go to the editor, not here.
    if (watched != m_grid || event->type() != QEvent::KeyPress || !m_model) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = m_grid->currentIndex();
    // Down on the last row appends like Insert; on any other row Down falls through and moves the
    // cursor as usual.
    const bool belowLast = key->key() == Qt::Key_Down && current.isValid() && current.row() == m_model->rowCount() - 1;
    if (key->key() == Qt::Key_Insert || belowLast) {
        // The key is consumed even when AppendRow refuses, so Insert never reaches the view. After
        // an append the cursor goes to the FieldName cell of the last row, where the new name is
        // typed.
        if (m_model->AppendRow()) {
            // A new row sorts to the end of its family.
            const int row = m_model->rowCount() - 1;
            m_grid->setCurrentIndex(m_model->index(row, TMetadataGridModel::FieldName));
        }
        return true;
    }
    if (key->key() == Qt::Key_Delete && current.isValid()) {
        // Delete removes the whole current row, whichever of its cells is current, and the key
        // does not reach the view.
        m_model->DeleteRow(current.row());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
