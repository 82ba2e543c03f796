/*
 * Holds the zoom dialog's four bounds in one array indexed by Field. It converts times between the
 * ms callers use and the s the fields show, and turns field text into numbers and numbers back
 * into text.
 */
#include "core/view/TZoomValues.h"

#include <QRegularExpression>

#include <cmath>

void TZoomValues::Set(double maxTimeMs, double minTimeMs, double maxVoltage, double minVoltage) {
    // The order follows Field (YMax, YMin, XMax, XMin); 1500 ms is held as 1.5.
    m_values = {maxVoltage, minVoltage, maxTimeMs / 1000, minTimeMs / 1000};
}

QString TZoomValues::Format(double value) {
    return QString::asprintf("%6.2f", value);
}

bool TZoomValues::Parse(const QString& text, double& value) {
    // The point or a comma: the fields show a point, a German technician types a comma.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+[.,]?\\d*|[.,]\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch()) {
        return false;
    }
    bool ok = false;
    const double parsed = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // An exponent too large for a double, such as 1e999, is refused here.
    if (!ok || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool TZoomValues::Accept(Field field, const QString& text) {
    double value = 0;
    if (!Parse(text, value)) {
        return false;
    }
    // Field is an unscoped enum, so it indexes the array directly.
    m_values[field] = value;
    return true;
}
