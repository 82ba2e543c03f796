#include "gui/app/TProgram.h"
#include "gui/params/TViewTKXParameter.h"
#include "gui/view/TCurveDisplay.h"
#include "gui/view/TFormViewDataCollect.h"
#include "gui/view/TZoom.h"

#include "core/base/Records.h"
#include "core/livedata/TCommunication.h"
#include "core/livedata/TDataFile.h"
#include "core/livedata/TDataRecorder.h"
#include "core/params/TParameterDatabase.h"
#include "core/params/TTable.h"

#include "DataFileBytes.h"
#include "FileSizeLimit.h"
#include "ProgramFixture.h"
#include "SimulatorProcess.h"
#include "ThrowingThroughQt.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TDataRecord Rec(int kind, int runTime, quint8 signals, int setPoint = 0) {
    TDataRecord r;
    r.Kind = kind;
    r.RunTime = static_cast<std::int16_t>(runTime);
    r.Signals = signals;
    r.SetPoint = static_cast<std::int16_t>(setPoint);
    r.ActualValue = static_cast<std::int16_t>(setPoint - 100);
    r.SolenoidValue = static_cast<std::int16_t>(runTime * 3);
    r.InverterValue = static_cast<std::int16_t>(-runTime);
    if (kind == TDataRecord::RunStart) {
        r.StartDate = 46366; // 10 December 2026
        r.StartTime = 5000000;
    }
    return r;
}

// A run of `count` records, one per 1/180 s; signals change at the 10th record.
std::vector<TDataRecord> LiftRun(int count, quint8 early, quint8 from10th) {
    std::vector<TDataRecord> run;
    for (int i = 0; i < count; ++i) {
        run.push_back(
            Rec(i == 0 ? TDataRecord::RunStart : TDataRecord::Sample, i, i < 9 ? early : from10th, 1000 + 10 * i));
    }
    run.push_back(Rec(TDataRecord::Gap, count - 1, 0));
    return run;
}

class DataView : public ProgramTest {
protected:
    // The program with the simulator's port and a temporary data file holding these pictures.
    TFormViewDataCollect& Open(const std::vector<std::vector<TDataRecord>>& pictures, const QStringList& sim = {},
                               const QByteArray& general = {}) {
        // A live stream starts once the view listens: the runs it streamed before would be
        // flushed when the port opens, and on a busy machine that can be a whole run.
        const bool live = sim.contains("--live");
        m_simulator = std::make_unique<SimulatorProcess>(live ? sim + QStringList{"--held"} : sim);
        EXPECT_FALSE(m_simulator->Device().isEmpty());
        TProgram& program = Start("[Language]\nLanguageValue=2\n[Delays]\nParameterRead=150\n[General]\n" + general,
                                  {m_simulator->Device()});
        if (!pictures.empty()) {
            m_tree.Write("docs/Faldmark/WinTorvex32/DataFile.dat", DataFileOf(pictures));
        }
        PortReservation port = program.Configuration().ReservePort(m_simulator->Device());
        EXPECT_TRUE(port);
        m_port = port.Get();
        m_view = std::make_unique<TFormViewDataCollect>(program.Configuration(), m_feedback, m_clock, std::move(port),
                                                        &program.Windows());
        m_view->ChooseFile = [this](const TFileRequest& request) {
            m_requests.push_back(request);
            return m_nextFiles.empty() ? QString() : m_nextFiles.takeFirst();
        };
        m_view->show();
        if (live) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return m_view->Recorder().ReceiverPresent(); }, 10000));
            m_simulator->Cue();
        }
        return *m_view;
    }
    void TearDown() override {
        m_view.reset();
        ProgramTest::TearDown();
    }
    QAction* Action(const char* name) { return Find<QAction>(m_view.get(), name); }
    QString Panel(int panel) {
        return Find<QLabel>(m_view.get(), QString("StatusPanel%1").arg(panel).toLatin1().constData())->text();
    }
    bool WaitForFirstDraw() {
        auto* timer = Find<QTimer>(m_view.get(), "TimerFirstDraw");
        return QTest::qWaitFor([timer] { return !timer->isActive(); }, 3000);
    }
    QString DataFilePath() { return m_tree.Path("docs/Faldmark/WinTorvex32/DataFile.dat"); }

    std::unique_ptr<SimulatorProcess> m_simulator;
    TCommParameter* m_port = nullptr;
    std::unique_ptr<TFormViewDataCollect> m_view;
    QStringList m_nextFiles;
    std::vector<TFileRequest> m_requests;
};

TEST_F(DataView, AFileWithPicturesShowsItsLastPicture666msAfterOpening) {
    TFormViewDataCollect& view = Open({LiftRun(12, 0x01, 0x01), LiftRun(15, 0x08, 0x04), LiftRun(20, 0x01, 0x02)});
    auto* timer = Find<QTimer>(&view, "TimerFirstDraw");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 666);
    EXPECT_EQ(view.Curves().PointCount(0), 0); // nothing before the timer fires
    EXPECT_EQ(view.windowTitle(), "WinTorvex32 - Version: 1.45  Collect data : " + m_simulator->Device());
    ASSERT_TRUE(WaitForFirstDraw());
    EXPECT_EQ(view.CurrentPicture(), 2);
    EXPECT_EQ(Panel(0), "Picture: 3");
    EXPECT_EQ(Panel(1), "Total pictures: 3");
    EXPECT_TRUE(Panel(2).startsWith("Start recording: ")) << Panel(2).toStdString();
    EXPECT_FALSE(Panel(2).contains("Unknown"));
    EXPECT_EQ(view.Curves().PointCount(0), 20);              // the gap record's time runs backwards: not drawn
    EXPECT_TRUE(view.Curves().TitleText().endsWith("\nUP")); // K2 from the 10th record on
    EXPECT_TRUE(Action("ToolButtonFirst")->isEnabled());
    EXPECT_FALSE(Action("ToolButtonLast")->isEnabled());

    // The 10th record decides the title: the second picture starts with K4 and goes on with K3.
    Action("ToolButtonFirst")->trigger();
    EXPECT_EQ(Panel(0), "Picture: 1");
    EXPECT_TRUE(view.Curves().TitleText().endsWith("\nUP"));
    Action("ToolButtonNext")->trigger();
    EXPECT_TRUE(view.Curves().TitleText().endsWith("\nDOWN"));
}

TEST_F(DataView, AnEmptyFileDrawsNothingAndKeepsNavigationClosed) {
    TFormViewDataCollect& view = Open({});
    EXPECT_FALSE(Find<QTimer>(&view, "TimerFirstDraw")->isActive());
    for (const char* name : {"ToolButtonFirst", "ToolButtonPrev", "ToolButtonNext", "ToolButtonLast"}) {
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(Find<QLineEdit>(&view, "EditNbParaSet")->isEnabled());
    EXPECT_EQ(Panel(2), "Start recording: Unknown");
}

TEST_F(DataView, StopLetsGoOfThePortAndStartTakesItBack) {
    TFormViewDataCollect& view = Open({LiftRun(12, 0x01, 0x01)});
    EXPECT_TRUE(m_port->InUse);
    EXPECT_TRUE(view.Recorder().ReceiverPresent());
    EXPECT_FALSE(Action("MenuViewDataFileSaveAs")->isEnabled());
    EXPECT_FALSE(Action("MenuViewDataFileRestartCollectingData")->isEnabled());

    Find<QToolButton>(&view, "ToolButtonDataFileStop")->click();
    EXPECT_FALSE(m_port->InUse);
    EXPECT_FALSE(view.Recorder().ReceiverPresent());
    EXPECT_TRUE(Action("MenuViewDataFileSaveAs")->isEnabled());
    EXPECT_TRUE(Action("MenuViewDataFileRestartCollectingData")->isEnabled());
    EXPECT_FALSE(Action("MenuViewDataFileStop")->isEnabled());
    EXPECT_EQ(Panel(0), "Picture: 1"); // the last picture is drawn at once
    {
        QSerialPort other(m_simulator->Device());
        EXPECT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
    }

    Find<QToolButton>(&view, "ToolButtonDataFileStart")->click();
    EXPECT_TRUE(m_port->InUse);
    EXPECT_TRUE(view.Recorder().ReceiverPresent());
    EXPECT_TRUE(Find<QTimer>(&view, "TimerFirstDraw")->isActive());
    EXPECT_TRUE(Action("MenuViewDataFileStop")->isEnabled());
    EXPECT_FALSE(Action("MenuViewDataFileSaveAs")->isEnabled());
    QSerialPort other(m_simulator->Device());
    EXPECT_FALSE(other.open(QIODevice::ReadWrite));
}

// An adapter pulled out while collecting: panel 3 says so, the window goes on waiting for it, and
// Stop ends that wait at once and gives the port back.
TEST_F(DataView, APortPulledOutWhileCollectingIsToldAndStopEndsTheWaitAtOnce) {
    TFormViewDataCollect& view = Open({}, {"--live", "--run-length", "0.5", "--gap", "0.3"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Recorder().Header().PictureCount >= 1; }, 15000));
    m_simulator->Kill();
    const QString told =
        m_program->Configuration().Language().Text(Record::PortDisconnected) + " " + m_simulator->Device();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel(3) == told; }, 5000)) << Panel(3).toStdString();
    EXPECT_TRUE(view.IsCollecting());
    EXPECT_TRUE(m_port->InUse);

    QElapsedTimer stopping;
    stopping.start();
    Find<QToolButton>(&view, "ToolButtonDataFileStop")->click();
    EXPECT_LT(stopping.elapsed(), TCommunication::ReopenIntervalMs);
    EXPECT_FALSE(view.Recorder().ReceiverPresent());
    EXPECT_FALSE(m_port->InUse);
    EXPECT_GE(view.Recorder().Header().PictureCount, 1);
}

TEST_F(DataView, NewAsksBeforeEmptyingAFileWithPicturesAndNoKeepsIt) {
    TFormViewDataCollect& view = Open({LiftRun(12, 0x01, 0x01), LiftRun(12, 0x01, 0x01)});
    m_feedback.Answers = {MessageAnswer::No};
    Action("MenuViewDataFileNew")->trigger();
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Text, "Current File is not empty!\r\rOverwrite this File ?");
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Warning);
    EXPECT_EQ(view.Recorder().Header().PictureCount, 2);
    EXPECT_EQ(view.CurrentPicture(), 1);

    m_feedback.Answers = {MessageAnswer::Yes};
    Action("MenuViewDataFileNew")->trigger();
    EXPECT_EQ(view.Recorder().Header().PictureCount, 0);
    EXPECT_EQ(view.CurrentPicture(), -1);
    EXPECT_EQ(Panel(0), "Picture: 0");
    // An empty file is emptied again without a question.
    Action("MenuViewDataFileNew")->trigger();
    EXPECT_EQ(m_feedback.Messages.size(), 2u);
}

TEST_F(DataView, OpenRefusesAnExtensionInCapitalsAndACancelledDialogReopensTheLastFile) {
    TFormViewDataCollect& view = Open({});
    const QString stored = m_tree.Path("stored.dat");
    QFile::remove(stored);
    m_tree.Write("stored.dat", DataFileOf({LiftRun(12, 0x01, 0x01), LiftRun(30, 0x04, 0x04)}));
    m_tree.Write("RUN.DAT", DataFileOf({LiftRun(12, 0x01, 0x01)}));

    m_nextFiles = {m_tree.Path("RUN.DAT")};
    Action("MenuViewDataFileOpen")->trigger();
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Text, "File Format is not valid : \r   *.DAT");
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Error);
    EXPECT_EQ(view.Recorder().Header().PictureCount, 0);
    EXPECT_EQ(m_requests.back().Directory, m_program->Configuration().GetWorkDirectory());

    m_nextFiles = {stored};
    Action("MenuViewDataFileOpen")->trigger();
    EXPECT_EQ(view.windowTitle(), "WinTorvex32 - View data : stored.dat");
    EXPECT_EQ(view.Recorder().FileName(), stored);
    ASSERT_TRUE(WaitForFirstDraw());
    EXPECT_EQ(Panel(0), "Picture: 2");

    // Back to the temporary file, then Open cancelled: the file used last comes back.
    m_feedback.Answers = {MessageAnswer::Yes};
    Action("MenuViewDataFileNew")->trigger();
    EXPECT_EQ(view.Recorder().FileName(), DataFilePath());
    m_feedback.Answers = {MessageAnswer::Yes};
    Action("MenuViewDataFileOpen")->trigger();
    EXPECT_EQ(m_requests.back().ProposedName, stored);
    EXPECT_EQ(view.Recorder().FileName(), stored);
    EXPECT_EQ(view.Recorder().Header().PictureCount, 2);
}

TEST_F(DataView, SaveAsWhileCollectingWritesAHeaderThatListsEveryPicture) {
    TFormViewDataCollect& view = Open({LiftRun(12, 0x01, 0x01)}, {"--live", "--runs", "2", "--run-length", "0.5",
                                                                  "--gap", "0.4", "--frame-rate", "90"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Recorder().Header().PictureCount >= 3; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.CurrentPicture() == 2; }, 5000)); // the run's end was drawn
    // The recorder writes on its own thread and may still hold the run's last records when the view
    // has drawn its end: the header compared below is the one it keeps once they are in.
    TDataFileHeader last = view.Recorder().Header();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::qWait(200);
            const TDataFileHeader now = view.Recorder().Header();
            const bool settled = now.RecordCount == last.RecordCount && now.PictureTable == last.PictureTable;
            last = now;
            return settled;
        },
        10000));
    const QString copy = m_tree.Path("copy.dat");
    m_nextFiles = {copy};
    view.SaveAsClick();
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    const auto scan = DataFile::Inspect(file, error);
    ASSERT_TRUE(scan) << error.toStdString();
    const TDataFileHeader header = view.Recorder().Header();
    EXPECT_EQ(scan->Header.PictureCount, header.PictureCount);
    EXPECT_EQ(scan->Header.PictureTable, header.PictureTable);
    EXPECT_EQ(scan->RecoveredRecords, 0); // nothing beyond what the copied header accounts for
}

TEST_F(DataView, TheReadOutShowsTheStoredValuesOfTheRecordUnderTheMouse) {
    // Counts 0 and 36: 19 filled points between the two records, none of them read out.
    std::vector<TDataRecord> picture{Rec(TDataRecord::RunStart, 0, 0x01, 1000), Rec(0, 36, 0x02, 2345),
                                     Rec(0, 37, 0x02, 2400)};
    TFormViewDataCollect& view = Open({picture});
    ASSERT_TRUE(WaitForFirstDraw());
    EXPECT_EQ(view.Curves().PointCount(0), 22);
    QWidget* viewport = Find<QGraphicsView>(&view, "ChartAnalogValuesView")->viewport();
    const QPoint at = view.Curves().PositionOf(160, 2.0); // nearer 200 ms than 0 ms
    QTest::mouseMove(viewport, viewport->mapFrom(&view.Curves(), at));
    EXPECT_EQ(Find<QLabel>(&view, "LabelSet")->text(), "2.345");
    EXPECT_EQ(Find<QLabel>(&view, "LabelAct")->text(), "2.245");
    EXPECT_EQ(Find<QLabel>(&view, "LabelContr")->text(), "0.200");
    EXPECT_EQ(Find<QLabel>(&view, "LabelMagVolt")->text(), "0.108");
    EXPECT_EQ(Find<QLabel>(&view, "LabelFreqVolt")->text(), "-0.036");
    EXPECT_EQ(Find<QLabel>(&view, "LabelK1")->text(), "Off");
    EXPECT_EQ(Find<QLabel>(&view, "LabelK2")->text(), "On");
    EXPECT_EQ(Find<QLabel>(&view, "LabelLogic")->text(), "Slow up");
}

TEST_F(DataView, ThePictureNumberTakesDigitsOnlyAndNamesTheRangeOtherwise) {
    TFormViewDataCollect& view = Open({LiftRun(12, 0x01, 0x01), LiftRun(12, 0x04, 0x04), LiftRun(12, 0x01, 0x01)});
    ASSERT_TRUE(WaitForFirstDraw());
    auto* number = Find<QLineEdit>(&view, "EditNbParaSet");
    ASSERT_TRUE(number->isEnabled());
    QTest::keyClicks(number, "1x");
    EXPECT_EQ(number->text(), "");
    QTest::keyClicks(number, "0");
    QTest::keyClick(number, Qt::Key_Return);
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Caption, "Range Error");
    EXPECT_EQ(m_feedback.Messages[0].Text, "1 ... 3");
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Error);
    EXPECT_EQ(number->text(), "");

    QTest::keyClicks(number, "2");
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(Panel(0), "Picture: 2");
    EXPECT_TRUE(view.Curves().TitleText().endsWith("\nDOWN"));
}

TEST_F(DataView, ZoomSectorTakesTheDialogsRangesOrderedEvenWhenCancelled) {
    TFormViewDataCollect& view = Open({LiftRun(400, 0x01, 0x01)});
    ASSERT_TRUE(WaitForFirstDraw());
    view.Curves().SetBottomRange(0, 2000);
    view.ShowZoom = [this](TZoom& zoom) {
        EXPECT_EQ(Find<QLineEdit>(&zoom, "XMax")->text(), "  2.00");
        Find<QLineEdit>(&zoom, "XMin")->setText("1.5");
        Find<QLineEdit>(&zoom, "XMax")->setText("0.5");
        Find<QLineEdit>(&zoom, "YMin")->setText("5");
        Find<QLineEdit>(&zoom, "YMax")->setText("2");
        Find<QPushButton>(&zoom, "ZoomOK")->click();
    };
    Action("MenuViewDataGraphicsZoomDetail")->trigger();
    EXPECT_EQ(view.Curves().BottomRange(), std::make_pair(500.0, 1500.0));
    EXPECT_EQ(view.Curves().LeftRange(), std::make_pair(2.0, 5.0));

    view.ShowZoom = [this](TZoom& zoom) {
        Find<QLineEdit>(&zoom, "XMax")->setText("9");
        Find<QPushButton>(&zoom, "ZoomCancel")->click();
    };
    Action("MenuViewDataGraphicsZoomDetail")->trigger();
    EXPECT_EQ(view.Curves().BottomRange(), std::make_pair(500.0, 1500.0));

    // Zoom all: the configured voltages and the picture's time range.
    Action("MenuViewDataGraphicsNormal")->trigger();
    EXPECT_EQ(view.Curves().LeftRange(), std::make_pair(-1.0, 12.0));
    EXPECT_NEAR(view.Curves().BottomRange().second, 399 * 1000 / 180.0, 1e-6);
}

TEST_F(DataView, ThePagePrintsBothChartsAsVectorsIntoAPdf) {
    TFormViewDataCollect& view = Open({LiftRun(200, 0x01, 0x01)});
    ASSERT_TRUE(WaitForFirstDraw());
    const QString pdf = m_tree.Path("page.pdf");
    view.ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    Action("MenuViewDataFilePrintPage")->trigger();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_FALSE(bytes.contains("/Subtype /Image")) << "the charts were pasted as a picture";
    EXPECT_TRUE(m_feedback.Messages.empty());
}

using ZoomDialog = ProgramTest;

TEST_F(ZoomDialog, ShowsTheRangesWithAPointAndTakesWhatWasTypedOnOk) {
    // A German desktop and German texts: the fields still use the point.
    QLocale::setDefault(QLocale(QLocale::German));
    TProgram& program = Start("[Language]\nLanguageValue=1\n");
    TZoom& zoom = *program.Windows().Zoom();
    EXPECT_EQ(zoom.windowTitle(), Text(161));
    zoom.SetValues(30000, 0, 12, -1);
    EXPECT_EQ(Find<QLineEdit>(&zoom, "XMax")->text(), " 30.00");
    EXPECT_EQ(Find<QLineEdit>(&zoom, "XMin")->text(), "  0.00");
    EXPECT_EQ(Find<QLineEdit>(&zoom, "YMax")->text(), " 12.00");
    EXPECT_EQ(Find<QLineEdit>(&zoom, "YMin")->text(), " -1.00");

    // Cancel hands back exactly what was set, whatever was typed.
    zoom.show();
    Find<QLineEdit>(&zoom, "YMax")->setText("3");
    QTest::mouseClick(Find<QPushButton>(&zoom, "ZoomCancel"), Qt::LeftButton);
    EXPECT_EQ(zoom.result(), QDialog::Rejected);
    EXPECT_DOUBLE_EQ(zoom.MaxVoltage(), 12);

    // A field that is not a number keeps the dialog open on it, says so, and nothing is taken.
    zoom.SetValues(30000, 0, 12, -1);
    zoom.setResult(0);
    zoom.show();
    Find<QLineEdit>(&zoom, "XMin")->setText("20.5");
    Find<QLineEdit>(&zoom, "XMax")->setText(" 1e1");
    Find<QLineEdit>(&zoom, "YMax")->setText("abc");
    Find<QLineEdit>(&zoom, "YMin")->setText("2,5");
    QTest::mouseClick(Find<QPushButton>(&zoom, "ZoomOK"), Qt::LeftButton);
    EXPECT_TRUE(zoom.isVisible());
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Text, Text(Record::NotANumber) + "abc");
    EXPECT_EQ(Find<QLineEdit>(&zoom, "YMax")->selectedText(), "abc");
    EXPECT_DOUBLE_EQ(zoom.MinTimeMs(), 0);

    // OK takes each number, the comma too; a minimum above its maximum is not questioned.
    Find<QLineEdit>(&zoom, "YMax")->setText("3");
    QTest::mouseClick(Find<QPushButton>(&zoom, "ZoomOK"), Qt::LeftButton);
    EXPECT_EQ(zoom.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(zoom.MinTimeMs(), 20500);
    EXPECT_DOUBLE_EQ(zoom.MaxTimeMs(), 10000);
    EXPECT_DOUBLE_EQ(zoom.MaxVoltage(), 3);
    EXPECT_DOUBLE_EQ(zoom.MinVoltage(), 2.5);
    QLocale::setDefault(QLocale::c());
}

// The fields show two decimals: a range zoomed in closer than that must survive an OK with nothing
// typed, not collapse to the rounded texts (20.00 ... 20.00 s draws no curve at all).
TEST_F(ZoomDialog, OkWithNothingTypedKeepsANarrowRangeExactly) {
    TProgram& program = Start("[Language]\nLanguageValue=2\n");
    TZoom& zoom = *program.Windows().Zoom();
    zoom.SetValues(20004, 20001, 5.004, 5.001);
    zoom.show();
    QTest::mouseClick(Find<QPushButton>(&zoom, "ZoomOK"), Qt::LeftButton);
    EXPECT_EQ(zoom.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(zoom.MinTimeMs(), 20001);
    EXPECT_DOUBLE_EQ(zoom.MaxTimeMs(), 20004);
    EXPECT_DOUBLE_EQ(zoom.MinVoltage(), 5.001);
    EXPECT_DOUBLE_EQ(zoom.MaxVoltage(), 5.004);
    EXPECT_TRUE(m_feedback.Messages.empty());

    // One field typed: that one is taken, the others keep what they were given.
    zoom.SetValues(20004, 20001, 5.004, 5.001);
    zoom.show();
    Find<QLineEdit>(&zoom, "XMax")->setText("21");
    QTest::mouseClick(Find<QPushButton>(&zoom, "ZoomOK"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(zoom.MinTimeMs(), 20001);
    EXPECT_DOUBLE_EQ(zoom.MaxTimeMs(), 21000);
}

// A range the chart cannot draw is refused like a field that is no number: as wide as nothing, or
// wider than a double holds (laying out a grid over ±1e308 V never ended).
TEST_F(ZoomDialog, ARangeOfNoWidthOrBeyondANumberKeepsTheDialogOpen) {
    TProgram& program = Start("[Language]\nLanguageValue=2\n");
    TZoom& zoom = *program.Windows().Zoom();
    struct Case {
        const char* Field1;
        const char* Text1;
        const char* Field2;
        const char* Text2;
        const char* Focused;
    };
    const Case cases[] = {{"YMax", "1e308", "YMin", "-1e308", "YMax"},
                          {"XMin", "-1e305", "XMax", "1e305", "XMin"},
                          {"XMax", "1e306", "XMin", "0", "XMin"},
                          {"XMin", "3", "XMax", "3,0", "XMin"},
                          {"YMin", "2", "YMax", "2", "YMax"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Field1) + " " + c.Text1 + ", " + c.Field2 + " " + c.Text2);
        m_feedback.Messages.clear();
        zoom.SetValues(30000, 0, 12, -1);
        zoom.setResult(0);
        zoom.show();
        zoom.activateWindow();
        Find<QLineEdit>(&zoom, c.Field1)->setText(c.Text1);
        Find<QLineEdit>(&zoom, c.Field2)->setText(c.Text2);
        QTest::mouseClick(Find<QPushButton>(&zoom, "ZoomOK"), Qt::LeftButton);
        EXPECT_TRUE(zoom.isVisible());
        EXPECT_NE(zoom.result(), QDialog::Accepted);
        ASSERT_EQ(m_feedback.Messages.size(), 1u);
        EXPECT_TRUE(m_feedback.Messages[0].Text.startsWith(Text(Record::RangeError)))
            << m_feedback.Messages[0].Text.toStdString();
        EXPECT_EQ(Find<QLineEdit>(&zoom, c.Focused)->selectedText(), Find<QLineEdit>(&zoom, c.Focused)->text());
        EXPECT_DOUBLE_EQ(zoom.MaxTimeMs(), 30000);
        EXPECT_DOUBLE_EQ(zoom.MaxVoltage(), 12);
        zoom.hide();
    }
}

} // namespace

namespace {

TEST_F(DataView, ErrorsNobodyHandledAreShownAsOtherAndAnIndexBeyondASeriesIsNot) {
    const ThrowingThroughQt unguarded;
    TFormViewDataCollect& view = Open({});
    auto* failing = new QPushButton(&view);
    int error = 0;
    QObject::connect(failing, &QPushButton::clicked, [&error] {
        if (error++ == 0) {
            throw std::runtime_error("the chart lost its points");
        }
        throw std::out_of_range("index 12 beyond 11");
    });
    failing->show();
    QTest::mouseClick(failing, Qt::LeftButton);
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Caption, "Other");
    EXPECT_EQ(m_feedback.Messages[0].Text, "the chart lost its points\rError number: 0");
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Error);
    QTest::mouseClick(failing, Qt::LeftButton);
    EXPECT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_TRUE(view.isVisible()); // the window goes on
}

} // namespace

namespace {

TEST_F(DataView, AParameterReadPausesTheCollectionAndResumesIt) {
    TFormViewDataCollect& view = Open({}, {"--family", "TKX", "--software", "2220"});
    ASSERT_TRUE(view.Recorder().ReceiverPresent());
    TViewParameter* window = m_program->Windows().ViewTKXParameter();
    QTimer::singleShot(0, window, [&] {
        auto* read = Find<QPushButton>(window, "BtnRead");
        ASSERT_TRUE(read->isEnabled());
        read->click();
        window->close();
    });
    m_clock.Pauses.clear();
    Find<QAction>(&view, "CollectTKX")->trigger();

    // The read reached the controller, so the receiver had let go of the port...
    EXPECT_EQ(m_program->Database().SetTable(Family::Tkx).RecordCount(), 1);
    ASSERT_FALSE(m_clock.Pauses.empty());
    EXPECT_EQ(m_clock.Pauses.front(), 1000); // the collection's own pause after stopping
    // ...and the collection runs again on the same port.
    EXPECT_TRUE(view.Recorder().ReceiverPresent());
    EXPECT_TRUE(view.IsCollecting());
    EXPECT_TRUE(m_port->InUse);
    EXPECT_FALSE(Action("MenuViewDataFileSaveAs")->isEnabled());
    EXPECT_TRUE(Find<QTimer>(&view, "TimerFirstDraw")->isActive());
}

} // namespace

namespace {

TEST_F(DataView, AFullFileIsCopiedAwayAtTheEndOfARunAndRecordingGoesOnInAnEmptyOne) {
    TFormViewDataCollect& view =
        Open({LiftRun(12, 0x01, 0x01)}, {"--live", "--runs", "2", "--run-length", "0.5", "--gap", "0.5"},
             "PicturesPerFile=2\nSaveAutoEnabled=1\n");
    // The copy is named by the minute it was made: "yymmddhhnn.dat" in the working directory.
    const QDir work(m_program->Configuration().GetWorkDirectory());
    const auto copies = [&] { return work.entryList({"??????????.dat"}, QDir::Files); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !copies().isEmpty(); }, 15000));
    const QString copy = work.filePath(copies().first());
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    const auto scan = DataFile::Inspect(file, error);
    ASSERT_TRUE(scan) << error.toStdString();
    EXPECT_EQ(scan->Header.PictureCount, 2); // the stored picture and the first run
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Recorder().Header().PictureCount == 1; }, 15000));
    EXPECT_EQ(view.Recorder().FileName(), DataFilePath());
    EXPECT_TRUE(view.IsCollecting());
    EXPECT_TRUE(view.Recorder().ReceiverPresent());
    // The technician sees where the runs went, and the log keeps it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel(3).endsWith(copy); }, 5000)) << Panel(3).toStdString();
    view.close();
    m_view.reset();
    Stop();
    EXPECT_TRUE(QString::fromUtf8(m_tree.Read("docs/Faldmark/WinTorvex32/TorvexLog.txt")).contains(copy));
}

TEST_F(DataView, SaveAsOntoTheFileInUseSavesItInPlaceAndLaterRunsStayInIt) {
    TFormViewDataCollect& view = Open({}, {"--live", "--runs", "2", "--run-length", "0.3", "--gap", "1.5"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.Recorder().Header().PictureCount == 1 && view.CurrentPicture() == 0; }, 15000));
    m_nextFiles = {DataFilePath()};
    view.SaveAsClick();
    EXPECT_TRUE(m_feedback.Messages.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.CurrentPicture() == 1; }, 15000));
    view.close();
    m_view.reset();
    QFile file(DataFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    const auto scan = DataFile::Inspect(file, error);
    ASSERT_TRUE(scan) << error.toStdString();
    EXPECT_EQ(scan->Header.PictureCount, 2);
}

TEST_F(DataView, NewAndAFileWithoutPicturesLeaveNothingOfTheOldPictureOnTheScreen) {
    TFormViewDataCollect& view = Open({LiftRun(40, 0x01, 0x01)});
    ASSERT_TRUE(WaitForFirstDraw());
    QWidget* viewport = Find<QGraphicsView>(&view, "ChartAnalogValuesView")->viewport();
    QTest::mouseMove(viewport, viewport->mapFrom(&view.Curves(), view.Curves().PositionOf(100, 2.0)));
    ASSERT_FALSE(Find<QLabel>(&view, "LabelSet")->text().isEmpty());
    m_feedback.Answers = {MessageAnswer::Yes};
    Action("MenuViewDataFileNew")->trigger();
    EXPECT_EQ(view.Curves().PointCount(0), 0);
    EXPECT_TRUE(Find<QLabel>(&view, "LabelSet")->text().isEmpty());
    EXPECT_TRUE(Find<QLabel>(&view, "LabelK1")->text().isEmpty());

    m_tree.Write("stored.dat", DataFileOf({LiftRun(40, 0x01, 0x01)}));
    m_tree.Write("none.dat", DataFileOf({}));
    m_nextFiles = {m_tree.Path("stored.dat")};
    Action("MenuViewDataFileOpen")->trigger();
    ASSERT_TRUE(WaitForFirstDraw());
    ASSERT_GT(view.Curves().PointCount(0), 0);
    m_nextFiles = {m_tree.Path("none.dat")};
    m_feedback.Answers = {MessageAnswer::Yes};
    Action("MenuViewDataFileOpen")->trigger();
    EXPECT_EQ(view.Curves().PointCount(0), 0);
    EXPECT_EQ(Panel(0), "Picture: 0");
    EXPECT_FALSE(Action("ToolButtonFirst")->isEnabled());
}

TEST_F(DataView, EscDoesNotEndACollectionButClosesAStoppedWindow) {
    TFormViewDataCollect& view = Open({});
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(view.Recorder().ReceiverPresent());
    Action("MenuViewDataFileStop")->trigger();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(DataView, ToolButtonsKeepTheirHintsAndTheAxisAndPictureFieldFollowThePart) {
    TFormViewDataCollect& view = Open({LiftRun(12, 0x01, 0x01), LiftRun(12, 0x01, 0x01)});
    const std::pair<const char*, const char*> hints[] = {
        {"ToolButtonDataFileStop", "Stop collecting data"},
        {"ToolButtonDataFileStart", "Start collecting data"},
        {"ToolButtonMenuViewDataFileOpen", "Open file"},
        {"ToolButtonMenuViewDataFileSave", "Save file"},
        {"ToolButtonFirst", "First curve"},
        {"ToolButtonLast", "Last curve"},
    };
    // Before and after the buttons change their enabled state both ways.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, hint] : hints) {
            EXPECT_EQ(Find<QToolButton>(&view, name)->toolTip(), hint) << name;
        }
        Action(round == 0 ? "MenuViewDataFileStop" : "MenuViewDataFileRestartCollectingData")->trigger();
        ASSERT_TRUE(WaitForFirstDraw());
    }

    // "#,##0.0##": one decimal at least, as many as the grid needs, three at most.
    view.Curves().SetLeftRange(-1, 12);
    EXPECT_EQ(view.Curves().LeftLabelFormat(), "%.1f");
    view.Curves().SetLeftRange(1, 1.2);
    EXPECT_EQ(view.Curves().LeftLabelFormat(), "%.2f");
    view.Curves().SetLeftRange(1, 1.004);
    EXPECT_EQ(view.Curves().LeftLabelFormat(), "%.3f");

    // The picture number keeps only digits when its text changes by any way, and when entered.
    auto* number = Find<QLineEdit>(&view, "EditNbParaSet");
    number->setText("2a");
    EXPECT_EQ(number->text(), "");
    number->setText("12");
    EXPECT_EQ(number->text(), "12");
}

TEST_F(DataView, APortThatDoesNotOpenIsNamedAndTheWindowIsStopped) {
    TProgram& program = Start("[Language]\nLanguageValue=2\n");
    TCommParameter missing(QStringLiteral("/dev/no-such-port"));
    m_view = std::make_unique<TFormViewDataCollect>(program.Configuration(), m_feedback, m_clock,
                                                    PortReservation(missing), &program.Windows());
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Kind, MessageKind::Error);
    EXPECT_TRUE(m_feedback.Messages[0].Text.contains("/dev/no-such-port")) << m_feedback.Messages[0].Text.toStdString();
    // Why it refused, so that the technician looks for the adapter and not at the cable.
    EXPECT_EQ(m_feedback.Messages[0].Text, "Error: cannot reopen the serial-port !!\r/dev/no-such-port cannot be "
                                           "opened: the device is missing (is the adapter plugged in?)");
    EXPECT_FALSE(m_view->IsCollecting());
    EXPECT_TRUE(Action("MenuViewDataFileRestartCollectingData")->isEnabled());
    EXPECT_FALSE(Action("MenuViewDataFileStop")->isEnabled());
    EXPECT_FALSE(missing.InUse);
}

TEST_F(DataView, ACurvePageThatCannotBeWrittenSaysWhyAndKeepsTheOldFile) {
    TFormViewDataCollect& view = Open({LiftRun(200, 0x01, 0x01)});
    ASSERT_TRUE(WaitForFirstDraw());
    QString pdf;
    view.ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    pdf = m_tree.Path("no-such-folder/page.pdf");
    Action("MenuViewDataFilePrintPage")->trigger();
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_EQ(m_feedback.Messages[0].Text, "Error Write File : \r" + pdf + "\r(No such file or directory)");

    // A disk that runs full while the page is written: the page that was there stays.
    pdf = m_tree.Write("page.pdf", "the page printed yesterday");
    {
        const FileSizeLimit limit(4096);
        Action("MenuViewDataFilePrintPage")->trigger();
    }
    ASSERT_EQ(m_feedback.Messages.size(), 2u);
    EXPECT_EQ(m_feedback.Messages[1].Text, "Error Write File : \r" + pdf + "\r(File too large)");
    EXPECT_EQ(m_tree.Read("page.pdf"), "the page printed yesterday");

    Action("MenuViewDataFilePrintPage")->trigger();
    EXPECT_EQ(m_feedback.Messages.size(), 2u);
    EXPECT_TRUE(m_tree.Read("page.pdf").startsWith("%PDF"));
}

// Counts 0, 1, 2 ... 19 and 56: cursors stand on records, the last one (the 21st) after a gap of 200 ms.
std::vector<TDataRecord> RunWithGap() {
    std::vector<TDataRecord> run = LiftRun(20, 0x01, 0x02);
    run.back() = Rec(0, 56, 0x00, 900);
    return run;
}

TEST_F(DataView, CursorsStandOnRecordsMoveByOneAndLeaveWithThePicture) {
    TFormViewDataCollect& view = Open({LiftRun(12, 0x04, 0x08), RunWithGap()});
    ASSERT_TRUE(WaitForFirstDraw());
    auto* label = Find<QLabel>(&view, "LabelCursors");
    EXPECT_EQ(label->text(), "Click: cursor A, Shift+click: cursor B, arrow keys: one record on");
    QWidget* viewport = Find<QGraphicsView>(&view, "ChartAnalogValuesView")->viewport();
    const auto at = [&](double ms) { return viewport->mapFrom(&view.Curves(), view.Curves().PositionOf(ms, 2.0)); };

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(5 * 1000 / 180.0)); // record 5
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, at(300));           // nearest: 56 counts
    EXPECT_EQ(view.CursorRecord(0), 5);
    EXPECT_EQ(view.CursorRecord(1), 20);
    EXPECT_TRUE(label->text().contains("&Delta;t +0.283</td>")) << label->text().toStdString(); // 51 counts
    EXPECT_TRUE(label->text().contains("15 records")) << label->text().toStdString();
    EXPECT_TRUE(label->text().contains("K1")) << label->text().toStdString();

    // The arrows move the cursor placed last, one record at a time, and stop at the end.
    QWidget* chart = Find<QGraphicsView>(&view, "ChartAnalogValuesView");
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(view.CursorRecord(1), 20);
    QTest::keyClick(chart, Qt::Key_Left);
    EXPECT_EQ(view.CursorRecord(1), 19);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(2 * 1000 / 180.0));
    QTest::keyClick(chart, Qt::Key_Left);
    QTest::keyClick(chart, Qt::Key_Left);
    QTest::keyClick(chart, Qt::Key_Left);
    EXPECT_EQ(view.CursorRecord(0), 0);
    EXPECT_TRUE(label->text().contains("19 records")) << label->text().toStdString();

    // A drag of a cursor takes it along; a cursor move draws no curve again.
    QApplication::processEvents();
    view.Curves().repaint();
    const int drawn = view.Curves().CurveRenderCount();
    const QPoint a(view.Curves().CursorPixel(0), at(0).y());
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, viewport->mapFrom(&view.Curves(), a));
    QMouseEvent move(QEvent::MouseMove, at(10 * 1000 / 180.0), viewport->mapToGlobal(at(10 * 1000 / 180.0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(10 * 1000 / 180.0));
    EXPECT_EQ(view.CursorRecord(0), 10);
    view.Curves().repaint();
    EXPECT_EQ(view.Curves().CurveRenderCount(), drawn);

    // Zoomed, they stay at their times; another picture clears them.
    const auto before = view.Curves().CursorTime(1);
    view.ZoomInClick();
    EXPECT_EQ(view.Curves().CursorTime(1), before);
    EXPECT_EQ(view.CursorRecord(1), 19);
    Action("ToolButtonFirst")->trigger();
    EXPECT_EQ(view.CursorRecord(0), -1);
    EXPECT_EQ(view.CursorRecord(1), -1);
    EXPECT_FALSE(view.Curves().CursorTime(0));
    EXPECT_EQ(label->text(), "Click: cursor A, Shift+click: cursor B, arrow keys: one record on");
}

TEST_F(DataView, AReferenceFromAnotherFileLiesUnderEveryPictureUntilRemoved) {
    TFormViewDataCollect& view = Open({LiftRun(12, 0x04, 0x08), RunWithGap()});
    ASSERT_TRUE(WaitForFirstDraw());
    const QString other = m_tree.Write("other.dat", DataFileOf({LiftRun(30, 0x01, 0x01), LiftRun(40, 0x00, 0x02)}));
    const QString notes = m_tree.Write("notes.dat", "no data file");
    int source = 1;
    int picture = 2;
    view.ChooseReferenceSource = [&] { return source; };
    view.ChoosePicture = [&](int count) {
        EXPECT_EQ(count, 2);
        return picture;
    };
    auto* layUnder = Find<QPushButton>(&view, "ButtonLayUnder");

    // A file that is no data file is named; nothing is laid under.
    m_nextFiles = {notes};
    layUnder->click();
    ASSERT_EQ(m_feedback.Messages.size(), 1u);
    EXPECT_TRUE(m_feedback.Messages[0].Text.startsWith("The reference cannot be read: " + notes))
        << m_feedback.Messages[0].Text.toStdString();
    EXPECT_FALSE(view.Curves().HasReference());

    m_nextFiles = {other};
    layUnder->click();
    ASSERT_TRUE(view.Reference());
    EXPECT_EQ(view.Curves().ReferencePointCount(0), 40);
    EXPECT_TRUE(view.Curves().TitleText().contains("\nReference: other.dat - Picture: 2 - Start recording: "))
        << view.Curves().TitleText().toStdString();
    auto* figures = Find<QLabel>(&view, "LabelFigures");
    EXPECT_TRUE(figures->text().contains("(reference)")) << figures->text().toStdString();
    EXPECT_TRUE(figures->text().contains("Difference"));

    // It stays through the pictures, follows the alignment and goes with Remove.
    Action("ToolButtonFirst")->trigger();
    EXPECT_TRUE(view.Curves().HasReference());
    Find<QCheckBox>(&view, "CheckBoxAlignChange")->click();
    EXPECT_EQ(view.Curves().ReferencePointCount(0), 40);

    // An export never replaces a data file: not the reference's, not the one being recorded into.
    for (const QString& store : {other, DataFilePath()}) {
        const QByteArray before = m_tree.Read(store);
        m_nextFiles = {store};
        Action("MenuViewDataFileExportPng")->trigger();
        m_nextFiles = {store};
        Action("MenuViewDataFileExportCsv")->trigger();
        EXPECT_EQ(m_tree.Read(store), before);
    }
    ASSERT_EQ(m_feedback.Messages.size(), 5u);
    EXPECT_EQ(m_feedback.Messages[4].Text, "Error Write File : \r" + DataFilePath() + "\r(a data file)");

    // Printed and exported with it.
    const QString png = m_tree.Path("picture.png");
    m_nextFiles = {png};
    Action("MenuViewDataFileExportPng")->trigger();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 2 * view.Curves().width());
    const QString pdf = m_tree.Path("page.pdf");
    view.ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    Action("MenuViewDataFilePrintPage")->trigger();
    EXPECT_TRUE(m_tree.Read("page.pdf").startsWith("%PDF"));
    EXPECT_EQ(m_feedback.Messages.size(), 5u);

    // A picture of this file, chosen the same way; a cancelled choice keeps what is there.
    source = 0;
    picture = 0;
    layUnder->click();
    EXPECT_EQ(view.Reference()->Picture, 1);
    picture = 1;
    layUnder->click();
    EXPECT_EQ(view.Reference()->Picture, 0);
    EXPECT_EQ(view.Curves().ReferencePointCount(0), view.Curves().PointCount(0)); // the picture shown

    Find<QPushButton>(&view, "ButtonRemoveReference")->click();
    EXPECT_FALSE(view.Reference());
    EXPECT_FALSE(view.Curves().HasReference());
    EXPECT_FALSE(view.Curves().TitleText().contains("Reference"));
}

// Laying a reference under shows it whole; zooming in and back out again must not cut off the part
// that runs on past the picture, as a picture shown with the reference already laid under does not,
// nor the part an alignment at the first change moves out there; once it is removed, the picture's
// own range is the whole again.
TEST_F(DataView, ZoomAllAfterALongerReferenceIsLaidUnderShowsItWhole) {
    std::vector<TDataRecord> picture = LiftRun(100, 0x00, 0x00);
    for (std::size_t i = 50; i < picture.size(); ++i) {
        picture[i].Signals = 0x01; // travel from the 51st record
    }
    TFormViewDataCollect& view = Open({picture});
    ASSERT_TRUE(WaitForFirstDraw());
    std::vector<TDataRecord> reference = LiftRun(200, 0x01, 0x01);
    reference[0].Signals = 0x00; // travel from the 2nd record
    const QString other = m_tree.Write("other.dat", DataFileOf({reference}));
    view.ChooseReferenceSource = [] { return 1; };
    view.ChoosePicture = [](int) { return 1; };
    m_nextFiles = {other};
    Find<QPushButton>(&view, "ButtonLayUnder")->click();
    ASSERT_TRUE(view.Reference());
    const double end = 199 * 1000 / 180.0;
    EXPECT_NEAR(view.Curves().BottomRange().second, end, 1e-6);

    Action("MenuViewDataGraphicsZoomIn")->trigger();
    Action("MenuViewDataGraphicsNormal")->trigger();
    EXPECT_NEAR(view.Curves().BottomRange().first, 0, 1e-6);
    EXPECT_NEAR(view.Curves().BottomRange().second, end, 1e-6);

    Find<QCheckBox>(&view, "CheckBoxAlignChange")->click(); // the reference moves 49 records on
    Action("MenuViewDataGraphicsZoomIn")->trigger();
    Action("MenuViewDataGraphicsNormal")->trigger();
    EXPECT_NEAR(view.Curves().BottomRange().first, 0, 1e-6);
    EXPECT_NEAR(view.Curves().BottomRange().second, end + 49 * 1000 / 180.0, 1e-6);

    // Taken away again, the picture alone is what Zoom all shows.
    Find<QPushButton>(&view, "ButtonRemoveReference")->click();
    Action("MenuViewDataGraphicsZoomIn")->trigger();
    Action("MenuViewDataGraphicsNormal")->trigger();
    EXPECT_NEAR(view.Curves().BottomRange().first, 0, 1e-6);
    EXPECT_NEAR(view.Curves().BottomRange().second, 99 * 1000 / 180.0, 1e-6);
}

TEST_F(DataView, AReferenceStaysWhileLiveRunsArriveAndIsAlignedUnderEachFinishedOne) {
    TFormViewDataCollect& view =
        Open({LiftRun(12, 0x01, 0x01)}, {"--live", "--runs", "1", "--run-length", "0.5", "--gap", "0.5"});
    view.ChooseReferenceSource = [] { return 0; };
    view.ChoosePicture = [](int) { return 1; };
    Find<QPushButton>(&view, "ButtonLayUnder")->click();
    ASSERT_TRUE(view.Curves().HasReference());
    const int points = view.Curves().ReferencePointCount(0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.CurrentPicture() == 1 && !view.ShownPicture().Records.empty(); }, 15000));
    EXPECT_TRUE(view.Curves().HasReference());
    EXPECT_EQ(view.Curves().ReferencePointCount(0), points);
    EXPECT_EQ(view.Reference()->Picture, 0);
    EXPECT_TRUE(view.Curves().TitleText().contains("\nReference: DataFile.dat - Picture: 1"))
        << view.Curves().TitleText().toStdString();
}

} // namespace

// On a small laptop screen the view keeps both charts tall enough to read and every axis label
// whole: QtCharts elides a label it has no room for.
TEST_F(DataView, AtEightHundredByFiveHundredTheChartsStayReadable) {
    TFormViewDataCollect& view = Open({LiftRun(40, 0x01, 0x01)});
    ASSERT_TRUE(WaitForFirstDraw());
    // With room to spare the read-outs below stand whole.
    view.resize(800, 780);
    QApplication::processEvents();
    auto* readings = Find<QScrollArea>(&view, "ScrollBoxReadings");
    EXPECT_GE(readings->height(), readings->widget()->sizeHint().height());
    view.resize(800, 500);
    QApplication::processEvents();
    EXPECT_LE(view.width(), 800);
    EXPECT_LE(view.height(), 500);
    for (const char* name : {"ChartAnalogValuesView", "ChartLogicView"}) {
        auto* chart = Find<QGraphicsView>(&view, name);
        EXPECT_GE(chart->height(), 150) << name;
        for (QGraphicsItem* item : chart->scene()->items()) {
            if (!item->isVisible()) {
                continue;
            }
            QString text;
            if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
                text = simple->text();
            } else if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item)) {
                text = rich->toPlainText();
            }
            EXPECT_FALSE(text.contains(QStringLiteral("...")) || text.contains(QChar(0x2026)))
                << name << ": " << text.toStdString();
        }
    }
}

// A long reference costs the screen only what its pixel columns show, yet loses nothing: zoomed in,
// every reference point in range is there again, and removing it leaves no line behind.
TEST(CurveDisplayTest, ALongReferenceIsDrawnByItsPixelColumnsAndWholeWhenZoomedIn) {
    TPictureCurves reference;
    for (int i = 0; i < 12000; ++i) {
        reference.Analog[0].append(QPointF(i * 5.0, 5 + std::sin(i / 7.0)));
    }
    TCurveDisplay display;
    display.resize(1000, 700);
    display.show();
    QApplication::processEvents();
    display.SetReference(&reference, QStringLiteral("(reference)"));
    display.FitBottomToPoints();
    QApplication::processEvents();
    QLineSeries* drawn = nullptr;
    for (QAbstractSeries* series : display.findChild<QChartView*>("ChartAnalogValuesView")->chart()->series()) {
        drawn = series->objectName() == "ReferenceSeries1" ? static_cast<QLineSeries*>(series) : drawn;
    }
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(display.ReferencePointCount(0), 12000);
    EXPECT_EQ(display.BottomRange(), std::make_pair(0.0, 59995.0));
    EXPECT_LT(drawn->count(), 4 * 1000 + 2);
    EXPECT_GT(drawn->count(), 2 * 800); // at least the top and bottom of each column

    display.SetBottomRange(20000, 20500); // 101 points across the chart: all of them and one on each side
    QApplication::processEvents();
    EXPECT_EQ(drawn->points(), reference.Analog[0].mid(3999, 103));
    display.SetBottomRange(20000, 40000);
    QApplication::processEvents();
    const QList<QPointF> shown = drawn->points();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LT(shown.front().x(), 20000);
    EXPECT_GT(shown.back().x(), 40000);

    // The picture of a live run exported as PNG is finer than the screen: the whole line goes into it.
    std::vector<qsizetype> replaced;
    QObject::connect(drawn, &QXYSeries::pointsReplaced, [&] { replaced.push_back(drawn->count()); });
    display.Grab(2.0);
    EXPECT_EQ(replaced, (std::vector<qsizetype>{12000, shown.size()}));
    EXPECT_EQ(drawn->points(), shown);

    display.SetReference(nullptr);
    EXPECT_EQ(drawn->count(), 0);
}
