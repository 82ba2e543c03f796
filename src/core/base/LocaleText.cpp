#include "core/base/LocaleText.h"

#include <QLocale>

QString LanguageDateText(const QDate& date, int languageIndex) {
    switch (languageIndex) {
    case 1: // German
    case 6: // Polish
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    case 3: // French
    case 4: // Italian
    case 5: // Spanish
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    case 7: // Chinese
    case 8: // Japanese
    case 9: // Simplified Chinese
        return date.toString(QStringLiteral("yyyy/MM/dd"));
    default:
        // Day, month name, year: read alike on both sides of the Atlantic.
        return QLocale(QLocale::English).toString(date, QStringLiteral("d MMM yyyy"));
    }
}

QString LanguageTimeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString LanguageDateTimeText(const QDateTime& when, int languageIndex) {
    return LanguageDateText(when.date(), languageIndex) + QLatin1Char(' ') + LanguageTimeText(when.time());
}

QString LocaleFixed(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}
