#pragma once

#include "core/livedata/TDataFile.h"
#include "core/view/TPictureCurves.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// Two runs side by side and two cursors on one: what a technician tunes a lift by. No widgets here,
// so the window, the command line and the tests all see the same numbers.
namespace CurveCompare {

// Where a reference run is laid under the current one: both starts at one time, or both first
// changes of K1..K4 (the moment the travel command changed) at one time.
enum class Align { Start, FirstChange };

// The drawn record at which K1..K4 first differ from the run's first record; -1 when they never do.
int FirstTravelChange(const TPictureCurves& curves);

// The time (ms) added to every time of the reference so it lines up with the current run. A run
// without a change of K1..K4 is aligned at its start.
double AlignmentOffsetMs(const TPictureCurves& current, const TPictureCurves& reference, Align align);

// A copy of the curves with every time moved by `offsetMs`.
TPictureCurves Shifted(const TPictureCurves& curves, double offsetMs);

// What a cursor standing on a record reads: its time (s), the five analog values (V, time in s)
// and K1..K8.
struct Reading {
    int Record = -1;
    double TimeS = 0;
    std::array<double, Curves::AnalogValues> Values{};
    std::uint8_t Signals = 0;
};
std::optional<Reading> ReadingAt(const TPictureCurves& curves, int record);

// From cursor A to cursor B: records, seconds and B minus A of every analog value.
struct Between {
    int Records = 0;
    double Seconds = 0;
    std::array<double, Curves::AnalogValues> Differences{};
};
std::optional<Between> Difference(const TPictureCurves& curves, int a, int b);

// A cursor moved by `step` records, held inside the run; -1 when the run has no records.
int Moved(const TPictureCurves& curves, int record, int step);

// The current run's figures minus the reference's, field by field.
DataFile::RunFigures FigureDifferences(const DataFile::RunFigures& current, const DataFile::RunFigures& reference);

// A picture of a data file taken as a reference.
struct Reference {
    QString FileName;
    int Picture = 0; // 0-based
    QDateTime Start; // the run's start stamp; invalid when it has none
    std::vector<TDataRecord> Records;
    QString Cuts; // what the file lost, as CutsText says it; empty when it is whole
};

// Picture `picture` (0-based) of an open data file whose header is known.
std::optional<Reference> ReadReference(QIODevice& file, const TDataFileHeader& header, int picture, QString& error);
// Picture `picture` of the data file `fileName`: opened, checked and read; nullopt and a message
// when it is no regular file, no data file or has no such picture.
std::optional<Reference> ReadReference(const QString& fileName, int picture, QString& error);

// "FILE.dat:M" (M counted from 1) as the command line gives a reference; false when there is no
// ":M" with a positive number at the end.
bool ParseReferenceArgument(const QString& text, QString& fileName, int& picture);

} // namespace CurveCompare
