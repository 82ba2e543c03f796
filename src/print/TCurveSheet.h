#pragma once

#include "core/view/TPictureCurves.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;

// The curves of one picture drawn by a plain painter: the logic chart above, the analog chart
// below, a reference run laid under them and the two measuring cursors on top, with title, legend
// and footer. The window's PNG export and `torvex export-run --png` both draw through this, so a
// picture looks the same whichever of them made it.
struct TCurveSheet {
    const TPictureCurves* Current = nullptr;
    const TPictureCurves* Reference = nullptr; // already moved to its alignment
    std::array<QString, Curves::AnalogValues> Titles;
    std::array<bool, Curves::AnalogValues> Active{true, true, false, true, true}; // the time is never drawn
    QString ReferenceMark;                                                        // after a title in the legend
    bool LogicVisible = true;
    double MinX = 0;
    double MaxX = 30000; // ms
    double MinY = -1;
    double MaxY = 12; // V
    QString Title;    // one or more lines above the charts
    QString Footer;   // picture and date below them
    int CursorA = -1; // records of Current; -1: not shown
    int CursorB = -1;
};

namespace CurveSheet {

// The colour of an analog series (0..4), on the screen and on paper.
QColor SeriesColour(int series);
// The colour of a reference series: the same, lighter.
QColor ReferenceColour(int series);
// The colours the cursors A and B are drawn in.
QColor CursorColour(bool b);
// Grid lines at round steps (1, 2 or 5 times a power of ten), about eight across `span`.
double NiceStep(double span);
// The bottom axis's range for a run and its reference: from the earliest to the latest time.
std::pair<double, double> TimeRange(const TPictureCurves& current, const TPictureCurves* reference);

// The whole sheet into `area` of the painter.
void Paint(QPainter& painter, const QRectF& area, const TCurveSheet& sheet);
// The sheet as an image `width` pixels wide, two thirds as high.
QImage Image(const TCurveSheet& sheet, int width);

} // namespace CurveSheet
