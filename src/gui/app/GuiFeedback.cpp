/*
 * Shows the program's feedback through Qt: message boxes, the port selection dialog and a wait
 * cursor. A box's icon follows the message kind, its text has normalised line breaks and a
 * transfer error hint appended, and its width fits the caption. Every box and dialog gets its
 * parent from Owner, which prefers a visible modal widget, then the visible active window, then
 * the parent given.
 */
#include "gui/app/GuiFeedback.h"

#include "gui/app/TDlgSelectCommPort.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

// Pairs are replaced first, so "a\r\nb" becomes "a\nb" and not two breaks; any lone "\r" left over
// becomes "\n".
QString GuiFeedback::ForDisplay(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

MessageAnswer GuiFeedback::ShowMessage(MessageKind kind, const QString& caption, const QString& text,
                                       MessageButtons buttons) {
    const QMessageBox::Icon icon = kind == MessageKind::Error         ? QMessageBox::Critical
                                   : kind == MessageKind::Warning     ? QMessageBox::Warning
                                   : kind == MessageKind::Information ? QMessageBox::Information
                                                                      : QMessageBox::NoIcon;
    QMessageBox box(icon, caption, ShownText(text, m_language->Index()),
                    buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, Owner());
    FitCaption(box);
    const int answer = box.exec();
    // Any result other than Yes counts as No.
    if (buttons == MessageButtons::YesNo) {
        return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    return MessageAnswer::Ok;
}

QString GuiFeedback::ShownText(const QString& text, int languageIndex) {
    const QString hint = TransferErrorHint(text, languageIndex);
    // An empty hint adds nothing; otherwise the hint follows after one blank line.
    return ForDisplay(text) + (hint.isEmpty() ? QString() : QStringLiteral("\n\n") + hint);
}

QWidget* GuiFeedback::Owner() const {
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->isVisible()) {
        return active;
    }
    return m_parent;
}

void GuiFeedback::FitCaption(QMessageBox& box) {
    // The title bar has no room of its own: a caption longer than the text would be cut.
    // Room for the caption, the window buttons and the icon.
    const int wanted = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160;
    // A spacer as wide as wanted, in a new bottom row spanning every column, sets the box's
    // minimum width. A box whose layout is not a grid is left as it is.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}

std::optional<QString> GuiFeedback::ChoosePort(const QStringList& names) {
    TDlgSelectCommPort dialog(*m_language, Owner());
    dialog.SetPorts(names);
    dialog.SetPortSource(FreePorts);
    // When the dialog is cancelled or closed, no port is chosen.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.SelectedPort();
}

void GuiFeedback::SetBusy(bool busy) {
    if (busy) {
        // Qt stacks override cursors, so each SetBusy(true) needs its own SetBusy(false).
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}
