/*
 * Lets the user pick one serial port from a list that a caller-supplied source refreshes every
 * RefreshIntervalMs while the dialog is shown. Each list item shows PortProbe's display name and
 * keeps the raw port name in Qt::UserRole, which is what SelectedPort returns. showEvent selects
 * the first row and starts the timer, and hideEvent stops it and disables OK. SetPorts rebuilds
 * the list only when the names changed, keeping the current port selected where it is still
 * present.
 */
#include "gui/app/TDlgSelectCommPort.h"
#include "gui/app/SlotGuard.h"

#include "gui/app/TitleFit.h"

#include "core/base/Language.h"
#include "core/base/Records.h"
#include "core/link/PortProbe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TDlgSelectCommPort::TDlgSelectCommPort(const TLanguage& language, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgSelectCommPort"));
    setWindowTitle(language.Text(247));
    KeepCaptionWhole(this);
    m_label = new QLabel(language.Text(128), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBoxAvailableCommPorts"));
    m_label->setBuddy(m_list);
    m_ok = new QPushButton(language.Text(Record::ButtonOk), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setDefault(true);
    // OK stays disabled until showEvent or SetPorts finds at least one port, so an empty list
    // cannot be accepted.
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(language.Text(Record::ButtonCancel), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    GuardedConnect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    GuardedConnect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_refresh = new QTimer(this);
    m_refresh->setInterval(RefreshIntervalMs);
    GuardedConnect(m_refresh, &QTimer::timeout, this, &TDlgSelectCommPort::RefreshPorts);
    // A double-click goes through the same OK-enabled check, so it cannot accept while no port is
    // offered.
    GuardedConnect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_ok->isEnabled()) {
            accept();
        }
    });
}

void TDlgSelectCommPort::SetPorts(const QStringList& names) {
    QStringList shown;
    // Raw names are compared in list order, so a reordered list counts as a change and is rebuilt.
    for (int row = 0; row < m_list->count(); ++row) {
        shown << m_list->item(row)->data(Qt::UserRole).toString();
    }
    if (shown == names) {
        return; // a list rebuilt under the technician's cursor for nothing would lose his place
    }
    const std::optional<QString> selected = SelectedPort();
    m_list->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(PortProbe::DisplayName(name), m_list);
        item->setData(Qt::UserRole, name);
        item->setToolTip(name);
    }
    // While the dialog is hidden the list is only filled; showEvent later selects row 0 and
    // enables OK.
    if (!isVisible()) {
        return;
    }
    // Example: with "B" selected and new names {"C","B"}, keep is 1 and "B" stays selected; if "B"
    // is gone, keep is -1 and row 0 is chosen.
    const qsizetype keep = selected ? names.indexOf(*selected) : -1;
    m_ok->setEnabled(!names.isEmpty());
    if (!names.isEmpty()) {
        m_list->setCurrentRow(keep >= 0 ? int(keep) : 0);
    }
}

void TDlgSelectCommPort::SetPortSource(std::function<QStringList()> source) {
    m_source = std::move(source);
}

void TDlgSelectCommPort::RefreshPorts() {
    // With no source set, timer ticks do nothing and the list stays as SetPorts last left it.
    if (m_source) {
        SetPorts(m_source());
    }
}

std::optional<QString> TDlgSelectCommPort::SelectedPort() const {
    const QListWidgetItem* item = m_list->currentItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    return item->data(Qt::UserRole).toString();
}

void TDlgSelectCommPort::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing starts at the first row, whatever was selected when the dialog was last hidden.
    if (m_list->count() > 0) {
        m_ok->setEnabled(true);
        m_list->setCurrentRow(0);
        m_list->setFocus();
    }
    m_refresh->start();
}

void TDlgSelectCommPort::hideEvent(QHideEvent* event) {
    m_refresh->stop();
    m_ok->setEnabled(false);
    QDialog::hideEvent(event);
}
