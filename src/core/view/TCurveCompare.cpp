/*
 * Supplies the arithmetic for comparing a run with a reference run and for reading two cursors. It
 * finds where the travel signals first change, works out the offset that lays one run's times over
 * another's, makes a time-shifted copy, and produces cursor read-outs and their differences. It
 * also loads a reference picture from a data file. All functions are free and keep no state; they
 * work on TPictureCurves whose Records and RecordX share their indices. The records of a loaded
 * reference can be built into curves, lined up with AlignmentOffsetMs and moved with Shifted;
 * ReadingAt, Difference and Moved then serve the cursors.
 */
#include "core/view/TCurveCompare.h"

#include "core/base/DayNumber.h"

#include <QFile>

#include <algorithm>

namespace {
constexpr std::uint8_t kTravel = 0x0F; // K1..K4
// Start stamps before this day (23 July 2001) are no real date: the run began without one.
constexpr double kEarliestStart = 37095.0;
} // namespace

int CurveCompare::FirstTravelChange(const TPictureCurves& curves) {
    if (curves.Records.empty()) {
        return -1;
    }
    // Only the low four bits, K1..K4, are compared, so a change of K5..K8 never counts as a travel
    // change; the index returned is into Records and so also into RecordX.
    const std::uint8_t first = curves.Records.front().Signals & kTravel;
    for (std::size_t i = 1; i < curves.Records.size(); ++i) {
        if ((curves.Records[i].Signals & kTravel) != first) {
            return int(i);
        }
    }
    return -1;
}

double CurveCompare::AlignmentOffsetMs(const TPictureCurves& current, const TPictureCurves& reference, Align align) {
    if (current.RecordX.empty() || reference.RecordX.empty()) {
        return 0;
    }
    // With FirstChange the offset is the current run's first-change time minus the reference's:
    // changes at 1200 ms and 900 ms give +300 ms, which moves the reference later. If either run
    // has no change, the code falls through and aligns the first record times.
    if (align == Align::FirstChange) {
        const int here = FirstTravelChange(current);
        const int there = FirstTravelChange(reference);
        if (here >= 0 && there >= 0) {
            return current.RecordX[std::size_t(here)] - reference.RecordX[std::size_t(there)];
        }
    }
    return current.RecordX.front() - reference.RecordX.front();
}

TPictureCurves CurveCompare::Shifted(const TPictureCurves& curves, double offsetMs) {
    TPictureCurves moved = curves;
    // A zero offset returns the unchanged copy without walking the points.
    if (offsetMs == 0) {
        return moved;
    }
    // The analog series, the logic series and RecordX all move together, so NearestRecord on the
    // shifted copy still matches the drawn points.
    for (auto* lists : {&moved.Analog, &moved.Logic}) {
        for (QList<QPointF>& points : *lists) {
            for (QPointF& p : points) {
                p.rx() += offsetMs;
            }
        }
    }
    for (double& x : moved.RecordX) {
        x += offsetMs;
    }
    return moved;
}

std::optional<CurveCompare::Reading> CurveCompare::ReadingAt(const TPictureCurves& curves, int record) {
    if (record < 0 || std::size_t(record) >= curves.Records.size()) {
        return std::nullopt;
    }
    const TDataRecord& r = curves.Records[std::size_t(record)];
    Reading reading;
    reading.Record = record;
    // RecordX is in ms, so a record at 2500 ms reads 2.5 s.
    reading.TimeS = curves.RecordX[std::size_t(record)] / 1000.0;
    // The values come from the stored record and never from an interpolated point.
    reading.Values = Curves::AnalogOf(r);
    reading.Signals = r.Signals;
    return reading;
}

std::optional<CurveCompare::Between> CurveCompare::Difference(const TPictureCurves& curves, int a, int b) {
    const auto at = ReadingAt(curves, a);
    const auto bt = ReadingAt(curves, b);
    if (!at || !bt) {
        return std::nullopt;
    }
    Between between;
    // Records and Seconds are signed: with cursor b before cursor a, both come out negative.
    between.Records = b - a;
    between.Seconds = bt->TimeS - at->TimeS;
    for (std::size_t s = 0; s < between.Differences.size(); ++s) {
        between.Differences[s] = bt->Values[s] - at->Values[s];
    }
    return between;
}

int CurveCompare::Moved(const TPictureCurves& curves, int record, int step) {
    if (curves.Records.empty()) {
        return -1;
    }
    // A negative cursor, such as -1 for none, starts from record 0. Widening to long long keeps
    // record + step from overflowing int before the clamp. With 100 records, record 98 and step 5
    // give 103, which is clamped to 99.
    const long long moved = static_cast<long long>(std::max(record, 0)) + step;
    return int(std::clamp<long long>(moved, 0, static_cast<long long>(curves.Records.size()) - 1));
}

DataFile::RunFigures CurveCompare::FigureDifferences(const DataFile::RunFigures& current,
                                                     const DataFile::RunFigures& reference) {
    // Each field is a plain difference, so a positive value means the current run's figure is the
    // larger.
    DataFile::RunFigures d;
    d.DurationS = current.DurationS - reference.DurationS;
    d.FastS = current.FastS - reference.FastS;
    d.SlowS = current.SlowS - reference.SlowS;
    d.LevellingS = current.LevellingS - reference.LevellingS;
    d.PeakDemandV = current.PeakDemandV - reference.PeakDemandV;
    d.PeakFeedbackV = current.PeakFeedbackV - reference.PeakFeedbackV;
    d.MaxDeviationV = current.MaxDeviationV - reference.MaxDeviationV;
    d.MaxDeviationAtS = current.MaxDeviationAtS - reference.MaxDeviationAtS;
    return d;
}

std::optional<CurveCompare::Reference> CurveCompare::ReadReference(QIODevice& file, const TDataFileHeader& header,
                                                                   int picture, QString& error) {
    // picture is 0-based, but the message counts from 1: picture 5 of a file with 3 pictures reads
    // "no picture 6 (1 ... 3)".
    if (picture < 0 || picture >= header.PictureCount) {
        error = QStringLiteral("no picture %1 (1 ... %2)").arg(picture + 1).arg(header.PictureCount);
        return std::nullopt;
    }
    Reference reference;
    reference.Picture = picture;
    reference.Records = DataFile::DrawnRecords(file, header, picture, error);
    // Failure is taken from error being non-empty after the read, not from what the read returned.
    if (!error.isEmpty()) {
        return std::nullopt;
    }
    if (!reference.Records.empty()) {
        const TDataRecord& first = reference.Records.front();
        // The stamp is compared as StartDate plus StartTime / 10000000. Only a stamp past
        // kEarliestStart becomes Start; otherwise Start stays an invalid QDateTime.
        if (first.StartDate + first.StartTime / 10000000.0 > kEarliestStart) {
            reference.Start = DayNumber::ToDateTime(DayNumber::Stamp{first.StartDate, first.StartTime});
        }
    }
    return reference;
}

std::optional<CurveCompare::Reference> CurveCompare::ReadReference(const QString& fileName, int picture,
                                                                   QString& error) {
    QFile file(fileName);
    if (!DataFile::OpenRegularFile(file, error)) {
        return std::nullopt;
    }
    const auto scan = DataFile::Inspect(file, error);
    if (!scan) {
        // The message is prefixed with the file name, as in "run.dat: no picture 6 (1 ... 3)".
        error = QStringLiteral("%1: %2").arg(fileName, error);
        return std::nullopt;
    }
    auto reference = ReadReference(file, scan->Header, picture, error);
    if (!reference) {
        error = QStringLiteral("%1: %2").arg(fileName, error);
        return std::nullopt;
    }
    reference->FileName = fileName;
    // Cuts stays empty for a whole file; otherwise it holds the text CutsText gives.
    if (!scan->Cuts.isEmpty()) {
        reference->Cuts = DataFile::CutsText(fileName, *scan);
    }
    return reference;
}

bool CurveCompare::ParseReferenceArgument(const QString& text, QString& fileName, int& picture) {
    // The last colon is taken, so a path containing colons still splits just before the number. A
    // colon at position 0 leaves no file name and is refused.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return false;
    }
    const QString number = text.mid(colon + 1);
    // Only plain digits pass, so "+3", " 3" and an empty tail are refused before toInt. A number
    // too large for int makes toInt fail.
    const bool digits =
        !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool ok = false;
    const int value = digits ? number.toInt(&ok) : 0;
    // The picture is handed back 1-based, as typed: "run.dat:2" gives fileName "run.dat" and
    // picture 2, and ":0" is refused. It is not turned into the 0-based index ReadReference takes.
    if (!ok || value < 1) {
        return false;
    }
    fileName = text.left(colon);
    picture = value;
    return true;
}
