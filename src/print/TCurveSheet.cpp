/*
 * Draws one picture's curves with any QPainter: title lines at the top, then the optional logic
 * chart, the analog chart, the legend rows and the footer. Paint lays the page out from both ends,
 * builds one Mapping per chart over a shared time range, draws the grids, the reference run under
 * the current run, the cursors, and finally the legend. Visible trims each series to the visible
 * times by binary search, so every series must be sorted by time. Image just runs Paint over a
 * white image of fixed proportions.
 */
#include "print/TCurveSheet.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Indexed by analog series number; SeriesColour clamps the index, so a number outside 0..4 gets
// the colour of the nearest end.
const std::array<QColor, Curves::AnalogValues> kColours{QColor(Qt::blue), QColor(Qt::black), QColor(0, 255, 255),
                                                        QColor(0, 128, 0), QColor(Qt::red)};
// The logic chart's value range is fixed here rather than taken from the sheet, so zooming the
// voltage never moves the signals.
constexpr double kLogicMin = 8.5;
constexpr double kLogicMax = 13;

// Linear map from data to pixels. Y is flipped because pixel rows grow downward: with MinY -1,
// MaxY 12, a bottom of 200 and a height of 130, y = 12 gives 200 - 13/13*130 = 70, the top. Paint
// gives both spans a nonzero width before building one.
struct Mapping {
    QRectF Plot;
    double MinX, MaxX, MinY, MaxY;
    double X(double x) const { return Plot.left() + (x - MinX) / (MaxX - MinX) * Plot.width(); }
    double Y(double y) const { return Plot.bottom() - (y - MinY) / (MaxY - MinY) * Plot.height(); }
};

// The points of a series inside the visible times, with one neighbour on each side so a line
// leaving the plot is drawn up to its edge.
QPolygonF Visible(const QList<QPointF>& points, const Mapping& m, bool steps) {
    QPolygonF line;
    if (points.isEmpty()) {
        return line;
    }
    // lower_bound finds the first point at or after MinX and upper_bound the first point past
    // MaxX; both only work because the points are in ascending time.
    auto first =
        std::lower_bound(points.begin(), points.end(), m.MinX, [](const QPointF& p, double x) { return p.x() < x; });
    auto last =
        std::upper_bound(points.begin(), points.end(), m.MaxX, [](double x, const QPointF& p) { return x < p.x(); });
    // Widening by one point at each end draws the segments that cross the plot edges; the caller's
    // clip cuts them at the frame.
    if (first != points.begin()) {
        --first;
    }
    if (last != points.end()) {
        ++last;
    }
    // Twice the points for steps, because each change of level can add a corner point.
    line.reserve((last - first) * (steps ? 2 : 1));
    for (auto p = first; p != last; ++p) {
        const QPointF at(m.X(p->x()), m.Y(p->y()));
        // For steps the old level is held until the next point's time, then drawn straight up or
        // down: (0,1),(10,2) becomes (0,1),(10,1),(10,2).
        if (steps && !line.isEmpty() && line.back().y() != at.y()) {
            line.append(QPointF(at.x(), line.back().y()));
        }
        line.append(at);
    }
    return line;
}

// Vertical lines go at every NiceStep of time. Horizontal lines and value labels come only with
// yLabels, so the logic chart gets vertical lines and its frame alone.
void Grid(QPainter& painter, const Mapping& m, bool xLabels, bool yLabels, const QFontMetricsF& metrics) {
    painter.setPen(QPen(QColor(200, 200, 200), 0));
    const double stepX = CurveSheet::NiceStep(m.MaxX - m.MinX);
    // Starts at the first step multiple at or past MinX. The 1e-6 step tolerance keeps a line that
    // lands exactly on MaxX from being lost to rounding in the repeated additions. For 0..30000 ms
    // the step is 5000, giving seven lines.
    for (double x = std::ceil(m.MinX / stepX) * stepX; x <= m.MaxX + stepX * 1e-6; x += stepX) {
        painter.drawLine(QPointF(m.X(x), m.Plot.top()), QPointF(m.X(x), m.Plot.bottom()));
        if (xLabels) {
            const QString text = QString::number(x, 'f', 0);
            painter.save();
            painter.setPen(Qt::black);
            painter.drawText(
                QPointF(m.X(x) - metrics.horizontalAdvance(text) / 2, m.Plot.bottom() + metrics.ascent() + 3), text);
            painter.restore();
        }
    }
    if (yLabels) {
        const double stepY = CurveSheet::NiceStep(m.MaxY - m.MinY);
        // Decimals follow the step's size, clamped to 1..3: a step of 2 gives 1, 0.05 gives 2,
        // 0.001 gives 3.
        const int decimals = std::clamp(int(std::ceil(-std::log10(stepY) - 1e-9)), 1, 3);
        for (double y = std::ceil(m.MinY / stepY) * stepY; y <= m.MaxY + stepY * 1e-6; y += stepY) {
            painter.drawLine(QPointF(m.Plot.left(), m.Y(y)), QPointF(m.Plot.right(), m.Y(y)));
            // Summing steps can land a hair off zero, such as -1e-16, which would print as "-0.0";
            // anything that close to zero is printed as 0.
            const QString text = QString::number(std::abs(y) < stepY * 1e-6 ? 0.0 : y, 'f', decimals);
            painter.save();
            painter.setPen(Qt::black);
            painter.drawText(
                QPointF(m.Plot.left() - metrics.horizontalAdvance(text) - 4, m.Y(y) + metrics.ascent() / 3), text);
            painter.restore();
        }
    }
    // The frame is drawn after the grid so that it lies over the ends of the grid lines.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m.Plot);
}

} // namespace

QColor CurveSheet::SeriesColour(int series) {
    return kColours[std::size_t(std::clamp(series, 0, Curves::AnalogValues - 1))];
}

// Each channel moves two thirds of the way toward 255: blue (0,0,255) becomes (170,170,255), red
// becomes (255,170,170).
QColor CurveSheet::ReferenceColour(int series) {
    const QColor c = SeriesColour(series);
    // Halfway to white: under the current run, never mistaken for it.
    return QColor((c.red() + 2 * 255) / 3, (c.green() + 2 * 255) / 3, (c.blue() + 2 * 255) / 3);
}

QColor CurveSheet::CursorColour(bool b) {
    return b ? QColor(200, 100, 0) : QColor(160, 0, 160);
}

// A span that is zero, negative, NaN or infinite gets 1. Otherwise raw is an eighth of the span,
// power is the largest power of ten not above raw, and the result is the first of 1, 2 and 5 times
// power that reaches raw. For -1..12 V: raw 1.625, power 1, step 2.
double CurveSheet::NiceStep(double span) {
    if (!(span > 0) || !std::isfinite(span)) {
        return 1;
    }
    const double raw = span / 8;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) {
            return factor * power;
        }
    }
    // Reached when raw lies above five times power, as raw 7 gives 10.
    return 10 * power;
}

// Only the first analog series of each run is used, and its first and last points are taken as its
// earliest and latest times. A null reference or an empty series adds nothing.
std::pair<double, double> CurveSheet::TimeRange(const TPictureCurves& current, const TPictureCurves* reference) {
    double first = 0;
    double last = 0;
    bool any = false;
    for (const TPictureCurves* c : {&current, reference}) {
        if (c == nullptr || c->Analog[0].isEmpty()) {
            continue;
        }
        const double from = c->Analog[0].front().x();
        const double to = c->Analog[0].back().x();
        first = any ? std::min(first, from) : from;
        last = any ? std::max(last, to) : to;
        any = true;
    }
    // With no data, or a single instant, the range becomes 1000 ms wide from first; with nothing
    // at all it is 0..1000.
    return {first, last > first ? last : first + 1000};
}

void CurveSheet::Paint(QPainter& painter, const QRectF& area, const TCurveSheet& sheet) {
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);
    // The font grows with the width: 1900 px gives 20 px text, and anything under 1045 px stays at
    // the 9 px floor.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(9, int(area.width() / 95)));
    painter.setFont(font);
    // Measured for the painter's own device, so widths match what is drawn on an image or a
    // printer alike.
    const QFontMetricsF metrics(font, painter.device());
    const double line = metrics.lineSpacing();

    // Title above, footer and legend below: what is left holds the charts.
    QFont titleFont = font;
    titleFont.setBold(true);
    // Each title line moves y down one line spacing; where y ends becomes the top of the charts.
    const QStringList titleLines = sheet.Title.split(QLatin1Char('\n'));
    double y = area.top() + line * 0.5;
    painter.setFont(titleFont);
    painter.setPen(Qt::blue);
    for (const QString& text : titleLines) {
        y += line;
        painter.drawText(QPointF(area.left() + line * 4, y - metrics.descent()), text);
    }
    painter.setFont(font);

    struct Entry {
        QString Text;
        QColor Colour;
        bool Dashed;
    };
    // Current-run entries come first, then, when there is a reference, the same active series
    // again, dashed and in the lighter colours.
    std::vector<Entry> legend;
    for (int s = 0; s < Curves::AnalogValues; ++s) {
        if (sheet.Active[std::size_t(s)]) {
            legend.push_back({sheet.Titles[std::size_t(s)], SeriesColour(s), false});
        }
    }
    if (sheet.Reference != nullptr) {
        for (int s = 0; s < Curves::AnalogValues; ++s) {
            if (sheet.Active[std::size_t(s)]) {
                legend.push_back(
                    {sheet.Titles[std::size_t(s)] + QLatin1Char(' ') + sheet.ReferenceMark, ReferenceColour(s), true});
            }
        }
    }
    // The legend flows onto as many lines as it needs.
    const double sample = line * 2;
    // Greedy wrapping into rows. The rowWidth > 0 test puts an entry wider than a whole row onto a
    // row of its own rather than leaving an empty row before it.
    std::vector<std::vector<std::pair<const Entry*, double>>> rows(1);
    double rowWidth = 0;
    const double legendWidth = area.width() - line * 8;
    for (const Entry& e : legend) {
        const double w = sample + 6 + metrics.horizontalAdvance(e.Text) + line * 1.5;
        if (rowWidth > 0 && rowWidth + w > legendWidth) {
            rows.emplace_back();
            rowWidth = 0;
        }
        rows.back().push_back({&e, w});
        rowWidth += w;
    }
    // From the bottom up: the footer, the legend rows above it, then room for the time labels. The
    // left margin fits a value label as wide as "-00.000".
    const double footerTop = area.bottom() - line * 1.5;
    const double legendTop = footerTop - line * double(rows.size()) - line * 0.5;
    const double left = area.left() + metrics.horizontalAdvance(QStringLiteral("-00.000")) + line;
    const double right = area.right() - line * 1.5;
    const double chartsTop = y + line * 0.7;
    const double chartsBottom = legendTop - line * 1.6; // room for the time labels
    // The logic chart takes 22% of the chart height, rounded to whole pixels, and a half-line gap
    // separates it from the analog chart.
    const double logicHeight = sheet.LogicVisible ? std::round((chartsBottom - chartsTop) * 0.22) : 0;
    const QRectF logicPlot(QPointF(left, chartsTop), QPointF(right, chartsTop + logicHeight));
    const QRectF analogPlot(QPointF(left, chartsTop + logicHeight + (sheet.LogicVisible ? line * 0.5 : 0)),
                            QPointF(right, chartsBottom));

    // Reversed limits are put in order, and each span is widened to at least 1 ms and 0.001 V so
    // that Mapping never divides by zero.
    const double minX = std::min(sheet.MinX, sheet.MaxX);
    const double maxX = std::max(sheet.MaxX, minX + 1);
    const double minY = std::min(sheet.MinY, sheet.MaxY);
    const double maxY = std::max(sheet.MaxY, minY + 0.001);
    const Mapping analog{analogPlot, minX, maxX, minY, maxY};
    // Both charts share the same time limits, so a cursor line and a logic edge line up with the
    // analog curves.
    const Mapping logic{logicPlot, minX, maxX, kLogicMin, kLogicMax};

    Grid(painter, analog, true, true, metrics);
    if (sheet.LogicVisible) {
        Grid(painter, logic, false, false, metrics);
        painter.setPen(Qt::black);
        for (int k = 0; k < Curves::SignalCount; ++k) {
            const QString name = QStringLiteral("K%1").arg(k + 1);
            painter.drawText(QPointF(left - metrics.horizontalAdvance(name) - 4,
                                     logic.Y(Curves::SignalBase(k) + 0.128) + metrics.ascent() / 3),
                             name);
        }
    }

    // The clip is the plot grown by one pixel, so lines lying on the frame are not cut in half
    // while the extra points from Visible are cut off at the edge.
    const auto draw = [&](const TPictureCurves& curves, bool reference) {
        painter.save();
        painter.setClipRect(analogPlot.adjusted(-1, -1, 1, 1));
        for (int s = 0; s < Curves::AnalogValues; ++s) {
            if (!sheet.Active[std::size_t(s)]) {
                continue;
            }
            QPen pen(reference ? ReferenceColour(s) : SeriesColour(s), std::max(1.0, area.width() / 900));
            if (reference) {
                pen.setStyle(Qt::DashLine);
            }
            painter.setPen(pen);
            // Analog values are joined by straight lines; the logic signals below are drawn as
            // steps.
            painter.drawPolyline(Visible(curves.Analog[std::size_t(s)], analog, false));
        }
        if (sheet.LogicVisible) {
            painter.setClipRect(logicPlot.adjusted(-1, -1, 1, 1));
            QPen pen(reference ? QColor(150, 150, 150) : QColor(Qt::black), std::max(1.0, area.width() / 1100));
            if (reference) {
                pen.setStyle(Qt::DashLine);
            }
            painter.setPen(pen);
            for (int k = 0; k < Curves::SignalCount; ++k) {
                painter.drawPolyline(Visible(curves.Logic[std::size_t(Curves::FirstSignal + k)], logic, true));
            }
        }
        painter.restore();
    };
    // The reference is drawn first so that the current run lies over it.
    if (sheet.Reference != nullptr) {
        draw(*sheet.Reference, true);
    }
    if (sheet.Current != nullptr) {
        draw(*sheet.Current, false);
    }

    // The cursors on top, through both charts, named at the top of the analog chart.
    if (sheet.Current != nullptr) {
        for (const bool b : {false, true}) {
            const int record = b ? sheet.CursorB : sheet.CursorA;
            // A cursor is drawn only when it names a record of the current run; -1 or anything
            // past RecordX is skipped.
            if (record < 0 || std::size_t(record) >= sheet.Current->RecordX.size()) {
                continue;
            }
            const double x = analog.X(sheet.Current->RecordX[std::size_t(record)]);
            // The sheet's clip is the whole area, not the plot, so a cursor outside the zoomed
            // times is skipped here, with half a pixel of slack.
            if (x < analogPlot.left() - 0.5 || x > analogPlot.right() + 0.5) {
                continue;
            }
            QPen pen(CursorColour(b), std::max(1.0, area.width() / 700));
            painter.setPen(pen);
            const double top = sheet.LogicVisible ? logicPlot.top() : analogPlot.top();
            painter.drawLine(QPointF(x, top), QPointF(x, analogPlot.bottom()));
            painter.setFont(titleFont);
            painter.drawText(QPointF(x + 3, analogPlot.top() + metrics.ascent() + 2),
                             b ? QStringLiteral("B") : QStringLiteral("A"));
            painter.setFont(font);
        }
    }

    // The Entry pointers point into legend, which is not resized after the rows are built, so they
    // still hold here.
    double rowTop = legendTop;
    for (const auto& row : rows) {
        double x = left;
        for (const auto& [entry, width] : row) {
            QPen pen(entry->Colour, std::max(2.0, line / 6));
            if (entry->Dashed) {
                pen.setStyle(Qt::DashLine);
            }
            painter.setPen(pen);
            const double middle = rowTop + line / 2;
            painter.drawLine(QPointF(x, middle), QPointF(x + sample, middle));
            painter.setPen(Qt::black);
            painter.drawText(QPointF(x + sample + 6, rowTop + metrics.ascent()), entry->Text);
            x += width;
        }
        rowTop += line;
    }
    painter.setPen(Qt::black);
    painter.drawText(QPointF(area.left() + line, area.bottom() - line * 0.5 - metrics.descent()), sheet.Footer);
    painter.restore();
}

// The width is clamped to 320..10000 and the height is two thirds of it: 900 gives 900 × 600. The
// image has no alpha channel and is filled white before Paint.
QImage CurveSheet::Image(const TCurveSheet& sheet, int width) {
    const int w = std::clamp(width, 320, 10000);
    QImage image(w, w * 2 / 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(painter, QRectF(0, 0, image.width(), image.height()), sheet);
    return image;
}
