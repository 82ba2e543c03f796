/*
 * Times the stored-picture path from data-file bytes to painted charts, the same path with an
 * aligned reference run and two cursors, a one-record cursor move, and the CPU share of a live
 * stream from a simulator process. Each case is registered with UseManualTime, so only the span a
 * QElapsedTimer measures inside the loop counts. Building the file and showing the display happen
 * before the loop, so they stay out of the figure. The reading cases check their result after
 * timing and skip with an error instead of reporting a figure from a partial read.
 */
#include "ManualClock.h"
#include "core/base/Feedback.h"
#include "core/link/PortReservation.h"
#include "core/livedata/TDataFile.h"
#include "core/livedata/TDataRecorder.h"
#include "core/view/TCurveCompare.h"
#include "core/view/TPictureCurves.h"
#include "gui/app/TProgram.h"
#include "gui/view/TCurveDisplay.h"
#include "gui/view/TFormViewDataCollect.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>

#include <sys/resource.h>

namespace {

// A run of 60 s at 180 frames/s as a data file in memory: 10,800 records and its gap record.
QByteArray SixtySecondRun() {
    // 60 s times 180 frames/s gives 10,800 samples; indices 0 ... 10,800 make 10,801 records, the
    // last of them the gap record.
    constexpr int kRecords = 10800;
    TDataFileHeader header;
    header.PictureCount = 1;
    // The record count and the single picture-table entry both cover all 10,801 records, the entry
    // being given the header size as its first value.
    header.RecordCount = kRecords + 1;
    header.PictureTable[0] = {TDataFileHeader::Size, kRecords + 1};
    // Zero-filled room for the header plus every record, so each Encode below writes into memory
    // that already exists.
    QByteArray bytes(TDataFileHeader::Size + (kRecords + 1) * TDataRecord::Size, '\0');
    header.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
    for (int i = 0; i <= kRecords; ++i) {
        TDataRecord r;
        r.Kind = i == 0 ? TDataRecord::RunStart : i == kRecords ? TDataRecord::Gap : TDataRecord::Sample;
        // Clamped so the gap record repeats the last sample's time: i = 10,800 gives 10,799.
        r.RunTime = static_cast<std::int16_t>(std::min(i, kRecords - 1));
        const double s = i / 180.0;
        // The set point swings 5000 ± 4000 with a period of 20π s, about 62.8 s; at i = 0 it is
        // 5000.
        r.SetPoint = static_cast<std::int16_t>(5000 + 4000 * std::sin(s / 10));
        r.ActualValue = static_cast<std::int16_t>(r.SetPoint - 150);
        r.SolenoidValue = static_cast<std::int16_t>(3000 + 1000 * std::cos(s));
        // Integer ramp from 0 up to 1997 over each 900 records (5 s), then back to 0; i = 450
        // gives 1000.
        r.InverterValue = static_cast<std::int16_t>(2000 * (i % 900) / 900);
        // 0x00 for records below 300 and above 10,000, 0x01 for 300 ... 8,999 and 0x02 for 9,000
        // ... 10,000, so the signals change within the run.
        r.Signals = static_cast<std::uint8_t>(i < 300 || i > 10000 ? 0x00 : (i < 9000 ? 0x01 : 0x02));
        // Each record is placed at the offset the header type computes for its index, not packed
        // by this loop.
        r.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()) + TDataFileHeader::OffsetOfRecord(i));
    }
    return bytes;
}

} // namespace

// A stored picture from its file to the charts on the screen: read, gaps filled, series replaced,
// both charts painted.
static void BM_StoredPictureLoadedAndDrawn(benchmark::State& state) {
    // The file is built once and shared by all iterations; only the reading and drawing inside the
    // loop is timed.
    QByteArray file = SixtySecondRun();
    TCurveDisplay display;
    display.resize(1280, 800);
    display.show();
    // Lets the first show and layout finish before timing starts, so window creation stays out of
    // the first iteration.
    QApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A fresh buffer each iteration reads the same bytes again from position 0.
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        QString error;
        const TDataFileHeader header = DataFile::Inspect(buffer, error)->Header;
        const TPictureCurves curves = TPictureCurves::Build(DataFile::DrawnRecords(buffer, header, 0, error));
        // Clearing first makes each iteration replace the series instead of adding to the previous
        // ones.
        display.Clear();
        display.ShowPicture(curves);
        display.FitBottomToPoints();
        // repaint paints synchronously, so the drawing cost falls inside the timed span; update
        // would only schedule it.
        display.repaint();
        QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // Checked after timing; 10,801 means every record including the gap record reached the
        // curves.
        if (!error.isEmpty() || curves.Records.size() != 10801) {
            state.SkipWithError("the picture was not read whole");
            break;
        }
    }
}
// A fixed 20 iterations, reported in milliseconds of manual time.
BENCHMARK(BM_StoredPictureLoadedAndDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The same with a reference run of 60 s laid under it (aligned at its first change of K1..K4) and
// both cursors shown: what a technician tuning a lift looks at.
static void BM_StoredPictureWithReferenceAndCursors(benchmark::State& state) {
    QByteArray file = SixtySecondRun();
    // A second identical run serves as the reference, so both files have the same size and shape.
    QByteArray other = SixtySecondRun();
    TCurveDisplay display;
    display.resize(1280, 800);
    display.show();
    QApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        QBuffer otherBuffer(&other);
        otherBuffer.open(QIODevice::ReadOnly);
        QString error;
        const TDataFileHeader header = DataFile::Inspect(buffer, error)->Header;
        const TDataFileHeader otherHeader = DataFile::Inspect(otherBuffer, error)->Header;
        const TPictureCurves curves = TPictureCurves::Build(DataFile::DrawnRecords(buffer, header, 0, error));
        const auto reference = CurveCompare::ReadReference(otherBuffer, otherHeader, 0, error);
        const TPictureCurves built = TPictureCurves::Build(reference->Records);
        // The offset in milliseconds comes from the first change of the signals in each run, and
        // the reference is moved by it before it is shown.
        const TPictureCurves moved = CurveCompare::Shifted(
            built, CurveCompare::AlignmentOffsetMs(curves, built, CurveCompare::Align::FirstChange));
        display.Clear();
        display.ShowPicture(curves);
        display.SetReference(&moved, QStringLiteral("(reference)"));
        display.FitBottomToPoints();
        // The cursors sit on the x values of records 1,000 and 9,000 of the current picture.
        display.SetCursorTimes(curves.RecordX[1000], curves.RecordX[9000]);
        display.repaint();
        QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // 10,801 reference points means the shifted reference kept every record.
        if (!error.isEmpty() || display.ReferencePointCount(0) != 10801) {
            state.SkipWithError("the pictures were not read whole");
            break;
        }
    }
}
BENCHMARK(BM_StoredPictureWithReferenceAndCursors)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A cursor moved by one record over that picture: the cursors are drawn again over the cached
// charts, the curves are not.
static void BM_CursorMovedByOneRecord(benchmark::State& state) {
    QByteArray file = SixtySecondRun();
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    const TDataFileHeader header = DataFile::Inspect(buffer, error)->Header;
    const TPictureCurves curves = TPictureCurves::Build(DataFile::DrawnRecords(buffer, header, 0, error));
    // Shifted by a fixed 500 here rather than computed, since only the cursor cost is measured.
    const TPictureCurves moved = CurveCompare::Shifted(curves, 500);
    TCurveDisplay display;
    display.resize(1280, 800);
    display.show();
    display.ShowPicture(curves);
    display.SetReference(&moved, QStringLiteral("(reference)"));
    display.FitBottomToPoints();
    display.SetCursorTimes(curves.RecordX[1000], curves.RecordX[9000]);
    display.repaint();
    // Everything, including the first curve render, is done before the baseline below is taken.
    QApplication::processEvents();
    // Baseline for the counter, so curve_renders counts only renders caused by the cursor moves in
    // the loop.
    const int rendersBefore = display.CurveRenderCount();
    int record = 1000;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Advances the first cursor by one record from wherever the previous iteration left it;
        // the second stays on record 9,000.
        record = CurveCompare::Moved(curves, record, 1);
        display.SetCursorTimes(curves.RecordX[std::size_t(record)], curves.RecordX[9000]);
        display.repaint();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    // Reported per run, not per iteration: the total number of curve renders across all 200 moves.
    state.counters["curve_renders"] = display.CurveRenderCount() - rendersBefore;
}
BENCHMARK(BM_CursorMovedByOneRecord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The data view open on a simulated controller that streams 720 frames a second: the CPU time the
// whole program (receiver, recorder, view worker, drawing) takes per second of streaming, as a
// percentage of one core. The window draws offscreen here; on a desktop the paint costs come on top.
static void BM_LiveStreamCpuPerSecond(benchmark::State& state) {
    // The program's documents go to a temporary folder that is removed when this function returns.
    QTemporaryDir home;
    UnattendedFeedback feedback;
    ManualClock clock;
    TProgram::Options options;
    options.Environment.ExecutablePath = QStringLiteral(TORVEX_BIN_DIR "/WinTorvex32");
    options.Environment.DocumentsFolder = home.path();
    options.Ui = &feedback;
    options.Time = &clock;
    TProgram program(std::move(options));
    QProcess simulator;
    // The simulator streams at 720 frames/s in runs of 8 s with 1 s gaps at 230,400 baud.
    simulator.start(QStringLiteral(TORVEX_BIN_DIR "/torvex-sim"),
                    {"--live", "--frame-rate", "720", "--run-length", "8", "--gap", "1", "--baud", "230400"});
    // Up to 10 s for the simulator's first output; without it there is no port to open.
    if (!simulator.waitForReadyRead(10000)) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    // The simulator's first line is taken as the port the view connects to.
    TCommParameter port(QString::fromLocal8Bit(simulator.readLine()).trimmed());
    for (auto _ : state) {
        // The view is created inside the loop, so its connection and recorder start with the
        // iteration.
        TFormViewDataCollect view(program.Configuration(), feedback, clock, PortReservation(port), &program.Windows());
        view.show();
        // User plus system CPU time of this whole process in seconds, threads included, from
        // getrusage.
        const auto cpu = [] {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        };
        QElapsedTimer wall;
        wall.start();
        const double before = cpu();
        // The record count is read before streaming so only records arriving during the 20 s are
        // counted.
        const long long recordsBefore = view.Recorder().Header().RecordCount;
        QEventLoop streaming; // the program's own event loop, waiting as it does
        // The event loop runs for 20 s and then quits, during which the view receives, records and
        // draws.
        QTimer::singleShot(20000, &streaming, &QEventLoop::quit);
        streaming.exec();
        const double seconds = wall.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        // CPU seconds over wall seconds as a percentage: 3 s of CPU in 20 s gives 15.
        state.counters["cpu_percent_of_one_core"] = (cpu() - before) / seconds * 100;
        const double recordsPerSecond = (view.Recorder().Header().RecordCount - recordsBefore) / seconds;
        state.counters["records_per_second"] = recordsPerSecond;
        view.close();
        // 8 s of 720 frames/s in every 9 s: about 640 a second arrive when the stream is taken whole.
        if (recordsPerSecond < 500) {
            state.SkipWithError("the stream did not arrive: the figure would measure an idle window");
            break;
        }
    }
    // The simulator is stopped on both paths that reach here, and given 3 s to exit.
    simulator.terminate();
    simulator.waitForFinished(3000);
}
// A single iteration of about 20 s, reported in seconds.
BENCHMARK(BM_LiveStreamCpuPerSecond)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
