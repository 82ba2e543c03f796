#pragma once

#include <QDateTime>
#include <QString>

// Dates as the language of a column writes them, whatever the system's locale: German
// "11.12.2026", French "11/12/2026", Chinese "2026/12/11"; times as hours, minutes and seconds.
// An index without a column writes as English does.
QString LanguageDateText(const QDate& date, int languageIndex);
QString LanguageTimeText(const QTime& time);
QString LanguageDateTimeText(const QDateTime& when, int languageIndex);
// A number with the locale's decimal separator, as printf's "%.Nf" would write it.
QString LocaleFixed(double value, int decimals);
