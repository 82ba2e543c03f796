/*
 * Turns the stored records of one picture into chart points, along with the helpers around that:
 * signal levels, analog scaling, the direction title, the record nearest a time, and thinning a
 * line to what a chart of given width shows. Build walks the records once in order. It fills time
 * gaps with interpolated points and keeps the real records, with their x positions, in Records and
 * RecordX. NearestRecord searches RecordX, which Build leaves ascending. PointsToDraw stands apart
 * and expects a line sorted by x.
 */
#include "core/view/TPictureCurves.h"

#include <algorithm>
#include <cmath>

double Curves::SignalBase(int k) {
    // K1 (k = 0) sits at 12.5 V and K8 (k = 7) at 9.0 V.
    return (12500 - 500 * k) / 1000.0;
}

double Curves::SignalLevel(int k, bool set) {
    return SignalBase(k) + (set ? 0.256 : 0.0);
}

std::array<double, Curves::AnalogValues> Curves::AnalogOf(const TDataRecord& r) {
    // Four values are scaled by 0.001, and RunTime is divided by 180, so a RunTime of 900 reads as
    // 5 s.
    return {r.SetPoint * 0.001, r.ActualValue * 0.001, r.RunTime / 180.0, r.SolenoidValue * 0.001,
            r.InverterValue * 0.001};
}

QString Curves::DirectionTitle(std::uint8_t signals, const QString& up, const QString& down) {
    // Up is tested first, so a record with both an up bit and a down bit reads as up.
    if (signals & 0x03) {
        return up;
    }
    if (signals & 0x0C) {
        return down;
    }
    return QStringLiteral("???");
}

TPictureCurves TPictureCurves::Build(const std::vector<TDataRecord>& records) {
    using namespace Curves;
    TPictureCurves c;
    // One point per record plus the filled gaps: a run of 60 s at 180 frames/s needs no regrowth.
    const qsizetype expected = qsizetype(records.size()) + 64;
    for (auto& s : c.Analog) {
        s.reserve(expected);
    }
    for (int k = 0; k < SignalCount; ++k) {
        c.Logic[std::size_t(FirstSignal + k)].reserve(qsizetype(records.size()));
    }
    c.Records.reserve(records.size());
    c.RecordX.reserve(records.size());

    // guard holds the rounded time of the last drawn record; a record whose unrounded time falls
    // below it ends the build.
    double guard = 0;
    double last = 0;
    std::array<double, AnalogValues> previous{};
    std::uint8_t previousSignals = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TDataRecord& r = records[i];
        const double m = TimePosition(r);
        if (guard > m) {
            break; // the time ran backwards: the rest of the picture is not drawn
        }
        guard = std::nearbyint(m);
        // t is the gap to the last drawn record in whole 10 ms steps; a gap of 1 or less adds no
        // fill points.
        const double t = std::nearbyint(m - last);
        const std::array<double, AnalogValues> values = AnalogOf(r);
        if (t >= 2) {
            // For t = 4, steps 1..3 add points at last+1..last+3. The analog values there lie 1/4,
            // 2/4 and 3/4 of the way from the previous record, and the signals hold the previous
            // record's levels. These fill levels go to the Analog series only; Logic gets one
            // point per drawn record.
            for (int step = 1; step < int(t); ++step) {
                const double x = (last + step) * 10;
                for (int s = 0; s < AnalogValues; ++s) {
                    const double p = previous[std::size_t(s)];
                    const double v = values[std::size_t(s)];
                    c.Analog[std::size_t(s)].append(QPointF(x, p + (v - p) * step / t));
                }
                for (int k = 0; k < SignalCount; ++k) {
                    c.Analog[std::size_t(FirstSignal + k)].append(
                        QPointF(x, SignalLevel(k, (previousSignals >> k) & 1U)));
                }
            }
        }
        // x is in ms: a time position of 37.4 steps gives 374 ms.
        const double x = m * 10;
        for (int s = 0; s < AnalogValues; ++s) {
            c.Analog[std::size_t(s)].append(QPointF(x, values[std::size_t(s)]));
        }
        for (int k = 0; k < SignalCount; ++k) {
            const QPointF level(x, SignalLevel(k, r.Signal(k)));
            c.Analog[std::size_t(FirstSignal + k)].append(level);
            c.Logic[std::size_t(FirstSignal + k)].append(level);
        }
        // A size of 9 before the push makes this the 10th drawn record; a picture with fewer
        // records leaves TitleSignals at 0.
        if (c.Records.size() == 9) {
            c.TitleSignals = r.Signals;
        }
        c.Records.push_back(r);
        c.RecordX.push_back(x);
        // last is rounded, so the next gap is measured between whole steps.
        last = std::nearbyint(m);
        previous = values;
        previousSignals = r.Signals;
    }
    return c;
}

int TPictureCurves::NearestRecord(double x) const {
    if (RecordX.empty()) {
        return -1;
    }
    // lower_bound finds the first x at or after the time. A tie between neighbours goes to the
    // earlier record: with 100 and 120, x = 110 gives the index of 100.
    const auto at = std::lower_bound(RecordX.begin(), RecordX.end(), x);
    if (at == RecordX.end()) {
        return int(RecordX.size()) - 1;
    }
    if (at == RecordX.begin()) {
        return 0;
    }
    const auto before = at - 1;
    return int((x - *before <= *at - x) ? before - RecordX.begin() : at - RecordX.begin());
}

QList<QPointF> Curves::PointsToDraw(const QList<QPointF>& line, double minX, double maxX, int columns) {
    // Nothing is thinned when there are no columns, when the range is empty or reversed, or when
    // the line has no more points than the output could hold (4 per column plus 2).
    if (columns < 1 || !(maxX > minX) || line.size() <= 4 * qsizetype(columns) + 2) {
        return line;
    }
    using Iterator = QList<QPointF>::const_iterator;
    // Only points from minX to maxX, both ends included, are put into columns.
    const Iterator begin =
        std::lower_bound(line.begin(), line.end(), minX, [](const QPointF& p, double x) { return p.x() < x; });
    const Iterator end =
        std::upper_bound(begin, line.end(), maxX, [](double x, const QPointF& p) { return x < p.x(); });
    const double width = (maxX - minX) / columns;
    // A point exactly at maxX would land in column `columns`, so it is put in the last column.
    const auto columnOf = [&](Iterator p) { return std::min(columns - 1, int((p->x() - minX) / width)); };
    QList<QPointF> out;
    out.reserve(4 * qsizetype(columns) + 2);
    // The nearest point outside on each side is kept, so the line still reaches the chart edges.
    if (begin != line.begin()) {
        out.append(*(begin - 1));
    }
    for (Iterator p = begin; p != end;) {
        const int column = columnOf(p);
        // Each column keeps at most four points. Sorting the iterators puts them back in line
        // order, and the duplicate check drops repeats, so a column of one point gives one point.
        std::array<Iterator, 4> keep{p, p, p, p}; // first, lowest, highest, last
        for (++p; p != end && columnOf(p) == column; ++p) {
            keep[1] = p->y() < keep[1]->y() ? p : keep[1];
            keep[2] = p->y() > keep[2]->y() ? p : keep[2];
            keep[3] = p;
        }
        std::sort(keep.begin(), keep.end());
        for (std::size_t i = 0; i < keep.size(); ++i) {
            if (i == 0 || keep[i] != keep[i - 1]) {
                out.append(*keep[i]);
            }
        }
    }
    if (end != line.end()) {
        out.append(*end);
    }
    return out;
}
