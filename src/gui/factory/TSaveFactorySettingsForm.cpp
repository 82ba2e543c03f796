/*
 * Lets the user pick a factory settings file, loads and checks it into m_load through
 * TFactorySender, shows its memo, and sends it through m_access when the load was sendable. Send
 * is only enabled after a load that LoadChecked reports as sendable. The Send handler hands
 * progress, memo and button callbacks to a TFactorySender that lives for one click. The small
 * sunken panel is a lamp: idle, red or green, and red after any handler whose Guarded call reports
 * failure. Closing through done clears memo, lamp, progress and Send, while m_load and
 * m_lastFileName stay.
 */
#include "gui/factory/TSaveFactorySettingsForm.h"
#include "gui/app/SlotGuard.h"

#include "core/app/TConfiguration.h"
#include "core/base/Feedback.h"
#include "core/base/Language.h"
#include "core/base/Records.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {
// Replaces "\r\n" before lone "\r"; in the other order "a\r\nb" would become "a\n\nb" with an
// extra blank line, while as written it gives "a\nb", and "a\rb" also becomes "a\nb".
QString Lines(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

QString TSaveFactorySettingsForm::Text(int record) const {
    return m_configuration.Language().Text(record);
}

TSaveFactorySettingsForm::TSaveFactorySettingsForm(TConfiguration& configuration, Feedback& feedback, Clock& clock,
                                                   QWidget* parent)
    : QDialog(parent), m_configuration(configuration), m_feedback(feedback), m_access(configuration, feedback, clock) {
    setObjectName(QStringLiteral("SaveFactorySettingsForm"));
    setWindowTitle(Text(276));
    m_open = new QPushButton(Text(102), this);
    m_open->setObjectName(QStringLiteral("BtnOpenFile"));
    m_send = new QPushButton(Text(30), this);
    m_send->setObjectName(QStringLiteral("BtnSend"));
    m_send->setEnabled(false);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A tab advances eight widths of a space in the fixed-width font, so tab-aligned columns in
    // the memo line up as in an eight-column text view.
    m_memo->setTabStopDistance(m_memo->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Sunken);
    m_panel->setAutoFillBackground(true);
    // The panel is the lamp; its auto-filled background is what makes the Window colour set in
    // SetLamp visible.
    m_panel->setFixedSize(28, 28);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_open);
    bottom->addWidget(m_send);
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_panel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addLayout(bottom);
    resize(760, 520);
    SetLamp(TFactoryLamp::Idle);

    // The default chooser runs a modal open dialog for one existing file and returns an empty
    // string when the dialog is cancelled or nothing was selected.
    ChooseFile = [this](const TFileRequest& request) {
        QFileDialog dialog(this, request.Title, request.Directory);
        dialog.setNameFilters(request.Filters);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("fact"));
        dialog.selectFile(request.ProposedName);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    GuardedConnect(m_open, &QPushButton::clicked, this, &TSaveFactorySettingsForm::BtnOpenFileClick);
    GuardedConnect(m_send, &QPushButton::clicked, this, &TSaveFactorySettingsForm::BtnSendClick);
}

void TSaveFactorySettingsForm::ShowFailed() {
    m_progress->setValue(0);
    m_open->setEnabled(true);
    SetLamp(TFactoryLamp::Red);
}

void TSaveFactorySettingsForm::SetLamp(TFactoryLamp lamp) {
    m_lamp = lamp;
    QPalette palette = m_panel->palette();
    // Idle takes the palette's Button colour, so the lamp looks unlit; the colour goes into the
    // Window role because that role fills an auto-filled background.
    const QColor colour = lamp == TFactoryLamp::Red     ? QColor(Qt::red)
                          : lamp == TFactoryLamp::Green ? QColor(Qt::green)
                                                        : palette.color(QPalette::Button);
    palette.setColor(QPalette::Window, colour);
    m_panel->setPalette(palette);
}

void TSaveFactorySettingsForm::ShowMemo(const QString& text) {
    m_memo->setPlainText(Lines(text));
}

void TSaveFactorySettingsForm::BtnOpenFileClick() {
    // Guarded reports whether the lambda ran through; on false, ShowFailed resets progress,
    // re-enables Open and lights the lamp red, because the re-enabling at the lambda's end was
    // skipped.
    const bool done = Guarded(this, [this] {
        m_progress->setValue(0);
        SetLamp(TFactoryLamp::Idle);
        // Open stays disabled while the file dialog and the load run, so a second click cannot
        // start a second load.
        m_open->setEnabled(false);
        TFileRequest request;
        request.Title = m_configuration.Language().Text(Record::OpenFactoryFile);
        request.Directory = m_configuration.GetWorkDirectory() + QStringLiteral("/FactorySets");
        // A cancelled dialog stores an empty path in m_lastFileName, so the next dialog proposes
        // "*.fact" again.
        request.ProposedName = m_lastFileName.isEmpty() ? QStringLiteral("*.fact") : m_lastFileName;
        request.Filters = {m_configuration.Language().Text(Record::FactoryFilesFilter),
                           m_configuration.Language().Text(Record::AllFilesFilter)};
        request.FilterIndex = 1;
        const QString path = ChooseFile(request);
        m_lastFileName = path;
        if (!path.isEmpty()) {
            setWindowTitle(TFactorySender::WindowTitle(path, m_configuration.Language()));
            // Nothing old may be sent after a file that failed to load.
            m_send->setEnabled(false);
            // LoadChecked fills m_load, including m_load.Memo, which is shown whatever the result;
            // if it throws, Send stays disabled from the line above.
            const bool sendable = TFactorySender::LoadChecked(path, m_configuration.Language(), m_feedback, m_load);
            ShowMemo(m_load.Memo);
            m_send->setEnabled(sendable);
            if (sendable) {
                m_send->setFocus();
            }
        }
        m_open->setEnabled(true);
        m_progress->setValue(0);
    });
    if (!done) {
        ShowFailed();
    }
}

void TSaveFactorySettingsForm::BtnSendClick() {
    const bool done = Guarded(this, [this] {
        // The sender's callbacks drive the progress bar, the memo and both buttons while it sends,
        // so the form keeps no send-in-progress state of its own.
        TFactorySender sender(m_access);
        sender.Progress = [this](int position) { m_progress->setValue(position); };
        sender.ShowMemo = [this](const QString& text) { ShowMemo(text); };
        sender.ButtonsEnabled = [this](bool enabled) {
            m_open->setEnabled(enabled);
            m_send->setEnabled(enabled);
        };
        SetLamp(TFactoryLamp::Idle);
        // Send returns the lamp to show; Green chooses an Information box below, any other lamp a
        // Warning box.
        const TFactoryLamp lamp = sender.Send(m_load, m_configuration.GetEepromWriteDelay());
        SetLamp(lamp);
        ShowMemo(sender.Memo());
        m_progress->setValue(0);
        // The memo is long and the lamp small: a send that wrote something ends with a box that
        // says how much came back as sent, and what did not.
        const QString outcome = TFactorySender::OutcomeText(m_load, m_configuration.Language());
        // An empty outcome text means no message box at all.
        if (!outcome.isEmpty()) {
            m_feedback.ShowMessage(lamp == TFactoryLamp::Green ? MessageKind::Information : MessageKind::Warning,
                                   windowTitle(), outcome, MessageButtons::Ok);
        }
        m_open->setFocus();
    });
    if (!done) {
        ShowFailed();
    }
}

// m_load and m_lastFileName are not cleared, but Send is disabled, so after reopening a file must
// be loaded again before anything is sent.
void TSaveFactorySettingsForm::FormClose() {
    m_progress->setValue(0);
    m_send->setEnabled(false);
    SetLamp(TFactoryLamp::Idle);
    m_memo->clear();
}

// accept and reject both end in done, so each of these closing paths resets the form before
// QDialog closes it.
void TSaveFactorySettingsForm::done(int result) {
    FormClose();
    QDialog::done(result);
}
