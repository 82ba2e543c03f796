/*
 * Drives the data collection view against a live simulator process and saves five pictures: the
 * live chart, the finished run read out under the mouse, the zoom window set to the chart's
 * ranges, a printout rendered from PDF to PNG, and the run with a scaled copy laid under it and
 * both cursors placed. The simulator prints its port on its first output line, and the view is
 * built on that port with a manual clock. Each step's success is folded into one flag, so one
 * failed picture does not stop the later ones.
 */
#include "DataViewShots.h"
#include "ShotFiles.h"

#include "ManualClock.h"
#include "core/link/PortReservation.h"
#include "core/livedata/TDataFile.h"
#include "gui/app/TProgram.h"
#include "gui/view/TCurveDisplay.h"
#include "gui/view/TFormViewDataCollect.h"
#include "gui/view/TZoom.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

namespace {

// Pumps the event loop in slices of up to 20 ms until done holds or ms milliseconds pass; the
// result is done's value at the end, so a condition met just at the deadline still counts.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

} // namespace

bool TakeDataViewShots(TProgram& program, const QString& prefix) {
    QProcess simulator;
    // The screen photographer ends this tool by a signal while the shot is on screen; the
    // simulator must not stream on without it.
    simulator.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The simulator is found relative to this tool's directory, and its baud matches the one set
    // on the port below.
    simulator.start(QCoreApplication::applicationDirPath() + "/../bin/torvex-sim",
                    {"--live", "--frame-rate", "180", "--run-length", "5", "--gap", "2", "--baud", "115200"});
    // Waits up to 10 s for the first output, which is the line naming the port.
    if (!simulator.waitForReadyRead(10000)) {
        std::printf("FAILED the simulator did not start\n");
        return false;
    }
    // Trimmed to drop the line end from the port name.
    TCommParameter port(QString::fromLocal8Bit(simulator.readLine()).trimmed());
    port.Baud = 115200;
    bool ok = true;
    {
        ManualClock clock;
        TFormViewDataCollect view(program.Configuration(), program.Ui(), clock, PortReservation(port),
                                  &program.Windows());
        view.SetChartTitle(program.Configuration().Language().Text(188));
        view.show();
        view.setWindowState(Qt::WindowNoState);
        view.resize(1100, 800);
        // Well into a live run.
        WaitFor([&] { return view.Curves().PointCount(0) > 30; }, 15000);
        ok = SavePicture(view.grab(), prefix + "dataview-live.png") && ok;

        // The run ended: drawn again from the file, read out under the mouse.
        ok = WaitFor([&] { return !view.ShownPicture().Records.empty(); }, 15000) && ok;
        QWidget* viewport = view.findChild<QGraphicsView*>("ChartAnalogValuesView")->viewport();
        // A chart point is turned into a position on the curve widget and then mapped into the
        // viewport, which receives the synthetic mouse move so the read-out appears.
        const QPoint at = view.Curves().PositionOf(2600, 6.0);
        const QPointF local = viewport->mapFrom(&view.Curves(), at);
        QMouseEvent move(QEvent::MouseMove, local, viewport->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QApplication::processEvents();
        ok = SavePicture(view.grab(), prefix + "dataview-picture.png") && ok;

        TZoom& zoom = *program.Windows().Zoom();
        const auto [minX, maxX] = view.Curves().BottomRange();
        const auto [minY, maxY] = view.Curves().LeftRange();
        // The zoom window opens on the axis ranges the chart currently shows.
        zoom.SetValues(maxX, minX, maxY, minY);
        zoom.show();
        QApplication::processEvents();
        ok = SavePicture(zoom.grab(), prefix + "zoom.png") && ok;
        zoom.hide();

        QTemporaryDir scratch;
        const QString pdf = scratch.filePath("curves.pdf");
        // Replaces the printer dialog so printing writes a PDF into the scratch folder without
        // asking.
        view.ChoosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        view.PrintPageClick();
        const QString png = prefix + "curve-printout.png";
        // With -singlefile, pdftoppm appends .png to the base it is given, so ".png" is chopped
        // off: prefix + "curve-printout.png" becomes the base prefix + "curve-printout".
        QString base = png;
        base.chop(4);
        // Renders the PDF at 80 dpi; if pdftoppm is missing or fails, the non-zero code marks the
        // step as failed.
        const int code = QProcess::execute("pdftoppm", {"-png", "-r", "80", "-singlefile", pdf, base});
        std::printf("%s %s\n", code == 0 ? "wrote" : "FAILED", qPrintable(png));
        ok = code == 0 && ok;

        // Tuning: the run with a slower, softer variant of itself laid under it and both cursors.
        view.StopCollecting();
        std::vector<TDataRecord> softer = view.ShownPicture().Records;
        for (TDataRecord& r : softer) {
            // Integer scaling stretches run time by 23/20 and cuts values to 9/10, so a record at
            // time 200 with set point 100 becomes time 230 with set point 90.
            r.RunTime = static_cast<std::int16_t>(r.RunTime * 23 / 20);
            r.SetPoint = static_cast<std::int16_t>(r.SetPoint * 9 / 10);
            r.ActualValue = static_cast<std::int16_t>(r.ActualValue * 9 / 10);
        }
        // Builds a one-picture data file in memory: the header, then each record at the offset the
        // header type gives for its index.
        TDataFileHeader header;
        header.PictureCount = 1;
        header.RecordCount = int(softer.size());
        header.PictureTable[0] = {TDataFileHeader::Size, int(softer.size())};
        // The buffer is sized to the offset where a record with index softer.size() would start,
        // which is just past the last record, and is zero-filled.
        QByteArray bytes(int(TDataFileHeader::OffsetOfRecord(qint64(softer.size()))), '\0');
        header.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
        for (std::size_t i = 0; i < softer.size(); ++i) {
            softer[i].Encode(reinterpret_cast<std::uint8_t*>(bytes.data()) +
                             TDataFileHeader::OffsetOfRecord(qint64(i)));
        }
        const QString reference = scratch.filePath("yesterday.dat");
        QFile file(reference);
        // Counts as a success only if the file opens and every byte is written.
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && ok;
        file.close();
        // The three chooser hooks are answered in advance (source 1, the file just written,
        // picture 1), so LayUnderClick runs without any dialogs.
        view.ChooseReferenceSource = [] { return 1; };
        view.ChooseFile = [&](const TFileRequest&) { return reference; };
        view.ChoosePicture = [](int) { return 1; };
        view.LayUnderClick();
        const auto& records = view.ShownPicture().RecordX;
        // Cursors go at one fifth and three quarters of the x positions, and only when more than
        // 10 exist; with 100 positions they go to entries 20 and 75.
        if (records.size() > 10) {
            view.PlaceCursor(0, records[records.size() / 5]);
            view.PlaceCursor(1, records[records.size() * 3 / 4]);
        }
        QApplication::processEvents();
        // The step counts only if the reference was actually loaded.
        ok = view.Reference().has_value() && ok;
        ok = SavePicture(view.grab(), prefix + "curves-reference.png") && ok;
        view.close();
    }
    // Terminates the simulator and waits up to 3 s for it to exit.
    simulator.terminate();
    simulator.waitForFinished(3000);
    return ok;
}
