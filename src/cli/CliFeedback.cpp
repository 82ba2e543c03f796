/*
 * Writes every message and status line to the error stream with carriage returns turned into line
 * breaks, answers yes/no questions with the fixed answer given at construction, and offers the
 * preferred port only when it is among the names listed.
 */
#include "cli/CliFeedback.h"

#include "core/base/Language.h"

MessageAnswer CliFeedback::ShowMessage(MessageKind, const QString& caption, const QString& text,
                                       MessageButtons buttons) {
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_err << caption << ": " << shown;
    // The chosen answer is printed beside the question, so the log shows what was decided.
    if (buttons == MessageButtons::YesNo) {
        m_err << (m_answerYes ? " -> Yes" : " -> No");
    }
    m_err << Qt::endl;
    // The first line stays what scripts have matched on; what to check follows on a line of its own.
    if (const QString hint = TransferErrorHint(text, m_languageIndex); !hint.isEmpty()) {
        m_err << hint << Qt::endl;
    }
    // Messages that ask nothing are answered Ok whatever the stored answer.
    if (buttons != MessageButtons::YesNo) {
        return MessageAnswer::Ok;
    }
    return m_answerYes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<QString> CliFeedback::ChoosePort(const QStringList& names) {
    // Without a preferred port, or when it is not among the names, no port is chosen.
    if (!m_preferredPort.isEmpty() && names.contains(m_preferredPort)) {
        return m_preferredPort;
    }
    return std::nullopt;
}

void CliFeedback::ShowStatus(int panel, const QString& text) {
    (void)panel;
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_err << "torvex: " << shown << Qt::endl;
}
